#include "app/sqmain.h"
#include "app/sqapp.h"
#include "app/sqcfg.h"
#include "app/startup.h"
#include "images/images.h"
#include "widgets/sqcmblog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The menu item whose id (the action's data) is id, or null.
QAction *itemById(QMenu *menu, int id)
{
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        bool ok = false;
        if (a->data().isValid() && a->data().toInt(&ok) == id && ok)
            return a;
    }
    return nullptr;
}

// Replaces the application's translation by the file at path. An SQApp does this itself; for any
// other application object a translator named "translator" is kept as the application's child.
void installTranslation(const QString &path)
{
    if (auto *app = qobject_cast<SQApp *>(QCoreApplication::instance())) {
        app->loadTranslator(path);
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (auto *old = app->findChild<QTranslator *>(QStringLiteral("translator"), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    auto *t = new QTranslator(app);
    t->setObjectName(QStringLiteral("translator"));
    // A file that does not load is installed all the same: it translates nothing.
    (void)t->load(path);
    QCoreApplication::installTranslator(t);
}

} // namespace

SQMain::SQMain(int menuHeight) : QWidget(nullptr, Qt::Window), menuHeight(menuHeight)
{
    setObjectName(QStringLiteral("SQMain"));
    langDir = QCoreApplication::applicationDirPath();

    // Client size from the settings; a value that is no number counts as 0, and the minimum size
    // then lifts it to 100.
    const int h = std::atoi(cfg.get("SQMain.height", "400"));
    const int w = std::atoi(cfg.get("SQMain.width", "600"));
    resize(w, h);
    setMinimumSize(100, 100);

    popFile = new QMenu(this);
    popFile->setObjectName(QStringLiteral("popFile"));
    popFile->addSeparator();
    QAction *a = popFile->addAction(QIcon(findPixmap(QStringLiteral("Power_16x16.png"))), tr("Exit"));
    a->setData(0);
    // Ctrl+Q anywhere in the window quits the same way; each window's close handling may refuse.
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(a, &QAction::triggered, this, &QApplication::closeAllWindows);

    popLang = new QMenu(this);
    popLang->setObjectName(QStringLiteral("popLang"));
    connect(popLang, &QMenu::aboutToShow, this, &SQMain::getLangs);

    popHelp = new QMenu(this);
    popHelp->setObjectName(QStringLiteral("popHelp"));
    a = popHelp->addAction(QIcon(findPixmap(QStringLiteral("Info_16x16.png"))), tr("About"));
    a->setData(0);
    connect(a, &QAction::triggered, this, &SQMain::about);

    mbMnu = new QMenuBar(this);
    mbMnu->setObjectName(QStringLiteral("mbMnu"));
    {
        // The menu bar shares the window's background (colour and any texture).
        QPalette pal = mbMnu->palette();
        pal.setBrush(QPalette::Window, palette().brush(backgroundRole()));
        mbMnu->setPalette(pal);
    }
    setMenuTitles();
    mbMnu->show();

    hblHdr = new QHBoxLayout();
    hblHdr->setSpacing(0);
    hblHdr->setObjectName(QStringLiteral("hblHdr"));
    hblHdr->addWidget(mbMnu, 0, Qt::AlignLeft | Qt::AlignTop);

    cmbLog = new SQCmbLog(this, tr("log (click to open)"), 1000);
    cmbLog->show();

    sizeGrip = new QSizeGrip(this);
    sizeGrip->setObjectName(QStringLiteral("sizeGrip"));
    sizeGrip->show();

    hblFtr = new QHBoxLayout();
    hblFtr->setSpacing(0);
    hblFtr->setObjectName(QStringLiteral("hblFtr"));
    hblFtr->addWidget(cmbLog, 1);
    hblFtr->addWidget(sizeGrip, 0, Qt::AlignRight | Qt::AlignBottom);

    vblMain = new QVBoxLayout(this);
    vblMain->setContentsMargins(0, 0, 0, 0);
    vblMain->setSpacing(0);
    vblMain->setObjectName(QStringLiteral("vblMain"));
    vblMain->addLayout(hblHdr);
    vblMain->addStretch(0);
    vblMain->addLayout(hblFtr);
}

SQMain::~SQMain()
{
    qDebug("SQMain::~SQMain()");
    delete popFile;
    popFile = nullptr;
    delete popLang;
    popLang = nullptr;
    delete popHelp;
    popHelp = nullptr;
    delete mbMnu;
    mbMnu = nullptr;
    delete hblHdr;
    hblHdr = nullptr;
    delete cmbLog;
    cmbLog = nullptr;
    delete sizeGrip;
    sizeGrip = nullptr;
    delete hblFtr;
    hblFtr = nullptr;
    delete vblMain;
    vblMain = nullptr;
}

// (Re)fills the menu bar with the translated titles and fixes its size to fit them.
void SQMain::setMenuTitles()
{
    mbMnu->clear();
    popFile->setTitle(tr("File"));
    popLang->setTitle(tr("Language"));
    popHelp->setTitle(tr("Help"));
    mbMnu->addMenu(popFile);
    for (QMenu *menu : std::as_const(ownMenus))
        mbMnu->addMenu(menu);
    mbMnu->addMenu(popLang);
    mbMnu->addMenu(popHelp);
    mbMnu->setFixedSize(mbMnu->sizeHint().width(), menuHeight);
}

void SQMain::addMenu(QMenu *menu)
{
    ownMenus.append(menu);
    setMenuTitles();
}

void SQMain::retranslate()
{
    if (cmbLog)
        cmbLog->setToolTip(tr("log (click to open)"));
    if (popFile)
        if (QAction *a = itemById(popFile, 0))
            a->setText(tr("Exit"));
    if (popHelp)
        if (QAction *a = itemById(popHelp, 0))
            a->setText(tr("About"));
    if (!mbMnu)
        return;
    setMenuTitles();
}

void SQMain::getLangs()
{
    qDebug("SQMain::getLangs()");
    popLang->clear();

    auto addItem = [this](const QString &text, int id) {
        QAction *a = popLang->addAction(text);
        a->setData(id);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id] { popLang_activated(id); });
        return a;
    };
    QAction *english = addItem(QStringLiteral("english"), 0);
    english->setChecked(true); // unless another language is the one chosen

    // Language names are kept as UTF-8, so that a translation file of any name can be chosen, found
    // again and marked. Only names ending exactly in ".qm" are listed: that is the file that gets loaded.
    // Listed are the files beside the program and those of the installed data folder.
    const QByteArray cur = cfg.get("lang", "english");
    const QStringList names = translationNames(langDir);
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QAction *a = addItem(name, i + 1);
        if (name.toUtf8() == cur) {
            english->setChecked(false);
            a->setChecked(true);
        }
    }
}

