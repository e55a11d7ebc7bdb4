/*
 * Runs a writing desk in a child process of the test binary itself. DeskProcess::start relaunches
 * the application with the setup encoded in an environment variable; runChildIfAsked returns -1
 * when that variable is absent and otherwise decodes it and runs runDesk. The child opens the
 * journal, starts a Thr worker on the port with a timed journal recorder, and keeps loading the
 * batch and handing the items not done to the worker until none are left or the time runs out. It
 * reports counts, times and claim durations as "key value" lines on standard output, which
 * waitForEnd collects and report parses.
 */
#include "tests/support/deskprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "writer/journalrecorder.h"
#include "tests/support/eventrecorder.h"
#include "worker/thr.h"

namespace {

// Its presence in the environment is what puts a process into child mode.
const char envName[] = "KESTO_DESK_CHILD";
// The fields are joined with U+001F, so a field holding that character would change the field
// count and make decode fail.
const QChar separator(0x1f);

QString encode(const DeskProcess::Setup &s)
{
    // The field order here must match the indices used in decode.
    return QStringList{s.journal,
                       QString::number(s.batch),
                       s.desk,
                       s.port,
                       QString::number(s.leaseMs),
                       QString::number(s.timeoutMs),
                       QString::number(int(s.check)),
                       s.go}
        .join(separator);
}

bool decode(const QString &text, DeskProcess::Setup *s)
{
    const QStringList parts = text.split(separator);
    // An empty go path still leaves an empty trailing field, so a valid setup always has eight.
    if (parts.size() != 8)
        return false;
    s->check = parts[6] == QLatin1String("1");
    s->go = parts[7];
    s->journal = parts[0];
    s->batch = parts[1].toLongLong();
    s->desk = parts[2];
    s->port = parts[3];
    s->leaseMs = parts[4].toLongLong();
    s->timeoutMs = parts[5].toInt();
    // Numbers that do not parse become 0, so a bad batch is rejected here, while a zero lease or
    // timeout is accepted.
    return s->batch > 0 && !s->port.isEmpty();
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // Flushing each line puts it in the pipe at once, so the parent can read what was said before
    // the child ends.
    std::fflush(stdout);
}

// The journal's recorder, timing every claim (the whole call: its transaction, commit included).
class TimedRecorder : public CardRecorder
{
public:
    explicit TimedRecorder(std::shared_ptr<JournalRecorder> inner) : inner(std::move(inner)) {}

    void setReader(const QString &port, const QString &version) override { inner->setReader(port, version); }
    Claim claim(quint64 handle, const QString &number) override
    {
        QElapsedTimer t;
        t.start();
        const Claim c = inner->claim(handle, number);
        claimNs.append(t.nsecsElapsed());
        return c;
    }
    Result confirm(quint64 handle) override { return inner->confirm(handle); }
    Result settle(quint64 handle, Verdict verdict, const Card &card) override
    {
        return inner->settle(handle, verdict, card);
    }
    Begin beginWrite(quint64 handle, quint32 serial, const QString &kind, bool keep) override
    {
        return inner->beginWrite(handle, serial, kind, keep);
    }
    Result finish(quint64 handle, Outcome outcome, const Card &card) override
    {
        return inner->finish(handle, outcome, card);
    }
    void endPass() override { inner->endPass(); }
    void interrupt() override { inner->interrupt(); }

