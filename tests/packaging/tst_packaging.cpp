#include <QtTest>
#include <QAction>
#include <QMenu>

#include "app/sqcfg.h"
#include "app/sqmain.h"
#include "app/startup.h"

// Installs this build into a temporary prefix and packs it as the Debian package, and checks both as
// a user gets them: every file in its place, the programs answering from there, the translations and
// the settings found by the installed program, the desktop entry, metainfo and manual pages valid,
// and lintian content with the package.

namespace {

// Every file of an installation, relative to the prefix (/usr in the package).
const QStringList kInstalledFiles = {
    QStringLiteral("bin/kestodesk"),
    QStringLiteral("bin/readersim"),
    QStringLiteral("lib/udev/rules.d/60-kestodesk.rules"),
    QStringLiteral("share/applications/kestodesk.desktop"),
    QStringLiteral("share/doc/kestodesk/README.md"),
    QStringLiteral("share/doc/kestodesk/changelog.gz"),
    QStringLiteral("share/doc/kestodesk/copyright"),
    QStringLiteral("share/icons/hicolor/128x128/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/16x16/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/22x22/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/24x24/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/256x256/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/32x32/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/48x48/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/64x64/apps/kestodesk.png"),
    QStringLiteral("share/icons/hicolor/scalable/apps/kestodesk.svg"),
    QStringLiteral("share/kestodesk/translations/deutsch.qm"),
    QStringLiteral("share/kestodesk/translations/francais.qm"),
    QStringLiteral("share/man/man1/kestodesk.1.gz"),
    QStringLiteral("share/man/man1/readersim.1.gz"),
    QStringLiteral("share/metainfo/org.example.kestodesk.metainfo.xml"),
};

struct Result
{
    int code = -1;
    QByteArray out, err;
};

// Runs a program to its end (at most two minutes); a crash or a hang fails with code -1.
Result run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {},
           const QString &workDir = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    Result r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not end: " + p.errorString().toUtf8();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The environment of a terminal without any display, so that nothing can open a window.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The files under root, relative to it, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

#define REQUIRE_TOOL(name)                                                                                   \
    if (tool(name).isEmpty())                                                                                \
        QFAIL(name " is missing: install the packaging tools (scripts/deps.sh, KESTO_PACKAGING_DEPS)");

// The smallest window on the frame, to open its Language menu.
class LangWindow : public SQMain
{
public:
    explicit LangWindow(const QString &dir) : SQMain(22) { langDir = dir; }
    void about() override {}
    void retranslate() override { SQMain::retranslate(); }
    using SQMain::popFile;
    using SQMain::popLang;
};

} // namespace

