/*
 * Lays out a framed group: a margin-free vertical layout whose first item is a header row, and a
 * frame drawn from the header's vertical middle down. frameStyle picks the frame kind.
 */
#include "widgets/sqgrp.h"

#include <QPainter>
#include <qdrawutil.h>

SQGrp::SQGrp(QWidget *parent, const char *name, int frameStyle) : QWidget(parent), frameStyle(frameStyle)
{
    setObjectName(QString::fromLatin1(name));
    vblMain = new QVBoxLayout(this);
    vblMain->setContentsMargins(0, 0, 0, 0);
    vblMain->setSpacing(0);
    vblMain->setObjectName(QStringLiteral("vblMain"));
    hblHdr = new QHBoxLayout();
    hblHdr->setSpacing(5);
    hblHdr->setObjectName(QStringLiteral("hblHdr"));
    vblMain->addLayout(hblHdr);
}

SQGrp::~SQGrp()
{
    delete hblHdr;
    hblHdr = nullptr;
    delete vblMain;
    vblMain = nullptr;
}

QRect SQGrp::borderRect() const
{
    // For example, a header 20 pixels high gives top 10 and a rectangle of height() - 10.
    const int top = hblHdr->geometry().height() / 2;
    return QRect(0, top, width(), height() - top);
}

void SQGrp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = borderRect();
    const QPalette &pal = palette();
    // Styles 0 and 1 draw a square or rounded outline, 2 and 3 a shaded rectangle, and 4 and 5 a
    // shaded panel (sunken for 2 and 4). Any other value draws no frame.
    switch (frameStyle) {
    case 0:
        p.setPen(pal.color(foregroundRole()));
        p.setBrush(Qt::NoBrush);
        // A 1-pixel outline inside r: its right and bottom lines sit on the last column and row.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case 1:
        p.setPen(pal.color(foregroundRole()));
        p.setBrush(Qt::NoBrush);
        // Antialiasing is off, so the rounded outline is drawn in whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Corner roundness 25 on each axis (0: square corners, 100: fully rounded).
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 25, 25, Qt::RelativeSize);
        break;
    case 2:
    case 3:
        // The line width is 1 and the middle width 0, with no fill.
        qDrawShadeRect(&p, r, pal, frameStyle == 2, 1, 0, nullptr);
        break;
    case 4:
    case 5:
        // The panel's shade is 1 pixel wide, with no fill.
        qDrawShadePanel(&p, r, pal, frameStyle == 4, 1, nullptr);
        break;
    default:
        break;
    }
}
