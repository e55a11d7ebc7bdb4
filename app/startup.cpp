#include "app/startup.h"

#include "app/sqapp.h"
#include "app/sqcfg.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

QString settingsPath(const QString &appFilePath)
{
    QString name = appFilePath;
    if (name.contains(QLatin1String(".exe")))
        name.replace(QLatin1String(".exe"), QLatin1String(".cfg"));
    else
        name += QLatin1String(".cfg");

    const QFileInfo file(name);
    if (file.exists() || QFileInfo(file.absolutePath()).isWritable())
        return name;

    // Beside the program nothing can be kept: use the user's own configuration directory.
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (userDir.isEmpty() || !QDir().mkpath(userDir))
        return name;
    return userDir + QLatin1Char('/') + file.fileName();
}

int startup(int &argc, char **argv, const std::function<QWidget *()> &createWindow)
{
    SQApp *app = new SQApp(argc, argv);
    // The window is the program's only top-level window: closing it ends the event loop.
    app->setQuitOnLastWindowClosed(true);

    // A missing settings file leaves every key at its default; the path is kept for the first write.
    (void)cfg.read(settingsPath(QCoreApplication::applicationFilePath()));

    // The Language menu stores the language as UTF-8.
    const QString lang = QString::fromUtf8(cfg.get("lang", "en"));
    app->loadTranslator(QCoreApplication::applicationDirPath() + QLatin1Char('/') + lang
                        + QLatin1String(".qm"));

    QWidget *window = createWindow();
    int rc = 1;
    if (window) {
        window->show();
        rc = app->exec();
        delete window;
    }
    delete app;
    return rc;
}
