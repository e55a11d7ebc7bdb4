// The whole program end to end: the real card writer window (found by its widgets' object names and
// driven by clicks), its worker, and readersim on a pseudo-terminal playing the desk reader and the
// cards. What counts is what a person sees in the window and what reached the cards (the simulator's
// dump when it exits).
//
// With KESTO_E2E_SHOT=<file.png> operatorView also saves a picture of the window in the middle of its
// pass (run it on a real display, e.g. QT_QPA_PLATFORM=xcb under Xvfb, for the README's screenshot).

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include "tests/support/guitest.h"
#include "app/sqcfg.h"
#include "tests/support/cardcheck.h"
#include "tests/support/debugcollector.h"
#include "tests/support/simprocess.h"
#include "widgets/sqcmblog.h"
#include "writer/main.h"

namespace {

// Generous bounds that only catch a hang.
constexpr int passMs = 60000;
constexpr int stepMs = 20000;

// The window with its language directory where the test wants it.
class Window : public Main
{
public:
    using SQMain::langDir;
};

// The window's controls, looked up by object name as a person would find them by sight.
struct Ui
{
    explicit Ui(QWidget &w)
        : port(w.findChild<QComboBox *>(QStringLiteral("cmbPort"))),
          connect(w.findChild<QPushButton *>(QStringLiteral("btnPort"))),
          format(w.findChild<QLineEdit *>(QStringLiteral("ledFormat"))),
          start(w.findChild<QSpinBox *>(QStringLiteral("spbStart"))),
          stop(w.findChild<QSpinBox *>(QStringLiteral("spbStop"))),
          step(w.findChild<QSpinBox *>(QStringLiteral("spbStep"))),
          version(w.findChild<QSpinBox *>(QStringLiteral("spbVers"))),
          lock(w.findChild<QCheckBox *>(QStringLiteral("chkLock"))),
          repeat(w.findChild<QCheckBox *>(QStringLiteral("chkRpt"))),
          del(w.findChild<QToolButton *>(QStringLiteral("btnDel"))),
          add(w.findChild<QToolButton *>(QStringLiteral("btnAdd"))),
          run(w.findChild<QToolButton *>(QStringLiteral("btnRun"))),
          skip(w.findChild<QToolButton *>(QStringLiteral("btnSkip"))),
          list(w.findChild<QTreeWidget *>(QStringLiteral("lv"))),
          log(w.findChild<SQCmbLog *>()),
          prompt(w.findChild<QLabel *>(QStringLiteral("lblPrompt"))),
          progress(w.findChild<QLabel *>(QStringLiteral("lblProgress"))),
          bar(w.findChild<QProgressBar *>(QStringLiteral("pbPass")))
    {
    }
    bool complete() const
    {
        return port && connect && format && start && stop && step && version && lock && repeat && del && add
               && run && skip && list && log && prompt && progress && bar;
    }
    // The fields that are locked while a pass runs.
    QList<QWidget *> fields() const { return {format, start, stop, step, version, lock, list}; }

    QComboBox *port;
    QPushButton *connect;
    QLineEdit *format;
    QSpinBox *start, *stop, *step, *version;
    QCheckBox *lock, *repeat;
    QToolButton *del, *add, *run, *skip;
    QTreeWidget *list;
    SQCmbLog *log;
    QLabel *prompt, *progress; // what to do now; how far the pass has come
    QProgressBar *bar;
};

// Shows the window and waits until it is on screen; false when it is not, or lacks a control.
bool shownWithControls(QWidget &w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w) && Ui(w).complete();
}

void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types a port name into the port chooser.
void choosePort(const Ui &ui, const QString &name)
{
    ui.port->lineEdit()->selectAll();
    QTest::keyClicks(ui.port->lineEdit(), name);
}

// Generates start..stop with step 1 and version 2 in the default format 0000000ZZZZV.
void generate(const Ui &ui, int start, int stop)
{
    ui.start->setValue(start);
    ui.stop->setValue(stop);
    ui.step->setValue(1);
    ui.version->setValue(2);
    click(ui.add);
}

// Chooses the port, generates start..stop as above and presses Start.
void startPass(const Ui &ui, const QString &port, int start, int stop)
{
    choosePort(ui, port);
    generate(ui, start, stop);
    click(ui.run);
}

