#pragma once
// The worker's reports to the window. The worker thread allocates each event and posts it with
// QCoreApplication::postEvent to the receiver given to Thr; Qt owns it from then on and delivers it in
// the receiver's thread, in the order posted. Card list items are named by their handle (the unique
// 64-bit number every CardItem carries), never by pointer: the window resolves the handle itself and
// ignores events for items that are gone.

#include <QDateTime>
#include <QEvent>
#include <QString>

#include "worker/cardkinds.h"

// Event type numbers (QEvent::User is 1000).
enum : int {
    evtEnd = QEvent::User + 0,          // plain QEvent: the run has ended; always the last event of a run
    evtListDone = QEvent::User + 1,     // plain QEvent: a writing pass has ended
    evtMsg = QEvent::User + 2,          // MsgEvent: a message for the log
    evtCardRead = QEvent::User + 3,     // ReadEvent: a card number was read
    evtPortErr = QEvent::User + 7,      // ValEvent: the port failed while looking for the reader
    evtPortOpenErr = QEvent::User + 8,  // ValEvent: the port could not be opened
    evtPortSpeedErr = QEvent::User + 9, // ValEvent: the port speed could not be set
    evtDevWait = QEvent::User + 12,     // ValEvent: the port is ready, looking for the reader
    evtDevOnline = QEvent::User + 13,   // ValEvent: the reader is online; text holds its version
    evtCard = QEvent::User + 14,        // CardEvent: progress of writing one card
    evtSkip = QEvent::User + 21,        // ValEvent: a card was left unwritten; item holds its handle
    evtReason = QEvent::User + 22,      // ReasonEvent: why the run ends, or why no reader came online
    evtJournal = QEvent::User + 23,     // JournalEvent: what the production record said during a pass
};

// Codes of MsgEvent.
enum : int {
    msgInfo = 0, // information or a time-out
    msgError = 3,
};

// Statuses of CardEvent.
enum : int {
    cardStarted = 1,   // the worker took the item up
    cardDone = 2,      // written and verified
    cardLinkErr = 3,   // the reader refused a link mode
    cardSelectErr = 4, // the reader refused to select the HITAG S card
    cardWait = 5,      // no card answers
    cardChange = 6,    // the card in the field is the card written last
    cardOut = 7,       // the card has left the field
    cardPageErr = 8,   // every third counted page failure; page names the page
    cardBadNumber = 9, // the item's number cannot be written; the card is not touched; evtSkip follows
};

inline QEvent::Type eventType(int type)
{
    return static_cast<QEvent::Type>(type);
}

// evtEnd and evtListDone carry nothing: they are plain QEvents of that type.

// evtMsg: code msgInfo or msgError and the text.
class MsgEvent : public QEvent
{
public:
    MsgEvent(int code, const QString &text);
    ~MsgEvent() override;

    int code;
    QString text;
};

// evtCardRead: the number of the card on the reader. again: the same card has stayed on the reader
// since the evtCardRead before (every read in between gave this number); false for a card just laid.
class ReadEvent : public QEvent
{
public:
    explicit ReadEvent(quint64 number, bool again = false, quint32 serial = 0);
    ~ReadEvent() override;

    quint64 number;
    bool again;
    // The card's serial, when the worker was asked to find it (Thr::serialWhenIdle); 0: not known.
    quint32 serial;
};

// evtPortErr, evtPortSpeedErr, evtDevWait (no payload), evtDevOnline (text: the reader's version),
// evtSkip (item: the handle of the card left unwritten) and evtPortOpenErr (text: the port's name,
// value: why it did not open, a PortOpenError of reader/port.h). value is 0 for all but evtPortOpenErr.
class ValEvent : public QEvent
{
public:
    explicit ValEvent(int type);
    ValEvent(int type, const QString &text);
    ValEvent(int type, quint64 item);
    ~ValEvent() override;

    int value = 0;
    QString text;
    quint64 item = 0;
};

