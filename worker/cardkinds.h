#pragma once
// The kinds of writable card the worker knows. The kind travels in the card events (worker/events.h)
// so that the window and the production record learn what was written without parsing debug lines.

#include <QString>

enum class CardKind : int {
    Unknown = 0, // not found yet
    HitagS = 1,
    Hitag2 = 2,
};

// The kind's name as shown to the operator and recorded: "HITAG S", "HITAG 2"; "" for Unknown.
QString cardKindName(CardKind kind);
