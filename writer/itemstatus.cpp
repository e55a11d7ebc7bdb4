/*
 * Maps each card item status to one icon, one translated text and, for a few statuses, a tool tip,
 * and keeps a table of desk names and batch numbers that items point to by a 16-bit index rather
 * than holding the text themselves. show() is the common path: it stores the status and the
 * detail's index on the item, then paints the icon and text. started(), done(), error() and
 * skipped() are built on show() or on the item's written-card state. detail(), elsewhere() and
 * retranslate() read the stored status and index back, so a text can be rebuilt later in the
 * current language.
 */
#include "writer/itemstatus.h"

#include "images/images.h"

namespace {

// Loads a 16×16 status picture by file name through findPixmap; only the constructor calls it, so
// each picture is loaded once per ItemStatus.
QIcon decoded(const char *name)
{
    return QIcon(findPixmap(QString::fromLatin1(name)));
}

} // namespace

ItemStatus::ItemStatus()
    : ok(decoded("Ok_16x16.png")),
      esc(decoded("Esc_16x16.png")),
      hourglass(decoded("Hourglass_16x16.png")),
      change(decoded("CardRFIO_16x16.png")),
      skip(decoded("If_16x16.png")),
      unsure(decoded("Unsure_16x16.png")),
      names{QString()}
{
}

// Looks the name up in nameIds and, when it is new, appends it so that its id equals its position
// in names. With names = {"", "DESK-A"}, a first "17" gets id 2, and every later "17" gets 2 again
// without growing the table.
quint16 ItemStatus::detailId(const QString &name) const
{
    // An empty name maps to entry 0 and is never added, so the table holds no second empty entry.
    if (name.isEmpty())
        return 0;
    if (const auto it = nameIds.constFind(name); it != nameIds.cend())
        return *it;
    // The table only grows; past its size, names are no longer told apart (never in practice).
    if (names.size() > 0xFFFF)
        return 0;
    const auto id = quint16(names.size());
    names.append(name);
    nameIds.insert(name, id);
    return id;
}

QString ItemStatus::detail(const CardItem *item) const
{
    // QStringList::value() gives an empty text for an id past the table's end, so such an id reads
    // as no detail.
    return names.value(item->detailId());
}

std::optional<QString> ItemStatus::elsewhere(const CardItem *item) const
{
    // DoneBy and Taken give the other desk's name, and plain Done gives an empty text, so a caller
    // can tell "done here before" (empty) from "not elsewhere" (nullopt). DoneInBatch falls to
    // default and gives nullopt.
    switch (item->status()) {
    case Status::DoneBy:
    case Status::Taken:
        return detail(item);
    case Status::Done:
        return QString();
    default:
        return std::nullopt;
    }
}

void ItemStatus::retranslate(CardItem *item) const
{
    // Only the text column is rebuilt from the stored status and detail id; the icon and tool tip
    // stay as they are.
    item->setText(1, text(item->status(), detail(item)));
}

QIcon ItemStatus::icon(Status status) const
{
    // Open, Writing, CardOut and Overwritten have no icon: they break out to the empty QIcon
    // below, which also covers any value outside the enumerators.
    switch (status) {
    case Status::Done:
    case Status::DoneBy:
    case Status::DoneInBatch:
        return ok;
    case Status::Error:
    case Status::InvalidNumber:
        return esc;
    case Status::Unsure:
        return unsure;
    case Status::Waiting:
    case Status::Taken:
        return hourglass;
    case Status::Change:
    case Status::Refused:
        return change;
    case Status::Skipped:
        return skip;
    case Status::Open:
    case Status::Writing:
    case Status::CardOut:
    case Status::Overwritten:
        break;
    }
    return QIcon();
}

