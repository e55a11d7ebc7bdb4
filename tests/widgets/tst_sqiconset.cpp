/*
 * Tests SQIconSet, which builds an icon from a text of newline-separated sections, each naming a
 * picture. As the rows show, section 0 fills Normal/Off, 1 fills Disabled/Off, 2 fills Normal/On,
 * 3 replaces section 0's Normal/Off picture, and 4 fills Active/Off; a sixth section and names
 * that findImage does not know, checked case by case, leave slots unset. Each row compares every
 * filled slot, pixel for pixel, with the picture of the expected name.
 */
#include <QtTest>
#include "images/images.h"
#include "widgets/sqiconset.h"

// Expected picture per slot; an empty name means the slot was left unset.
struct Slots
{
    // One expected picture name per icon slot the test checks.
    QString normalOff, disabledOff, normalOn, activeOff;
};
// Lets Slots be a QTest data column.
Q_DECLARE_METATYPE(Slots)

class TstSQIconSet : public QObject
{
    Q_OBJECT

    static void checkSlot(const QIcon &icon, QIcon::Mode mode, QIcon::State state, const QString &name)
    {
        // A slot counts as filled when the icon offers any size for that mode and state.
        const bool filled = !icon.availableSizes(mode, state).isEmpty();
        QCOMPARE(filled, !name.isEmpty());
        if (filled) {
            // Both images are brought to one pixel format, so equal pictures stored in different
            // formats still compare equal.
            const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
            const QImage shown = icon.pixmap(QSize(16, 16), mode, state).toImage();
            QCOMPARE(shown.convertToFormat(premultiplied), findImage(name).convertToFormat(premultiplied));
        }
    }

private slots:
    void fill_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<Slots>("expected");
        const QString plugOn = QStringLiteral("PlugOn_16x16.png");
        const QString plugOff = QStringLiteral("PlugOff_16x16.png");
        const QString minus = QStringLiteral("Minus_16x16.png");
        const QString minusD = QStringLiteral("Minus_16x16d.png");
        const QString startD = QStringLiteral("Start_16x16d.png");

        QTest::newRow("empty") << QByteArray("") << Slots{};
        // Leading empty sections leave slots 0 and 1 unset while later ones still fill their
        // slots.
        QTest::newRow("connect button")
            << QByteArray("\n\nPlugOn_16x16.png\nPlugOff_16x16.png") << Slots{plugOff, {}, plugOn, {}};
        QTest::newRow("delete button")
            << QByteArray("Minus_16x16.png\nMinus_16x16d.png") << Slots{minus, minusD, {}, {}};
        QTest::newRow("start/stop button")
            << QByteArray("\nStart_16x16d.png\nStop_16x16.png\nStart_16x16.png")
            << Slots{QStringLiteral("Start_16x16.png"), startD, QStringLiteral("Stop_16x16.png"), {}};
        // The Normal/Off picture from section 0 is replaced by section 3, and no other slot gets
        // section 0's picture.
        QTest::newRow("section 3 replaces section 0")
            << QByteArray("Plus_16x16.png\n\n\nMinus_16x16.png") << Slots{minus, {}, {}, {}};
        // The fifth section, index 4, is the only one that fills Active/Off.
        QTest::newRow("active slot") << QByteArray("Plus_16x16.png\n\n\n\nInfo_16x16.png")
                                     << Slots{QStringLiteral("Plus_16x16.png"),
                                              {},
                                              {},
                                              QStringLiteral("Info_16x16.png")};
        QTest::newRow("sixth section ignored") << QByteArray("\n\n\n\n\nPower_16x16.png") << Slots{};
        QTest::newRow("trailing line feed")
            << QByteArray("Minus_16x16.png\nMinus_16x16d.png\n") << Slots{minus, minusD, {}, {}};
        // An unknown name leaves only its own slot empty, and the next section is still used.
        QTest::newRow("missing name")
            << QByteArray("Nothing_16x16.png\nMinus_16x16d.png") << Slots{{}, minusD, {}, {}};
        // Picture lookup is case-sensitive, so a lower-case first letter finds nothing.
        QTest::newRow("wrong case") << QByteArray("minus_16x16.png") << Slots{};
    }

    void fill()
    {
        QFETCH(QByteArray, description);
        QFETCH(Slots, expected);
        const SQIconSet icon(description.constData());
        checkSlot(icon, QIcon::Normal, QIcon::Off, expected.normalOff);
        checkSlot(icon, QIcon::Disabled, QIcon::Off, expected.disabledOff);
        checkSlot(icon, QIcon::Normal, QIcon::On, expected.normalOn);
        checkSlot(icon, QIcon::Active, QIcon::Off, expected.activeOff);
        // The icon is null only when no slot at all was filled.
        QCOMPARE(icon.isNull(), expected.normalOff.isEmpty() && expected.disabledOff.isEmpty()
                                    && expected.normalOn.isEmpty() && expected.activeOff.isEmpty());
    }
};

QTEST_MAIN(TstSQIconSet)
#include "tst_sqiconset.moc"
