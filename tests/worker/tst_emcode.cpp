/*
 * Tests EmCode, which packs the low 40 bits of a number into a 64-bit frame, shows it as two
 * 32-bit pages in hex, and checks frames when decoding them back. The tests check fixed page
 * values for known numbers and round trips through both decode and decodePages. They also check
 * that every single flipped bit and several malformed frames are rejected with the output left
 * unchanged, and that append stops at 64 bits.
 */
#include <QtTest>
#include "worker/emcode.h"

class TstEmCode : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<quint64>("number");
        QTest::addColumn<QByteArray>("page4");
        QTest::addColumn<QByteArray>("page5");
        // Known pages per number, as eight upper-case hex digits; the same values appear as P4 and
        // P5 in the worker tests.
        QTest::newRow("0") << quint64(0) << QByteArray("FF800000") << QByteArray("00000000");
        QTest::newRow("12345") << quint64(12345) << QByteArray("FF800000") << QByteArray("00601A52");
        QTest::newRow("999999999999")
            << quint64(999999999999ULL) << QByteArray("FFF63B4D") << QByteArray("140F7BDE");
        // Only the low 40 bits are encoded.
        QTest::newRow("bits above 40 dropped")
            << (quint64(0xABCD) << 40 | 12345) << QByteArray("FF800000") << QByteArray("00601A52");
    }
    void pages()
    {
        QFETCH(quint64, number);
        QFETCH(QByteArray, page4);
        QFETCH(QByteArray, page5);
        const EmCode code(number);
        // A constructed code always holds a full frame of 64 bits.
        QCOMPARE(code.count, 64);
        QCOMPARE(code.pageHex(0), page4);
        QCOMPARE(code.pageHex(1), page5);
        // Only pages 0 and 1 exist; any other index gives an empty array.
        QVERIFY(code.pageHex(2).isEmpty());
        QVERIFY(code.pageHex(-1).isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<quint64>("number");
        // Edge values: zero, one, all 40 bits set, only the top bit, and alternating bits.
        for (quint64 n : {quint64(0), quint64(1), quint64(12345), quint64(0xA1B2C3), quint64(999999999999ULL),
                          quint64(0x8000000000ULL), quint64(0xFFFFFFFFFFULL), quint64(0x5555555555ULL)})
            QTest::addRow("%llx", static_cast<unsigned long long>(n)) << n;
    }
    void roundTrip()
    {
        QFETCH(quint64, number);
        const EmCode code(number);
        // Preset to all ones, so a decode that wrote nothing cannot pass for the number 0.
        uint64_t id = ~uint64_t(0);
        QVERIFY(EmCode::decode(code.bytes, &id));
        QCOMPARE(quint64(id), number);
        id = ~uint64_t(0);
        // The hex pages are parsed back to integers, so decodePages is checked against the same
        // frame that decode read from bytes.
        QVERIFY(EmCode::decodePages(code.pageHex(0).toUInt(nullptr, 16), code.pageHex(1).toUInt(nullptr, 16),
                                    &id));
        QCOMPARE(quint64(id), number);
    }

    // Every single flipped bit breaks a header bit, a row or column parity or the stop bit.
    void everySingleBitErrorRejected()
    {
        for (quint64 number :
             {quint64(0), quint64(12345), quint64(999999999999ULL), quint64(0xFFFFFFFFFFULL)}) {
            const EmCode good(number);
            for (int bit = 0; bit < 64; ++bit) {
                uint8_t frame[8];
                memcpy(frame, good.bytes, 8);
                // Bits are numbered from the high bit of byte 0: bit 9 flips mask 0x40 of byte 1.
                frame[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
                uint64_t id = 42;
                QVERIFY2(!EmCode::decode(frame, &id),
                         qPrintable(QString("number %1 bit %2").arg(number).arg(bit)));
                // A rejected frame leaves the output untouched.
                QCOMPARE(id, uint64_t(42));
            }
        }
    }

    void invalidFramesRejected_data()
    {
        QTest::addColumn<quint32>("page4");
        QTest::addColumn<quint32>("page5");
        QTest::newRow("blank") << 0u << 0u;
        QTest::newRow("all ones") << 0xFFFFFFFFu << 0xFFFFFFFFu;
        // A valid first page followed by an invalid second page.
        QTest::newRow("header only") << 0xFF800000u << 0x00000001u;
        // Two flips in one row keep its parity; the column parity still catches them.
        QTest::newRow("double flip in a row") << (0xFF800000u ^ 0x00600000u) << 0x00601A52u;
        // Pages swapped.
        QTest::newRow("swapped pages") << 0x00601A52u << 0xFF800000u;
    }
    void invalidFramesRejected()
    {
        QFETCH(quint32, page4);
        QFETCH(quint32, page5);
        // A sentinel that must survive every rejection.
        uint64_t id = 7;
        QVERIFY(!EmCode::decodePages(page4, page5, &id));
        QCOMPARE(id, uint64_t(7));
    }

    void appendStopsAtSixtyFourBits()
    {
        EmCode code;
        // Alternating bits starting with a one give 1010 in every nibble, so each page reads
        // AAAAAAAA.
        for (int i = 0; i < 64; ++i)
            code.append(i % 2 == 0);
        QCOMPARE(code.pageHex(0), QByteArray("AAAAAAAA"));
        // Bits appended past the 64th are dropped: count stays 64 and page 1 keeps its value.
        code.append(false);
        code.append(false);
        QCOMPARE(code.count, 64);
        QCOMPARE(code.pageHex(1), QByteArray("AAAAAAAA"));
    }
};

QTEST_GUILESS_MAIN(TstEmCode)
#include "tst_emcode.moc"
