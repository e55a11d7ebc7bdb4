#include "app/sqabout.h"
#include "images/images.h"

#include <QPalette>

#include <utility>

namespace {

void paintBlue(QLabel &l)
{
    QPalette pal = l.palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l.setPalette(pal);
}

} // namespace

SQAbout::SQAbout(QWidget *parent, QString appName, QString appText, const char *appLogo, QString compName,
                 QString compText, const char *compLogo)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      vbl(this),
      sgApp(this, "sgApp", 4),
      lblAppName(appName, &sgApp),
      lblAppText(appText, &sgApp),
      lblAppLogo(&sgApp),
      sgComp(this, "sgComp", 4),
      lblCompName(QStringLiteral("\u00a9 ") + compName, &sgComp),
      lblCompText(compText, &sgComp),
      lblCompLogo(&sgComp),
      // The version of the Qt library the program runs on, not the one it was built with.
      gbQt(QString::asprintf("Qt %s", qVersion()), this)
{
    setObjectName(QStringLiteral("SQAbout"));
    // Each part carries its member name, so the dialog can be searched by name like the window.
    // (The two SQGrp boxes are named by their constructor.)
    const std::pair<QObject *, const char *> parts[] = {{&vbl, "vbl"},
                                                        {&lblAppName, "lblAppName"},
                                                        {&hblApp, "hblApp"},
                                                        {&lblAppText, "lblAppText"},
                                                        {&lblAppLogo, "lblAppLogo"},
                                                        {&lblCompName, "lblCompName"},
                                                        {&hblComp, "hblComp"},
                                                        {&lblCompText, "lblCompText"},
                                                        {&lblCompLogo, "lblCompLogo"},
                                                        {&gbQt, "gbQt"}};
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));
    setModal(true);
    vbl.setContentsMargins(10, 10, 10, 10);
    vbl.setSpacing(10);
    hblApp.setSpacing(5);
    hblComp.setSpacing(5);

    resize(300, 100);
    setWindowTitle(QStringLiteral("About"));

    vbl.addWidget(&sgApp);
    vbl.addWidget(&sgComp);
    vbl.addStretch(1);
    vbl.addWidget(&gbQt);

    // Application box: name at the right of the header, text then logo below.
    sgApp.vblMain->addLayout(&hblApp);
    sgApp.hblHdr->addStretch(1);
    sgApp.hblHdr->addWidget(&lblAppName);
    sgApp.hblHdr->addSpacing(20);
    hblApp.setContentsMargins(5, 5, 5, 5);
    hblApp.addWidget(&lblAppText, 0, Qt::AlignCenter);
    hblApp.addWidget(&lblAppLogo, 0, Qt::AlignCenter);
    paintBlue(lblAppName);
    lblAppText.setAlignment(Qt::AlignCenter);
    lblAppLogo.setPixmap(findPixmap(QString::fromLatin1(appLogo)));

    // Company box, the mirror image: name at the left, logo then text.
    sgComp.vblMain->addLayout(&hblComp);
    sgComp.hblHdr->addSpacing(20);
    sgComp.hblHdr->addWidget(&lblCompName);
    sgComp.hblHdr->addStretch(1);
    hblComp.setContentsMargins(5, 5, 5, 5);
    hblComp.addWidget(&lblCompLogo, 0, Qt::AlignCenter);
    hblComp.addWidget(&lblCompText, 0, Qt::AlignCenter);
    paintBlue(lblCompName);
    lblCompText.setAlignment(Qt::AlignCenter);
    lblCompLogo.setPixmap(findPixmap(QString::fromLatin1(compLogo)));

    // The toolkit line, greyed.
    gbQt.setFlat(true);
    gbQt.setEnabled(false);
    gbQt.setAlignment(Qt::AlignRight);
    gbQt.setMaximumHeight(15);

    activateWindow();
    setWindowOpacity(0.95);
}

SQAbout::~SQAbout() = default;

QString SQAbout::buildDate()
{
    return QString::fromLatin1(__DATE__);
}

QString SQAbout::buildTime()
{
    return QString::fromLatin1(__TIME__);
}
