// Reading a customer's number list against Generate: a file of COUNT lines (default 1,000,000) read with
// NumberList, against generating as many card numbers the way the window's Generate does
// (generateCards, without the list). Three files: a plain list of 12-digit numbers, one a line, in
// ascending order; the same numbers shuffled (the list then checks for repeats in a hash table); and a
// CSV of three columns with a header, CR LF line ends and the number in quotes in the middle column.
// Each figure is the best of three rounds, wall and CPU time side by side (the machine may be shared);
// the ratio is of the wall times. The goal: reading a list takes at most twice as long as Generate.
// The time to hash a file's bytes (SHA-256), which the reading includes, is shown apart.
//
//   bench_import [count]

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "orders/numberlist.h"
#include "orders/cardformat.h"

namespace {

struct Timing
{
    double wallMs = 1e300;
    double cpuMs = 1e300;
};

double cpuMs()
{
    return double(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

// The best of three runs of `work`.
Timing best(const std::function<void()> &work)
{
    Timing t;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer wall;
        const double cpu = cpuMs();
        wall.start();
        work();
        t.wallMs = qMin(t.wallMs, wall.nsecsElapsed() / 1e6);
        t.cpuMs = qMin(t.cpuMs, cpuMs() - cpu);
    }
    return t;
}

// Distinct 12-digit numbers, spread over the range.
quint64 numberAt(int k)
{
    return 100000000000ULL + quint64(k) * 7919;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The numbers one a line, in ascending order or shuffled (the same way in every run).
QByteArray plainList(int count, bool shuffled)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937(1));
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 13);
    for (const int k : order)
        bytes.append(QByteArray::number(numberAt(k))).append('\n');
    return bytes;
}

QByteArray csvList(int count)
{
    QByteArray bytes("name;card;note\r\n");
    bytes.reserve(qsizetype(count) * 40);
    for (int k = 0; k < count; ++k) {
        bytes.append("Card ").append(QByteArray::number(k)).append(";\"");
        bytes.append(QByteArray::number(numberAt(k))).append("\";\"desk 2; shelf 4\"\r\n");
    }
    return bytes;
}

void print(const char *what, const Timing &t)
{
    std::printf("%-34s %8.1f ms  (cpu %8.1f ms)\n", what, t.wallMs, t.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    if (count < 1 || count > generateMaxCount) {
        std::fprintf(stderr, "count: 1 to %lld\n", generateMaxCount);
        return 2;
    }
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.txt"));
    const QString shuffledPath = dir.filePath(QStringLiteral("shuffled.txt"));
    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    const QByteArray plain = plainList(count, false);
    const QByteArray csv = csvList(count);
    if (!dir.isValid() || !writeFile(plainPath, plain) || !writeFile(shuffledPath, plainList(count, true))
        || !writeFile(csvPath, csv)) {
        std::fprintf(stderr, "cannot write the lists in %s\n", qPrintable(dir.path()));
        return 1;
    }

    // A 12-digit number: five fixed digits, a six-digit running number, the version digit.
    const QString format = QStringLiteral("00000ZZZZZZV");
    qsizetype generated = 0;
    const Timing generate = best([&] { generated = generateCards(format, 0, count - 1, 1, 3).cards.size(); });
    bool allTaken = true;
    const auto reading = [&](const QString &path) {
        return best([&] {
            const NumberList::Result r = NumberList::readFile(path, {});
            allTaken = allTaken && r.numbers.size() == count && r.refused.isEmpty();
        });
    };
    const Timing readPlain = reading(plainPath);
    const Timing readShuffled = reading(shuffledPath);
    const Timing readCsv = reading(csvPath);
    const Timing hashPlain = best([&] { QCryptographicHash::hash(plain, QCryptographicHash::Sha256); });
    const Timing hashCsv = best([&] { QCryptographicHash::hash(csv, QCryptographicHash::Sha256); });
    if (generated != count || !allTaken) {
        std::fprintf(stderr, "generated %lld numbers, a list lost some: expected %d, none refused\n",
                     qint64(generated), count);
        return 1;
    }

    std::printf("lines                              %d (plain list %.1f MB, CSV %.1f MB)\n", count,
                plain.size() / 1e6, csv.size() / 1e6);
    print("Generate (generateCards)", generate);
    print("read plain list, ascending", readPlain);
    print("read plain list, shuffled", readShuffled);
    print("read CSV, 3 columns", readCsv);
    print("  of that: SHA-256 of a plain list", hashPlain);
    print("  of that: SHA-256 of the CSV", hashCsv);
    const auto ratio = [&](const char *what, const Timing &t) {
        std::printf("ratio %-28s %8.2f   (goal <= 2)\n", what, t.wallMs / generate.wallMs);
    };
    ratio("ascending / Generate", readPlain);
    ratio("shuffled / Generate", readShuffled);
    ratio("CSV / Generate", readCsv);
    return 0;
}
