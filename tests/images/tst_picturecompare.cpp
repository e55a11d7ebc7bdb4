#include <QtTest>
#include <QIcon>
#include <QPixmap>

#include "images/images.h"
#include "tests/support/guitest.h"

// The window tests decide whether an icon shows a picture with samePicture. Its answer must not depend
// on how the CPU rounds the premultiply round trip that a picture takes through a pixmap, and it must
// still tell two different pictures apart.
class TstPictureCompare : public QObject
{
    Q_OBJECT

    // A straight-alpha picture with every alpha from 0 to 9 in many colours, the pixels whose colours a
    // premultiply round trip cannot keep, beside opaque and half-transparent ones.
    static QImage nearlyTransparent()
    {
        QImage img(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int alpha = y < 10 ? y : (y == 10 ? 128 : 255);
                img.setPixel(x, y, qRgba((x * 37 + y * 11) & 0xff, (x * 73 + 5) & 0xff, (255 - x * 13) & 0xff, alpha));
            }
        return img;
    }

    static QImage throughIcon(const QImage &img)
    {
        return QIcon(QPixmap::fromImage(img)).pixmap(img.size()).toImage();
    }

private slots:
    void samePictureAfterIconRoundTrip()
    {
        const QImage img = nearlyTransparent();
        QVERIFY(samePicture(throughIcon(img), img));
        QVERIFY(samePicture(img, img));
    }

    void differentPicturesDiffer_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("pixel");
        QTest::newRow("alpha of a nearly transparent pixel") << QPoint(3, 2) << qRgba(0, 0, 0, 3);
        QTest::newRow("opaque colour") << QPoint(5, 15) << qRgba(10, 10, 10, 255);
        QTest::newRow("half transparent colour") << QPoint(7, 10) << qRgba(200, 0, 0, 128);
        QTest::newRow("transparent becomes drawn") << QPoint(0, 0) << qRgba(255, 255, 255, 255);
    }

    void differentPicturesDiffer()
    {
        QFETCH(QPoint, at);
        QFETCH(QRgb, pixel);
        const QImage img = nearlyTransparent();
        QImage other = img;
        other.setPixel(at, pixel);
        QVERIFY(!samePicture(throughIcon(other), img));
        QVERIFY(!samePicture(other, img));
    }

    void sizeMatters()
    {
        const QImage img = nearlyTransparent();
        QVERIFY(!samePicture(img.copy(0, 0, 15, 16), img));
        QVERIFY(!samePicture(QImage(), QImage()));
    }

    // Every status picture shown through an icon is recognised as itself and never as another one.
    void embeddedPictures()
    {
        const char *const names[] = {"Ok_16x16.png",  "If_16x16.png",   "Info_16x16.png",
                                     "Esc_16x16.png", "Skip_16x16.png", "Hourglass_16x16.png"};
        for (const char *shown : names) {
            const QIcon icon(findPixmap(QString::fromLatin1(shown)));
            for (const char *name : names)
                QVERIFY2(showsPicture(icon, name) == (qstrcmp(shown, name) == 0),
                         qPrintable(QStringLiteral("%1 as %2").arg(QLatin1String(shown), QLatin1String(name))));
        }
    }
};

QTEST_MAIN(TstPictureCompare)
#include "tst_picturecompare.moc"
