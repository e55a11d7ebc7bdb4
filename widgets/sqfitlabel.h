#pragma once
#include <QLabel>
#include <QString>

// A one-line label for texts that change while the program runs (a prompt, a progress line): it
// shows its whole text when it fits and otherwise as much as fits, ending in an ellipsis, with the
// whole text as its tool tip. text() is always the whole text.
//
// It asks for the room of its whole text, but takes no less than its minimum width: set that to what
// must never be cut (setMinimumWidth, or fitMinimumWidth for a set of texts); the layout then never
// gives it less. Its height is one line of its font plus its margins.
class SQFitLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SQFitLabel(QWidget *parent = nullptr);
    ~SQFitLabel() override;

    // Sets the text and the tool tip that goes with it.
    void setFitText(const QString &text);
    // The minimum width becomes that of the widest of `texts` in the label's font.
    void fitMinimumWidth(const QStringList &texts);
    // Whether the whole text fits at the label's current width.
    bool textFits() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int textWidth(const QString &text) const;
    void updateTip();
};
