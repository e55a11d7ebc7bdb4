#pragma once
// Collects the program's debug lines while it lives (from any thread), so that tests can assert the
// exact lines. Installs itself as Qt's message handler and puts the previous handler back when
// destroyed; lines are not passed on.

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

class DebugCollector
{
public:
    DebugCollector();
    ~DebugCollector();
    DebugCollector(const DebugCollector &) = delete;
    DebugCollector &operator=(const DebugCollector &) = delete;

    QStringList lines() const;
    // How many collected lines equal `line`.
    int count(const QString &line) const;
    bool contains(const QString &line) const { return count(line) > 0; }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex mutex;
    QStringList collected;
    QtMessageHandler previous = nullptr;
};
