#include "tests/support/simprocess.h"
#include "sim/simcard.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SimProcess::~SimProcess()
{
    if (process) {
        stop(5000);
        delete process;
    }
}

bool SimProcess::start(const QStringList &options, int timeoutMs)
{
#ifndef KESTO_READERSIM
    Q_UNUSED(options);
    Q_UNUSED(timeoutMs);
    return false;
#else
    if (process || !dir.isValid())
        return false;
    QStringList args = options;
    dumpFile = dir.filePath("dump.txt");
    transcriptFile = dir.filePath("transcript.txt");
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
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QByteArray out = output();
        const qsizetype end = out.indexOf('\n');
        if (end > 0) {
            ptyPath = QString::fromLocal8Bit(out.left(end));
            return true;
        }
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
    return running() && ::kill(pid_t(process->processId()), SIGSTOP) == 0;
}

bool SimProcess::thaw()
{
    return running() && ::kill(pid_t(process->processId()), SIGCONT) == 0;
}

int SimProcess::wait(int timeoutMs)
{
    if (!process)
        return exitCode;
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return -2;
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
        process->terminate();
        thaw(); // a frozen simulator takes the signal only once it runs again
        if (!process->waitForFinished(timeoutMs)) {
            qWarning("readersim did not end within %d ms of SIGTERM: killed", timeoutMs);
            process->kill();
            process->waitForFinished(timeoutMs);
            exitCode = -1;
            return exitCode;
        }
    }
    exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    if (exitCode == -1)
        qWarning("readersim ended by a signal: %s", qPrintable(process->errorString()));
    return exitCode;
}

QList<SimProcess::Card> SimProcess::dump(bool *ok) const
{
    return parseDump(readAll(dumpFile), ok);
}

QList<SimProcess::Line> SimProcess::transcript() const
{
    return parseTranscript(readAll(transcriptFile));
}

QList<QByteArray> SimProcess::commands() const
{
    QList<QByteArray> list;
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
        if (raw.size() < 2 || raw[1] != ' ')
            continue;
        lines.append(Line{raw[0], raw.mid(2)});
    }
    return lines;
}
