// Draws every picture of the program and saves it as PNG with an alpha channel, and the
// application icon for the desktop's menu in the sizes of the icon theme and as SVG.
//
//   cmake -S images/src -B build-icons && cmake --build build-icons && ./build-icons/drawicons images
//   ./build-icons/drawicons [PICTURES_DIR [APP_ICON_DIR]]   (APP_ICON_DIR: PICTURES_DIR/../packaging/icons)
//
// The icons are drawn on a 16 x 16 grid and scaled to their size; a disabled variant ("...d.png") is
// the greyed, faded copy of its normal picture. The logo's lettering uses the DejaVu Sans Bold font
// (Debian package fonts-dejavu-core); the SVG needs Qt's SVG module (qt6-svg-dev). The files are
// committed; this program is not part of the build.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter &)>;

// A transparent canvas of w x h pixels whose painter works in a grid of `unit` x `unit` cells.
QImage paint(int w, int h, double unit, const Draw &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(w / unit, h / unit);
    draw(p);
    p.end();
    return img;
}

QPen pen(const QColor &c, double width)
{
    QPen pn(c, width);
    pn.setCapStyle(Qt::RoundCap);
    pn.setJoinStyle(Qt::RoundJoin);
    return pn;
}

QLinearGradient vgrad(double y0, double y1, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A contactless card: a light card body with its antenna coil and a chip.
void card(QPainter &p, const QRectF &r)
{
    p.setPen(pen(QColor(0x1f, 0x4e, 0x8c), 1.0));
    p.setBrush(vgrad(r.top(), r.bottom(), QColor(0xf4, 0xf8, 0xff), QColor(0xb9, 0xd3, 0xf2)));
    p.drawRoundedRect(r, 1.5, 1.5);
    const QRectF coil = r.adjusted(2.0, 2.0, -2.0, -2.0);
    p.setPen(pen(QColor(0xc8, 0x8a, 0x1e), 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(coil, 0.8, 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0xa4, 0x2b));
    p.drawRect(QRectF(coil.left() + 0.9, coil.center().y() - 0.9, 2.0, 1.8));
}

// Radio waves: arcs around (cx, cy) opening to the upper right.
void waves(QPainter &p, double cx, double cy, double r0, double step, int count, double width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0xe0, 0x6a, 0x10), width));
    for (int i = 0; i < count; ++i) {
        const double r = r0 + i * step;
        p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0 * 16, 90 * 16);
    }
}

void cardRF(QPainter &p)
{
    card(p, QRectF(0.5, 7.5, 10.5, 7.5));
    waves(p, 9.0, 7.0, 3.0, 3.2, 2, 1.5);
}

void cardRFIO(QPainter &p)
{
    card(p, QRectF(0.5, 7.5, 10.5, 7.5));
    waves(p, 9.0, 7.0, 3.0, 3.2, 2, 1.5);
    // Take the card away, lay the next one on: an arrow out and an arrow in.
    p.setPen(pen(QColor(0x1e, 0x8c, 0x32), 1.1));
    p.drawLine(QPointF(2.5, 5.8), QPointF(2.5, 1.2));
    p.drawLine(QPointF(2.5, 1.2), QPointF(1.0, 2.7));
    p.drawLine(QPointF(2.5, 1.2), QPointF(4.0, 2.7));
    p.setPen(pen(QColor(0x1f, 0x4e, 0x8c), 1.1));
    p.drawLine(QPointF(6.5, 1.2), QPointF(6.5, 5.8));
    p.drawLine(QPointF(6.5, 5.8), QPointF(5.0, 4.3));
    p.drawLine(QPointF(6.5, 5.8), QPointF(8.0, 4.3));
}

