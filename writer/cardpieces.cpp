/*
 * Keeps a card number as one string plus the four offsets where its first four pieces end. Every
 * piece and every rendering is derived from those offsets; the pieces are not stored apart.
 */
#include "writer/cardpieces.h"

#include "orders/cardformat.h"

#include <QTextCharFormat>

namespace {

// Built once on first use and shared by every render() call.
const QTextCharFormat &boldFormat()
{
    static const QTextCharFormat f = [] {
        QTextCharFormat c;
        c.setFontWeight(QFont::Bold);
        return c;
    }();
    return f;
}

const QTextCharFormat &boldBlueFormat()
{
    static const QTextCharFormat f = [] {
        QTextCharFormat c;
        c.setFontWeight(QFont::Bold);
        c.setForeground(QColor(0x00, 0x00, 0xFF));
        return c;
    }();
    return f;
}

// What the markup puts before each piece; after the last piece it adds nothing.
const char *const markupBefore[] = {"<center>", " <font color=#0000FF><b>", "</b></font> ", " <b>", "</b> "};

} // namespace

CardPieces::CardPieces(const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
                       const QString &post)
{
    QString n;
    n.reserve(pre.size() + fld1.size() + mid.size() + fld2.size() + post.size());
    const QString *parts[4] = {&pre, &fld1, &mid, &fld2};
    for (int i = 0; i < 4; ++i) {
        n += *parts[i];
        // Example: pre 0000000, fld1 0001, mid empty, fld2 2 and post empty give num 000000000012
        // and ends {7, 11, 11, 12}.
        ends[i] = quint32(n.size());
    }
    n += post;
    num = std::move(n);
}

CardPieces::CardPieces(const CardTexts &t) : CardPieces(t.pre, t.fld1, t.mid, t.fld2, t.post)
{
}

QStringView CardPieces::piece(Piece which) const
{
    // With those ends, Fld2 is num[11, 12), which is 2, and Post is num[12, 12), the empty string.
    const qsizetype from = which == Pre ? 0 : ends[which - 1];
    const qsizetype to = which == Post ? num.size() : ends[which];
    return QStringView(num).sliced(from, to - from);
}

QString CardPieces::render(Rendering how, QList<QTextLayout::FormatRange> *formats) const
{
    QString s;
    s.reserve(num.size() + (how == Rendering::Markup ? 64 : 4));
    for (int p = Pre; p <= Post; ++p) {
        const QStringView text = piece(Piece(p));
        switch (how) {
        case Rendering::Cell:
            if (text.isEmpty())
                continue;
            if (!s.isEmpty())
                s += u' ';
            // Ranges are appended to what formats already holds and start at the piece's offset in
            // s; the example yields 0000000 0001 2 with fld1 at 8, length 4, and fld2 at 13,
            // length 1.
            if (formats && (p == Fld1 || p == Fld2))
                formats->append(
                    {int(s.size()), int(text.size()), p == Fld1 ? boldBlueFormat() : boldFormat()});
            break;
        case Rendering::Log:
            if (p != Pre)
                s += u' ';
            break;
        case Rendering::Markup:
            s += QLatin1String(markupBefore[p]);
            break;
        }
        s += text;
    }
    return s;
}
