#pragma once
#include <QComboBox>
#include <QMenu>
#include <QString>

class QAction;

// A combo box for choosing or typing a value. It starts with presets (texts and pictures given as
// ";"-separated lists), grows by every value the user confirms with Return or Enter, and offers a
// right-click menu that deletes the current entry (id 1) or all entries (id 2). The tool tip shows only
// while the pointer rests on the 20 x 20 pixels at the top-left corner.
//
// An editable box asks for room for its current text too (up to maxFitChars characters; a longer
// text scrolls in the field), and a text cut off in the field shows whole as a tool tip over the
// field; the smallest width it takes is its minimum width. The opened list is at least as wide as its
// widest entry. Just before the list opens, popupAboutToShow() lets its owner bring the entries up to
// date.
class SQCmb : public QComboBox
{
    Q_OBJECT
public:
    // rw: the box is editable (the user may type values).
    SQCmb(QWidget *parent, QString texts, QString icons, QString tip, bool rw);
    ~SQCmb() override;

    // Replaces all entries by the presets: section i of texts (";"-separated) with the picture named by
    // section i of icons. The first missing or empty text section ends the list; a missing, empty or
    // unknown picture name gives a text-only entry. tip becomes the corner tool tip.
    void setItems(QString texts, QString icons, QString tip);

    // The area of the widget that shows the tool tip.
    static QRect tipRect() { return QRect(0, 0, 20, 20); }

    // The most characters of the current text that the size hint makes room for.
    static constexpr int maxFitChars = 64;
    QSize sizeHint() const override;
    // The width the box needs to show `text` whole, with its picture and its arrow.
    int widthFor(const QString &text) const;
    void showPopup() override;
    // An editable box: shows a text too long for the field elided while the field has no focus
    // (Qt::ElideNone, the default: scrolled). currentText() stays the whole text.
    void setElideMode(Qt::TextElideMode mode);

    // The right-click menu, object name "SQCmb::pop"; each entry's id is its action's data().
    QMenu pop;

signals:
    // The list is about to open (emitted by showPopup(), before the list is sized).
    void popupAboutToShow();

public slots:
    // Removes the current entry; nothing on an empty list.
    void delCurrent();

protected:
    // The right-click menu in the language chosen now.
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};
