/*
 * Serves as the worker's card recorder on a journal connection that the recorder opens lazily in
 * the calling thread and keeps until endPass(). Settings handed over from the window (item ids per
 * handle, the again and check sets, session, reader, clocks, lease) sit under m_mutex. Each
 * recording call gets the item id through target(), opens or reuses the connection through
 * journal(), makes one journal call and turns its status into the worker's result. Calls that keep
 * a claim stamp m_confirmed with a steady time read before the call, so confirm() can skip
 * renewals until a third of the lease has passed. interrupt() reaches the connection through
 * m_live, which journal() sets before opening.
 */
#include "writer/journalrecorder.h"

#include <QDebug>

#include <algorithm>

JournalRecorder::JournalRecorder(const JournalLocation &location, const Journal::Identity &identity)
    : m_location(location), m_identity(identity)
{
}

JournalRecorder::~JournalRecorder()
{
    // This only warns: the unique_ptr still destroys the connection here, in whichever thread runs
    // the destructor.
    if (m_journal && m_thread != QThread::currentThread())
        qWarning()
            << "JournalRecorder: destroyed in another thread than its connection's; call endPass() first";
}

void JournalRecorder::setItems(const QHash<quint64, qint64> &itemsByHandle)
{
    QMutexLocker lock(&m_mutex);
    // The whole map is replaced; a handle not in the new map makes every later call for it fail in
    // target().
    m_items = itemsByHandle;
}

void JournalRecorder::setAgain(const QSet<quint64> &handles)
{
    QMutexLocker lock(&m_mutex);
    m_again = handles;
}

void JournalRecorder::setSession(const QString &session)
{
    QMutexLocker lock(&m_mutex);
    m_session = session;
}

void JournalRecorder::setCheck(const QSet<quint64> &handles)
{
    QMutexLocker lock(&m_mutex);
    m_check = handles;
}

void JournalRecorder::setSteadyClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_steady = std::move(clock);
}

// An injected steady clock wins. It is called while m_mutex is held, so it must not call back into
// a recorder method that locks m_mutex, because QMutex is not recursive by default.
qint64 JournalRecorder::steadyNow() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_steady)
            return m_steady();
    }
    // Without an injected clock, a function-static timer started at the first such call gives
    // milliseconds since then, shared by every recorder; only differences between readings matter.
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

void JournalRecorder::setClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void JournalRecorder::setLease(qint64 msecs)
{
    QMutexLocker lock(&m_mutex);
    m_lease = msecs;
}

void JournalRecorder::setReader(const QString &port, const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_readerPort = port;
    m_readerVersion = version;
    // The connection is updated at once only from its own thread; otherwise the new values reach
    // it through journal() on the next call.
    if (m_journal && m_thread == QThread::currentThread())
        m_journal->setReader(port, version);
}

Journal *JournalRecorder::journal(QString *error)
{
    // A connection belongs to the thread that opened it. A call from another thread drops it,
    // clearing m_live first so that interrupt() cannot reach a destroyed object, and then opens a
    // new one below, bound to this thread.
    if (m_journal && m_thread != QThread::currentThread()) {
        qWarning() << "JournalRecorder: called from another thread; opening a connection there";
        {
            QMutexLocker lock(&m_mutex);
            m_live = nullptr;
        }
        m_journal.reset();
    }
    if (!m_journal) {
        // The new connection is published in m_live before open() so that an interrupt() during a
        // slow open reaches it; an earlier interrupt is passed on straight away.
        auto j = std::make_unique<Journal>();
        {
            // Reachable by interrupt() while it opens; once interrupted, it opens nothing.
            QMutexLocker lock(&m_mutex);
            m_live = j.get();
            if (m_interrupted)
                j->interrupt();
        }
        const JournalStatus st = j->open(m_location, m_identity);
        if (!st.ok()) {
            QMutexLocker lock(&m_mutex);
            m_live = nullptr;
            *error = st.message();
            return nullptr;
        }
        // A read-only journal counts as a failure because the recorder must write. The connection
        // is dropped and the read-only reason becomes the error.
        if (j->isReadOnly()) {
            QMutexLocker lock(&m_mutex);
            m_live = nullptr;
            *error = JournalStatus::readOnly(j->readOnlyReason()).message();
            return nullptr;
        }
        // Ownership moves to m_journal only after a successful, writable open; on either failure
        // `j` is destroyed on return, and m_live has already been cleared.
        m_journal = std::move(j);
        m_thread = QThread::currentThread();
    }
    // The settings are pushed on every call, not only after opening, so values the window set
    // since the last call take effect. A session is passed only when one was set, otherwise the
    // connection keeps its own.
    QMutexLocker lock(&m_mutex);
    if (!m_session.isEmpty())
        m_journal->setSession(m_session);
    m_journal->setReader(m_readerPort, m_readerVersion);
    m_journal->setClock(m_clock);
    m_journal->setLease(m_lease);
    return m_journal.get();
}

