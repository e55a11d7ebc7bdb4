/*
 * Runs the reader simulator as a child process for a test and reads back what it leaves behind.
 * Its standard output and standard error go to files in the object's temporary directory, and
 * start() polls the output file until the terminal path appears on the first line. Console lines
 * go to the child's standard input, and signals go straight to its pid. `frozen` is shared by
 * freeze(), thaw() and stop(). The dump and transcript files are read on demand and parsed by two
 * static parsers, which tests may also call on text of their own.
 */
#include "tests/support/simprocess.h"

#include <QTest>
#include "sim/simcard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// A file that cannot be opened, such as one the simulator has not written yet, reads as empty;
// callers take that as no content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a process that does not end is doing, from /proc: its state and signal masks, each thread's
// state and kernel wait channel, and its children (a sanitizer's leak check runs a tracer child).
QByteArray procReport(qint64 pid)
{
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QByteArray report;
    // Keeps the State line, every line that begins with "Sig" (queued, pending, blocked, ignored
    // and caught signals) and the shared pending set.
    for (const QByteArray &line : readAll(base + QStringLiteral("status")).split('\n'))
        if (line.startsWith("State") || line.startsWith("Sig") || line.startsWith("ShdPnd"))
            report += line + "; ";
    const QDir tasks(base + QStringLiteral("task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks.filePath(tid) + u'/';
        const QByteArray stat = readAll(task + QStringLiteral("stat"));
        // The command name in stat sits in parentheses and may itself hold ')' or spaces, so the
        // last ')' is used. The state letter is two bytes after it: in "123 (readersim) S 1 ..."
        // the ')' is at 14 and mid(16, 1) is "S".
        const qsizetype close = stat.lastIndexOf(')');
        report += "\n  thread " + tid.toLatin1() + ": " + stat.mid(close + 2, 1) + " wchan "
                  + readAll(task + QStringLiteral("wchan")) + " syscall "
                  + readAll(task + QStringLiteral("syscall")).trimmed();
        // The children file is kept per thread, so each child turns up under the thread that made
        // it, and the recursion reports it the same way, indented.
        const QByteArray children = readAll(task + QStringLiteral("children")).trimmed();
        for (const QByteArray &child : children.split(' '))
            if (!child.isEmpty())
                report += "\n    child " + child + ": " + procReport(child.toLongLong());
    }
    return report;
}

} // namespace

// Stops it by SIGTERM within 5 s before deleting it, so the simulator can end normally and write
// its dump.
SimProcess::~SimProcess()
{
    if (process) {
        stop(5000);
        delete process;
    }
}

// Without KESTO_READERSIM there is no simulator to run, so start() always fails.
bool SimProcess::start(const QStringList &options, int timeoutMs)
{
#ifndef KESTO_READERSIM
    Q_UNUSED(options);
    Q_UNUSED(timeoutMs);
    return false;
#else
    // One run per object: `process` is never reset, so a second start() fails even after the first
    // run ended.
    if (process || !dir.isValid())
        return false;
    QStringList args = options;
    dumpFile = dir.filePath("dump.txt");
    transcriptFile = dir.filePath("transcript.txt");
    // Options that name their own files take the place of the defaults, so dump() and transcript()
    // read what the simulator writes. The bound makes sure a value follows the option.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--dump")
            dumpFile = args[i + 1];
        if (args[i] == "--transcript")
            transcriptFile = args[i + 1];
    }
    if (!args.contains("--dump"))
        args << "--dump" << dumpFile;
    if (!args.contains("--transcript"))
        args << "--transcript" << transcriptFile;

    process = new QProcess;
    process->setStandardOutputFile(dir.filePath("stdout.txt"));
    process->setStandardErrorFile(dir.filePath("stderr.txt"));
    process->start(QStringLiteral(KESTO_READERSIM), args);
    if (!process->waitForStarted(timeoutMs))
        return false;
    // This deadline starts after waitForStarted(), so the whole call can take up to about twice
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QByteArray out = output();
        const qsizetype end = out.indexOf('\n');
        // Needs a non-empty first line ending in LF; a partly written line waits for the next
        // pass. For "/dev/pts/4\n…" the end is 10 and the path is "/dev/pts/4".
        if (end > 0) {
            ptyPath = QString::fromLocal8Bit(out.left(end));
            return true;
        }
        // A simulator that exits before printing its path fails start() at once instead of at the
        // deadline.
        if (process->state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process->waitForFinished(5); // returns at once when it ends; otherwise a short wait
    }
#endif
}

bool SimProcess::running() const
{
    return process && process->state() != QProcess::NotRunning;
}

bool SimProcess::console(const QByteArray &line)
{
    if (!running())
        return false;
    process->write(line + '\n');
    return process->waitForBytesWritten(5000);
}

void SimProcess::closeConsole()
{
    if (process)
        process->closeWriteChannel();
}

