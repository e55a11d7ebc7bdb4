/*
 * Maps item handles to live items for one list; close() empties the map and makes later enter()
 * calls do nothing.
 */
#include "writer/cardindex.h"

#include "images/images.h"
#include "writer/carditem.h"

CardIndex::CardIndex() : icon(findPixmap(QStringLiteral("CardRF_16x16.png")))
{
}

CardIndex::~CardIndex() = default;

void CardIndex::enter(CardItem *item)
{
    if (!closed)
        cards.insert(item->handle(), item);
}

void CardIndex::forget(quint64 handle)
{
    cards.remove(handle);
}

void CardIndex::close()
{
    closed = true;
    cards.clear();
}