// A keycap with the letters "Esc" set in a 3 x 5 pixel font.
void esc(QPainter &p)
{
    p.setPen(pen(QColor(0x8e, 0x1b, 0x12), 1.0));
    p.setBrush(vgrad(1, 15, QColor(0xf2, 0x6b, 0x5b), QColor(0xc0, 0x2b, 0x1e)));
    p.drawRoundedRect(QRectF(0.5, 2.5, 15.0, 11.0), 2.5, 2.5);
    static const char *const glyphs[3][5] = {
        {"###", "#..", "##.", "#..", "###"}, // E
        {"...", ".##", ".#.", "..#", "##."}, // s
        {"...", ".##", "#..", "#..", ".##"}, // c
    };
    // The letters sit on whole pixels so that they stay sharp.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const int x0[3] = {2, 6, 10};
    for (int g = 0; g < 3; ++g)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyphs[g][row][col] == '#')
                    p.drawRect(QRectF(x0[g] + col, 6 + row, 1.0, 1.0));
}

void hourglass(QPainter &p)
{
    const QColor wood(0x7a, 0x4a, 0x1c);
    // Glass.
    QPainterPath glass;
    glass.moveTo(3.5, 2.5);
    glass.lineTo(12.5, 2.5);
    glass.cubicTo(12.5, 6.0, 9.0, 7.0, 9.0, 8.0);
    glass.cubicTo(9.0, 9.0, 12.5, 10.0, 12.5, 13.5);
    glass.lineTo(3.5, 13.5);
    glass.cubicTo(3.5, 10.0, 7.0, 9.0, 7.0, 8.0);
    glass.cubicTo(7.0, 7.0, 3.5, 6.0, 3.5, 2.5);
    p.setPen(pen(QColor(0x55, 0x6b, 0x80), 0.8));
    p.setBrush(QColor(0xe6, 0xf2, 0xfb, 0xe0));
    p.drawPath(glass);
    // Sand: a little left on top, a heap below and the falling thread.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xb8, 0x4a));
    QPainterPath top;
    top.moveTo(5.6, 5.3);
    top.lineTo(10.4, 5.3);
    top.cubicTo(9.6, 6.4, 8.4, 7.0, 8.0, 7.6);
    top.cubicTo(7.6, 7.0, 6.4, 6.4, 5.6, 5.3);
    p.drawPath(top);
    QPainterPath heap;
    heap.moveTo(4.3, 13.0);
    heap.cubicTo(5.0, 11.2, 7.0, 10.6, 8.0, 10.4);
    heap.cubicTo(9.0, 10.6, 11.0, 11.2, 11.7, 13.0);
    heap.closeSubpath();
    p.drawPath(heap);
    p.drawRect(QRectF(7.6, 7.6, 0.8, 3.0));
    // Frame.
    p.setBrush(vgrad(0, 16, QColor(0xb0, 0x74, 0x38), wood));
    p.setPen(pen(wood.darker(130), 0.6));
    p.drawRoundedRect(QRectF(2.0, 1.0, 12.0, 2.0), 0.8, 0.8);
    p.drawRoundedRect(QRectF(2.0, 13.0, 12.0, 2.0), 0.8, 0.8);
}

// A round badge with a shaded fill.
void badge(QPainter &p, const QColor &light, const QColor &dark)
{
    QRadialGradient g(6.0, 5.0, 10.0);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(pen(dark.darker(130), 1.0));
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
}

void question(QPainter &p)
{
    badge(p, QColor(0xff, 0xd8, 0x5a), QColor(0xe0, 0x8e, 0x00));
    QPainterPath q;
    q.moveTo(5.3, 6.0);
    q.cubicTo(5.3, 2.6, 10.9, 2.6, 10.9, 5.8);
    q.cubicTo(10.9, 7.9, 8.0, 8.0, 8.0, 10.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Qt::white, 1.9));
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 12.6), 1.15, 1.15);
}

