#include <QtTest>

#include "app/sqapp.h"
#include "app/sqcfg.h"
#include "app/startup.h"
#include "writer/main.h"

#include <cstdio>
#include <unistd.h>

// The start-up sequence owns the application object, so it runs in a child process of this test:
// the test program started again with this argument.
static const char kChildArg[] = "--startup-child";

// The child: runs the real start-up with the real window and reports what it sees once the event
// loop runs, then closes the window as a user would.
static int startupChild(int argc, char **argv)
{
    const int rc = startup(argc, argv, []() -> QWidget * {
        auto *w = new Main;
        QTimer::singleShot(0, w, [w]() {
            auto *app = qobject_cast<SQApp *>(QCoreApplication::instance());
            const bool tr = app && app->translator;
            std::printf("cfg=%s\n", qPrintable(cfg.path));
            std::printf("lang=%s\n", cfg.get("lang", "-"));
            std::printf("translator=%s %s\n", tr ? "yes" : "no",
                        tr ? qPrintable(app->translator->filePath()) : "");
            std::printf("installed=%d\n", tr && app->translator->objectName() == QLatin1String("translator"));
            // Menus and combo box lists are top-level widgets of their own, hidden until they open.
            const QWidgetList tops = QApplication::topLevelWidgets();
            const auto shown =
                std::count_if(tops.cbegin(), tops.cend(), [](QWidget *t) { return t->isVisible(); });
            std::printf("visible=%d toplevels=%d\n", int(w->isVisible()), int(shown));
            QStringList log;
            for (int i = 0; i < w->logBox()->count(); ++i)
                log << w->logBox()->message(i);
            std::printf("log=%s\n", qPrintable(log.join(u'|')));
            std::fflush(stdout);
            w->close();
        });
        return w;
    });
    // With run-only values (--port, --desk): what the program read and wrote back at the close.
    if (cfg.isRunOnly("port") || cfg.isRunOnly("desk"))
        std::printf("run-only port=%s desk=%s\n", cfg.get("port", "-"), cfg.get("desk", "-"));
    std::printf("exit=%d\n", rc);
    return rc;
}

class TstStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(tmp.isValid());
    }

    // The settings name rule, with the per-user location for a program whose directory is not
    // writable. Paths are relative to a scratch directory; "USER/" stands for the per-user location.
    void settingsName_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("dirs");  // made before the look-up
        QTest::addColumn<QStringList>("files"); // made before the look-up

        QTest::newRow(".exe") << "prog.exe"
                              << "prog.cfg" << QStringList() << QStringList();
        QTest::newRow(".exe everywhere")
            << "tools.exe.d/prog.exe"
            << "tools.cfg.d/prog.cfg" << QStringList{"tools.exe.d", "tools.cfg.d"} << QStringList();
        QTest::newRow("no .exe") << "kestodesk"
                                 << "kestodesk.cfg" << QStringList() << QStringList();
        QTest::newRow("upper-case .EXE") << "prog.EXE"
                                         << "prog.EXE.cfg" << QStringList() << QStringList();
        QTest::newRow("non-Latin-1 path") << QString::fromUtf8("Ζ/прог") << QString::fromUtf8("Ζ/прог.cfg")
                                          << QStringList{QString::fromUtf8("Ζ")} << QStringList();
        QTest::newRow("directory missing: per user")
            << "missing/kestodesk"
            << "USER/kestodesk.cfg" << QStringList() << QStringList();
        QTest::newRow(".exe directory has no .cfg twin: per user")
            << "gone.exe.d/prog.exe"
            << "USER/prog.cfg" << QStringList{"gone.exe.d"} << QStringList();
        // An installed program (its data folder beside its own) keeps settings per user even where
        // it could write, unless a settings file lies beside it already.
        QTest::newRow("installed: per user")
            << "inst/bin/kestodesk"
            << "USER/kestodesk.cfg" << QStringList{"inst/bin", "inst/share/kestodesk"} << QStringList();
        QTest::newRow("installed, file beside it")
            << "inst/bin/kestodesk"
            << "inst/bin/kestodesk.cfg" << QStringList{"inst/bin", "inst/share/kestodesk"}
            << QStringList{"inst/bin/kestodesk.cfg"};
        if (geteuid() != 0) { // permissions do not bind the superuser
            QTest::newRow("read-only dir: per user")
                << "ro/kestodesk"
                << "USER/kestodesk.cfg" << QStringList{"ro"} << QStringList();
            QTest::newRow("read-only dir, file there")
                << "rof/kestodesk"
                << "rof/kestodesk.cfg" << QStringList{"rof"} << QStringList{"rof/kestodesk.cfg"};
        }
    }

    void settingsName()
    {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, files);
        QTemporaryDir scratch(tmp.filePath(QStringLiteral("XXXXXX")));
        QVERIFY(scratch.isValid());
        const QString base = scratch.path() + QLatin1Char('/');
        for (const QString &d : dirs)
            QVERIFY(QDir().mkpath(base + d));
        for (const QString &f : files) {
            QFile file(base + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto restore = qScopeGuard([&] {
            for (const QString &d : dirs)
                QFile::setPermissions(base + d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        for (const QString &d : dirs)
            if (d.startsWith(QLatin1String("ro")))
                QVERIFY(QFile::setPermissions(base + d, QFile::ReadOwner | QFile::ExeOwner));

        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        const bool perUser = expected.startsWith(QLatin1String("USER/"));
        QCOMPARE(settingsPath(base + program), perUser ? user + expected.mid(4) : base + expected);
        if (perUser)
            QVERIFY(QFileInfo(user).isDir());
    }

    // Translation files beside the program (bin/) and in the installed data folder
    // (share/kestodesk/translations beside bin/): the languages on offer and the file each loads.
    // "BIN/" and "DATA/" stand for the two folders.
    void translationLookup_data()
    {
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("file");

        QTest::newRow("installed only") << QStringList() << QStringList{"deutsch.qm", "francais.qm"}
                                        << QStringList{"deutsch", "francais"} << "francais"
                                        << "DATA/francais.qm";
        QTest::newRow("beside the program first")
            << QStringList{"deutsch.qm"} << QStringList{"deutsch.qm", "francais.qm"}
            << QStringList{"deutsch", "francais"} << "deutsch"
            << "BIN/deutsch.qm";
        QTest::newRow("both folders in one order, ignoring case")
            << QStringList{"Zulu.qm", "b.qm", "a-b.qm"} << QStringList{"A.qm", "c.qm", "b.qm.bak", "x.QM"}
            << QStringList{"a-b", "A", "b", "c", "Zulu"} << "c"
            << "DATA/c.qm";
        QTest::newRow("missing everywhere")
            << QStringList{"deutsch.qm"} << QStringList() << QStringList{"deutsch"} << "francais"
            << "BIN/francais.qm";
    }

    void translationLookup()
    {
        QFETCH(QStringList, beside);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, names);
        QFETCH(QString, lang);
        QFETCH(QString, file);
        QTemporaryDir scratch(tmp.filePath(QStringLiteral("XXXXXX")));
        QVERIFY(scratch.isValid());
        const QString bin = scratch.filePath(QStringLiteral("bin"));
        const QString data = scratch.filePath(QStringLiteral("share/kestodesk/translations"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(data));
        for (const QString &f : beside)
            QVERIFY(QFile(bin + QLatin1Char('/') + f).open(QIODevice::WriteOnly));
        for (const QString &f : installed)
            QVERIFY(QFile(data + QLatin1Char('/') + f).open(QIODevice::WriteOnly));

        QCOMPARE(translationDirs(bin), QStringList({bin, data}));
        QCOMPARE(translationNames(bin), names);
        file.replace(QLatin1String("BIN"), bin).replace(QLatin1String("DATA"), data);
        QCOMPARE(translationFile(bin, lang), file);
    }

    // The whole start-up: settings read from beside the program, the translation of "lang" loaded
    // from the program directory, the window shown as the only top-level window, the loop ended by
    // closing it, exit code 0.
    void startupSequence()
    {
        const QString dir = QCoreApplication::applicationDirPath();
        const QString cfgPath = QCoreApplication::applicationFilePath() + QStringLiteral(".cfg");
        // A language name outside Latin-1, as the Language menu may store it.
        const QString qmPath = dir + QString::fromUtf8("/kesto_test_язык.qm");
        const auto cleanup = qScopeGuard([&] {
            QFile::remove(cfgPath);
            QFile::remove(qmPath);
        });
        {
            QFile f(cfgPath);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("lang=kesto_test_язык\n");
        }
        {
            // The smallest translation file: its magic number and no messages.
            static const unsigned char magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
            QFile f(qmPath);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char *>(magic), sizeof magic);
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg)});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(120000), "start-up did not end when its window was closed");
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList expected = {
            QStringLiteral("cfg=") + cfgPath,
            QString::fromUtf8("lang=kesto_test_язык"),
            QStringLiteral("translator=yes ") + qmPath,
            QStringLiteral("installed=1"),
            QStringLiteral("visible=1 toplevels=1"),
            QStringLiteral("log="),
            QStringLiteral("exit=0"),
        };
        QCOMPARE(lines, expected);

        // --settings names another file: a second desk on the same program keeps settings of its own.
        const QString other = tmp.filePath(QStringLiteral("desk2.cfg"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("lang=none\n");
        }
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--settings"), other, QString::fromLatin1(kChildArg)});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(120000), "start-up did not end when its window was closed");
        const QStringList second = QString::fromLocal8Bit(child.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(second.value(0), QStringLiteral("cfg=") + other);
        QCOMPARE(second.value(1), QStringLiteral("lang=none"));
        QCOMPARE(second.constLast(), QStringLiteral("exit=0"));
    }

    // --port and --desk hold for this run: the window shows that port and writes it back at its close
    // into the run-only value, and the settings file keeps its own port and desk.
    void runOnlyPortAndDesk()
    {
        const QString path = tmp.filePath(QStringLiteral("runonly.cfg"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("port=/dev/ttyUSB0\ndesk=A\n");
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--settings"), path, QStringLiteral("--port"), QStringLiteral("pts/77"),
                     QStringLiteral("--desk"), QStringLiteral("B"), QString::fromLatin1(kChildArg)});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(120000), "start-up did not end when its window was closed");
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QStringLiteral("run-only port=pts/77 desk=B")), qPrintable(lines.join(u'|')));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        // The close wrote the file (the series fields are in it) without the run-only values.
        QVERIFY2(content.startsWith("port=/dev/ttyUSB0\ndesk=A\n") && content.contains("Main.format="),
                 content.constData());
        QVERIFY2(!content.contains("pts/77") && !content.contains("desk=B"), content.constData());
    }

    // A settings file that could not be read completely is copied before the window's close writes the
    // settings over it, and the window's log says where the copy is.
    void unreadSettingsKept()
    {
        const QString path = tmp.filePath(QStringLiteral("damaged.cfg"));
        const QByteArray damaged = "lang=none\nSQMain.width=812\n" + QByteArray(3000, '\0') + "\nport=COM";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(damaged), damaged.size());
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--settings"), path, QString::fromLatin1(kChildArg)});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(120000), "start-up did not end when its window was closed");
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        const QStringList copies =
            QDir(tmp.path())
                .entryList({QStringLiteral("damaged.cfg.unreadable-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        const QString copy = tmp.filePath(copies[0]);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        const QString log = lines.filter(QStringLiteral("log=")).value(0);
        QVERIFY2(log.startsWith(QStringLiteral("log=settings file %1 could not be read completely").arg(path))
                     && log.endsWith(QStringLiteral("; kept as ") + copy),
                 qPrintable(log));
        QFile rewritten(path);
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QVERIFY(rewritten.readAll().startsWith("lang=none\nSQMain.width="));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], kChildArg) == 0) {
        // The program takes no such option: the child runs with the command line the program gets.
        argv[--argc] = nullptr;
        return startupChild(argc, argv);
    }
    QApplication app(argc, argv);
    TstStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
