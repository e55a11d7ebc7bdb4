#pragma once
#include <QByteArray>
#include <cstdint>

// One transponder as the simulated reader sees it: its type, its serial number (the 40-bit id of a
// read-only EM4100 card) and, for HITAG cards, eight 32-bit pages with the chip's write locks.
//
// Two read-only EM4100 models: "em4100", whose id the reader reports as "99,00,41,<id>", and
// "em4100b", whose id it reports in its second form, "99,00,42,<id>".
//
// HITAG 2: page 0 the serial, page 1 the reader password (checked by CSELECT), page 2 the key, page 3
// the configuration byte (bits 31..24) and the 24-bit card password. Configuration bits: 2..1 = 01 sends
// pages 4 and 5 as an EM4100 code, bit 5 makes pages 4/5 read-only, bit 6 page 3, bit 7 pages 1/2.
//
// The reader hands HITAG 2 page 3 over in its own coding, and the card memory holds page 3 in that
// coding too, so a page reads back as it was written. The simulator knows three coded words, all with
// the card password 3C91D6: the two our program writes, 944A82C3 (configuration 02) and C97B34C3 (E2),
// and the word a blank card comes with, 0C69D5C3 (06). Any other word is taken as plain: configuration
// byte first, then the password. (Read plainly, 0C69D5C3 would mean much the same as 06: nothing
// locked, not sent as an EM4100 code.)
//
// HITAG S: page 0 the serial, page 1 the configuration CON0 CON1 CON2 PWDH0 (bits 31..24 .. 7..0).
// CON0 is fixed by the maker. CON1 0x24 sends pages 4 and 5 as an EM4100 code; its LCON bit (0x02)
// makes CON1 read-only and CON2 one-time programmable (bits can be set, never cleared again);
// CON2 bit 7 makes pages 4/5 read-only.
class SimCard
{
public:
    enum Type { Hitag2, HitagS, Em4100, Em4100B };
    static constexpr Type Types[] = {Hitag2, HitagS, Em4100, Em4100B};
    enum WriteResult { Written, Locked, NoSuchPage };

    static constexpr int PageCount = 8;
    static constexpr uint32_t Hitag2Password = 0x5E21A7C3;
    // HITAG 2 page 3, coded: configuration 02, E2, and 06 (password mode, nothing locked: a blank card).
    static constexpr uint32_t Hitag2Config02 = 0x944A82C3;
    static constexpr uint32_t Hitag2ConfigE2 = 0xC97B34C3;
    static constexpr uint32_t Hitag2BlankConfig = 0x0C69D5C3;
    static constexpr uint32_t HitagSBlankConfig = 0x8A0800AA; // CON1 0x08: not an EM4100 code

    // The configuration that makes a card of `type` answer as an EM4100 card, as our program writes
    // it: HITAG 2 page 3 (configuration 02, or E2 when locked); HITAG S page 1, whose outer bytes stay
    // those of the page it had (`hitagSPage1`), with CON1 0x24 and CON2 0x00 (locked: CON1 0x26, CON2
    // 0x80). For the checks of what the program wrote.
    static constexpr int em4100ConfigPage(Type type) { return type == Hitag2 ? 3 : 1; }
    static constexpr uint32_t em4100Config(Type type, bool locked, uint32_t hitagSPage1 = HitagSBlankConfig)
    {
        if (type == Hitag2)
            return locked ? Hitag2ConfigE2 : Hitag2Config02;
        return (hitagSPage1 & 0xFF0000FFu) | (locked ? 0x00268000u : 0x00240000u);
    }

    SimCard() = default;
    // A card as it comes from the maker: pages 4..7 zero, nothing locked.
    SimCard(Type type, uint64_t serial);

    // The read-only EM4100 models: a 40-bit id and no pages.
    static bool readOnly(Type type) { return type == Em4100 || type == Em4100B; }
    // 8 for HITAG cards, 0 for a read-only EM4100 card.
    int pages() const;
    uint32_t page(int index) const;
    // Writes one page unless the configuration forbids it; the configuration takes effect afterwards.
    WriteResult write(int index, uint32_t value);
    // What the card sends to a reader in its read mode: true with the 40-bit id when it is a plain
    // EM4100 card, or a HITAG card configured to send pages 4/5 holding a valid EM4100 frame.
    bool emId(uint64_t *id) const;
    // The HITAG 2 configuration byte, decoded from page 3 as the reader codes it.
    unsigned hitag2Config() const;
    // True when page 1 holds the password the reader gave (HITAG 2 only).
    bool passwordMatches(uint32_t password) const;

    // One line, no line end: "hitag2 1A2B3C4D P0 P1 .. P7" (8 hex digits per page), or "em4100 00A1B2C3D4"
    // and "em4100b 00A1B2C3D4".
    QByteArray dumpLine() const;
    // Reads a line of the dump form back; false for anything else.
    static bool fromDumpLine(const QByteArray &line, SimCard *card);

    static const char *typeName(Type type);
    static bool typeFromName(const QByteArray &name, Type *type);
    // Every type name, separated by ", " (for messages and usage texts).
    static QByteArray typeNames();
    // The width of a serial: 8 hex digits, or 10 for an EM4100 id.
    static int serialDigits(Type type) { return readOnly(type) ? 10 : 8; }
    // The serial in the card's own width.
    QByteArray serialHex() const;

    Type type = Hitag2;
    uint64_t serial = 0;
    uint32_t memory[PageCount] = {};
};

// Hexadecimal digits only, 1 to maxDigits of them (either case); false for anything else.
bool parseHex(const QByteArray &text, int maxDigits, uint64_t *value);