// A warning triangle with a question mark: the card may or may not hold its number.
void unsure(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(8.0, 0.8);
    tri.lineTo(15.4, 14.6);
    tri.lineTo(0.6, 14.6);
    tri.closeSubpath();
    p.setPen(pen(QColor(0xa8, 0x5a, 0x00), 1.0));
    p.setBrush(vgrad(1, 15, QColor(0xff, 0xc8, 0x4a), QColor(0xf0, 0x8a, 0x00)));
    p.drawPath(tri);
    QPainterPath q;
    q.moveTo(6.0, 7.0);
    q.cubicTo(6.0, 4.4, 10.2, 4.4, 10.2, 6.8);
    q.cubicTo(10.2, 8.4, 8.0, 8.5, 8.0, 10.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x3a, 0x22, 0x00), 1.6));
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x22, 0x00));
    p.drawEllipse(QPointF(8.0, 12.5), 1.0, 1.0);
}

void info(QPainter &p)
{
    badge(p, QColor(0x7c, 0xb6, 0xf5), QColor(0x1c, 0x5b, 0xb4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 4.4), 1.3, 1.3);
    p.drawRoundedRect(QRectF(6.9, 6.8, 2.2, 6.4), 0.6, 0.6);
}

// A bar (or a cross when `plus`) with a dark outline, filled with a gradient.
void sign(QPainter &p, bool plus, const QColor &light, const QColor &dark)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 6.0, 13.0, 4.0), 1.0, 1.0);
    if (plus) {
        QPainterPath v;
        v.addRoundedRect(QRectF(6.0, 1.5, 4.0, 13.0), 1.0, 1.0);
        path = path.united(v);
    }
    p.setPen(pen(dark.darker(140), 1.0));
    p.setBrush(vgrad(1, 15, light, dark));
    p.drawPath(path);
}

void minus(QPainter &p)
{
    sign(p, false, QColor(0xf5, 0x7d, 0x6e), QColor(0xc6, 0x28, 0x1a));
}
void plus(QPainter &p)
{
    sign(p, true, QColor(0x8e, 0xe0, 0x7a), QColor(0x2e, 0x9a, 0x2a));
}

void tick(QPainter &p)
{
    QPainterPath t;
    t.moveTo(2.2, 8.6);
    t.lineTo(6.2, 12.6);
    t.lineTo(13.8, 3.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x17, 0x5e, 0x14), 4.0));
    p.drawPath(t);
    p.setPen(pen(QColor(0x52, 0xc2, 0x3c), 2.4));
    p.drawPath(t);
}

// A mains plug at x (body left edge) and a socket at sx, both on the line y = 8.
void plugAndSocket(QPainter &p, double x, double sx, const QColor &light, const QColor &dark)
{
    const QColor metal(0xd8, 0xa8, 0x20);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x40, 0x40, 0x40), 1.2));
    p.drawLine(QPointF(0.2, 8.0), QPointF(x, 8.0));
    p.drawLine(QPointF(sx + 3.5, 8.0), QPointF(15.8, 8.0));
    // Prongs.
    p.setPen(pen(metal.darker(140), 0.5));
    p.setBrush(metal);
    p.drawRect(QRectF(x + 3.5, 5.6, 2.6, 1.2));
    p.drawRect(QRectF(x + 3.5, 9.2, 2.6, 1.2));
    // Plug body and socket.
    p.setPen(pen(dark.darker(140), 0.8));
    p.setBrush(vgrad(3, 13, light, dark));
    p.drawRoundedRect(QRectF(x, 4.0, 3.5, 8.0), 1.2, 1.2);
    p.drawRoundedRect(QRectF(sx, 3.0, 3.5, 10.0), 1.0, 1.0);
}

void plugOff(QPainter &p)
{
    // Pulled apart, in grey.
    plugAndSocket(p, 2.0, 11.2, QColor(0xd8, 0xd8, 0xd8), QColor(0x78, 0x78, 0x78));
}

void plugOn(QPainter &p)
{
    plugAndSocket(p, 3.5, 9.6, QColor(0x9c, 0xe6, 0x8a), QColor(0x2e, 0x8c, 0x2a));
}

void power(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x9a, 0x16, 0x10), 3.0));
    p.drawArc(QRectF(2.0, 2.5, 12.0, 12.0), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 7.5));
    p.setPen(pen(QColor(0xe8, 0x48, 0x36), 1.6));
    p.drawArc(QRectF(2.0, 2.5, 12.0, 12.0), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 7.5));
}

