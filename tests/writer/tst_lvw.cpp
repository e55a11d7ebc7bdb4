/*
 * Exercises LvW, the two-column list of card items, together with CardItem and CardPieces. It
 * covers the headers and their retranslation, the texts an item derives from its five pieces, and
 * whether the delegate's cell rendering matches the markup. It also covers sorting by number text
 * and by status, the colours of a selected row, and the handles that identify items. Small helpers
 * read a column, click a header section and supply German header texts. Tests that sort or paint
 * show the widget and wait until it is exposed.
 */
#include <QtTest>

#include <QHeaderView>
#include <QTextDocument>
#include <QTranslator>

#include "tests/support/guitest.h"
#include "orders/cardformat.h"
#include "writer/cardpieces.h"
#include "writer/carditem.h"
#include "writer/lvw.h"

namespace {

// Texts of one column in display order, so after a sort it reads back the sort's result.
QStringList column(const QTreeWidget &lv, int col)
{
    QStringList texts;
    for (int i = 0; i < lv.topLevelItemCount(); ++i)
        texts << lv.topLevelItem(i)->text(col);
    return texts;
}

// Clicks the middle of a header section, as a user would. On a sortable list, each click on the
// sorted column flips the order.
void clickHeader(LvW &lv, int section)
{
    QHeaderView *h = lv.header();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// Answers only the "Card" and "Status" sources in the LvW context. Everything else gets a null
// string and falls through to its source text. isEmpty reports false, unlike a QTranslator with
// nothing loaded.
class GermanHeaders : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "LvW") != 0)
            return QString();
        if (qstrcmp(source, "Card") == 0)
            return QStringLiteral("Karte");
        if (qstrcmp(source, "Status") == 0)
            return QStringLiteral("Zustand");
        return QString();
    }
};

} // namespace

class TstLvw : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void cardTexts_data();
    void cardTexts();
    void sortOrder();
    void statusSortIsLocaleAware();
    void selectedCellPainting();
    void handles();
};