class TstPackaging : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString prefix; // the installed tree

    QString installed(const QString &file) const { return prefix + QLatin1Char('/') + file; }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        prefix = tmp.filePath(QStringLiteral("usr"));
        const Result r =
            run(QStringLiteral(KESTO_CMAKE), {QStringLiteral("--install"), QStringLiteral(KESTO_BUILD_DIR),
                                              QStringLiteral("--prefix"), prefix});
        QVERIFY2(r.code == 0, r.out + r.err);
    }

    // Every file in its place and no other; the icons in the sizes their folders name; the desktop
    // entry and the metainfo name what the tree holds.
    void installedTree()
    {
        QCOMPARE(filesUnder(prefix), kInstalledFiles);
        for (const QString &f : kInstalledFiles) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("hicolor/(\\d+)x(\\d+)/apps/kestodesk\\.png$")).match(f);
            if (m.hasMatch())
                QCOMPARE(QImage(installed(f)).size(), QSize(m.captured(1).toInt(), m.captured(2).toInt()));
        }
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/kestodesk"))).isExecutable());
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/readersim"))).isExecutable());

        QSettings desktop(installed(QStringLiteral("share/applications/kestodesk.desktop")),
                          QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("kestodesk"));
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), QStringLiteral("kestodesk"));
        const QByteArray metainfo = [&] {
            QFile f(installed(QStringLiteral("share/metainfo/org.example.kestodesk.metainfo.xml")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">kestodesk.desktop</launchable>"));
        QVERIFY(metainfo.contains("<release version=\"" KESTO_VERSION "\""));
        QVERIFY(!metainfo.contains('@')); // every template field filled in
    }

    // --help and --version answer without a display; Qt's own options pass through; a bad command
    // line ends with code 2 and says why.
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display"); // the offscreen platform, for what needs the application
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // the standard output starts with this
        QTest::addColumn<QString>("err"); // the standard error holds this

        const QString version = QStringLiteral("kestodesk " KESTO_VERSION "\n");
        const QString usage = QStringLiteral("Usage: kestodesk [options]\n");
        QTest::newRow("--version") << "kestodesk" << QStringList{"--version"} << false << 0 << version << "";
        QTest::newRow("-v") << "kestodesk" << QStringList{"-v"} << false << 0 << version << "";
        QTest::newRow("--help") << "kestodesk" << QStringList{"--help"} << false << 0 << usage << "";
        QTest::newRow("-h") << "kestodesk" << QStringList{"-h"} << false << 0 << usage << "";
        // Qt's options are words after one dash: -reverse holds a v, -stylesheet an h.
        QTest::newRow("Qt's options, --version")
            << "kestodesk" << QStringList{"-reverse", "-platform", "xcb", "--version"} << false << 0
            << version << "";
        QTest::newRow("Qt's options, --help")
            << "kestodesk" << QStringList{"-stylesheet", "x.qss", "--help"} << false << 0 << usage << "";
        QTest::newRow("unknown option")
            << "kestodesk" << QStringList{"-platform", "offscreen", "--bogus"} << true << 2 << ""
            << "kestodesk: Unknown option 'bogus'.";
        QTest::newRow("argument") << "kestodesk" << QStringList{"-style", "fusion", "cards.txt"} << true << 2
                                  << ""
                                  << "kestodesk: unexpected argument 'cards.txt'";
        // A journal URL without --journal, with a password where none belongs: not repeated.
        QTest::newRow("argument with a password")
            << "kestodesk"
            << QStringList{"-platform", "offscreen",
                           "postgresql://desk:S3c@r?et@db/kesto?a=b&password=S3cret"}
            << true << 2 << ""
            << "kestodesk: unexpected argument 'postgresql://desk:***@db/kesto?a=b&password=***'";
        QTest::newRow("readersim --help") << "readersim" << QStringList{"--help"} << false << 0 << "Usage: "
                                          << "";
    }

    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = noDisplay();
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Result r = run(installed(QStringLiteral("bin/") + program), args, env);
        QVERIFY2(r.code == code, r.out + r.err);
        QVERIFY2(r.out.startsWith(out.toUtf8()), r.out);
        QVERIFY2(r.err.contains(err.toUtf8()), r.err);
    }

    // The installed program, run from the tree as the user at the desk: it reads its settings from
    // the per-user folder and loads the language they name from the installed data folder.
    void languageAtStart_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("deutsch") << "deutsch";
        QTest::newRow("francais") << "francais";
    }

    void languageAtStart()
    {
        QFETCH(QString, lang);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/kestodesk")));
        {
            QFile f(config + QStringLiteral("/kestodesk/kestodesk.cfg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("lang=" + lang.toUtf8() + "\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path()); // nothing of the program's lies there
        program.start(installed(QStringLiteral("bin/kestodesk")), QStringList());
        QVERIFY(program.waitForStarted());
        const auto stop = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });

        // A loaded translation file is mapped into the program's memory.
        const QString qm =
            installed(QStringLiteral("share/kestodesk/translations/") + lang + QStringLiteral(".qm"));
        const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
        auto mapped = [&] {
            QFile f(maps);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(qm);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(mapped() || program.state() != QProcess::Running, "no translation loaded",
                                  30000);
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError());
        QVERIFY(mapped());
        QVERIFY(!QFile::exists(installed(QStringLiteral("bin/kestodesk.cfg"))));
    }

    // The Language menu of the installed program offers the installed languages; choosing one loads
    // it and stores it in the per-user settings file that the installed program uses.
    void languageMenu()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const QString oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("kestodesk"));
        const auto restore = qScopeGuard([&] {
            QCoreApplication::setApplicationName(oldName);
            qunsetenv("XDG_CONFIG_HOME");
        });
        const QString settings = settingsPath(installed(QStringLiteral("bin/kestodesk")));
        QCOMPARE(settings, home.path() + QStringLiteral("/kestodesk/kestodesk.cfg"));
        (void)cfg.read(settings);

        LangWindow w(installed(QStringLiteral("bin")));
        const struct
        {
            QString lang, exit;
        } choices[] = {{QStringLiteral("deutsch"), QStringLiteral("Beenden")},
                       {QStringLiteral("francais"), QStringLiteral("Quitter")}};
        for (const auto &c : choices) {
            emit w.popLang->aboutToShow();
            QStringList offered;
            QAction *item = nullptr;
            for (QAction *a : w.popLang->actions()) {
                offered << a->text();
                if (a->text() == c.lang)
                    item = a;
            }
            QCOMPARE(offered, QStringList({"english", "deutsch", "francais"}));
            item->trigger();
            QCOMPARE(w.popFile->actions().last()->text(), c.exit);
            QFile f(settings);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll().contains("lang=" + c.lang.toUtf8()), qPrintable(settings));
        }
        QVERIFY(!QFile::exists(installed(QStringLiteral("bin/kestodesk.cfg"))));
    }

    // The desktop entry, the metainfo and the manual pages pass their validators; every option that
    // a program's --help lists is in its manual page.
    void metadataValid()
    {
        REQUIRE_TOOL("desktop-file-validate");
        REQUIRE_TOOL("appstreamcli");
        REQUIRE_TOOL("groff");
        Result r = run(tool("desktop-file-validate"),
                       {installed(QStringLiteral("share/applications/kestodesk.desktop"))});
        QVERIFY2(r.code == 0 && r.out.isEmpty(), r.out + r.err);
        r = run(tool("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                 installed(QStringLiteral("share/metainfo/org.example.kestodesk.metainfo.xml"))});
        QVERIFY2(r.code == 0, r.out + r.err);

        for (const char *program : {"kestodesk", "readersim"}) {
            const QString name = QString::fromLatin1(program);
            const Result page =
                run(QStringLiteral("gzip"),
                    {QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/%1.1.gz").arg(name))});
            QCOMPARE(page.code, 0);
            QProcess groff;
            groff.setProcessEnvironment([] {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
                return env;
            }());
            groff.start(tool("groff"), {QStringLiteral("-ww"), QStringLiteral("-z"), QStringLiteral("-man"),
                                        QStringLiteral("-Tutf8")});
            QVERIFY(groff.waitForStarted());
            groff.write(page.out);
            groff.closeWriteChannel();
            QVERIFY(groff.waitForFinished(60000));
            const QByteArray warnings = groff.readAllStandardError();
            QVERIFY2(groff.exitCode() == 0 && warnings.isEmpty(), program + QByteArray(": ") + warnings);
            QVERIFY(page.out.contains(".TH " + name.toUpper().toUtf8() + " 1 "));
            QVERIFY(page.out.contains("\"kestodesk " KESTO_VERSION "\""));

            const Result help =
                run(installed(QStringLiteral("bin/") + name), {QStringLiteral("--help")}, noDisplay());
            QCOMPARE(help.code, 0);
            const QRegularExpression option(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*)"));
            int count = 0;
            for (const QRegularExpressionMatch &m : option.globalMatch(QString::fromUtf8(help.out))) {
                ++count;
                const QByteArray roff = "\\-\\-" + m.captured(1).toUtf8().replace("-", "\\-");
                QVERIFY2(page.out.contains(roff), qPrintable(name + QStringLiteral(": --") + m.captured(1)));
            }
            QVERIFY(count >= 2);
        }
    }

    // The .deb made by CPack from this build: the same files under /usr, the programs running from
    // the unpacked package on the system's Qt, the control fields, and no complaint from lintian.
    void debPackage()
    {
#ifdef KESTO_SANITIZE
        QSKIP("the package is made from the normal build");
#endif
        REQUIRE_TOOL("dpkg-deb");
        REQUIRE_TOOL("dpkg-shlibdeps");
        REQUIRE_TOOL("lintian");
        const QString out = tmp.filePath(QStringLiteral("cpack"));
        Result r = run(QStringLiteral(KESTO_CPACK),
                       {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out}, {},
                       QStringLiteral(KESTO_BUILD_DIR));
        QVERIFY2(r.code == 0, r.out + r.err);
        const QStringList debs = QDir(out).entryList({QStringLiteral("kestodesk_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();
        QVERIFY(debs.first().startsWith(QStringLiteral("kestodesk_" KESTO_VERSION "_")));

        const QString root = tmp.filePath(QStringLiteral("unpacked"));
        r = run(tool("dpkg-deb"), {QStringLiteral("-x"), deb, root});
        QVERIFY2(r.code == 0, r.err);
        QStringList expected;
        for (const QString &f : kInstalledFiles)
            expected << QStringLiteral("usr/") + f;
        QCOMPARE(filesUnder(root), expected);

        // LD_LIBRARY_PATH stays as it is: the programs run on the system's Qt.
        r = run(root + QStringLiteral("/usr/bin/kestodesk"), {QStringLiteral("--version")}, noDisplay());
        QVERIFY2(r.code == 0 && r.out == "kestodesk " KESTO_VERSION "\n", r.out + r.err);
        r = run(root + QStringLiteral("/usr/bin/readersim"), {QStringLiteral("--help")}, noDisplay());
        QVERIFY2(r.code == 0 && r.out.contains("--cards"), r.out + r.err);

        auto field = [&](const char *name) {
            const Result f = run(tool("dpkg-deb"), {QStringLiteral("-f"), deb, QString::fromLatin1(name)});
            return QString::fromUtf8(f.out).trimmed();
        };
        QCOMPARE(field("Package"), QStringLiteral("kestodesk"));
        QCOMPARE(field("Version"), QStringLiteral(KESTO_VERSION));
        QCOMPARE(field("Section"), QStringLiteral("electronics"));
        QVERIFY(!field("Maintainer").isEmpty());
        QVERIFY(!field("Description").isEmpty());
        const QString depends = field("Depends");
        for (const char *dependency : {"libqt6sql6-sqlite", "libqt6widgets6", "libqt6serialport6", "libc6"})
            QVERIFY2(depends.contains(QString::fromLatin1(dependency)), qPrintable(depends));
        QCOMPARE(field("Recommends"), QStringLiteral("libqt6sql6-psql"));
        // Installing applies the reader's udev rule at once.
        r = run(tool("dpkg-deb"), {QStringLiteral("-I"), deb, QStringLiteral("postinst")});
        QVERIFY2(r.code == 0 && r.out.contains("udevadm control --reload"), r.out + r.err);

        r = run(tool("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb});
        qDebug().noquote() << "lintian:" << r.out;
        QVERIFY2(r.code == 0, r.out + r.err);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstPackaging t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_packaging.moc"