// The statuses the worker's events show keep the window's translation context, those the journal shows
// the journal session's, where their translations were made.
QString ItemStatus::text(Status status, const QString &detail)
{
    switch (status) {
    case Status::Open:
    case Status::Writing:
        return QString();
    case Status::Waiting:
        return QCoreApplication::translate("Main", "waiting for card...");
    case Status::Change:
        return QCoreApplication::translate("Main", "please change card...");
    case Status::CardOut:
        return QCoreApplication::translate("Main", "waiting for card...**");
    case Status::Done:
        return QCoreApplication::translate("Main", "done");
    case Status::DoneBy:
        // %1 takes the detail as stored; with an empty detail the text ends after "by".
        return QCoreApplication::translate("JournalSession", "done by %1").arg(detail);
    case Status::DoneInBatch:
        return QCoreApplication::translate("JournalSession", "done in batch %1").arg(detail);
    case Status::Error:
        return QCoreApplication::translate("Main", "error");
    case Status::InvalidNumber:
        return QCoreApplication::translate("Main", "invalid number");
    case Status::Skipped:
        return QCoreApplication::translate("Main", "skipped");
    case Status::Refused:
        return QCoreApplication::translate("JournalSession", "refused");
    case Status::Taken:
        return QCoreApplication::translate("JournalSession", "taken by %1").arg(detail);
    case Status::Unsure:
        return QCoreApplication::translate("JournalSession", "unsure — check this card");
    case Status::Overwritten:
        return QCoreApplication::translate("JournalSession", "overwritten");
    }
    return QString();
}

void ItemStatus::show(CardItem *item, Status status, const QString &detail, quint32 serial) const
{
    // The status and detail id are stored before painting, so detail(), elsewhere(), skipped() and
    // retranslate() later read back what is shown.
    item->setStatus(status);
    item->setDetailId(detailId(detail));
    item->setIcon(1, icon(status));
    item->setText(1, text(status, detail));
    // Only Open and Unsure replace the tool tip. Every other status keeps the tool tip the item
    // had, such as the reason error() set.
    switch (status) {
    case Status::Open:
        item->clearWritten();
        item->setToolTip(1, QString());
        break;
    case Status::Unsure:
        // A serial of 0 empties the tool tip. Any other serial shows as eight uppercase hex
        // digits, e.g. 0x1A2B gives "card 00001A2B".
        item->setToolTip(1, serial ? QCoreApplication::translate("JournalSession", "card %1")
                                         .arg(QString::asprintf("%08X", serial))
                                   : QString());
        break;
    case Status::Overwritten:
        item->clearWritten();
        break;
    default:
        break;
    }
}

void ItemStatus::started(CardItem *item) const
{
    // show() is not called, so the stored detail id keeps pointing at the earlier detail until the
    // worker reports a new status.
    item->setStatus(Status::Writing);
    item->clearWritten();
    item->setToolTip(1, QString());
}

void ItemStatus::done(CardItem *item, CardKind kind, quint32 serial, bool locked) const
{
    // Plain Done with an empty detail (id 0); the card's kind, serial and lock state are then
    // recorded through setWritten.
    show(item, Status::Done);
    item->setWritten(kind, serial, locked);
}

void ItemStatus::error(CardItem *item, const QString &toolTip) const
{
    // show() leaves an Error item's tool tip alone, so the reason set next stays until a later
    // Open, Unsure or started() replaces it.
    show(item, Status::Error);
    item->setToolTip(1, toolTip);
}

bool ItemStatus::outlastsSkip(Status status)
{
    // Error, Skipped, Refused, Waiting, Change and the in-progress statuses fall to default and
    // give way to "skipped".
    switch (status) {
    case Status::Done:
    case Status::DoneBy:
    case Status::DoneInBatch:
    case Status::InvalidNumber:
    case Status::Taken:
    case Status::Unsure:
        return true;
    default:
        return false;
    }
}

void ItemStatus::skipped(CardItem *item) const
{
    // A card done stays done, whatever a Stop or Skip pressed around its end says: the card holds the
    // number and the record says so.
    if (outlastsSkip(item->status()) || item->isWritten())
        return;
    // Reached, for example, for an item left Waiting or Error, which then takes the skip icon and
    // text.
    show(item, Status::Skipped);
}