void TstLvw::initTestCase()
{
    // A locale whose collation differs from plain code order for mixed case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstLvw::construction()
{
    LvW lv(nullptr, "lv");
    QCOMPARE(lv.objectName(), QStringLiteral("lv"));
    QCOMPARE(lv.columnCount(), 2);
    QCOMPARE(lv.headerItem()->text(0), QStringLiteral("Card"));
    QCOMPARE(lv.headerItem()->text(1), QStringLiteral("Status"));
    QVERIFY(showsPicture(lv.headerItem()->icon(0), "CardRF_16x16.png"));
    QVERIFY(showsPicture(lv.headerItem()->icon(1), "If_16x16.png"));
    QCOMPARE(lv.columnWidth(0), 150);
    QVERIFY(lv.header()->stretchLastSection());
    QCOMPARE(lv.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(lv.isSortingEnabled());
    QCOMPARE(lv.sortColumn(), 0);
    QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // The translator is installed only around retranslate() and is removed before the checks. The
    // headers still read German afterwards because retranslate() wrote the texts into the header
    // item.
    GermanHeaders tr;
    QCoreApplication::installTranslator(&tr);
    lv.retranslate();
    QCoreApplication::removeTranslator(&tr);
    QCOMPARE(lv.headerItem()->text(0), QStringLiteral("Karte"));
    QCOMPARE(lv.headerItem()->text(1), QStringLiteral("Zustand"));
}

// The markup is centred HTML with fld1 bold blue and fld2 bold, the pieces separated by spaces.
// The log keeps every separating space, even around empty pieces, so "V after Z" ends in "0001  2
// ". The cell line drops those spaces: "0000000 0001 2".
void TstLvw::cardTexts_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("log");

    QTest::newRow("V after Z") << QStringList{"0000000", "0001", "", "2", ""} << "000000000012"
                               << "<center>0000000 <font color=#0000FF><b>0001</b></font>  <b>2</b> "
                               << "0000000 0001 2"
                               << "0000000 0001  2 ";
    QTest::newRow("V before Z") << QStringList{"", "4", "", "007", "00"} << "400700"
                                << "<center> <font color=#0000FF><b>4</b></font>  <b>007</b> 00"
                                << "4 007 00"
                                << " 4  007 00";
    QTest::newRow("all pieces") << QStringList{"1", "9", "2", "04", "3"} << "192043"
                                << "<center>1 <font color=#0000FF><b>9</b></font> 2 <b>04</b> 3"
                                << "1 9 2 04 3"
                                << "1 9 2 04 3";
}

void TstLvw::cardTexts()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, number);
    QFETCH(QString, markup);
    QFETCH(QString, line);
    QFETCH(QString, log);

    LvW lv;
    // An item made from pieces shows their concatenation as its number in column 0. It starts with
    // no status text and no status icon.
    auto *item = new CardItem(&lv, pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]);
    QCOMPARE(item->text(0), number);
    QCOMPARE(item->number(), number);
    QCOMPARE((QStringList{item->pre(), item->fld1(), item->mid(), item->fld2(), item->post()}), pieces);
    QCOMPARE(item->text(1), QString());
    QVERIFY(showsPicture(item->icon(0), "CardRF_16x16.png"));
    QVERIFY(item->icon(1).isNull());
    // The item hands its pieces out to the delegate under their role, in column 0 only.
    const QVariant handed = lv.model()->index(0, 0).data(CardPieces::Role);
    QCOMPARE(handed.metaType(), QMetaType::fromType<CardPieces>());
    const CardPieces card = qvariant_cast<CardPieces>(handed);
    QCOMPARE(card.number(), number);
    QVERIFY(!lv.model()->index(0, 1).data(CardPieces::Role).isValid());
    QCOMPARE(card.render(CardPieces::Rendering::Markup), markup);
    QCOMPARE(card.render(CardPieces::Rendering::Log), log);

    // What the delegate paints is what the markup renders to: the same visible text, fld1 bold blue,
    // fld2 bold, the rest plain.
    QList<QTextLayout::FormatRange> formats;
    // Cell rendering returns the visible line and fills formats with ranges over it. The loop
    // below compares each character's range format with what QTextDocument makes of the markup.
    QCOMPARE(card.render(CardPieces::Rendering::Cell, &formats), line);
    QTextDocument doc;
    doc.setHtml(markup);
    QCOMPARE(doc.toPlainText().trimmed(), line);
    for (int i = 0; i < line.size(); ++i) {
        QTextCursor c(&doc);
        // QTextCursor::charFormat gives the format of the character before the cursor; hence the +
        // 1, which reads character i where the line sits in the document's text.
        c.setPosition(doc.toPlainText().indexOf(line) + i + 1);
        const QTextCharFormat ref = c.charFormat();
        bool bold = false;
        bool blue = false;
        for (const QTextLayout::FormatRange &r : formats) {
            if (i >= r.start && i < r.start + r.length) {
                bold = r.format.fontWeight() == QFont::Bold;
                blue = r.format.foreground().color() == QColor(0, 0, 255);
            }
        }
        // Only the pieces' own characters are compared; a space may fall inside or outside a bold
        // or coloured span in the markup.
        if (line.at(i) == u' ')
            continue;
        QCOMPARE(bold, ref.fontWeight() == QFont::Bold);
        QCOMPARE(blue, ref.foreground().color() == QColor(0, 0, 255));
    }
}

