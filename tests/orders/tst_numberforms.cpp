/*
 * Checks NumberForms::of and NumberForms::parse against a table of card numbers, where each row
 * gives a number and the five texts expected for it: one hexadecimal and four decimal. forms
 * compares every field of the computed forms. It then writes the number as a 12-digit decimal
 * text, parses it back, and expects the same forms exactly when the number is at most
 * NumberForms::largest. parseRefuses lists texts that parse must turn down.
 */
#include <QtTest>

#include "orders/numberforms.h"

// The forms of card numbers at the edges of their bit fields. The expected texts were worked out by hand
// from the numbers' hexadecimal digits: 2^24-1 = FFFFFF, 2^32-1 = FFFFFFFF, 2^39 = 8000000000,
// 999999999999 = E8D4A50FFF.
class TstNumberForms : public QObject
{
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<quint64>("number");
        QTest::addColumn<QString>("em4100");
        // The low 32 bits in 10 decimal digits, so 2^39 gives all zeros.
        QTest::addColumn<QString>("dez10");
        // The low 24 bits in 8 digits: 2^32-1 gives 16777215, the same as 2^24-1.
        QTest::addColumn<QString>("dez8");
        // Bits 16 to 31 and bits 0 to 15 as two 5-digit groups joined by a dot: FFFFFFFF gives
        // 65535.65535.
        QTest::addColumn<QString>("dez55");
        // Bits 16 to 23 in 3 digits and bits 0 to 15 in 5, joined by a comma: FFFFFF gives
        // 255,65535.
        QTest::addColumn<QString>("dez35");

        QTest::newRow("0") << quint64(0) << "0000000000"
                           << "0000000000"
                           << "00000000"
                           << "00000.00000"
                           << "000,00000";
        QTest::newRow("12345") << quint64(12345) << "0000003039"
                               << "0000012345"
                               << "00012345"
                               << "00000.12345"
                               << "000,12345";
        QTest::newRow("2^24-1") << quint64(16777215) << "0000FFFFFF"
                                << "0016777215"
                                << "16777215"
                                << "00255.65535"
                                << "255,65535";
        QTest::newRow("2^32-1") << quint64(4294967295) << "00FFFFFFFF"
                                << "4294967295"
                                << "16777215"
                                << "65535.65535"
                                << "255,65535";
        // Only the EM4100 ID holds bit 39: the decimal forms leave it out.
        QTest::newRow("2^39") << quint64(549755813888) << "8000000000"
                              << "0000000000"
                              << "00000000"
                              << "00000.00000"
                              << "000,00000";
        // From E8D4A50FFF: the low 32 bits D4A50FFF are 3567587327, and the low 24 bits A50FFF are
        // 10817535. D4A5 = 54437 and 0FFF = 4095 give 54437.04095, and A5 = 165 gives 165,04095.
        QTest::newRow("largest") << quint64(999999999999) << "E8D4A50FFF"
                                 << "3567587327"
                                 << "10817535"
                                 << "54437.04095"
                                 << "165,04095";
        // One past the largest: every form is empty, and parse must refuse its text below.
        QTest::newRow("above the largest") << quint64(1000000000000) << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "";
    }

    void forms()
    {
        QFETCH(quint64, number);
        QFETCH(QString, em4100);
        QFETCH(QString, dez10);
        QFETCH(QString, dez8);
        QFETCH(QString, dez55);
        QFETCH(QString, dez35);
        const NumberForms f = NumberForms::of(number);
        QCOMPARE(f.em4100, em4100);
        QCOMPARE(f.dez10, dez10);
        QCOMPARE(f.dez8, dez8);
        QCOMPARE(f.dez55, dez55);
        QCOMPARE(f.dez35, dez35);

        // The same number as the card list writes it, 12 digits.
        const QString text = QString::number(number).rightJustified(12, u'0');
        // rightJustified pads but does not cut, so 1000000000000 stays 13 digits; parse refuses
        // it, as the next comparison expects for any number above largest.
        const std::optional<NumberForms> parsed = NumberForms::parse(text);
        QCOMPARE(parsed.has_value(), number <= NumberForms::largest);
        // The parsed forms must equal those from of() in every field, not only in one.
        if (parsed)
            QCOMPARE(*parsed, f);
    }

    void parseRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("13 digits") << "1000000000000";
        QTest::newRow("sign") << "+12345";
        QTest::newRow("space") << " 12345";
        QTest::newRow("hexadecimal") << "E8D4A50FFF";
    }

    void parseRefuses()
    {
        QFETCH(QString, text);
        // Each text must give an empty optional.
        QVERIFY(!NumberForms::parse(text));
    }
};

QTEST_GUILESS_MAIN(TstNumberForms)
#include "tst_numberforms.moc"
