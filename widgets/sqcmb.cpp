#include "widgets/sqcmb.h"
#include "images/images.h"
#include "widgets/sqelidededit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

SQCmb::SQCmb(QWidget *parent, QString texts, QString icons, QString tip, bool rw)
    : QComboBox(parent), pop(this)
{
    setObjectName(QStringLiteral("SQCmb"));
    setEditable(rw);
    pop.setObjectName(QStringLiteral("SQCmb::pop"));
    setMinimumWidth(100);
    // An editable box completes typed text from the list (Qt's default completer for editable boxes).
    // Typed values are added by keyReleaseEvent, not by the combo box itself.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setItems(texts, icons, tip);
    // The edit field keeps the key releases it gets; Return and Enter are taken from it here.
    if (lineEdit())
        lineEdit()->installEventFilter(this);
    // A new text may need more room.
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateGeometry(); });

    QAction *a = pop.addAction(QIcon(findPixmap(QStringLiteral("Minus_12x12.png"))), tr("Delete current"));
    a->setData(1);
    connect(a, &QAction::triggered, this, &SQCmb::delCurrent);
    a = pop.addAction(QIcon(findPixmap(QStringLiteral("Minus_16x16.png"))), tr("Delete all"));
    a->setData(2);
    connect(a, &QAction::triggered, this, &QComboBox::clear);
}

SQCmb::~SQCmb() = default;

void SQCmb::setItems(QString texts, QString icons, QString tip)
{
    clear();
    for (int i = 0;; ++i) {
        const QString text = texts.section(QLatin1Char(';'), i, i);
        if (text.isEmpty())
            break;
        const QString icon = icons.section(QLatin1Char(';'), i, i);
        const QPixmap pm = icon.isEmpty() ? QPixmap() : findPixmap(icon);
        if (pm.isNull())
            addItem(text);
        else
            addItem(QIcon(pm), text);
    }
    // The tip is kept as the widget's tool tip, but event() shows it only inside tipRect().
    setToolTip(tip);
}

QSize SQCmb::sizeHint() const
{
    QSize hint = QComboBox::sizeHint();
    if (isEditable())
        hint.setWidth(qMax(hint.width(), widthFor(currentText().left(maxFitChars))));
    return hint;
}

int SQCmb::widthFor(const QString &text) const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    int width = fontMetrics().horizontalAdvance(text);
    if (!opt.currentIcon.isNull())
        width += iconSize().width() + 4;
    return style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(width, fontMetrics().height()), this)
        .width();
}

void SQCmb::showPopup()
{
    emit popupAboutToShow();
    QAbstractItemView *list = view();
    int width = list->sizeHintForColumn(modelColumn()) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}

void SQCmb::setElideMode(Qt::TextElideMode mode)
{
    if (!isEditable())
        return;
    auto *edit = qobject_cast<SQElidedEdit *>(lineEdit());
    if (!edit) {
        // The new field takes the old one's place (and text), and its keys and tips come here as before.
        const QString text = currentText();
        edit = new SQElidedEdit(this);
        setLineEdit(edit);
        edit->installEventFilter(this);
        setEditText(text);
    }
    edit->setElideMode(mode);
}

void SQCmb::delCurrent()
{
    if (count() > 0 && currentIndex() >= 0)
        removeItem(currentIndex());
}

bool SQCmb::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (tipRect().contains(he->pos()) && !toolTip().isEmpty())
            QToolTip::showText(he->globalPos(), toolTip(), this, tipRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QComboBox::event(e);
}

bool SQCmb::eventFilter(QObject *watched, QEvent *e)
{
    // A text cut off in the field shows whole as the field's tool tip (elsewhere the corner's applies).
    if (watched == lineEdit() && e->type() == QEvent::ToolTip) {
        const QLineEdit *edit = lineEdit();
        // The field keeps a small margin on either side of its text.
        if (edit->fontMetrics().horizontalAdvance(edit->text()) > edit->contentsRect().width() - 4) {
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), edit->text(), lineEdit());
            return true;
        }
    }
    if (watched == lineEdit() && e->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            keyReleaseEvent(ke);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void SQCmb::keyReleaseEvent(QKeyEvent *e)
{
    // Only Return and Enter do something; every other release is swallowed.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return;
    const QString text = currentText();
    // An empty field is no value; an entry that begins with the text (case ignored) counts as present.
    if (!text.isEmpty() && findText(text, Qt::MatchStartsWith) < 0) {
        // Appending must not move the current entry or rewrite the edit field.
        const int cur = currentIndex();
        addItem(text);
        if (cur >= 0 && currentIndex() != cur)
            setCurrentIndex(cur);
        if (isEditable() && currentText() != text)
            setEditText(text);
    }
    e->accept();
}

void SQCmb::contextMenuEvent(QContextMenuEvent *e)
{
    pop.exec(e->globalPos(), pop.actions().value(0));
}

void SQCmb::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        const QList<QAction *> items = pop.actions();
        if (items.size() >= 2) {
            items.at(0)->setText(tr("Delete current"));
            items.at(1)->setText(tr("Delete all"));
        }
    }
    QComboBox::changeEvent(e);
}
