#pragma once
// The kinds of writable card the worker knows. The kind travels in the card events (worker/events.h)
// so that the window and the production record learn what was written without parsing debug lines.
//
// Each kind is one entry of the table cardKinds(): how the reader is linked to it, how a card of the
// kind is found and its serial read, and how its configuration page is written and checked. The
// worker's writing (Thr::writeCard) probes the entries in turn until a card answers and then writes
// the card by its entry; it has no branch of its own per kind. A further kind is a new enumerator,
// a new entry and its configuration function.

#include <QString>
#include <optional>
#include <span>

#include "reader/readercommands.h"

class Thr;

enum class CardKind : int {
    Unknown = 0, // not found yet
    HitagS = 1,
    Hitag2 = 2,
};

// The kind's name as shown to the operator and recorded: "HITAG S", "HITAG 2"; "" for Unknown.
QString cardKindName(CardKind kind);

// A result of CardKindInfo::configure besides 0 (written and checked) and a page number (a failure
// of that page, counted by the caller): a failure that configure has reported itself (debug line and
// failure sound) and that is not counted; or the run was stopped meanwhile (nothing reported).
constexpr int configFailed = -1;

struct CardKindInfo
{
    CardKind kind;
    const char *name;
    // The reader's link mode for the kind, and the debug line (followed by the answer) when the reader
    // refuses it.
    ReaderCommands::LinkMode link;
    const char *linkRefused;
    // How a card of this kind is found: none, by the reader's search for a card in the field
    // (ReaderCommands::findCard); a password, by selecting the card with it (selectByPassword). Either
    // answer carries the card's serial. With selectBySerial the card found is then selected by its
    // serial (the reader's selection confirms the serial); without, the card is asked for again and
    // the serial is taken once both answers agree.
    std::optional<quint32> password;
    bool selectBySerial;
    // Writes the configuration page of the card found (locked or not) and reads it back to check it.
    // Returns 0, a page number or configFailed (above).
    int (*configure)(Thr &thr, bool lock);
    // Reads the configuration page of the card found: 1 it is configured as configure() leaves it
    // (*locked: locked or not), 0 it is not, -1 no readable answer.
    int (*configured)(Thr &thr, bool *locked);
};

// The kinds, in the order they are probed (from the first again after the last).
std::span<const CardKindInfo> cardKinds();
