#include "writer/keyboardsteering.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolTip>

#include <algorithm>

KeyboardSteering::KeyboardSteering(QWidget *window) : QObject(window), window(window)
{
}

KeyboardSteering::~KeyboardSteering() = default;

void KeyboardSteering::bind(QAbstractButton &button, const QKeySequence &key)
{
    // A shortcut of the window's own, not the button's: a button drops its shortcut whenever its text
    // is set (Start/Stop). A field that uses the key itself (Delete while typing) keeps it.
    auto *shortcut = new QShortcut(key, window);
    connect(shortcut, &QShortcut::activated, &button, [&button] {
        if (button.isEnabled())
            button.animateClick();
    });
    showKey(button, key);
}

void KeyboardSteering::clickOnReturn(QAbstractButton &button, const QList<QWidget *> &fields)
{
    for (QWidget *field : fields) {
        onReturn.insert(field, &button);
        field->installEventFilter(this);
    }
    showKey(button, QKeySequence(Qt::Key_Return));
}

void KeyboardSteering::showKey(QAbstractButton &button, const QKeySequence &key)
{
    if (!keys.contains(&button))
        button.installEventFilter(this);
    keys.insert(&button, key);
}

QString KeyboardSteering::shownTip(const QAbstractButton &button) const
{
    const auto it = keys.constFind(&button);
    if (it == keys.cend())
        return button.toolTip();
    return button.toolTip() + QStringLiteral(" (") + it->toString(QKeySequence::NativeText)
           + QLatin1Char(')');
}

void KeyboardSteering::menuKeys(QMenuBar *bar)
{
    qDeleteAll(menuShortcuts);
    menuShortcuts.clear();
    if (!bar)
        return;
    // Each menu its own letter: the first of its title that no menu before it took (two menus on one
    // key would leave the key doing nothing).
    QString taken;
    const QList<QAction *> titles = bar->actions();
    for (QAction *title : titles) {
        const QString text = title->text().toUpper();
        const auto letter = std::find_if(text.cbegin(), text.cend(),
                                         [&](QChar c) { return c.isLetterOrNumber() && !taken.contains(c); });
        if (letter == text.cend())
            continue;
        taken += *letter;
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + *letter), window);
        connect(shortcut, &QShortcut::activated, bar, [bar, title] { bar->setActiveAction(title); });
        menuShortcuts.append(shortcut);
    }
}

bool KeyboardSteering::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::ToolTip && keys.contains(watched)) {
        auto *button = static_cast<QAbstractButton *>(watched);
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), shownTip(*button), button);
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        QAbstractButton *button = onReturn.value(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The value typed into a spin box counts before the button acts on it.
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
                spin->interpretText();
            if (button->isEnabled())
                button->click();
        }
    }
    return QObject::eventFilter(watched, e);
}
