/*
 * Ties the window's card list to the journal database. It opens the journal at start, restores the
 * current batch into the list, and records generated or imported numbers as batch items, keeping
 * each list handle and its journal item id mapped both ways (items, handles). Before a pass it
 * asks about done and unsure numbers and hands the worker a JournalRecorder built from the same
 * location, identity, session and handle map. During the pass, the worker's journal events come
 * back through event() and are painted through the shared ItemStatus. refresh() pulls what other
 * desks changed since seenUtc, passEnded() sums up the batch, and the reports and exports read the
 * open batch.
 */
#include "writer/journalsession.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include "orders/deliveryreport.h"
#include "writer/journalrecorder.h"
#include "worker/events.h"
#include "orders/cardformat.h"
#include "writer/carditem.h"
#include "writer/itemstatus.h"
#include "writer/lvw.h"
#include "writer/question.h"
#include "widgets/sqcmblog.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

// The first line of a small system file, trimmed; empty when there is none.
QByteArray firstLine(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // readLine with a size limit stops at the first newline or at the limit, whichever comes
    // first; trimmed() drops the newline and any surrounding spaces.
    return f.readLine(256).trimmed();
}

// Where this process runs, in a session token: the machine's id (the host name where it has none), the
// boot of its kernel and its process-id namespace. A process id names a process only within all three:
// cloned machines share the machine id, containers on one kernel share the boot, and each container
// counts its own process ids.
QString host()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    QString out = id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id.toHex());
#ifdef Q_OS_LINUX
    out += u'/' + QString::fromLatin1(firstLine("/proc/sys/kernel/random/boot_id"));
    // The pid namespace link target has the form "pid:[inode]". Its ':' is turned into '.' by the
    // replace below, so a session token keeps exactly three ':'-separated parts for
    // sessionEnded().
    out += u'/' + QFileInfo(QStringLiteral("/proc/self/ns/pid")).symLinkTarget().section(u'/', -1);
#endif
    // The token is split at ':'.
    return out.replace(u':', u'.');
}

// Local date and time for the operator, to the minute.
QString localTime(qint64 msecsUtc, const char *format = "yyyy-MM-dd HH:mm")
{
    return QDateTime::fromMSecsSinceEpoch(msecsUtc).toLocalTime().toString(QLatin1String(format));
}

// `pattern` (a text with %1) about a message `why`: a server's message of several lines gives its first
// line to the pattern and follows whole after a blank line, so that the log's one line (the first) says
// what happened and its tool tip the rest.
QString aboutMessage(const QString &pattern, const QString &why)
{
    // For example, the pattern "%1 — pass stopped" with why = "timeout\ndetails" gives "timeout —
    // pass stopped", a blank line, then both lines; a one-line why gives just the first part.
    const QString whole = why.trimmed();
    const QString first = whole.section(u'\n', 0, 0).trimmed();
    const QString line = pattern.arg(first);
    return first == whole ? line : line + QStringLiteral("\n\n") + whole;
}

QString serialText(quint32 serial)
{
    // Eight uppercase hex digits, zero-padded, e.g. 0x1A2B gives 00001A2B.
    return QString::asprintf("%08X", serial);
}

CardKind kindNamed(const QString &name)
{
    // A linear match against the known kinds' names; any other name, empty included, gives
    // CardKind::Unknown.
    for (const CardKindInfo &k : cardKinds())
        if (name == QLatin1String(k.name))
            return k.kind;
    return CardKind::Unknown;
}

// The texts the window's event handling shows too, in its context.
QString mainText(const char *text)
{
    return QCoreApplication::translate("Main", text);
}

} // namespace

JournalSession::JournalSession(const JournalView &view, const JournalSetup &s) : v(view), setup(s)
{
    // An empty desk name falls back to the host name, so showDone() can tell this desk's rows from
    // others' by name.
    if (setup.desk.isEmpty())
        setup.desk = QSysInfo::machineHostName();
    // Each JournalSession gets a fresh session token; preparePass() hands the same token to the
    // recorder, so the worker's claims count as this window's own.
    db.setSession(newSession());
    // The window's connection runs on the GUI thread: a server that stops answering freezes the window
    // for a few seconds at most, not for the whole statement_timeout and more.
    db.setCallLimit(windowCallLimit);
}

JournalSession::~JournalSession() = default;

