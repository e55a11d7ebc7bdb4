/*
 * Builds the list of port names offered to the operator from plain lists of ports, by-id links and
 * presets. choices() maps each device path to its description, then adds the links, then the
 * unlinked devices under their offered names in reading order, then the presets; the set `named`
 * keeps each name once.
 */
#include "reader/portlist.h"
#include "reader/portnames.h"

#include <QSet>

#include <algorithm>

namespace {

QString devicePathOf(const PortList::Info &port)
{
    return port.systemLocation.isEmpty() ? PortNames::devicePath(port.name) : port.systemLocation;
}

// Orders names as a person reads them: "ttyUSB2" before "ttyUSB10" (a run of digits at the end counts
// by its value), otherwise by the text.
bool readsBefore(const QString &a, const QString &b)
{
    const auto split = [](const QString &s) {
        qsizetype at = s.size();
        while (at > 0 && s.at(at - 1).isDigit())
            --at;
        return std::pair<QString, QString>(s.left(at), s.mid(at));
    };
    const auto [headA, digitsA] = split(a);
    const auto [headB, digitsB] = split(b);
    if (headA != headB || digitsA.isEmpty() || digitsB.isEmpty())
        return a < b;
    // Equal heads: the shorter digit run comes first, so ttyUSB2 precedes ttyUSB10; runs of equal
    // length compare digit by digit.
    if (digitsA.size() != digitsB.size())
        return digitsA.size() < digitsB.size();
    return digitsA < digitsB;
}

} // namespace

QString PortList::describe(const Info &port)
{
    const QString what = port.description.trimmed();
    const QString maker = port.manufacturer.trimmed();
    if (maker.isEmpty() || what.contains(maker, Qt::CaseInsensitive))
        return what;
    if (what.isEmpty())
        return maker;
    return what + QStringLiteral(", ") + maker;
}

QList<PortList::Choice> PortList::choices(const QList<Info> &ports, const QMap<QString, QString> &links,
                                          const QStringList &presets)
{
    QMap<QString, QString> described; // device path -> description
    for (const Info &port : ports)
        described.insert(devicePathOf(port), describe(port));

    QList<Choice> out;
    QSet<QString> named;
    QSet<QString> linked; // device paths reached through a by-id link
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        // A link's description comes from the device it points to; a link to a device that is not
        // among the ports gets an empty one.
        out.append({it.key(), described.value(it.value()), false});
        named.insert(it.key());
        linked.insert(it.value());
    }

    QList<Choice> others;
    for (auto it = described.cbegin(); it != described.cend(); ++it) {
        const QString name = PortNames::offeredName(it.key());
        // A device whose offered name is a preset is left out here, so that the preset appears
        // once, last, with this device's description.
        if (!linked.contains(it.key()) && !presets.contains(name) && !named.contains(name)) {
            others.append({name, it.value(), false});
            named.insert(name);
        }
    }
    std::sort(others.begin(), others.end(),
              [](const Choice &a, const Choice &b) { return readsBefore(a.name, b.name); });
    out += others;

    for (const QString &preset : presets) {
        if (!named.contains(preset)) {
            out.append({preset, described.value(PortNames::devicePath(preset)), true});
            named.insert(preset);
        }
    }
    return out;
}
