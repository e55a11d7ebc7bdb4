#pragma once
// The forms of a card number that access-control software asks for. A card number n (0 to
// 999999999999) is itself the 40-bit EM4100 ID; the decimal forms are made of its low bits:
//   EM4100 ID  all 40 bits as 10 hexadecimal digits, upper case
//   DEZ 10     bits 31-0 as 10 decimal digits
//   DEZ 8      bits 23-0 as 8 digits
//   DEZ 5.5    bits 31-16 and bits 15-0, 5 digits each, joined by "."
//   DEZ 3.5    bits 23-16 as 3 digits and bits 15-0 as 5 digits, joined by ","
// 999999999999 gives E8D4A50FFF, 3567587327, 10817535, 54437.04095 and 165,04095.

#include <QString>
#include <QStringView>

#include <optional>

struct NumberForms
{
    QString em4100;
    QString dez10;
    QString dez8;
    QString dez55;
    QString dez35;

    // The largest card number: 12 decimal digits.
    static constexpr quint64 largest = 999999999999ULL;

    // The forms of `number`. A number above `largest` is no card number: its five texts are empty.
    static NumberForms of(quint64 number);
    // The forms of a card number written as 1 to 12 decimal digits (the card list keeps 12); nothing
    // for any other text, signs and spaces included.
    static std::optional<NumberForms> parse(QStringView text);

    bool operator==(const NumberForms &) const = default;
};