QString JournalSession::newSession()
{
    // The token has the form host:pid:uuid. The UUID keeps two sessions of one process apart, and
    // host() has already replaced its own ':' characters.
    return host() + u':' + QString::number(QCoreApplication::applicationPid()) + u':'
           + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool JournalSession::sessionEnded(const QString &session)
{
    // Only a session of this same machine, boot and pid namespace can be judged. Another host, a
    // token that does not split into three parts, or this process's own pid gives false, so the
    // claim is left to run out with its lease.
    const QStringList parts = session.split(u':');
    if (parts.size() != 3 || parts[0] != host())
        return false;
    bool ok = false;
    const qint64 pid = parts[1].toLongLong(&ok);
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
#ifdef Q_OS_UNIX
    // kill() with signal 0 sends nothing and only tests the process. ESRCH means no such process,
    // so the session ended. Success, or any other failure such as EPERM for another user's
    // process, counts as still running.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    return false; // no way to tell here: the claim runs out with its lease
#endif
}

void JournalSession::log(const QString &line, bool replace)
{
    // replace is passed on to the log widget; card events use it to overwrite the newest line with
    // the card's outcome (see event()).
    v.log.addLine(line, nullptr, replace);
}

QString JournalSession::shown(const QString &number, const QString &format)
{
    // The number split and rendered by the given card format, as a list cell shows it.
    return CardPieces(splitCard(format, number)).render(CardPieces::Rendering::Cell);
}

void JournalSession::start()
{
    QString error;
    const JournalLocation where = JournalLocation::parse(setup.location, &error);
    // An unparsable location becomes a failed status carrying the parser's error, so both failures
    // take one path.
    JournalStatus st =
        where.isValid() ? db.open(where, {setup.desk, setup.programVersion}) : JournalStatus::failed(error);
    if (!st.ok()) {
        // why keeps the reason, so preparePass() can refuse later passes with it.
        why = st.message();
        log(aboutMessage(tr("%1 — cards cannot be written"), why));
        return;
    }
    log(tr("journal %1").arg(where.display()));
    // A read-only journal is logged and its reason kept in why, but start goes on to restore the
    // current batch.
    if (db.isReadOnly()) {
        why = JournalStatus::readOnly(db.readOnlyReason()).message();
        log(aboutMessage(tr("%1 — cards cannot be written"), why));
    }
    JournalBatches batches(db);
    const JournalBatches::Info current = batches.current(&st);
    if (!st.ok()) {
        log(st.message());
        return;
    }
    // Claims of sessions whose process has ended are released only when this desk can write.
    if (canWrite())
        releaseEnded();
    // A current id of 0 means no current batch, and the list stays empty.
    if (current.id) {
        const JournalBatches::Batch b = batches.load(current.id);
        if (!b.status.ok()) {
            log(b.status.message());
        } else {
            setBatch(current.id, b.info.name);
            show(b);
            log(tr("batch of %1 restored: %2 of %3 done")
                    .arg(localTime(b.info.createdUtc))
                    .arg(b.counts.done)
                    .arg(b.counts.total));
        }
    }
    // Unsure records are logged once the batch step is through, whether or not a batch was
    // restored.
    logUnsure();
}

void JournalSession::releaseEnded()
{
    JournalStatus st;
    // Each live session is tested by sessionEnded(); only ended ones from this machine are
    // released, and each failed release is logged on its own.
    const QStringList sessions = db.liveSessions(&st);
    for (const QString &s : sessions) {
        if (!sessionEnded(s))
            continue;
        st = db.releaseSession(s);
        if (!st.ok())
            log(st.message());
    }
}

void JournalSession::logUnsure()
{
    JournalStatus st;
    // Each unsure record is logged with its card serial and its number in the record's own format.
    const QList<Journal::Record> rows = db.unsure(&st);
    if (!st.ok())
        log(st.message());
    for (const Journal::Record &r : rows)
        log(tr("unsure — check this card %1 (%2)").arg(serialText(r.serial), shown(r.number, r.format)));
}

// Both directions are kept: items maps a list handle to a journal id, and handles maps back.
// refresh(), remove() and the recorder depend on the two staying in step.
void JournalSession::track(quint64 handle, qint64 itemId)
{
    items.insert(handle, itemId);
    handles.insert(itemId, handle);
}

void JournalSession::untrack()
{
    items.clear();
    handles.clear();
}

void JournalSession::show(const JournalBatches::Batch &b)
{
    // The list and maps are cleared first, and seenUtc is set from the server's clock, so the next
    // refresh() looks for changes from this moment, less its overlap.
    v.list.clear();
    untrack();
    seenUtc = db.now();
    QList<CardTexts> texts;
    texts.reserve(b.items.size());
    qsizetype range = 0;
    for (const JournalBatches::Item &item : b.items) {
        // The ranges follow each other by position; each item takes the format of its own.
        while (range + 1 < b.ranges.size() && b.ranges[range + 1].firstPos <= item.pos)
            ++range;
        // With ranges starting at positions 0 and 100, an item at pos 150 moves range to 1. With
        // no ranges at all, the batch's own format is used.
        const QString format = range < b.ranges.size() ? b.ranges[range].format : b.info.format;
        texts.append(splitCard(format, item.number));
    }
    // Made items are paired with b.items by index, which needs addCards to return one item per
    // text, in order.
    const QList<CardItem *> made = v.list.addCards(texts);
    items.reserve(made.size());
    handles.reserve(made.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        track(made[i]->handle(), b.items[i].id);
        showState(made[i], b.items[i]);
    }
}

int JournalSession::refresh()
{
    if (!batch || !db.isOpen())
        return 0;
    // Rows are stamped before their transaction commits: look back a little before the last look.
    constexpr qint64 overlapMs = 10000;
    // now is read before the query, so rows changed while it runs are looked at again next time
    // rather than missed.
    const qint64 now = db.now();
    JournalStatus st;
    // If the last look was at 12:00:30, this queries from 12:00:20, so a row stamped 12:00:25 but
    // committed after that look is still caught.
    const QList<JournalBatches::Item> changed = JournalBatches(db).changed(batch, seenUtc - overlapMs, &st);
    if (!st.ok()) {
        qDebug() << "JournalSession::refresh() ERR" << st.message();
        return 0;
    }
    seenUtc = now;
    int shown = 0;
    for (const JournalBatches::Item &s : changed) {
        // handles.value() gives 0 for an item not in this list, and 0 is taken as no item.
        const quint64 handle = handles.value(s.id);
        CardItem *item = handle ? v.list.card(handle) : nullptr;
        // This desk's own claims show what its pass does; a done item shown done stays as it is.
        if (!item || s.mine || (s.state == ItemState::Done && item->isWritten()))
            continue;
        // Any state other than Done forgets a card written earlier, so isWritten() agrees with the
        // journal again.
        if (s.state != ItemState::Done)
            item->clearWritten();
        showState(item, s);
        ++shown;
    }
    // The count of items repainted from other desks' changes.
    return shown;
}

JournalSession::BatchEnd JournalSession::passEnded(bool listDone)
{
    // refresh() runs first, so the list shows the other desks' last changes before the counts are
    // read.
    refresh();
    BatchEnd out;
    if (!batch || !db.isOpen())
        return out;
    const JournalBatches::Batch b = JournalBatches(db).load(batch);
    if (!b.status.ok()) {
        log(b.status.message());
        return out;
    }
    const JournalBatches::Counts &c = b.counts;
    // An empty batch returns the default BatchEnd: not complete, with no words.
    if (c.total == 0)
        return out;
    if (c.done == c.total) {
        out.complete = true;
        // words is a function rather than a text, so each call translates anew; text holds the
        // rendering made now.
        out.words = [done = c.done, total = c.total] {
            return tr("Batch complete: %1 of %2 done").arg(done).arg(total);
        };
        log(summary(b));
    } else if (listDone) {
        out.words = [c] {
            return tr("Batch not complete: %1 of %2 done, %3 left (%4)")
                .arg(c.done)
                .arg(c.total)
                .arg(c.total - c.done)
                .arg(leftText(c));
        };
        log(out.words());
    }
    if (out.words)
        out.text = out.words();
    return out;
}

QString JournalSession::summary(const JournalBatches::Batch &b)
{
    qint64 first = 0, last = 0;
    for (const JournalBatches::Item &item : b.items) {
        // Only done items that have a time count. first stays 0 until the first one, so qMin is
        // never taken against that 0.
        if (item.state != ItemState::Done || item.timeUtc == 0)
            continue;
        first = first == 0 ? item.timeUtc : qMin(first, item.timeUtc);
        last = qMax(last, item.timeUtc);
    }
    JournalStatus st;
    // The error and skipped figures come from the outcome rows per kind, with a missing key
    // counting 0; done and unsure come from the batch's counts.
    const QHash<QString, int> rows = JournalBatches(db).outcomes(batch, &st);
    if (!st.ok())
        log(st.message());
    // Done times from 10:00 to 10:30 with 120 done give 0.5 h, "30 min" and 240 cards/h. With
    // fewer than two distinct timed cards, hours is 0 and the rate shows as an en dash.
    const double hours = double(last - first) / 3600000.0;
    const QString rate =
        hours > 0 ? QString::number(qRound(b.counts.done / hours)) : QStringLiteral("\u2013");
    return tr("batch complete: %1 done, %2 errors, %3 skipped, %4 unsure; %5 min, %6 cards/h")
        .arg(b.counts.done)
        .arg(rows.value(QStringLiteral("error")))
        .arg(rows.value(QStringLiteral("skipped")))
        .arg(b.counts.unsure)
        .arg(qRound(hours * 60))
        .arg(rate);
}

// Only non-zero counts appear, in a fixed order: 2 errors and 5 open give "2 with an error, 5 not
// written yet".
QString JournalSession::leftText(const JournalBatches::Counts &c)
{
    QStringList parts;
    const auto add = [&](int n, const QString &text) {
        if (n > 0)
            parts << text.arg(n);
    };
    add(c.error, tr("%1 with an error"));
    add(c.skipped, tr("%1 skipped"));
    add(c.unsure, tr("%1 unsure"));
    add(c.refused, tr("%1 refused"));
    add(c.invalid, tr("%1 invalid"));
    add(c.taken, tr("%1 taken by another desk"));
    add(c.overwritten, tr("%1 overwritten"));
    add(c.open, tr("%1 not written yet"));
    return parts.join(QStringLiteral(", "));
}

void JournalSession::showState(CardItem *item, const JournalBatches::Item &s)
{
    using Status = CardItem::Status;
    switch (s.state) {
    case ItemState::Open:
        v.status.show(item, Status::Open);
        break;
    case ItemState::Taken:
        v.status.show(item, Status::Taken, s.desk);
        break;
    case ItemState::Done:
        // Done by another desk, or in another batch, says by which or where.
        showDone(item, s.desk, s.rowBatch);
        // The card's kind comes back by name; a name not among the known kinds gives
        // CardKind::Unknown.
        item->setWritten(kindNamed(s.kind), s.serial, s.locked);
        break;
    case ItemState::Error:
        v.status.show(item, Status::Error);
        break;
    case ItemState::Skipped:
        v.status.show(item, Status::Skipped);
        break;
    case ItemState::Refused:
        v.status.show(item, Status::Refused);
        break;
    case ItemState::Invalid:
        v.status.show(item, Status::InvalidNumber);
        break;
    case ItemState::Unsure:
        // Unsure passes the card's serial, which the status puts in the tool tip.
        v.status.show(item, Status::Unsure, QString(), s.serial);
        break;
    case ItemState::Overwritten:
        v.status.show(item, Status::Overwritten);
        break;
    }
}

// Another batch wins over the desk: a number done by this desk in batch 7 while batch 9 is open
// shows "done in batch 7". An empty desk, or this desk's own name, shows plain Done.
void JournalSession::showDone(CardItem *item, const QString &desk, qint64 inBatch) const
{
    if (inBatch && inBatch != batch)
        v.status.show(item, CardItem::Status::DoneInBatch, QString::number(inBatch));
    else if (desk.isEmpty() || desk == setup.desk)
        v.status.show(item, CardItem::Status::Done);
    else
        v.status.show(item, CardItem::Status::DoneBy, desk);
}

void JournalSession::generate(const JournalBatches::Range &range, const QList<CardTexts> &cards)
{
    // Generated numbers go to the current batch with a default Adding.
    addNumbers(range, cards, Adding{});
}

bool JournalSession::addNumbers(const JournalBatches::Range &range, const QList<CardTexts> &cards,
                                const Adding &how)
{
    if (cards.isEmpty())
        return false;
    QStringList numbers;
    numbers.reserve(cards.size());
    for (const CardTexts &t : cards)
        numbers.append(t.number());
    // The list is searched for repeats only when adding to the current batch, because a new batch
    // replaces the list.
    const Repeats repeats = findRepeats(numbers, !how.newBatch);
    QList<CardTexts> kept = cards;
    if (!repeats.indexes.isEmpty()) {
        // The answer is the index in the button order: 0 adds all, 1 keeps only new ones, 2
        // cancels.
        const int answer = askChoice(v.parent, QMessageBox::Question, QStringLiteral("msgRepeated"),
                                     how.imported ? tr("Import numbers") : mainText("Generate"),
                                     repeatQuestion(repeats, cards),
                                     {{tr("Add all"), QMessageBox::AcceptRole},
                                      {tr("Only new ones"), QMessageBox::AcceptRole},
                                      {tr("Cancel"), QMessageBox::RejectRole}},
                                     1, 2);
        if (answer == 2)
            return false;
        if (answer == 1) {
            // numbers is rebuilt alongside kept, so the two stay index-aligned for record().
            kept.clear();
            numbers.clear();
            for (int i = 0; i < cards.size(); ++i) {
                if (!repeats.indexes.contains(i)) {
                    kept.append(cards[i]);
                    numbers.append(cards[i].number());
                }
            }
            if (kept.isEmpty()) {
                log(how.imported ? tr("no new numbers, nothing imported")
                                 : tr("no new numbers, nothing generated"));
                return false;
            }
        }
    }
    return record(range, numbers, kept, how);
}

JournalSession::Repeats JournalSession::findRepeats(const QStringList &numbers, bool againstList)
{
    // Numbers written to cards before, in any batch, and numbers the list holds already.
    Repeats out;
    // Without an open journal only list repeats are found, and out.written stays at its default.
    if (db.isOpen()) {
        out.written = JournalBatches(db).written(numbers);
        if (!out.written.status.ok())
            log(out.written.status.message());
    }
    // Journal duplicates are marked first, so a number that is both written and listed counts as
    // written and not in listed.
    for (const JournalBatches::Duplicate &d : std::as_const(out.written.found))
        out.indexes.insert(d.index);
    if (!againstList || v.list.topLevelItemCount() == 0)
        return out;
    QSet<QString> inList;
    inList.reserve(v.list.topLevelItemCount());
    // The list is matched on the text of each top-level item's column 0.
    for (int i = 0; i < v.list.topLevelItemCount(); ++i)
        inList.insert(v.list.topLevelItem(i)->text(0));
    for (int i = 0; i < numbers.size(); ++i) {
        if (!out.indexes.contains(i) && inList.contains(numbers[i])) {
            out.indexes.insert(i);
            // firstListed, negative until set, keeps the first list-only repeat for the question's
            // example.
            if (out.firstListed < 0)
                out.firstListed = i;
            ++out.listed;
        }
    }
    return out;
}

QString JournalSession::repeatQuestion(const Repeats &r, const QList<CardTexts> &cards) const
{
    const int total = int(cards.size());
    const QList<JournalBatches::Duplicate> &found = r.written.found;
    // With no journal duplicates, every repeat came from the list, so firstListed is set and
    // listed is at least 1.
    if (found.isEmpty()) {
        return tr("%1 of the %2 numbers stand in the list already (first: %3). Add them anyway?")
            .arg(r.listed)
            .arg(total)
            .arg(CardPieces(cards[r.firstListed]).render(CardPieces::Rendering::Cell));
    }
    bool allDone = true;
    for (const JournalBatches::Duplicate &d : found)
        allDone = allDone && d.kind == JournalBatches::Duplicate::Done;
    const JournalBatches::Duplicate &first = found.constFirst();
    const QString firstText = CardPieces(cards[first.index]).render(CardPieces::Rendering::Cell);
    // A single duplicate that is being written or unsure switches to this wording, with no date.
    if (!allDone) {
        // Numbers another desk is writing now, or whose card may hold them, count as taken too.
        return tr("%1 of the %2 numbers are done, being written or unsure in the journal (first: %3)%4. "
                  "Add them anyway?")
            .arg(found.size())
            .arg(total)
            .arg(firstText)
            .arg(r.listed == 0 ? QString() : tr(", %1 more stand in the list already").arg(r.listed));
    }
    // The first duplicate's date of first writing, without the time.
    const QString firstDate = localTime(first.firstUtc, "yyyy-MM-dd");
    if (r.listed == 0)
        return tr("%1 of the %2 numbers were already written to cards (first: %3, %4). Add them "
                  "anyway?")
            .arg(found.size())
            .arg(total)
            .arg(firstText, firstDate);
    return tr("%1 of the %2 numbers were already written to cards (first: %3, %4), %5 more "
              "stand in the list already. Add them anyway?")
        .arg(found.size())
        .arg(total)
        .arg(firstText, firstDate)
        .arg(r.listed);
}

bool JournalSession::record(const JournalBatches::Range &range, const QStringList &numbers,
                            const QList<CardTexts> &cards, const Adding &how)
{
    if (!canWrite()) {
        // Listed, not recorded: Start refuses to write them (refusal()).
        if (how.newBatch)
            v.list.clear();
        // These items are added untracked: they have no journal id, so remove() skips them and the
        // recorder knows nothing of them.
        v.list.addCards(cards);
        return true;
    }
    const JournalBatches::Added added =
        JournalBatches(db).add(how.newBatch ? 0 : batch, range, numbers, how.name);
    if (!added.status.ok()) {
        log((how.imported ? tr("%1 — nothing imported") : tr("%1 — nothing generated"))
                .arg(added.status.message()));
        return false;
    }
    // The list is cleared only after the journal accepted the numbers, so a failure leaves the old
    // batch on screen.
    if (how.newBatch) {
        v.list.clear();
        untrack();
        seenUtc = db.now();
    }
    // The batch is set when the journal made a new one, for instance for the first numbers when no
    // batch was open.
    if (added.batchId != batch)
        setBatch(added.batchId, how.name.trimmed());
    const QList<CardItem *> made = v.list.addCards(cards);
    items.reserve(items.size() + made.size());
    handles.reserve(handles.size() + made.size());
    for (qsizetype i = 0; i < made.size(); ++i)
        track(made[i]->handle(), added.itemIds[i]);
    return true;
}

void JournalSession::importNumbers(const QString &path, const NumberList::Options &options, bool newBatch,
                                   const QString &name)
{
    const NumberList::Result list = NumberList::readFile(path, options);
    if (!list.error.isEmpty()) {
        log(tr("%1 — nothing imported").arg(list.error));
        return;
    }
    // When lines were refused, the operator decides first; declining, or accepting with no good
    // numbers, ends the import here.
    if (!list.refused.isEmpty() && !askAboutRefused(list, path))
        return;
    if (list.numbers.isEmpty()) {
        log(tr("no numbers to import in %1").arg(list.source.fileName));
        return;
    }
    // No format made these numbers: each is shown whole, as its 12 digits.
    QList<CardTexts> cards;
    cards.reserve(list.numbers.size());
    for (const QString &n : list.numbers)
        cards.append(CardTexts{n, QString(), QString(), QString(), QString()});
    // The range records the file's name, SHA-256 and line count, so the batch keeps where its
    // numbers came from.
    const JournalBatches::Range range = JournalBatches::Range::imported(
        list.source.fileName, QString::fromLatin1(list.source.sha256), int(list.source.lines));
    const int before = v.list.topLevelItemCount();
    // Into a new batch the list holds only the import. Otherwise the count is the list's growth:
    // 40 items before and 100 after gives 60.
    if (addNumbers(range, cards, Adding{true, newBatch, name}))
        log(tr("%1 numbers imported from %2")
                .arg(v.list.topLevelItemCount() - (newBatch ? 0 : before))
                .arg(list.source.fileName));
}

bool JournalSession::askAboutRefused(const NumberList::Result &list, const QString &path)
{
    constexpr int shownLines = 20;
    QStringList lines;
    // At most 20 refused lines are listed, then a count of the rest: 25 refused lines show 20
    // lines and "and 5 more".
    for (const NumberList::Refused &r : list.refused.mid(0, shownLines))
        lines << tr("line %1: %2 — %3").arg(r.line).arg(r.value, r.reasonText());
    if (list.refused.size() > shownLines)
        lines << tr("and %1 more").arg(list.refused.size() - shownLines);
    const QString text = tr("%1 lines of %2 are refused, %3 numbers can be imported:\n%4")
                             .arg(list.refused.size())
                             .arg(list.source.fileName)
                             .arg(list.numbers.size())
                             .arg(lines.join(u'\n'));
    // The refused lines go beside the source file, e.g. list.txt gives list.txt.refused.csv.
    const QString beside = path + QStringLiteral(".refused.csv");
    // The question is asked again after writing. The third button is dropped once the file has
    // been written, so later rounds end with importing or with nothing.
    for (bool written = false;;) {
        QList<Answer> answers{{tr("Import the good ones"), QMessageBox::AcceptRole},
                              {tr("Import nothing"), QMessageBox::RejectRole}};
        if (!written)
            answers.append({tr("Write them all beside the list"), QMessageBox::ActionRole});
        const int answer = askChoice(v.parent, QMessageBox::Warning, QStringLiteral("msgImportRefused"),
                                     tr("Import numbers"), text, answers, 1, 1);
        // The import goes ahead only on answer 0, and only when good numbers remain.
        if (answer != 2)
            return answer == 0 && !list.numbers.isEmpty();
        written = true;
        log(writeRefused(list, beside) ? tr("refused lines written to %1").arg(beside)
                                       : tr("cannot write %1").arg(beside));
    }
}

bool JournalSession::writeRefused(const NumberList::Result &list, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("line,value,reason\r\n");
    for (const NumberList::Refused &r : list.refused) {
        text.append(QByteArray::number(r.line)).append(',');
        // The value and reason are written through the journal export's text writer, the same one
        // its own exports use.
        JournalExport::appendText(text, r.value.toUtf8());
        text.append(',');
        JournalExport::appendText(text, r.reasonText().toUtf8());
        text.append("\r\n");
    }
    // Success needs every byte written and a successful commit.
    return file.write(text) == text.size() && file.commit();
}

bool JournalSession::preparePass(QList<Thr::Card> &cards)
{
    if (!canWrite()) {
        log(aboutMessage(tr("%1 — cards cannot be written"), why.isEmpty() ? tr("no journal") : why));
        return false;
    }
    // A server that went away since the journal was opened is found now, not at the first card.
    const JournalStatus reachable = db.check();
    if (!reachable.ok()) {
        log(aboutMessage(tr("%1 — cards cannot be written"), reachable.message()));
        return false;
    }
    // What the other desks did since the last look: their done items count as done below.
    refresh();
    // Done means written in the list after that refresh, which includes numbers other desks did.
    QSet<quint64> done;
    for (const Thr::Card &c : std::as_const(cards)) {
        const CardItem *item = v.list.card(c.handle);
        if (item && item->isWritten())
            done.insert(c.handle);
    }
    QSet<quint64> again;
    if (!done.isEmpty()) {
        const int answer =
            askChoice(v.parent, QMessageBox::Question, QStringLiteral("msgDone"), mainText("Start"),
                      tr("%1 of the %2 numbers in the list are already done. Leave them out?")
                          .arg(done.size())
                          .arg(cards.size()),
                      {{tr("Leave out"), QMessageBox::AcceptRole},
                       {tr("Write again"), QMessageBox::AcceptRole},
                       {tr("Cancel"), QMessageBox::RejectRole}},
                      0, 2);
        if (answer == 2)
            return false;
        // Leave out drops them from this pass; Write again keeps them and lets the recorder claim
        // those done items.
        if (answer == 0)
            cards.removeIf([&](const Thr::Card &c) { return done.contains(c.handle); });
        else
            again = done;
    }
    QSet<quint64> check;
    if (!askAboutUnsure(cards, &check))
        return false;
    // A recorder of the pass's own: its connection lives in the worker thread for the pass.
    auto recorder = std::make_shared<JournalRecorder>(db.location(), db.identity());
    recorder->setSession(db.session());
    // The recorder gets a copy of the handle map as it is now, so items added later are unknown to
    // this pass.
    recorder->setItems(items);
    recorder->setAgain(again);
    recorder->setCheck(check);
    v.worker.setRecorder(recorder);
    return true;
}

bool JournalSession::askAboutUnsure(QList<Thr::Card> &cards, QSet<quint64> *check)
{
    JournalStatus st;
    const QList<Journal::Record> rows = db.unsure(&st);
    if (!st.ok()) {
        log(aboutMessage(tr("%1 — cards cannot be written"), st.message()));
        return false;
    }
    QHash<QString, const Journal::Record *> byNumber;
    // byNumber points into rows, which lives until this function returns; a later row with the
    // same number replaces an earlier one.
    for (const Journal::Record &r : rows)
        byNumber.insert(r.number, &r);
    QStringList named;
    for (const Thr::Card &c : std::as_const(cards)) {
        const Journal::Record *r = byNumber.value(c.number);
        if (!r)
            continue;
        check->insert(c.handle);
        // At most three numbers are named and the rest counted: five unsure give three names and
        // "2 more".
        if (named.size() < 3) {
            const CardItem *item = v.list.card(c.handle);
            const QString shownNumber =
                item ? item->pieces().render(CardPieces::Rendering::Cell) : shown(r->number, r->format);
            named << (r->serial ? tr("%1 on card %2").arg(shownNumber, serialText(r->serial)) : shownNumber);
        }
    }
    if (check->isEmpty())
        return true;
    if (check->size() > named.size())
        named << tr("%1 more").arg(check->size() - named.size());
    const int answer = askChoice(
        v.parent, QMessageBox::Question, QStringLiteral("msgUnsure"), mainText("Start"),
        tr("These numbers may already be on a card, as an attempt to write them ended without an outcome: "
           "%1. The pass asks for each of those cards to check it; a number goes onto another card only "
           "when its card does not hold it, or on your answer.")
            .arg(named.join(QStringLiteral(", "))),
        {{tr("Check cards"), QMessageBox::AcceptRole},
         {tr("Leave out"), QMessageBox::AcceptRole},
         {tr("Cancel"), QMessageBox::RejectRole}},
        0, 2);
    if (answer == 2)
        return false;
    // Leave out drops those cards and empties check, so the recorder asks about none of them.
    if (answer == 1) {
        cards.removeIf([&](const Thr::Card &c) { return check->contains(c.handle); });
        check->clear();
    }
    return true;
}

void JournalSession::remove(const QList<QTreeWidgetItem *> &chosen)
{
    QList<qint64> ids;
    for (QTreeWidgetItem *i : chosen) {
        if (i->type() != CardItem::Type)
            continue;
        const quint64 handle = static_cast<CardItem *>(i)->handle();
        // take() drops the handle from items; a handle without a journal id (0) adds nothing to
        // ids.
        if (const qint64 id = items.take(handle)) {
            handles.remove(id);
            ids.append(id);
        }
    }
    // Items leave the maps even when the journal cannot be written; only the journal removal is
    // skipped.
    if (ids.isEmpty() || !canWrite())
        return;
    const JournalStatus st = JournalBatches(db).remove(ids);
    if (!st.ok())
        log(st.message());
}

void JournalSession::passStopped(const QString &why, CardItem *unsure)
{
    // Any open check question is closed before the stop is reported.
    closeCheck();
    const QString line = aboutMessage(tr("%1 — pass stopped"), why);
    log(line);
    // The unsure item is shown Unsure without a serial, so its tool tip stays empty.
    if (unsure)
        v.status.show(unsure, CardItem::Status::Unsure);
    // Asked once the event is handled, so that the worker's last events are not held up.
    QTimer::singleShot(0, v.parent, [this, line] {
        // The box is local and runs modally through exec(), so it is gone once the operator closes
        // it.
        QMessageBox box(QMessageBox::Critical, tr("Journal"), line, QMessageBox::Ok, v.parent);
        box.setObjectName(QStringLiteral("msgJournal"));
        box.exec();
    });
}

void JournalSession::logChecked(CardRecorder::Verdict verdict, quint32 serial, const QString &number)
{
    // Each verdict gets its own line: Held counts the card done, Free writes as usual, and
    // NotAtHand writes the number again.
    switch (verdict) {
    case CardRecorder::Verdict::Held:
        log(tr("card %1 holds %2: done").arg(serialText(serial), number));
        break;
    case CardRecorder::Verdict::Free:
        log(tr("card %1 does not hold %2: written as usual").arg(serialText(serial), number));
        break;
    case CardRecorder::Verdict::NotAtHand:
        log(tr("card %1 not checked: %2 written again").arg(serialText(serial), number));
        break;
    }
}

void JournalSession::event(const JournalEvent &e)
{
    CardItem *item = v.list.card(e.item);
    // The card's log line, as the card events write it.
    const QString cardLine = item ? QStringLiteral("writing card ")
                                        + item->pieces().render(CardPieces::Rendering::Log)
                                        + QStringLiteral("... ")
                                  : QString();
    const QString number = item ? item->pieces().render(CardPieces::Rendering::Cell) : QString();
    switch (e.kind) {
    case JournalEvent::Stopped:
        // The item is passed on only when the event marks it unsure.
        passStopped(e.text, e.unsure ? item : nullptr);
        break;
    case JournalEvent::Taken:
        closeCheck();
        if (item) {
            // true replaces the newest log line, the card's "writing card ..." line, with its
            // outcome.
            log(cardLine + QStringLiteral("taken by ") + e.desk, true);
            // Written all the same: the card may hold the number, the record keeps it unsure.
            if (e.unsure)
                v.status.show(item, CardItem::Status::Unsure, QString(), e.serial);
            else
                v.status.show(item, CardItem::Status::Taken, e.desk);
        }
        break;
    case JournalEvent::DoneElsewhere:
        if (item) {
            // Batch 0, or the open batch, means done in this batch by the desk named.
            const bool elsewhere = e.batch && e.batch != batch;
            log(cardLine
                    + (elsewhere ? ItemStatus::text(CardItem::Status::DoneInBatch, QString::number(e.batch))
                                 : QStringLiteral("done by ") + e.desk),
                true);
            showDone(item, e.desk, e.batch);
            // The item is marked written with no known kind or serial, so preparePass() counts it
            // done.
            item->setWritten(CardKind::Unknown, 0, false);
        }
        break;
    case JournalEvent::Unsure:
        if (item) {
            log(cardLine + QStringLiteral("unsure, card ") + serialText(e.serial), true);
            v.status.show(item, CardItem::Status::Unsure, QString(), e.serial);
        }
        break;
    case JournalEvent::Check:
        log(tr("lay card %1 to check %2").arg(serialText(e.serial), number));
        if (item)
            log(cardLine);
        // The worker waits for the answer given through checkAnswer in askForCard().
        askForCard(e.serial, number);
        break;
    case JournalEvent::Checked:
        closeCheck();
        // e.verdict carries the recorder's verdict as a number, cast back to the enum here.
        logChecked(CardRecorder::Verdict(e.verdict), e.serial, number);
        if (item)
            log(cardLine);
        break;
    case JournalEvent::HoldsDone:
        log(tr("card holds %1 of this batch").arg(shown(e.number, e.format)));
        if (item)
            log(cardLine);
        break;
    case JournalEvent::Overwrote:
        log(tr("card %1 held %2 (written %3)")
                .arg(serialText(e.serial), shown(e.number, e.format),
                     e.written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        // Card events replace the newest log line: the card's own line follows again.
        if (item)
            log(cardLine);
        // The earlier item whose number the card held turns Overwritten, unless it is the item
        // being written now.
        if (CardItem *old = v.list.card(e.previousItem); old && old != item)
            v.status.show(old, CardItem::Status::Overwritten);
        break;
    }
}

void JournalSession::askForCard(quint32 serial, const QString &number)
{
    // Only one check question is open at a time; any earlier one is closed first.
    closeCheck();
    auto *box = new OpenQuestion(v.parent, QMessageBox::Information, QStringLiteral("msgCheck"));
    QAbstractButton *again = box->addButton(QString(), QMessageBox::AcceptRole);
    QPushButton *leave = box->addButton(QString(), QMessageBox::RejectRole);
    box->setTexts([box, again, leave, serial, number] {
        box->setWindowTitle(tr("Check a card"));
        box->setText(tr("Lay card %1 on the reader: an earlier attempt may have written %2 onto it. "
                        "It is read to see whether it holds the number.")
                         .arg(serialText(serial), number));
        again->setText(tr("Card not at hand: write again"));
        leave->setText(tr("Leave out"));
    });
    // Escape and the default button both mean Leave out, so a stray key never writes a card again.
    box->setEscapeButton(leave);
    box->setDefaultButton(leave);
    QObject::connect(box, &QMessageBox::buttonClicked, v.parent, [this, again](QAbstractButton *b) {
        // The answer reaches the worker through checkAnswer; any button other than `again` counts
        // as leaving the card out.
        v.worker.checkAnswer = b == again ? Thr::checkWriteAgain : Thr::checkLeaveOut;
    });
    // checkBox lets closeCheck() close the question when the worker moves on.
    checkBox = box;
    box->show();
}

void JournalSession::closeCheck()
{
    if (checkBox)
        checkBox->close();
    // The pointer is cleared whether or not a box was open.
    checkBox = nullptr;
}

void JournalSession::newBatch()
{
    int done = 0;
    const int total = v.list.topLevelItemCount();
    // Only written CardItems count as done; items of another type count toward the total but never
    // as done.
    for (int i = 0; i < total; ++i) {
        const QTreeWidgetItem *t = v.list.topLevelItem(i);
        if (t->type() == CardItem::Type && static_cast<const CardItem *>(t)->isWritten())
            ++done;
    }
    // The question is asked only when something is left, and any answer other than Yes (index 0)
    // cancels.
    if (done < total
        && askChoice(v.parent, QMessageBox::Question, QStringLiteral("msgNewBatch"), tr("New batch"),
                     tr("The current batch is not finished: %1 of %2 numbers are done. Start a new batch?")
                         .arg(done)
                         .arg(total),
                     {{mainText("Yes"), QMessageBox::YesRole}, {mainText("No"), QMessageBox::NoRole}}, 0, 1)
               != 0)
        return;
    QString name;
    if (!askName(tr("New batch"), QString(), &name))
        return;
    // The journal creates the batch before the list is cleared, so a failure keeps the current
    // list.
    const JournalBatches::Added added = JournalBatches(db).create(name);
    if (!added.status.ok()) {
        log(added.status.message());
        return;
    }
    setBatch(added.batchId, name.trimmed());
    v.list.clear();
    untrack();
    seenUtc = db.now();
    log(tr("new batch"));
}

void JournalSession::renameBatch()
{
    if (!batch) {
        log(tr("no batch to name yet: generate numbers or start a new batch first"));
        return;
    }
    QString name;
    if (!askName(tr("Rename batch"), batchName, &name))
        return;
    // The journal gets the name as typed, while the window shows it trimmed.
    const JournalStatus st = JournalBatches(db).rename(batch, name);
    if (!st.ok()) {
        log(st.message());
        return;
    }
    setBatch(batch, name.trimmed());
}

bool JournalSession::askName(const QString &caption, const QString &name, QString *answer)
{
    QInputDialog dlg(v.parent);
    dlg.setObjectName(QStringLiteral("dlgBatchName"));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(tr("Name of the batch (the customer's order reference):"));
    dlg.setTextValue(name);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *answer = dlg.textValue();
    return true;
}

void JournalSession::setBatch(qint64 id, const QString &name)
{
    batch = id;
    batchName = name;
    // The window's callback is optional and, when set, shows the new name.
    if (v.batchShown)
        v.batchShown(name);
}

QList<JournalBatches::Info> JournalSession::batchList(JournalStatus *status)
{
    // A failure is logged here as well as returned through status.
    const QList<JournalBatches::Info> out = JournalBatches(db).list(status);
    if (!status->ok())
        log(status->message());
    return out;
}

void JournalSession::openBatch(qint64 batchId)
{
    JournalBatches batches(db);
    // Without writing, the batch is still loaded and shown, but it is not made current and no
    // sessions are released.
    if (canWrite()) {
        const JournalStatus st = batches.setCurrent(batchId);
        if (!st.ok()) {
            log(st.message());
            return;
        }
        releaseEnded();
    }
    const JournalBatches::Batch b = batches.load(batchId);
    if (!b.status.ok()) {
        log(b.status.message());
        return;
    }
    setBatch(batchId, b.info.name);
    show(b);
    log(tr("batch of %1 opened: %2 of %3 done")
            .arg(localTime(b.info.createdUtc))
            .arg(b.counts.done)
            .arg(b.counts.total));
}

void JournalSession::reportTo(const QString &path, ReportKind kind)
{
    if (!batch || !db.isOpen()) {
        log(tr("no batch to report on"));
        return;
    }
    DeliveryReport::Options options;
    options.programVersion = setup.programVersion;
    // PDF goes through writePdf with the program version in its options; any other kind writes the
    // CSV list.
    const DeliveryReport::Result r = kind == ReportKind::Pdf
                                         ? DeliveryReport::writePdf(db, batch, path, options)
                                         : DeliveryReport::writeCsvFile(db, batch, path);
    if (!r.status.ok())
        log(r.status.message());
    else if (kind == ReportKind::Pdf)
        log(tr("delivery report of batch %1 written to %2: %3 cards on %4 pages")
                .arg(batch)
                .arg(path)
                .arg(r.rows)
                .arg(r.pages));
    else
        log(tr("delivery list of batch %1 written to %2: %3 cards").arg(batch).arg(path).arg(r.rows));
}

void JournalSession::printReport(QPagedPaintDevice *printer)
{
    if (!batch || !db.isOpen()) {
        log(tr("no batch to report on"));
        return;
    }
    DeliveryReport::Options options;
    options.programVersion = setup.programVersion;
    // Draws the same report as the PDF onto the given device, with the program version in its
    // options.
    const DeliveryReport::Result r = DeliveryReport::draw(db, batch, printer, options);
    if (!r.status.ok())
        log(r.status.message());
    else
        log(tr("delivery report of batch %1 printed: %2 cards on %3 pages")
                .arg(batch)
                .arg(r.rows)
                .arg(r.pages));
}

JournalExport::Result JournalSession::exportTo(const QString &path)
{
    // Unlike the reports, this checks for neither a batch nor an open journal; the export's status
    // reports any failure.
    const JournalExport::Result r = JournalExport(db).writeFile(path);
    if (r.status.ok())
        log(tr("journal exported to %1: %2 rows").arg(path).arg(r.rows));
    else
        log(r.status.message());
    return r;
}