QString lastLog(const Ui &ui)
{
    return logLines(ui.log).value(ui.log->count() - 1);
}

// The log from line `from` up to the next card read: once a pass ends, the reader reads the card
// left on it in every cycle, and each read adds a line.
QStringList passLog(const Ui &ui, int from = 0)
{
    const QStringList lines = logLines(ui.log).mid(from);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("card dec:")))
            return lines.mid(0, i);
    return lines;
}

// The worker has ended its pass and gone back to reading: the reader got "LED 4C" and, after it, the
// read link mode (the end of the pass is posted to the window between the two).
bool backToReading(const SimProcess &sim)
{
    const QList<QByteArray> commands = sim.commands();
    const qsizetype end = commands.lastIndexOf("LED 4C");
    return end >= 0 && commands.indexOf("CLINK 0x100", end) > end;
}

// The log line of the card generated from n (default format, version 2).
QString cardLine(int n, const char *state = "")
{
    return QStringLiteral("writing card 0000000 %1  2 ... %2")
        .arg(n, 4, 10, QLatin1Char('0'))
        .arg(QLatin1String(state));
}

// The card number generated from n: its decimal value.
quint64 cardNumber(int n)
{
    return quint64(n) * 10 + 2;
}

// The cards with the serials base + from .. base + to, written with the numbers generated from from .. to.
QList<WrittenCard> series(quint64 base, int from, int to)
{
    QList<WrittenCard> cards;
    for (int n = from; n <= to; ++n)
        cards.append({base + quint64(n), cardNumber(n)});
    return cards;
}

QString statusText(const Ui &ui, int row)
{
    QTreeWidgetItem *item = ui.list->topLevelItem(row);
    return item ? item->text(1) : QStringLiteral("<no row %1>").arg(row);
}

// Whether the row's status icon shows the named picture (nullptr: no icon at all).
bool statusIcon(const Ui &ui, int row, const char *name)
{
    QTreeWidgetItem *item = ui.list->topLevelItem(row);
    if (!item)
        return false;
    return name ? showsPicture(item->icon(1), name) : item->icon(1).isNull();
}

// Not writing: Start shown, the fields and Generate usable again, Skip not.
bool notWriting(const Ui &ui)
{
    bool fieldsOn = true;
    for (QWidget *f : ui.fields())
        fieldsOn = fieldsOn && f->isEnabled();
    return !ui.run->isChecked() && ui.run->text() == QLatin1String("Start")
           && ui.run->toolTip() == QLatin1String("start writing") && fieldsOn && ui.add->isEnabled()
           && !ui.skip->isEnabled() && ui.repeat->isEnabled();
}

bool writingShown(const Ui &ui)
{
    bool fieldsOff = true;
    for (QWidget *f : ui.fields())
        fieldsOff = fieldsOff && !f->isEnabled();
    return ui.run->isChecked() && ui.run->text() == QLatin1String("Stop") && fieldsOff && !ui.add->isEnabled()
           && !ui.del->isEnabled() && ui.skip->isEnabled() && ui.repeat->isEnabled();
}

// Every text the prompt showed, as each worker event found it (the prompt changes only when the window
// handles an event or the operator acts).
class PromptTrail : public QObject
{
public:
    PromptTrail(QWidget &window, const QLabel *prompt) : prompt(prompt) { window.installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() >= QEvent::User && (texts.isEmpty() || texts.last() != prompt->text()))
            texts.append(prompt->text());
        return false;
    }

private:
    const QLabel *prompt;
};

