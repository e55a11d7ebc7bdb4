#include <QtTest>

#include "app/sqcfg.h"
#include "tests/support/unprivileged.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// The test program started again with this argument and a settings file: reads the file, sets "port"
// to "COM7" and writes the file back, and exits with write()'s result. Run as another user.
static const char kWriteChild[] = "--write-child";

static int writeChild(const char *path)
{
    std::printf("write child, uid %u\n", unsigned(getuid()));
    std::fflush(stdout);
    SQCfg c;
    if (c.read(QString::fromLocal8Bit(path)) != 0)
        return 2;
    c.set("port", "COM7");
    return c.write();
}

// The tree as one line: name=value per node, a group's children in braces, a level joined by "|".
// Walks without recursion, so that trees thousands of levels deep can be compared.
static QByteArray dump(const SQCfgNode *n)
{
    QByteArray out;
    int depth = 0;
    while (n) {
        out += n->name;
        if (n->hasValue)
            out += '=' + n->value;
        if (n->firstChild) {
            out += '{';
            n = n->firstChild;
            ++depth;
            continue;
        }
        while (!n->next && depth > 0) {
            n = n->parent;
            --depth;
            out += '}';
        }
        n = n->next;
        if (n)
            out += '|';
    }
    return out;
}

class TstSQCfg : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    QString writeFile(const QByteArray &content, const QString &name = QStringLiteral("in.cfg"))
    {
        const QString path = tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            return QString();
        return path;
    }

    static QByteArray fileContent(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("tree");

        const QByteArray four = "SQMain.width=812|SQMain.height=517|lang=deutsch|port=COM2";
        QTest::newRow("LF") << QByteArray("SQMain.width=812\nSQMain.height=517\nlang=deutsch\nport=COM2\n")
                            << four;
        QTest::newRow("CR LF") << QByteArray(
            "SQMain.width=812\r\nSQMain.height=517\r\nlang=deutsch\r\nport=COM2\r\n")
                               << four;
        QTest::newRow("CR") << QByteArray("SQMain.width=812\rSQMain.height=517\rlang=deutsch\rport=COM2\r")
                            << four;
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("blanks around =") << QByteArray("width = 5\n") << QByteArray("= 5");
        QTest::newRow("blanks and tabs before a name") << QByteArray("  \t a=1\n") << QByteArray("a=1");
        QTest::newRow("value keeps = { } blanks tabs")
            << QByteArray("port=COM1 {x}\nv=a=b\tc }\n") << QByteArray("port=COM1 {x}|v=a=b\tc }");
        QTest::newRow("groups and nesting") << QByteArray("extra{\n\ta=1\n\tinner{\n\t\tb=2\n\t}\n}\nc=3\n")
                                            << QByteArray("extra=0{a=1|inner=0{b=2}}|c=3");
        QTest::newRow("blank before { opens no group")
            << QByteArray("g{\nx {\n\ta=1\n}\nb=2\n") << QByteArray("g=0{a=1}|b=2");
        QTest::newRow("unmatched } at top level") << QByteArray("}\na=1\n}}\nb=2\n") << QByteArray("a=1|b=2");
        QTest::newRow("unclosed group") << QByteArray("g{\na=1\n") << QByteArray("g=0{a=1}");
        QTest::newRow("empty group") << QByteArray("extra{\n}\n") << QByteArray("extra=0");
        QTest::newRow("duplicates: last wins, first place kept")
            << QByteArray("a=1\nb=2\na=3\n") << QByteArray("a=3|b=2");
        QTest::newRow("same name on two levels")
            << QByteArray("a=1\ng{\na=2\n}\n") << QByteArray("a=1|g=0{a=2}");
        QTest::newRow("key reopened as group") << QByteArray("a=5\na{\n\tb=1\n}\n") << QByteArray("a=0{b=1}");
        QTest::newRow("word without = dropped") << QByteArray("junk\na=1\n") << QByteArray("a=1");
        QTest::newRow("no final line end") << QByteArray("a=1\nb=2") << QByteArray("a=1");
        QTest::newRow("empty value keeps the next line")
            << QByteArray("port=\nSQMain.width=600\n") << QByteArray("port=|SQMain.width=600");
        QTest::newRow("empty value, CR LF")
            << QByteArray("port=\r\nSQMain.width=600\r\n") << QByteArray("port=|SQMain.width=600");
        QTest::newRow("8-bit and control bytes")
            << QByteArray("n\xe4m\x01=v\xff\x02\n") << QByteArray("n\xe4m\x01=v\xff\x02");
        QTest::newRow("NUL bytes") << QByteArrayLiteral("\0a\0{\n\tn\0me=v\0lue\0\n}\n")
                                   << QByteArrayLiteral("\0a\0=0{n\0me=v\0lue\0}");

        // Sizes no fixed buffer holds, and a key across the 8192-byte read boundary.
        const QByteArray longName(5000, 'n');
        const QByteArray longValue(100000, 'v');
        QTest::newRow("long name and value") << longName + '=' + longValue + '\n'
                                             << longName + '=' + longValue;
        const QByteArray pad = "p=" + QByteArray(8185, 'x') + '\n';
        QTest::newRow("key across read boundary") << pad + "key=value\n" << pad.chopped(1) + "|key=value";
        QByteArray deep, deepTree;
        for (int i = 0; i < 2000; ++i) {
            deep += "g{\n";
            deepTree += "g=0{";
        }
        deep += "k=v\n" + QByteArray(2000, '}') + "\ntop=1\n";
        deepTree += "k=v" + QByteArray(2000, '}') + "|top=1";
        QTest::newRow("2000 levels deep") << deep << deepTree;
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, tree);
        const QString path = writeFile(content);
        QVERIFY(!path.isEmpty());
        SQCfg c;
        QCOMPARE(c.read(path), 0);
        QCOMPARE(c.path, path);
        QCOMPARE(dump(c.root->firstChild), tree);
        QCOMPARE(c.root->name, QByteArray("root"));

        // The same text from memory gives the same tree.
        SQCfg fromBytes;
        QCOMPARE(fromBytes.parse(content), 0);
        QCOMPARE(dump(fromBytes.root->firstChild), tree);
    }

    // Look-ups: exact, case-sensitive names on one level; the default comes back unchanged.
    void getSetFind()
    {
        SQCfg c;
        const char *def = "600";
        QCOMPARE(c.get("SQMain.width", def), def);
        SQCfgNode *w = c.setInt("SQMain.width", -812);
        QCOMPARE(QByteArray(c.get("SQMain.width", def)), QByteArray("-812"));
        QCOMPARE(c.get("sqmain.width", def), def);
        QCOMPARE(c.set("SQMain.width", "700"), w);
        QCOMPARE(c.find("SQMain.width", nullptr), w);

        SQCfgNode *g = c.set("g", "0");
        c.set("k", "inner", g);
        QCOMPARE(QByteArray(c.get("k", "-", g)), QByteArray("inner"));
        QCOMPARE(QByteArray(c.get("k", "-")), QByteArray("-"));
        QCOMPARE(c.find("k", g)->parent, g);
        QCOMPARE(dump(c.root->firstChild), QByteArray("SQMain.width=700|g=0{k=inner}"));
    }

    // A run-only value (--port, --desk) is what the program reads and changes; the file keeps its own,
    // also when it is read again, and a key the file lacks is not added to it.
    void runOnlyValues()
    {
        SQCfg c;
        const QString path = writeFile("port=/dev/ttyUSB0\ndesk=A\ng{\n\tport=inner\n}\n", QStringLiteral("runonly.cfg"));
        QCOMPARE(c.read(path), 0);
        c.setRunOnly("port", "/dev/pts/7");
        c.setRunOnly("journal", "j.sqlite");
        QCOMPARE(QByteArray(c.get("port", "-")), QByteArray("/dev/pts/7"));
        SQCfgNode *g = c.find("g", nullptr);
        QCOMPARE(QByteArray(c.get("port", "-", g)), QByteArray("inner"));
        QCOMPARE(c.set("port", "COM3"), c.find("port", nullptr));
        c.set(QByteArrayLiteral("journal"), QByteArrayLiteral("other.sqlite"));
        QCOMPARE(c.read(path), 0);
        QCOMPARE(QByteArray(c.get("port", "-")), QByteArray("COM3"));
        QCOMPARE(QByteArray(c.get("journal", "-")), QByteArray("other.sqlite"));
        QCOMPARE(c.find("port", nullptr)->value, QByteArray("/dev/ttyUSB0"));
        c.set("desk", "B");
        QCOMPARE(c.write(), 0);
        QCOMPARE(fileContent(path), QByteArray("port=/dev/ttyUSB0\ndesk=B\ng{\n\tport=inner\n}\n"));
        c.clearRunOnly();
        QCOMPARE(QByteArray(c.get("port", "-")), QByteArray("/dev/ttyUSB0"));
    }

    // read() adds to the tree and never clears it; a missing file changes nothing but the path, and
    // the first write creates it.
    void readMergesAndMissingFile()
    {
        SQCfg c;
        c.set("keep", "1");
        c.set("a", "old");
        QCOMPARE(c.read(writeFile("a=new\nb=2\n", QStringLiteral("merge.cfg"))), 0);
        QCOMPARE(dump(c.root->firstChild), QByteArray("keep=1|a=new|b=2"));

        const QString missing = tmp.filePath(QStringLiteral("missing.cfg"));
        QCOMPARE(c.read(missing), 1);
        QCOMPARE(c.path, missing);
        QCOMPARE(dump(c.root->firstChild), QByteArray("keep=1|a=new|b=2"));
        QCOMPARE(c.write(), 0);
        QCOMPARE(fileContent(missing), QByteArray("keep=1\na=new\nb=2\n"));
    }

    // The written form: tab-indented groups, keys in first-creation order.
    void writeFormat()
    {
        SQCfg c;
        c.set("lang", "deutsch");
        c.set("port", "COM2");
        c.setInt("SQMain.width", 812);
        c.setInt("SQMain.height", 517);
        c.set("lang", "english");
        SQCfgNode *extra = c.set("extra", "0");
        c.set("a", "1", extra);
        SQCfgNode *inner = c.set("inner", "0", extra);
        c.set("b", "2", inner);
        SQCfgNode *last = c.set("last", "0", extra);
        c.set("c", "3", last);
        c.set("after", "x");
        const QString path = tmp.filePath(QStringLiteral("format.cfg"));
        QCOMPARE(c.write(path), 0);
        QCOMPARE(fileContent(path),
                 QByteArray("lang=english\nport=COM2\nSQMain.width=812\nSQMain.height=517\n"
                            "extra{\n\ta=1\n\tinner{\n\t\tb=2\n\t}\n\tlast{\n\t\tc=3\n\t}\n}\n"
                            "after=x\n"));
        SQCfg empty;
        QCOMPARE(empty.write(path), 0);
        QCOMPARE(fileContent(path), QByteArray());
        QCOMPARE(empty.write(), 1); // no path given, none remembered
    }

    // write -> read gives back the same tree (a group's own value comes back as "0").
    void roundTrip()
    {
        SQCfg c;
        c.set("plain", "COM1");
        c.set("odd", " a = {b} \tc=");
        c.set("empty", "");
        c.set("next", "1");
        c.set("n\xe4me", "v\xe4lue");
        c.set(QByteArray(3000, 'k').constData(), QByteArray(50000, 'w').constData());
        SQCfgNode *g = c.set("grp", "7");
        for (int depth = 0; depth < 12; ++depth) { // deeper than nine tabs
            c.set("x", QByteArray::number(depth).constData(), g);
            g = c.set("level", "0", g);
        }
        c.set("leaf", "z", g);
        c.set("tail", "end");
        const QString path = tmp.filePath(QStringLiteral("round.cfg"));
        QCOMPARE(c.write(path), 0);

        SQCfg back;
        QCOMPARE(back.read(path), 0);
        QByteArray want = dump(c.root->firstChild);
        want.replace("grp=7{", "grp=0{");
        QCOMPARE(dump(back.root->firstChild), want);
        // Written again, the file does not change.
        const QString again = tmp.filePath(QStringLiteral("round2.cfg"));
        QCOMPARE(back.write(again), 0);
        QCOMPARE(fileContent(again), fileContent(path));
    }

    // Names and values are bytes: a NUL inside one is kept on the way through the file.
    void nulBytesRoundTrip()
    {
        const QByteArray name = QByteArrayLiteral("port\0x");
        const QByteArray value = QByteArrayLiteral("COM1\0tail\0");
        const QByteArray group = QByteArrayLiteral("\0g");
        SQCfg c;
        c.set(name, value);
        c.set(name, value, c.set(group, QByteArray("0")));
        const QString path = tmp.filePath(QStringLiteral("nul.cfg"));
        QCOMPARE(c.write(path), 0);
        QCOMPARE(fileContent(path),
                 QByteArrayLiteral("port\0x=COM1\0tail\0\n\0g{\n\tport\0x=COM1\0tail\0\n}\n"));

        SQCfg back;
        QCOMPARE(back.read(path), 0);
        QCOMPARE(dump(back.root->firstChild), dump(c.root->firstChild));
        QVERIFY(!back.find("port", nullptr));
        const SQCfgNode *inner = back.find(name, back.find(group, nullptr));
        QVERIFY(inner);
        QCOMPARE(inner->value, value);
    }

    // 100,000 keys on one level and as many in a group. A linear search per key would take minutes
    // here; the time bound only catches that, it is no benchmark.
    void manyKeys()
    {
        const int count = 100000;
        QByteArray content;
        QByteArray group = "big{\n";
        for (int i = 0; i < count; ++i) {
            const QByteArray line = "key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + '\n';
            content += line;
            group += '\t' + line;
        }
        content += group + "}\n";
        // Repeated names change the value of their first node and add nothing.
        const QString path =
            writeFile(content + "key7=changed\nbig{\n\tkey99999=last\n}\n", QStringLiteral("many.cfg"));
        SQCfg c;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(c.read(path), 0);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("read took %1 ms").arg(timer.elapsed())));

        SQCfgNode *big = c.find("big", nullptr);
        QVERIFY(big);
        for (int i = 0; i < count; i += 997) {
            const QByteArray key = "key" + QByteArray::number(i);
            const QByteArray want = "v" + QByteArray::number(i);
            QCOMPARE(QByteArray(c.get(key.constData(), "-")), i == 7 ? QByteArray("changed") : want);
            QCOMPARE(QByteArray(c.get(key.constData(), "-", big)), want);
        }
        QCOMPARE(QByteArray(c.get("key99999", "-", big)), QByteArray("last"));
        QCOMPARE(c.get("key100000", nullptr, big), nullptr);

        // Order of first creation, for writing.
        QByteArray want = content;
        want.replace("\nkey7=v7\n", "\nkey7=changed\n");
        want.replace("\tkey99999=v99999\n", "\tkey99999=last\n");
        QCOMPARE(c.serialize(), want);
        SQCfgNode *added = c.set("key100000", "new", big);
        QCOMPARE(added->prev->name, QByteArray("key99999"));
        QVERIFY(!added->next);
        QCOMPARE(c.set("key5", "x", big), c.find("key5", big));
        QCOMPARE(c.find("key5", big)->next, c.find("key6", big));
    }

    // Groups nested far deeper than nine levels: the written indentation stops at nine tabs, so the
    // file grows with the depth, not with its square, and reads back to the same tree.
    void deepNesting()
    {
        const int depth = 10000;
        QByteArray content, closing;
        for (int d = 0; d < depth; ++d)
            content += QByteArray(qMin(d, 9), '\t') + "k=" + QByteArray::number(d) + "\n"
                       + QByteArray(qMin(d, 9), '\t') + "g{\n";
        for (int d = depth - 1; d >= 0; --d)
            closing += QByteArray(qMin(d, 9), '\t') + "}\n";
        content += QByteArray(9, '\t') + "leaf=end\n" + closing + "after=1\n";

        SQCfg c;
        QCOMPARE(c.read(writeFile(content, QStringLiteral("deep.cfg"))), 0);
        const QString out = tmp.filePath(QStringLiteral("deep-out.cfg"));
        QCOMPARE(c.write(out), 0);
        QCOMPARE(fileContent(out), content); // it was in the written form already
        SQCfg back;
        QCOMPARE(back.read(out), 0);
        QCOMPARE(dump(back.root->firstChild), dump(c.root->firstChild));

        // 100,000 levels opened on one line and never closed.
        const int levels = 100000;
        SQCfg compact;
        QCOMPARE(compact.read(
                     writeFile(QByteArray("g{").repeated(levels) + "\nk=v\n", QStringLiteral("compact.cfg"))),
                 0);
        const QString compactOut = tmp.filePath(QStringLiteral("compact-out.cfg"));
        QCOMPARE(compact.write(compactOut), 0);
        // At most nine tabs and the name on each group's opening and closing line.
        QVERIFY(QFileInfo(compactOut).size() <= qint64(levels) * (2 * 9 + 5) + 20);
        SQCfg compactBack;
        QCOMPARE(compactBack.read(compactOut), 0);
        QCOMPARE(dump(compactBack.root->firstChild), dump(compact.root->firstChild));
    }

    // 50 MB of long lines and deep nesting is read to its end, iteratively: the long values whole, the
    // deepest key in place, the braces matched on the way back up.
    void largeFile()
    {
        const int levels = 200000;
        const QByteArray longValue(1 << 20, 'v');
        QByteArray content;
        for (int i = 0; i < 45; ++i)
            content += "long" + QByteArray::number(i) + '=' + longValue + '\n';
        content += QByteArray(1 << 20, 'n') + "=name\n";
        content += QByteArray(5 << 20, 'w') + '\n'; // a word without "=": dropped
        content += QByteArray("g{\n").repeated(levels) + "deep=" + longValue + '\n';
        content += QByteArray(levels, '}') + "\nafter=1\n";
        QVERIFY(content.size() > 50 << 20);

        SQCfg c;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(c.read(writeFile(content, QStringLiteral("large.cfg"))), 0);
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QStringLiteral("read took %1 ms").arg(timer.elapsed())));

        QCOMPARE(QByteArray(c.get("long44", "-")), longValue);
        QCOMPARE(QByteArray(c.get(QByteArray(1 << 20, 'n').constData(), "-")), QByteArray("name"));
        SQCfgNode *g = c.find("g", nullptr);
        int depth = 0;
        for (; g && g->firstChild && g->firstChild->name == "g"; g = g->firstChild)
            ++depth;
        QCOMPARE(depth, levels - 1);
        QVERIFY(g);
        QCOMPARE(QByteArray(c.get("deep", "-", g)), longValue);
        // 45 long keys, the long name, the group, "after": nothing else on the top level.
        int top = 0;
        for (const SQCfgNode *n = c.root->firstChild; n; n = n->next)
            ++top;
        QCOMPARE(top, 48);
        QCOMPARE(QByteArray(c.get("after", "-")), QByteArray("1"));
    }

    // A settings file that may be written in a folder that allows no new file (no temporary file
    // beside it) is written in place. Permission bits do not stop root, so as root the write runs as
    // "nobody".
    void writeInPlaceWhenFolderIsLocked()
    {
        const UnprivilegedRun run;
        if (!run.ok())
            QSKIP(qPrintable(run.reason()));

        // Anyone may pass through the scratch folder and write the file; only its owner may add files
        // to the folder that holds it.
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString dir = base.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(dir));
        const QString path = dir + QStringLiteral("/s.cfg");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("port=COM1\nlang=deutsch\nSQMain.width=" + QByteArray(100, '8') + "\n") > 0);
        old.close();
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(base.path(), all));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(dir, all & ~QFile::WriteOwner));
        const auto unlock = qScopeGuard([&]() { QFile::setPermissions(dir, all); });

        QProcess child;
        run.start(child, {QString::fromLatin1(kWriteChild), path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        if (!out.startsWith("write child"))
            QSKIP(qPrintable(QStringLiteral("the test program could not be started as another user: ")
                             + QString::fromLocal8Bit(child.readAllStandardError())));
        QVERIFY2(!out.contains("uid 0\n"), out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(fileContent(path), "port=COM7\nlang=deutsch\nSQMain.width=" + QByteArray(100, '8') + "\n");
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.cfg")});

        // A file that was not read completely cannot be kept in that folder: it is not written over.
        const QByteArray damaged = "port=COM1\nSQMain.width 812\n";
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(old.write(damaged), damaged.size());
        old.close();
        run.start(child, {QString::fromLatin1(kWriteChild), path});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(fileContent(path), damaged);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.cfg")});
    }

    // A settings file that could not be read completely is kept byte for byte, once, as
    // <file>.unreadable-<yyyyMMdd-HHmmss>, before the first write puts the settings in its place; a
    // file read completely is not.
    void unreadFileKeptBeforeWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept");
        QTest::newRow("read completely") << QByteArray("port=COM1\ng{\n\ta=1\n}\nlang=deutsch\n") << false;
        QTest::newRow("a word without =")
            << QByteArray("port=COM1\nSQMain.width 812\nlang=deutsch\n") << true;
        QTest::newRow("no final line end") << QByteArray("port=COM1\nlang=deutsch\nSQMain.width=8") << true;
        QTest::newRow("damaged bytes")
            << QByteArray("port=COM1\n\x8f\x02\x00 \x7f\x90{\n}\x01\nlang=x\n", 28) << true;
    }

    void unreadFileKeptBeforeWrite()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.cfg"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        }
        SQCfg c;
        QCOMPARE(c.read(path), 0);
        c.set("port", "COM7");
        QCOMPARE(c.write(), 0);
        QCOMPARE(c.write(), 0);
        QVERIFY(fileContent(path).startsWith("port=COM7\n"));
        const QStringList copies =
            QDir(dir.path()).entryList({QStringLiteral("s.cfg.unreadable-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), kept ? 1 : 0);
        if (kept) {
            QVERIFY2(QRegularExpression(QStringLiteral("^s\\.cfg\\.unreadable-\\d{8}-\\d{6}$"))
                         .match(copies[0])
                         .hasMatch(),
                     qPrintable(copies[0]));
            QCOMPARE(fileContent(dir.filePath(copies[0])), content);
        }
    }

    // A write that fails half-way (the file size limit stands in for a full disk) returns 1 and
    // leaves the previous file as it was; so do targets that cannot be written at all.
    void failedWriteKeepsOldFile()
    {
        const QByteArray old = "old=1\n";
        const QString path = writeFile(old, QStringLiteral("atomic.cfg"));
        SQCfg c;
        QCOMPARE(c.read(path), 0);
        c.set("big", QByteArray(200000, 'b').constData());

        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int rc = c.write();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(rc, 1);
        QCOMPARE(fileContent(path), old);
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("atomic.cfg*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("atomic.cfg")});
        QCOMPARE(c.write(), 0); // and it works once there is room again
        QVERIFY(fileContent(path).startsWith("old=1\nbig=bbb"));

        QCOMPARE(c.write(tmp.filePath(QStringLiteral("no/such/dir/x.cfg"))), 1);
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("adir"))));
        QCOMPARE(c.write(tmp.filePath(QStringLiteral("adir"))), 1);
        QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("adir"))).isDir());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kWriteChild) == 0)
        return writeChild(argv[2]);
    QCoreApplication app(argc, argv);
    TstSQCfg t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sqcfg.moc"