// evtCard: a status of the card cardStarted..cardBadNumber for the item with that handle; page is the
// page whose failure was counted (cardPageErr), otherwise 0.
// What the worker learned of the card travels with it: serial (0: not known) with cardDone, cardChange
// and cardPageErr (cardStarted has none: no card has been read for the item yet); kind and locked (the
// configuration was written locked) with cardDone; refusesWrites with cardPageErr: the card refused
// every write of its pages 4 and 5 since it was found, three times at least (a write-protected card).
class CardEvent : public QEvent
{
public:
    CardEvent(int status, quint64 item, int page = 0);
    ~CardEvent() override;

    int status;
    quint64 item;
    int page;
    quint32 serial = 0;
    CardKind kind = CardKind::Unknown;
    bool locked = false;
    bool refusesWrites = false;
};

// Reasons of ReasonEvent.
enum : int {
    reasonNoReader = 1,          // the run was stopped while no reader answered on the port
    reasonFlooded = 2,           // ... while the device on the port sent without pause
    reasonReadNoAnswer = 3,      // the card read got no answer, three times in a row: the run ends
    reasonReadNotUnderstood = 4, // the reader refused the read link mode, or sent a card answer that
                                 // does not parse, three times in a row: the run ends
    reasonNoReaderYet = 5,       // no reader has answered for a while since the port was opened; the
                                 // run goes on
};

// evtReason: posted right before evtEnd when the run ends without a reader online, or because card
// reading failed; once during a run when no reader has answered for Thr::noReaderHintMs after the
// port was opened (reasonNoReaderYet, or reasonFlooded for a device that sends without pause; the end
// of that run then repeats no reason already given). The window logs text().
class ReasonEvent : public QEvent
{
public:
    ReasonEvent(int reason, const QString &port);
    ~ReasonEvent() override;

    // The log line, translated (context "Thr").
    QString text() const;

    int reason;
    QString port;
};

// evtJournal: news from the production record (worker/cardrecorder.h) about the item with that handle.
//  - Stopped: the record failed; the pass stops. text: the whole log text ("journal error: ...").
//    unsure: the card at hand may hold the number (the failure came after its "writing" row).
//  - Taken: another desk or program instance holds the item; desk names it. The item is left.
//  - DoneElsewhere: the item was written by desk meanwhile. The item is left.
//  - Overwrote: the card written now (serial) held another number, which the record now marks
//    overwritten: number (in its batch's format) written at `written` (UTC), for the list item
//    previousItem (0: not in the list).
//  - DoneElsewhere also names the batch it was done in when that is another batch than the item's own
//    (batch; 0: its own).
//  - Unsure: an earlier attempt may have left the number on card `serial` (desk: who made it); the
//    number is not written until that card is checked. The item is left.
//  - Check: the card of the item's unsure attempt (serial) is to be laid on the reader to be checked;
//    the operator may answer without it (Thr::checkAnswer).
//  - Checked: what that check came to: verdict (CardRecorder::Verdict as int) for card `serial`. Held
//    is followed by evtCard cardDone; Free and NotAtHand by the writing of the number as usual.
//  - HoldsDone: the card on the reader (serial) holds `number` (in `format`), a done number of the
//    item's batch, and Anti-Repeat keeps it: refused, not written (evtCard cardChange comes too).
// evtSkip follows for an item left after Stopped, Taken, DoneElsewhere or Unsure.
class JournalEvent : public QEvent
{
public:
    enum Kind { Stopped, Taken, DoneElsewhere, Overwrote, Unsure, Check, Checked, HoldsDone };

    JournalEvent(Kind kind, quint64 item);
    ~JournalEvent() override;

    Kind kind;
    quint64 item;
    QString text;
    QString desk;
    bool unsure = false;
    quint32 serial = 0;
    QString number;
    QString format;
    QDateTime written;
    quint64 previousItem = 0;
    qint64 batch = 0;
    int verdict = 0;
};
