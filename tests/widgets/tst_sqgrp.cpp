/*
 * Tests the SQGrp frame widget in two ways. One test checks how it is built: a vertical main
 * layout with no margins or spacing, and a header row layout as its first item. The pixel tests
 * build a Fixture with a fixed palette and a blank header widget of a chosen height, grab the
 * widget, and check which pixels the frame style painted. Style 0 draws a plain WindowText outline
 * whose top line runs halfway down the header row. Styles 1 to 5 draw their top line in the same
 * place, 4 and 5 shaded with Dark and Light. Styles 6 and -1 draw nothing. A pixel counts as
 * unpainted when it equals kBack exactly.
 */
#include <QtTest>
#include <QLabel>

#include "widgets/sqgrp.h"

namespace {
// Window colour: isBack treats a pixel of exactly this colour as untouched, so it must differ from
// every other palette role the Fixture sets.
const QColor kBack(255, 255, 255);
// WindowText colour: the plain outline of style 0 is expected in exactly this colour.
const QColor kFore(255, 0, 0);

// A group with a header row of the given height and a known palette, rendered at size.
struct Fixture
{
    // Built without a parent, so the group is a top-level widget that grab() can render by itself.
    SQGrp grp;
    Fixture(int style, int headerHeight, QSize size) : grp(nullptr, "sgTest", style)
    {
        // Each role gets a distinct pure colour, so a painted pixel can be traced to its role:
        // Light green, Dark blue, Mid teal.
        QPalette pal = grp.palette();
        pal.setColor(QPalette::Window, kBack);
        pal.setColor(QPalette::WindowText, kFore);
        pal.setColor(QPalette::Light, QColor(0, 255, 0));
        pal.setColor(QPalette::Dark, QColor(0, 0, 255));
        pal.setColor(QPalette::Mid, QColor(0, 128, 128));
        grp.setPalette(pal);
        // The header height sets where the top line lies: plainBorder expects it at header / 2
        // rounded down, so 21 gives row 10 and 30 gives row 15.
        auto *hdr = new QWidget(&grp); // paints nothing itself
        hdr->setFixedSize(10, headerHeight);
        grp.hblHdr->addWidget(hdr);
        // The stretch takes up the space below the header, so nothing else is laid out inside the
        // frame.
        grp.vblMain->addStretch(1);
        grp.resize(size);
    }
    // Conversion to RGB32 drops alpha, so QColor comparisons against the opaque palette colours
    // are exact.
    QImage render() { return grp.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Exact match only: an antialiased or blended pixel counts as painted.
bool isBack(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y)) == kBack;
}
} // namespace

class TstSQGrp : public QObject
{
    Q_OBJECT
private slots:
    // Checks the parts the pixel tests rely on: the stored frameStyle, vblMain as the widget's own
    // layout, and hblHdr as vblMain's first item.
    void construction()
    {
        QWidget parent;
        SQGrp g(&parent, "sgApp", 4);
        QCOMPARE(g.objectName(), QStringLiteral("sgApp"));
        QCOMPARE(g.parentWidget(), &parent);
        QCOMPARE(g.frameStyle, 4);
        QCOMPARE(QString(g.metaObject()->className()), QStringLiteral("SQGrp"));
        QCOMPARE(g.layout(), g.vblMain);
        QCOMPARE(g.vblMain->objectName(), QStringLiteral("vblMain"));
        QCOMPARE(g.vblMain->contentsMargins(), QMargins());
        QCOMPARE(g.vblMain->spacing(), 0);
        QCOMPARE(g.hblHdr->objectName(), QStringLiteral("hblHdr"));
        QCOMPARE(g.hblHdr->spacing(), 5);
        // The header row comes first, so the header widget added later sits at the top edge and
        // fixes the top line's position.
        QCOMPARE(g.vblMain->itemAt(0)->layout(), g.hblHdr);
    }

