#pragma once
// The window's port chooser: fills the port combo box with the ports offered (PortList: the by-id
// names first, described, then the other ports of the machine, then the presets the box was built with,
// with their pictures) and fills it again each time its list opens, so that an adapter plugged in
// meanwhile is there. The text in the box's field is left as it is; entries the operator added with
// Return stay, after the offered ones. An entry's text is the port's name (what is connected to and
// stored); its description is its tool tip, and the open list shows it after the name.
//
// The box keeps one width, room for a usual device path ("/dev/ttyUSB0"), whatever its text, so that
// the connect button beside it stays in place; a longer name is shown elided while the field has no
// focus (whole in the field's tool tip), and the open list is as wide as its entries.

#include "reader/portlist.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QStringList>

#include <functional>

class SQCmb;

// Where the ports come from: this machine (MachinePorts), or a made-up set.
struct PortSource
{
    std::function<QList<PortList::Info>()> ports;
    std::function<QMap<QString, QString>()> links; // by-id link path -> device path
    static PortSource machine();
};

class PortChooser : public QObject
{
    Q_OBJECT
public:
    // Marks the entries the chooser put into the box (a bool, true).
    static constexpr int offeredRole = Qt::UserRole + 1;
    // The name the box's width is made for.
    static QString typicalName() { return QStringLiteral("/dev/ttyUSB0"); }

    // Takes the box's entries as the presets; becomes the box's child.
    explicit PortChooser(SQCmb &combo, PortSource source = PortSource::machine());

public slots:
    void refresh();

private:
    SQCmb &combo;
    PortSource source;
    QStringList presets;
    QHash<QString, QIcon> presetIcons;
};
