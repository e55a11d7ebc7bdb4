#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The serial ports offered to the operator, in the order they are offered:
//  1. the stable names under /dev/serial/by-id/ (links that survive replugging and renumbering), each
//     with the description of the adapter its link points to;
//  2. the other ports the machine has (no by-id link points to them), by the name PortNames offers;
//  3. the presets (COM1..COM4), always, described where such a port exists.
// Every name appears once. Built from plain lists, so that it is the same for the machine's own ports
// and for a made-up set.
namespace PortList {

// A port as the system reports it.
struct Info
{
    QString name;           // the bare device name ("ttyUSB0")
    QString systemLocation; // its device path ("/dev/ttyUSB0"); empty: /dev/ + name
    QString description;    // the adapter's product text
    QString manufacturer;   // the adapter's maker
};

// One offered entry: the name the operator picks (what is typed, stored and opened) and a text that
// describes the device, empty where nothing is known.
struct Choice
{
    QString name;
    QString description;
    bool preset = false;
    friend bool operator==(const Choice &, const Choice &) = default;
};

// ports: the ports found; links: by-id link path -> the device path it leads to; presets: the names
// always offered, last.
QList<Choice> choices(const QList<Info> &ports, const QMap<QString, QString> &links,
                      const QStringList &presets);

// What describes a port: its description and its maker, those that are known and say something new.
QString describe(const Info &port);

} // namespace PortList