    const std::shared_ptr<JournalRecorder> inner;
    QList<qint64> claimNs; // worker thread; read once the worker has stopped
};

// The child: passes over the batch's items that are not done until none is left.
int runDesk(const DeskProcess::Setup &s)
{
    // The worker's debug lines (one per card and more) would bury the test's own output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Only debug lines are dropped; warnings and worse reach the parent through the forwarded
        // error channel.
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const JournalLocation where = JournalLocation::parse(s.journal);
    const Journal::Identity identity{s.desk, QStringLiteral("1.0-test")};
    Journal journal;
    const JournalStatus opened = journal.open(where, identity);
    if (!opened.ok()) {
        say(QStringLiteral("error ") + opened.message());
        // Exit codes: 3 when the journal cannot be opened, 2 for a bad setup, 1 when the batch is
        // not done in time.
        return 3;
    }
    auto recorder = std::make_shared<JournalRecorder>(where, identity);
    // One session for the list and the claims: the desk sees its own claims as its own.
    recorder->setSession(journal.session());
    // A lease of zero or less leaves the recorder's own lease.
    if (s.leaseMs > 0)
        recorder->setLease(s.leaseMs);
    auto timed = std::make_shared<TimedRecorder>(recorder);

    EventRecorder events;
    Thr thr(&events);
    thr.setPortName(s.port);
    thr.setRecorder(timed);
    thr.start();
    // Desks that are to begin together say when their reader is online and wait for the go.
    if (!s.go.isEmpty()) {
        QElapsedTimer waited;
        waited.start();
        // The wait is bounded by timeoutMs; when it runs out, the ready file is still written.
        while (!events.lines.contains(QStringLiteral("DevOnline readersim 1.0")) && waited.elapsed() < s.timeoutMs) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // The marker is the go path plus "." plus desk plus ".ready", e.g. go "/tmp/g" and desk
        // "A" give "/tmp/g.A.ready", the name startTogether polls for.
        QFile ready(s.go + u'.' + s.desk + QStringLiteral(".ready"));
        ready.open(QIODevice::WriteOnly);
        ready.close();
        while (!QFileInfo::exists(s.go) && waited.elapsed() < s.timeoutMs) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }

    QElapsedTimer clock;
    clock.start();
    qint64 first = 0, last = 0;
    int cards = 0, passes = 0, stops = 0;
    bool inPass = false, done = false;
    qsizetype seen = 0;
    // Pumps the event loop so queued events reach the recorder, then scans only the lines not yet
    // seen, with `seen` keeping the position between calls.
    const auto watch = [&] {
        QCoreApplication::processEvents();
        for (; seen < events.lines.size(); ++seen) {
            const QString &line = events.lines.at(seen);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // first is set once, at the first "Card 1 " line; each "Card 2 " line counts a card
            // and moves last, both in wall-clock milliseconds.
            if (line.startsWith(QLatin1String("Card 1 ")) && !first)
                first = now;
            else if (line.startsWith(QLatin1String("Card 2 "))) {
                ++cards;
                last = now;
            } else if (line.startsWith(QLatin1String("Journal stopped "))) {
                ++stops;
            } else if (line == QLatin1String("ListDone")) {
                inPass = false;
            } else if (line == QLatin1String("End") && !inPass) {
                // An End that arrives outside a pass means the worker dropped its connection
                // before the list began.
                thr.start(); // the reader was not online yet: connect again
            }
        }
    };
    QString error;
    while (!done && clock.elapsed() < s.timeoutMs) {
        // Reloading the batch on each round lets items finished by other desks drop out.
        const JournalBatches::Batch batch = JournalBatches(journal).load(s.batch);
        if (!batch.status.ok()) {
            // A server that is away for a moment: try again.
            error = batch.status.message();
            QThread::msleep(100);
            watch();
            continue;
        }
        QList<Thr::Card> todo;
        QHash<quint64, qint64> items;
        bool claimable = false;
        for (const JournalBatches::Item &item : batch.items) {
            // An unsure number waits for its card to be checked: by a desk told to check cards (the card
            // lies on its reader), by none other.
            if (item.state == ItemState::Done || (item.state == ItemState::Unsure && !s.check))
                continue;
            todo.append({quint64(item.id), item.number});
            // The item's id serves both as the worker's handle and as the journal id it maps to.
            items.insert(quint64(item.id), item.id);
            // A pass is worth starting only when some item is untaken or is taken by this desk.
            claimable = claimable || item.state != ItemState::Taken || item.mine;
        }
        if (todo.isEmpty()) {
            done = true;
            break;
        }
        if (!claimable) {
            // Every item left is another desk's now: wait for it to be done, or for its lease to run out.
            QThread::msleep(50);
            watch();
            continue;
        }
        recorder->setItems(items);
        if (s.check)
            recorder->setCheck(QSet<quint64>(items.keyBegin(), items.keyEnd()));
        ++passes;
        inPass = true;
        thr.beginWriting(todo, false);
        // A pass ends with ListDone, or with the overall timeout.
        while (inPass && clock.elapsed() < s.timeoutMs) {
            watch();
            QThread::msleep(5);
        }
    }
    thr.writing = false;
    thr.stop(Thr::stopLimit, true);
    say(QStringLiteral("cards %1").arg(cards));
    say(QStringLiteral("passes %1").arg(passes));
    say(QStringLiteral("stops %1").arg(stops));
    say(QStringLiteral("first %1").arg(first));
    say(QStringLiteral("last %1").arg(last));
    QStringList claims;
    for (const qint64 ns : std::as_const(timed->claimNs))
        claims << QString::number(double(ns) / 1e6, 'f', 3);
    say(QStringLiteral("claims ") + claims.join(u' '));
    // The report lines above are printed even on failure, so the parent sees the counts either
    // way.
    if (!done) {
        say(QStringLiteral("error the batch was not done in time ") + error);
        return 1;
    }
    return 0;
}

} // namespace

