/*
 * The methods record what the window and the worker report in a few fields (link state, pass step,
 * stop reason, notice, end words, recent time-out times), and current() turns them into one prompt
 * by a fixed priority: the stop reason first, then the idle notice and the batch's end, then the
 * link and recent time-outs, then the pass step, last the reader's version. The caller passes
 * every time, so time-outs are judged against whatever clock it gives to timedOut() and current().
 */
#include "writer/nextstepprompt.h"

#include "worker/events.h"

// A new connection drops the last one's version, time-outs, stop reason and notice, so a "pass
// stopped" line does not outlive it; the step and the end words stay.
void NextStepPrompt::connecting(const QString &name)
{
    link = Link::Waiting;
    port = name;
    version.clear();
    timeoutsAt.clear();
    stop = Stop::None;
    notice.clear();
}

// The stop reason and the end words are kept, so why a pass stopped still shows after
// disconnecting.
void NextStepPrompt::disconnected()
{
    link = Link::Off;
    timeoutsAt.clear();
    notice.clear();
}

// Both directions reset the step, so the last pass's step never shows in the next; only switching
// on drops the end words, the stop reason and the notice.
void NextStepPrompt::writing(bool on)
{
    writingOn = on;
    step = Step::None;
    if (on) {
        endWords = nullptr;
        stop = Stop::None;
        notice.clear();
    }
}

void NextStepPrompt::passStopped(Stop why)
{
    stop = why;
}

void NextStepPrompt::cardNotice(const QString &text)
{
    notice = text;
}

// An empty text becomes an empty function, which current() reads as no end words; otherwise the
// text is captured by value.
void NextStepPrompt::ended(const QString &text, bool complete)
{
    ended(text.isEmpty() ? std::function<QString()>() : std::function<QString()>([text] { return text; }),
          complete);
}

void NextStepPrompt::ended(std::function<QString()> words, bool complete)
{
    endWords = std::move(words);
    endComplete = complete;
}

// A reader already found silent stays silent here; only deviceOnline() lifts that.
void NextStepPrompt::deviceWaiting()
{
    if (link != Link::Silent)
        link = Link::Waiting;
}

void NextStepPrompt::deviceOnline(const QString &v)
{
    link = Link::Online;
    version = v.trimmed();
    timeoutsAt.clear();
}

// Ignored while disconnected, so a late report does not turn "Not connected" into "Reader not
// answering".
void NextStepPrompt::noReader()
{
    if (link != Link::Off)
        link = Link::Silent;
}

// Only the latest `timeouts` times are kept: time-outs at 1000, 2500 and 4000 leave [2500, 4000].
void NextStepPrompt::timedOut(qint64 ms)
{
    timeoutsAt.append(ms);
    while (timeoutsAt.size() > timeouts)
        timeoutsAt.removeFirst();
}

void NextStepPrompt::card(int status, const QString &n, bool refusesWrites)
{
    // A card event: the reader answers.
    timeoutsAt.clear();
    switch (status) {
    case cardStarted:
        // The card done, or refused, before still lies on the reader: that comes first.
        if (step != Step::TakeAway && step != Step::Refused && step != Step::Locked)
            step = Step::Writing;
        number = n;
        break;
    case cardDone:
    case cardChange:
        step = Step::TakeAway;
        break;
    case cardWait:
    case cardOut:
        step = Step::Lay;
        break;
    case cardLinkErr:
    case cardSelectErr:
        step = Step::Refused;
        break;
    // A page error names the card write-protected only when the event flags it as refusing writes.
    case cardPageErr:
        step = refusesWrites ? Step::Locked : Step::Refused;
        break;
    default:
        break;
    }
}

// The check prompt holds until checked() sets the step back to Writing or another card event
// replaces it.
void NextStepPrompt::checking(const QString &serial, const QString &n)
{
    step = Step::Check;
    checkSerial = serial;
    number = n;
}

void NextStepPrompt::checked()
{
    step = Step::Writing;
}

QString NextStepPrompt::lockedText()
{
    return tr("card is locked (write-protected)");
}

QStringList NextStepPrompt::fixedTexts()
{
    return {tr("Not connected"),
            tr("Reader not answering"),
            tr("Lay the next card"),
            tr("Take the card away"),
            tr("Card refused — change card"),
            tr("Journal unreachable — pass stopped"),
            tr("Journal error — pass stopped"),
            tr("Reader lost — pass stopped")};
}

NextStepPrompt::Prompt NextStepPrompt::current(qint64 ms) const
{
    // Why the pass stopped stays in view until the operator starts again or connects anew.
    if (stop == Stop::Journal)
        return {tr("Journal unreachable — pass stopped"), Tone::Trouble};
    if (stop == Stop::JournalError)
        return {tr("Journal error — pass stopped"), Tone::Trouble};
    if (stop == Stop::Reader)
        return {tr("Reader lost — pass stopped"), Tone::Trouble};
    if (!writingOn && !notice.isEmpty())
        return {notice, Tone::Trouble};
    // How the batch ended says more than the reader's state, until the next pass.
    if (!writingOn && endWords)
        return {endWords(), endComplete ? Tone::Idle : Tone::Trouble};
    if (link == Link::Off)
        return {tr("Not connected"), Tone::Idle};
    // With timeouts 2 and quiet 3000, time-outs at 10000 and 11500 give 2 recent ones at 12000, so
    // "Reader not answering"; at 13100 the first is 3100 old, only 1 counts, and the prompt falls
    // through.
    qsizetype recent = 0;
    for (qint64 t : timeoutsAt)
        recent += ms - t < quiet ? 1 : 0;
    if (link == Link::Silent || recent >= timeouts)
        return {tr("Reader not answering"), Tone::Trouble};
    if (link == Link::Waiting)
        return {tr("Waiting for the reader on %1").arg(port), Tone::Idle};
    // Step::None leaves the switch, so right after writing is switched on the reader's online line
    // shows until the first card event.
    if (writingOn) {
        switch (step) {
        case Step::None:
            break;
        case Step::Writing:
            return {tr("Writing %1 ...").arg(number), Tone::Busy};
        case Step::Lay:
            return {tr("Lay the next card"), Tone::Lay};
        case Step::TakeAway:
            return {tr("Take the card away"), Tone::TakeAway};
        case Step::Refused:
            return {tr("Card refused — change card"), Tone::Trouble};
        case Step::Locked:
            return {tr("Card refused — change card") + QStringLiteral(": ") + lockedText(), Tone::Trouble};
        case Step::Check:
            return {tr("Lay card %1 to check %2").arg(checkSerial, number), Tone::Lay};
        }
    }
    if (version.isEmpty())
        return {tr("Reader online"), Tone::Idle};
    return {tr("Reader online: %1").arg(version), Tone::Idle};
}
