/*
 * Qt Test suite that drives the writer's main window, Main, through its public widgets, its worker
 * object thr, its pass record and its log box. Each test builds its own window, fills the card
 * list with the generate helper and feeds worker events in with deliver, which posts them and runs
 * the event loop once so the effects can be checked straight after. Modal questions are answered
 * by answerNextBox from the support code, which records what each box showed. Worker behaviour
 * comes either from a port path that cannot be opened or from a Babbler terminal that never
 * answers. SettingsTest supplies cfg, cfgPath and tmp.
 */
#include <QtTest>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTranslator>

#include "app/sqabout.h"
#include "app/sqcfg.h"
#include "images/images.h"
#include "reader/comport.h"
#include "tests/support/babbler.h"
#include "worker/events.h"
#include "writer/carditem.h"
#include "writer/lvw.h"
#include "writer/main.h"
#include "tests/support/guitest.h"
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// A port that cannot exist: the worker reports an open error and ends its run.
const char *const noSuchPort = "/nonexistent/kesto-test-port";

// The log's lines without their time stamps.
QStringList logLines(const Main &w)
{
    // Forwards to the support overload that takes the log box itself, so tests can pass the
    // window.
    return logLines(w.logBox());
}

// Card numbers as the list shows them, top to bottom, so the result follows any sorting that has
// been applied.
QStringList numbers(const LvW &lv)
{
    // Column 0 of each top-level item holds the card number; nested items are not read.
    QStringList l;
    for (int i = 0; i < lv.topLevelItemCount(); ++i)
        l << lv.topLevelItem(i)->text(0);
    return l;
}

// Generates Start..Stop (step 1, version 2) with the default format.
void generate(Main &w, int start, int stop)
{
    // Start is set before Stop. With the default format and version 2, Start 1 fills the Z block
    // with 0001 and V with 2, giving 000000000012.
    w.spbStart.setValue(start);
    w.spbStop.setValue(stop);
    // Step is not set here, so a step the caller set beforehand still applies, as in the generate
    // test.
    w.spbVers.setValue(2);
    // The click runs the same generation path as the button, including any confirmation box and
    // the log line for a refusal.
    w.btnAdd.click();
}

void deliver(Main &w, QEvent *e)
{
    // Qt takes ownership of a posted event and deletes it after delivery, so callers pass a fresh
    // heap event each time.
    QCoreApplication::postEvent(&w, e);
    // Processing the queue at once makes the window handle the event before the caller's next
    // check, with no waiting.
    QCoreApplication::processEvents();
}

} // namespace

// Every test starts with empty settings kept in a fresh file path.
class TstMain : public SettingsTest
{
    Q_OBJECT

private slots:
    // Checks the built widget tree by object name and class, then the idle state: what is enabled,
    // the default format and ranges, the texts, and the port list order.
    void initialState()
    {
        Main w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control"));

        const QList<QPair<const char *, const char *>> widgets = {
            {"frBtn", "QFrame"},        {"cmbPort", "SQCmb"},
            {"btnPort", "QPushButton"}, {"lblFormat", "QLabel"},
            {"ledFormat", "QLineEdit"}, {"lblStart", "QLabel"},
            {"spbStart", "QSpinBox"},   {"lblWStop", "QLabel"},
            {"spbStop", "QSpinBox"},    {"chkLock", "QCheckBox"},
            {"chkRpt", "QCheckBox"},    {"lblStep", "QLabel"},
            {"spbStep", "QSpinBox"},    {"lblVers", "QLabel"},
            {"spbVers", "QSpinBox"},    {"btnDel", "QToolButton"},
            {"btnAdd", "QToolButton"},  {"btnRun", "QToolButton"},
            {"btnSkip", "QToolButton"}, {"lv", "LvW"},
        };
        // QCOMPARE on two C strings compares their contents, so each class name must match
        // exactly, not merely be a subclass.
        for (const auto &[name, kind] : widgets) {
            auto *found = w.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(found, name);
            QCOMPARE(found->metaObject()->className(), kind);
        }
        for (const char *name : {"hblTool", "gl", "hblChk", "hblBtn"})
            QVERIFY2(w.findChild<QLayout *>(QString::fromLatin1(name)), name);
        // The port chooser and its button sit inside the frame frBtn rather than directly in the
        // window.
        QCOMPARE(w.cmbPort.parentWidget(), &w.frBtn);
        QCOMPARE(w.btnPort.parentWidget(), &w.frBtn);

        // Not connected, not writing: only Generate, the inputs and the port chooser are live.
        QVERIFY(!w.btnPort.isChecked() && w.btnPort.isCheckable() && w.btnPort.isEnabled());
        QVERIFY(w.cmbPort.isEnabled() && w.cmbPort.isEditable());
        QVERIFY(w.btnAdd.isEnabled());
        QVERIFY(!w.btnDel.isEnabled());
        QVERIFY(!w.btnRun.isEnabled() && !w.btnRun.isChecked() && w.btnRun.isCheckable());
        QVERIFY(!w.btnSkip.isEnabled());
        for (QWidget *field : std::initializer_list<QWidget *>{
                 &w.ledFormat, &w.spbStart, &w.spbStop, &w.spbStep, &w.spbVers, &w.chkLock, &w.chkRpt, &w.lv})
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        QVERIFY(!w.thr.isRunning());
        QVERIFY(!w.chkLock.isChecked());
        // Anti-repeat is a three-state box; unchecked, as here, means the worker's anti-repeat is
        // off.
        QVERIFY(w.chkRpt.isTristate());
        QCOMPARE(w.chkRpt.checkState(), Qt::Unchecked);
        QVERIFY(!w.thr.antiRepeat());

        // Twelve positions: seven fixed zeros, a four-digit Z block and one version digit.
        QCOMPARE(w.ledFormat.text(), QStringLiteral("0000000ZZZZV"));
        // In a Qt input mask '>' turns letters upper case and each N takes one letter or digit, so
        // a format has at most twelve characters.
        QCOMPARE(w.ledFormat.inputMask(), QStringLiteral(">NNNNNNNNNNNN"));
        // 9999 is the largest value the four-digit Z block of the default format can hold.
        QCOMPARE(w.spbStart.maximum(), 9999);
        QCOMPARE(w.spbStep.minimum(), 1);
        QCOMPARE(w.spbVers.maximum(), 9);

        QCOMPARE(w.btnRun.text(), QStringLiteral("Start"));
        QCOMPARE(w.btnRun.toolTip(), QStringLiteral("start writing"));
        QCOMPARE(w.btnPort.toolTip(), QStringLiteral("Connect"));
        QCOMPARE(w.btnSkip.text(), QStringLiteral("Skip / Next"));
        QCOMPARE(w.lblWStop.text(), QStringLiteral("Stop"));
        QCOMPARE(w.chkRpt.text(), QStringLiteral("Anti-Repeat"));

        // The ports the machine has come first; the presets follow.
        const int presets = w.cmbPort.count() - 4;
        // The presets COM1 to COM4 are the last four entries, so presets counts the machine's own
        // ports and may be zero.
        QVERIFY(presets >= 0);
        // Presets follow in order, COM1 at index presets and COM4 at presets plus 3.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w.cmbPort.itemText(presets + i), QStringLiteral("COM%1").arg(i + 1));
        // With nothing stored the first preset is chosen, even when machine ports come before it.
        QCOMPARE(w.cmbPort.currentText(), QStringLiteral("COM1"));
    }