Journal *JournalRecorder::target(quint64 handle, qint64 *itemId, QString *error)
{
    {
        QMutexLocker lock(&m_mutex);
        *itemId = m_items.value(handle);
    }
    // Item id 0 is QHash::value's default for a handle not in m_items; the journal is not opened
    // in that case.
    if (!*itemId) {
        *error =
            JournalStatus::failed(tr("the card list item %1 is not in the journal").arg(handle)).message();
        return nullptr;
    }
    return journal(error);
}

namespace {

CardRecorder::Result resultOf(const JournalStatus &st)
{
    // The result fields, in order: whether it succeeded, the message, whether the status code is
    // Lost, and the desk the status names.
    return {st.ok(), st.message(), st.code == JournalStatus::Lost, st.desk};
}

} // namespace

CardRecorder::Claim JournalRecorder::claim(quint64 handle, const QString &number)
{
    Claim out;
    qint64 id = 0;
    Journal *j = target(handle, &id, &out.error);
    if (!j)
        return out;
    // The window's sets add flags: Again lets a done item be claimed, and Check lets an unsure one
    // be claimed so its card can be checked.
    unsigned mode = Journal::Normal;
    {
        QMutexLocker lock(&m_mutex);
        if (m_again.contains(handle))
            mode |= Journal::Again;
        if (m_check.contains(handle))
            mode |= Journal::Check;
    }
    // The time is read before the call, so the stamp is never later than the journal's own view of
    // the claim, and a renewal comes early rather than late.
    const qint64 since = steadyNow();
    const Journal::ClaimResult r = j->claim(id, number, mode);
    out.desk = r.desk;
    switch (r.result) {
    case Journal::ClaimResult::Claimed:
        out.status = Claim::Claimed;
        // A non-zero entryId means the claim found an unsure attempt to check. Its serial goes to
        // the worker and the entry is kept for settle(); otherwise any entry left from an earlier
        // claim of this handle is dropped.
        out.serial = r.entryId ? r.serial : 0;
        if (r.entryId)
            m_checkEntry.insert(handle, r.entryId);
        else
            m_checkEntry.remove(handle);
        confirmed(handle, since);
        break;
    // Only Claimed stamps a confirmation; the other answers leave m_confirmed as it was.
    case Journal::ClaimResult::TakenBy:
        out.status = Claim::TakenBy;
        break;
    case Journal::ClaimResult::DoneBy:
        out.status = Claim::DoneBy;
        out.batch = r.batchId;
        break;
    case Journal::ClaimResult::Unsure:
        out.status = Claim::Unsure;
        out.serial = r.serial;
        break;
    case Journal::ClaimResult::Failed:
        out.status = Claim::Failed;
        out.error = r.status.message();
        break;
    }
    return out;
}

CardRecorder::Result JournalRecorder::confirm(quint64 handle)
{
    // With a lease of 60000 ms, renewEvery() is 20000, so a handle stamped at steady time 5000 is
    // answered without a journal call until 25000 and renewed from then on. m_confirmed is read
    // without the lock because only the worker thread touches it.
    const auto it = m_confirmed.constFind(handle);
    const qint64 now = steadyNow();
    if (it != m_confirmed.constEnd() && now - *it < renewEvery())
        return {};
    qint64 id = 0;
    QString error;
    Journal *j = target(handle, &id, &error);
    if (!j)
        return {false, error, false, QString()};
    const JournalStatus st = j->renewClaim(id);
    // Only a successful renewal moves the stamp, to `now`, which was read before renewClaim. A
    // failed renewal leaves the stamp, so the next confirm() tries again.
    if (st.ok())
        confirmed(handle, now);
    return resultOf(st);
}

