#pragma once
// How a card list item's status column looks (icon, text, tool tip), painted in one place for every
// source: the worker's card and journal events, a batch restored or refreshed from the journal, what
// another desk did. Each status has one look; to change how "unsure" or "taken by DESK" looks, change it
// here.
//
// The item keeps the status last shown (CardItem::status()). A skip that ends an item leaves a status
// that says more than "skipped" standing: a card done (here, by another desk or in another batch), a
// number refused as invalid, taken by another desk, or unsure.

#include <QCoreApplication>
#include <QIcon>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "writer/carditem.h"

class ItemStatus
{
public:
    using Status = CardItem::Status;

    // Decodes the status pictures once.
    ItemStatus();

    // Shows `status` on the item. `detail` fills the texts that name something: the desk for DoneBy and
    // Taken, the batch number for DoneInBatch. Unsure names its card (`serial`, 0: none known) in the
    // tool tip; Open and Overwritten forget the card written.
    void show(CardItem *item, Status status, const QString &detail = QString(), quint32 serial = 0) const;
    // The item's card is being written: what was said of an earlier card and why it failed no longer
    // holds; the icon and text stay until the worker says more.
    void started(CardItem *item) const;
    // A card holding the item's number was written here: done, with what the worker said of the card.
    void done(CardItem *item, CardKind kind, quint32 serial, bool locked) const;
    // An error whose tool tip says why.
    void error(CardItem *item, const QString &toolTip) const;
    // The skip that ends the item: "skipped", unless the status shown says more (see above).
    void skipped(CardItem *item) const;
    // A status the skip leaves standing.
    static bool outlastsSkip(Status status);

    // The text a status shows, with its detail.
    static QString text(Status status, const QString &detail = QString());
    // What the item's status names (the desk of DoneBy and Taken, the batch of DoneInBatch); empty when
    // nothing.
    QString detail(const CardItem *item) const;
    // Where the item's number stands on a card already, or is being written, other than by this pass:
    // the other desk's name (DoneBy, Taken), or an empty text for a card done by this desk before
    // (Done without a card written in this run). Nothing for every other status.
    std::optional<QString> elsewhere(const CardItem *item) const;
    // Shows the item's status again, in the current language.
    void retranslate(CardItem *item) const;

private:
    QIcon icon(Status status) const;
    // The entry of `name` in the table of names that items point to (CardItem::detailId).
    quint16 detailId(const QString &name) const;

    QIcon ok, esc, hourglass, change, skip, unsure;
    // Desk names and batch numbers that statuses name, shared by every item (0: none).
    mutable QStringList names;
    mutable QHash<QString, quint16> nameIds;
};