    // Columns: the stored port value, the text shown at start, its index among the four presets
    // (-1 when it is not a preset), and the text typed before closing.
    void portSetting_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("chosen");
        // No stored value: COM1 shows, preset index 0.
        QTest::newRow("none") << QByteArray() << "COM1" << 0 << "COM3";
        // A stored preset is selected in the list: COM3 is preset index 2.
        QTest::newRow("preset") << QByteArray("COM3") << "COM3" << 2 << "COM2";
        // A stored value outside the list is only shown as edit text, and the typed value need not
        // look like a COM name.
        QTest::newRow("typed") << QByteArray("COM7") << "COM7" << -1 << "/dev/pts/9";
    }
    void portSetting()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(int, index);
        QFETCH(QString, chosen);
        // An empty value writes no setting, so the row checks the built-in default.
        if (!stored.isEmpty())
            cfg.set("port", stored.constData());
        {
            Main w;
            QCOMPARE(w.cmbPort.currentText(), shown);
            if (index >= 0) // among the presets, the last four entries
                QCOMPARE(w.cmbPort.currentIndex(), w.cmbPort.count() - 4 + index);
            else
                QCOMPARE(w.cmbPort.findText(shown, Qt::MatchExactly), -1);
            // Only the edit text changes; no list entry is selected, so the value stored must come
            // from the text itself.
            w.cmbPort.setEditText(chosen);
            // The window is shown and then closed so its close handling runs; close() must report
            // that it accepted.
            w.show();
            QVERIFY(w.close());
        }
        // The typed value must have reached the settings file on disk, as a "port=" line of its
        // own.
        QVERIFY(fileText(cfgPath).contains("port=" + chosen.toUtf8() + "\n"));
        // Replacing the settings root drops the values held in memory, so the second window sees
        // only what is read back from the file.
        delete cfg.root;
        cfg.root = new SQCfgNode("root", nullptr, nullptr);
        // read() returns 0 when the file loads.
        QCOMPARE(cfg.read(cfgPath), 0);
        Main again;
        QCOMPARE(again.cmbPort.currentText(), chosen);
    }

    // Builds a German .qm file in the temporary folder, installs it only for the length of
    // retranslate(), and checks that labels, the list header, the menu bar, button texts and tool
    // tips take the new words.
    void retranslation()
    {
        Main w;
        const QString tip = w.btnDel.toolTip();
        // Each entry is context, source text, translation. "Status" has no entry, so the second
        // header column must keep its English text.
        QVERIFY(makeQm(tmp.path(), QStringLiteral("deutsch"),
                       {{"Main", "Format", "Muster"},
                        {"Main", "Start", "Anfang"},
                        {"Main", "Stop", "Ende"},
                        {"Main", "Lock Cards", "Karten sperren"},
                        {"Main", "Anti-Repeat", "Wiederholschutz"},
                        {"Main", "Delete", "Löschen"},
                        {"Main", "delete selection", "Auswahl löschen"},
                        {"Main", "Connect", "Verbinden"},
                        {"LvW", "Card", "Karte"},
                        {"SQMain", "Help", "Hilfe"}}));
        QTranslator tr;
        QVERIFY(tr.load(tmp.filePath(QStringLiteral("deutsch.qm"))));
        // The translator is installed only around the call, so every text checked below was set
        // during retranslate() and is not looked up later.
        QCoreApplication::installTranslator(&tr);
        w.retranslate();
        QCoreApplication::removeTranslator(&tr);

        QCOMPARE(w.lblFormat.text(), QStringLiteral("Muster"));
        QCOMPARE(w.lblStart.text(), QStringLiteral("Anfang"));
        QCOMPARE(w.lblWStop.text(), QStringLiteral("Ende"));
        QCOMPARE(w.chkLock.text(), QStringLiteral("Karten sperren"));
        QCOMPARE(w.chkRpt.text(), QStringLiteral("Wiederholschutz"));
        QCOMPARE(w.lv.headerItem()->text(0), QStringLiteral("Karte"));
        // Untranslated text falls back to the source string.
        QCOMPARE(w.lv.headerItem()->text(1), QStringLiteral("Status"));
        // The frame's texts follow too.
        auto *bar = w.findChild<QMenuBar *>(QStringLiteral("mbMnu"));
        QVERIFY(bar);
        // The menu bar belongs to the frame, whose texts live in the SQMain context; Help is its
        // last menu.
        QCOMPARE(bar->actions().last()->text(), QStringLiteral("Hilfe"));
        // Buttons and tool tips follow as well.
        QCOMPARE(w.btnRun.text(), QStringLiteral("Anfang"));
        // The button reuses the "Start" source text of the Main context, so it reads "Anfang" as
        // well.
        QCOMPARE(w.btnDel.text(), QStringLiteral("L\u00F6schen"));
        QCOMPARE(w.btnDel.toolTip(), QStringLiteral("Auswahl l\u00F6schen"));
        // The tool tip of Delete is compared with its value before, so it must have been replaced
        // and not left alone.
        QVERIFY(tip != w.btnDel.toolTip());
        QCOMPARE(w.btnPort.toolTip(), QStringLiteral("Verbinden"));
    }

    // about() opens a modal box and returns only once the box is closed, so a zero-delay timer,
    // which fires inside the box's own event loop, reads the labels and rejects it.
    void aboutBox()
    {
        Main w;
        QString text, tip, title;
        // Captures by reference so the values read inside the box can be checked after about()
        // returns.
        QTimer::singleShot(0, &w, [&] {
            auto *dlg = dynamic_cast<SQAbout *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->parentWidget(), &w);
            title = dlg->lblAppName.text();
            text = dlg->lblAppText.text();
            tip = dlg->lblAppText.toolTip();
            // Rejecting ends the modal loop; without it about() would never return and the test
            // would hang.
            dlg->reject();
        });
        w.about();
        QCOMPARE(title, QStringLiteral("Kesto Desk Control"));
        QCOMPARE(text, QStringLiteral("version 3.0\n") + SQAbout::buildDate());
        // Build date form: three-letter month, a day padded with a space or a digit, then a
        // four-digit year, for example "Mar  7 2024".
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4}$"))
                    .match(SQAbout::buildDate())
                    .hasMatch());
        // The build time is shown only as the tool tip of the version text.
        QCOMPARE(tip, SQAbout::buildTime());
    }

    // Columns: format, range, step, the numbers added in list order, and the single log line
    // expected, empty when nothing is logged.
    void generate_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("log");
        // Start equals Stop, so one number is made: Z block 0000 and V 2.
        QTest::newRow("default") << "0000000ZZZZV" << 0 << 0 << 1 << QStringList{"000000000002"} << "";
        // Values 0, 3, 6 and 9; 10 is not reached. Each fills ZZZZ and ends in version digit 2,
        // giving ...0002, ...0032, ...0062, ...0092.
        QTest::newRow("step 3") << "0000000ZZZZV" << 0 << 10 << 3
                                << QStringList{"000000000002", "000000000032", "000000000062", "000000000092"}
                                << "";
        // Nothing is added and a log line explains why.
        QTest::newRow("stop < start")
            << "0000000ZZZZV" << 6 << 5 << 1 << QStringList{} << "Stop is below Start, nothing generated";
        // V may come before the Z block: value 7 in VZZZ00 gives 2, then 007, then 00, that is
        // 200700.
        QTest::newRow("version first") << "VZZZ00" << 7 << 7 << 1 << QStringList{"200700"} << "";
        // A format without Z cannot carry a value, so nothing is made even for a valid range.
        QTest::newRow("no Z") << "0000000V" << 1 << 3 << 1 << QStringList{} << "format needs a Z block";
    }
    void generate()
    {
        QFETCH(QString, format);
        QFETCH(int, start);
        QFETCH(int, stop);
        QFETCH(int, step);
        QFETCH(QStringList, added);
        QFETCH(QString, log);
        Main w;
        w.ledFormat.setText(format);
        // The input mask must keep a shorter format exactly as typed, without padding it.
        QCOMPARE(w.ledFormat.text(), format);
        w.spbStep.setValue(step);
        ::generate(w, start, stop);
        // The leading :: on the call above picks the file's helper, since this slot is also named
        // generate.
        QCOMPARE(numbers(w.lv), added);
        QCOMPARE(w.btnDel.isEnabled(), !added.isEmpty());
        QCOMPARE(w.btnRun.isEnabled(), !added.isEmpty());
        // An empty log column means no line at all, not one empty line.
        QCOMPARE(logLines(w), log.isEmpty() ? QStringList{} : QStringList{log});

        // Generating the same again doubles every number; the buttons stay enabled with a full list.
        ::generate(w, start, stop);
        // The list keeps duplicates: a second run appends the same numbers again.
        QCOMPARE(w.lv.topLevelItemCount(), 2 * added.size());
        QCOMPARE(w.btnRun.isEnabled(), !added.isEmpty());
    }

    // Leaving the format field recomputes the upper limits of the range fields from the length of
    // the Z block.
    void formatLimits()
    {
        Main w;
        w.spbStop.setValue(5000);
        w.ledFormat.setText(QStringLiteral("000ZZZZZZ"));
        // A synthetic focus-out sent straight to the field triggers the recomputation without a
        // shown window or a real focus change.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&w.ledFormat, &out);
        // Six Z digits allow up to 999999 for Start and Stop alike.
        QCOMPARE(w.spbStart.maximum(), 999999);
        QCOMPARE(w.spbStop.maximum(), 999999);
        w.ledFormat.setText(QStringLiteral("ZZ"));
        QCoreApplication::sendEvent(&w.ledFormat, &out);
        // Two Z digits allow 99. Stop held 5000, and a spin box whose maximum drops below its
        // value clamps the value, so Stop becomes 99.
        QCOMPARE(w.spbStop.maximum(), 99);
        QCOMPARE(w.spbStop.value(), 99);
        // Step keeps the maximum of 9999 even though the Z block has only two digits.
        QCOMPARE(w.spbStep.maximum(), 9999);
        w.ledFormat.setText(QStringLiteral("ZZZZZZZZZZZ"));
        QCoreApplication::sendEvent(&w.ledFormat, &out);
        // Eleven Z digits would allow 99999999999, more than an int holds, so the limit stops at
        // the largest int.
        QCOMPARE(w.spbStop.maximum(), std::numeric_limits<int>::max());
    }

    void generateConfirmation()
    {
        Main w;
        // Setting the format without a focus-out leaves Stop at its old limit, so it is raised by
        // hand to take 100000.
        w.spbStop.setMaximum(1000000);
        w.ledFormat.setText(QStringLiteral("ZZZZZZ"));

        Asked asked;
        answerNextBox(&asked, QStringLiteral("No"));
        ::generate(w, 0, 100000);
        QVERIFY(asked.seen);
        // 0 to 100000 inclusive is 100001 numbers; the question names that count.
        QVERIFY2(asked.text.contains(QStringLiteral("100001")), qPrintable(asked.text));
        QCOMPARE(asked.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(asked.escapeButton, QStringLiteral("No"));
        // Answering No adds nothing, and Start stays off with the list empty.
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        QVERIFY(!w.btnRun.isEnabled());

        asked = Asked();
        answerNextBox(&asked, QStringLiteral("Yes"));
        ::generate(w, 0, 100000);
        QVERIFY(asked.seen);
        // Answering Yes adds all of them.
        QCOMPARE(w.lv.topLevelItemCount(), 100001);
        QVERIFY(w.btnRun.isEnabled());
        // The format has only Z digits and no V, so the last value shows as its six digits alone.
        QCOMPARE(w.lv.topLevelItem(100000)->text(0), QStringLiteral("100000"));
    }

    // A range beyond what the list can hold adds nothing and asks nothing; the log says why.
    void generateTooMany()
    {
        // Ten Z digits let the range reach 999999999 without a clamp.
        Main w;
        w.ledFormat.setText(QStringLiteral("ZZZZZZZZZZ"));
        // Raised by hand, because no focus-out recomputes the limit here.
        w.spbStop.setMaximum(std::numeric_limits<int>::max());
        Asked asked;
        QPointer<QTimer> answerer = answerNextBox(&asked, QStringLiteral("No"));
        ::generate(w, 0, 999999999);
        // The count check comes before any question, so the armed answerer never sees a box.
        QVERIFY(!asked.seen);
        // Deleting the unused answerer stops it from answering some later box; the QPointer is
        // null if it is already gone, and delete on null does nothing.
        delete answerer;
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        QVERIFY(!w.btnRun.isEnabled());
        // 0 to 999999999 is 1000000000 numbers, above the 2000000 the log names as the limit.
        QCOMPARE(logLines(w), QStringList{"too many card numbers (1000000000), at most 2000000 at a time"});
    }

    // A Generate that adds nothing, refused or answered No, still leaves Delete and Start as the list
    // says (here both were set the other way round before).
    void refusedGenerateUpdatesButtons_data()
    {
        // Each row: whether the list has numbers first, a format and Stop that make Generate
        // refuse or ask, and whether a question is expected.
        QTest::addColumn<bool>("listed"); // the list holds numbers before
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("stop");
        QTest::addColumn<bool>("asked");
        // Rows with Stop 999999999 exceed the count limit and refuse without asking; rows with
        // 100000 ask and get No.
        QTest::newRow("too many, list full") << true << "ZZZZZZZZZZ" << 999999999 << false;
        QTest::newRow("too many, list empty") << false << "ZZZZZZZZZZ" << 999999999 << false;
        QTest::newRow("No, list full") << true << "ZZZZZZ" << 100000 << true;
        QTest::newRow("No, list empty") << false << "ZZZZZZ" << 100000 << true;
    }
    void refusedGenerateUpdatesButtons()
    {
        QFETCH(bool, listed);
        QFETCH(QString, format);
        QFETCH(int, stop);
        QFETCH(bool, asked);
        Main w;
        if (listed)
            ::generate(w, 1, 2);
        // Both buttons are set opposite to what the list calls for, so the check below proves
        // Generate sets them again even when it adds nothing.
        w.btnDel.setEnabled(!listed);
        w.btnRun.setEnabled(!listed);
        w.ledFormat.setText(format);
        w.spbStop.setMaximum(std::numeric_limits<int>::max());
        Asked question;
        // Armed in every row; in the rows that ask nothing it is deleted unused below.
        QPointer<QTimer> answerer = answerNextBox(&question, QStringLiteral("No"));
        ::generate(w, 0, stop);
        QCOMPARE(question.seen, asked);
        delete answerer;
        QCOMPARE(w.lv.topLevelItemCount(), listed ? 2 : 0);
        QCOMPARE(w.btnDel.isEnabled(), listed);
        QCOMPARE(w.btnRun.isEnabled(), listed);
    }

    // Start begins a pass over the list as shown; the worker's card events count in it; Stop ends it
    // and leaves its counts.
    void writingPass()
    {
        // Writes a pass end to end without a reader: a port that cannot exist, three numbers, and
        // worker events posted by hand.
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 3);
        // Sorted descending, the list shows 32, 22, 12, and the pass must take that order.
        w.lv.sortByColumn(0, Qt::DescendingOrder);
        QVERIFY(!w.pass.running());
        const QDateTime before = QDateTime::currentDateTime();
        w.btnRun.click();
        QVERIFY(w.pass.running());
        QVERIFY(w.pass.startedAt() >= before && w.pass.startedAt() <= QDateTime::currentDateTime());
        const QList<Thr::Card> cards = w.pass.cards();
        QCOMPARE(cards.size(), 3);
        // The highest number comes first because the pass copies the list as displayed, and each
        // entry carries the handle of its item.
        QCOMPARE(cards.first().number, QStringLiteral("000000000032"));
        QCOMPARE(cards.first().handle, static_cast<CardItem *>(w.lv.topLevelItem(0))->handle());
        // At the start nothing is done or skipped, so all three remain.
        QCOMPARE(w.pass.remaining(), 3);

        // Card 0 starts and is done, then card 1 starts, which makes it the current card.
        deliver(w, new CardEvent(cardStarted, cards.at(0).handle));
        deliver(w, new CardEvent(cardDone, cards.at(0).handle));
        deliver(w, new CardEvent(cardStarted, cards.at(1).handle));
        QCOMPARE(w.pass.current(), cards.at(1).handle);
        // A second click on Start stops the pass at once, before any report from the worker.
        w.btnRun.click();
        QVERIFY(!w.pass.running());
        // The worker's report of the card it was on when stopped still counts.
        deliver(w, new ValEvent(evtSkip, cards.at(1).handle));
        // Of three cards one is done and one skipped, so one remains; the skip arrived after the
        // stop and still counted.
        QCOMPARE(w.pass.done(), 1);
        QCOMPARE(w.pass.skipped(), 1);
        QCOMPARE(w.pass.remaining(), 1);
        // Handle 0 means no current card once the skip has been counted.
        QCOMPARE(w.pass.current(), quint64(0));
        // The worker fails to open the port on its own thread, so the port button falls back only
        // later; QTRY polls for it.
        QTRY_VERIFY(!w.btnPort.isChecked());
    }

    // Start without a reader: connects first; the port cannot be opened, so the connection falls back
    // off while writing stays requested. Stop, then the end-of-pass event.
    void startWithoutPort()
    {
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 3);
        w.btnRun.click();
        // Start both checks itself and connects: the port button is checked and the chooser locks.
        QVERIFY(w.btnRun.isChecked());
        QVERIFY(w.btnPort.isChecked());
        QVERIFY(!w.cmbPort.isEnabled());
        QCOMPARE(w.btnPort.toolTip(), QStringLiteral("disconnect"));
        // The worker takes the port name from the chooser's edit text.
        QCOMPARE(w.thr.portName(), QString::fromLatin1(noSuchPort));
        QVERIFY(w.thr.writing);
        QVERIFY(!w.thr.lock);
        QCOMPARE(w.btnRun.text(), QStringLiteral("Stop"));
        QCOMPARE(w.btnRun.toolTip(), QStringLiteral("stop writing"));
        QVERIFY(w.btnSkip.isEnabled() && !w.btnAdd.isEnabled() && !w.btnDel.isEnabled());
        for (QWidget *field : std::initializer_list<QWidget *>{&w.ledFormat, &w.spbStart, &w.spbStop,
                                                               &w.spbStep, &w.spbVers, &w.chkLock, &w.lv})
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        // Anti-repeat stays live while writing, unlike the other inputs.
        QVERIFY(w.chkRpt.isEnabled());

        // Polls until the worker has reported the open error and the window has unchecked the port
        // button.
        QTRY_VERIFY(!w.btnPort.isChecked());
        QVERIFY(logLines(w).contains(QStringLiteral("port open error")));
        QVERIFY(w.cmbPort.isEnabled());
        QCOMPARE(w.btnPort.toolTip(), QStringLiteral("connect"));
        QVERIFY(w.btnRun.isChecked());
        QCOMPARE(w.btnRun.text(), QStringLiteral("Stop"));
        QVERIFY(w.thr.writing);
        QVERIFY(!w.ledFormat.isEnabled());

        // Skip only sets the worker's flag.
        w.btnSkip.click();
        // With no running worker nothing reads the flag, so it stays set until the test clears it
        // by hand.
        QVERIFY(w.thr.skip);
        w.thr.skip = false;

        // An end event while already disconnected changes nothing.
        deliver(w, new QEvent(eventType(evtEnd)));
        QVERIFY(!w.btnPort.isChecked());
        QCOMPARE(w.btnPort.toolTip(), QStringLiteral("connect"));

        // The end of a pass switches writing off.
        deliver(w, new QEvent(eventType(evtListDone)));
        QVERIFY(!w.btnRun.isChecked());
        QVERIFY(!w.thr.writing);
        QCOMPARE(w.btnRun.text(), QStringLiteral("Start"));
        QCOMPARE(w.btnRun.toolTip(), QStringLiteral("start writing"));
        QVERIFY(w.btnAdd.isEnabled() && w.btnDel.isEnabled() && w.btnRun.isEnabled()
                && !w.btnSkip.isEnabled());
        for (QWidget *field : std::initializer_list<QWidget *>{&w.ledFormat, &w.spbStart, &w.spbStop,
                                                               &w.spbStep, &w.spbVers, &w.chkLock, &w.lv})
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));

        // Connected by hand and disconnected again by hand.
        w.btnPort.click();
        QVERIFY(!w.cmbPort.isEnabled());
        QTRY_VERIFY(!w.btnPort.isChecked());
        QVERIFY(w.cmbPort.isEnabled());
        QVERIFY(!w.btnRun.isChecked());
    }

    // A reader that never answers: disconnecting while writing is requested keeps it requested (no
    // pass was under way); the window goes while the worker still runs.
    void offlineReader()
    {
        // A pseudo-terminal that answers nothing; path() gives the name the window opens.
        Babbler silent(0);
        QVERIFY(silent.start());
        // The worker reaches "waiting for device..." only after opening the port, so the log line
        // below proves the connection was made.
        const QString slave = silent.path();
        {
            Main w;
            w.cmbPort.setEditText(slave);
            ::generate(w, 1, 2);
            w.btnRun.click();
            QTRY_VERIFY(logLines(w).contains(QStringLiteral("waiting for device...")));
            QVERIFY(w.thr.isRunning());

            // A hand disconnect stops the worker thread before the click returns, as the check of
            // isRunning right after shows.
            w.btnPort.click();
            QVERIFY(!w.btnPort.isChecked());
            // Writing stays requested: no card had started, so nothing is logged as skipped.
            QVERIFY(!w.thr.isRunning());
            QVERIFY(w.cmbPort.isEnabled());
            QVERIFY(w.btnRun.isChecked());
            QCOMPARE(w.btnRun.text(), QStringLiteral("Stop"));
            QVERIFY(w.thr.writing);
            QVERIFY(!logLines(w).contains(QStringLiteral("skipped")));

            // Connecting again starts a fresh worker on the same port while writing is still
            // requested; the window is then destroyed with that worker running.
            w.btnPort.click();
            QVERIFY(w.thr.isRunning());
            QCOMPARE(w.thr.portName(), slave);
        }
    }

    // A port that does not open: after "port open error" the log says why, in words; the closed log
    // box keeps that in view while lesser lines follow, until the next connection begins.
    void portOpenReasons_data()
    {
        // Kind 1 is a file created in the temporary folder; kind 2 is a Babbler terminal that a
        // ComPort here already holds open.
        QTest::addColumn<int>("kind"); // 0 a missing path, 1 a file that is no terminal, 2 a terminal held
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing path") << 0 << "no such device";
        QTest::newRow("not a terminal") << 1 << "not a serial port";
        QTest::newRow("held by another") << 2 << "in use by another program";
    }
    void portOpenReasons()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QString port = QString::fromLatin1(noSuchPort);
        Babbler held(0);
        ComPort holder;
        // The QFile closes when its block ends, but the file stays on disk for the window to try.
        if (kind == 1) {
            QFile plain(tmp.filePath(QStringLiteral("plain-file")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            port = plain.fileName();
        } else if (kind == 2) {
            QVERIFY(held.start());
            port = held.path();
            // open() returns 0 here; the terminal is then held when the window tries to open it.
            QCOMPARE(holder.open(port), 0);
        }
        Main w;
        w.cmbPort.setEditText(port);
        w.btnPort.click();
        QTRY_VERIFY(!w.btnPort.isChecked());
        // Exactly two lines: the error, then the port name and the reason in words.
        QCOMPARE(logLines(w), (QStringList{"port open error", port + QStringLiteral(": ") + reason}));

        SQCmbLog *log = w.logBox();
        // A later line that weighs less does not take over the closed box's display.
        log->addLine(QStringLiteral("skipped"));
        // Index 1 is the reason line, which stays shown ahead of the newer line at index 2.
        QCOMPARE(log->shownIndex(), 1);
        w.btnPort.click();
        // A new connection attempt releases it, and the newest line shows.
        QCOMPARE(log->shownIndex(), 2);
        QTRY_VERIFY(!w.btnPort.isChecked());
        // The holder is closed only after the window's second attempt has failed as well.
        holder.close();
    }

    // A port where no reader answers: once the wait has gone on for a while the log says so, once, and
    // the prompt says the reader does not answer; disconnecting adds the reason as before.
    void silentReaderHint()
    {
        // Until a reader answers, the worker sends nothing but its presence checks (one ESC each).
        Babbler silent(0);
        QVERIFY(silent.start());
        const QString slave = silent.path();
        // Counts what the terminal has received; with one ESC per presence check, its growth
        // counts the unanswered checks.
        const auto heard = [&] { return silent.received(); };
        {
            Main w;
            // Shortened so the hint comes after 300 ms instead of the window's usual wait.
            w.thr.noReaderHintMs = 300;
            w.cmbPort.setEditText(slave);
            w.btnPort.click();
            const QString hint =
                QStringLiteral("no reader answers on %1 \u2014 check the port and the reader's power")
                    .arg(slave);
            // Fifteen seconds leaves room on a slow machine; the check passes as soon as the hint
            // appears.
            QTRY_VERIFY_WITH_TIMEOUT(logLines(w).contains(hint), 15000);
            QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Reader not answering"));
            // Two more unanswered ESCs, and no second hint.
            const long before = heard();
            // The worker keeps checking after the hint; two more ESCs give the hint a chance to
            // repeat if it ever did.
            QTRY_VERIFY_WITH_TIMEOUT(heard() >= before + 2, 15000);
            w.btnPort.click();
            // The hint must appear exactly once across all the checks.
            QCOMPARE(logLines(w).count(hint), 1);
            // The disconnect adds the shorter reason line last.
            QCOMPARE(logLines(w).last(), QStringLiteral("no reader answers on ") + slave);
            QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Not connected"));
        }
    }

    // Keys: Return in a range field or the format generates, Delete removes the selection (not while
    // typing), F5 starts and stops, F6 skips while writing; the tool tips name them; Alt and a menu
    // title's first letter opens the menu. A key that clicks a button presses it at once and lets go a
    // moment later.
    void keys()
    {
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        w.show();
        // Key events need an active window; on platforms without a window manager waiting ensures
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.spbStop.setFocus();
        w.spbStop.selectAll();
        // Typing 3 over the selected Stop and pressing Return generates 0 to 3, four numbers,
        // since Start is 0.
        QTest::keyClicks(&w.spbStop, QStringLiteral("3"));
        QTest::keyClick(&w.spbStop, Qt::Key_Return);
        // The spin box's Return generates at once, with no delayed release to wait for.
        QCOMPARE(w.lv.topLevelItemCount(), 4);
        w.ledFormat.setFocus();
        QTest::keyClick(&w.ledFormat, Qt::Key_Enter);
        // Enter in the format field generates the same range again: 8 numbers.
        QCOMPARE(w.lv.topLevelItemCount(), 8);

        w.lv.topLevelItem(0)->setSelected(true);
        w.lv.topLevelItem(1)->setSelected(true);
        w.ledFormat.setCursorPosition(0);
        // In the format field Delete edits text and does not press the Delete button.
        QTest::keyClick(&w.ledFormat, Qt::Key_Delete);
        // The first of the seven zeros is removed, leaving eleven characters.
        QCOMPARE(w.ledFormat.text(), QStringLiteral("000000ZZZZV"));
        QVERIFY(!w.btnDel.isDown());
        w.lv.setFocus();
        QTest::keyClick(&w.lv, Qt::Key_Delete);
        // Delete in the list presses the button at once and lets go a moment later, and the two
        // selected items go with the release, hence QTRY.
        QTRY_COMPARE(w.lv.topLevelItemCount(), 6);

        // F6 while not writing leaves Skip untouched.
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(!w.btnSkip.isDown());
        QTest::keyClick(&w, Qt::Key_F5);
        // F5 starts writing; the connect step comes first, so QTRY polls for the checked state.
        QTRY_VERIFY(w.btnRun.isChecked()); // connecting first, to a port that soon fails
        QTest::keyClick(&w, Qt::Key_F6);
        // F6 while writing sets the worker's skip flag, again after the delayed release.
        QTRY_VERIFY(w.thr.skip);
        QTest::keyClick(&w, Qt::Key_F5);
        QTRY_VERIFY(!w.btnRun.isChecked());
        QTRY_VERIFY(!w.btnPort.isChecked());

        QCOMPARE(w.btnRun.toolTip(), QStringLiteral("start writing"));
        // The key name is added only to the tip shown, not to the widget's own tool tip checked
        // above.
        QCOMPARE(w.keys.shownTip(w.btnRun), QStringLiteral("start writing (F5)"));
        QCOMPARE(w.keys.shownTip(w.btnSkip), QStringLiteral("skip current / go to the next one (F6)"));
        QCOMPARE(w.keys.shownTip(w.btnDel), QStringLiteral("delete selection (Del)"));
        QCOMPARE(w.keys.shownTip(w.btnAdd), QStringLiteral("generate (add to list) (Return)"));

        auto *help = w.findChild<QMenu *>(QStringLiteral("popHelp"));
        QVERIFY(help && !help->isVisible());
        // Alt and the first letter of the Help title open that menu.
        QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(help->isVisible());
        help->close();
    }

    // Closing while a pass runs asks first, No being the default; No keeps the window and the pass.
    // Ctrl+Q (File > Exit) asks the same question.
    void closeMidPass_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("close()") << false;
        QTest::newRow("Ctrl+Q") << true;
    }
    void closeMidPass()
    {
        QFETCH(bool, byKey);
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 3);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.btnRun.click();
        // The handle of the first card, taken from the pass snapshot, is the one the events below
        // use.
        const quint64 first = w.pass.cards().at(0).handle;
        deliver(w, new CardEvent(cardStarted, first));
        deliver(w, new CardEvent(cardDone, first));
        // Whether the window went.
        const auto quit = [&w, byKey] {
            // close() returns whether the window accepted closing; with the key, the window's
            // visibility afterwards answers the same.
            if (!byKey)
                return w.close();
            QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
            return !w.isVisible();
        };

        Asked no;
        answerNextBox(&no, QStringLiteral("No"));
        // No keeps the window open and the pass running.
        QVERIFY(!quit());
        QVERIFY(no.seen);
        QCOMPARE(no.name, QStringLiteral("msgClose"));
        // The count comes from the pass record: one card done out of three.
        QCOMPARE(no.text, QStringLiteral("A pass is running (1 of 3 done). Stop it and quit?"));
        QCOMPARE(no.defaultButton, QStringLiteral("No"));
        QCOMPARE(no.escapeButton, QStringLiteral("No"));
        QVERIFY(w.isVisible() && w.btnRun.isChecked() && w.pass.running());

        // The key reaches the window once it is active again after the question (the offscreen platform
        // has no window manager to give it back).
        w.activateWindow();
        // The key goes to the active window only, so the test waits until the window is active
        // again before pressing Ctrl+Q.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Asked yes;
        answerNextBox(&yes, QStringLiteral("Yes"));
        QVERIFY(quit());
        QVERIFY(yes.seen);
    }

    // The window cannot be made smaller than its layout needs; a stored size below that, or one that
    // is no number, opens at the default size and is not stored again unless the user resizes.
    void storedSize_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<bool>("fits");
        QTest::newRow("too small") << QByteArray("120") << QByteArray("90") << false;
        QTest::newRow("no number") << QByteArray("wide") << QByteArray("400") << false;
        QTest::newRow("fits") << QByteArray("700") << QByteArray("520") << true;
    }
    void storedSize()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        QFETCH(bool, fits);
        cfg.set("SQMain.width", width.constData());
        cfg.set("SQMain.height", height.constData());
        {
            Main w;
            // Sizes are stored as text: a row that fits opens at its values, the others at the
            // default 600 by 400.
            QCOMPARE(w.size(), fits ? QSize(width.toInt(), height.toInt()) : QSize(600, 400));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // At its smallest, no label or button is cut (but the connect button, which the header row's
            // fixed height and its own maximum width size).
            w.resize(w.minimumSize());
            // Waits for the window system to apply the resize before measuring the children.
            QTRY_COMPARE(w.size(), w.minimumSize());
            const QList<QWidget *> shown = w.findChildren<QWidget *>();
            // Labels and buttons must each be at least the larger of their minimum size hint and
            // minimum size; hidden widgets and the connect button are left out.
            for (QWidget *c : shown) {
                if (!c->isVisible() || c == &w.btnPort
                    || !(qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c)))
                    continue;
                const QSize need = c->minimumSizeHint().expandedTo(c->minimumSize());
                QVERIFY2(c->width() >= need.width() && c->height() >= need.height(),
                         qPrintable(c->objectName() + QLatin1Char(' ') + c->metaObject()->className()));
            }
            // Ends at the size it opened with, so in every row the stored values must come back
            // unchanged.
            w.resize(fits ? QSize(width.toInt(), height.toInt()) : QSize(600, 400));
            QTRY_VERIFY(w.size() != w.minimumSize());
            QVERIFY(w.close());
        }
        // Even "wide" and the too-small pair are left as stored, since no resize by the user
        // replaced them.
        QCOMPARE(QByteArray(cfg.get("SQMain.width", "")), width);
        QCOMPARE(QByteArray(cfg.get("SQMain.height", "")), height);
    }

    // Start and then Stop by hand, before the failing connection has settled.
    void stopByHand()
    {
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 2);
        w.btnRun.click();
        QVERIFY(w.thr.writing);
        // Stopping needs no worker report: writing and the button state switch off at once.
        w.btnRun.click();
        QVERIFY(!w.btnRun.isChecked());
        QVERIFY(!w.thr.writing);
        QVERIFY(w.btnDel.isEnabled() && w.btnAdd.isEnabled() && w.btnRun.isEnabled()
                && !w.btnSkip.isEnabled());
        // Generate, Delete and Start return with the inputs; Skip goes off.
        QVERIFY(w.ledFormat.isEnabled() && w.lv.isEnabled());
        QTRY_VERIFY(!w.btnPort.isChecked());
    }

    void lockQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("writes");
        QTest::newRow("No") << "No" << false;
        // The empty answer is the Escape row; it must count as No.
        QTest::newRow("Escape") << "" << false;
        QTest::newRow("Yes") << "Yes" << true;
    }
    void lockQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, writes);
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 2);
        w.chkLock.setChecked(true);

        Asked asked;
        // With Lock Cards checked, Start asks before it connects or writes anything.
        answerNextBox(&asked, answer);
        w.btnRun.click();
        QVERIFY(asked.seen);
        QCOMPARE(asked.name, QStringLiteral("msgLock"));
        QCOMPARE(asked.caption, QStringLiteral("Warning"));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to lock the cards forever?"));
        QCOMPARE(asked.icon, QMessageBox::Warning);
        QCOMPARE(asked.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(asked.escapeButton, QStringLiteral("No"));

        // Only Yes starts writing, and the worker's lock flag follows the answer.
        QCOMPARE(w.btnRun.isChecked(), writes);
        QCOMPARE(w.thr.writing.load(), writes);
        QCOMPARE(w.thr.lock.load(), writes);
        QCOMPARE(w.btnRun.text(), writes ? QStringLiteral("Stop") : QStringLiteral("Start"));
        QCOMPARE(w.ledFormat.isEnabled(), !writes);
        QCOMPARE(w.btnAdd.isEnabled(), !writes);
        // Start stays enabled either way, so a refused start can be tried again.
        QCOMPARE(w.btnRun.isEnabled(), true);
        if (!writes) {
            // Refused: nothing was connected either.
            QVERIFY(!w.btnPort.isChecked());
            // A refusal starts no worker thread at all.
            QVERIFY(!w.thr.isRunning());
            return;
        }
        QTRY_VERIFY(!w.btnPort.isChecked());

        // Stopped, then started again without the box: no question, and no locking.
        w.btnRun.click();
        // No answerer is armed from here on, so a lock question would block the test; the box is
        // unchecked first so none is asked.
        w.chkLock.setChecked(false);
        // Started again without the box: writing on, lock off.
        w.btnRun.click();
        QVERIFY(w.btnRun.isChecked());
        QVERIFY(!w.thr.lock);
        QVERIFY(w.thr.writing);
        w.btnRun.click();
        QTRY_VERIFY(!w.btnPort.isChecked());
    }

    // The end of the previous pass arrives while the lock question is open: it switches writing off,
    // and a Yes given afterwards starts nothing.
    void passEndsWhileAsking()
    {
        Main w;
        w.cmbPort.setEditText(QString::fromLatin1(noSuchPort));
        ::generate(w, 1, 2);
        w.chkLock.setChecked(true);
        Asked asked;
        // The callback delivers the end-of-pass event while the question is still showing, before
        // the Yes is given.
        answerNextBox(&asked, QStringLiteral("Yes"),
                      [&w] { deliver(w, new QEvent(eventType(evtListDone))); });
        w.btnRun.click();
        QVERIFY(asked.seen);
        // The end event switched writing off, and the late Yes does not switch it back on or
        // connect.
        QVERIFY(!w.btnRun.isChecked());
        QCOMPARE(w.btnRun.text(), QStringLiteral("Start"));
        QVERIFY(!w.thr.writing);
        QVERIFY(!w.btnPort.isChecked());
        QVERIFY(w.ledFormat.isEnabled() && w.btnAdd.isEnabled() && !w.btnSkip.isEnabled());
    }

    // Clicking a three-state box goes Unchecked, PartiallyChecked, Checked, then Unchecked again;
    // each step must reach the worker.
    void antiRepeatFollowsTheBox()
    {
        Main w;
        // Partially checked counts as on, the same as checked.
        const QList<QPair<Qt::CheckState, bool>> cycle = {
            {Qt::PartiallyChecked, true}, {Qt::Checked, true}, {Qt::Unchecked, false}};
        for (const auto &[state, on] : cycle) {
            // Each click moves one step from the unchecked start.
            w.chkRpt.click();
            QCOMPARE(w.chkRpt.checkState(), state);
            QCOMPARE(w.thr.antiRepeat(), on);
        }
    }

    // cardSnapshot follows the list's display order and pairs each number with its item's handle.
    void snapshotInDisplayOrder()
    {
        Main w;
        ::generate(w, 1, 3);
        // After a descending sort the view reads 32, 22, 12, the reverse of the order of
        // insertion.
        w.lv.sortByColumn(0, Qt::DescendingOrder);
        const QList<Thr::Card> cards = w.cardSnapshot();
        QCOMPARE(cards.size(), 3);
        for (int i = 0; i < 3; ++i) {
            auto *item = static_cast<CardItem *>(w.lv.topLevelItem(i));
            QCOMPARE(cards[i].handle, item->handle());
            QCOMPARE(cards[i].number, item->text(0));
        }
        // Row 0 holds 3 with version 2 in the default format.
        QCOMPARE(cards[0].number, QStringLiteral("000000000032"));
    }

    // Deletes the selected items, keeps the order of the rest, and turns Delete and Start off only
    // when the list ends up empty.
    void deleteSelection()
    {
        Main w;
        ::generate(w, 1, 5);
        w.btnDel.click(); // nothing selected: nothing goes
        QCOMPARE(w.lv.topLevelItemCount(), 5);
        QVERIFY(w.btnDel.isEnabled() && w.btnRun.isEnabled());

        // The second item's handle is kept so its lookup can be checked after deletion.
        auto *second = static_cast<CardItem *>(w.lv.topLevelItem(1));
        const quint64 gone = second->handle();
        second->setSelected(true);
        w.lv.topLevelItem(3)->setSelected(true);
        w.btnDel.click();
        // Items 1 and 3 (22 and 42) go; 12, 32 and 52 stay in order.
        QCOMPARE(numbers(w.lv), (QStringList{"000000000012", "000000000032", "000000000052"}));
        // Looking up a deleted item's handle gives nothing.
        QVERIFY(!w.lv.card(gone));
        QVERIFY(w.btnDel.isEnabled() && w.btnRun.isEnabled());

        w.lv.selectAll();
        w.btnDel.click();
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        // An empty list leaves nothing to delete or write.
        QVERIFY(!w.btnDel.isEnabled() && !w.btnRun.isEnabled());
    }

    // One event posted to the window: the log line (new or replacing the last), and the status of
    // the second of three items.
    void events_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status"); // evtCard status; evtMsg code; evtSkip: the card status just before
        QTest::addColumn<int>("target"); // 0: the item, 1: no item (handle 0), 2: a deleted item
        QTest::addColumn<quint64>("number");
        QTest::addColumn<QString>("line"); // empty: no change of the log
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("icon"); // "-": unchanged, "": removed
        QTest::addColumn<QString>("debug");

        // The log prefix the window writes for the second item, number 000000000022, in the
        // default format.
        const QString t = QStringLiteral("writing card 0000000 0002  2 ... ");
        // Rows made by this helper target the item, replace the last log line and expect no debug
        // message.
        auto card = [&](const char *name, int status, const QString &line, const QString &text,
                        const QString &icon) {
            QTest::newRow(name) << int(evtCard) << status << 0 << quint64(0) << line << true << text << icon
                                << QString();
        };
        // Status 1 appends the prefix as a new line and leaves the item's status and icon as they
        // were.
        QTest::newRow("card 1") << int(evtCard) << 1 << 0 << quint64(0) << t << false << ""
                                << "-"
                                << "";
        card("card 2", 2, t + "done", "done", "Ok_16x16.png");
        card("card 3", 3, t + "ERR CLINK", "error", "Esc_16x16.png");
        card("card 4", 4, t + "ERR SELECT", "error", "Esc_16x16.png");
        card("card 5", 5, t + "waiting for card...", "waiting for card...", "Hourglass_16x16.png");
        card("card 6", 6, t + "please change card", "please change card...", "CardRFIO_16x16.png");
        card("card 7", 7, t + "card out", "waiting for card...**", "");
        card("card 8", 8, t + "error", "error", "Esc_16x16.png");
        card("card 9", 9, t + "ERR NUMBER", "invalid number", "Esc_16x16.png");
        // Status 10 changes neither the log nor the item.
        QTest::newRow("card 10") << int(evtCard) << 10 << 0 << quint64(0) << "" << false << ""
                                 << "-"
                                 << "";
        // An event with handle 0 or with a deleted item's handle finds no item: the log is
        // unchanged and a debug line is printed.
        QTest::newRow("card, no item") << int(evtCard) << 2 << 1 << quint64(0) << "" << false << ""
                                       << "-"
                                       << "Main::customEvent(evtCard) ERR li==0";
        QTest::newRow("card, deleted item") << int(evtCard) << 2 << 2 << quint64(0) << "" << false << ""
                                            << "-"
                                            << "Main::customEvent(evtCard) ERR li==0";
        // A skip appends "skipped" and marks the item skipped with its own icon.
        QTest::newRow("skip") << int(evtSkip) << 0 << 0 << quint64(0) << "skipped" << false << "skipped"
                              << "If_16x16.png"
                              << "";
        // A refused number keeps its error; the log still says the item ended.
        QTest::newRow("skip after card 9")
            << int(evtSkip) << 9 << 0 << quint64(0) << "skipped" << false << "invalid number"
            << "Esc_16x16.png"
            << "";
        // After status 8 a skip replaces "error" with "skipped"; only status 9's "invalid number"
        // is kept.
        QTest::newRow("skip after card 8")
            << int(evtSkip) << 8 << 0 << quint64(0) << "skipped" << false << "skipped"
            << "If_16x16.png"
            << "";
        QTest::newRow("skip, no item") << int(evtSkip) << 0 << 1 << quint64(0) << "skipped" << false << ""
                                       << "-"
                                       << "Main::customEvent(evtSkip) li==0";
        QTest::newRow("skip, deleted item")
            << int(evtSkip) << 0 << 2 << quint64(0) << "skipped" << false << ""
            << "-"
            << "Main::customEvent(evtSkip) li==0";
        // The number read shows in decimal padded to 12 digits and in hex padded to 8.
        QTest::newRow("read 255") << int(evtCardRead) << 0 << 0 << quint64(255)
                                  << "card dec:000000000255 / hex:000000FF" << false << ""
                                  << "-"
                                  << "";
        // 2^32 is 4294967296; in hex it needs 9 digits, more than the padding.
        QTest::newRow("read 2^32") << int(evtCardRead) << 0 << 0 << (quint64(1) << 32)
                                   << "card dec:004294967296 / hex:100000000" << false << ""
                                   << "-"
                                   << "";
        // 40 set bits are 1099511627775 in decimal, 13 digits, so no padding applies to either
        // form.
        QTest::newRow("read 40 bits") << int(evtCardRead) << 0 << 0 << quint64(0xFFFFFFFFFFull)
                                      << "card dec:1099511627775 / hex:FFFFFFFFFF" << false << ""
                                      << "-"
                                      << "";
        QTest::newRow("port error") << int(evtPortErr) << 0 << 0 << quint64(0) << "port error" << false << ""
                                    << "-"
                                    << "";
        QTest::newRow("port open error")
            << int(evtPortOpenErr) << 0 << 0 << quint64(0) << "port open error" << false << ""
            << "-"
            << "";
        QTest::newRow("port speed error")
            << int(evtPortSpeedErr) << 0 << 0 << quint64(0) << "port speed error" << false << ""
            << "-"
            << "";
        QTest::newRow("device wait") << int(evtDevWait) << 0 << 0 << quint64(0) << "waiting for device..."
                                     << false << ""
                                     << "-"
                                     << "";
        QTest::newRow("device online")
            << int(evtDevOnline) << 0 << 0 << quint64(0) << "V2.14 sim" << false << ""
            << "-"
            << "";
        // Message events with codes 0 and 3 write nothing to the log and leave the item alone.
        QTest::newRow("message 0") << int(evtMsg) << 0 << 0 << quint64(0) << "" << false << ""
                                   << "-"
                                   << "";
        QTest::newRow("message 3") << int(evtMsg) << 3 << 0 << quint64(0) << "" << false << ""
                                   << "-"
                                   << "";
        // A user event type the window does not know is ignored.
        QTest::newRow("unknown") << int(QEvent::User + 5) << 0 << 0 << quint64(0) << "" << false << ""
                                 << "-"
                                 << "";
    }
    void events()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(int, target);
        QFETCH(quint64, number);
        QFETCH(QString, line);
        QFETCH(bool, replace);
        QFETCH(QString, statusText);
        QFETCH(QString, icon);
        QFETCH(QString, debug);

        // Three items are made (12, 22, 32); the second one is the target.
        Main w;
        ::generate(w, 1, 3);
        auto *item = static_cast<CardItem *>(w.lv.topLevelItem(1));
        // A status icon that an event may keep, replace or remove.
        item->setIcon(1, QIcon(findPixmap(QStringLiteral("Info_16x16.png"))));
        // The handle is read before a deletion, so target 2 sends a handle that no longer names
        // any item.
        quint64 handle = item->handle();
        if (target == 1) {
            handle = 0;
        } else if (target == 2) {
            // Deleting the item takes it out of the list, so later lookups by its handle fail.
            delete item;
            item = nullptr;
        }
        // Skip rows with a status first put the item in that card state, so the skip can be
        // checked against it.
        if (type == evtSkip && status != 0)
            deliver(w, new CardEvent(status, handle));
        // A marker line makes the last log line known, so rows that replace it can be told from
        // rows that append.
        w.logBox()->addLine(QStringLiteral("before"));
        const QStringList before = logLines(w);

        // An expected debug line is swallowed here, and the test fails if it never appears.
        if (!debug.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
        // Each type is posted as the event class the window expects: card and skip events carry a
        // handle, a read event carries the number, a message event carries a code and text.
        switch (type) {
        case evtCard:
            deliver(w, new CardEvent(status, handle));
            break;
        case evtSkip:
            deliver(w, new ValEvent(evtSkip, handle));
            break;
        case evtCardRead:
            deliver(w, new ReadEvent(number));
            break;
        case evtDevOnline:
            deliver(w, new ValEvent(evtDevOnline, QStringLiteral("V2.14 sim")));
            break;
        case evtMsg:
            deliver(w, new MsgEvent(status, QStringLiteral("000000000022...")));
            break;
        case evtPortErr:
        case evtPortOpenErr:
        case evtPortSpeedErr:
        case evtDevWait:
            // These four need no payload beyond their type.
            deliver(w, new ValEvent(type));
            break;
        default:
            // A bare event of the given type, for the unknown row.
            deliver(w, new QEvent(QEvent::Type(type)));
        }

        QStringList expected = before;
        // A row with replace set overwrites the last line; otherwise its line is appended.
        if (!line.isEmpty()) {
            if (replace)
                expected.last() = line;
            else
                expected << line;
        }
        QCOMPARE(logLines(w), expected);
        // A deleted item has nothing left to check.
        if (!item)
            return;
        // The status column is column 1; an empty expectation means the row leaves it empty.
        QCOMPARE(item->text(1), statusText);
        // "-" means the test icon set above must still be there; an empty name means the event
        // removed it.
        if (icon == "-")
            QVERIFY(showsPicture(item->icon(1), "Info_16x16.png"));
        else if (icon.isEmpty())
            QVERIFY(item->icon(1).isNull());
        else
            QVERIFY(showsPicture(item->icon(1), qPrintable(icon)));
        // The other items are not touched.
        QCOMPARE(w.lv.topLevelItem(0)->text(1), QString());
        QCOMPARE(w.lv.topLevelItem(2)->text(1), QString());
    }

    // A done card's status cell tells what the worker said of the card; taking the item up again
    // forgets it.
    void doneCardToolTip_data()
    {
        // Card kind, serial, locked flag, and the tool tip they should give the status cell.
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("tip");
        // Serials show as eight hex digits, and "locked" is added only when the card was locked.
        QTest::newRow("HITAG 2, locked") << int(CardKind::Hitag2) << quint32(0x20000001) << true
                                         << QStringLiteral("HITAG 2 \u00B7 serial 20000001 \u00B7 locked");
        QTest::newRow("HITAG S, open") << int(CardKind::HitagS) << quint32(0xABCD) << false
                                       << QStringLiteral("HITAG S \u00B7 serial 0000ABCD");
        // An unknown kind with serial 0 gives no tip at all.
        QTest::newRow("nothing known") << int(CardKind::Unknown) << quint32(0) << false << QString();
    }
    void doneCardToolTip()
    {
        QFETCH(int, kind);
        QFETCH(quint32, serial);
        QFETCH(bool, locked);
        QFETCH(QString, tip);
        Main w;
        ::generate(w, 1, 2);
        auto *item = static_cast<CardItem *>(w.lv.topLevelItem(0));
        deliver(w, new CardEvent(cardStarted, item->handle()));
        // The kind, serial and lock fields are set on the done event before it is posted.
        auto *done = new CardEvent(cardDone, item->handle());
        done->kind = CardKind(kind);
        done->serial = serial;
        done->locked = locked;
        deliver(w, done);
        QCOMPARE(item->text(1), QStringLiteral("done"));
        QCOMPARE(item->toolTip(1), tip);
        // The tip reaches the model's tool-tip role for row 0, column 1, which the view reads.
        QCOMPARE(w.lv.model()->index(0, 1).data(Qt::ToolTipRole).toString(), tip);
        QCOMPARE(item->toolTip(0), QString());
        QCOMPARE(w.lv.topLevelItem(1)->toolTip(1), QString());

        // Starting the item again clears the tip from the earlier write.
        deliver(w, new CardEvent(cardStarted, item->handle()));
        QCOMPARE(item->toolTip(1), QString());
    }

    // A started card is selected alone, made current and scrolled into view, and its log line is
    // written once and then rewritten as the card progresses.
    void startedItemIsRevealed()
    {
        Main w;
        // A window this small shows only the first rows of 500 numbers.
        w.resize(500, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ledFormat.setText(QStringLiteral("ZZZZ"));
        ::generate(w, 0, 499);
        // Two items are selected first so the check below proves the started card replaces that
        // selection.
        w.lv.topLevelItem(0)->setSelected(true);
        w.lv.topLevelItem(2)->setSelected(true);
        auto *far = static_cast<CardItem *>(w.lv.topLevelItem(400));
        // Item 400 starts outside the visible part of the list.
        QVERIFY(!w.lv.viewport()->rect().intersects(w.lv.visualItemRect(far)));

        // Only a card-started event is needed to reveal it.
        deliver(w, new CardEvent(cardStarted, far->handle()));
        QCOMPARE(w.lv.selectedItems(), QList<QTreeWidgetItem *>{far});
        QCOMPARE(w.lv.currentItem(), far);
        // After the event the whole row lies inside the viewport.
        QVERIFY(w.lv.viewport()->rect().contains(w.lv.visualItemRect(far)));
        // With format ZZZZ and no fixed digits the prefix holds only 0400, after spaces.
        QCOMPARE(logLines(w).last(), QStringLiteral("writing card    0400 ... "));

        // The usual life of a log line: written once, rewritten in place.
        deliver(w, new CardEvent(cardWait, far->handle()));
        deliver(w, new CardEvent(cardDone, far->handle()));
        QCOMPARE(logLines(w).last(), QStringLiteral("writing card    0400 ... done"));
        // The wait and done statuses rewrite that same line, so the log still has one line.
        QCOMPARE(logLines(w).size(), 1);

        // The window goes with the keyboard focus in the format field: the field's last focus-out
        // must not reach spin boxes that are already gone.
        w.activateWindow();
        w.ledFormat.setFocus();
        // Waits for the focus to settle in the format field so the window's destruction begins
        // from there.
        QTRY_VERIFY(w.ledFormat.hasFocus());
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs every private slot as a
// test; the moc output is included after it because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstMain)
#include "tst_main.moc"
