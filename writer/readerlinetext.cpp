/*
 * Turns raw reader bytes into readable text, and one ring entry into a monitor line with its time,
 * command and answer.
 */
#include "writer/readerlinetext.h"

#include <QDateTime>

namespace {

const char *byteName(unsigned char c)
{
    switch (c) {
    case '\r':
        return "<CR>";
    case '\n':
        return "<LF>";
    case 0x1B:
        return "<ESC>";
    case 0x1A:
        return "<SUB>";
    default:
        return nullptr;
    }
}

} // namespace

QString ReaderLineText::bytes(const QByteArray &raw)
{
    QString out;
    // Reserves one character per byte, the exact size when every byte is printable; names and hex
    // codes make it grow.
    out.reserve(raw.size());
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F)
            out.append(QLatin1Char(ch));
        else if (const char *name = byteName(c))
            out.append(QLatin1String(name));
        else
            out.append(QStringLiteral("<%1>").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper());
    }
    return out;
}

QString ReaderLineText::line(const LineRing::Entry &e)
{
    const QString time =
        QDateTime::fromMSecsSinceEpoch(e.msecsSinceEpoch).toString(QStringLiteral("hh:mm:ss.zzz"));
    QString answer;
    switch (e.outcome) {
    // Only an answered exchange has bytes to show; the other outcomes say why there are none.
    case LineExchange::Outcome::Answered:
        answer = bytes(e.answer);
        break;
    case LineExchange::Outcome::NoAnswer:
        answer = tr("(no answer)");
        break;
    case LineExchange::Outcome::Failed:
        answer = tr("(port failure)");
        break;
    }
    return QStringLiteral("%1  > %2  < %3").arg(time, bytes(e.command), answer);
}
