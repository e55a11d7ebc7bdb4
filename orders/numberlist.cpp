#include "orders/numberlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <optional>
#include <utility>

namespace {

using Reason = NumberList::Reason;

constexpr quint64 largestNumber = 999999999999ULL;
constexpr qsizetype decimalDigits = 12;
constexpr qsizetype hexDigits = 10;
// Lines after the header that are looked at to find the column of numbers.
constexpr int sampleLines = 32;

// The lines of a text with LF or CR LF line ends, numbered from 1. A last line without a line end is a
// line; a line end at the very end does not begin another.
class Lines
{
public:
    explicit Lines(QByteArrayView text) : m_text(text) {}

    // The next line, without its line end; false after the last one.
    bool next(QByteArrayView *line)
    {
        const qsizetype left = m_text.size() - m_pos;
        if (left <= 0)
            return false;
        const char *begin = m_text.data() + m_pos;
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(left)));
        qsizetype length = lf ? lf - begin : left;
        m_pos += length + 1;
        if (length > 0 && begin[length - 1] == '\r')
            --length;
        *line = QByteArrayView(begin, length);
        ++m_number;
        return true;
    }

    qint64 number() const { return m_number; }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
    qint64 m_number = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A line of nothing but spaces, tabs and separators, as spreadsheets leave below their rows.
bool isBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (!isSpace(c) && c != ',' && c != ';')
            return false;
    }
    return true;
}

// The separator that a line holds most often outside quotes (tab before ; before , when as often);
// 0 when it holds none.
char separatorOf(QByteArrayView line)
{
    int tabs = 0;
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\t')
            ++tabs;
        else if (c == ';')
            ++semicolons;
        else if (c == ',')
            ++commas;
    }
    if (tabs + semicolons + commas == 0)
        return 0;
    if (tabs >= semicolons && tabs >= commas)
        return '\t';
    return semicolons >= commas ? ';' : ',';
}

// The field that begins at *pos, quotes included; *pos moves past the separator after it. A separator
// inside quotes belongs to the field; a doubled quote opens and closes again, so it needs no case.
QByteArrayView nextField(QByteArrayView line, qsizetype *pos, char separator)
{
    const qsizetype start = *pos;
    qsizetype i = start;
    if (separator == 0) {
        i = line.size();
    } else {
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == separator && !quoted)
                break;
        }
    }
    *pos = i + 1;
    return line.sliced(start, i - start);
}

QByteArrayView withoutSpaces(QByteArrayView v)
{
    while (!v.isEmpty() && isSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isSpace(v.back()))
        v.chop(1);
    return v;
}

