/*
 * Shows a line edit's text elided while the field lacks focus. shownText() picks either the whole
 * text or one elided to fit textArea(), and paintEvent draws only the elided form itself, leaving
 * every other case to QLineEdit.
 */
#include "widgets/sqelidededit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The room a line edit leaves on either side of its text.
constexpr int sideMargin = 2;
} // namespace

SQElidedEdit::SQElidedEdit(QWidget *parent) : QLineEdit(parent)
{
}

void SQElidedEdit::setElideMode(Qt::TextElideMode m)
{
    mode = m;
    // Repaints so the new mode shows at once.
    update();
}

QRect SQElidedEdit::textArea() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    // Takes the style's contents rectangle, removes the text margins, then sideMargin on the left
    // and the right.
    return contents.marginsRemoved(textMargins()).adjusted(sideMargin, 0, -sideMargin, 0);
}

QString SQElidedEdit::shownText() const
{
    // With the focus, with no elision, or with a non-Normal echo mode, the text is shown whole.
    if (mode == Qt::ElideNone || hasFocus() || echoMode() != QLineEdit::Normal)
        return text();
    return fontMetrics().elidedText(text(), mode, textArea().width());
}

void SQElidedEdit::paintEvent(QPaintEvent *e)
{
    const QString shown = shownText();
    // The whole text is painted by QLineEdit, with its scrolling, cursor and selection.
    if (shown == text()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The panel is drawn first so the elided text sits on the usual field background.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
