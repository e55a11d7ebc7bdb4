#include "worker/answers.h"

#include <QDebug>
#include <cstring>

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

QString shown(const std::optional<QByteArray> &answer)
{
    return answer ? QString::fromLatin1(*answer) : QStringLiteral("(null)");
}

bool accepted(const std::optional<QByteArray> &answer)
{
    return answer && answer->startsWith("00,00,01");
}

bool statusOnly(const QByteArray &answer)
{
    if (answer.size() != 8)
        return false;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const char c = answer.at(i);
        if (i % 3 == 2 ? c != ',' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

bool hexAfter(const QByteArray &answer, const char *prefix, int digits, bool exactDigits, quint64 *value)
{
    if (!answer.startsWith(prefix))
        return false;
    qsizetype from = qsizetype(std::strlen(prefix));
    qsizetype end = from;
    while (end < answer.size() && isHex(answer.at(end)))
        ++end;
    if (exactDigits) {
        if (end - from != digits)
            return false;
    } else {
        if (end == from)
            return false;
        while (end - from > 1 && answer.at(from) == '0')
            ++from;
        if (end - from > digits)
            return false;
    }
    bool ok = false;
    const quint64 v = answer.mid(from, end - from).toULongLong(&ok, 16);
    if (!ok)
        return false;
    *value = v;
    return true;
}
