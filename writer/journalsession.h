#pragma once
// The production record (journal/) as the card writer window uses it: the window's own connection,
// the desk's current batch shown in the card list, and what Generate, Start, Delete, the worker's
// journal events and the Batch menu do with it.
//
// The window makes one when it is given a JournalSetup, hands it what it works on (JournalView: the
// card list, the status painter, the log, the worker, the parent of its questions), and calls it at
// these points:
//   start()           once built: opens the journal, restores the desk's current batch into the list
//                     ("batch of 2026-12-12 14:00 restored: 37 of 120 done"), logs unsure cards
//   generate()        Generate: asks about numbers written before or already in the list, records
//                     the numbers in the current batch (a new one when there is none), then lists them
//   preparePass()     Start: refuses when the journal cannot be written, asks whether done items are
//                     left out, hands the worker a recorder for the pass
//   remove()          Delete: the deleted items leave the batch
//   event()           the worker's evtJournal
//   refresh()         when a pass ends (and at Start): what other desks did to the batch since the
//                     last look ("taken by DESK", "done by DESK", unsure, free again) shows in the list.
//                     While a pass runs, the worker's own events say what became of each card; the
//                     journal is not read again per card.
// and the Batch menu (BatchMenu) calls newBatch(), batchList(), openBatch() and exportTo().
//
// When the journal cannot be opened (a bad location, an unreachable server, a file that cannot be
// created) or can only be read (newer than this program, not writable), the window still starts and
// reads cards, and Generate fills the list; but no card is written: Start refuses with the reason in
// the log, since nothing may go onto a card that could not be recorded first.
//
// Claims are made in one session per program instance: where it runs (the machine's id, the kernel's
// boot and the process-id namespace), the process id and a random part. A session is alive while its
// claims' leases are renewed; at start, claims of sessions that ran in this very place and whose process
// has ended (a crash, a kill) are released at once instead of after their lease, so a card that was
// being written reads "unsure" right away; claims of live instances, or of other machines, containers
// or boots, stand until their lease runs out.

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "orders/numberlist.h"
#include "worker/thr.h"

class CardItem;
class ItemStatus;
class JournalEvent;
class JournalRecorder;
class LvW;
class QTreeWidgetItem;
class QPagedPaintDevice;
class QWidget;
class SQCmbLog;
struct CardTexts;

// What the journal's window side works on, handed in by the window (which it never sees itself).
struct JournalView
{
    LvW &list;                // the card list: the batch's items
    const ItemStatus &status; // paints an item's status
    SQCmbLog &log;            // the log box
    Thr &worker;              // takes a pass's recorder, and the answer about an unsure attempt's card
    QWidget *parent;          // of the questions asked
    // Told the name of the batch the list shows, whenever another batch is shown or it is renamed.
    std::function<void(const QString &name)> batchShown;
};

// Where the journal is and who writes it.
struct JournalSetup
{
    QString location;       // a JournalLocation text; empty: the default file
    QString desk;           // the desk's name; empty: the host name
    QString programVersion; // recorded with every row
};

class JournalSession
{
    Q_DECLARE_TR_FUNCTIONS(JournalSession)

public:
    JournalSession(const JournalView &view, const JournalSetup &setup);
    ~JournalSession();
    JournalSession(const JournalSession &) = delete;
    JournalSession &operator=(const JournalSession &) = delete;

    void start();

    // How long one call of the window's connection may wait for the server (Journal::setCallLimit).
    static constexpr qint64 windowCallLimit = 3000;

    // The journal is open (perhaps for reading only).
    bool isOpen() const { return db.isOpen(); }
    // Cards may be written: the journal is open for writing.
    bool canWrite() const { return db.isOpen() && !db.isReadOnly(); }
    // Why cards cannot be written ("journal error: ..."); empty when they can.
    QString refusal() const { return why; }
    Journal &journal() { return db; }
    qint64 batchId() const { return batch; }
    // The journal item a card list item stands for; 0: none.
    qint64 itemOf(quint64 handle) const { return items.value(handle); }

    void generate(const JournalBatches::Range &range, const QList<CardTexts> &cards);
    // Import numbers...: reads the list at `path`, asks about its refused lines, then adds its numbers as
    // Generate does (the same question about repeats), into the current batch or a new one of `name`.
    void importNumbers(const QString &path, const NumberList::Options &options, bool newBatch,
                       const QString &name);
    // cards: the list handed to the worker, from which done items may be left out. False: no pass.
    bool preparePass(QList<Thr::Card> &cards);
    void remove(const QList<QTreeWidgetItem *> &items);
    void event(const JournalEvent &e);
    // Closes the question for the card of an unsure attempt, when one is open (the item ended).
    void closeCheck();
    // Shows what changed in the batch since the last look, on every item but the ones this desk holds;
    // the number of items shown anew.
    int refresh();
    // A pass ended (`listDone`: it went through its whole list): refreshes, and says how the batch stands
    // when it is complete (every item done, by any desk: a summary line in the log) or, after a whole
    // list, which items are left. An empty text: nothing to say.
    struct BatchEnd
    {
        QString text;
        bool complete = false;
        // The text again, in the language chosen when it is called (for what stays on the screen).
        std::function<QString()> words;
    };
    BatchEnd passEnded(bool listDone);