void SQMain::popLang_activated(int id)
{
    QAction *chosen = itemById(popLang, id);
    if (!chosen)
        return;
    cfg.set("lang", chosen->text().toUtf8().constData());
    cfg.write();

    const auto actions = popLang->actions();
    for (QAction *a : actions)
        a->setChecked(a->data().toInt() == id);

    installTranslation(translationFile(langDir, QString::fromUtf8(cfg.get("lang", "en"))));
    retranslate();
}

void SQMain::fitToLayout()
{
    ensurePolished();
    vblMain->setSizeConstraint(QLayout::SetMinimumSize);
    vblMain->activate();
    const QSize least = minimumSize();
    bool wide = false, high = false;
    const int w = QByteArray(cfg.get("SQMain.width", "600")).trimmed().toInt(&wide);
    const int h = QByteArray(cfg.get("SQMain.height", "400")).trimmed().toInt(&high);
    if (wide && high && w >= least.width() && h >= least.height())
        return;
    chosenSize = QSize(600, 400).expandedTo(least);
    resize(chosenSize);
}

void SQMain::closeEvent(QCloseEvent *e)
{
    // A maximized window says nothing about the size the user wants: nothing is saved then. Nor does
    // a size the program chose because the stored one did not fit, while the window keeps it.
    if (!isMaximized()) {
        const int w = std::atoi(cfg.get("SQMain.width", "600"));
        const int h = std::atoi(cfg.get("SQMain.height", "400"));
        if ((w != width() || h != height()) && size() != chosenSize) {
            cfg.setInt("SQMain.width", width());
            cfg.setInt("SQMain.height", height());
        }
        cfg.write();
    }
    QWidget::closeEvent(e);
}
