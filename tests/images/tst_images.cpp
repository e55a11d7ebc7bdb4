/*
 * Checks the image lookup by bare file name. findImage and findPixmap must return the listed
 * pictures as ARGB32 with real transparency. Repeat requests must come from the decoded copies.
 * Each disabled variant must be a grey copy of its normal picture, with the same outline. Any name
 * not matched exactly must give a null result. earlySize is computed during static initialisation,
 * so the lookup is shown to work without any application object. cleanupAndInit shows that
 * cleanupImages drops both the resources and the cached copies, and that initImages brings them
 * back.
 */
#include <QtTest>
#include "images/images.h"

// Looked up during static initialisation, before main() and before any application object exists.
static const QSize earlySize = findImage(QStringLiteral("OvLogo.png")).size();

class TstImages : public QObject
{
    Q_OBJECT
private slots:
    // A lookup that failed during static initialisation would leave a null image of size 0x0, so
    // the comparison would fail here.
    void resolvesBeforeMain() { QCOMPARE(earlySize, QSize(145, 40)); }

    void allNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        const QSize s16(16, 16);
        const char *const names16[] = {
            "CardRFIO_16x16.png", "CardRF_16x16.png",  "Esc_16x16.png",        "Hourglass_16x16.png",
            "If_16x16.png",       "Info_16x16.png",    "Minus_16x16.png",      "Minus_16x16d.png",
            "Ok_16x16.png",       "PlugOff_16x16.png", "PlugOn_16x16.png",     "Plus_16x16.png",
            "Plus_16x16d.png",    "Power_16x16.png",   "SerialPort_16x16.png", "Skip_16x16.png",
            "Skip_16x16d.png",    "Start_16x16.png",   "Start_16x16d.png",     "Stop_16x16.png",
            "Unsure_16x16.png"};
        // Each row is named after its file, so a failure report names the picture at once.
        for (const char *n : names16)
            QTest::newRow(n) << QString::fromLatin1(n) << s16;
        QTest::newRow("CardRF_32x32.png") << QStringLiteral("CardRF_32x32.png") << QSize(32, 32);
        QTest::newRow("Minus_12x12.png") << QStringLiteral("Minus_12x12.png") << QSize(12, 12);
        QTest::newRow("OvLogo.png") << QStringLiteral("OvLogo.png") << QSize(145, 40);
    }

    void allNames()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage img = findImage(name);
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), size);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        // ARGB32 takes four bytes per pixel with no row padding, so for example OvLogo.png takes
        // 145 * 40 * 4 = 23200 bytes.
        QCOMPARE(img.sizeInBytes(), qsizetype(size.width()) * size.height() * 4);
        // Real transparency: the corners are see-through, something in the middle is drawn.
        QVERIFY(img.hasAlphaChannel());
        int transparent = 0, opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                // Any alpha above zero counts as drawn, so half-transparent pixels count toward
                // opaque and only fully clear ones count as transparent.
                transparent += a == 0;
                opaque += a > 0;
            }
        QVERIFY(transparent > 0);
        QVERIFY(opaque > 0);

        const QPixmap pm = findPixmap(name);
        QCOMPARE(pm.size(), size);
        QVERIFY(pm.hasAlphaChannel());
        // A second request is answered from the decoded copy.
        QCOMPARE(findImage(name).cacheKey(), img.cacheKey());
        // The pixmap cache is checked separately from the image cache; equal cache keys mean the
        // same shared data was handed back.
        QCOMPARE(findPixmap(name).cacheKey(), pm.cacheKey());
    }

    void disabledIsGreyedNormal_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("Minus") << QStringLiteral("Minus_16x16");
        QTest::newRow("Plus") << QStringLiteral("Plus_16x16");
        QTest::newRow("Skip") << QStringLiteral("Skip_16x16");
        QTest::newRow("Start") << QStringLiteral("Start_16x16");
    }

    void disabledIsGreyedNormal()
    {
        QFETCH(QString, base);
        const QImage normal = findImage(base + QStringLiteral(".png"));
        // The disabled name inserts "d" before the suffix, so "Minus_16x16" becomes
        // "Minus_16x16d.png".
        const QImage disabled = findImage(base + QStringLiteral("d.png"));
        QCOMPARE(disabled.size(), normal.size());
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                const QRgb n = normal.pixel(x, y), d = disabled.pixel(x, y);
                // Same outline, no colour.
                QCOMPARE(qAlpha(d) > 0, qAlpha(n) > 0);
                // Fully transparent pixels are not checked for grey, because their colour channels
                // are not seen.
                if (qAlpha(d) > 0)
                    QVERIFY(qRed(d) == qGreen(d) && qGreen(d) == qBlue(d));
            }
    }

    void unknownNames_data()
    {
        QTest::addColumn<QString>("name");
        // Only the exact listed names resolve: there is no case folding, and no resource or file
        // path form is accepted.
        QTest::newRow("lower case") << QStringLiteral("power_16x16.png");
        QTest::newRow("upper-case suffix") << QStringLiteral("Power_16x16.PNG");
        QTest::newRow("unknown") << QStringLiteral("Nothing_16x16.png");
        QTest::newRow("empty") << QString();
        QTest::newRow("resource path") << QStringLiteral(":/images/Power_16x16.png");
        QTest::newRow("relative path") << QStringLiteral("../images/Power_16x16.png");
        QTest::newRow("directory") << QStringLiteral(".");
    }

    void unknownNames()
    {
        QFETCH(QString, name);
        QVERIFY(findImage(name).isNull());
        QVERIFY(findPixmap(name).isNull());
    }

    // The resources of the static library are registered by initImages and released by
    // cleanupImages; the collection can be registered again.
    void cleanupAndInit()
    {
        const QString name = QStringLiteral("Power_16x16.png");
        QVERIFY(!findPixmap(name).isNull());
        cleanupImages();
        // A null result here shows that the cached copies were dropped as well, not only the
        // registration.
        QVERIFY(findImage(name).isNull());
        QVERIFY(findPixmap(name).isNull());
        // The resource path itself must be gone, which shows the resources were unregistered and
        // not merely hidden by the lookup.
        QVERIFY(!QFile::exists(QStringLiteral(":/images/") + name));
        initImages();
        QCOMPARE(findImage(name).size(), QSize(16, 16));
        QVERIFY(!findPixmap(name).isNull());
    }
};

// QPixmap needs a GUI application object, which QTEST_MAIN provides, unlike a core-only main.
QTEST_MAIN(TstImages)
#include "tst_images.moc"
