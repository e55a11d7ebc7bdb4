// The View menu: the reader line monitor (how an exchange reads, Pause, Copy, Save, and the worker's
// exchanges with the reader simulator showing up in it) and the station view on F11.

#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/guitest.h"
#include "tests/support/simprocess.h"
#include "writer/main.h"
#include "writer/readerlinetext.h"
#include "writer/readerlinewindow.h"
#include "writer/viewmenu.h"

using Outcome = LineExchange::Outcome;
Q_DECLARE_METATYPE(Outcome)

namespace {

// 13:04:05.067 local time on some day.
qint64 at()
{
    return QDateTime(QDate(2026, 3, 4), QTime(13, 4, 5, 67)).toMSecsSinceEpoch();
}

void record(LineRing &ring, const QByteArray &command, const QByteArray &answer)
{
    LineExchange e;
    e.msecsSinceEpoch = at();
    e.command = command.constData();
    e.commandLength = int(command.size());
    e.answer = answer.constData();
    e.answerLength = int(answer.size());
    e.outcome = Outcome::Answered;
    ring.exchange(e);
}

QAction *viewAction(Main &w, const char *name)
{
    return w.viewMenu ? w.viewMenu->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class TstReaderLine : public SettingsTest
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void line_data();
    void line();
    void pauseCopySave();
    void monitorShowsTheWorkersExchanges();
    void stationView_data();
    void stationView();
};

void TstReaderLine::bytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("command line") << QByteArray("VER\r\n") << "VER<CR><LF>";
    QTest::newRow("ESC and SUB") << QByteArray("\x1b\x1a") << "<ESC><SUB>";
    QTest::newRow("other control bytes and high bytes")
        << QByteArray("\x00\x01\x1f\x7f\x80\xff", 6) << "<00><01><1F><7F><80><FF>";
    QTest::newRow("printable ASCII as it is") << QByteArray(" ~<a,0x1A>") << " ~<a,0x1A>";
    QTest::newRow("empty") << QByteArray() << "";
}

void TstReaderLine::bytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QCOMPARE(ReaderLineText::bytes(raw), shown);
}

void TstReaderLine::line_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("shown");
    QTest::newRow("answered") << QByteArray("VER\r\n") << QByteArray("V2.31\r\n\x1a") << Outcome::Answered
                              << "13:04:05.067  > VER<CR><LF>  < V2.31<CR><LF><SUB>";
    QTest::newRow("no answer") << QByteArray("\x1b") << QByteArray() << Outcome::NoAnswer
                               << "13:04:05.067  > <ESC>  < (no answer)";
    QTest::newRow("port failure") << QByteArray("LED 3\r\n") << QByteArray() << Outcome::Failed
                                  << "13:04:05.067  > LED 3<CR><LF>  < (port failure)";
}

void TstReaderLine::line()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(Outcome, outcome);
    QFETCH(QString, shown);
    LineRing::Entry e;
    e.msecsSinceEpoch = at();
    e.command = command;
    e.answer = answer;
    e.outcome = outcome;
    QCOMPARE(ReaderLineText::line(e), shown);
}

// Opening sets the tap and closing takes it back; while paused no line comes in, and resuming shows the
// latest ones; Copy and Save take exactly the lines shown.
void TstReaderLine::pauseCopySave()
{
    LineTap *tap = nullptr;
    ReaderLineWindow w(nullptr, [&tap](LineTap *t) { tap = t; });
    w.open();
    QCOMPARE(tap, &w.ring);
    QVERIFY(w.lines().isEmpty());

    record(w.ring, "VER\r\n", "V1\r\n\x1a");
    record(w.ring, "\x1b", "\x1a");
    QTRY_COMPARE(w.lines().size(), 2); // the window's timer
    QCOMPARE(w.lines(), (QStringList{"13:04:05.067  > VER<CR><LF>  < V1<CR><LF><SUB>",
                                     "13:04:05.067  > <ESC>  < <SUB>"}));

    w.btnPause.click();
    QVERIFY(w.btnPause.isChecked());
    for (int i = 0; i < LineRing::capacity + 10; ++i)
        record(w.ring, "CATR " + QByteArray::number(i) + "\r\n", "00\x1a");
    w.refresh();
    QCOMPARE(w.lines().size(), 2);

    w.btnPause.click();
    QStringList shown = w.lines();
    QCOMPARE(shown.size(), LineRing::capacity);
    QVERIFY(shown.first().contains(QStringLiteral("> CATR 10<CR><LF>")));
    QVERIFY(shown.last().contains(QStringLiteral("> CATR %1<CR><LF>").arg(LineRing::capacity + 9)));

    w.btnCopy.click();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown.join('\n'));

    const QString path = tmp.filePath(QStringLiteral("line.txt"));
    QVERIFY(w.saveTo(path));
    QCOMPARE(fileText(path), (shown.join('\n') + '\n').toUtf8());
    QString error;
    QVERIFY(!w.saveTo(path + QStringLiteral("/no/such/folder"), &error));
    QVERIFY(!error.isEmpty());

    w.close();
    QCOMPARE(tap, nullptr);
}

// End to end: with the monitor open, the worker connected to the reader simulator asks for the
// reader's version, and the command and its answer appear in the monitor.
void TstReaderLine::monitorShowsTheWorkersExchanges()
{
    SimProcess sim;
    QVERIFY(sim.start());
    Main w;
    w.show();
    QAction *open = viewAction(w, "actReaderLine");
    QVERIFY(open);
    open->trigger();
    ReaderLineWindow *monitor = w.viewMenu->lineWindow();
    QVERIFY(monitor && monitor->isVisible());

    w.cmbPort.setEditText(sim.path());
    w.btnPort.click();
    const auto versionLine = [monitor] {
        for (const QString &l : monitor->lines())
            if (l.contains(QStringLiteral("> VER<CR><LF>  < ")) && l.endsWith(QStringLiteral("<SUB>")))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(versionLine(), 20000);
    QVERIFY(sim.commands().contains("VER"));
    w.btnPort.click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.thr.isRunning(), 20000);
    QCOMPARE(sim.stop(), 0);
}

void TstReaderLine::stationView_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("from a normal window") << false;
    QTest::newRow("from a maximized window") << true;
}

// F11 switches the station view on (full screen, the prompt and the progress line twice as large) and
// off again (the window as it was, the fonts as they were).
void TstReaderLine::stationView()
{
    QFETCH(bool, maximized);
    Main w;
    if (maximized)
        w.showMaximized();
    else
        w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const Qt::WindowStates before = w.windowState();
    const qreal prompt = w.board.lblPrompt.font().pointSizeF();
    const qreal progress = w.board.lblProgress.font().pointSizeF();
    QAction *station = viewAction(w, "actStationView");
    QVERIFY(station && station->isCheckable());

    QTest::keyClick(&w, Qt::Key_F11);
    QTRY_VERIFY(w.windowState() & Qt::WindowFullScreen);
    QVERIFY(station->isChecked());
    QCOMPARE(w.board.lblPrompt.font().pointSizeF(), prompt * 2);
    QCOMPARE(w.board.lblProgress.font().pointSizeF(), progress * 2);

    QTest::keyClick(&w, Qt::Key_F11);
    QTRY_COMPARE(w.windowState(), before);
    QVERIFY(!station->isChecked());
    QCOMPARE(w.board.lblPrompt.font().pointSizeF(), prompt);
    QCOMPARE(w.board.lblProgress.font().pointSizeF(), progress);
}

QTEST_MAIN(TstReaderLine)
#include "tst_readerline.moc"
