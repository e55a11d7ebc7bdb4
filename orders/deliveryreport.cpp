/*
 * Builds a batch's delivery report from the journal, either as a CSV delivery list or as a PDF.
 * Each entry point opens a Snapshot, reads the batch through JournalDelivery and then reads its
 * items with a callback. The CSV path streams the delivered items through CsvRows into a buffer
 * that is written every megabyte. The PDF path first passes every item through Figures, then runs
 * Pages twice: once without a painter or source to count the pages, and once drawing, reading the
 * delivered and left-out items again. LocalClock turns UTC moments into local text and asks the
 * system for the offset only when the quarter hour changes.
 */
#include "orders/deliveryreport.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "journal/journal.h"
#include "journal/journaldelivery.h"
#include "journal/journalexport.h"
#include "orders/cardformat.h"
#include "orders/numberforms.h"
#include "orders/reportsheet.h"

namespace {

using Item = JournalDelivery::Item;

// The chart counts the cards of every 10 minutes.
constexpr qint64 binMsecs = 10 * 60 * 1000;
// Bytes of the delivery list gathered before they go to the device.
constexpr qsizetype flushBytes = 1 << 20;

// The decimal forms of a number by the names access systems give them, the same in every language.
const QString dezNames[] = {QStringLiteral("DEZ 10"), QStringLiteral("DEZ 8"), QStringLiteral("DEZ 5.5"),
                            QStringLiteral("DEZ 3.5")};

// The number as the card list shows it: the pieces its format gives it (fixed digits, the running number,
// the version digit) with a space between them, "00 123456789 1". A format that cannot have made the
// number leaves it whole.
QString shownNumber(const QString &format, const QString &number)
{
    // Empty pieces are skipped, so a number that splitCard returns whole as pre comes back
    // unchanged and no double spaces appear.
    const CardTexts t = splitCard(format, number);
    QString out;
    for (const QString *piece : {&t.pre, &t.fld1, &t.mid, &t.fld2, &t.post}) {
        if (piece->isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += *piece;
    }
    return out;
}

// Appends `value` as `width` (at most 10) decimal digits.
void appendDigits(QByteArray &out, int value, int width)
{
    // Digits are filled from the right, so 7 with width 2 gives "07". Only the lowest `width`
    // digits of the value are written.
    char digits[10];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// Appends a UTC offset of `seconds` as "+01:00".
void appendOffset(QByteArray &out, int seconds)
{
    // The sign comes from `seconds` and the rest from its absolute value, so -16200 becomes 270
    // minutes, which is "-04:30". Leftover seconds are dropped.
    out.append(seconds < 0 ? '-' : '+');
    const int minutes = std::abs(seconds) / 60;
    appendDigits(out, minutes / 60, 2);
    out.append(':');
    appendDigits(out, minutes % 60, 2);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds towards minus infinity for a positive `b`. For example, floorDiv(-1, 1000) is 0 - 1 =
    // -1, where plain division gives 0.
    return a / b - (a % b < 0 ? 1 : 0);
}

// How much of a local time is shown: "2026-12-13 09:48:02", "2026-12-13 09:48" or "2026-12-13".
enum class Shown { Seconds, Minutes, Date };

// Local times of many moments in a row. The offset from UTC is asked of the system once per quarter of an
// hour, the finest step at which time zones change it; the rest is arithmetic. (Asked for every moment,
// the C library looks at the zone's file every time: the delivery list of 100,000 cards spent a third of
// its time on that.)
class LocalClock
{
public:
    // "2026-12-13T09:48:02+01:00"
    void appendIso(QByteArray &out, qint64 msecsUtc)
    {
        // One offset serves both the local time and its suffix, so the two always agree.
        const int offset = offsetAt(msecsUtc);
        appendLocal(out, msecsUtc, offset, 'T', Shown::Seconds);
        appendOffset(out, offset);
    }

    QString text(qint64 msecsUtc, Shown shown = Shown::Seconds)
    {
        QByteArray out;
        appendLocal(out, msecsUtc, offsetAt(msecsUtc), ' ', shown);
        return QString::fromLatin1(out);
    }

    // Seconds east of UTC.
    int offsetAt(qint64 msecsUtc)
    {
        constexpr qint64 quarter = 15 * 60 * 1000;
        // floorDiv keeps moments before 1970 in their own quarter. The offset is taken at the
        // quarter's start.
        const qint64 q = floorDiv(msecsUtc, quarter);
        // Only the last quarter is remembered. Moments in a row that stay within a quarter reuse
        // it, while moments that jump between quarters ask again each time.
        if (!m_known || q != m_quarter) {
            m_offset = QDateTime::fromMSecsSinceEpoch(q * quarter, Qt::LocalTime).offsetFromUtc();
            m_quarter = q;
            m_known = true;
        }
        return m_offset;
    }

private:
    static void appendLocal(QByteArray &out, qint64 msecsUtc, int offset, char separator, Shown shown)
    {
        constexpr qint64 julianDay1970 = 2440588;
        // Shifting by the offset before flooring to days keeps inDay within 0..86399. For example,
        // msecsUtc 0 with offset 3600 gives days 0 and inDay 3600, which is "1970-01-01 01:00:00".
        const qint64 seconds = floorDiv(msecsUtc, 1000) + offset;
        const qint64 days = floorDiv(seconds, 86400);
        const int inDay = int(seconds - days * 86400);
        const QDate d = QDate::fromJulianDay(julianDay1970 + days);
        appendDigits(out, d.year(), 4);
        out.append('-');
        appendDigits(out, d.month(), 2);
        out.append('-');
        appendDigits(out, d.day(), 2);
        if (shown == Shown::Date)
            return;
        out.append(separator);
        appendDigits(out, inDay / 3600, 2);
        out.append(':');
        appendDigits(out, inDay / 60 % 60, 2);
        if (shown == Shown::Minutes)
            return;
        out.append(':');
        appendDigits(out, inDay % 60, 2);
    }

    bool m_known = false;
    qint64 m_quarter = 0;
    int m_offset = 0;
};

QString hex8(quint32 v)
{
    // Eight upper-case hex digits, zero padded.
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

NumberForms formsOf(const QString &number)
{
    // A number that NumberForms cannot parse gives a default NumberForms instead of failing the
    // row.
    return NumberForms::parse(number).value_or(NumberForms());
}

// The rows of the delivery list.
class CsvRows
{
    Q_DECLARE_TR_FUNCTIONS(DeliveryReport)

public:
    // The yes and no words are translated and encoded once, then reused for every row.
    CsvRows() : m_yes(tr("yes").toUtf8()), m_no(tr("no").toUtf8()) {}

    static QByteArray header()
    {
        // The column order here must match the order in which append writes the fields.
        const QString names[] = {tr("number"), tr("EM4100 ID"), dezNames[0],       dezNames[1],
                                 dezNames[2],  dezNames[3],     tr("card serial"), tr("card kind"),
                                 tr("locked"), tr("time"),      tr("desk")};
        QByteArray line;
        for (const QString &name : names) {
            if (!line.isEmpty())
                line.append(',');
            JournalExport::appendText(line, name.toUtf8());
        }
        return line.append("\r\n");
    }

    void append(QByteArray &out, const Item &item) const
    {
        // The number is written in its spaced form, followed by the five number forms as Latin-1
        // fields.
        JournalExport::appendText(out, shownNumber(item.format, item.number).toUtf8());
        const NumberForms f = formsOf(item.number);
        for (const QString *form : {&f.em4100, &f.dez10, &f.dez8, &f.dez55, &f.dez35}) {
            out.append(',');
            JournalExport::appendField(out, form->toLatin1());
        }
        out.append(',');
        // A serial of 0 leaves the field empty.
        if (item.serial)
            out.append(hex8(item.serial).toLatin1());
        out.append(',');
        JournalExport::appendText(out, item.kind.toUtf8());
        out.append(',');
        JournalExport::appendText(out, item.locked ? m_yes : m_no);
        out.append(',');
        // The local time carries its UTC offset. m_clock is mutable so that this const method can
        // update its cache.
        m_clock.appendIso(out, item.timeUtc);
        out.append(',');
        JournalExport::appendText(out, item.desk.toUtf8());
        out.append("\r\n");
    }

private:
    QByteArray m_yes;
    QByteArray m_no;
    mutable LocalClock m_clock;
};

// What the report says of the batch as a whole, counted from its items before any page is drawn.
struct Figures
{
    struct Desk
    {
        // first and last only mean something once cards is above 0.
        int cards = 0;
        qint64 first = 0;
        qint64 last = 0;
        std::map<qint64, int> bins; // cards per 10 minutes since 1970
    };

    JournalBatches::Counts counts; // every item by state (a delivered one as done)
    int delivered = 0;
    qint64 first = 0; // of the delivered cards
    qint64 last = 0;
    std::map<QString, Desk> desks; // the delivered cards by desk
    std::map<qint64, int> bins;    // cards per 10 minutes, every desk's

    void add(const Item &item)
    {
        // Every item counts by state. Only delivered items go on to the times, desks and bins.
        counts.add(item.state);
        if (!item.delivered)
            return;
        const qint64 t = item.timeUtc;
        // The first delivered card sets first and last directly while `delivered` is still 0.
        // Later cards widen the range.
        first = delivered ? std::min(first, t) : t;
        last = delivered ? std::max(last, t) : t;
        ++delivered;
        Desk &d = desks[item.desk];
        d.first = d.cards ? std::min(d.first, t) : t;
        d.last = d.cards ? std::max(d.last, t) : t;
        ++d.cards;
        // The bin is the 10-minute slot since 1970. For example, t = 1,800,000 ms (30 minutes)
        // falls in bin 3.
        ++d.bins[t / binMsecs];
        ++bins[t / binMsecs];
    }
    // Every item of the batch that was not delivered, whatever its state.
    int leftOut() const { return counts.total - delivered; }
};

// The desks' colours in the chart, in the order of their names.
QColor deskColour(int k)
{
    static const QColor colours[] = {QColor(0x2E, 0x6F, 0xB7), QColor(0xE0, 0x8A, 0x1E),
                                     QColor(0x3A, 0x9A, 0x4A), QColor(0xC0, 0x39, 0x2B),
                                     QColor(0x7D, 0x5B, 0xA6), QColor(0x8C, 0x6D, 0x46),
                                     QColor(0x2A, 0x9D, 0x9A), QColor(0x80, 0x80, 0x80)};
    // Colours repeat after eight desks. For example, desk index 9 uses colour 1.
    return colours[k % int(std::size(colours))];
}

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least `value`.
int roundUp(int value)
{
    // For example, 37 passes 1, 2, 5, 10 and 20 and stops at 50. Any value up to 1 gives 1.
    for (int scale = 1;; scale *= 10) {
        for (const int m : {1, 2, 5}) {
            if (m * scale >= value)
                return m * scale;
        }
    }
}

} // namespace

namespace {

// The report's pages: laid out once to count them, once more to draw them.
class Pages
{
    // Shares the translation context with CsvRows, so both outputs use the same texts.
    Q_DECLARE_TR_FUNCTIONS(DeliveryReport)

public:
    Pages(const ReportStyle &style, const JournalDelivery::Batch &batch, const Figures &figures,
          const QString &version);

    // Runs the layout: painter null counts the pages (the rows as counted), otherwise draws them (the
    // rows read from `source`) on `total` pages. The pages in *pages.
    JournalStatus run(QPagedPaintDevice *device, QPainter *painter, int total, JournalDelivery *source,
                      int *pages) const;

private:
    double header(QPainter *p, int page, int pages) const;
    void summary(ReportSheet &sheet) const;
    void drawPairs(ReportSheet &sheet, const QList<QPair<QString, QString>> &left,
                   const QList<QPair<QString, QString>> &right) const;
    void desks(ReportSheet &sheet) const;
    void chart(ReportSheet &sheet) const;
    void axes(QPainter *p, const QRectF &plot, int peak) const;
    void bars(QPainter *p, const QRectF &plot, int peak) const;
    void legend(QPainter *p, double y, double line) const;
    JournalStatus delivered(ReportSheet &sheet, JournalDelivery *source) const;
    JournalStatus leftOut(ReportSheet &sheet, JournalDelivery *source) const;
    QString stateText(const Item &item) const;

    // Only references are kept, so the style, batch and figures must outlive the Pages object. In
    // draw, all three live on the stack for both passes.
    const ReportStyle &m_style;
    const JournalDelivery::Batch &m_batch;
    const Figures &m_fig;
    QString m_title;
    QString m_subtitle;
    QString m_yes;
    QString m_no;
    // Mutable so that the const layout methods can update the offset cache.
    mutable LocalClock m_clock;
};

Pages::Pages(const ReportStyle &style, const JournalDelivery::Batch &batch, const Figures &figures,
             const QString &version)
    : m_style(style), m_batch(batch), m_fig(figures), m_yes(tr("yes")), m_no(tr("no"))
{
    const JournalBatches::Info &info = batch.info;
    const QString id = QString::number(info.id);
    // Without a name, the title shows only the batch id.
    m_title = info.name.isEmpty() ? tr("Delivery report: batch %1").arg(id)
                                  : tr("Delivery report: batch %1, %2").arg(id, info.name);
    QString cards = tr("Cards: none");
    if (figures.delivered) {
        const QString first = m_clock.text(figures.first, Shown::Date);
        const QString last = m_clock.text(figures.last, Shown::Date);
        // When the first and last cards fall on the same local day, the date is shown once.
        cards = first == last ? tr("Cards: %1").arg(first) : tr("Cards: %1 to %2").arg(first, last);
    }
    const QString separator = QStringLiteral("   ·   ");
    m_subtitle = tr("Order reference: %1").arg(info.name.isEmpty() ? tr("none") : info.name) + separator
                 + cards + separator + tr("Desks: %1").arg(info.desks.join(QStringLiteral(", "))) + separator
                 + tr("Program version %1").arg(version);
}

JournalStatus Pages::run(QPagedPaintDevice *device, QPainter *painter, int total, JournalDelivery *source,
                         int *pages) const
{
    // The sheet calls header for every page it starts. The sections follow in a fixed order, so
    // both passes reserve the same heights.
    ReportSheet sheet(m_style, device, painter, total,
                      [this](QPainter *p, int page, int count) { return header(p, page, count); });
    summary(sheet);
    desks(sheet);
    chart(sheet);
    // The left-out table is read only if the delivered one read without failure. The page count is
    // set either way.
    JournalStatus st = delivered(sheet, source);
    if (st.ok())
        st = leftOut(sheet, source);
    *pages = sheet.pages();
    return st;
}

double Pages::header(QPainter *p, int page, int pages) const
{
    const double mm = m_style.mm;
    const double titleHeight = 1.3 * m_style.lineHeight(m_style.heading);
    const double line = m_style.lineHeight(m_style.small);
    // The rule lies below the title and one subtitle line. The height returned adds 4 mm below it,
    // and it is the same with or without a painter.
    const double rule = titleHeight + line + mm;
    if (p) {
        const QString pageText = tr("page %1 of %2").arg(page).arg(pages);
        const double pageWidth = m_style.textWidth(m_style.text, pageText);
        // The title is shortened so that it leaves room for the page text plus 4 mm.
        const QString title = QFontMetricsF(m_style.heading, m_style.device)
                                  .elidedText(m_title, Qt::ElideRight, m_style.width - pageWidth - 4 * mm);
        ReportStyle::drawLine(p, m_style.heading, 0, 0, titleHeight, title);
        ReportStyle::drawLine(p, m_style.text, m_style.width, 0, titleHeight, pageText, true);
        const QString subtitle = QFontMetricsF(m_style.small, m_style.device)
                                     .elidedText(m_subtitle, Qt::ElideRight, m_style.width);
        ReportStyle::drawLine(p, m_style.small, 0, titleHeight, line, subtitle);
        p->setPen(QPen(Qt::black, 0.3 * mm));
        p->drawLine(QLineF(0, rule, m_style.width, rule));
    }
    return rule + 4 * mm;
}

QString count(int n)
{
    return QString::number(n);
}

// Cards per hour over `msecs`; a dash for a single moment.
QString perHour(int cards, qint64 msecs)
{
    // For example, 120 cards over 1,800,000 ms give 120 * 3600000 / 1800000 = 240.0. A span of 0
    // (one card, or all in the same millisecond) gives the dash.
    return msecs > 0 ? QString::number(cards * 3600000.0 / double(msecs), 'f', 1) : QStringLiteral("–");
}

void Pages::summary(ReportSheet &sheet) const
{
    const JournalBatches::Counts &c = m_fig.counts;
    // The done count in Counts includes items done outside this batch, so the delivered figure is
    // shown instead.
    QList<QPair<QString, QString>> left{{tr("Numbers in the batch"), count(c.total)},
                                        {tr("Done (delivered)"), count(m_fig.delivered)},
                                        {tr("Written over later"), count(m_batch.overwritten)},
                                        {tr("Unsure"), count(c.unsure)},
                                        {tr("Error"), count(c.error)},
                                        {tr("Skipped"), count(c.skipped)},
                                        {tr("Open"), count(c.open)}};
    // The rarer states only when there are any.
    const QPair<QString, int> rare[] = {{tr("Refused"), c.refused},
                                        {tr("Invalid"), c.invalid},
                                        {tr("Being written"), c.taken},
                                        {tr("Card written over, not written again"), c.overwritten},
                                        {tr("Done elsewhere"), c.done - m_fig.delivered}};
    // "Done elsewhere" is the items read as done minus those delivered for this batch.
    for (const auto &[label, n] : rare) {
        if (n)
            left.append({label, count(n)});
    }
    QList<QPair<QString, QString>> right;
    QByteArray offset;
    // Only the offset at the first delivered card is shown, or the one at time 0 when none was
    // delivered, even if the offset changes later in the batch.
    appendOffset(offset, m_clock.offsetAt(m_fig.delivered ? m_fig.first : 0));
    if (m_fig.delivered) {
        const qint64 span = m_fig.last - m_fig.first;
        // The duration is in whole minutes, cut down. For example, 5,430,000 ms is 90 minutes,
        // which shows as "1 h 30 min".
        const qint64 minutes = span / 60000;
        right = {
            {tr("First card"), m_clock.text(m_fig.first)},
            {tr("Last card"), m_clock.text(m_fig.last)},
            {tr("Duration"), tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'))},
            {tr("Cards per hour"), perHour(m_fig.delivered, span)}};
    }
    right.append({tr("Times"), tr("local time (UTC%1)").arg(QString::fromLatin1(offset))});
    const double titleHeight = 1.5 * m_style.lineHeight(m_style.bold);
    // In the count pass there is no painter, so only the height is taken.
    const double y = sheet.take(titleHeight);
    if (QPainter *p = sheet.painter())
        ReportStyle::drawLine(p, m_style.bold, 0, y, titleHeight, tr("Summary"));
    drawPairs(sheet, left, right);
}

// Two columns of labels and their values, side by side.
void Pages::drawPairs(ReportSheet &sheet, const QList<QPair<QString, QString>> &left,
                      const QList<QPair<QString, QString>> &right) const
{
    const double line = 1.2 * m_style.lineHeight(m_style.text);
    const double half = m_style.width / 2;
    double labels = 0;
    // Values in the right column start after the widest right label, so they line up in one
    // column.
    for (const auto &pair : right)
        labels = std::max(labels, m_style.textWidth(m_style.text, pair.first));
    // Each row is taken even without a painter, so both passes take the same number of lines.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const double y = sheet.take(line);
        QPainter *p = sheet.painter();
        if (!p)
            continue;
        if (i < left.size()) {
            ReportStyle::drawLine(p, m_style.text, 0, y, line, left[i].first);
            ReportStyle::drawLine(p, m_style.bold, half - 10 * m_style.mm, y, line, left[i].second, true);
        }
        if (i < right.size()) {
            ReportStyle::drawLine(p, m_style.text, half, y, line, right[i].first);
            ReportStyle::drawLine(p, m_style.text, half + labels + 4 * m_style.mm, y, line, right[i].second);
        }
    }
}

void Pages::desks(ReportSheet &sheet) const
{
    const QString time = QStringLiteral("0000-00-00 00:00:00");
    ReportTable table(m_style,
                      {{tr("Desk"), QStringLiteral("desk-name-00"), false, true},
                       {tr("Cards"), QStringLiteral("0000000"), true, false},
                       {tr("First card"), time, false, false},
                       {tr("Last card"), time, false, false},
                       {tr("Cards per hour"), QStringLiteral("00000.0"), true, false}},
                      m_style.text.pointSizeF());
    sheet.space(3 * m_style.mm);
    // The row count goes to table.start along with the text for an empty table.
    table.start(sheet, tr("Delivered cards by desk"), int(m_fig.desks.size()), tr("none"));
    // std::map gives the desks in name order, which is also the order of their colours in bars and
    // legend.
    for (const auto &[desk, d] : m_fig.desks) {
        table.row(sheet, {desk, count(d.cards), m_clock.text(d.first), m_clock.text(d.last),
                          perHour(d.cards, d.last - d.first)});
    }
}

void Pages::chart(ReportSheet &sheet) const
{
    const double mm = m_style.mm;
    const double titleHeight = 1.5 * m_style.lineHeight(m_style.bold);
    const double line = m_style.lineHeight(m_style.small);
    sheet.space(4 * mm);
    // The chart always takes a fixed 60 mm block, so the count pass needs no figures from it.
    const double top = sheet.take(60 * mm);
    QPainter *p = sheet.painter();
    if (!p)
        return;
    ReportStyle::drawLine(p, m_style.bold, 0, top, titleHeight, tr("Cards written per 10 minutes"));
    if (!m_fig.delivered) {
        ReportStyle::drawLine(p, m_style.text, 0, top + titleHeight, line, tr("no cards written"));
        return;
    }
    // Below the plot: the times of its ends, then two lines of legend.
    const double axis = m_style.textWidth(m_style.small, QStringLiteral("00000")) + 2 * mm;
    // The space left below the plot holds the line of end times and two legend lines (3.5 lines
    // plus 1 mm).
    const QRectF plot(axis, top + titleHeight + line / 2, m_style.width - axis,
                      60 * mm - titleHeight - line / 2 - 3.5 * line - mm);
    // The peak starts at 1, so the division in bars never divides by zero.
    int peak = 1;
    for (const auto &bin : m_fig.bins)
        peak = std::max(peak, bin.second);
    // The peak is rounded up to a round top. For example, a busiest bin of 37 gives a top of 50
    // and grid labels 0, 25 and 50.
    peak = roundUp(peak);
    axes(p, plot, peak);
    bars(p, plot, peak);
    legend(p, plot.bottom() + 1.5 * line, line);
}

void Pages::axes(QPainter *p, const QRectF &plot, int peak) const
{
    const double mm = m_style.mm;
    const double line = m_style.lineHeight(m_style.small);
    // Grid lines at half and full height, each with its count.
    for (const int step : {0, 1, 2}) {
        // Steps 0, 1 and 2 give the bottom, middle and top lines. The label is peak * step / 2.0,
        // so a peak of 5 shows 2.5 in the middle.
        const double y = plot.bottom() - plot.height() * step / 2;
        p->setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 0.15 * mm));
        p->drawLine(QLineF(plot.left(), y, plot.right(), y));
        p->setPen(Qt::black);
        ReportStyle::drawLine(p, m_style.small, plot.left() - mm, y - line / 2, line,
                              QString::number(peak * step / 2.0), true);
    }
    p->setPen(QPen(Qt::black, 0.2 * mm));
    p->drawLine(QLineF(plot.bottomLeft(), plot.topLeft()));
    p->drawLine(QLineF(plot.bottomLeft(), plot.bottomRight()));
    // The axis runs from the start of the first card's bin to the end of the last card's bin. For
    // example, a last card 7 minutes into its bin gives an end 3 minutes later.
    const qint64 from = m_fig.first / binMsecs * binMsecs;
    const qint64 to = (m_fig.last / binMsecs + 1) * binMsecs;
    ReportStyle::drawLine(p, m_style.small, plot.left(), plot.bottom() + mm / 2, line,
                          m_clock.text(from, Shown::Minutes));
    ReportStyle::drawLine(p, m_style.small, plot.right(), plot.bottom() + mm / 2, line,
                          m_clock.text(to, Shown::Minutes), true);
}

// One bar per 10 minutes, the desks' cards stacked in their colours.
void Pages::bars(QPainter *p, const QRectF &plot, int peak) const
{
    const qint64 first = m_fig.first / binMsecs;
    // Every bin from the first to the last gets a slot, including bins without cards.
    const double slot = plot.width() / double(m_fig.last / binMsecs - first + 1);
    // Bars keep a gap only when the slot is wider than 4 device units. Narrower slots are filled
    // completely.
    const double bar = slot > 4 ? 0.8 * slot : slot;
    std::map<qint64, double> below; // per bar: the height drawn so far
    int k = 0;
    for (const auto &[desk, d] : m_fig.desks) {
        const QColor colour = deskColour(k++);
        for (const auto &[bin, cards] : d.bins) {
            // Each desk's share is scaled to the peak. The stack in a bin adds up to that bin's
            // total in `bins`, which is at most the peak, so it stays inside the plot.
            const double h = plot.height() * cards / peak;
            // below holds each bin's stack height so far. The desks are drawn in the same order as
            // their colours.
            double &base = below[bin];
            p->fillRect(QRectF(plot.left() + double(bin - first) * slot + (slot - bar) / 2,
                               plot.bottom() - base - h, bar, h),
                        colour);
            base += h;
        }
    }
}

void Pages::legend(QPainter *p, double y, double line) const
{
    const double mm = m_style.mm;
    double x = 0;
    int k = 0;
    int lines = 1;
    for (const auto &[desk, d] : m_fig.desks) {
        const QString label = tr("%1: %2 cards").arg(desk).arg(d.cards);
        const double width = line + m_style.textWidth(m_style.small, label) + 5 * mm;
        // A label that would pass the right edge starts a new line, unless it is the first on its
        // line. From a third line on, the remaining desks are left out of the legend.
        if (x > 0 && x + width > m_style.width) {
            if (++lines > 2)
                return;
            x = 0;
            y += line;
        }
        p->fillRect(QRectF(x, y + 0.2 * line, 0.6 * line, 0.6 * line), deskColour(k++));
        ReportStyle::drawLine(p, m_style.small, x + line, y, line, label);
        x += width;
    }
}

JournalStatus Pages::delivered(ReportSheet &sheet, JournalDelivery *source) const
{
    // The Locked column is sized by whichever of the two translated words is longer.
    ReportTable table(m_style,
                      {{tr("Number"), QStringLiteral("0000 0000 00 0 0"), false, false},
                       {tr("EM4100 ID"), QStringLiteral("DDDDDDDDDD"), false, false},
                       {dezNames[0], QStringLiteral("0000000000"), false, false},
                       {dezNames[1], QStringLiteral("00000000"), false, false},
                       {dezNames[2], QStringLiteral("00000.00000"), false, false},
                       {dezNames[3], QStringLiteral("000,00000"), false, false},
                       {tr("Serial"), QStringLiteral("DDDDDDDD"), false, false},
                       {tr("Kind"), QStringLiteral("HITAG 20"), false, true},
                       {tr("Locked"), m_yes.size() > m_no.size() ? m_yes : m_no, false, false},
                       {tr("Time"), QStringLiteral("0000-00-00 00:00:00"), false, false},
                       {tr("Desk"), QStringLiteral("desk-00"), false, true}},
                      7.5);
    sheet.space(4 * m_style.mm);
    table.start(sheet, tr("Delivered cards: %1").arg(m_fig.delivered), m_fig.delivered,
                tr("No card of this batch was delivered."));
    // In the count pass, empty rows stand in for the items, as many as Figures counted. Both
    // passes read within the one snapshot that draw holds.
    if (!source) {
        for (int i = 0; i < m_fig.delivered; ++i)
            table.row(sheet, {});
        return {};
    }
    // The callback returns true so that every item is read.
    return source->items(m_batch, JournalDelivery::Which::Delivered, [&](const Item &item) {
        const NumberForms f = formsOf(item.number);
        table.row(sheet, {shownNumber(item.format, item.number), f.em4100, f.dez10, f.dez8, f.dez55, f.dez35,
                          item.serial ? hex8(item.serial) : QString(), item.kind, item.locked ? m_yes : m_no,
                          m_clock.text(item.timeUtc), item.desk});
        return true;
    });
}

QString Pages::stateText(const Item &item) const
{
    switch (item.state) {
    case ItemState::Open:
        return tr("open");
    case ItemState::Taken:
        return tr("being written");
    case ItemState::Done:
        // A done item that is not delivered here names the batch its row belongs to. A row batch
        // of 0, or this batch's own id, reads as done for another item.
        return item.rowBatch && item.rowBatch != m_batch.info.id ? tr("done in batch %1").arg(item.rowBatch)
                                                                 : tr("done for another item");
    case ItemState::Error:
        return tr("error");
    case ItemState::Skipped:
        return tr("skipped");
    case ItemState::Refused:
        return tr("refused");
    case ItemState::Invalid:
        return tr("invalid");
    case ItemState::Unsure:
        return tr("unsure — check this card");
    case ItemState::Overwritten:
        return tr("card written over");
    }
    return QString();
}

JournalStatus Pages::leftOut(ReportSheet &sheet, JournalDelivery *source) const
{
    ReportTable table(m_style,
                      {{tr("Number"), QStringLiteral("0000 0000 00 0 0"), false, false},
                       {tr("EM4100 ID"), QStringLiteral("DDDDDDDDDD"), false, false},
                       {tr("State"), tr("unsure — check this card"), false, true},
                       {tr("Serial"), QStringLiteral("DDDDDDDD"), false, false},
                       {tr("Time"), QStringLiteral("0000-00-00 00:00:00"), false, false},
                       {tr("Desk"), QStringLiteral("desk-00"), false, true}},
                      7.5);
    sheet.space(6 * m_style.mm);
    table.start(sheet, tr("Not delivered: %1").arg(m_fig.leftOut()), m_fig.leftOut(),
                tr("Every number of the batch was delivered."));
    if (!source) {
        for (int i = 0; i < m_fig.leftOut(); ++i)
            table.row(sheet, {});
        return {};
    }
    return source->items(m_batch, JournalDelivery::Which::LeftOut, [&](const Item &item) {
        // The time stays empty when timeUtc is 0.
        table.row(sheet, {shownNumber(item.format, item.number), formsOf(item.number).em4100, stateText(item),
                          item.serial ? hex8(item.serial) : QString(),
                          item.timeUtc ? m_clock.text(item.timeUtc) : QString(), item.desk});
        return true;
    });
}

// The batch's info inside the snapshot's read transaction; the status of the first step that failed.
JournalStatus readBatch(const JournalDelivery::Snapshot &snapshot, JournalDelivery &delivery, qint64 batchId,
                        JournalDelivery::Batch *batch)
{
    // A snapshot that failed is reported before the batch is read.
    if (!snapshot.status().ok())
        return snapshot.status();
    *batch = delivery.batch(batchId);
    return batch->status;
}

} // namespace

DeliveryReport::Result DeliveryReport::writeCsv(Journal &journal, qint64 batchId, QIODevice *out)
{
    Result res;
    const JournalDelivery::Snapshot snapshot(journal);
    JournalDelivery delivery(journal);
    JournalDelivery::Batch batch;
    res.status = readBatch(snapshot, delivery, batchId, &batch);
    if (!res.status.ok())
        return res;
    // The header starts the buffer, so it goes out with the first flush.
    QByteArray buf = CsvRows::header();
    bool written = true;
    // `written` records whether the whole buffer went out. The buffer is cleared either way.
    const auto flush = [&]() {
        written = out->write(buf) == buf.size();
        buf.clear();
        return written;
    };
    const CsvRows rows;
    res.status = delivery.items(batch, JournalDelivery::Which::Delivered, [&](const Item &item) {
        rows.append(buf, item);
        ++res.rows;
        // The buffer is flushed once it reaches flushBytes. A failed write returns false, which
        // stops the reading.
        return buf.size() < flushBytes || flush();
    });
    // The remainder is written only if no earlier write failed.
    if (res.status.ok() && written)
        flush();
    // A failure of the journal itself takes precedence over a failed write. res.rows still counts
    // the rows that were gathered.
    if (res.status.ok() && !written)
        res.status = JournalStatus::failed(tr("cannot write the delivery list: %1").arg(out->errorString()));
    return res;
}

DeliveryReport::Result DeliveryReport::writeCsvFile(Journal &journal, qint64 batchId, const QString &path)
{
    Result res;
    // "-" writes to the standard output, where there is no commit step.
    if (path == QStringLiteral("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            res.status =
                JournalStatus::failed(tr("cannot write to the standard output: %1").arg(out.errorString()));
            return res;
        }
        res = writeCsv(journal, batchId, &out);
        out.flush();
        return res;
    }
    // QSaveFile replaces the target only on commit. A file that was never committed is discarded
    // when `file` is destroyed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
        return res;
    }
    res = writeCsv(journal, batchId, &file);
    if (res.status.ok() && !file.commit())
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
    return res;
}

