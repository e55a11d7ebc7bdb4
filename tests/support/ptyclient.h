#pragma once
#include <QByteArray>
#include <QString>

// A minimal client for the program's side of a pseudo-terminal: opens the slave path, optionally in raw
// mode (as the program must), sends commands with CR LF and collects answers up to SUB. For tests that
// check the simulator's framing without the program's own serial classes.
class PtyClient
{
public:
    PtyClient() = default;
    ~PtyClient();
    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    // raw: cfmakeraw on the line; otherwise the terminal's settings are left as they are.
    bool open(const QString &path, bool raw = true);
    void close();
    bool write(const QByteArray &bytes);
    // Bytes up to and including the first SUB; stops early (without SUB) when nothing comes for pauseMs.
    QByteArray readAnswer(int pauseMs = 1000);
    // Sends command + CR LF; returns the answer text without its CR LF and SUB, or a null QByteArray
    // when no SUB came.
    QByteArray command(const QByteArray &command, int pauseMs = 1000);
    // Sends ESC; true when SUB came back.
    bool esc(int pauseMs = 1000);
    // Throws away whatever is waiting.
    void drain();

    int fd = -1;
};
