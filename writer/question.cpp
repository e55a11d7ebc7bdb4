/*
 * Builds message boxes with buttons of their own. askChoice runs a modal box and maps the clicked
 * button back to its index. OpenQuestion is a non-modal box that runs its text setter again on
 * each language change.
 */
#include "writer/question.h"

#include <QEvent>

#include <QPushButton>

int askChoice(QWidget *parent, QMessageBox::Icon icon, const QString &name, const QString &caption,
              const QString &text, const QList<Answer> &answers, int preferred, int escape)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.setObjectName(name);
    QList<QPushButton *> buttons;
    for (const Answer &a : answers)
        buttons.append(box.addButton(a.first, a.second));
    // QList::value gives null for an index outside the list, so such a preferred or escape index
    // sets no button.
    box.setDefaultButton(buttons.value(preferred));
    box.setEscapeButton(buttons.value(escape));
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    // Closing the box clicks no listed button, so indexOf gives -1, which maps to escape.
    return chosen >= 0 ? chosen : escape;
}

OpenQuestion::OpenQuestion(QWidget *parent, QMessageBox::Icon icon, const QString &name)
    : QMessageBox(icon, QString(), QString(), QMessageBox::NoButton, parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

void OpenQuestion::setTexts(std::function<void()> f)
{
    texts = std::move(f);
    // Runs at once, so the box has its texts before it is shown.
    texts();
}

void OpenQuestion::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange && texts)
        texts();
    QMessageBox::changeEvent(e);
}
