/*
 * Checks how a card format string drives the card numbers: formatCard splits a format into five
 * texts around its Z block and its V, generateCards and generateCount walk a start/stop/step range
 * into such texts, and formatLimit gives the largest number the Z block holds. typing() checks the
 * editing rules that FormatValidator and the window's input mask enforce together. Each test is
 * data-driven: a _data method lists rows and its partner fetches and compares them.
 */
#include <QtTest>

#include <QLineEdit>

#include "orders/cardformat.h"
#include "writer/formatvalidator.h"

#include <limits>

class TstFormat : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void generate_data();
    void generate();
    void limit_data();
    void limit();
    void typing_data();
    void typing();
};

// Whichever of the Z block and V comes first becomes fld1 and the other becomes fld2; fixed text
// is split into pre, mid and post. With no V, the text before the Z block lands in mid, not pre,
// and fld1 stays empty. The Z block is the number zero-padded to its width: in "1ZZ2V3" the number
// 7 gives "07", while 150 in "ZZ" stays "150" whole.
void TstFormat::pieces_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("texts"); // pre, fld1, mid, fld2, post

    QTest::newRow("V after Z") << "0000000ZZZZV" << qint64(1) << 2
                               << QStringList{"0000000", "0001", "", "2", ""};
    QTest::newRow("V after Z, fixed text around")
        << "1ZZ2V3" << qint64(7) << 5 << QStringList{"1", "07", "2", "5", "3"};
    QTest::newRow("V before Z") << "VZZZ00" << qint64(7) << 4 << QStringList{"", "4", "", "007", "00"};
    QTest::newRow("V before Z, fixed text around")
        << "1V2ZZ3" << qint64(4) << 9 << QStringList{"1", "9", "2", "04", "3"};
    QTest::newRow("no V") << "12ZZZZ34" << qint64(5) << 3 << QStringList{"", "", "12", "0005", "34"};
    QTest::newRow("longer number not cut") << "ZZ" << qint64(150) << 0 << QStringList{"", "", "", "150", ""};
    // std::numeric_limits<int>::max() is 2147483647, ten digits, so twelve Z pad it with two
    // zeros.
    QTest::newRow("twelve Z") << "ZZZZZZZZZZZZ" << qint64(std::numeric_limits<int>::max()) << 0
                              << QStringList{"", "", "", "002147483647", ""};
}

void TstFormat::pieces()
{
    QFETCH(QString, format);
    QFETCH(qint64, number);
    QFETCH(int, version);
    QFETCH(QStringList, texts);
    const CardTexts t = formatCard(format, number, version);
    QCOMPARE((QStringList{t.pre, t.fld1, t.mid, t.fld2, t.post}), texts);
}

// Each card's number is the concatenation of its five texts; generateCount must report the same
// count as the list, without building the cards.
void TstFormat::generate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("log");

    const int big = std::numeric_limits<int>::max();
    QTest::newRow("default inputs") << "0000000ZZZZV" << 0 << 0 << 1 << 0 << QStringList{"000000000000"}
                                    << "";
    // Number 1 in ZZZZ gives "0001", and version 2 is appended after it: "0000000" + "0001" + "2"
    // = "000000000012".
    QTest::newRow("version 2") << "0000000ZZZZV" << 1 << 3 << 1 << 2
                               << QStringList{"000000000012", "000000000022", "000000000032"} << "";
    QTest::newRow("start = stop") << "0000000ZZZZV" << 5 << 5 << 1 << 0 << QStringList{"000000000050"} << "";
    QTest::newRow("stop < start") << "0000000ZZZZV" << 6 << 5 << 1 << 0 << QStringList{}
                                  << "Stop is below Start, nothing generated";
    // From 0 by 3, the next value 12 would pass stop 10, so 9 is the last.
    QTest::newRow("step 3 stops at 9")
        << "ZZ" << 0 << 10 << 3 << 0 << QStringList{"00", "03", "06", "09"} << "";
    // 149 and 150 exceed the 99 that two Z can hold, yet they are generated whole, as in pieces().
    QTest::newRow("stale maximum") << "ZZ" << 149 << 150 << 1 << 0 << QStringList{"149", "150"} << "";
    // 2147483644 + 2 = 2147483646. One more step would be 2147483648, outside the int range, so
    // the list ends at 2147483646.
    QTest::newRow("stop at the largest int")
        << "ZZZZZZZZZZ" << big - 3 << big << 2 << 0 << QStringList{"2147483644", "2147483646"} << "";
    QTest::newRow("no Z block") << "0000000V" << 0 << 3 << 1 << 0 << QStringList{}
                                << "format needs a Z block";
    QTest::newRow("empty format") << "" << 0 << 3 << 1 << 0 << QStringList{} << "format needs a Z block";
}

