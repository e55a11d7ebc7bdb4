#pragma once
#include "reader/linetap.h"
#include "reader/port.h"

#include <atomic>

// The reader's line protocol over a Port: commands end in CR LF, answers end in SUB (0x1A),
// a lone ESC is answered by SUB.
//
// Every exchange ends within exchangeLimit, whatever the device on the line does: one that sends without
// pause (a GPS receiver, a scale, a wrong adapter) would otherwise keep the drain of esc and the answer
// loop of cmd reading for ever. Such an exchange ends as "no answer" (0) and sets `flooded`. And when
// `keepGoing` points to a flag that has been cleared (the worker is being stopped), an exchange that is
// still receiving ends at the next piece that brings no end of the answer.
class Proto
{
public:
    explicit Proto(Port &port);

    // 1 the reader answered SUB; 0 nothing, or another byte; -1 drain failed; -2 ESC not written;
    // -3 reading the answer failed.
    int esc();
    // Answer characters stored (1 or more, NUL-terminated); 0 no complete answer; -1 no command;
    // -2 no buffer; -3 capacity 0; -4 purge failed; -5 command not written completely; -6 read failed.
    int cmd(const char *command, char *answer, int capacity);

    Port &port;
    unsigned answerTimeout = 100;
    unsigned sendTimeout = 1000;
    // The longest one exchange may receive, from its first read on, in ms.
    unsigned exchangeLimit = 1000;
    // Not owned; null: never cleared.
    const std::atomic<bool> *keepGoing = nullptr;
    // The last exchange ended because the device kept sending past exchangeLimit.
    bool flooded = false;
    // Told of every exchange (the ESC of esc() included) while set; not owned, must outlive every
    // exchange that could still load it. Null: one load per exchange and nothing else.
    std::atomic<LineTap *> tap{nullptr};
    // Last, and aligned so that no padding follows it: reading past it is reading past the object,
    // which AddressSanitizer catches (fuzz/fuzz_answers.cpp relies on that).
    alignas(8) char work[4096] = {};

private:
    int exchange(const char *command, char *answer, int capacity);
    bool stopping() const { return keepGoing && !keepGoing->load(); }
};
