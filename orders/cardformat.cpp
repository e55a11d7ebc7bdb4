#include "orders/cardformat.h"

#include <QCoreApplication>

namespace {

// Where the Z block and the V sit in a format.
struct Layout
{
    qsizetype z = 0;  // number of Z
    qsizetype p = -1; // index of the first Z
    qsizetype v = -1; // index of the first V
};

bool isZ(QChar c)
{
    return c == u'Z' || c == u'z';
}
bool isV(QChar c)
{
    return c == u'V' || c == u'v';
}

Layout layoutOf(const QString &format)
{
    Layout l;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (isZ(c)) {
            if (l.p < 0)
                l.p = i;
            ++l.z;
        } else if (isV(c) && l.v < 0) {
            l.v = i;
        }
    }
    return l;
}

QString numberText(qint64 number, qsizetype width)
{
    if (width <= 0)
        return QString();
    // Padded to the width; a longer number is written in full.
    return QString::number(number).rightJustified(width, u'0');
}

// The fixed pieces of a format and which variable field goes where. Built once per Generate, so the
// fixed texts of all items share their storage.
struct Split
{
    QString pre, mid, post;
    bool versionFirst = false; // fld1 is the version, fld2 the number
    bool hasVersion = false;
    qsizetype width = 0;

    explicit Split(const QString &f)
    {
        const Layout l = layoutOf(f);
        width = l.z;
        hasVersion = l.v >= 0;
        if (l.p < 0) {
            // No Z block: only the fixed text and the version are left.
            if (l.v >= 0) {
                pre = f.left(l.v);
                versionFirst = true;
                post = f.mid(l.v + 1);
            } else {
                mid = f;
            }
        } else if (l.v > l.p) {
            pre = f.left(l.p);
            mid = f.mid(l.p + l.z, l.v - (l.p + l.z));
            post = f.mid(l.v + 1);
        } else if (l.v >= 0) {
            versionFirst = true;
            pre = f.left(l.v);
            mid = f.mid(l.v + 1, l.p - (l.v + 1));
            post = f.mid(l.p + l.z);
        } else {
            // No V: the (empty) version text comes first, the number second.
            versionFirst = true;
            mid = f.left(l.p);
            post = f.mid(l.p + l.z);
        }
    }

    CardTexts make(qint64 number, const QString &version) const
    {
        const QString num = numberText(number, width);
        if (versionFirst)
            return {pre, version, mid, num, post};
        return {pre, num, mid, version, post};
    }

    QString versionText(int version) const { return hasVersion ? QString::number(version) : QString(); }
};

} // namespace

CardTexts formatCard(const QString &format, qint64 number, int version)
{
    const Split s(format);
    return s.make(number, s.versionText(version));
}

CardTexts splitCard(const QString &format, const QString &number)
{
    const Split s(format);
    const qsizetype versionWidth = s.hasVersion ? 1 : 0;
    const qsizetype width = number.size() - s.pre.size() - s.mid.size() - s.post.size() - versionWidth;
    const CardTexts whole{number, QString(), QString(), QString(), QString()};
    if (s.width == 0 || width < s.width)
        return whole;
    // The pieces in the order they stand in the number.
    const qsizetype firstWidth = s.versionFirst ? versionWidth : width;
    const qsizetype secondWidth = s.versionFirst ? width : versionWidth;
    qsizetype at = 0;
    const auto take = [&](qsizetype n) {
        const QString piece = number.mid(at, n);
        at += n;
        return piece;
    };
    CardTexts t;
    t.pre = take(s.pre.size());
    t.fld1 = take(firstWidth);
    t.mid = take(s.mid.size());
    t.fld2 = take(secondWidth);
    t.post = take(s.post.size());
    if (t.pre != s.pre || t.mid != s.mid || t.post != s.post)
        return whole;
    return t;
}

bool formatHasZBlock(const QString &format)
{
    return layoutOf(format).p >= 0;
}

qint64 generateCount(const QString &format, int start, int stop, int step)
{
    if (step < 1 || stop < start || !formatHasZBlock(format))
        return 0;
    return (qint64(stop) - qint64(start)) / step + 1;
}

Generated generateCards(const QString &format, int start, int stop, int step, int version)
{
    Generated g;
    if (!formatHasZBlock(format)) {
        g.log = QCoreApplication::translate("Main", "format needs a Z block");
        return g;
    }
    if (stop < start) {
        g.log = QCoreApplication::translate("Main", "Stop is below Start, nothing generated");
        return g;
    }
    if (step < 1)
        return g;
    const Split s(format);
    const QString vers = s.versionText(version);
    g.cards.reserve(qMin<qint64>(generateCount(format, start, stop, step), 1 << 20));
    // 64 bits, so that a Stop near the largest int ends the loop instead of wrapping around.
    for (qint64 k = start; k <= stop; k += step)
        g.cards.append(s.make(k, vers));
    return g;
}

int formatLimit(const QString &format, int largest)
{
    const qsizetype z = layoutOf(format).z;
    qint64 m = 0;
    for (qsizetype i = 0; i < z; ++i) {
        m = m * 10 + 9;
        if (m >= largest)
            return largest;
    }
    return int(m);
}