DeliveryReport::Result DeliveryReport::writePdf(Journal &journal, qint64 batchId, const QString &path,
                                                const Options &options)
{
    Result res;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
        return res;
    }
    {
        // The writer lives in its own scope and is destroyed before commit, so nothing writes to
        // the file after it.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        // Without a page size in the options, the size is chosen from the system locale.
        writer.setPageSize(options.pageSize.value_or(defaultPageSize()));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(tr("Delivery report, batch %1").arg(batchId));
        writer.setCreator(QCoreApplication::applicationName());
        res = draw(journal, batchId, &writer, options);
    }
    if (res.status.ok() && !file.commit())
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
    return res;
}

DeliveryReport::Result DeliveryReport::draw(Journal &journal, qint64 batchId, QPagedPaintDevice *device,
                                            const Options &options)
{
    Result res;
    // One snapshot stays open across the Figures pass and both layout passes, so all of them see
    // the same items.
    const JournalDelivery::Snapshot snapshot(journal);
    JournalDelivery delivery(journal);
    JournalDelivery::Batch batch;
    res.status = readBatch(snapshot, delivery, batchId, &batch);
    Figures figures;
    if (res.status.ok())
        res.status = delivery.items(batch, JournalDelivery::Which::All, [&](const Item &item) {
            figures.add(item);
            return true;
        });
    if (!res.status.ok())
        return res;
    const ReportStyle style(device);
    const Pages pages(style, batch, figures,
                      options.programVersion.isEmpty() ? QCoreApplication::applicationVersion()
                                                       : options.programVersion);
    int total = 0;
    // The count pass uses no painter and no source. Its status is not checked because it reads
    // nothing from the journal.
    pages.run(device, nullptr, 0, nullptr, &total);
    QPainter painter;
    if (!painter.begin(device)) {
        res.status = JournalStatus::failed(tr("cannot draw the report on this device"));
        return res;
    }
    // The drawing pass gets the page total from the count pass, for the "page N of M" text.
    res.status = pages.run(device, &painter, total, &delivery, &res.pages);
    painter.end();
    // rows is the delivered count from Figures, not the number of rows the drawing pass read.
    res.rows = figures.delivered;
    return res;
}

QPageSize DeliveryReport::defaultPageSize()
{
    const QLocale::Territory t = QLocale::system().territory();
    // Letter for the United States and Canada, A4 everywhere else.
    return QPageSize(t == QLocale::UnitedStates || t == QLocale::Canada ? QPageSize::Letter : QPageSize::A4);
}
