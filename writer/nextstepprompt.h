#pragma once
// What the operator must do now, in a few words that read from across the room:
//   "Lay the next card", "Writing 0000000 0013 2 ...", "Take the card away",
//   "Card refused — change card", "Reader not answering", "Lay card 20000001 to check 0000000 0012 2";
// and while no pass runs, the state of the connection: "Not connected", "Waiting for the reader on
// /dev/ttyUSB0", "Reader online: <version>". Each prompt has a tone that the window shows as a colour.
//
// No widgets: the window feeds it what it does (connect, writing on and off) and the worker's events,
// and asks for the prompt. Times are milliseconds of a steady clock, given by the caller.
//
// During a pass the prompt follows the card events: a card taken up is being written; no card, or
// the card gone, asks for the next one; a card done, or the card written last laid again, must be
// taken away; a refused card must be changed (a card that refuses every page write is named
// write-protected). A card taken up next keeps asking to take away or change the card still lying
// on the reader, until the worker finds it gone. Time-outs of the reader in quick succession, or no
// reader answering since the port was opened, read "Reader not answering" until the reader is heard
// again, or until no time-out came for `quiet` ms.
//
// A pass that a failure stopped says so ("Journal unreachable — pass stopped", "Journal error — pass
// stopped", "Reader lost — pass stopped") until writing is switched on again or the window connects anew; a card laid while idle that
// the journal knows on another card says so until it is taken away (or writing begins).

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <functional>

class NextStepPrompt
{
    Q_DECLARE_TR_FUNCTIONS(NextStepPrompt)
public:
    enum class Tone {
        Idle,     // nothing to do at the reader
        Lay,      // lay a card
        Busy,     // a card is being written
        TakeAway, // take the card away
        Trouble,  // a card refused, or the reader silent: look or call for help
    };
    struct Prompt
    {
        QString text;
        Tone tone = Tone::Idle;
        bool operator==(const Prompt &) const = default;
    };

    // Time-outs that count as a silent reader: at least `timeouts` of them within `quiet` ms.
    static constexpr int timeouts = 2;
    static constexpr qint64 quiet = 3000;

    // The window connects to `port`, or disconnects (also at the worker's end).
    void connecting(const QString &port);
    void disconnected();
    // Writing is switched on or off.
    void writing(bool on);
    // A pass ended with the batch's end: `text` ("Batch complete: 70 of 70 done", or what is left) shows
    // while no pass runs, until writing is switched on or the list changes (ended() with an empty text).
    void ended(const QString &text, bool complete);
    // The same with the words made in the language chosen whenever the prompt is shown.
    void ended(std::function<QString()> words, bool complete);

    // The worker's reports.
    void deviceWaiting();
    void deviceOnline(const QString &version);
    // No reader answers on the port (evtReason while the run goes on).
    void noReader();
    // A command of the reader timed out (evtMsg "TIMEOUT") at `ms`.
    void timedOut(qint64 ms);
    // evtCard with its status; `number` is the card number being written (shown with cardStarted),
    // refusesWrites the card event's flag.
    void card(int status, const QString &number, bool refusesWrites);

    // The worker asks for the card `serial` (8 hex digits) of an unsure attempt at `number`, to check
    // it: "Lay card 20000001 to check 0000000 0012 2". checked(): that check is over.
    void checking(const QString &serial, const QString &number);
    void checked();

    // A failure stopped the pass.
    enum class Stop { None, Journal, JournalError, Reader };
    void passStopped(Stop why);
    // What the journal says of the card laid while idle, when it must be looked at ("the journal has
    // this number on card 2000000F, this card is 20000010 — check it"); empty: nothing to say.
    void cardNotice(const QString &text);

    Prompt current(qint64 ms) const;

    // The texts that never change with the data, for sizing the prompt's field.
    static QStringList fixedTexts();
    // The texts that the status cell's tool tip and the prompt use for a write-protected card.
    static QString lockedText();

private:
    enum class Link { Off, Waiting, Silent, Online };
    enum class Step { None, Writing, Lay, TakeAway, Refused, Locked, Check };

    Link link = Link::Off;
    Step step = Step::None;
    bool writingOn = false;
    QString port, version, number, checkSerial;
    std::function<QString()> endWords;
    bool endComplete = false;
    Stop stop = Stop::None;
    QString notice;
    QList<qint64> timeoutsAt; // the latest time-outs, oldest first
};
