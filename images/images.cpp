#include "images/images.h"

// Placeholder until the pictures are compiled in: every name is unknown, so lookups give a null
// image and an empty pixmap.

QImage findImage(const QString &)
{
    return QImage();
}

QPixmap findPixmap(const QString &)
{
    return QPixmap();
}

void initImages()
{
}

void cleanupImages()
{
}
