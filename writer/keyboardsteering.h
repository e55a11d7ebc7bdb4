#pragma once
// Keys for the window's buttons and menus, for an operator who works from the keyboard:
//  - bind(): a key that clicks a button while the button is enabled (Delete, F5, F6); the button's
//    tool tip shows the key after the tool tip's own text, which itself stays as it is;
//  - clickOnReturn(): Return or Enter in a field clicks a button (Generate) while it is enabled; a spin
//    box takes what was typed into it first; the key is shown in that button's tool tip as well;
//  - menuKeys(): Alt and the first letter of each menu title opens that menu (titles carry no
//    mnemonic marks; where an earlier menu took that letter, the title's next free one); call it
//    again when the titles change language.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>

class QAbstractButton;
class QMenuBar;
class QShortcut;
class QWidget;

class KeyboardSteering : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardSteering(QWidget *window);
    ~KeyboardSteering() override;

    void bind(QAbstractButton &button, const QKeySequence &key);
    void clickOnReturn(QAbstractButton &button, const QList<QWidget *> &fields);
    void menuKeys(QMenuBar *bar);

    // The tool tip `button` shows: its own text, then its key in brackets.
    QString shownTip(const QAbstractButton &button) const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showKey(QAbstractButton &button, const QKeySequence &key);

    QWidget *window;
    QHash<const QObject *, QKeySequence> keys;          // button -> the key shown in its tool tip
    QHash<const QObject *, QAbstractButton *> onReturn; // field -> the button Return clicks
    QList<QShortcut *> menuShortcuts;
};
