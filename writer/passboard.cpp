/*
 * PassBoard joins NextStepPrompt and PassProgress to the window's widgets: each call updates the
 * prompt's state or the counts, then refresh() redraws both lines from scratch. showPrompt() asks
 * the prompt for its text and tone at the steady clock's time and colours the label by tone;
 * showProgress() builds the counts either from the list, as countList() last cached them, or from
 * the WritingPass, as passShown chooses. The one-second tick runs from connecting() until
 * disconnected() or the worker's evtEnd, so time-outs age and the rate updates between events.
 */
#include "writer/passboard.h"

#include "worker/events.h"
#include "writer/carditem.h"
#include "writer/itemstatus.h"
#include "writer/lvw.h"
#include "writer/writingpass.h"

#include <QElapsedTimer>

namespace {

// One timer for every board, started on the first call, so times count from then and only
// differences between them mean anything.
qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

struct Colours
{
    QColor back, text;
};

// Colours that tell the tones apart from a distance; the words say the same for those who cannot.
Colours colours(NextStepPrompt::Tone tone)
{
    switch (tone) {
    case NextStepPrompt::Tone::Lay:
        return {QColor(0x15, 0x65, 0xC0), Qt::white};
    case NextStepPrompt::Tone::Busy:
        return {QColor(0xF9, 0xA8, 0x25), Qt::black};
    case NextStepPrompt::Tone::TakeAway:
        return {QColor(0x2E, 0x7D, 0x32), Qt::white};
    case NextStepPrompt::Tone::Trouble:
        return {QColor(0xC6, 0x28, 0x28), Qt::white};
    case NextStepPrompt::Tone::Idle:
        break;
    }
    // Idle leaves the switch and gets the neutral grey.
    return {QColor(0xE0, 0xE0, 0xE0), QColor(0x42, 0x42, 0x42)};
}

} // namespace

// The tick's connection uses the window as context, so the lambda stops being called once the
// window is gone; retranslate() at the end sizes the prompt and shows the first state.
PassBoard::PassBoard(QWidget *window, const WritingPass &pass, const LvW &list, const ItemStatus &status)
    : clock(&steadyMs),
      lblPrompt(window),
      lblProgress(window),
      pbPass(window),
      tick(window),
      pass(pass),
      list(list),
      status(status)
{
    lblPrompt.setObjectName(QStringLiteral("lblPrompt"));
    lblProgress.setObjectName(QStringLiteral("lblProgress"));
    pbPass.setObjectName(QStringLiteral("pbPass"));
    hblProgress.setObjectName(QStringLiteral("hblProgress"));

    QFont big = lblPrompt.font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblPrompt.setFont(big);
    lblPrompt.setAlignment(Qt::AlignCenter);
    lblPrompt.setMargin(4);
    lblPrompt.setAutoFillBackground(true);

    pbPass.setTextVisible(false);
    pbPass.setMaximumWidth(160);
    pbPass.setMinimumWidth(60);
    hblProgress.setSpacing(5);
    hblProgress.addWidget(&lblProgress, 1);
    hblProgress.addWidget(&pbPass, 0);

    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, window, [this] { refresh(); });
    retranslate();
}

PassBoard::~PassBoard() = default;

void PassBoard::place(QGridLayout &grid, int row)
{
    grid.addWidget(&lblPrompt, row, 1, 1, 4);
    grid.addLayout(&hblProgress, row + 1, 1, 1, 4);
}

void PassBoard::connecting(const QString &port)
{
    prompt.connecting(port);
    tick.start();
    refresh();
}

void PassBoard::disconnected()
{
    prompt.disconnected();
    tick.stop();
    refresh();
}

void PassBoard::writing(bool on)
{
    prompt.writing(on);
    if (on)
        followPass();
    else
        refresh();
}

// Storing the pass's done count now keeps cards done before from looking like a jump at the next
// card event.
void PassBoard::followPass()
{
    passShown = true;
    progress.begin();
    seenDone = pass.done();
    refresh();
}

void PassBoard::batchEnded(std::function<QString()> words, bool complete)
{
    prompt.ended(std::move(words), complete);
    refresh();
}

// Changing the numbers hides a batch's end line; a running pass keeps the progress line on the
// pass, otherwise it goes back to counting the list.
void PassBoard::listChanged()
{
    prompt.ended(QString(), false);
    if (!pass.running())
        passShown = false;
    countList();
    refresh();
}

void PassBoard::statusesChanged()
{
    countList();
    refresh();
}

// Items that are not cards are skipped; a card another desk holds counts for that desk, not as
// written here, and an empty desk name falls through to the written check.
void PassBoard::countList()
{
    listWritten = 0;
    listOthers.clear();
    for (int i = 0, n = list.topLevelItemCount(); i < n; ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        if (item->type() != CardItem::Type)
            continue;
        const auto *card = static_cast<const CardItem *>(item);
        const std::optional<QString> by = status.elsewhere(card);
        if (by && !by->isEmpty())
            ++listOthers[*by];
        else if (card->isWritten())
            ++listWritten;
    }
}

