/*
 * Qt Test cases for SQCmb, an editable combo box. They cover filling it from ';'-separated texts
 * and picture names, its construction, adding a typed entry when Return or Enter is released, its
 * two-entry delete menu, the right click that opens it, a tip shown only in a corner square, and
 * long entries. Each test builds its own box, and data-driven cases list their rows in a _data
 * function.
 */
#include <QtTest>
#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QToolTip>

#include "widgets/sqcmb.h"

namespace {
const char *kPorts = "COM1;COM2;COM3;COM4";
// Four picture names with a trailing separator, one for each port.
const char *kPortIcons =
    "SerialPort_16x16.png;SerialPort_16x16.png;SerialPort_16x16.png;SerialPort_16x16.png;";

QStringList texts(const QComboBox &c)
{
    QStringList l;
    for (int i = 0; i < c.count(); ++i)
        l << c.itemText(i);
    return l;
}
} // namespace

class TstSQCmb : public QObject
{
    Q_OBJECT
private slots:
    void setItems_data()
    {
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("icons");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<bool>>("hasIcon");
        QTest::newRow("ports with pictures")
            << kPorts << kPortIcons << QStringList{"COM1", "COM2", "COM3", "COM4"}
            << QList<bool>{true, true, true, true};
        // An empty section cuts the list short: of "A;;B" only "A" is left.
        QTest::newRow("empty section ends the list") << "A;;B"
                                                     << "" << QStringList{"A"} << QList<bool>{false};
        QTest::newRow("no icons") << "A;B;C"
                                  << "" << QStringList{"A", "B", "C"} << QList<bool>{false, false, false};
        // Only the first picture name is found; the empty one, the unknown one and "D", which has
        // no name at all, get no picture.
        QTest::newRow("fewer pictures, gaps, unknown")
            << "A;B;C;D"
            << "SerialPort_16x16.png;;NoSuch_16x16.png" << QStringList{"A", "B", "C", "D"}
            << QList<bool>{true, false, false, false};
        QTest::newRow("trailing separator in texts")
            << "A;B;"
            << "" << QStringList{"A", "B"} << QList<bool>{false, false};
        // Empty texts give no items, even with pictures named.
        QTest::newRow("nothing") << "" << kPortIcons << QStringList{} << QList<bool>{};
    }
    void setItems()
    {
        QFETCH(QString, texts);
        QFETCH(QString, icons);
        QFETCH(QStringList, expected);
        QFETCH(QList<bool>, hasIcon);
        // The box starts with other items and another tip, so the test shows that setItems()
        // replaces both.
        SQCmb c(nullptr, "X;Y", "", "old tip", true);
        c.setItems(texts, icons, "tip");
        QCOMPARE(::texts(c), expected);
        // `hasIcon` is indexed by item, so each row needs one entry per expected item.
        for (int i = 0; i < c.count(); ++i)
            QCOMPARE(!c.itemIcon(i).isNull(), hasIcon.at(i));
        QCOMPARE(c.toolTip(), QStringLiteral("tip"));
    }

