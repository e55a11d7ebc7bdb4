// The card number format and Generate (orders/cardformat.h), with any format text and range.
//
// Input: byte 0 flags (bit 0: bound the values as the window does: Start and Stop 0 up to the
// format's limit, Step 1 to 9999, Version 0 to 9); bytes 1 to 16 Start, Stop, Step and Version
// (32 bits each, least significant byte first); the rest the format text (UTF-8).
// Checks: no crash or hang; formatLimit is as many nines as the format has Z (or the largest int);
// a count above the window's cap generates nothing in the window, any other count is the number of
// items generated, and a log line comes only with none; every item is what formatCard gives for its
// number, with the same fixed texts. For a format the format field lets through (digits, one Z
// block, at most one V) with the window's bounds, every card number is a string of the format's
// length holding the format's digits, the zero-padded running number in the Z block and the version
// digit in place of the V, and the numbers strictly increase.

#include "fuzz/fuzzcheck.h"
#include "orders/cardformat.h"

#include <limits>

namespace {

// Keeps one run short: of a longer range only the first items are generated.
constexpr qint64 maxItems = 1000;

bool isZ(QChar c)
{
    return c == u'Z' || c == u'z';
}
bool isV(QChar c)
{
    return c == u'V' || c == u'v';
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits, exactly one block of Z and at most one V, in either case.
bool wellFormed(const QString &format)
{
    int blocks = 0;
    int versions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (isZ(c)) {
            if (i == 0 || !isZ(format.at(i - 1)))
                ++blocks;
        } else if (isV(c)) {
            ++versions;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return blocks == 1 && versions <= 1;
}

// The card number of a well-formed format, built character by character.
QString expectedNumber(const QString &format, qint64 number, int version)
{
    qsizetype z = 0;
    for (QChar c : format)
        z += isZ(c) ? 1 : 0;
    const QString digits = QString::number(number).rightJustified(z, u'0');
    QString text;
    bool zDone = false;
    for (QChar c : format) {
        if (isV(c)) {
            text += QString::number(version);
        } else if (!isZ(c)) {
            text += c;
        } else if (!zDone) {
            text += digits;
            zDone = true;
        }
    }
    return text;
}

void checkLimit(const QString &format, int limit)
{
    qsizetype z = 0;
    for (QChar c : format)
        z += isZ(c) ? 1 : 0;
    if (z == 0) {
        FUZZ_CHECK(limit == 0);
    } else if (z >= 10) {
        FUZZ_CHECK(limit == std::numeric_limits<int>::max());
    } else {
        FUZZ_CHECK(limit == QString(z, u'9').toInt());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const bool window = in.byte() & 1;
    const uint32_t rawStart = in.u32();
    const uint32_t rawStop = in.u32();
    const uint32_t rawStep = in.u32();
    const uint32_t rawVersion = in.u32();
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(in.rest()), qsizetype(in.left()));

    const int limit = formatLimit(format);
    checkLimit(format, limit);

    int start = int(rawStart);
    int stop = int(rawStop);
    int step = int(rawStep);
    int version = int(rawVersion);
    if (window) {
        start = int(rawStart % (uint64_t(limit) + 1));
        stop = int(rawStop % (uint64_t(limit) + 1));
        step = 1 + int(rawStep % 9999);
        version = int(rawVersion % 10);
    }

    qint64 count = generateCount(format, start, stop, step);
    FUZZ_CHECK(count >= 0);
    if (count > generateMaxCount)
        return 0; // the window refuses it
    if (count > maxItems) {
        stop = int(qint64(start) + qint64(step) * (maxItems - 1));
        count = generateCount(format, start, stop, step);
        FUZZ_CHECK(count == maxItems);
    }

    const Generated g = generateCards(format, start, stop, step, version);
    FUZZ_CHECK(g.cards.size() == count);
    // A log line says why nothing was generated; there is always one for a format without Z.
    FUZZ_CHECK(g.cards.isEmpty() || g.log.isEmpty());
    FUZZ_CHECK(formatHasZBlock(format) || !g.log.isEmpty());

    const bool strict = window && wellFormed(format);
    const bool versionFirst =
        format.indexOf(u'V', 0, Qt::CaseInsensitive) < format.indexOf(u'Z', 0, Qt::CaseInsensitive);
    const bool hasVersion = format.contains(u'V', Qt::CaseInsensitive);
    QString previous;
    for (qsizetype i = 0; i < g.cards.size(); ++i) {
        const CardTexts &card = g.cards.at(i);
        const qint64 number = start + i * qint64(step);
        FUZZ_CHECK(card == formatCard(format, number, version));
        const CardTexts &first = g.cards.first();
        FUZZ_CHECK(card.pre == first.pre && card.mid == first.mid && card.post == first.post);
        if (!strict)
            continue;
        const QString text = card.number();
        FUZZ_CHECK(text.size() == format.size());
        FUZZ_CHECK(text == expectedNumber(format, number, version));
        const QString &numberField = versionFirst ? card.fld2 : card.fld1;
        const QString &versionField = versionFirst ? card.fld1 : card.fld2;
        FUZZ_CHECK(numberField.toLongLong() == number);
        FUZZ_CHECK(versionField == (hasVersion ? QString::number(version) : QString()));
        FUZZ_CHECK(previous < text); // equal lengths: text order is number order
        previous = text;
    }
    return 0;
}
