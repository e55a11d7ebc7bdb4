#pragma once
// A card number in its five pieces pre, fld1, mid, fld2 and post (fld1 and fld2 are the variable
// fields, pre, mid and post the fixed text around them). The number is kept once, with the borders of
// its pieces, so that a list of several hundred thousand numbers stays small.
//
// A card list item hands its pieces out under CardPieces::Role (column 0); the list's cell delegate
// paints from them. render() is the one place that turns the pieces into text: the visible text of
// the card cell with its bold and blue stretches, the card's part of the log line, and the markup the
// cell stands for.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QTextLayout>
#include <QtGlobal>

struct CardTexts;

class CardPieces
{
public:
    // The item data role under which a card list item hands out its pieces.
    static constexpr int Role = Qt::UserRole + 1;

    enum Piece { Pre, Fld1, Mid, Fld2, Post };

    enum class Rendering {
        // The card cell's visible text: the non-empty pieces joined by single blanks, as the markup's
        // blanks collapse when it is rendered ("0000000 0001 2"); formats: fld1 bold blue, fld2 bold.
        Cell,
        // The pieces as the log writes them, one blank between each two, empty ones included
        // ("0000000 0001  2 ").
        Log,
        // The rich text the card cell stands for: "<center>" pre " <font color=#0000FF><b>" fld1
        // "</b></font> " mid " <b>" fld2 "</b> " post.
        Markup,
    };

    CardPieces() = default;
    CardPieces(const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
               const QString &post);
    explicit CardPieces(const CardTexts &texts);

    // The card number: the five pieces one after the other.
    const QString &number() const { return num; }
    QStringView piece(Piece which) const;

    // The pieces rendered as `how` says. With `formats` (Cell only), the bold and blue stretches of the
    // returned text are appended there.
    QString render(Rendering how, QList<QTextLayout::FormatRange> *formats = nullptr) const;

private:
    QString num;
    quint32 ends[4] = {}; // where pre, fld1, mid and fld2 end in num
};

Q_DECLARE_METATYPE(CardPieces)
