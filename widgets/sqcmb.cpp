#include "widgets/sqcmb.h"
#include "images/images.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