// A field's value: without the spaces around it and a pair of CSV quotes (and the spaces inside them).
QByteArrayView valueOf(QByteArrayView field)
{
    field = withoutSpaces(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = withoutSpaces(field.sliced(1, field.size() - 2));
    return field;
}

// The value in column `index` (0-based); empty when the line has fewer columns.
QByteArrayView valueAt(QByteArrayView line, char separator, int index)
{
    qsizetype pos = 0;
    QByteArrayView field;
    for (int i = 0; i <= index; ++i) {
        if (pos > line.size())
            return {};
        field = nextField(line, &pos, separator);
    }
    return valueOf(field);
}

QList<QByteArrayView> valuesOf(QByteArrayView line, char separator)
{
    QList<QByteArrayView> values;
    for (qsizetype pos = 0; pos <= line.size();)
        values.append(valueOf(nextField(line, &pos, separator)));
    return values;
}

// A value read: its card number, or why it is refused.
struct Parsed
{
    quint64 number = 0;
    std::optional<Reason> refusal;
    // How the value was written: as 10 hexadecimal digits with a letter among them (an ID without 0x), or
    // as up to 10 decimal digits, which such an ID without letters looks like too.
    bool bareHex = false;
    bool shortDigits = false;
};

Parsed refuse(Reason reason)
{
    return {0, reason};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Hexadecimal digits (without 0x) as an EM4100 ID.
Parsed fromHex(QByteArrayView digits)
{
    if (digits.isEmpty())
        return refuse(Reason::NotANumber);
    quint64 number = 0;
    for (const char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return refuse(Reason::NotANumber);
        // Only the length check below needs the digits past the largest ID, not their value.
        if (number <= largestNumber)
            number = number * 16 + quint64(d);
    }
    if (digits.size() > hexDigits)
        return refuse(Reason::TooLong);
    if (number > largestNumber)
        return refuse(Reason::TooBig);
    return {number, {}};
}

// A value of a line: decimal, or hexadecimal when the column is, when it begins with 0x or when it is
// 10 hexadecimal digits with a letter among them. Fewer such digits with a letter are no number: a
// mistyped card number, not an ID with its leading zeros cut.
Parsed parseValue(QByteArrayView v, bool hexColumn)
{
    if (v.isEmpty())
        return refuse(Reason::Empty);
    if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
        return fromHex(v.sliced(2));
    if (hexColumn)
        return fromHex(v);
    quint64 number = 0;
    bool decimal = true;
    bool hex = true;
    for (const char c : v) {
        if (c >= '0' && c <= '9') {
            number = number * 10 + quint64(c - '0'); // wraps only for values refused as too long
        } else {
            decimal = false;
            hex = hex && hexDigit(c) >= 0;
        }
    }
    if (decimal)
        return v.size() > decimalDigits ? refuse(Reason::TooLong)
                                        : Parsed{number, {}, false, v.size() <= hexDigits};
    if (!hex || v.size() < hexDigits)
        return refuse(Reason::NotANumber);
    Parsed p = fromHex(v);
    p.bareHex = true;
    return p;
}

// A number, even one too long or too big for a card: what a column of numbers holds.
bool isNumeric(QByteArrayView v)
{
    const Parsed p = parseValue(v, false);
    return !p.refusal || *p.refusal == Reason::TooLong || *p.refusal == Reason::TooBig;
}

bool beginsWithLetter(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    const uchar c = uchar(v.front());
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; // 0x80 and up: UTF-8 letters
}

enum class ColumnName { None, Number, Hex };

ColumnName columnName(QByteArrayView v)
{
    const auto is = [v](const char *name) {
        return v.compare(QByteArrayView(name), Qt::CaseInsensitive) == 0;
    };
    if (is("number") || is("card") || is("id"))
        return ColumnName::Number;
    if (is("em") || is("hex"))
        return ColumnName::Hex;
    return ColumnName::None;
}

// The first field that names a column (0-based); -1 for none.
int namedColumn(const QList<QByteArrayView> &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (columnName(fields[i]) != ColumnName::None)
            return i;
    }
    return -1;
}

// A first line without a column name is a header when it holds text and no number: in the column
// given, else in all its fields.
bool isHeader(const QList<QByteArrayView> &fields, int column)
{
    if (column > 0) {
        const QByteArrayView v = column <= fields.size() ? fields[column - 1] : QByteArrayView();
        return beginsWithLetter(v) && !isNumeric(v);
    }
    bool text = false;
    for (const QByteArrayView v : fields) {
        if (isNumeric(v))
            return false;
        text = text || beginsWithLetter(v);
    }
    return text;
}

// The first column (1-based) with the most numbers in the first lines after the header; 1 when no line
// holds any.
int numericColumn(QByteArrayView text, const NumberList::Layout &layout)
{
    QVarLengthArray<int, 16> counts;
    Lines lines(text);
    QByteArrayView line;
    for (int sampled = 0; sampled < sampleLines && lines.next(&line);) {
        if (lines.number() <= layout.headerLine || isBlank(line))
            continue;
        const QList<QByteArrayView> values = valuesOf(line, layout.separator);
        if (counts.size() < values.size())
            counts.resize(values.size(), 0);
        for (int i = 0; i < values.size(); ++i)
            counts[i] += isNumeric(values[i]) ? 1 : 0;
        ++sampled;
    }
    int best = 0;
    for (int i = 1; i < counts.size(); ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    return best + 1;
}

NumberList::Layout layoutOf(QByteArrayView text, const NumberList::Options &options)
{
    NumberList::Layout layout;
    layout.column = qMax(options.column, 1);
    layout.hex = options.hex;
    Lines lines(text);
    QByteArrayView first;
    do {
        if (!lines.next(&first))
            return layout;
    } while (isBlank(first));
    layout.separator = separatorOf(first);
    const QList<QByteArrayView> fields = valuesOf(first, layout.separator);
    const int named = namedColumn(fields);
    if (named >= 0 || isHeader(fields, options.column))
        layout.headerLine = lines.number();
    if (options.column <= 0)
        layout.column = named >= 0 ? named + 1 : numericColumn(text, layout);
    if (layout.headerLine > 0 && layout.column <= fields.size()
        && columnName(fields[layout.column - 1]) == ColumnName::Hex)
        layout.hex = true;
    return layout;
}

QString twelveDigits(quint64 number)
{
    QString text(decimalDigits, Qt::Uninitialized);
    QChar *d = text.data();
    for (qsizetype i = decimalDigits - 1; i >= 0; --i) {
        d[i] = QChar(char16_t(u'0' + number % 10));
        number /= 10;
    }
    return text;
}

// A number taken from a line, before the repeats are sorted out.
struct Taken
{
    quint64 number;
    qint64 line;
};

// A line whose number an earlier line holds.
struct Repeat
{
    qint64 line;
    qint64 firstLine;
};

// A column that holds EM4100 IDs as bare hexadecimal digits (letters, no 0x) without being headed or told so:
// its values of up to 10 decimal digits may be IDs as well as card numbers (0012345678 is both), and a
// wrong guess puts a wrong number on a card. They are refused, and the others read as they are.
// Rare, so read again: the values read before are in `taken` in the order of their lines.
void refuseAmbiguous(QByteArrayView text, NumberList::Result &r, QList<Taken> *taken)
{
    QList<Taken> kept;
    kept.reserve(taken->size());
    auto next = taken->cbegin();
    Lines lines(text);
    QByteArrayView line;
    while (next != taken->cend() && lines.next(&line)) {
        if (lines.number() != next->line)
            continue;
        const QByteArrayView value = valueAt(line, r.layout.separator, r.layout.column - 1);
        if (parseValue(value, false).shortDigits)
            r.refused.append({next->line, QString::fromUtf8(value), Reason::Ambiguous, 0});
        else
            kept.append(*next);
        ++next;
    }
    taken->swap(kept);
    std::stable_sort(
        r.refused.begin(), r.refused.end(),
        [](const NumberList::Refused &a, const NumberList::Refused &b) { return a.line < b.line; });
}

// Reads the value of every line but the header and the blank ones, in one pass: the refused ones into
// r.refused, the numbers into `taken`. True when the numbers ascend, so that none can repeat another.
bool readLines(QByteArrayView text, NumberList::Result &r, QList<Taken> *taken)
{
    const int index = r.layout.column - 1;
    bool ascending = true;
    bool hexSeen = false;
    bool shortSeen = false;
    Lines lines(text);
    QByteArrayView line;
    while (lines.next(&line)) {
        if (lines.number() == r.layout.headerLine || isBlank(line))
            continue;
        const QByteArrayView value = valueAt(line, r.layout.separator, index);
        const Parsed p = parseValue(value, r.layout.hex);
        if (p.refusal) {
            r.refused.append({lines.number(), QString::fromUtf8(value), *p.refusal, 0});
            continue;
        }
        hexSeen = hexSeen || p.bareHex;
        shortSeen = shortSeen || p.shortDigits;
        ascending = ascending && (taken->isEmpty() || p.number > taken->constLast().number);
        taken->append({p.number, lines.number()});
    }
    r.source.lines = lines.number();
    if (hexSeen && shortSeen)
        refuseAmbiguous(text, r, taken);
    return ascending;
}

// Sorts by number and keeps the order of equal numbers: a radix sort over the 40 bits of a card number,
// the lowest 10 bits first. A million numbers take a few passes through memory, where a hash table would
// wait for memory on every number.
void sortByNumber(QList<Taken> &taken)
{
    constexpr int digitBits = 10;
    QList<Taken> sorted(taken.size());
    for (int shift = 0; shift < 40; shift += digitBits) {
        std::array<qsizetype, 1 << digitBits> starts{};
        for (const Taken &t : std::as_const(taken))
            ++starts[(t.number >> shift) & (starts.size() - 1)];
        qsizetype at = 0;
        for (qsizetype &start : starts)
            at += std::exchange(start, at);
        for (const Taken &t : std::as_const(taken))
            sorted[starts[(t.number >> shift) & (starts.size() - 1)]++] = t;
        taken.swap(sorted);
    }
}

// The lines whose number an earlier line holds, in the order of the lines.
QList<Repeat> repeatsOf(QList<Taken> taken)
{
    sortByNumber(taken);
    QList<Repeat> repeats;
    for (qsizetype i = 1, first = 0; i < taken.size(); ++i) {
        if (taken[i].number != taken[first].number)
            first = i;
        else
            repeats.append({taken[i].line, taken[first].line});
    }
    std::sort(repeats.begin(), repeats.end(),
              [](const Repeat &a, const Repeat &b) { return a.line < b.line; });
    return repeats;
}

// Refuses the repeated lines, with their values read again, among the lines refused before.
void refuseRepeats(QByteArrayView text, const QList<Repeat> &repeats, NumberList::Result &r)
{
    Lines lines(text);
    QByteArrayView line;
    auto repeat = repeats.cbegin();
    while (repeat != repeats.cend() && lines.next(&line)) {
        if (lines.number() != repeat->line)
            continue;
        const QByteArrayView value = valueAt(line, r.layout.separator, r.layout.column - 1);
        r.refused.append({repeat->line, QString::fromUtf8(value), Reason::Duplicate, repeat->firstLine});
        ++repeat;
    }
    std::stable_sort(
        r.refused.begin(), r.refused.end(),
        [](const NumberList::Refused &a, const NumberList::Refused &b) { return a.line < b.line; });
}

// Reads the lines and takes their numbers, each once.
void takeNumbers(QByteArrayView text, NumberList::Result &r, qsizetype expected)
{
    QList<Taken> taken;
    taken.reserve(expected);
    const QList<Repeat> repeats = readLines(text, r, &taken) ? QList<Repeat>() : repeatsOf(taken);
    if (!repeats.isEmpty())
        refuseRepeats(text, repeats, r);
    r.numbers.reserve(taken.size() - repeats.size());
    auto repeat = repeats.cbegin();
    for (const Taken &t : std::as_const(taken)) {
        if (repeat != repeats.cend() && repeat->line == t.line)
            ++repeat;
        else
            r.numbers.append(twelveDigits(t.number));
    }
}

} // namespace

QString NumberList::Refused::reasonText() const
{
    switch (reason) {
    case Reason::Empty:
        return NumberList::tr("empty value");
    case Reason::NotANumber:
        return NumberList::tr(
            "not a number: a card number has digits only, an EM4100 ID 10 hexadecimal digits");
    case Reason::TooLong:
        return NumberList::tr(
            "too long: a card number has at most 12 digits, an EM4100 ID at most 10 hexadecimal digits");
    case Reason::TooBig:
        return NumberList::tr("too big: the largest EM4100 ID is E8D4A50FFF (card number 999999999999)");
    case Reason::Duplicate:
        return NumberList::tr("the same number as line %1").arg(firstLine);
    case Reason::Ambiguous:
        return NumberList::tr(
            "decimal or hexadecimal? The column holds EM4100 IDs in hexadecimal too: head it "
            "em or hex, or read the list as hexadecimal");
    }
    return QString();
}

NumberList::Result NumberList::read(const QByteArray &bytes, const QString &name, const Options &options)
{
    Result r;
    r.source.fileName = name;
    // The hash takes about as long as reading the lines: it runs beside them, on a thread of its own.
    std::future<QByteArray> sha256 = std::async(std::launch::async, [&bytes] {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    });
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    r.layout = layoutOf(text, options);
    takeNumbers(text, r, bytes.count('\n') + 1);
    r.source.sha256 = sha256.get();
    return r;
}

NumberList::Result NumberList::read(QIODevice &device, const QString &name, const Options &options)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    const QByteArray bytes = device.isReadable() ? device.readAll() : QByteArray();
    if (!device.isReadable() || (file && file->error() != QFileDevice::NoError)) {
        Result r;
        r.source.fileName = name;
        r.error = tr("cannot read %1: %2").arg(name, device.errorString());
        return r;
    }
    return read(bytes, name, options);
}

NumberList::Result NumberList::readFile(const QString &path, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result r;
        r.source.fileName = QFileInfo(path).fileName();
        r.error = tr("cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return r;
    }
    // A file is read where it lies when the system lets it be mapped: no copy of its bytes is made.
    if (const qint64 size = file.size(); size > 0) {
        if (const uchar *mapped = file.map(0, size))
            return read(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)),
                        QFileInfo(path).fileName(), options);
    }
    return read(file, QFileInfo(path).fileName(), options);
}
