#include "widgets/sqiconset.h"

#include "images/images.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>

namespace {

struct Slot
{
    QIcon::Mode mode;
    QIcon::State state;
};

// Section k of the description fills slot k. Sections 0 and 3 share the normal/off slot.
constexpr Slot kSlots[5] = {
    {QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}, {QIcon::Normal, QIcon::On},
    {QIcon::Normal, QIcon::Off}, {QIcon::Active, QIcon::Off},
};

} // namespace

SQIconSet::SQIconSet(const char *description)
{
    const QList<QByteArray> sections = QByteArray(description ? description : "").split('\n');

    // Collect first, so that a later section replaces an earlier one of the same slot, then add one
    // picture per slot. Empty sections and unknown names leave their slot to the icon's defaults.
    QPixmap normalOff, disabledOff, normalOn, activeOff;
    QPixmap *const target[5] = {&normalOff, &disabledOff, &normalOn, &normalOff, &activeOff};
    for (int k = 0; k < 5 && k < sections.size(); ++k) {
        if (sections[k].isEmpty())
            continue;
        const QPixmap pm = findPixmap(QString::fromUtf8(sections[k]));
        if (!pm.isNull())
            *target[k] = pm;
    }
    for (int k : {0, 1, 2, 4}) {
        if (!target[k]->isNull())
            addPixmap(*target[k], kSlots[k].mode, kSlots[k].state);
    }
}

SQIconSet::~SQIconSet() = default;
