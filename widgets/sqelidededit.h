#pragma once
#include <QLineEdit>

// A line edit that, while it does not have the focus, shows a text too long for it elided (an ellipsis
// in place of the part that does not fit) instead of scrolled to the cursor. With the focus, and with
// Qt::ElideNone, it is a plain line edit. Only the display changes: text() is always the whole text.
class SQElidedEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SQElidedEdit(QWidget *parent = nullptr);

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return mode; }
    // The text as it is shown now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // Where the text is drawn.
    QRect textArea() const;

    Qt::TextElideMode mode = Qt::ElideNone;
};
