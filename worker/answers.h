#pragma once
// Small helpers shared by the worker's parts: taking the reader's answers apart, and its debug lines.

#include <QByteArray>
#include <QString>
#include <optional>

// Writes one debug line, as it stands.
void debugLine(const QString &line);

// Shows an answer in a debug line; a missing one as "(null)".
QString shown(const std::optional<QByteArray> &answer);

// The reader accepted the command: an answer beginning with "00,00,01".
bool accepted(const std::optional<QByteArray> &answer);

// One of the reader's status answers and nothing else: two digits, a comma, two digits, a comma, two
// digits ("00,00,02"). A card's answer garbled on the line is never one: it is longer.
bool statusOnly(const QByteArray &answer);

// Takes the hexadecimal number that follows `prefix` in an answer: the run of hex digits right after the
// prefix. With exactDigits the run must be exactly `digits` long; otherwise it must hold at least one
// digit and at most `digits` significant ones (leading zeros aside). Whatever follows the run is
// ignored. Never looks past the answer.
bool hexAfter(const QByteArray &answer, const char *prefix, int digits, bool exactDigits, quint64 *value);