void TstFormat::generate()
{
    QFETCH(QString, format);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(int, step);
    QFETCH(int, version);
    QFETCH(QStringList, numbers);
    QFETCH(QString, log);

    const Generated g = generateCards(format, start, stop, step, version);
    QStringList got;
    for (const CardTexts &t : g.cards)
        got << t.number();
    QCOMPARE(got, numbers);
    QCOMPARE(g.log, log);
    QCOMPARE(generateCount(format, start, stop, step), qint64(numbers.size()));
}

// The limit is 10^n − 1 for n Z: four Z give 9999 and nine give 999999999. From ten Z on,
// 9999999999 would exceed int, so the limit is 2147483647. No Z gives 0.
void TstFormat::limit_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("limit");

    QTest::newRow("default") << "0000000ZZZZV" << 9999;
    QTest::newRow("six Z") << "000ZZZZZZ" << 999999;
    QTest::newRow("no Z") << "000V" << 0;
    QTest::newRow("nine Z") << "ZZZZZZZZZ" << 999999999;
    QTest::newRow("ten Z") << "ZZZZZZZZZZ" << std::numeric_limits<int>::max();
    QTest::newRow("twelve Z") << "ZZZZZZZZZZZZ" << std::numeric_limits<int>::max();
}

void TstFormat::limit()
{
    QFETCH(QString, format);
    QFETCH(int, limit);
    QCOMPARE(formatLimit(format), limit);
}

// The format field as the window builds it, typed into as an operator does. In `keys`, '<' stands
// for Backspace.
void TstFormat::typing_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("backspace at the end") << "0000000ZZZZV"
                                          << "<"
                                          << "0000000ZZZZ";
    QTest::newRow("clear the field") << "0000000ZZZZV"
                                     << "<<<<<<<<<<<<"
                                     << "";
    QTest::newRow("lower case taken as upper") << ""
                                               << "12zzzz34"
                                               << "12ZZZZ34";
    QTest::newRow("V before Z") << ""
                                << "vzzz00"
                                << "VZZZ00";
    QTest::newRow("second Z block refused") << ""
                                            << "0z0z1"
                                            << "0Z01";
    QTest::newRow("second V refused") << ""
                                      << "zvv"
                                      << "ZV";
    QTest::newRow("Z after V after Z refused") << ""
                                               << "zvz"
                                               << "ZV";
    QTest::newRow("other letters refused") << ""
                                           << "a1b"
                                           << "1";
    QTest::newRow("unfinished format kept") << ""
                                            << "0012"
                                            << "0012";
    QTest::newRow("twelve positions only") << ""
                                           << "zzzzzzzzzzzzz"
                                           << "ZZZZZZZZZZZZ";
    QTest::newRow("retype after clearing") << "0000000ZZZZV"
                                           << "<<<<<vzz"
                                           << "0000000VZZ";
}

void TstFormat::typing()
{
    QFETCH(QString, initial);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    QLineEdit led;
    FormatValidator val(&led);
    // The mask caps the text at twelve positions, and its leading '>' upper-cases letters, which
    // is how "zzzz" arrives as "ZZZZ". The validator refuses the rest: a second Z block, a second
    // V, a Z after V after Z, and letters other than Z and V.
    led.setInputMask(QStringLiteral(">NNNNNNNNNNNN"));
    led.setValidator(&val);
    led.setText(initial);
    // The cursor starts at the end, so Backspace removes the last character. Five presses turn
    // "0000000ZZZZV" into "0000000" before "vzz" is typed.
    led.setCursorPosition(int(initial.size()));
    // Each character is typed with a click of its own, so every keystroke passes the mask and the
    // validator separately.
    for (QChar c : keys) {
        if (c == u'<')
            QTest::keyClick(&led, Qt::Key_Backspace);
        else
            QTest::keyClicks(&led, QString(c));
    }
    QCOMPARE(led.text(), text);
}

QTEST_MAIN(TstFormat)
#include "tst_format.moc"
