/*
 * Lays out reports on paged devices. ReportStyle holds one device's fonts, its drawable size and a
 * millimetre in pixels. ReportSheet keeps the vertical position on the current page, begins pages
 * and lets a header callback draw the top of each. ReportTable sizes its columns once, then puts a
 * title, a header row and rows onto a sheet, repeating the header row when a row lands on a new
 * page. With a null painter every call still moves the position and counts pages without drawing,
 * so a counting pass and a drawing pass break pages at the same places.
 */
#include "orders/reportsheet.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Every other row of a table on a light background, for the eye to follow a row across.
const QColor stripe(0xEC, 0xF0, 0xF4);

} // namespace

// At 300 logical dots per inch, mm comes to 300 / 25.4 ≈ 11.8 pixels.
ReportStyle::ReportStyle(QPaintDevice *device)
    : device(device), width(device->width()), height(device->height()), mm(device->logicalDpiY() / 25.4)
{
    heading.setPointSizeF(11);
    heading.setBold(true);
    text.setPointSizeF(8.5);
    bold = text;
    bold.setBold(true);
    small.setPointSizeF(7);
}

double ReportStyle::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, device).lineSpacing();
}

double ReportStyle::textWidth(const QFont &font, const QString &text) const
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

void ReportStyle::drawLine(QPainter *painter, const QFont &font, double x, double y, double height,
                           const QString &text, bool right)
{
    painter->setFont(font);
    const QFontMetricsF fm(font, painter->device());
    // Centres the font's height in the line and drops to the baseline: y 100, height 20, font
    // height 14 and ascent 11 give a baseline at 100 + 3 + 11 = 114.
    const double base = y + (height - fm.height()) / 2 + fm.ascent();
    painter->drawText(QPointF(right ? x - fm.horizontalAdvance(text) : x, base), text);
}

ReportSheet::ReportSheet(const ReportStyle &style, QPagedPaintDevice *device, QPainter *painter, int pages,
                         Header header)
    : m_style(style), m_device(device), m_painter(painter), m_total(pages), m_header(std::move(header))
{
    newPage();
}

void ReportSheet::newPage()
{
    // The device's first page exists once painting begins, so only later pages ask it for a new
    // one; while counting (no painter) the device is never touched.
    if (m_page > 0 && m_painter)
        m_device->newPage();
    ++m_page;
    m_top = m_header(m_painter, m_page, m_total);
    m_y = m_top;
}

bool ReportSheet::keep(double height)
{
    // An empty page keeps the block even when it is too tall, so a tall block cannot begin page
    // after page.
    if (fits(height) || m_y <= m_top)
        return false;
    newPage();
    return true;
}

double ReportSheet::take(double height)
{
    keep(height); // a block taller than a page goes at the top of one all the same
    const double y = m_y;
    m_y += height;
    return y;
}

void ReportSheet::space(double height)
{
    if (m_y > m_top)
        m_y += height;
}

ReportTable::ReportTable(const ReportStyle &style, const QList<Column> &columns, double pointSize)
    : m_style(style), m_columns(columns), m_elided(columns.size())
{
    fit(pointSize);
}

void ReportTable::fit(double pointSize)
{
    m_gap = 2 * m_style.mm;
    // Hinted text does not shrink in proportion to its size: a few rounds until it fits.
    for (int round = 0; round < 6; ++round) {
        m_font = QFont();
        m_font.setPointSizeF(pointSize);
        m_bold = m_font;
        m_bold.setBold(true);
        m_widths.clear();
        // n columns have n − 1 gaps of 2 mm between them.
        double total = m_gap * double(m_columns.size() - 1);
        for (const Column &c : std::as_const(m_columns)) {
            m_widths.append(
                std::max(m_style.textWidth(m_bold, c.title), m_style.textWidth(m_font, c.sample)));
            total += m_widths.constLast();
        }
        // Below 4 points the shrinking stops, and the table may then be wider than the page.
        if (total <= m_style.width || pointSize < 4) {
            // The room left goes to the last column of texts of any length, else to the last column.
            qsizetype wide = m_columns.size() - 1;
            // With no eliding column the loop stops at 0, and the room left goes to the last
            // column unless column 0 elides.
            while (wide > 0 && !m_columns[wide].elide)
                --wide;
            m_widths[m_columns[wide].elide ? wide : m_columns.size() - 1] +=
                std::max(0.0, m_style.width - total);
            break;
        }
        // Scales by the overshoot with 2% to spare: a total 25% too wide makes the size 0.98 /
        // 1.25 ≈ 0.78 of what it was.
        pointSize *= 0.98 * m_style.width / total;
    }
    m_rowHeight = 1.25 * m_style.lineHeight(m_font);
}

