/*
 * Fills an editable port combo box from a PortSource and fills it again whenever its popup opens.
 * It keeps the presets the box was built with (and their icons), the entries the operator typed,
 * and the text in the field. The constructor records the presets before the first refresh clears
 * the box. Each refresh marks what it offers with offeredRole, so the next refresh can tell typed
 * entries apart.
 */
#include "writer/portchooser.h"

#include "images/images.h"
#include "widgets/sqcmb.h"
#include "writer/machineports.h"
#include "writer/portitemdelegate.h"

#include <QSignalBlocker>

PortSource PortSource::machine()
{
    // Both functions are called again at each refresh, so newly plugged adapters appear.
    return {&MachinePorts::found, [] { return MachinePorts::byIdLinks(); }};
}

PortChooser::PortChooser(SQCmb &box, PortSource from) : QObject(&box), combo(box), source(std::move(from))
{
    // The box's entries at this point are the presets; they must be read before refresh clears the
    // box.
    for (int i = 0; i < combo.count(); ++i) {
        presets << combo.itemText(i);
        presetIcons.insert(combo.itemText(i), combo.itemIcon(i));
    }
    combo.setItemDelegate(new PortItemDelegate(&combo));
    combo.setFixedWidth(qMax(combo.minimumWidth(), combo.widthFor(typicalName())));
    combo.setElideMode(Qt::ElideMiddle);
    connect(&combo, &SQCmb::popupAboutToShow, this, &PortChooser::refresh);
    refresh();
}

void PortChooser::refresh()
{
    const QString text = combo.currentText();
    QStringList typed;
    // Entries without the offeredRole mark were added by the operator and are carried over after
    // the offered ones.
    for (int i = 0; i < combo.count(); ++i)
        if (!combo.itemData(i, offeredRole).toBool())
            typed << combo.itemText(i);

    // Nothing outside sees the entries change; the field's text is the same before and after.
    const QSignalBlocker quiet(&combo);
    combo.clear();
    const QIcon portIcon(findPixmap(QStringLiteral("SerialPort_16x16.png")));
    const QList<PortList::Choice> offered = PortList::choices(source.ports(), source.links(), presets);
    for (const PortList::Choice &choice : offered) {
        // A preset keeps its own icon; any other port gets the serial port picture.
        combo.addItem(presetIcons.value(choice.name, portIcon), choice.name);
        const int at = combo.count() - 1;
        combo.setItemData(at, true, offeredRole);
        if (!choice.description.isEmpty())
            combo.setItemData(at, choice.description, Qt::ToolTipRole);
    }
    for (const QString &name : std::as_const(typed))
        if (combo.findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo.addItem(name);

    // Reselects the entry with the old text. When none matches, the field may no longer hold that
    // text, so it is put back.
    combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (combo.currentText() != text)
        combo.setEditText(text);
}
