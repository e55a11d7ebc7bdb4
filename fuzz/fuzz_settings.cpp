// The settings store (app/sqcfg.h) reading any file.
//
// Input: the content of a settings file.
// Checks: no crash or hang; reading the input and writing the tree gives a file that, read into a
// fresh store and written again, comes out unchanged (what the store writes is a fixed point).

#include "app/sqcfg.h"
#include "fuzz/fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The store reads and writes files; a folder in memory (where there is one) keeps that fast.
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/kesto-fuzz-settings-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/kesto-fuzz-settings-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir;
}

QByteArray load(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Reads `from` into a fresh store, writes it to `to` and returns what was written.
QByteArray rewrite(const QString &from, const QString &to)
{
    SQCfg store;
    FUZZ_CHECK(store.read(from) == 0);
    FUZZ_CHECK(store.write(to) == 0);
    return load(to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = folder().filePath(QStringLiteral("input.cfg"));
    const QString first = folder().filePath(QStringLiteral("first.cfg"));
    const QString second = folder().filePath(QStringLiteral("second.cfg"));
    {
        QFile f(input);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const QByteArray once = rewrite(input, first);
    const QByteArray twice = rewrite(first, second);
    if (once != twice) {
        std::fprintf(stderr, "first write:\n%s\nsecond write:\n%s\n",
                     once.toPercentEncoding(" =\n\t{}").constData(),
                     twice.toPercentEncoding(" =\n\t{}").constData());
        folder().remove(); // the failed check ends the process without removing it
        FUZZ_CHECK(once == twice);
    }
    return 0;
}