void TstLvw::sortOrder()
{
    LvW lv;
    lv.resize(300, 200);
    lv.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lv));

    // 98..101 as text: "100" and "101" sort before "98".
    lv.addCards(generateCards(QStringLiteral("ZZ"), 98, 101, 1, 0).cards);
    // A hand-made item whose pieces concatenate to "995" (fld2 "99", post "5"), so the list holds
    // more than generated numbers.
    new CardItem(&lv, QString(), QString(), QString(), QStringLiteral("99"), QStringLiteral("5"));
    // A batch in order that belongs after the list is appended; one in order that belongs before
    // its end is sorted in.
    lv.addCards(generateCards(QStringLiteral("ZZZ"), 996, 997, 1, 0).cards);
    lv.addCards(generateCards(QStringLiteral("ZZ"), 5, 6, 1, 0).cards);
    // This is text order, not numeric order: "100" comes before "98" because '1' < '9', and "99"
    // comes before "995" as its prefix.
    const QStringList ascending{"05", "06", "100", "101", "98", "99", "995", "996", "997"};
    QCOMPARE(column(lv, 0), ascending);

    clickHeader(lv, 0);
    QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(column(lv, 0), descending);

    // Items generated into a descending list take their places in it; the same range twice gives
    // every number twice.
    lv.addCards(generateCards(QStringLiteral("ZZ"), 98, 99, 1, 0).cards);
    // 98 and 99 each appear twice: generating a range that is already present adds new items
    // rather than merging them.
    QCOMPARE(column(lv, 0),
             (QStringList{"997", "996", "995", "99", "99", "98", "98", "101", "100", "06", "05"}));

    clickHeader(lv, 0);
    QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(column(lv, 0),
             (QStringList{"05", "06", "100", "101", "98", "98", "99", "99", "995", "996", "997"}));
}

void TstLvw::statusSortIsLocaleAware()
{
    LvW lv;
    lv.resize(300, 200);
    lv.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lv));
    // Under plain code order, "Banana" would come before "apple" ('B' is 66, 'a' is 97). The en_US
    // collation set in initTestCase puts it between apple and cherry.
    const QStringList statuses{"cherry", "Banana", "apple"};
    for (int i = 0; i < statuses.size(); ++i)
        (new CardItem(&lv, QString::number(i), {}, {}, {}, {}))->setText(1, statuses[i]);

    clickHeader(lv, 1);
    QCOMPARE(lv.sortColumn(), 1);
    QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(column(lv, 1), (QStringList{"apple", "Banana", "cherry"}));

    // A status change moves the item to its place while the list is sorted by status.
    lv.topLevelItem(0)->setText(1, QStringLiteral("date"));
    QCOMPARE(column(lv, 1), (QStringList{"Banana", "cherry", "date"}));

    // Generated numbers (no status yet) take their places by status too, whatever their numbers.
    lv.addCards(generateCards(QStringLiteral("Z"), 7, 7, 1, 0).cards);
    // An empty status sorts before any text, so the new item goes first.
    QCOMPARE(column(lv, 1), (QStringList{"", "Banana", "cherry", "date"}));
}

void TstLvw::selectedCellPainting()
{
    LvW lv;
    // Each role gets a colour of its own, so a pixel's channels tell which role painted it: red
    // text, green highlight, magenta highlighted text, white base. Both the Active and Inactive
    // groups are set.
    QPalette pal = lv.palette();
    for (auto g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Base, Qt::white);
        pal.setColor(g, QPalette::Text, QColor(255, 0, 0));
        pal.setColor(g, QPalette::Highlight, QColor(0, 255, 0));
        pal.setColor(g, QPalette::HighlightedText, QColor(255, 0, 255));
    }
    lv.setPalette(pal);
    lv.resize(400, 200);
    lv.addCards({{"0000000", "0001", "", "2", ""}, {"0000000", "0002", "", "2", ""}});
    QTreeWidgetItem *selected = lv.topLevelItem(0);
    QTreeWidgetItem *other = lv.topLevelItem(1);
    selected->setText(1, QStringLiteral("waiting for card...**"));
    other->setText(1, QStringLiteral("waiting for card...**"));
    selected->setSelected(true);
    // Without focus the style draws no focus frame over the current row.
    lv.setFocusPolicy(Qt::NoFocus);
    lv.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lv));

    const QImage img = lv.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Within one cell's text area, counts the reddish pixels (red above green and no blue, as the
    // red text colour gives) and the pixels with any blue. It also samples the bottom-right pixel
    // as the background.
    const auto inspect = [&](QTreeWidgetItem *item, int col, int *red, int *blue, QRgb *corner) {
        // Only the text part of the cell: the icon's own colours would prove nothing.
        const QList<QSize> iconSizes = item->icon(col).availableSizes();
        const int iconWidth = iconSizes.isEmpty() ? 0 : iconSizes.first().width();
        // The item's row is cut to the column's span, then inset past the icon plus 2 px, and by 2
        // px on the other sides.
        const QRect r = lv.visualItemRect(item)
                            .intersected(QRect(lv.header()->sectionViewportPosition(col), 0,
                                               lv.header()->sectionSize(col), img.height()))
                            .adjusted(iconWidth + 2, 2, -2, -2);
        *red = *blue = 0;
        *corner = img.pixel(r.right(), r.bottom());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > c.green() && c.blue() == 0)
                    ++*red;
                if (c.blue() > 0)
                    ++*blue;
            }
        }
    };

    int red = 0, blue = 0;
    QRgb corner = 0;
    inspect(selected, 1, &red, &blue, &corner);
    QCOMPARE(QColor(corner), QColor(0, 255, 0)); // highlight background
    QVERIFY(red > 0);                            // text in the normal text colour
    // The green highlight and the red text carry no blue, so any blue pixel would mean the cell
    // was painted in the magenta highlighted-text colour.
    QCOMPARE(blue, 0);                           // never in the highlighted-text colour
    inspect(selected, 0, &red, &blue, &corner);
    QCOMPARE(QColor(corner), QColor(0, 255, 0));
    QVERIFY(red > 0);  // fixed pieces in the normal text colour
    QVERIFY(blue > 0); // the running number in blue

    // On the white base every pixel has some blue, so only the red count is checked for the
    // unselected row.
    inspect(other, 1, &red, &blue, &corner);
    QCOMPARE(QColor(corner), QColor(Qt::white)); // base background when not selected
    QVERIFY(red > 0);
}

