#pragma once
// Small helpers shared by the worker's parts for its debug lines. (The reader's answers are read by
// reader/readercommands.h.)

#include <QByteArray>
#include <QString>
#include <optional>

// Writes one debug line, as it stands.
void debugLine(const QString &line);

// Shows an answer in a debug line; a missing one as "(null)".
QString shown(const std::optional<QByteArray> &answer);