CardRecorder::Result JournalRecorder::settle(quint64 handle, Verdict verdict, const Card &card)
{
    qint64 id = 0;
    QString error;
    Journal *j = target(handle, &id, &error);
    if (!j)
        return {false, error, false, QString()};
    // Any verdict other than Held or Free maps to NotAtHand.
    const Journal::Verdict v = verdict == Verdict::Held   ? Journal::Verdict::Held
                               : verdict == Verdict::Free ? Journal::Verdict::Free
                                                          : Journal::Verdict::NotAtHand;
    const qint64 since = steadyNow();
    // m_checkEntry.value() gives 0 when claim() recorded no unsure attempt for this handle.
    const JournalStatus st =
        j->settle(id, m_checkEntry.value(handle), v, {card.serial, card.kind, card.locked});
    // The entry is forgotten once settled, so a second settle of the same handle passes 0.
    if (st.ok()) {
        m_checkEntry.remove(handle);
        confirmed(handle, since);
    }
    return resultOf(st);
}

CardRecorder::Begin JournalRecorder::beginWrite(quint64 handle, quint32 serial, const QString &kind,
                                                bool keepBatchCards)
{
    Begin out;
    qint64 id = 0;
    Journal *j = target(handle, &id, &out.result.error);
    if (!j)
        return out;
    const qint64 since = steadyNow();
    const Journal::BeginResult r = j->beginWrite(id, serial, kind, keepBatchCards);
    out.result = resultOf(r.status);
    out.refused = r.refused;
    // Only a success is stamped; the refusal flag and any previous record are reported either way.
    if (r.status.ok())
        confirmed(handle, since);
    // A non-zero previous id means the card already held a number from the journal. The list
    // handle of that record's item is found by a linear search of m_items by value, and is left
    // unset when the item is not in this pass's map.
    if (r.previous.id) {
        out.previous.held = true;
        out.previous.number = r.previous.number;
        out.previous.format = r.previous.format;
        out.previous.written = journalDateTime(r.previous.timeUtc);
        QMutexLocker lock(&m_mutex);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (it.value() == r.previous.itemId) {
                out.previous.handle = it.key();
                break;
            }
        }
    }
    return out;
}

qint64 JournalRecorder::renewEvery() const
{
    QMutexLocker lock(&m_mutex);
    // The result is at least 1 ms, so a tiny lease still gives a positive interval: a lease of 2
    // gives 2/3 = 0, which is raised to 1.
    return std::max<qint64>(1, m_lease / 3);
}

CardRecorder::Result JournalRecorder::finish(quint64 handle, Outcome outcome, const Card &card)
{
    qint64 id = 0;
    QString error;
    Journal *j = target(handle, &id, &error);
    if (!j)
        return {false, error, false, QString()};
    // The outcome starts as Error, so any Outcome outside the cases below is recorded as an error.
    JournalOutcome o = JournalOutcome::Error;
    switch (outcome) {
    case Outcome::Done:
        o = JournalOutcome::Done;
        break;
    case Outcome::Error:
        o = JournalOutcome::Error;
        break;
    case Outcome::Skipped:
        o = JournalOutcome::Skipped;
        break;
    case Outcome::Refused:
        o = JournalOutcome::Refused;
        break;
    case Outcome::Invalid:
        o = JournalOutcome::Invalid;
        break;
    }
    const qint64 since = steadyNow();
    const JournalStatus st = j->finish(id, o, {card.serial, card.kind, card.locked});
    // Only after Error or Refused is the claim treated as still held and restamped; after the
    // other outcomes the stamp is left as it was.
    if (st.ok() && (outcome == Outcome::Error || outcome == Outcome::Refused))
        confirmed(handle, since);
    return resultOf(st);
}

void JournalRecorder::endPass()
{
    // From a foreign thread this returns without changing anything, so the interrupted flag, the
    // stamps and the connection all stay.
    if (m_journal && m_thread != QThread::currentThread()) {
        qWarning() << "JournalRecorder: endPass() from another thread than its connection's";
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // m_live is cleared under the lock before the connection is destroyed, so a concurrent
        // interrupt() sees null rather than a dying object.
        m_live = nullptr;
        m_interrupted = false;
    }
    m_journal.reset();
    m_thread = nullptr;
    // The per-pass stamps and unsure entries are dropped, so the next pass claims, renews and
    // settles from scratch.
    m_confirmed.clear();
    m_checkEntry.clear();
}

void JournalRecorder::interrupt()
{
    QMutexLocker lock(&m_mutex);
    // The flag stays set until endPass(), so journal() interrupts any connection it creates later
    // in this pass as soon as it exists.
    m_interrupted = true;
    // Under the lock: the worker cannot drop the connection meanwhile.
    if (m_live)
        m_live->interrupt();
}
