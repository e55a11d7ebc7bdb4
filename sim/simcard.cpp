/*
 * Models one card's pages and the write locks its configuration imposes, and turns cards into the
 * one-line dump form and back. The constructor lays out a blank card. write checks the
 * configuration as it stands before storing, so a new configuration only governs later writes.
 * emId reads the same configuration to decide whether the card sends pages 4 and 5 as an EM4100
 * id; for HITAG 2 both go through hitag2Config. fromDumpLine builds a card with the constructor
 * and then overwrites its pages.
 */
#include "sim/simcard.h"
#include "worker/emcode.h"

#include <QList>

SimCard::SimCard(Type type, uint64_t serial)
    : type(type), serial(readOnly(type) ? serial & 0xFFFFFFFFFFULL : serial & 0xFFFFFFFFULL)
{
    // The serial is already masked to the type's width: 0x123456789A on a HITAG card keeps
    // 0x3456789A. Read-only cards get no pages.
    if (readOnly(type))
        return;
    // this->serial is the masked member; the parameter of the same name is not masked.
    memory[0] = uint32_t(this->serial);
    if (type == Hitag2) {
        memory[1] = Hitag2Password;
        memory[2] = 0x00000000;
        memory[3] = Hitag2BlankConfig;
    } else {
        memory[1] = HitagSBlankConfig;
    }
}

int SimCard::pages() const
{
    return readOnly(type) ? 0 : PageCount;
}

uint32_t SimCard::page(int index) const
{
    // Out-of-range indexes, and every index of a read-only card, read as 0.
    return index >= 0 && index < pages() ? memory[index] : 0;
}

SimCard::WriteResult SimCard::write(int index, uint32_t value)
{
    if (index < 0 || index >= pages())
        return NoSuchPage;
    if (index == 0)
        return Locked; // the serial number is burnt in
    if (type == Hitag2) {
        const unsigned config = hitag2Config();
        // The locks come from the configuration before this write, so a write of page 3 that sets
        // a lock bit still succeeds and locks only from then on.
        if ((index == 1 || index == 2) && (config & 0x80))
            return Locked;
        if (index == 3 && (config & 0x40))
            return Locked;
        if ((index == 4 || index == 5) && (config & 0x20))
            return Locked;
    } else {
        // A page 1 write must keep CON0; with LCON set, CON1 must stay the same and CON2 may only
        // gain bits. CON2 0x80 to 0x00 fails because 0x80 & ~0x00 is nonzero, while 0x00 to 0x80
        // passes.
        const unsigned con1 = (memory[1] >> 16) & 0xFF;
        const unsigned con2 = (memory[1] >> 8) & 0xFF;
        if (index == 1) {
            if ((value >> 24) != (memory[1] >> 24))
                return Locked; // CON0 is fixed
            if (con1 & 0x02) {
                const unsigned newCon1 = (value >> 16) & 0xFF;
                const unsigned newCon2 = (value >> 8) & 0xFF;
                if (newCon1 != con1 || (con2 & ~newCon2) != 0)
                    return Locked;
            }
        }
        if ((index == 4 || index == 5) && (con2 & 0x80))
            return Locked;
    }
    memory[index] = value;
    return Written;
}

bool SimCard::emId(uint64_t *id) const
{
    if (readOnly(type)) {
        if (id)
            *id = serial;
        return true;
    }
    bool emMode;
    if (type == Hitag2)
        emMode = (hitag2Config() & 0x06) == 0x02;
    else
        emMode = (((memory[1] >> 16) & 0xFF) & ~0x02u) == 0x24;
    return emMode && EmCode::decodePages(memory[4], memory[5], id);
}

unsigned SimCard::hitag2Config() const
{
    switch (memory[3]) {
    case Hitag2Config02:
        return 0x02;
    case Hitag2ConfigE2:
        return 0xE2;
    case Hitag2BlankConfig:
        return 0x06;
    default:
        // Any word the simulator does not know is read plainly, its top byte taken as the
        // configuration.
        return memory[3] >> 24;
    }
}

bool SimCard::passwordMatches(uint32_t password) const
{
    return type == Hitag2 && memory[1] == password;
}

const char *SimCard::typeName(Type type)
{
    switch (type) {
    case Hitag2:
        return "hitag2";
    case HitagS:
        return "hitags";
    case Em4100:
        return "em4100";
    case Em4100B:
        return "em4100b";
    }
    return "?";
}

bool SimCard::typeFromName(const QByteArray &name, Type *type)
{
    for (Type t : Types) {
        if (name == typeName(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

QByteArray SimCard::typeNames()
{
    QByteArray names;
    for (Type t : Types)
        names += (names.isEmpty() ? "" : ", ") + QByteArray(typeName(t));
    return names;
}

QByteArray SimCard::serialHex() const
{
    return QByteArray::number(qulonglong(serial), 16).toUpper().rightJustified(serialDigits(type), '0');
}

QByteArray SimCard::dumpLine() const
{
    QByteArray line = QByteArray(typeName(type)) + ' ' + serialHex();
    for (int i = 0; i < pages(); ++i)
        line += ' ' + QByteArray::number(memory[i], 16).toUpper().rightJustified(8, '0');
    return line;
}

bool parseHex(const QByteArray &text, int maxDigits, uint64_t *value)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (char c : text)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    bool ok = false;
    *value = text.toULongLong(&ok, 16);
    return ok;
}

bool SimCard::fromDumpLine(const QByteArray &line, SimCard *card)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    Type type;
    if (fields.size() < 2 || !typeFromName(fields[0], &type))
        return false;
    uint64_t serial;
    if (!parseHex(fields[1], serialDigits(type), &serial))
        return false;
    SimCard read(type, serial);
    // Exactly two fields for a read-only type, ten for a HITAG card.
    if (fields.size() != 2 + read.pages())
        return false;
    for (int i = 0; i < read.pages(); ++i) {
        uint64_t value;
        if (!parseHex(fields[2 + i], 8, &value))
            return false;
        read.memory[i] = uint32_t(value);
    }
    // Page 0 must hold the low 32 bits of the serial field; the other pages are taken as given,
    // locks included.
    if (read.pages() > 0 && read.memory[0] != uint32_t(serial))
        return false;
    *card = read;
    return true;
}
