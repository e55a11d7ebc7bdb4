#include "app/startup.h"

#include "app/cmdline.h"
#include "app/sqapp.h"
#include "app/sqcfg.h"

#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <memory>

#ifndef KESTO_BIN_TO_DATA
#error                                                                                                       \
    "KESTO_BIN_TO_DATA (the installed data folder, relative to the program's) is set by packaging/CMakeLists.txt"
#endif

namespace {

// The data folder of a program installed in programDir (<prefix>/bin -> <prefix>/share/kestodesk).
QString installedDataDir(const QString &programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/" KESTO_BIN_TO_DATA));
}

bool isInstalled(const QString &programDir)
{
    return QFileInfo(installedDataDir(programDir)).isDir();
}

// --settings FILE, else the usual file (settingsPath()).
QString settingsFile(const CmdLine &cmd)
{
    if (cmd.isSet(QStringLiteral("settings")))
        return QFileInfo(cmd.value(QStringLiteral("settings"))).absoluteFilePath();
    return settingsPath(QCoreApplication::applicationFilePath());
}

// The settings as this run reads them: the file (a missing one leaves every key at its default; the path
// is kept for the first write), and the options that stand in for a key for this run only, leaving the
// file's value as it is (the window writes "port" back at its close).
void readSettings(const CmdLine &cmd)
{
    (void)cfg.read(settingsFile(cmd));
    for (const char *key : {"desk", "port"}) {
        const QString option = QString::fromLatin1(key);
        if (cmd.isSet(option))
            cfg.setRunOnly(QByteArray(key), cmd.value(option).toUtf8());
    }
}

} // namespace

QString settingsPath(const QString &appFilePath)
{
    QString name = appFilePath;
    if (name.contains(QLatin1String(".exe")))
        name.replace(QLatin1String(".exe"), QLatin1String(".cfg"));
    else
        name += QLatin1String(".cfg");

    const QFileInfo file(name);
    if (file.exists() || (QFileInfo(file.absolutePath()).isWritable() && !isInstalled(file.absolutePath())))
        return name;

    // Beside the program nothing can be kept, or it is an installed program, which every user of
    // the machine shares (and root could write into /usr/bin): use the user's own configuration
    // directory.
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (userDir.isEmpty() || !QDir().mkpath(userDir))
        return name;
    return userDir + QLatin1Char('/') + file.fileName();
}

QStringList translationDirs(const QString &programDir)
{
    const QString installed = installedDataDir(programDir) + QStringLiteral("/translations");
    if (installed == QDir::cleanPath(programDir))
        return {programDir};
    return {programDir, installed};
}

QString translationFile(const QString &programDir, const QString &lang)
{
    const QString name = lang + QStringLiteral(".qm");
    const QStringList dirs = translationDirs(programDir);
    for (const QString &dir : dirs) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return programDir + QLatin1Char('/') + name;
}

QStringList translationNames(const QString &programDir)
{
    QStringList files;
    const QStringList dirs = translationDirs(programDir);
    for (const QString &dir : dirs) {
        const QStringList here =
            QDir(dir).entryList({QStringLiteral("*.qm")}, QDir::Files | QDir::CaseSensitive);
        for (const QString &f : here)
            if (!files.contains(f))
                files.append(f);
    }
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (QString &f : files)
        f.chop(3);
    return files;
}

int startup(int &argc, char **argv, const std::function<QWidget *()> &createWindow)
{
    return startup(argc, argv, Program{[&](const CmdLine &) { return createWindow(); }, {}});
}

int startup(int &argc, char **argv, const Program &program)
{
    CmdLine cmdLine;
    int rc = 1;
    {
        QStringList args;
        for (int i = 0; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        if (cmdLine.answerEarly(args, &rc))
            return rc;
    }

    if (program.command && cmdLine.windowless()) {
        // No window, so no display: a plain application object, and Qt's GUI options are unknown. A
        // command that draws pages needs fonts: a GUI application object on the offscreen platform,
        // unless another one is asked for.
        std::unique_ptr<QCoreApplication> core;
        if (cmdLine.drawsPages()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            core = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            core = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationVersion(QStringLiteral(KESTO_VERSION));
        if (!cmdLine.parse(QCoreApplication::arguments(), &rc))
            return rc;
        readSettings(cmdLine);
        return program.command(cmdLine);
    }

    SQApp *app = new SQApp(argc, argv);
    if (!cmdLine.parse(QCoreApplication::arguments(), &rc)) {
        delete app;
        return rc;
    }
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTO_VERSION));
    // The desktop entry's name ties the window to its menu entry and icon (Wayland's application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("kestodesk"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kestodesk")));
    // The window is the program's only top-level window: closing it ends the event loop.
    app->setQuitOnLastWindowClosed(true);

    // A settings file that could not be read completely is copied aside now, before anything can write
    // over it; the window's log says so (SQCfg::unreadNotice).
    readSettings(cmdLine);
    (void)cfg.keepUnread();

    // The Language menu stores the language as UTF-8.
    const QString lang = QString::fromUtf8(cfg.get("lang", "en"));
    app->loadTranslator(translationFile(QCoreApplication::applicationDirPath(), lang));

    QWidget *window = program.window ? program.window(cmdLine) : nullptr;
    rc = 1;
    if (window) {
        window->show();
        rc = app->exec();
        delete window;
    }
    delete app;
    return rc;
}
