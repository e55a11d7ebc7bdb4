/*
 * Routes every Qt message to the collector held in a process-wide atomic pointer. The constructor
 * sets the pointer before installing the handler, and the destructor restores the previous handler
 * before clearing it.
 */
#include "tests/support/debugcollector.h"

#include <QMutexLocker>
#include <atomic>

namespace {
std::atomic<DebugCollector *> current{nullptr};
}

DebugCollector::DebugCollector()
{
    current = this;
    previous = qInstallMessageHandler(&DebugCollector::handler);
}

DebugCollector::~DebugCollector()
{
    qInstallMessageHandler(previous);
    current = nullptr;
}

void DebugCollector::handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    DebugCollector *self = current.load();
    // Messages that arrive while no collector is set are dropped.
    if (!self)
        return;
    if (type != QtDebugMsg) {
        // Warnings and worse stay visible in the test output.
        fprintf(stderr, "%s\n", qPrintable(message));
    }
    // The mutex lets any thread append while a test reads.
    QMutexLocker locker(&self->mutex);
    self->collected.append(message);
}

QStringList DebugCollector::lines() const
{
    QMutexLocker locker(&mutex);
    return collected;
}

int DebugCollector::count(const QString &line) const
{
    QMutexLocker locker(&mutex);
    return int(collected.count(line));
}

void DebugCollector::clear()
{
    QMutexLocker locker(&mutex);
    collected.clear();
}
