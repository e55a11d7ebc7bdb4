#pragma once
#include "reader/port.h"

// The reader's line protocol over a Port: commands end in CR LF, answers end in SUB (0x1A),
// a lone ESC is answered by SUB.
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
    char work[4096] = {};
};