void PassBoard::workerEvent(const QEvent *e)
{
    // Read once, so the time-out and the rate point of this event share one time.
    const qint64 now = clock();
    switch (int(e->type())) {
    case evtEnd:
        prompt.disconnected();
        tick.stop();
        break;
    case evtDevWait:
        prompt.deviceWaiting();
        break;
    case evtDevOnline:
        prompt.deviceOnline(static_cast<const ValEvent *>(e)->text);
        break;
    case evtReason:
        // A run that ends in the middle of a pass has lost its reader; a hint while it goes on has not.
        if (pass.running() && static_cast<const ReasonEvent *>(e)->reason != reasonNoReaderYet)
            prompt.passStopped(NextStepPrompt::Stop::Reader);
        else
            prompt.noReader();
        break;
    // A port error outside a pass leaves the prompt as it is.
    case evtPortErr:
        if (pass.running())
            prompt.passStopped(NextStepPrompt::Stop::Reader);
        break;
    case evtMsg: {
        const auto *m = static_cast<const MsgEvent *>(e);
        if (m->code == msgInfo && m->text == QLatin1String("TIMEOUT"))
            prompt.timedOut(now);
        break;
    }
    case evtJournal: {
        const auto *j = static_cast<const JournalEvent *>(e);
        const CardItem *item = list.card(j->item);
        if (j->kind == JournalEvent::Stopped) {
            // The journal's own words, in the language the worker wrote them in.
            const QString unreachable = QCoreApplication::translate("Journal", "journal unreachable: %1")
                                            .section(QStringLiteral("%1"), 0, 0);
            prompt.passStopped(!unreachable.isEmpty() && j->text.startsWith(unreachable)
                                   ? NextStepPrompt::Stop::Journal
                                   : NextStepPrompt::Stop::JournalError);
        } else if (j->kind == JournalEvent::Check)
            prompt.checking(QString::asprintf("%08X", j->serial),
                            item ? item->pieces().render(CardPieces::Rendering::Cell) : QString());
        else if (j->kind == JournalEvent::Checked)
            prompt.checked();
        break;
    }
    case evtCard: {
        const auto *c = static_cast<const CardEvent *>(e);
        const CardItem *item = list.card(c->item);
        prompt.card(c->status, item ? item->pieces().render(CardPieces::Rendering::Cell) : QString(),
                    c->refusesWrites);
        // One more card done is one more point of the rate; a count that jumps (set from elsewhere)
        // starts the rate afresh.
        const qsizetype done = pass.done();
        // With seenDone 5, done 6 adds one point of the rate; done 9 restarts the rate; done 5 (a
        // failed card) changes nothing.
        if (done == seenDone + 1)
            progress.cardDone(now);
        else if (done != seenDone)
            progress.begin();
        seenDone = done;
        break;
    }
    default:
        break;
    }
    refresh();
}

void PassBoard::retranslate()
{
    lblPrompt.fitMinimumWidth(NextStepPrompt::fixedTexts());
    refresh();
}

void PassBoard::refresh()
{
    showPrompt();
    showProgress();
}

void PassBoard::showPrompt()
{
    const NextStepPrompt::Prompt p = prompt.current(clock());
    lblPrompt.setFitText(p.text);
    const Colours c = colours(p.tone);
    QPalette pal = lblPrompt.palette();
    // Setting the palette is skipped when the colours already match, so the tick does not set it
    // again every second.
    if (pal.color(QPalette::Window) == c.back && pal.color(QPalette::WindowText) == c.text)
        return;
    pal.setColor(QPalette::Window, c.back);
    pal.setColor(QPalette::WindowText, c.text);
    lblPrompt.setPalette(pal);
}

void PassBoard::showProgress()
{
    PassProgress::Counts c;
    c.total = list.cardCount();
    if (c.total == 0) {
        // nothing to count
    } else if (!passShown) {
        c.done = listWritten;
        c.others = listOthers;
    } else {
        // Cards done by this desk before the pass count as done; other desks' apart.
        c.others = pass.elsewhere();
        // The others' entry under the empty name is this desk's own: it is taken out of the others
        // and added to done.
        c.done = pass.done() + c.others.take(QString());
        c.errors = pass.errors();
        c.skipped = pass.skipped();
        c.total = pass.total();
        c.perMinute = progress.cardsPerMinute();
        c.writing = pass.running();
    }
    lblProgress.setFitText(PassProgress::line(c));
    // The maximum is at least 1, so an empty list gives a range of 0 to 1 rather than 0 to 0,
    // which QProgressBar shows as busy; the value is clamped to the total so it never passes the
    // maximum.
    pbPass.setRange(0, int(qMax<qsizetype>(c.total, 1)));
    pbPass.setValue(int(qMin(c.handled(), c.total)));
}
