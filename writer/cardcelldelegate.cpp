/*
 * Paints one cell at a time in a fixed order: background, then icon, then text, all clipped to the
 * cell between a painter save and restore. The option's state flags choose the colour groups.
 * Whether the index yields a CardPieces value under CardPieces::Role chooses between the card text
 * with its format ranges and the plain display text; it also sets the alignment and the colour
 * group the text takes.
 */
#include "writer/cardcelldelegate.h"

#include "writer/cardpieces.h"

#include <QIcon>
#include <QPainter>
#include <QTextLayout>

CardCellDelegate::CardCellDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

CardCellDelegate::~CardCellDelegate() = default;

void CardCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (!painter)
        return;
    const bool enabled = option.state & QStyle::State_Enabled;
    const QPalette::ColorGroup live =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    // Example: a disabled list in an active window gives live = Active and cg = Disabled, and a
    // selected row still fills with the Active highlight.
    const QPalette::ColorGroup cg = enabled ? live : QPalette::Disabled;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    const QVariant pieces = index.data(CardPieces::Role);
    const bool card = pieces.metaType() == QMetaType::fromType<CardPieces>();
    // The list is disabled while a pass runs: the card at hand keeps its live highlight and the statuses
    // their colours, so both read as before; only the card numbers grey.
    const QPalette::ColorGroup textGroup = card ? cg : live;

    painter->save();
    painter->setClipRect(r);
    painter->fillRect(
        r, option.palette.color(selected ? live : cg, selected ? QPalette::Highlight : QPalette::Base));

    // The icon, unscaled, at the cell's top left.
    int iconWidth = 0;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes();
        // An icon that lists sizes is drawn at the first of them; only an icon that lists none
        // falls back to the view's decoration size.
        const QPixmap pm = icon.pixmap(sizes.isEmpty() ? option.decorationSize : sizes.first());
        if (!pm.isNull()) {
            painter->drawPixmap(r.topLeft(), pm);
            iconWidth = int(pm.deviceIndependentSize().width());
        }
    }

    QList<QTextLayout::FormatRange> formats;
    const QString text = card
                             ? qvariant_cast<CardPieces>(pieces).render(CardPieces::Rendering::Cell, &formats)
                             : index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        QTextLayout layout(text, option.font, painter->device());
        QTextOption to(card ? Qt::AlignHCenter : Qt::AlignLeft | Qt::AlignTop);
        to.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(to);
        layout.setFormats(formats);
        const qreal width = qMax(0, r.width() - iconWidth);
        qreal y = 0;
        layout.beginLayout();
        // Lines below the cell are never seen; stop laying out there.
        while (y < r.height()) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        painter->setPen(option.palette.color(textGroup, QPalette::Text));
        // Line positions are relative to the layout, so the whole layout is drawn offset by the
        // cell's origin plus the icon width.
        layout.draw(painter, QPointF(r.x() + iconWidth, r.y()));
    }
    painter->restore();
}
