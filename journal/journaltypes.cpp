/*
 * Implements the shared journal helpers: the log line of a status, the mapping between record
 * outcomes and their stored words, the UTC time stamp text, and reading a number text as a value.
 * appendJournalTime writes digits straight into a caller's buffer; journalTimeText wraps it for
 * one value.
 */
#include "journal/journaltypes.h"

#include <QCoreApplication>

namespace {

const char *const outcomeWords[] = {"writing", "done",    "error",       "skipped",
                                    "refused", "invalid", "overwritten", "unchecked"};

void appendDigits(QByteArray &out, qint64 value, int width)
{
    // Digits are written least significant first and then copied out in reverse, with zeros added
    // until `width` is reached. For example, 7 with width 2 gives "07", and 0 still gives at least
    // one digit.
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out.append(buf[--n]);
}

} // namespace

QString JournalStatus::message() const
{
    // Failed and Lost share one text. The return after the switch covers a code outside the enum.
    switch (code) {
    case Ok:
        return QString();
    case Failed:
    case Lost:
        return QCoreApplication::translate("Journal", "journal error: %1").arg(detail);
    case Unreachable:
        return QCoreApplication::translate("Journal", "journal unreachable: %1").arg(detail);
    case ReadOnly:
        return QCoreApplication::translate("Journal", "journal is read-only: %1").arg(detail);
    }
    return QString();
}

QString outcomeWord(JournalOutcome outcome)
{
    return QString::fromLatin1(outcomeWords[int(outcome)]);
}

bool outcomeFromWord(const QString &word, JournalOutcome *outcome)
{
    // A word's index in outcomeWords is taken as the enum value, so the table must list the words
    // in the enum's order. Matching is exact and case-sensitive, and *outcome is left untouched
    // when nothing matches.
    for (int i = 0; i < int(std::size(outcomeWords)); ++i) {
        if (word == QLatin1String(outcomeWords[i])) {
            *outcome = JournalOutcome(i);
            return true;
        }
    }
    return false;
}

void appendJournalTime(QByteArray &out, qint64 ms)
{
    // Days since 1970-01-01 to a civil date (proleptic Gregorian), by 400-year eras of 146097 days.
    qint64 days = ms / 86400000;
    // C++ division truncates towards zero, so a moment before 1970 is moved to the previous day.
    // For example, ms = -1 gives days -1 and rest 86399999, which is 1969-12-31T23:59:59.999Z.
    qint64 rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 0..9 are March to December and 10..11 are January and
    // February, which belong to the next year.
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // Years that do not fit four digits fall back to Qt's ISO text.
    if (year < 0 || year > 9999) {
        out.append(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1());
        return;
    }
    appendDigits(out, year, 4);
    out.append('-');
    appendDigits(out, month, 2);
    out.append('-');
    appendDigits(out, day, 2);
    out.append('T');
    appendDigits(out, rest / 3600000, 2);
    out.append(':');
    appendDigits(out, rest / 60000 % 60, 2);
    out.append(':');
    appendDigits(out, rest / 1000 % 60, 2);
    out.append('.');
    appendDigits(out, rest % 1000, 3);
    out.append('Z');
}

QString journalTimeText(qint64 ms)
{
    QByteArray out;
    appendJournalTime(out, ms);
    return QString::fromLatin1(out);
}

QDateTime journalDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 journalNumberValue(const QString &number)
{
    bool ok = false;
    const qint64 value = number.toLongLong(&ok, 10);
    // The number is rejected when toLongLong fails, including when it overflows 64 bits. Negative
    // values and a leading '+' also give 0.
    return ok && value >= 0 && !number.startsWith(u'+') ? value : 0;
}