void ReportTable::start(ReportSheet &sheet, const QString &title, int rows, const QString &none)
{
    const double titleHeight = 1.5 * m_style.lineHeight(m_style.bold);
    // The title, the header row and the first row (or the none line) move to a new page together,
    // so the title is not left alone at the bottom of a page.
    sheet.keep(titleHeight + 2 * m_rowHeight);
    const double y = sheet.take(titleHeight);
    if (QPainter *p = sheet.painter())
        ReportStyle::drawLine(p, m_style.bold, 0, y, titleHeight, title);
    if (rows > 0) {
        header(sheet);
        return;
    }
    const double line = sheet.take(m_rowHeight);
    if (QPainter *p = sheet.painter())
        ReportStyle::drawLine(p, m_font, 0, line, m_rowHeight, none);
}

void ReportTable::header(ReportSheet &sheet)
{
    const double y = sheet.take(m_rowHeight);
    QPainter *p = sheet.painter();
    if (!p)
        return;
    double x = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        const bool right = m_columns[c].right;
        ReportStyle::drawLine(p, m_bold, right ? x + m_widths[c] : x, y, m_rowHeight, m_columns[c].title,
                              right);
        x += m_widths[c] + m_gap;
    }
    p->setPen(QPen(Qt::black, 0.2 * m_style.mm));
    p->drawLine(QLineF(0, y + m_rowHeight, m_style.width, y + m_rowHeight));
}

void ReportTable::row(ReportSheet &sheet, const QStringList &cells)
{
    // A row that moved to a new page gets the header row above it first.
    if (sheet.keep(m_rowHeight))
        header(sheet);
    const double y = sheet.take(m_rowHeight);
    QPainter *p = sheet.painter();
    if (!p)
        return;
    // Rows are counted only while drawing, so the second, fourth and later even drawn rows are
    // striped.
    if (++m_rows % 2 == 0)
        p->fillRect(QRectF(0, y, m_style.width, m_rowHeight), stripe);
    p->setFont(m_font);
    const QFontMetricsF fm(m_font, m_style.device);
    const double base = y + (m_rowHeight - fm.height()) / 2 + fm.ascent();
    double x = 0;
    // Extra cells are ignored; missing ones leave their columns blank.
    for (int c = 0; c < m_columns.size() && c < cells.size(); ++c) {
        const QString &text = m_columns[c].elide ? elided(c, cells[c]) : cells[c];
        const double at = m_columns[c].right ? x + m_widths[c] - fm.horizontalAdvance(text) : x;
        p->drawText(QPointF(at, base), text);
        x += m_widths[c] + m_gap;
    }
}

QString ReportTable::elided(int column, const QString &text)
{
    // The texts cut are few (desks, card kinds, states): each is measured once.
    QHash<QString, QString> &known = m_elided[column];
    const auto it = known.constFind(text);
    if (it != known.cend())
        return *it;
    const QString cut =
        QFontMetricsF(m_font, m_style.device).elidedText(text, Qt::ElideRight, m_widths[column]);
    // Once a column holds 1000 cut texts it stops remembering, and each further new text is
    // measured every time.
    if (known.size() < 1000)
        known.insert(text, cut);
    return cut;
}
