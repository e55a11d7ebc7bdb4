// The folders' dependency rules, held for what the linker cannot see: a header included across a rule
// (a type or an inline function used from a folder it must not reach) links fine but still ties the
// folders together. Every #include "folder/..." of the program's own folders is checked against what its
// folder may use:
//   images/, reader/, journal/            nothing of ours
//   orders/                               journal/
//   widgets/                              images/
//   worker/                               reader/
//   app/                                  widgets/, images/
//   writer/                               all of the above
//   program/                              all of the above and writer/ (the one place that includes writer/)
//   sim/                                  worker/ (the EM4100 code), reader/

#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#ifndef KESTO_SOURCE_DIR
#error "KESTO_SOURCE_DIR is set by tests/CMakeLists.txt"
#endif

namespace {

const QHash<QString, QStringList> &allowed()
{
    static const QStringList below{"images", "reader", "journal", "orders", "worker", "widgets", "app"};
    static const QHash<QString, QStringList> rules{
        {"images", {}},
        {"reader", {}},
        {"journal", {}},
        {"orders", {"journal"}},
        {"widgets", {"images"}},
        {"worker", {"reader"}},
        {"app", {"widgets", "images"}},
        {"writer", below},
        {"program", below + QStringList{"writer"}},
        {"sim", {"worker", "reader"}},
    };
    return rules;
}

// The includes of one file's text that break its folder's rule, as "file: folder/header" lines.
QStringList breaches(const QString &folder, const QString &file, const QByteArray &text)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([a-z]+)/([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    const QStringList may = allowed().value(folder);
    for (auto it = include.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString target = m.captured(1);
        if (target != folder && allowed().contains(target) && !may.contains(target))
            out << QStringLiteral("%1: %2/%3").arg(file, target, m.captured(2));
    }
    return out;
}

} // namespace

class TstIncludes : public QObject
{
    Q_OBJECT

private slots:
    // The check itself: an include across a rule is found, one within the rules is not.
    void findsBreaches_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("found");
        QTest::newRow("worker reaches for writer")
            << "worker" << QByteArray("#include \"writer/main.h\"\n") << 1;
        QTest::newRow("journal reaches for worker")
            << "journal" << QByteArray("#include <QString>\n#  include \"worker/cardrecorder.h\"\n") << 1;
        QTest::newRow("orders reaches for writer")
            << "orders" << QByteArray("#include \"writer/carditem.h\"\n") << 1;
        QTest::newRow("orders uses journal")
            << "orders" << QByteArray("#include \"journal/journal.h\"\n") << 0;
        QTest::newRow("app reaches for writer") << "app" << QByteArray("#include \"writer/main.h\"\n") << 1;
        QTest::newRow("writer uses journal and worker")
            << "writer" << QByteArray("#include \"journal/journal.h\"\n#include \"worker/thr.h\"\n") << 0;
        QTest::newRow("program uses writer") << "program" << QByteArray("#include \"writer/main.h\"\n") << 0;
        QTest::newRow("own folder, Qt, tests")
            << "reader"
            << QByteArray("#include \"reader/port.h\"\n#include <QByteArray>\n"
                          "#include \"tests/support/x.h\"\n")
            << 0;
    }

    void findsBreaches()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, text);
        QFETCH(int, found);
        QCOMPARE(breaches(folder, QStringLiteral("f.cpp"), text).size(), found);
    }

    void sourcesKeepTheRules()
    {
        QStringList found;
        int files = 0;
        for (auto rule = allowed().cbegin(); rule != allowed().cend(); ++rule) {
            const QString dir = QStringLiteral(KESTO_SOURCE_DIR "/") + rule.key();
            QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
            QDirIterator it(dir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
                ++files;
                found +=
                    breaches(rule.key(), f.fileName().mid(int(qstrlen(KESTO_SOURCE_DIR)) + 1), f.readAll());
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(TstIncludes)
#include "tst_includes.moc"
