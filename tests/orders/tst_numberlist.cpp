/*
 * Feeds NumberList::read byte arrays laid out like customers' number lists and checks which
 * numbers it takes and which lines it refuses. Each taken number is expected as 12 decimal digits
 * with leading zeros, whatever form the file used. describe turns refusals into strings using
 * reasonName's fixed English names. One QStringList comparison then checks line, reason, earlier
 * line and value together. source writes a real file to check readFile's name, hash and line
 * count, then reads the same bytes through an open device, and finally reads a missing file.
 */
#include <QtTest>

#include "orders/numberlist.h"

// Customers' number lists, small files of every layout and fault: the numbers taken and the lines
// refused, compared by line, reason and value (not the translated reason texts).

namespace {

using Reason = NumberList::Reason;

// Fixed names per Reason, so the tests do not depend on the translated text from reasonText.
QString reasonName(Reason reason)
{
    switch (reason) {
    case Reason::Empty:
        return QStringLiteral("empty");
    case Reason::NotANumber:
        return QStringLiteral("not a number");
    case Reason::TooLong:
        return QStringLiteral("too long");
    case Reason::TooBig:
        return QStringLiteral("too big");
    case Reason::Duplicate:
        return QStringLiteral("duplicate");
    case Reason::Ambiguous:
        return QStringLiteral("ambiguous");
    }
    // Reached only for a value outside the named enumerators.
    return QStringLiteral("?");
}

// One refused line as the comparisons show it: "4: duplicate of 1 '0x3039'".
QString describe(qint64 line, Reason reason, const QString &value, qint64 firstLine)
{
    QString d = QString::number(line) + QStringLiteral(": ") + reasonName(reason);
    // Only duplicates carry an earlier line; 0 adds nothing, while 1 adds " of 1".
    if (firstLine != 0)
        d += QStringLiteral(" of ") + QString::number(firstLine);
    return d + QStringLiteral(" '") + value + u'\'';
}

// One refusal as a data row writes it; firstLine defaults to 0, so only duplicate rows name it.
struct Expected
{
    qint64 line;
    Reason reason;
    const char *value;
    qint64 firstLine = 0;
};

// Keeps the given order, which must match the order of r.refused for the list comparison to pass.
QStringList refusals(std::initializer_list<Expected> expected)
{
    QStringList out;
    for (const Expected &e : expected)
        out << describe(e.line, e.reason, QString::fromUtf8(e.value), e.firstLine);
    return out;
}

} // namespace

