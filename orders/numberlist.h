#pragma once
// A customer's list of card numbers, as a text or CSV file, read into card numbers.
//
// The text is UTF-8 with or without a byte order mark, with LF or CR LF line ends. The first line with
// something in it decides the layout: its separator (the one of , ; and tab it holds most often outside
// quotes, none for a one-column list) and whether it is a header. It is a header when one of its fields
// is a column name the list knows (number, card, id, em, hex; any case), or when it holds no number and
// begins with a letter (in the column given, else in any of its fields).
//
// The column read is the one given by the caller (1-based), else the one headed number, card, id, em or
// hex, else the first column whose values are numbers in the lines after the header.
//
// A value is a card number of up to 12 decimal digits, or an EM4100 ID in hexadecimal (up to
// E8D4A50FFF, which is 999999999999) when the column is headed em or hex, when the caller says all are,
// when it begins with 0x, or when it is 10 hexadecimal digits among which a letter A-F stands. Spaces
// and CSV quotes around a value are allowed. Leading zeros count toward the length.
//
// A line is refused, with its 1-based line number, when its value is empty, not a number, too long (13
// or more digits, 11 or more hexadecimal digits), too big (an ID above E8D4A50FFF), or the number of an
// earlier line (the first one is taken). In a column that holds IDs as bare hexadecimal digits (known
// by their letters, without 0x) but is neither headed em/hex nor read as hexadecimal by the caller,
// values of up to 10 decimal digits are refused as ambiguous: 0012345678 may be either, and a guess could
// put a wrong number on a card. Lines holding nothing but spaces, tabs, commas and semicolons
// are skipped and not refused. Lines count as the file has them (LF), the header and blank ones too.
//
// A list is read in one go, its lines as views of the bytes read, without a regular expression: a
// million lines take about as long as generating a million card numbers. Repeats are found by sorting
// the numbers, only when they do not ascend already.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

class NumberList
{
    Q_DECLARE_TR_FUNCTIONS(NumberList)

public:
    enum class Reason { Empty, NotANumber, TooLong, TooBig, Duplicate, Ambiguous };

    struct Refused
    {
        qint64 line = 0;
        QString value; // as it stands in the line, without the spaces and quotes around it
        Reason reason = Reason::Empty;
        qint64 firstLine = 0; // a duplicate: the line whose number was taken; else 0

        // The reason for the operator, translated.
        QString reasonText() const;
    };

    struct Options
    {
        int column = 0;   // 1-based; 0: found as described above
        bool hex = false; // every value is an EM4100 ID in hexadecimal
    };

    // How the list was understood.
    struct Layout
    {
        char separator = 0;    // ',', ';' or '\t'; 0 for a list of one column
        qint64 headerLine = 0; // the header's line; 0 without one
        int column = 1;        // 1-based
        bool hex = false;      // every value of the column read as an EM4100 ID (its header or the option)
    };

    struct Source
    {
        QString fileName;
        QByteArray sha256; // of the bytes read, 64 lower-case hexadecimal digits
        qint64 lines = 0;
    };

    struct Result
    {
        QStringList numbers; // the card numbers taken, 12 digits each, in the order of the file
        QList<Refused> refused;
        Source source;
        Layout layout;
        QString error; // the list could not be read (translated); everything else is then empty
    };

    // Reads the file at `path`; the source's name is the file's name without its folder.
    static Result readFile(const QString &path, const Options &options);
    // Reads everything that is left in an open device (standard input, for one).
    static Result read(QIODevice &device, const QString &name, const Options &options);
    static Result read(const QByteArray &bytes, const QString &name, const Options &options);
};
