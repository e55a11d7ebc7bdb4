#pragma once
// A listener on the reader line: Proto calls it once per exchange, in the thread that runs the
// exchange (the worker), with the bytes sent and the bytes received. An implementation must be
// thread-safe, fast and must not throw; it copies what it keeps, the pointers are valid only during
// the call.

#include <QtGlobal>

struct LineExchange
{
    enum class Outcome {
        Answered, // an answer came, ended by its terminator (included in `answer`)
        NoAnswer, // nothing, or no complete answer, within the time-out
        Failed,   // the port failed, or the command could not be sent whole
    };

    qint64 msecsSinceEpoch = 0; // when the command was sent
    const char *command = nullptr;
    int commandLength = 0;
    bool lineEnd = false;         // the protocol sent CR LF after the command
    const char *answer = nullptr; // null unless Answered
    int answerLength = 0;
    bool terminated = false; // the answer ended with SUB, which is not among its bytes
    Outcome outcome = Outcome::NoAnswer;
};

class LineTap
{
public:
    virtual void exchange(const LineExchange &e) noexcept = 0;

protected:
    ~LineTap() = default;
};