class TstNumberList : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("column"); // --column; 0 for none
        QTest::addColumn<bool>("hex");   // the hex option
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("refused");

        // 12345 is expected as 000000012345, the 12-digit form every taken number has.
        const QString n12345 = QStringLiteral("000000012345");
        const QString n67890 = QStringLiteral("000000067890");
        const QString largest = QStringLiteral("999999999999");
        const Reason notANumber = Reason::NotANumber;

        // The value 0 is taken as 000000000000, not skipped as empty.
        QTest::newRow("one column") << QByteArray("12345\n999999999999\n0\n") << 0 << false
                                    << QStringList{n12345, largest, "000000000000"} << QStringList();
        // The BOM and the header word Number are not values, and 67890 is read though no line end
        // follows it.
        QTest::newRow("BOM, CR LF, header, no last line end")
            << QByteArray("\xEF\xBB\xBFNumber\r\n12345\r\n67890") << 0 << false << QStringList{n12345, n67890}
            << QStringList();
        // The header Card picks the second field; the quoted "a;b" does not split the third, and
        // the spaces around 67890 are trimmed.
        QTest::newRow("semicolons, header card, quoted separator elsewhere")
            << QByteArray("Name;Card;Note\r\nDoe;12345;\"a;b\"\r\nRoe; 67890 ;x\r\n") << 0 << false
            << QStringList{n12345, n67890} << QStringList();
        QTest::newRow("tabs, no header: the column of numbers")
            << QByteArray("Doe\t12345\nRoe\t67890\n") << 0 << false << QStringList{n12345, n67890}
            << QStringList();
        // The quoted comma in "Doe, John" does not split the field; the header ID picks column 2,
        // and spaces inside quotes are trimmed.
        QTest::newRow("commas, quoted values")
            << QByteArray("name,ID\n\"Doe, John\",\"12345\"\nRoe,\" 67890 \"\n") << 0 << false
            << QStringList{n12345, n67890} << QStringList();
        // A header EM makes the column hexadecimal: 0000003039 is 0x3039 = 12345.
        QTest::newRow("hex by header em") << QByteArray("Name,EM\r\nDoe,0000003039\r\nRoe,E8D4A50FFF\r\n")
                                          << 0 << false << QStringList{n12345, largest} << QStringList();
        QTest::newRow("hex by 0x") << QByteArray("0x3039\n0XE8D4A50FFF\n") << 0 << false
                                   << QStringList{n12345, largest} << QStringList();
        // Lower case counts as hex too: 0xABCDE = 703710.
        QTest::newRow("hex by a letter A-F") << QByteArray("E8D4A50FFF\n00000abcde\n") << 0 << false
                                             << QStringList{largest, "000000703710"} << QStringList();
        // Bare IDs, some without letters: those could be decimal numbers too, and are not guessed at.
        QTest::newRow("bare IDs with and without letters")
            << QByteArray("E8D4A50FFF\n0012345678\n123456789012\n0x3039\n") << 0 << false
            << QStringList{largest, "123456789012", n12345}
            << refusals({{2, Reason::Ambiguous, "0012345678"}});
        // Under a header hex, 0000003039 is read as hex without the Ambiguous refusal that the
        // bare 0012345678 gets above.
        QTest::newRow("bare IDs in a column headed hex")
            << QByteArray("hex\nE8D4A50FFF\n0000003039\n") << 0 << false << QStringList{largest, n12345}
            << QStringList();
        // With the option every value is hex, even 12345, which gives 0x12345 = 74565.
        QTest::newRow("hex by the option") << QByteArray("3039\n12345\n") << 0 << true
                                           << QStringList{n12345, "000000074565"} << QStringList();
        // A short value with leading zeros is decimal: 0012 is 12.
        QTest::newRow("leading zeros") << QByteArray("000000012345\n0012\n") << 0 << false
                                       << QStringList{n12345, "000000000012"} << QStringList();
        QTest::newRow("blank lines skipped, yet counted")
            << QByteArray("\n12345\n\n  \r\n;;\n67890\nx1\n") << 0 << false << QStringList{n12345, n67890}
            << refusals({{7, notANumber, "x1"}});
        // A bad first value is no header; letters short of an ID's 10 digits are a mistyped number.
        QTest::newRow("letters")
            << QByteArray("12x45\n12345\nabc\n12 345\n") << 0 << false << QStringList{n12345}
            << refusals({{1, notANumber, "12x45"}, {3, notANumber, "abc"}, {4, notANumber, "12 345"}});
        // 12 decimal digits are the most taken; 13 digits, 11 hex digits after 0x and an
        // 11-character bare ID are too long.
        QTest::newRow("too long") << QByteArray("1234567890123\n123456789012\n0x10000000000\nE8D4A50FFF0\n")
                                  << 0 << false << QStringList{"123456789012"}
                                  << refusals({{1, Reason::TooLong, "1234567890123"},
                                               {3, Reason::TooLong, "0x10000000000"},
                                               {4, Reason::TooLong, "E8D4A50FFF0"}});
        // E8D4A51000 is one more than 999999999999, so it is too big rather than too long.
        QTest::newRow("hex above E8D4A50FFF")
            << QByteArray("E8D4A50FFF\nE8D4A51000\n0xFFFFFFFFFF\n") << 0 << false << QStringList{largest}
            << refusals({{2, Reason::TooBig, "E8D4A51000"}, {3, Reason::TooBig, "0xFFFFFFFFFF"}});
        QTest::newRow("duplicates, also in other forms")
            << QByteArray("12345\n67890\n000000012345\n0x3039\n67890\n") << 0 << false
            << QStringList{n12345, n67890}
            << refusals({{3, Reason::Duplicate, "000000012345", 1},
                         {4, Reason::Duplicate, "0x3039", 1},
                         {5, Reason::Duplicate, "67890", 2}});
        // A repeat directly after its number is refused too.
        QTest::newRow("a repeat right after its number")
            << QByteArray("12345\n000000012345\n67890\n") << 0 << false << QStringList{n12345, n67890}
            << refusals({{2, Reason::Duplicate, "000000012345", 1}});
        // The header number picks column 2; "Doe;" has an empty second field and "Poe" has none,
        // and both are refused as Empty with an empty value.
        QTest::newRow("empty values")
            << QByteArray("name;number\nDoe;\nRoe;12345\nPoe\n") << 0 << false << QStringList{n12345}
            << refusals({{2, Reason::Empty, ""}, {4, Reason::Empty, ""}});
        // A header of names the list does not know: the first column of numbers, or the one given.
        const QByteArray indexed("Nr;Karte\n1;12345\n2;67890\n");
        // Neither Nr nor Karte is a known name, so the index column, the first column of numbers,
        // is taken.
        QTest::newRow("an index column comes first")
            << indexed << 0 << false << QStringList{"000000000001", "000000000002"} << QStringList();
        // 2 picks the Karte column, so column numbers count from 1.
        QTest::newRow("--column") << indexed << 2 << false << QStringList{n12345, n67890} << QStringList();
        // A header em under a given column still makes that column hex.
        QTest::newRow("--column headed em")
            << QByteArray("Nr;em\n1;0000003039\n") << 2 << false << QStringList{n12345} << QStringList();
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, column);
        QFETCH(bool, hex);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, refused);
        NumberList::Options options;
        options.column = column;
        options.hex = hex;
        const NumberList::Result r = NumberList::read(file, QStringLiteral("list"), options);
        // No row may produce an error; faulty lines only become refusals.
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.numbers, numbers);
        QStringList got;
        // Refusals are compared in order, and each must also have a non-empty reason text.
        for (const NumberList::Refused &f : r.refused) {
            got << describe(f.line, f.reason, f.value, f.firstLine);
            QVERIFY(!f.reasonText().isEmpty());
        }
        QCOMPARE(got, refused);
    }

    // The source of a file: its name, the SHA-256 of its bytes (BOM included; worked out with sha256sum)
    // and its lines, the blank one and the last one without a line end counted.
    void source()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The empty third line and the unterminated 67890 make four lines, though only two numbers
        // are taken.
        f.write("\xEF\xBB\xBF"
                "card\r\n12345\r\n\r\n67890");
        // Closed so that the written bytes are on disk before readFile opens the path.
        f.close();

        const NumberList::Result r = NumberList::readFile(path, {});
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.source.fileName, QStringLiteral("list.csv"));
        QCOMPARE(r.source.sha256,
                 QByteArray("156c687ae023947d313c102aed422bc65396771cf21c18e3d00634c8cda99f87"));
        QCOMPARE(r.source.lines, 4);
        QCOMPARE(r.numbers, (QStringList{"000000012345", "000000067890"}));

        // The same bytes from an open device, as from standard input.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The device was just reopened, so reading starts at the BOM and must hash and count
        // exactly as the file read did.
        const NumberList::Result fromDevice = NumberList::read(f, QStringLiteral("-"), {});
        QCOMPARE(fromDevice.source.sha256, r.source.sha256);
        QCOMPARE(fromDevice.source.lines, r.source.lines);
        QCOMPARE(fromDevice.numbers, r.numbers);

        // A missing file gives an error text and no numbers, not a test failure inside read.
        const NumberList::Result missing = NumberList::readFile(dir.filePath(QStringLiteral("none.csv")), {});
        QVERIFY(!missing.error.isEmpty());
        QVERIFY(missing.numbers.isEmpty());
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstNumberList)
#include "tst_numberlist.moc"
