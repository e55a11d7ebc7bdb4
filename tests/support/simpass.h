#pragma once
// Drives one writing pass of the worker against a running readersim, playing the operator's part:
// - while the pass has not begun, a run that ends (a dropped answer to the read commands ends it) is
//   started again, as the operator would connect again;
// - a card that the worker refuses as the card written last (its success beep got lost, so the
//   simulator kept it on the reader) is taken away through the simulator's console.
// Returns when the worker reports the end of the pass (evtListDone), or on a failure.

#include <QList>
#include <functional>
#include <QString>

#include "worker/thr.h"

class EventRecorder;
class SimProcess;

struct SimPassResult
{
    bool ok = false;
    QString error;
    qint64 passNs = 0; // from the first card's message to the end of the pass, as the receiver saw them
    int restarts = 0;  // runs started again before the pass began
    int removals = 0;  // cards taken away by hand
};

// onLine, when given, sees every event line as it comes (to answer the worker as an operator would).
SimPassResult runSimPass(Thr &thr, EventRecorder &events, SimProcess &sim, const QList<Thr::Card> &cards,
                         int timeoutMs, const std::function<void(const QString &)> &onLine = {});
