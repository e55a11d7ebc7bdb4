/*
 * Turns a card number into its EM4100 and decimal texts by shifting and masking its bits, and
 * reads a card number from decimal text.
 */
#include "orders/numberforms.h"

namespace {

// `value` in `base`, zero padded to `width` digits, upper-case letters.
QString digits(quint64 value, int width, int base = 10)
{
    return QString::number(value, base).toUpper().rightJustified(width, u'0');
}

} // namespace

NumberForms NumberForms::of(quint64 number)
{
    if (number > largest)
        return {};
    const quint64 high16 = (number >> 16) & 0xFFFF;
    // The same shift as high16, but only 8 bits are kept, for the first part of DEZ 3.5.
    const quint64 bits23to16 = (number >> 16) & 0xFF;
    const quint64 low16 = number & 0xFFFF;
    NumberForms f;
    f.em4100 = digits(number, 10, 16);
    f.dez10 = digits(number & 0xFFFFFFFF, 10);
    f.dez8 = digits(number & 0xFFFFFF, 8);
    f.dez55 = digits(high16, 5) + u'.' + digits(low16, 5);
    f.dez35 = digits(bits23to16, 3) + u',' + digits(low16, 5);
    return f;
}

std::optional<NumberForms> NumberForms::parse(QStringView text)
{
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    // With 12 digits at most the value stays below 10^12, so it cannot overflow quint64.
    quint64 number = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return of(number);
}
