#pragma once
// A device on a pseudo-terminal that is no reader, for tests of how the program copes with one:
// - Babbler(2) sends a text line every 2 ms, without end and whatever it is sent, as a GPS receiver, a
//   scale or a wrong adapter does;
// - Babbler(0) sends nothing (a port with nothing attached);
// - with answerEsc, it answers every ESC byte with SUB, as a reader does, and nothing else (a reader
//   that hangs after its presence check).
// What the program sends is read and thrown away. The program opens path() like any serial port.
//
//   Babbler gps(2);
//   QVERIFY(gps.start());
//   thr.setPortName(gps.path());
//
// The lines hold no SUB and no ESC. Stopped (and the terminal closed) by stop() or the destructor.

#include <QString>

#include <atomic>
#include <thread>

class Babbler
{
public:
    explicit Babbler(int periodMs, bool answerEsc = false);
    ~Babbler();
    Babbler(const Babbler &) = delete;
    Babbler &operator=(const Babbler &) = delete;

    // Opens the terminal and starts; false when no terminal could be had.
    bool start();
    void stop();
    QString path() const { return slavePath; }
    // Lines sent so far.
    long lines() const { return sent.load(); }
    // Bytes the program sent to the device.
    long received() const { return heard.load(); }

private:
    void loop();

    int period;
    bool escAnswered;
    int master = -1;
    QString slavePath;
    std::thread thread;
    std::atomic<bool> going{false};
    std::atomic<long> sent{0};
    std::atomic<long> heard{0};
};
