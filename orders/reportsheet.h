#pragma once
// Paged drawing for reports: a sheet of pages filled from top to bottom, and tables on it whose header
// row comes again at the top of every page they continue on. Without a painter a sheet only counts: a
// report runs its layout once to count the pages and once more to draw them, through the same code, so
// that every page can say "page N of M" before the last one is drawn. Rows are drawn as they come and
// forgotten; a device that streams its pages (QPdfWriter, QPrinter) holds none of them.

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The fonts and sizes of a report on one device, in the device's pixels.
struct ReportStyle
{
    explicit ReportStyle(QPaintDevice *device);

    QPaintDevice *device;
    double width; // of the area drawn on (inside the page's margins)
    double height;
    double mm;     // one millimetre
    QFont heading; // page header's title
    QFont text;
    QFont bold;
    QFont small;

    double lineHeight(const QFont &font) const;
    double textWidth(const QFont &font, const QString &text) const;
    // Draws `text` in the line from y to y + height: from x, or ending at x when `right`.
    static void drawLine(QPainter *painter, const QFont &font, double x, double y, double height,
                         const QString &text, bool right = false);
};

class ReportSheet
{
public:
    // Draws the header of page `page` of `pages` (painter null: counting) and returns its height, which
    // must not depend on the painter.
    using Header = std::function<double(QPainter *painter, int page, int pages)>;

    // painter null: only counts the pages (pages is then unknown and given as 0). Begins the first page.
    ReportSheet(const ReportStyle &style, QPagedPaintDevice *device, QPainter *painter, int pages,
                Header header);

    const ReportStyle &style() const { return m_style; }
    QPainter *painter() const { return m_painter; }
    int pages() const { return m_page; } // begun so far

    bool fits(double height) const { return m_y + height <= m_style.height; }
    // Begins a new page unless a block of this height fits below what is there (or the page holds
    // nothing yet); true when it did.
    bool keep(double height);
    // Where a block of this height goes: below what is there when it fits, else at the top of a new page.
    double take(double height);
    // Blank space below what is there (none at the top of a page).
    void space(double height);
    void newPage();

private:
    const ReportStyle &m_style;
    QPagedPaintDevice *m_device;
    QPainter *m_painter;
    int m_total;
    Header m_header;
    int m_page = 0;
    double m_y = 0;
    double m_top = 0; // below the page header
};

class ReportTable
{
public:
    struct Column
    {
        QString title;
        QString sample;     // its widest text, for its width
        bool right = false; // aligned right (counts)
        bool elide = false; // a text of any length, cut to fit ("…"); the last such takes the room left
    };

    // The columns as wide as their titles or samples and the font made smaller until they fit the
    // style's width.
    ReportTable(const ReportStyle &style, const QList<Column> &columns, double pointSize);

    // The table's title and header row, kept on one page with its first row (`rows` 0: a line `none`
    // instead of the header).
    void start(ReportSheet &sheet, const QString &title, int rows, const QString &none);
    // One row below the last; on a new page the header row first. cells: one per column (ignored while
    // counting).
    void row(ReportSheet &sheet, const QStringList &cells);

private:
    void fit(double pointSize);
    void header(ReportSheet &sheet);
    QString elided(int column, const QString &text);

    const ReportStyle &m_style;
    QList<Column> m_columns;
    QList<double> m_widths;
    QFont m_font;
    QFont m_bold;
    double m_rowHeight = 0;
    double m_gap = 0;
    int m_rows = 0;
    QList<QHash<QString, QString>> m_elided; // per column: texts as drawn
};
