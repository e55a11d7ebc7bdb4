#include <QtTest>
#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include "widgets/sqcmblog.h"

namespace {
// A clock that ticks one second per call, from 14:03:27.
int ticks = 0;
QTime tickClock()
{
    return QTime(14, 3, 27).addSecs(ticks++);
}
QString entry(int tick, int msg)
{
    return SQCmbLog::timeStamp(QTime(14, 3, 27).addSecs(tick)) + QStringLiteral("m%1").arg(msg);
}
} // namespace

class TstSQCmbLog : public QObject
{
    Q_OBJECT
private slots:
    void init() { ticks = 0; }

    void timeStamp_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("afternoon") << QTime(14, 3, 27) << "14:03.27 ";
        QTest::newRow("midnight") << QTime(0, 0, 5) << "00:00.05 ";
        QTest::newRow("single digits") << QTime(9, 5, 7) << "09:05.07 ";
        QTest::newRow("last second") << QTime(23, 59, 59, 999) << "23:59.59 ";
    }
    void timeStamp()
    {
        QFETCH(QTime, time);
        QFETCH(QString, stamp);
        QCOMPARE(SQCmbLog::timeStamp(time), stamp);
    }

    // The real clock gives the same form.
    void liveStamp()
    {
        QWidget w;
        SQCmbLog log(&w, "", 10);
        log.addLine("hello");
        QVERIFY2(QRegularExpression("^([01]\\d|2[0-3]):[0-5]\\d\\.[0-5]\\d hello$")
                     .match(log.itemText(0))
                     .hasMatch(),
                 qPrintable(log.itemText(0)));
    }

    // ops: 'a' appends, 'r' replaces; message k is added at tick k (1-based messages, 0-based ticks).
    // expected: the messages listed, oldest first, as pairs of tick and message number.
    void trimAndReplace_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QList<int>>("expected"); // tick, message, tick, message, ...
        QTest::newRow("0: only the newest") << 0 << "aaa" << QList<int>{2, 3};
        QTest::newRow("0: replace keeps the line") << 0 << "aar" << QList<int>{2, 3};
        QTest::newRow("negative counts as 0") << -1 << "aaar" << QList<int>{3, 4};
        QTest::newRow("2: trim before add") << 2 << "aaaa" << QList<int>{1, 2, 2, 3, 3, 4};
        QTest::newRow("2: replace trims to max") << 2 << "aaar" << QList<int>{1, 2, 3, 4};
        QTest::newRow("2: replace rewrites newest") << 2 << "aar" << QList<int>{0, 1, 2, 3};
        QTest::newRow("replace on empty log") << 5 << "r" << QList<int>{};
        QTest::newRow("append after empty replace") << 5 << "rra" << QList<int>{2, 3};
    }
    void trimAndReplace()
    {
        QFETCH(int, maxLines);
        QFETCH(QString, ops);
        QFETCH(QList<int>, expected);
        QWidget w;
        SQCmbLog log(&w, "", maxLines);
        log.clock = &tickClock;
        for (int i = 0; i < ops.size(); ++i) {
            log.addLine(QStringLiteral("m%1").arg(i + 1), nullptr, ops[i] == QLatin1Char('r'));
            QCOMPARE(log.currentIndex(), log.count() - 1);
        }
        QStringList want;
        for (int i = 0; i + 1 < expected.size(); i += 2)
            want << entry(expected[i], expected[i + 1]);
        QStringList got;
        for (int i = 0; i < log.count(); ++i)
            got << log.itemText(i);
        QCOMPARE(got, want);
        if (log.count())
            QCOMPARE(log.currentText(), want.last());
    }

    // The frame's size: 1001 appends fit, the 1002nd drops the oldest.
    void frameSize()
    {
        QWidget w;
        SQCmbLog log(&w, "", 1000);
        log.clock = &tickClock;
        for (int i = 1; i <= 1001; ++i)
            log.addLine(QStringLiteral("m%1").arg(i));
        QCOMPARE(log.count(), 1001);
        log.addLine("m1002");
        QCOMPARE(log.count(), 1001);
        QVERIFY(log.itemText(0).endsWith(" m2"));
        log.addLine("m1003", nullptr, true);
        QCOMPARE(log.count(), 1000);
        QVERIFY(log.itemText(0).endsWith(" m3"));
        QVERIFY(log.itemText(999).endsWith(" m1003"));
    }

    // A held line stays what the closed box shows while newer ones come, until the list is opened, or
    // until the line itself leaves the log (trimmed away, rewritten); the newest stays current.
    void heldLine()
    {
        struct Log : SQCmbLog
        {
            using SQCmbLog::SQCmbLog;
            QString closedText() const
            {
                QStyleOptionComboBox opt;
                initStyleOption(&opt);
                return opt.currentText;
            }
        };
        QWidget w;
        Log log(&w, "", 3);
        log.clock = &tickClock;
        log.holdNewest(); // nothing to hold yet
        QCOMPARE(log.shownIndex(), -1);
        log.addLine("m0");
        log.addLine("m1");
        log.holdNewest();
        log.addLine("m2");
        log.addLine("m3");
        QCOMPARE(log.currentIndex(), 3);
        QCOMPARE(log.shownIndex(), 1);
        QCOMPARE(log.closedText(), entry(1, 1));
        log.showPopup();
        QCOMPARE(log.shownIndex(), 3);
        QCOMPARE(log.closedText(), entry(3, 3));
        log.hidePopup();

        log.holdNewest();
        log.addLine("m4"); // m0 goes; the held line moves up
        QCOMPARE(log.shownIndex(), 2);
        QCOMPARE(log.closedText(), entry(3, 3));
        log.addLine("m5");
        log.addLine("m6");
        log.addLine("m7"); // m3 goes too: nothing is held any more
        QCOMPARE(log.shownIndex(), log.count() - 1);

        log.holdNewest();
        log.addLine("m8", nullptr, true); // the held line is rewritten by a later state
        log.addLine("m9");                // a hold kept past the rewrite would still show m8
        QCOMPARE(log.shownIndex(), log.count() - 1);
        QCOMPARE(log.closedText(), entry(9, 9));
        log.holdNewest();
        log.clear();
        QCOMPARE(log.shownIndex(), -1);
    }

    // A server's error of several lines is one entry: its first line, the whole text as its tool tip;
    // a one-line message rewriting it takes the tool tip away.
    void multiLineMessage()
    {
        QWidget w;
        SQCmbLog log(&w, "tip", 10);
        const QString whole = QStringLiteral(
            "journal unreachable: could not connect to server\n\tIs the server running on host "
            "\"db\" and accepting\r\n\tTCP/IP connections on port 5432?\n");
        log.addLine(QStringLiteral("\n") + whole);
        QCOMPARE(log.message(0), QStringLiteral("journal unreachable: could not connect to server"));
        QCOMPARE(log.itemData(0, Qt::ToolTipRole).toString(), whole.trimmed());
        log.addLine(QStringLiteral("one line"), nullptr, true);
        QCOMPARE(log.message(0), QStringLiteral("one line"));
        QVERIFY(!log.itemData(0, Qt::ToolTipRole).isValid());
    }

    void repeatedTextsKept()
    {
        QWidget w;
        SQCmbLog log(&w, "", 10);
        log.addLine("same");
        log.addLine("same");
        QCOMPARE(log.count(), 2);
    }

    void pictures()
    {
        QWidget w;
        SQCmbLog log(&w, "", 10);
        log.addLine("with", "Minus_16x16.png");
        log.addLine("unknown", "NoSuch_16x16.png");
        log.addLine("none");
        QVERIFY(!log.itemIcon(0).isNull());
        QVERIFY(log.itemIcon(1).isNull());
        QVERIFY(log.itemIcon(2).isNull());
        log.addLine("replaced with picture", "Minus_16x16.png", true);
        QVERIFY(!log.itemIcon(2).isNull());
        log.addLine("replaced without", nullptr, true);
        QVERIFY(!log.itemIcon(2).isNull()); // no picture given: the old one stays
    }

    void construction()
    {
        QWidget w;
        SQCmbLog log(&w, "log (click to open)", 7);
        QCOMPARE(log.objectName(), QStringLiteral("SQCmbLog"));
        QCOMPARE(QString(log.metaObject()->className()), QStringLiteral("SQCmbLog"));
        QVERIFY(!log.isEditable());
        QCOMPARE(log.maxLines, 7);
        QCOMPARE(log.toolTip(), QStringLiteral("log (click to open)"));
        QCOMPARE(log.focusPolicy(), Qt::NoFocus);
        QCOMPARE(log.pop.objectName(), QStringLiteral("SQCmbLog::pop"));
        const QList<QAction *> acts = log.pop.actions();
        QCOMPARE(acts.size(), 1);
        QCOMPARE(acts[0]->text(), QStringLiteral("Clear"));
        QCOMPARE(acts[0]->data().toInt(), 1);
        QVERIFY(!acts[0]->icon().isNull());
        log.addLine("a");
        log.addLine("b");
        acts[0]->trigger();
        QCOMPARE(log.count(), 0);
        log.addLine("c");
        QCOMPARE(log.count(), 1);
    }

    // A click opens the list, and the keyboard focus stays where it was.
    void neverFocused()
    {
        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *log = new SQCmbLog(&w, "", 10);
        edit->setGeometry(0, 0, 100, 25);
        log->setGeometry(0, 30, 200, 25);
        log->addLine("one");
        log->addLine("two");
        w.resize(220, 60);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::mouseClick(log, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
        QTRY_VERIFY(log->view()->isVisible());
        log->hidePopup();
        QTRY_VERIFY(!log->view()->isVisible());
        QVERIFY(!log->hasFocus());
        QTRY_VERIFY(edit->hasFocus());
    }
};

QTEST_MAIN(TstSQCmbLog)
#include "tst_sqcmblog.moc"