    // The plain outline: the top line halfway down the header row, the other three on the edges.
    void plainBorder_data()
    {
        // Header height, widget size, and the row where the top line is expected.
        QTest::addColumn<int>("header");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("top");
        QTest::newRow("21-pixel header") << 21 << QSize(100, 60) << 10;
        QTest::newRow("30-pixel header") << 30 << QSize(100, 60) << 15;
        // A larger size with the same header keeps the top line at 10: only the header height
        // moves it.
        QTest::newRow("resized") << 21 << QSize(150, 80) << 10;
    }
    void plainBorder()
    {
        QFETCH(int, header);
        QFETCH(QSize, size);
        QFETCH(int, top);
        Fixture f(0, header, size);
        const QImage img = f.render();
        // grab() returns an image of the widget's own size, so widget coordinates map one to one
        // onto pixels.
        QCOMPARE(img.size(), size);
        // The border starts at the top line and reaches the bottom edge: with h 60 and top 10 its
        // height is 50, so its last row is 59, h - 1.
        QCOMPARE(f.grp.borderRect(), QRect(0, top, size.width(), size.height() - top));
        const int w = size.width(), h = size.height();
        // Samples the left edge, the middle and the right edge of each horizontal line.
        for (int x : {0, w / 2, w - 1}) {
            QCOMPARE(QColor(img.pixel(x, top)), kFore);   // top line
            // The row just above the top line stays background, so the line is one pixel high
            // there and the header area is not painted.
            QVERIFY(isBack(img, x, top - 1));             // nothing above it
            QCOMPARE(QColor(img.pixel(x, h - 1)), kFore); // bottom line
        }
        // Rows strictly between the top and bottom lines, where only the two side lines may be
        // painted.
        for (int y : {top + 1, (top + h) / 2, h - 2}) {
            QCOMPARE(QColor(img.pixel(0, y)), kFore);
            QCOMPARE(QColor(img.pixel(w - 1, y)), kFore);
            // The interior at mid-width stays background: the plain outline does not fill its
            // inside.
            QVERIFY(isBack(img, w / 2, y)); // not filled
        }
    }

    // Every look draws its top line at the same place; the shaded ones are not filled either.
    void looks_data()
    {
        QTest::addColumn<int>("style");
        // Styles 1 to 5 all draw a visible frame; styles 6 and -1 are covered by noBorder.
        for (int s = 1; s <= 5; ++s)
            QTest::newRow(qPrintable(QStringLiteral("style %1").arg(s))) << s;
    }
    void looks()
    {
        QFETCH(int, style);
        Fixture f(style, 21, QSize(100, 60));
        const QImage img = f.render();
        // With a 21-pixel header, every look paints row 10 and leaves row 9 untouched, the same
        // top line as style 0.
        QVERIFY(!isBack(img, 50, 10));
        QVERIFY(isBack(img, 50, 9));
        // Row 35 lies inside the frame: unpainted, so the shaded looks are not filled.
        QVERIFY(isBack(img, 50, 35));
        QVERIFY(!isBack(img, 50, 59));
    }

    // The sunken panel is dark at the top and left, light at the bottom and right; raised the reverse.
    void panelShading()
    {
        // Style 4 is the sunken panel and style 5 the raised one, both with the 21-pixel header,
        // so the top line is row 10 and the bottom row 59.
        Fixture sunken(4, 21, QSize(100, 60));
        Fixture raised(5, 21, QSize(100, 60));
        const QImage s = sunken.render();
        const QImage r = raised.render();
        const QColor dark(0, 0, 255), light(0, 255, 0);
        // Sunken: Dark on the top line, Light on the bottom line.
        QCOMPARE(QColor(s.pixel(50, 10)), dark);
        QCOMPARE(QColor(s.pixel(50, 59)), light);
        // Raised: the two colours swapped.
        QCOMPARE(QColor(r.pixel(50, 10)), light);
        QCOMPARE(QColor(r.pixel(50, 59)), dark);
    }

    void noBorder_data()
    {
        QTest::addColumn<int>("style");
        // Style 6 and a negative style both leave the frame undrawn.
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }
    void noBorder()
    {
        QFETCH(int, style);
        Fixture f(style, 21, QSize(100, 60));
        // A title with its own auto-filled background, so its pixels are the only ones that differ
        // from kBack.
        auto *title = new QLabel("Title", &f.grp);
        title->setAutoFillBackground(true);
        QPalette pal = title->palette();
        pal.setColor(QPalette::Window, QColor(10, 20, 30));
        title->setPalette(pal);
        f.grp.hblHdr->addWidget(title);
        const QImage img = f.render();
        // Counts every pixel that is not exactly the background colour.
        int painted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!isBack(img, x, y))
                    ++painted;
        // Only the title shows.
        QCOMPARE(painted, title->width() * title->height());
        // Without this, a zero-sized title would let an empty image pass the count comparison.
        QVERIFY(title->width() > 0 && title->height() > 0);
    }
};

QTEST_MAIN(TstSQGrp)
#include "tst_sqgrp.moc"
