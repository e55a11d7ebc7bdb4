#include "widgets/sqcmblog.h"
#include "images/images.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QToolTip>

SQCmbLog::SQCmbLog(QWidget *parent, QString tip, int maxLines)
    : QComboBox(parent), maxLines(maxLines), pop(this)
{
    setObjectName(QStringLiteral("SQCmbLog"));
    setEditable(false);
    pop.setObjectName(QStringLiteral("SQCmbLog::pop"));
    setToolTip(tip);
    if (parent) {
        // Blend in with the window: the parent's background colour, taken once now.
        const QBrush bg = parent->palette().brush(parent->backgroundRole());
        QPalette pal = palette();
        pal.setBrush(QPalette::Window, bg);
        pal.setBrush(QPalette::Button, bg);
        setPalette(pal);
    }
    setFocusPolicy(Qt::NoFocus);

    QAction *a = pop.addAction(QIcon(findPixmap(QStringLiteral("Minus_16x16.png"))), tr("Clear"));
    a->setData(1);
    connect(a, &QAction::triggered, this, &QComboBox::clear);
}

SQCmbLog::~SQCmbLog() = default;

QString SQCmbLog::timeStamp(const QTime &t)
{
    return t.toString(QStringLiteral("hh:mm.ss "));
}

void SQCmbLog::addLine(QString text, const char *icon, bool replace)
{
    // A replacing add keeps the newest entry even with maxLines 0, or the message would be lost.
    // A negative maxLines counts as 0; an empty log is never trimmed further.
    const int keep = replace ? qMax(maxLines, 1) : qMax(maxLines, 0);
    while (count() > keep)
        removeItem(0);

    // One entry per message: its first line that says something, the whole of it as the tool tip.
    QString whole;
    if (text.contains(u'\n') || text.contains(u'\r')) {
        whole = text.trimmed();
        text = whole.section(QRegularExpression(QStringLiteral("[\r\n]+")), 0, 0).trimmed();
    }
    const QString line = timeStamp(clock()) + text;
    const QPixmap pm = icon ? findPixmap(QString::fromLatin1(icon)) : QPixmap();

    if (replace) {
        if (count() == 0)
            return;
        if (held.isValid() && held.row() == count() - 1)
            release();
        setItemText(count() - 1, line);
        if (!pm.isNull())
            setItemIcon(count() - 1, QIcon(pm));
    } else if (pm.isNull()) {
        addItem(line);
    } else {
        addItem(QIcon(pm), line);
    }
    setItemData(count() - 1, whole.isEmpty() ? QVariant() : QVariant(whole), Qt::ToolTipRole);
    setCurrentIndex(count() - 1);
}

bool SQCmbLog::event(QEvent *e)
{
    // The closed box's tool tip: the whole message of the entry it shows, when it has one.
    if (e->type() == QEvent::ToolTip) {
        const QString whole = itemData(shownIndex(), Qt::ToolTipRole).toString();
        if (!whole.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), whole, this);
            return true;
        }
    }
    return QComboBox::event(e);
}

QString SQCmbLog::message(int index) const
{
    return itemText(index).mid(timeStamp(QTime(0, 0)).size());
}

void SQCmbLog::holdNewest()
{
    if (count() == 0)
        return;
    held = QPersistentModelIndex(model()->index(count() - 1, modelColumn(), rootModelIndex()));
    update();
}

void SQCmbLog::release()
{
    if (!held.isValid())
        return;
    held = QPersistentModelIndex();
    update();
}

int SQCmbLog::shownIndex() const
{
    return held.isValid() ? held.row() : currentIndex();
}

void SQCmbLog::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (!held.isValid())
        return;
    option->currentText = itemText(held.row());
    option->currentIcon = itemIcon(held.row());
}

void SQCmbLog::showPopup()
{
    // The operator looks at the whole log now: the closed box goes back to the newest line.
    release();
    QComboBox::showPopup();
}

void SQCmbLog::contextMenuEvent(QContextMenuEvent *e)
{
    pop.exec(e->globalPos(), pop.actions().value(0));
}

void SQCmbLog::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        if (QAction *a = pop.actions().value(0))
            a->setText(tr("Clear"));
    QComboBox::changeEvent(e);
}