DeskProcess::~DeskProcess()
{
    // The child is killed and awaited for up to 10 s, so it does not outlive this object.
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool DeskProcess::start(const Setup &setup)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same executable started with no arguments; only the variable sets it
    // apart.
    env.insert(QLatin1String(envName), encode(setup));
    m_process.setProcessEnvironment(env);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Its report comes on standard output; its warnings go where the test's own go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    return m_process.waitForStarted(10000);
}

bool DeskProcess::freeze()
{
    // Returns false when the child is not running or the signal cannot be sent.
    return running() && ::kill(pid_t(pid()), SIGSTOP) == 0;
}

bool DeskProcess::thaw()
{
    return running() && ::kill(pid_t(pid()), SIGCONT) == 0;
}

bool DeskProcess::kill()
{
    if (!running())
        return false;
    m_process.kill(); // SIGKILL
    return m_process.waitForFinished(10000);
}

bool DeskProcess::waitForEnd(int timeoutMs)
{
    // The output is read here, once the child has ended; true only for a normal exit with code 0.
    if (running() && !m_process.waitForFinished(timeoutMs))
        return false;
    m_output += m_process.readAllStandardOutput();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool DeskProcess::startTogether(const QList<Setup> &setups, int timeoutMs)
{
    // An empty list has nothing to wait for.
    if (setups.isEmpty())
        return true;
    QElapsedTimer waited;
    waited.start();
    for (const Setup &s : setups) {
        while (!QFileInfo::exists(s.go + u'.' + s.desk + QStringLiteral(".ready"))) {
            // A single deadline covers all desks together, not each one.
            if (waited.elapsed() > timeoutMs)
                return false;
            QThread::msleep(5);
        }
    }
    // Creating the first setup's go file releases every desk that shares that go path.
    QFile go(setups.first().go);
    return go.open(QIODevice::WriteOnly);
}

DeskProcess::Report DeskProcess::report() const
{
    Report r;
    for (const QByteArray &line : m_output.split('\n')) {
        // Each line splits at its first space into key and value; unknown keys are ignored and a
        // repeated key overwrites the earlier value.
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        // Lines with unknown keys, such as the empty text after the last newline, set nothing.
        if (key == "cards")
            r.cards = value.toInt();
        else if (key == "passes")
            r.passes = value.toInt();
        else if (key == "stops")
            r.stops = value.toInt();
        else if (key == "first")
            r.firstMs = value.toLongLong();
        else if (key == "last")
            r.lastMs = value.toLongLong();
        else if (key == "error")
            r.error = QString::fromLocal8Bit(value);
        else if (key == "claims")
            for (const QByteArray &ms : value.split(' '))
                if (!ms.isEmpty())
                    r.claimMs.append(ms.toDouble());
    }
    return r;
}

int DeskProcess::runChildIfAsked()
{
    const QString given = qEnvironmentVariable(envName);
    // -1 tells the caller that this process is not a desk child.
    if (given.isEmpty())
        return -1;
    Setup setup;
    if (!decode(given, &setup)) {
        say(QStringLiteral("error bad desk description"));
        return 2;
    }
    return runDesk(setup);
}
