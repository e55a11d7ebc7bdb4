/*
 * Writes debug lines through qDebug, and turns optional reader answers into Latin-1 text.
 */
#include "worker/answers.h"

#include <QDebug>

void debugLine(const QString &line)
{
    // noquote() stops qDebug from quoting the line.
    qDebug().noquote() << line;
}

QString shown(const std::optional<QByteArray> &answer)
{
    return answer ? QString::fromLatin1(*answer) : QStringLiteral("(null)");
}