// Chooses a language from the window's Language menu, as a person would open it and pick an entry.
bool chooseLanguage(QWidget &w, const QString &name)
{
    auto *menu = w.findChild<QMenu *>(QStringLiteral("popLang"));
    if (!menu)
        return false;
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        if (a->text() == name) {
            a->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

// Every case starts with empty settings in a file of its own.
class TstE2e : public SettingsTest
{
    Q_OBJECT

private slots:
    // Five numbers onto five cards (HITAG 2 and HITAG S) laid one after the other: Start connects
    // first, every card is written with its own number, the window ends the pass as it began. A
    // written card laid again then reads as its number.
    void fiveCards()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--cards",
                           "hitag2=00000A01,hitags=00000A02,hitag2=00000A03,hitags=00000A04,"
                           "hitag2=00000A05",
                           "--feed", "--pause", "50"}));
        cfg.set("port", sim.path().toUtf8().constData());

        Main w;
        w.resize(560, 440);
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        QCOMPARE(ui.port->currentText(), sim.path());

        generate(ui, 1, 5);
        QCOMPARE(ui.list->topLevelItemCount(), 5);
        QVERIFY(ui.run->isEnabled() && !ui.connect->isChecked());

        click(ui.run);
        QVERIFY(ui.connect->isChecked());
        QVERIFY(!ui.port->isEnabled());
        QCOMPARE(ui.connect->toolTip(), QStringLiteral("disconnect"));
        QVERIFY(writingShown(ui));

        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), passMs);
        QVERIFY(notWriting(ui));
        QVERIFY(ui.del->isEnabled() && ui.run->isEnabled());
        // Still connected: the reader goes on reading.
        QVERIFY(ui.connect->isChecked() && !ui.port->isEnabled());

        for (int row = 0; row < 5; ++row) {
            QCOMPARE(statusText(ui, row), QStringLiteral("done"));
            QVERIFY2(statusIcon(ui, row, "Ok_16x16.png"), qPrintable(QString::number(row)));
        }
        // The last card started is the selected one.
        QCOMPARE(ui.list->selectedItems(), QList<QTreeWidgetItem *>{ui.list->topLevelItem(4)});

        bool stamped = true;
        QStringList want{QStringLiteral("waiting for device..."), QStringLiteral("readersim 1.0")};
        for (int n = 1; n <= 5; ++n)
            want << cardLine(n, "done");
        QCOMPARE(logLines(ui.log, &stamped), want);
        QVERIFY(stamped);

        // The first card laid again while connected and not writing: its number in the log.
        QVERIFY(sim.console("place hitag2 00000A01"));
        QTRY_COMPARE_WITH_TIMEOUT(lastLog(ui), QStringLiteral("card dec:000000000012 / hex:0000000C"),
                                  stepMs);

        click(ui.connect);
        QVERIFY(!ui.connect->isChecked() && ui.port->isEnabled());
        QCOMPARE(ui.connect->toolTip(), QStringLiteral("connect"));
        QCOMPARE(stopAndCheckCards(sim, series(0xA00, 1, 5), CardLock::Open, 5), QString());
    }

    // What the operator sees during a pass of five numbers while the pile holds three cards: the prompt
    // goes through writing, taking away and laying, the progress line counts up to "5 of 5 done" with
    // a rate. While the fourth card is awaited the window is photographed (KESTO_E2E_SHOT). After the
    // pass, a card left on the reader is logged once, and once more when it is laid anew.
    void operatorView()
    {
        SimProcess sim;
        QVERIFY(sim.start(
            {"--cards", "hitag2=00000A01,hitags=00000A02,hitag2=00000A03", "--feed", "--pause", "300"}));
        cfg.set("port", sim.path().toUtf8().constData());
        Main w;
        w.resize(640, 480);
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        QLabel *prompt = ui.prompt, *progress = ui.progress;
        QProgressBar *bar = ui.bar;
        QCOMPARE(prompt->text(), QStringLiteral("Not connected"));
        QCOMPARE(progress->text(), QString());
        PromptTrail trail(w, prompt);

        generate(ui, 1, 5);
        QCOMPARE(progress->text(), QStringLiteral("0 of 5 done"));
        click(ui.run);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 3), QStringLiteral("waiting for card..."), passMs);
        QCOMPARE(prompt->text(), QStringLiteral("Lay the next card"));
        const QRegularExpression midway(QStringLiteral(
            "^3 of 5 done \u00B7 \\d+\\.\\d cards/min \u00B7 (about \\d+ min|less than a minute) left$"));
        QVERIFY2(midway.match(progress->text()).hasMatch(), qPrintable(progress->text()));
        QCOMPARE(bar->value(), 3);
        QCOMPARE(bar->maximum(), 5);
        const QString shot = qEnvironmentVariable("KESTO_E2E_SHOT");
        if (!shot.isEmpty())
            QVERIFY(w.grab().save(shot));

        QVERIFY(sim.console("place hitag2 00000A04"));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 4), QStringLiteral("waiting for card..."), stepMs);
        QVERIFY(sim.console("place hitags 00000A05"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
        QVERIFY2(progress->text().startsWith(QStringLiteral("5 of 5 done \u00B7 ")),
                 qPrintable(progress->text()));
        QVERIFY2(progress->text().endsWith(QStringLiteral(" cards/min")), qPrintable(progress->text()));
        QCOMPARE(bar->value(), 5);
        QCOMPARE(prompt->text(), QStringLiteral("Reader online: readersim 1.0"));
        for (const char *step : {"Writing 0000000 0001 2 ...", "Take the card away", "Lay the next card"})
            QVERIFY2(trail.texts.contains(QLatin1String(step)),
                     qPrintable(trail.texts.join(QStringLiteral(" | "))));

        // A card left on the reader: one line for as long as it lies there, though it is read again
        // and again; taken away and laid anew, one line more.
        const QString read12 = QStringLiteral("card dec:000000000012 / hex:0000000C");
        const int before = ui.log->count();
        auto reads = [&] { return sim.commands().count("CREAD h"); };
        QVERIFY(sim.console("place hitag2 00000A01"));
        QTRY_COMPARE_WITH_TIMEOUT(lastLog(ui), read12, stepMs);
        const int readsThen = int(reads());
        QTRY_VERIFY_WITH_TIMEOUT(reads() >= readsThen + 5, stepMs);
        QCoreApplication::processEvents();
        QCOMPARE(logLines(ui.log).mid(before), QStringList{read12});
        // The reader must have read while the card was away.
        const qsizetype seen = sim.transcript().size();
        auto readWhileAway = [&] {
            bool away = false;
            for (const SimProcess::Line &line : sim.transcript().mid(seen)) {
                if (line.kind == '#')
                    away = line.text.startsWith("taken away");
                else if (away && line.kind == '>' && line.text == "CREAD h")
                    return true;
            }
            return false;
        };
        QVERIFY(sim.console("remove"));
        QTRY_VERIFY_WITH_TIMEOUT(readWhileAway(), stepMs);
        QVERIFY(sim.console("place hitag2 00000A01"));
        QTRY_COMPARE_WITH_TIMEOUT(logLines(ui.log).mid(before), (QStringList{read12, read12}), stepMs);

        click(ui.connect);
        QCOMPARE(stopAndCheckCards(sim, series(0xA00, 1, 5)), QString());
    }

    // "Lock Cards" asks first: No starts nothing, Yes writes and locks. A second pass over the same
    // cards then fails visibly and marks nothing done; the cards keep their codes.
    void lockCards()
    {
        SimProcess first;
        QVERIFY(first.start({"--cards", "hitag2=00000B01,hitags=00000B02", "--feed", "--pause", "50"}));
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        choosePort(ui, first.path());
        generate(ui, 1, 2);
        click(ui.lock);
        QVERIFY(ui.lock->isChecked());
        const int logBefore = ui.log->count();

        Asked no;
        answerNextBox(&no, QStringLiteral("No"));
        click(ui.run);
        QVERIFY(no.seen);
        QCOMPARE(no.caption, QStringLiteral("Warning"));
        QCOMPARE(no.text, QStringLiteral("Are you sure you want to lock the cards forever?"));
        QVERIFY(notWriting(ui));
        QVERIFY(!ui.connect->isChecked() && ui.port->isEnabled());
        QVERIFY(!w.thr.isRunning());
        QCOMPARE(statusText(ui, 0), QString());
        QCOMPARE(ui.log->count(), logBefore);
        QVERIFY(first.commands().isEmpty());

        Asked yes;
        answerNextBox(&yes, QStringLiteral("Yes"));
        click(ui.run);
        QVERIFY(yes.seen);
        QVERIFY(ui.connect->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), passMs);
        QCOMPARE(statusText(ui, 0), QStringLiteral("done"));
        QCOMPARE(statusText(ui, 1), QStringLiteral("done"));
        click(ui.connect);
        QCOMPARE(stopAndCheckCards(first, series(0xB00, 1, 2), CardLock::Locked), QString());

        // The same cards once more, with new numbers and without locking.
        SimProcess second;
        QVERIFY(second.start({"--load", first.dumpPath(), "--feed", "--pause", "50"}));
        choosePort(ui, second.path());
        click(ui.lock);
        QVERIFY(!ui.lock->isChecked());
        ui.list->selectAll();
        click(ui.del);
        generate(ui, 3, 4);
        const int secondPass = ui.log->count();
        click(ui.run); // no question now
        QVERIFY(writingShown(ui));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("error"), stepMs);
        QVERIFY(statusIcon(ui, 0, "Esc_16x16.png"));
        QCOMPARE(lastLog(ui), cardLine(3, "error"));
        QVERIFY(ui.run->isChecked());
        // The card takes no writes at all: the status's tool tip and the prompt say it is locked.
        const QString locked = QStringLiteral("card is locked (write-protected)");
        QCOMPARE(ui.list->topLevelItem(0)->toolTip(1), QStringLiteral("serial 00000B01 \u00B7 ") + locked);
        QCOMPARE(ui.prompt->text(), QStringLiteral("Card refused \u2014 change card: ") + locked);

        click(ui.run);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("skipped"), stepMs);
        QVERIFY(notWriting(ui));
        QCOMPARE(statusText(ui, 1), QString());
        // The locked card on the reader reads as the number it got first, once read twice after the pass
        // (the single read before it is not shown).
        const QString read12 = QStringLiteral("card dec:000000000012 / hex:0000000C");
        QTRY_COMPARE_WITH_TIMEOUT(lastLog(ui), read12, stepMs);
        QStringList pass = logLines(ui.log).mid(secondPass);
        pass.removeAll(read12);
        QCOMPARE(pass, (QStringList{QStringLiteral("waiting for device..."), QStringLiteral("readersim 1.0"),
                                    cardLine(3, "error"), QStringLiteral("skipped")}));
        click(ui.connect);
        QCOMPARE(stopAndCheckCards(second, series(0xB00, 1, 2), CardLock::Locked), QString());
    }

    // Disconnecting while a card waits to be changed: that card is skipped and the pass ends. After
    // the done number is deleted, Start connects again and the pass goes on with the rest.
    void disconnectMidPass()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--cards", "hitag2=00000C01,hitag2=00000C02,hitag2=00000C03"}));
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        startPass(ui, sim.path(), 1, 3);

        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("done"), passMs);
        // The written card still lies on the reader.
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("please change card..."), stepMs);
        QVERIFY(statusIcon(ui, 1, "CardRFIO_16x16.png"));

        click(ui.connect);
        QVERIFY(!ui.connect->isChecked() && ui.port->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
        QVERIFY(notWriting(ui));
        QCOMPARE(statusText(ui, 1), QStringLiteral("skipped"));
        QVERIFY(statusIcon(ui, 1, "If_16x16.png"));
        QCOMPARE(statusText(ui, 2), QString());
        QCOMPARE(logLines(ui.log).mid(2), (QStringList{cardLine(1, "done"), cardLine(2, "please change card"),
                                                       QStringLiteral("skipped")}));

        // The operator takes the card away, removes the number written and starts again.
        QVERIFY(sim.console("remove"));
        ui.list->clearSelection();
        ui.list->topLevelItem(0)->setSelected(true);
        click(ui.del);
        QCOMPARE(ui.list->topLevelItemCount(), 2);
        click(ui.run);
        QVERIFY(ui.connect->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("waiting for card..."), passMs);
        QVERIFY(statusIcon(ui, 0, "Hourglass_16x16.png"));
        QVERIFY(sim.console("place"));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("done"), stepMs);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("please change card..."), stepMs);
        QVERIFY(sim.console("remove"));
        QVERIFY(sim.console("place"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
        QCOMPARE(statusText(ui, 1), QStringLiteral("done"));
        QVERIFY(notWriting(ui));

        click(ui.connect);
        QCOMPARE(stopAndCheckCards(sim, series(0xC00, 1, 3)), QString());
    }

    // A port that cannot be opened: logged, the connection falls back off, writing stays requested.
    // Connecting to the reader then runs the pass.
    void portOpenError()
    {
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        startPass(ui, QStringLiteral("/nonexistent/kesto-e2e-port"), 1, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.connect->isChecked(), stepMs);
        // The line after it says why.
        QCOMPARE(logLines(ui.log).mid(ui.log->count() - 2),
                 (QStringList{"port open error", "/nonexistent/kesto-e2e-port: no such device"}));
        QVERIFY(ui.port->isEnabled());
        QVERIFY(writingShown(ui));

        SimProcess sim;
        QVERIFY(sim.start({"--cards", "hitag2:2", "--feed", "--pause", "50"}));
        choosePort(ui, sim.path());
        click(ui.connect);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), passMs);
        QCOMPARE(statusText(ui, 0), QStringLiteral("done"));
        QCOMPARE(statusText(ui, 1), QStringLiteral("done"));
        QVERIFY(notWriting(ui));
        click(ui.connect);
        QCOMPARE(sim.stop(), 0);
    }

    // Skip while no card lies on the reader, and skip while the written card waits to be changed:
    // both numbers are left unwritten, the pass goes on and ends.
    void skip()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        QVERIFY(!ui.skip->isEnabled());
        startPass(ui, sim.path(), 1, 3);

        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("waiting for card..."), passMs);
        click(ui.skip);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("skipped"), stepMs);
        QVERIFY(statusIcon(ui, 0, "If_16x16.png"));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("waiting for card..."), stepMs);
        QVERIFY(sim.console("place hitag2 00000D01"));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("done"), stepMs);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 2), QStringLiteral("please change card..."), stepMs);
        click(ui.skip);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
        QCOMPARE(statusText(ui, 2), QStringLiteral("skipped"));
        QVERIFY(notWriting(ui));
        QCOMPARE(
            passLog(ui).mid(2),
            (QStringList{cardLine(1, "waiting for card..."), QStringLiteral("skipped"), cardLine(2, "done"),
                         cardLine(3, "please change card"), QStringLiteral("skipped")}));
        // Back in read mode, the card left on the reader reads as the number written onto it.
        QTRY_COMPARE_WITH_TIMEOUT(lastLog(ui), QStringLiteral("card dec:000000000022 / hex:00000016"),
                                  stepMs);

        click(ui.connect);
        QCOMPARE(stopAndCheckCards(sim, {{0xD01, cardNumber(2)}}, CardLock::Any, 1), QString());
    }

    // The card just written is refused for the next number while it stays on the reader. Taken away
    // and laid again, it is taken with Anti-Repeat off, and refused for the rest of the pass with it
    // on or partly on.
    void antiRepeat_data()
    {
        QTest::addColumn<int>("clicks"); // on the three-state box: off, partly on, on
        QTest::addColumn<bool>("takenAgain");
        QTest::newRow("off") << 0 << true;
        QTest::newRow("partly on") << 1 << false;
        QTest::newRow("on") << 2 << false;
    }
    void antiRepeat()
    {
        QFETCH(int, clicks);
        QFETCH(bool, takenAgain);
        DebugCollector debug;
        SimProcess sim;
        QVERIFY(sim.start());
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        for (int i = 0; i < clicks; ++i)
            click(ui.repeat);
        startPass(ui, sim.path(), 1, 2);

        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("waiting for card..."), passMs);
        QVERIFY(sim.console("place hitag2 00000E01"));
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("done"), stepMs);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("please change card..."), stepMs);

        QVERIFY(sim.console("remove"));
        QTRY_COMPARE_WITH_TIMEOUT(debug.count(QStringLiteral("Thr::writeCard() card out of the field")), 1,
                                  stepMs);
        QVERIFY(sim.console("place hitag2 00000E01"));
        if (takenAgain) {
            QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
            QCOMPARE(statusText(ui, 1), QStringLiteral("done"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(debug.count(QStringLiteral("Thr::writeCard() change card")), 2, stepMs);
            // The worker's debug line comes before the window has handled the event it posts next.
            QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 1), QStringLiteral("please change card..."), stepMs);
            QVERIFY(statusIcon(ui, 1, "CardRFIO_16x16.png"));
            QVERIFY(ui.run->isChecked());
            QVERIFY(sim.console("remove"));
            QVERIFY(sim.console("place hitag2 00000E02"));
            QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
            QCOMPARE(statusText(ui, 1), QStringLiteral("done"));
        }
        QCOMPARE(passLog(ui).last(), cardLine(2, "done"));

        click(ui.connect);
        const QList<WrittenCard> written =
            takenAgain ? QList<WrittenCard>{{0xE01, cardNumber(2)}}
                       : QList<WrittenCard>{{0xE01, cardNumber(1)}, {0xE02, cardNumber(2)}};
        QCOMPARE(stopAndCheckCards(sim, written, CardLock::Any, written.size()), QString());
    }

    // Stop, then delete every number before the worker's last events for them are handled: the
    // events find nothing to touch (the ASan build would catch a touch of a deleted item).
    void deleteAfterStop()
    {
        DebugCollector debug;
        SimProcess sim;
        QVERIFY(sim.start());
        Main w;
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        startPass(ui, sim.path(), 1, 3);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("waiting for card..."), passMs);

        // No event is handled between these three steps.
        ui.run->click();
        ui.list->selectAll();
        ui.del->click();
        QCOMPARE(ui.list->topLevelItemCount(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(debug.contains(QStringLiteral("Main::customEvent(evtSkip) li==0")), stepMs);
        QCOMPARE(lastLog(ui), QStringLiteral("skipped"));
        QVERIFY(!ui.run->isChecked() && !ui.run->isEnabled() && !ui.del->isEnabled());
        QVERIFY(ui.connect->isChecked());

        // A new series written onto a card works as before, once the worker is back to reading (a
        // Start before would be switched off again by the end of the pass still on its way).
        QTRY_VERIFY_WITH_TIMEOUT(backToReading(sim), stepMs);
        QCoreApplication::processEvents();
        QVERIFY(!ui.run->isChecked());
        generate(ui, 7, 7);
        click(ui.run);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(ui, 0), QStringLiteral("waiting for card..."), stepMs);
        QVERIFY(sim.console("place hitags 00000F01"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.run->isChecked(), stepMs);
        QCOMPARE(statusText(ui, 0), QStringLiteral("done"));
        click(ui.connect);
        QCOMPARE(stopAndCheckCards(sim, {{0xF01, cardNumber(7)}}), QString());
    }

    // German from the Language menu and back: the labels, check boxes, column titles and buttons follow.
    void language()
    {
        QTemporaryDir langs;
        QVERIFY(makeQm(langs.path(), QStringLiteral("deutsch"),
                       {{"Main", "Format", "Nummernformat"},
                        {"Main", "Start", "Anfang"},
                        {"Main", "Stop", "Ende"},
                        {"Main", "Step", "Schritt"},
                        {"Main", "Lock Cards", "Karten sperren"},
                        {"Main", "Anti-Repeat", "Wiederholschutz"},
                        {"Main", "Delete", "Löschen"},
                        {"Main", "Generate", "Erzeugen"},
                        {"LvW", "Card", "Karte"}}));
        Window w;
        w.langDir = langs.path();
        QVERIFY(shownWithControls(w));
        Ui ui(w);
        auto label = [&](const char *name) {
            auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
            return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
        };
        auto buttons = [&] {
            return QStringList{ui.del->text(), ui.add->text(), ui.run->text(), ui.skip->text()};
        };
        const QStringList englishButtons{"Delete", "Generate", "Start", "Skip / Next"};
        QCOMPARE(buttons(), englishButtons);

        QVERIFY(chooseLanguage(w, QStringLiteral("deutsch")));
        QCOMPARE(label("lblFormat"), QStringLiteral("Nummernformat"));
        QCOMPARE(label("lblStart"), QStringLiteral("Anfang"));
        QCOMPARE(label("lblWStop"), QStringLiteral("Ende"));
        QCOMPARE(label("lblStep"), QStringLiteral("Schritt"));
        QCOMPARE(ui.lock->text(), QStringLiteral("Karten sperren"));
        QCOMPARE(ui.repeat->text(), QStringLiteral("Wiederholschutz"));
        QCOMPARE(ui.list->headerItem()->text(0), QStringLiteral("Karte"));
        QCOMPARE(buttons(), (QStringList{"L\u00F6schen", "Erzeugen", "Anfang", "Skip / Next"}));

        QVERIFY(chooseLanguage(w, QStringLiteral("english")));
        QCOMPARE(label("lblFormat"), QStringLiteral("Format"));
        QCOMPARE(label("lblStart"), QStringLiteral("Start"));
        QCOMPARE(ui.lock->text(), QStringLiteral("Lock Cards"));
        QCOMPARE(ui.list->headerItem()->text(0), QStringLiteral("Card"));
        QCOMPARE(buttons(), englishButtons);
    }
};

QTEST_MAIN(TstE2e)
#include "tst_e2e.moc"
