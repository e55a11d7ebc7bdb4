#pragma once
// The pictures compiled into the program, looked up by their exact, case-sensitive file name
// ("Power_16x16.png"). Unknown names give a null image and an empty pixmap.

#include <QImage>
#include <QPixmap>
#include <QString>

QImage findImage(const QString &name);
// The picture as a pixmap, decoded once and then served from Qt's pixmap cache.
QPixmap findPixmap(const QString &name);

void initImages();
void cleanupImages();
