// Generates 100,000 card numbers into the card writer window's list (its Generate button) and compares
// it with the same number texts as plain QTreeWidgetItems in a plain QTreeWidget: time to fill, memory
// added per item, and time to scroll from top to bottom with painting. Also the list's own bulk insert
// of texts generated beforehand. Runs on the offscreen platform unless another is set.
//
//   bench_generate [count]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "orders/cardformat.h"
#include "writer/lvw.h"
#include "writer/main.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Heap bytes in use.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

struct Memory
{
    qint64 rss = residentBytes();
    qint64 heap = heapBytes();
};

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Scrolls the list from top to bottom a page at a time, painting every page; returns milliseconds.
double scrollThrough(QTreeWidget &tree, int *pages)
{
    QScrollBar *bar = tree.verticalScrollBar();
    bar->setValue(0);
    tree.viewport()->repaint();
    QElapsedTimer t;
    t.start();
    *pages = 0;
    for (int v = 0;; v += bar->pageStep()) {
        bar->setValue(v);
        tree.viewport()->repaint();
        ++*pages;
        if (bar->value() >= bar->maximum())
            break;
    }
    return t.nsecsElapsed() / 1e6;
}

// A card writer window set up to generate `count` numbers in the format, shown 400 x 600.
Main *newWindow(const QString &format, int count)
{
    auto *w = new Main;
    w->ledFormat.setText(format);
    w->spbStart.setValue(0);
    w->spbStop.setMaximum(count);
    w->spbStop.setValue(count - 1);
    w->spbVers.setValue(3);
    w->resize(400, 600);
    w->show();
    settle();
    return w;
}

// Generate asks before adding more than generateConfirmCount items: the answer is Yes.
void generate(Main *w)
{
    if (qint64(w->spbStop.value()) + 1 > generateConfirmCount)
        QTimer::singleShot(0, w, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->defaultButton()->click();
        });
    w->btnAdd.click();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QString format = QStringLiteral("000000ZZZZZV");

    QElapsedTimer t;
    t.start();
    Generated generated = generateCards(format, 0, count - 1, 1, 3);
    const double genMs = t.nsecsElapsed() / 1e6;

    // Each fill runs three times, alternating, and the best time counts; memory and scrolling are
    // measured in the first round. The generated texts live through all rounds, so no figure counts
    // them.
    double plainMs = 1e300, windowMs = 1e300, cardMs = 1e300, againstMs = 1e300;
    double plainScrollMs = 0, cardScrollMs = 0;
    qint64 plainRss = 0, plainHeap = 0, cardRss = 0, cardHeap = 0;
    int plainPages = 0, cardPages = 0;
    for (int round = 0; round < 3; ++round) {
        {
            malloc_trim(0);
            const Memory before;
            auto *tree = new QTreeWidget;
            tree->setColumnCount(2);
            tree->resize(400, 600);
            tree->show();
            settle();
            t.restart();
            for (const CardTexts &c : std::as_const(generated.cards))
                new QTreeWidgetItem(tree, QStringList{c.number()});
            settle();
            plainMs = qMin(plainMs, t.nsecsElapsed() / 1e6);
            if (round == 0) {
                const Memory after;
                plainRss = after.rss - before.rss;
                plainHeap = after.heap - before.heap;
                plainScrollMs = scrollThrough(*tree, &plainPages);
            }
            delete tree;
        }
        {
            // The window's Generate: number texts and list items in one go.
            malloc_trim(0);
            auto *w = newWindow(format, count);
            const Memory before;
            t.restart();
            generate(w);
            settle();
            windowMs = qMin(windowMs, t.nsecsElapsed() / 1e6);
            if (w->lv.topLevelItemCount() != count)
                std::fprintf(stderr, "Generate added %d items\n", w->lv.topLevelItemCount());
            if (round == 0) {
                const Memory after;
                cardRss = after.rss - before.rss;
                cardHeap = after.heap - before.heap;
                cardScrollMs = scrollThrough(w->lv, &cardPages);
            }
            delete w;
        }
        {
            // The list's bulk insert alone, of texts generated beforehand.
            auto *lv = new LvW(nullptr, "lv");
            lv->resize(400, 600);
            lv->show();
            settle();
            t.restart();
            lv->addCards(generated.cards);
            settle();
            cardMs = qMin(cardMs, t.nsecsElapsed() / 1e6);
            delete lv;
        }
        {
            // The worst case: the new numbers run against the list's order (sorted descending), so
            // the whole list is sorted once.
            malloc_trim(0);
            auto *w = newWindow(format, count);
            w->lv.sortByColumn(0, Qt::DescendingOrder);
            settle();
            t.restart();
            generate(w);
            settle();
            againstMs = qMin(againstMs, t.nsecsElapsed() / 1e6);
            delete w;
        }
    }

    const double n = count;
    std::printf("items                         %d\n", count);
    std::printf("generate texts                %8.1f ms\n", genMs);
    std::printf("fill plain QTreeWidget        %8.1f ms\n", plainMs);
    std::printf("Generate in the window        %8.1f ms\n", windowMs);
    std::printf("ratio Generate / plain fill   %8.2f   (target <= 1.5)\n", windowMs / plainMs);
    std::printf("fill card list (LvW) alone    %8.1f ms  (ratio %.2f)\n", cardMs, cardMs / plainMs);
    std::printf("Generate, list descending     %8.1f ms  (ratio %.2f; the whole list is sorted)\n", againstMs,
                againstMs / plainMs);
    std::printf("resident per item, plain      %8.0f bytes (heap %.0f)\n", plainRss / n, plainHeap / n);
    std::printf("resident per item, window     %8.0f bytes (heap %.0f)\n", cardRss / n, cardHeap / n);
    // The card rows carry a 16-pixel picture and are taller, so the card list has more pages.
    std::printf("scroll plain, %5d pages            %8.1f ms  (%.2f ms a page)\n", plainPages, plainScrollMs,
                plainScrollMs / plainPages);
    std::printf("scroll window list, %5d pages     %8.1f ms  (%.2f ms a page; ratio %.2f, a page %.2f)\n",
                cardPages, cardScrollMs, cardScrollMs / cardPages, cardScrollMs / plainScrollMs,
                (cardScrollMs / cardPages) / (plainScrollMs / plainPages));
    return 0;
}
