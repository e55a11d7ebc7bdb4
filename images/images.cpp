#include "images/images.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmapCache>
#include <QSet>

namespace {

// A function, not a QString object: findImage can run before this file's static objects exist.
QString imageDir()
{
    return QStringLiteral(":/images");
}

enum class Registration { NotYet, Registered, Released };

struct Collection
{
    QMutex mutex;
    Registration state = Registration::NotYet;
    bool listed = false;
    QSet<QString> names; // the exact file names in the collection
    QHash<QString, QImage> decoded;
};

Collection &collection()
{
    static Collection c;
    return c;
}

// Called with the mutex held.
void listNames(Collection &c)
{
    if (c.listed)
        return;
    const QStringList files = QDir(imageDir()).entryList(QDir::Files, QDir::Name);
    c.names = QSet<QString>(files.begin(), files.end());
    c.listed = true;
}

} // namespace

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void registerResources(Collection &c)
{
    Q_INIT_RESOURCE(images);
    c.state = Registration::Registered;
    c.listed = false;
}

void initImages()
{
    Collection &c = collection();
    QMutexLocker lock(&c.mutex);
    if (c.state != Registration::Registered)
        registerResources(c);
}

void cleanupImages()
{
    Collection &c = collection();
    QMutexLocker lock(&c.mutex);
    if (c.state != Registration::Registered)
        return;
    Q_CLEANUP_RESOURCE(images);
    c.state = Registration::Released;
    c.names.clear();
    c.listed = false;
    c.decoded.clear();
}

QImage findImage(const QString &name)
{
    Collection &c = collection();
    QMutexLocker lock(&c.mutex);
    // Whoever asks first, even during static initialisation, finds the collection registered.
    if (c.state == Registration::NotYet)
        registerResources(c);
    if (c.state != Registration::Registered)
        return QImage();

    const auto hit = c.decoded.constFind(name);
    if (hit != c.decoded.constEnd())
        return hit.value();

    // Resource look-ups need not be case-sensitive on every platform: accept only a name that is
    // exactly one of the listed files (which also keeps out paths such as "../x" or "sub/x").
    listNames(c);
    if (!c.names.contains(name))
        return QImage();

    QImage img(imageDir() + QLatin1Char('/') + name);
    if (img.isNull())
        return QImage();
    if (!img.hasAlphaChannel() || img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_ARGB32);
    c.decoded.insert(name, img);
    return img;
}

QPixmap findPixmap(const QString &name)
{
    // findImage answers from its decoded copies; it also keeps an unregistered collection from
    // being served out of the pixmap cache.
    const QImage img = findImage(name);
    if (img.isNull())
        return QPixmap();
    const QString key = QStringLiteral("kesto:images/") + name;
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap::fromImage(img);
    QPixmapCache::insert(key, pm);
    return pm;
}

namespace {

// Registers the collection before main() runs and releases it after main() returns.
struct ImagesRegistration
{
    ImagesRegistration() { initImages(); }
    ~ImagesRegistration() { cleanupImages(); }
    ImagesRegistration(const ImagesRegistration &) = delete;
    ImagesRegistration &operator=(const ImagesRegistration &) = delete;
};

const ImagesRegistration registration;

} // namespace