// A 9-pin D-sub connector seen from the front.
void serialPort(QPainter &p)
{
    QPainterPath shell;
    shell.moveTo(0.8, 3.5);
    shell.lineTo(15.2, 3.5);
    shell.lineTo(13.2, 12.5);
    shell.lineTo(2.8, 12.5);
    shell.closeSubpath();
    p.setPen(pen(QColor(0x4a, 0x55, 0x60), 1.0));
    p.setBrush(vgrad(3, 13, QColor(0xe4, 0xe8, 0xec), QColor(0x98, 0xa2, 0xac)));
    p.drawPath(shell);
    QPainterPath face;
    face.moveTo(2.4, 4.8);
    face.lineTo(13.6, 4.8);
    face.lineTo(12.1, 11.2);
    face.lineTo(3.9, 11.2);
    face.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x4f, 0x86));
    p.drawPath(face);
    p.setBrush(QColor(0xf0, 0xd0, 0x60));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(3.9 + i * 2.05, 6.7), 0.75, 0.75);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(4.9 + i * 2.05, 9.4), 0.75, 0.75);
}

QPainterPath triangle(double x0, double x1)
{
    QPainterPath t;
    t.moveTo(x0, 2.5);
    t.lineTo(x1, 8.0);
    t.lineTo(x0, 13.5);
    t.closeSubpath();
    return t;
}

void start(QPainter &p)
{
    p.setPen(pen(QColor(0x1c, 0x6e, 0x1a), 1.0));
    p.setBrush(vgrad(2, 14, QColor(0x8e, 0xe0, 0x7a), QColor(0x2e, 0x9a, 0x2a)));
    p.drawPath(triangle(3.5, 13.0));
}

void skip(QPainter &p)
{
    const QColor edge(0x1a, 0x4a, 0x86);
    p.setPen(pen(edge, 1.0));
    p.setBrush(vgrad(2, 14, QColor(0x86, 0xba, 0xf2), QColor(0x2a, 0x68, 0xbc)));
    p.drawPath(triangle(1.5, 10.0));
    p.drawRoundedRect(QRectF(11.0, 2.5, 3.0, 11.0), 0.6, 0.6);
}

void stop(QPainter &p)
{
    p.setPen(pen(QColor(0x8e, 0x1b, 0x12), 1.0));
    p.setBrush(vgrad(2, 14, QColor(0xf5, 0x7d, 0x6e), QColor(0xc6, 0x28, 0x1a)));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11.0, 11.0), 1.5, 1.5);
}

const QColor navy(0x1b, 0x3a, 0x6b);

// The card emblem of the logo and the application icon: a card sending radio waves on a blue tile
// whose top left corner is at (x, y), 36 x 36 units.
void emblem(QPainter &p, double x, double y)
{
    p.setPen(Qt::NoPen);
    p.setBrush(vgrad(y, y + 36.0, QColor(0x3a, 0x6e, 0xb8), navy));
    p.drawRoundedRect(QRectF(x, y, 36.0, 36.0), 7.0, 7.0);
    p.save();
    p.translate(x + 4.0, y + 4.0);
    p.scale(28.0 / 16.0, 28.0 / 16.0);
    card(p, QRectF(0.5, 6.5, 11.0, 8.0));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0xff, 0xc0, 0x40), 1.1));
    for (int i = 0; i < 3; ++i) {
        const double r = 2.5 + i * 2.2;
        p.drawArc(QRectF(9.5 - r, 6.5 - r, 2 * r, 2 * r), 0, 90 * 16);
    }
    p.restore();
}

// The application icon: the emblem filling a square of 38 x 38 units with a margin of one.
void appIcon(QPainter &p)
{
    emblem(p, 1.0, 1.0);
}

