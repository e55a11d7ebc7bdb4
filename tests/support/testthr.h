#pragma once
// The card worker for tests: runs over a given Port, records every pause it asks for and, unless
// realPauses is set, does not really sleep (the scripted port keeps virtual time anyway). onPause runs
// in the worker thread at each pause, before any sleeping, so a test can set flags (skip, writing,
// running) at an exact point of the worker's course.

#include <QList>
#include <QMutex>
#include <functional>

#include "worker/thr.h"

class TestThr : public Thr
{
public:
    using Thr::Thr;
    ~TestThr() override;

    QList<unsigned> pauses() const;

    std::function<void(unsigned ms, int index)> onPause;
    bool realPauses = false;

protected:
    void pause(unsigned ms) override;

private:
    mutable QMutex mutex;
    QList<unsigned> recorded;
};