bool SimProcess::interrupt()
{
    return running() && ::kill(pid_t(process->processId()), SIGINT) == 0;
}

bool SimProcess::freeze()
{
    // Only a SIGSTOP that was delivered sets the flag; a failed freeze() clears a flag set
    // earlier.
    frozen = running() && ::kill(pid_t(process->processId()), SIGSTOP) == 0;
    return frozen;
}

bool SimProcess::thaw()
{
    const bool thawed = running() && ::kill(pid_t(process->processId()), SIGCONT) == 0;
    // The flag stays set if SIGCONT could not be sent, so a later stop() tries to thaw again.
    frozen = frozen && !thawed;
    return thawed;
}

int SimProcess::wait(int timeoutMs)
{
    // Without a process (never started) this is the initial -2.
    if (!process)
        return exitCode;
    // On a timeout exitCode is left as it was and -2 reports the simulator still running.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return -2;
    // A crash maps to -1, the same code stop() gives a killed hang.
    exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    if (exitCode == -1)
        qWarning("readersim ended by a signal: %s", qPrintable(process->errorString()));
    return exitCode;
}

int SimProcess::stop(int timeoutMs)
{
    if (!process)
        return exitCode;
    if (process->state() != QProcess::NotRunning) {
        // A frozen simulator takes the signal only once it runs again, so it is let go first. Never
        // after the signal: SIGCONT discards a pending SIGSTOP, and the leak check of a sanitizer
        // build, on its way out, stops the simulator with exactly that (ptrace's attach). It then
        // waits for a stop that never comes, and the simulator hangs at its exit.
        if (frozen)
            thaw();
        // On Unix this is SIGTERM.
        process->terminate();
        if (!process->waitForFinished(timeoutMs)) {
            qWarning("readersim did not end within %d ms of SIGTERM: killed. It stood: %s", timeoutMs,
                     procReport(process->processId()).constData());
            process->kill();
            process->waitForFinished(timeoutMs);
            exitCode = -1;
            return exitCode;
        }
    }
    // Since the process has ended, wait(0) does not block; it reads the exit status and stores it
    // in exitCode.
    return wait(0); // it has ended: its exit code
}

QList<SimProcess::Card> SimProcess::dump(bool *ok) const
{
    return parseDump(readAll(dumpFile), ok);
}

QList<SimProcess::Card> SimProcess::dumpNow(bool *ok, int timeoutMs)
{
    // Counts the "dumped" lines before sending, so the marker of an earlier dump is not taken for
    // this one: with before = 1, the wait ends when a second line appears.
    const qsizetype before = output().count("dumped\n");
    if (!console("dump")
        || !QTest::qWaitFor([&] { return output().count("dumped\n") > before; }, timeoutMs)) {
        if (ok)
            *ok = false;
        return {};
    }
    // Here `ok` is set by parseDump().
    return dump(ok);
}

QList<SimProcess::Line> SimProcess::transcript() const
{
    return parseTranscript(readAll(transcriptFile));
}

QList<QByteArray> SimProcess::commands() const
{
    QList<QByteArray> list;
    // Each call reads and parses the whole transcript file again.
    for (const Line &line : transcript())
        if (line.kind == '>')
            list.append(line.text);
    return list;
}

QList<QByteArray> SimProcess::answers() const
{
    QList<QByteArray> list;
    for (const Line &line : transcript())
        if (line.kind == '<')
            list.append(line.text);
    return list;
}

QByteArray SimProcess::output() const
{
    return readAll(dir.filePath("stdout.txt"));
}

QByteArray SimProcess::errors() const
{
    return readAll(dir.filePath("stderr.txt"));
}

QList<SimProcess::Card> SimProcess::parseDump(const QByteArray &text, bool *ok)
{
    QList<Card> cards;
    bool good = true;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Blank lines, including the piece after the final LF, are skipped. A line SimCard cannot
        // read makes `ok` false, but the cards on the other lines are still returned.
        if (line.isEmpty())
            continue;
        SimCard read;
        if (!SimCard::fromDumpLine(line, &read)) {
            good = false;
            continue;
        }
        Card card;
        card.type = SimCard::typeName(read.type);
        card.serial = read.serial;
        for (int i = 0; i < read.pages(); ++i)
            card.pages.append(read.page(i));
        cards.append(card);
    }
    if (ok)
        *ok = good;
    return cards;
}

QList<SimProcess::Line> SimProcess::parseTranscript(const QByteArray &text)
{
    QList<Line> lines;
    for (const QByteArray &raw : text.split('\n')) {
        // Drops any line shorter than two bytes or without a space after its first byte; the kind
        // byte itself is not checked. "! drop" gives kind '!' and text "drop".
        if (raw.size() < 2 || raw[1] != ' ')
            continue;
        lines.append(Line{raw[0], raw.mid(2)});
    }
    return lines;
}
