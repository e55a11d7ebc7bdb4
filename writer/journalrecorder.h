#pragma once
// The journal as the worker's CardRecorder. The window makes one per pass (or keeps one), tells it which
// journal item each card list handle stands for, and hands it to the worker; the worker's calls then
// run on a connection of the recorder's own, opened at the first call in the worker's thread and closed
// by endPass() in the same thread. interrupt() (any thread) cuts the call in flight, and fails every
// later call of the pass at once: the worker is being stopped, and a server that does not answer must
// not hold it.

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

#include "journal/journal.h"
#include "worker/cardrecorder.h"

class JournalRecorder : public CardRecorder
{
    Q_DECLARE_TR_FUNCTIONS(JournalRecorder)

public:
    JournalRecorder(const JournalLocation &location, const Journal::Identity &identity);
    ~JournalRecorder() override;

    // Which journal item (JournalBatches::Item::id) each card list handle stands for. Any thread.
    void setItems(const QHash<quint64, qint64> &itemsByHandle);
    // The handles whose items may be claimed although they are done: the operator chose to write them
    // again. Any thread; set before the pass.
    void setAgain(const QSet<quint64> &handles);
    // The handles whose numbers may be unsure: the operator chose to have the cards of their unsure
    // attempts checked (claim() then answers Claimed with the card's serial). Set before the pass.
    void setCheck(const QSet<quint64> &handles);
    // The session the claims are made in (share the window's, so that it sees its own claims as its
    // own); default: a session of the recorder's own. Set before the pass.
    void setSession(const QString &session);
    // For tests: the clock and the lease, passed on to the connection; the steady clock that times
    // the claims' confirmation (milliseconds, any origin; default: QElapsedTimer's).
    void setClock(std::function<qint64()> clock);
    void setLease(qint64 msecs);
    void setSteadyClock(std::function<qint64()> clock);

    void setReader(const QString &port, const QString &version) override;
    Claim claim(quint64 handle, const QString &number) override;
    // Renews the claim once a third of the lease has passed since it was last confirmed (a claim,
    // beginWrite, renewal or kept claim of finish/settle that succeeded, timed from before the call).
    Result confirm(quint64 handle) override;
    Result settle(quint64 handle, Verdict verdict, const Card &card) override;
    Begin beginWrite(quint64 handle, quint32 serial, const QString &kind, bool keepBatchCards) override;
    Result finish(quint64 handle, Outcome outcome, const Card &card) override;
    // Clears interrupt(): the next pass may use the recorder again.
    void endPass() override;
    void interrupt() override;

private:
    // The connection for the calling thread, opened on first use; null with `error` set on a failure.
    Journal *journal(QString *error);
    // The item a handle stands for and the connection; null with `error` set when either is missing.
    Journal *target(quint64 handle, qint64 *itemId, QString *error);

    const JournalLocation m_location;
    const Journal::Identity m_identity;
    mutable QMutex m_mutex; // guards the settings below, set from the window's thread
    QHash<quint64, qint64> m_items;
    QSet<quint64> m_again;
    QSet<quint64> m_check;
    QString m_session;
    QString m_readerPort;
    QString m_readerVersion;
    std::function<qint64()> m_clock;
    qint64 m_lease = Journal::defaultLease;
    std::function<qint64()> m_steady;
    bool m_interrupted = false;
    // The connection in use or being opened, for interrupt(); set and cleared under m_mutex.
    Journal *m_live = nullptr;
    std::unique_ptr<Journal> m_journal; // used only by the thread that opened it
    QThread *m_thread = nullptr;
    // Worker thread only: per handle, the steady time before the call that last confirmed its claim;
    // the unsure attempt a claim with Check found.
    QHash<quint64, qint64> m_confirmed;
    QHash<quint64, qint64> m_checkEntry;

    qint64 steadyNow() const;
    // A third of the lease: how long a confirmation holds.
    qint64 renewEvery() const;
    // The claim of `handle` holds as of `since` (steady time taken before the call that said so).
    void confirmed(quint64 handle, qint64 since) { m_confirmed.insert(handle, since); }
};