    void construction()
    {
        QWidget parent;
        SQCmb c(&parent, kPorts, kPortIcons, "Serial Interface (RS232)", true);
        QCOMPARE(c.objectName(), QStringLiteral("SQCmb"));
        QCOMPARE(c.parentWidget(), &parent);
        QVERIFY(c.isEditable());
        QVERIFY(c.completer());
        QCOMPARE(c.insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(c.minimumWidth(), 100);
        QCOMPARE(c.count(), 4);
        QCOMPARE(QString(c.metaObject()->className()), QStringLiteral("SQCmb"));
        SQCmb ro(nullptr, kPorts, "", "", false);
        QVERIFY(!ro.isEditable());
    }

    // Typing a value and releasing a key; "expected" is the list afterwards.
    void keys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("releases");
        QTest::addColumn<QStringList>("expected");
        const QStringList ports{"COM1", "COM2", "COM3", "COM4"};
        QTest::newRow("Return appends")
            << "COM5" << int(Qt::Key_Return) << 0 << 1 << ports + QStringList{"COM5"};
        QTest::newRow("keypad Enter appends")
            << "COM5" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << ports + QStringList{"COM5"};
        QTest::newRow("second Return adds nothing")
            << "COM5" << int(Qt::Key_Return) << 0 << 2 << ports + QStringList{"COM5"};
        // "com1" matches "COM1" whatever the case, so nothing is added.
        QTest::newRow("case ignored") << "com1" << int(Qt::Key_Return) << 0 << 1 << ports;
        // "COM" adds nothing, though no entry equals it.
        QTest::newRow("an entry begins with it") << "COM" << int(Qt::Key_Return) << 0 << 1 << ports;
        QTest::newRow("other key") << "COM5" << int(Qt::Key_A) << 0 << 1 << ports;
        QTest::newRow("Escape") << "COM5" << int(Qt::Key_Escape) << 0 << 1 << ports;
    }
    void keys()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, releases);
        QFETCH(QStringList, expected);
        SQCmb c(nullptr, kPorts, kPortIcons, "", true);
        c.setCurrentIndex(1);
        // Selects COM2 and then empties the field, so it holds only what is typed.
        c.lineEdit()->clear();
        QTest::keyClicks(c.lineEdit(), typed);
        // Taken after typing, whatever the field then shows, so the comparison below checks that
        // the key release leaves the field alone.
        const QString shown = c.currentText();
        for (int i = 0; i < releases; ++i)
            QTest::keyRelease(c.lineEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(texts(c), expected);
        // The edit field keeps what was typed; a new entry has no picture.
        QCOMPARE(c.currentText(), shown);
        // The last item has no picture exactly when one was added: COM5 when there are five items,
        // otherwise COM4 with its picture.
        QVERIFY(c.itemIcon(c.count() - 1).isNull() == (c.count() == 5));
    }

    // The released key reaches the box itself: only Return/Enter are handled, and they are accepted.
    void keyEventAccepted()
    {
        SQCmb c(nullptr, "A", "", "", true);
        c.setEditText("B");
        QKeyEvent ret(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // Cleared first, so that isAccepted() proves the box accepted the event.
        ret.ignore();
        QCoreApplication::sendEvent(&c, &ret);
        QVERIFY(ret.isAccepted());
        QCOMPARE(texts(c), (QStringList{"A", "B"}));
        c.setEditText("C");
        QKeyEvent other(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier);
        // Any other key changes neither the list nor the field.
        QCoreApplication::sendEvent(&c, &other);
        QCOMPARE(texts(c), (QStringList{"A", "B"}));
        QCOMPARE(c.currentText(), QStringLiteral("C"));
    }

    void emptyFieldAddsNothing()
    {
        SQCmb c(nullptr, "", "", "", true);
        // An empty field with an empty list: Return adds no empty entry.
        QTest::keyRelease(c.lineEdit(), Qt::Key_Return);
        QCOMPARE(c.count(), 0);
    }

    void menu()
    {
        SQCmb c(nullptr, kPorts, kPortIcons, "", true);
        QCOMPARE(c.pop.objectName(), QStringLiteral("SQCmb::pop"));
        QCOMPARE(c.pop.parent(), &c);
        const QList<QAction *> acts = c.pop.actions();
        QCOMPARE(acts.size(), 2);
        QCOMPARE(acts[0]->text(), QStringLiteral("Delete current"));
        // The actions carry 1 and 2 as data, telling the two deletions apart.
        QCOMPARE(acts[0]->data().toInt(), 1);
        QVERIFY(!acts[0]->icon().isNull());
        QCOMPARE(acts[1]->text(), QStringLiteral("Delete all"));
        QCOMPARE(acts[1]->data().toInt(), 2);
        QVERIFY(!acts[1]->icon().isNull());

        // Index 2 is COM3, so deleting the current entry leaves the other three in order.
        c.setCurrentIndex(2);
        acts[0]->trigger();
        QCOMPARE(texts(c), (QStringList{"COM1", "COM2", "COM4"}));
        acts[1]->trigger();
        QCOMPARE(c.count(), 0);
        acts[0]->trigger(); // empty list: nothing happens
        QCOMPARE(c.count(), 0);
        c.delCurrent();
        QCOMPARE(c.count(), 0);
    }

    // A right click opens the menu with its first entry under the pointer, also over the edit field.
    void rightClickOpensMenu_data()
    {
        QTest::addColumn<bool>("rw");
        QTest::addColumn<bool>("onEditField");
        QTest::newRow("editable, on the box") << true << false;
        QTest::newRow("editable, on the edit field") << true << true;
        QTest::newRow("read-only") << false << false;
    }
    void rightClickOpensMenu()
    {
        QFETCH(bool, rw);
        QFETCH(bool, onEditField);
        SQCmb c(nullptr, kPorts, kPortIcons, "", rw);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QWidget *target = onEditField ? static_cast<QWidget *>(c.lineEdit()) : &c;
        QWidget *popup = nullptr;
        QPoint first;
        const QPoint at = c.mapToGlobal(QPoint(30, 5));
        // The menu runs its own event loop inside sendEvent(). This zero timer fires in that loop,
        // notes the popup and the screen position of its first entry, and closes it so sendEvent()
        // returns. If no popup opens, `popup` stays null and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            popup = QApplication::activePopupWidget();
            if (popup) {
                first = popup->mapToGlobal(c.pop.actionGeometry(c.pop.actions().at(0)).topLeft());
                popup->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, target->mapFromGlobal(at), at);
        QCoreApplication::sendEvent(target, &e);
        QCOMPARE(popup, &c.pop);
        // The first entry's top-left corner must land on the click point.
        QCOMPARE(first, at);
        QCOMPARE(c.count(), 4);
    }

    void toolTipCorner_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("shown");
        // Rows at 0 to 19 are inside a 20 by 20 square in the top-left corner; 20 on either axis
        // is outside.
        QTest::newRow("top-left") << QPoint(0, 0) << true;
        QTest::newRow("inside") << QPoint(10, 10) << true;
        QTest::newRow("last pixel") << QPoint(19, 19) << true;
        QTest::newRow("right of square") << QPoint(20, 5) << false;
        QTest::newRow("below square") << QPoint(5, 20) << false;
        QTest::newRow("far right") << QPoint(80, 10) << false;
    }
    void toolTipCorner()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, shown);
        SQCmb c(nullptr, kPorts, "", "the tip", true);
        // A fixed size keeps the square and the field where the rows expect them.
        c.setFixedSize(120, 26);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QToolTip::hideText();
        // Any tip left from before is hidden first, so that isVisible() reflects only this event.
        QTRY_VERIFY(!QToolTip::isVisible());
        // Help events reach the box through its edit field when the pointer is over it.
        QWidget *target = c.childAt(pos) ? c.childAt(pos) : static_cast<QWidget *>(&c);
        const QPoint local = target->mapFrom(&c, pos);
        QHelpEvent e(QEvent::ToolTip, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &e);
        QCOMPARE(QToolTip::isVisible(), shown);
        if (shown)
            QCOMPARE(QToolTip::text(), QStringLiteral("the tip"));
        QToolTip::hideText();
    }

    // A long name: the box asks for room for it, shows it whole as a tip over the field when cut
    // off, and opens a list as wide as its widest entry.
    void longNames()
    {
        const QString name = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        SQCmb c(nullptr, kPorts, "", "the tip", true);
        // The width asked for with only the short port names, for comparison.
        const int before = c.sizeHint().width();
        c.setEditText(name);
        QVERIFY(c.sizeHint().width() >= c.fontMetrics().horizontalAdvance(name));
        QVERIFY(c.sizeHint().width() > before);
        c.addItem(name);
        // At 120 pixels the long name cannot fit, so the field cuts it off.
        c.setFixedSize(120, 26);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const QPoint at(80, 10);
        // The point (80, 10) lies outside the corner square, so the tip shown there is the whole
        // name and not "the tip".
        QHelpEvent e(QEvent::ToolTip, c.lineEdit()->mapFrom(&c, at), c.mapToGlobal(at));
        QApplication::sendEvent(c.lineEdit(), &e);
        QCOMPARE(QToolTip::text(), name);
        QToolTip::hideText();
        c.showPopup();
        QTRY_VERIFY(c.view()->isVisible());
        // The list must be at least as wide as its widest entry, the long name.
        QVERIFY(c.view()->width() >= c.view()->sizeHintForColumn(0));
        c.hidePopup();
    }
};

QTEST_MAIN(TstSQCmb)
#include "tst_sqcmb.moc"