void TstLvw::handles()
{
    // The list is on the heap so it can be deleted before the item taken out of it and before the
    // copy.
    auto *lv = new LvW;
    lv->addCards(generateCards(QStringLiteral("ZZ"), 1, 3, 1, 0).cards);
    auto *single = new CardItem(lv, {}, {}, {}, QStringLiteral("77"), {});
    QCOMPARE(lv->cardCount(), 4);

    QSet<quint64> seen;
    quint64 highest = 0;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        auto *item = static_cast<CardItem *>(lv->topLevelItem(i));
        QVERIFY(item->handle() != 0);
        QVERIFY(!seen.contains(item->handle()));
        seen.insert(item->handle());
        highest = qMax(highest, item->handle());
        QCOMPARE(lv->card(item->handle()), item);
    }

    const quint64 gone = single->handle();
    delete single;
    // Once an item is deleted, its handle no longer resolves, and the card count drops with it.
    QCOMPARE(lv->card(gone), nullptr);
    QCOMPARE(lv->cardCount(), 3);
    QCOMPARE(lv->topLevelItemCount(), 3);

    // A new item never gets a handle used before, not even the one just freed.
    auto *next = new CardItem(lv, {}, {}, {}, QStringLiteral("78"), {});
    QVERIFY(next->handle() > highest);
    QCOMPARE(lv->card(next->handle()), next);

    // A copy is a card item of its own.
    next->setText(1, QStringLiteral("written"));
    // setWritten gives column 1 a tool tip built from the card kind and the serial in hex; the
    // copy must carry it along.
    next->setWritten(CardKind::HitagS, 0x1A2B3C4D, false);
    QTreeWidgetItem *copy = next->clone();
    QCOMPARE(copy->type(), int(CardItem::Type));
    QVERIFY(static_cast<CardItem *>(copy)->handle() > next->handle());
    QCOMPARE(copy->text(0), QStringLiteral("78"));
    QCOMPARE(copy->text(1), QStringLiteral("written"));
    QCOMPARE(copy->toolTip(1), QStringLiteral("HITAG S \u00B7 serial 1A2B3C4D"));

    // Items outside the list (taken out, or copies) deleted after the list is gone must not reach
    // back to it.
    QTreeWidgetItem *taken = lv->takeTopLevelItem(0);
    delete lv;
    delete taken;
    delete copy;
}

QTEST_MAIN(TstLvw)
#include "tst_lvw.moc"
