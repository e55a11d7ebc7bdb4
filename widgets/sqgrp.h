#pragma once
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

// A light-weight group box: a header row at the top and a body below it, framed by a border whose top
// line runs through the middle of the header row. The owner fills hblHdr (a title label, stretches,
// spacings) and adds the body to vblMain after it; SQGrp only paints the border.
//
// frameStyle: 0 plain rectangle, 1 rounded rectangle (both in the foreground colour), 2 sunken and
// 3 raised shaded rectangle, 4 sunken and 5 raised shaded panel; any other value draws no border.
class SQGrp : public QWidget
{
    Q_OBJECT
public:
    SQGrp(QWidget *parent, const char *name, int frameStyle);
    ~SQGrp() override;

    // The rectangle the border is drawn into: from the middle of the header row to the bottom edge.
    QRect borderRect() const;

    const int frameStyle;
    // Top-level layout (margin 0, spacing 0); its first item is hblHdr. Owned: do not delete.
    QVBoxLayout *vblMain = nullptr;
    // Header row (spacing 5). Owned: do not delete.
    QHBoxLayout *hblHdr = nullptr;

protected:
    void paintEvent(QPaintEvent *e) override;
};
