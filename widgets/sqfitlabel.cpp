/*
 * Draws a one-line plain-text label elided on the right when it does not fit, with the whole text
 * as tool tip only while it is cut. textWidth() is the one measure behind textFits(), sizeHint()
 * and fitMinimumWidth(), and updateTip() runs after each text change and each resize so the tip
 * follows the width.
 */
#include "widgets/sqfitlabel.h"

#include <QPainter>
#include <QStyle>

SQFitLabel::SQFitLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SQFitLabel::~SQFitLabel() = default;

void SQFitLabel::setFitText(const QString &text)
{
    // The same text again changes nothing, and the tool tip is not recomputed.
    if (text == this->text())
        return;
    setText(text);
    updateTip();
}

void SQFitLabel::fitMinimumWidth(const QStringList &texts)
{
    // An empty list gives a minimum width of 0.
    int widest = 0;
    for (const QString &t : texts)
        widest = qMax(widest, textWidth(t));
    setMinimumWidth(widest);
}

int SQFitLabel::textWidth(const QString &text) const
{
    const QMargins m = contentsMargins();
    // One pixel more than the advance: the ellipsis must not appear for a text that just fits.
    return fontMetrics().horizontalAdvance(text) + 1 + m.left() + m.right() + 2 * margin();
}

bool SQFitLabel::textFits() const
{
    // For example, an advance of 99 with no margins gives 100, so the text fits at a width of 100.
    return textWidth(text()) <= width();
}

QSize SQFitLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The width asked for is never below the minimum width.
    return QSize(qMax(textWidth(text()), minimumWidth()),
                 fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
}

QSize SQFitLabel::minimumSizeHint() const
{
    return QSize(minimumWidth(), sizeHint().height());
}

void SQFitLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Elides to the width inside the contents rect and the margin.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void SQFitLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    updateTip();
}

void SQFitLabel::updateTip()
{
    setToolTip(textFits() ? QString() : text());
}
