#include "tests/support/testthr.h"

#include <QMutexLocker>

TestThr::~TestThr()
{
    // The worker must be gone before this part of the object is.
    stop();
    wait();
}

QList<unsigned> TestThr::pauses() const
{
    QMutexLocker locker(&mutex);
    return recorded;
}

void TestThr::pause(unsigned ms)
{
    int index;
    {
        QMutexLocker locker(&mutex);
        index = int(recorded.size());
        recorded.append(ms);
    }
    if (onPause)
        onPause(ms, index);
    if (realPauses)
        Thr::pause(ms);
}
