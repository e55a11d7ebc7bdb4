/*
 * Switches a window to full screen with chosen widgets' fonts scaled by factor. It remembers their
 * fonts and the window state so that switching off restores them.
 */
#include "writer/stationview.h"

StationView::StationView(QWidget *w, const QList<QWidget *> &widgets) : window(w)
{
    for (QWidget *widget : widgets)
        enlarged.append(widget);
}

void StationView::setOn(bool wanted)
{
    if (wanted == on)
        return;
    on = wanted;
    if (on) {
        // Full screen is masked out, so restoring chooses only between maximized and normal.
        before = window->windowState() & ~Qt::WindowFullScreen;
        fonts.clear();
        for (const QPointer<QWidget> &w : std::as_const(enlarged)) {
            QFont font = w ? w->font() : QFont();
            // A font is stored even for a widget already deleted, so fonts stays index-aligned
            // with enlarged.
            fonts.append(font);
            // Point-sized fonts are scaled in points and others in pixels: 12 pt becomes 24 pt,
            // and 14 px becomes 28 px.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * factor);
            else
                font.setPixelSize(int(font.pixelSize() * factor));
            if (w)
                w->setFont(font);
        }
        window->showFullScreen();
        return;
    }
    for (qsizetype i = 0; i < enlarged.size() && i < fonts.size(); ++i)
        if (enlarged[i])
            enlarged[i]->setFont(fonts[i]);
    if (before & Qt::WindowMaximized)
        window->showMaximized();
    else
        window->showNormal();
}