// The company logo: a card emblem and the lettering, 145 x 40 pixels.
QImage logo()
{
    QImage img(145, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    emblem(p, 1.0, 2.0);
    // Lettering.
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(22);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    QPainterPath word;
    word.addText(43.0, 24.0, big, QStringLiteral("KESTO"));
    p.setBrush(navy);
    p.drawPath(word);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setBold(true);
    small.setPixelSize(8);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    QPainterPath sub;
    sub.addText(44.0, 35.0, small, QStringLiteral("RFID SYSTEMS"));
    p.setBrush(QColor(0xe0, 0x6a, 0x10));
    p.drawPath(sub);
    p.end();
    return img;
}

// The disabled look: grey, lighter and half transparent.
QImage greyed(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            const int a = (qAlpha(c) * 6 + 9) / 10; // what is visible stays visible
            const int g = a ? 110 + qGray(c) * 120 / 255 : 0;
            line[x] = qRgba(g, g, g, a);
        }
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);

    struct Icon
    {
        const char *name;
        int size;
        Draw draw;
    };
    const std::vector<Icon> icons = {
        {"CardRFIO_16x16.png", 16, cardRFIO},
        {"CardRF_16x16.png", 16, cardRF},
        {"CardRF_32x32.png", 32, cardRF},
        {"Esc_16x16.png", 16, esc},
        {"Hourglass_16x16.png", 16, hourglass},
        {"If_16x16.png", 16, question},
        {"Info_16x16.png", 16, info},
        {"Minus_12x12.png", 12, minus},
        {"Minus_16x16.png", 16, minus},
        {"Ok_16x16.png", 16, tick},
        {"PlugOff_16x16.png", 16, plugOff},
        {"PlugOn_16x16.png", 16, plugOn},
        {"Plus_16x16.png", 16, plus},
        {"Power_16x16.png", 16, power},
        {"SerialPort_16x16.png", 16, serialPort},
        {"Skip_16x16.png", 16, skip},
        {"Start_16x16.png", 16, start},
        {"Stop_16x16.png", 16, stop},
        {"Unsure_16x16.png", 16, unsure},
    };
    const char *const disabled[] = {"Minus_16x16", "Plus_16x16", "Skip_16x16", "Start_16x16"};

    int failures = 0;
    auto save = [&](const QImage &img, const QString &name) {
        if (!img.save(outDir + QLatin1Char('/') + name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            ++failures;
        }
    };
    QHash<QString, QImage> drawn;
    for (const Icon &icon : icons) {
        const QImage img = paint(icon.size, icon.size, 16.0, icon.draw);
        drawn.insert(QString::fromLatin1(icon.name), img);
        save(img, QString::fromLatin1(icon.name));
    }
    for (const char *base : disabled)
        save(greyed(drawn.value(QString::fromLatin1(base) + QStringLiteral(".png"))),
             QString::fromLatin1(base) + QStringLiteral("d.png"));
    save(logo(), QStringLiteral("OvLogo.png"));

    // The application icon: kestodesk_<n>x<n>.png in the sizes of the hicolor theme, kestodesk.svg.
    const QString appDir =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : outDir + QStringLiteral("/../packaging/icons");
    QDir().mkpath(appDir);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage img = paint(size, size, 38.0, appIcon);
        if (!img.save(appDir + QStringLiteral("/kestodesk_%1x%1.png").arg(size), "PNG")) {
            std::fprintf(stderr, "cannot write the %d px application icon\n", size);
            ++failures;
        }
    }
    QSvgGenerator svg;
    svg.setFileName(appDir + QStringLiteral("/kestodesk.svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRectF(0, 0, 38.0, 38.0));
    svg.setTitle(QStringLiteral("Kesto Desk Control"));
    svg.setDescription(QStringLiteral("Application icon: a card sending radio waves"));
    {
        QPainter p;
        if (p.begin(&svg)) {
            p.setRenderHint(QPainter::Antialiasing);
            appIcon(p);
            p.end();
        } else {
            std::fprintf(stderr, "cannot write kestodesk.svg\n");
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