    // The Batch menu. newBatch asks first when the current batch is not finished, then for the new
    // batch's name (dlgBatchName); renameBatch asks for the current batch's new name.
    void newBatch();
    void renameBatch();
    QString currentBatchName() const { return batchName; }
    // This desk's name in the journal.
    QString desk() const { return setup.desk; }
    QList<JournalBatches::Info> batchList(JournalStatus *status);
    void openBatch(qint64 batchId);
    JournalExport::Result exportTo(const QString &path);
    // The current batch's delivery report as PDF, or its delivery list as CSV, into `path`; or the report
    // printed on `printer`. Logs what was written, or why not.
    enum class ReportKind { Pdf, Csv };
    void reportTo(const QString &path, ReportKind kind);
    void printReport(QPagedPaintDevice *printer);

    // A session token for this program instance, and whether the instance of a token has ended (it ran
    // on this machine and its process is gone).
    static QString newSession();
    static bool sessionEnded(const QString &session);

private:
    void log(const QString &line, bool replace = false);
    // Replaces the list by the batch's items with their states.
    void show(const JournalBatches::Batch &b);
    void showState(CardItem *item, const JournalBatches::Item &state);
    // Done here, by another desk (`desk`) or in another batch (`inBatch`).
    void showDone(CardItem *item, const QString &desk, qint64 inBatch) const;
    // Generate's steps: the numbers written before or listed already, the question about them, and
    // recording and listing the numbers kept.
    struct Repeats
    {
        JournalBatches::Duplicates written; // in the journal
        QSet<int> indexes;                  // repeated: written before, or in the list
        int listed = 0;                     // in the list and not written before
        int firstListed = -1;
    };
    // How numbers are added: by Generate or an import; into the current batch, or a new one of `name`.
    struct Adding
    {
        bool imported = false;
        bool newBatch = false;
        QString name;
    };
    // False when nothing was added (the operator cancelled, nothing new, the journal refused).
    bool addNumbers(const JournalBatches::Range &range, const QList<CardTexts> &cards, const Adding &how);
    // Repeats: numbers taken in the journal and, when `againstList`, numbers the list holds already.
    Repeats findRepeats(const QStringList &numbers, bool againstList);
    QString repeatQuestion(const Repeats &repeats, const QList<CardTexts> &cards) const;
    bool record(const JournalBatches::Range &range, const QStringList &numbers, const QList<CardTexts> &cards,
                const Adding &how);
    // An import's refused lines: the first 20 shown, all written beside the list on request; true to
    // import the good ones.
    bool askAboutRefused(const NumberList::Result &list, const QString &path);
    static bool writeRefused(const NumberList::Result &list, const QString &path);
    // Steps of event(): the pass stopped by a failed record (the card at hand unsure when given), and
    // the log line of a card checked.
    void passStopped(const QString &why, CardItem *unsure);
    void logChecked(CardRecorder::Verdict verdict, quint32 serial, const QString &number);
    // Asks for a batch's name, with `name` to begin with; false when cancelled.
    bool askName(const QString &caption, const QString &name, QString *answer);
    void setBatch(qint64 id, const QString &name);
    // The log's summary of a complete batch: its outcomes, how long it took and how fast.
    QString summary(const JournalBatches::Batch &batch);
    // "2 with an error, 1 skipped, ...": the items of a batch that are not done.
    static QString leftText(const JournalBatches::Counts &counts);
    void track(quint64 handle, qint64 itemId);
    void untrack();
    void releaseEnded();
    void logUnsure();
    // A number as the list shows it, in the format of its batch.
    static QString shown(const QString &number, const QString &format);
    // Start: the numbers of `cards` that are unsure in the journal are named in one question: check
    // their cards during the pass (their handles into *check), leave them out of `cards`, or cancel
    // (false).
    bool askAboutUnsure(QList<Thr::Card> &cards, QSet<quint64> *check);
    // Opens the question that goes with the worker's asking for the card of an unsure attempt: the
    // operator may answer without the card (write again) or leave the item.
    void askForCard(quint32 serial, const QString &number);

    JournalView v;
    JournalSetup setup;
    Journal db;
    QString why;
    qint64 batch = 0;
    QString batchName;
    QHash<quint64, qint64> items;   // card list handle -> journal item
    QHash<qint64, quint64> handles; // journal item -> card list handle
    qint64 seenUtc = 0;             // journal time of the last look at the batch
    QPointer<QMessageBox> checkBox; // the open question for the card of an unsure attempt
};
