#pragma once
#include <QBoxLayout>
#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/sqcmblog.h"

class QCloseEvent;
class QMenu;
class QMenuBar;
class QSizeGrip;

// The language hook: re-apply all translated texts after a new translation was installed.
class SLang
{
public:
    virtual void retranslate() = 0;

protected:
    ~SLang() = default;
};
Q_DECLARE_INTERFACE(SLang, "SLang")

// The reusable top-level window frame: a menu bar (File, Language, Help) in the header row, a log box
// and a size grip in the footer row, and a client size remembered in the settings ("SQMain.width",
// "SQMain.height"; at least 100 x 100). The Language menu lists the translation files (*.qm) of
// langDir and of the installed data folder (translationDirs()) and switches the user interface's language on the spot.
//
// What a subclass (the application's window) does:
//  - puts its content into vblMain at index 1, between the header row and the stretch, e.g.
//    vblMain->insertLayout(1, myLayout, 1);
//  - may append its own widgets to hblHdr after the menu bar mbMnu;
//  - writes log lines through cmbLog->addLine(text, icon, replace);
//  - implements about() (the Help menu's "About" calls it) and retranslate(): its own texts first,
//    then SQMain::retranslate() last;
//  - if it overrides closeEvent: stores its own settings keys first, then calls SQMain::closeEvent(),
//    which writes the settings file (unless maximized) and accepts the close.
// The frame is built before anything of the subclass and destroyed after it.
class SQMain : public QWidget, public SLang
{
    Q_OBJECT
    Q_INTERFACES(SLang)
public:
    // menuHeight: the fixed height of the menu bar in pixels.
    explicit SQMain(int menuHeight);
    ~SQMain() override;

    // Re-applies the frame's own texts (menu items and titles) and refits the menu bar's width.
    // Pure: a subclass re-applies its texts and calls this body last.
    void retranslate() override = 0;

    // The log box, for code outside the class chain (tests, event handlers of helpers).
    SQCmbLog *logBox() const { return cmbLog; }

public slots:
    // Shows the application's About dialog; called by Help > About.
    virtual void about() = 0;
    // Rebuilds the Language menu: "english" (id 0), then one item per language of translationNames(langDir) (ids 1..n),
    // the current language ("lang") checked. Runs each time the menu opens.
    void getLangs();
    // The Language menu item id was chosen: stores "lang", writes the settings file, loads
    // translationFile(langDir, lang) as the application's translation and calls retranslate().
    void popLang_activated(int id);

protected:
    // Saves the client size (only when it changed) and writes the settings file, unless maximized.
    // A size that fitToLayout() chose is not saved while the window still has it.
    void closeEvent(QCloseEvent *e) override;
    // A menu of the subclass in the menu bar, after File (the subclass keeps it and sets its title;
    // retranslate() refits the bar to the titles).
    void addMenu(QMenu *menu);

    // For a subclass, once its content is in the layout: the window cannot be made smaller than the
    // layout needs (no label or button cut; this follows the layout, also after a language change),
    // and a stored size below that, or one that is not a plain number, gives way to the default
    // 600 x 400 (or the minimum, where that is larger).
    void fitToLayout();

    const int menuHeight;
    QVBoxLayout *vblMain = nullptr; // top level: hblHdr, [subclass content], stretch, hblFtr
    QHBoxLayout *hblHdr = nullptr;  // header row: mbMnu, then the subclass's widgets
    // Fixed size: its titles' width x menuHeight, refitted by retranslate(). A Qt 6 menu bar has no
    // frame of its own; a raised look belongs to the subclass's widgets beside it.
    QMenuBar *mbMnu = nullptr;
    QMenu *popFile = nullptr;      // separator, "Exit" (id 0, Ctrl+Q: closes every window)
    QMenu *popLang = nullptr;      // filled by getLangs()
    QMenu *popHelp = nullptr;      // "About" (id 0)
    QHBoxLayout *hblFtr = nullptr; // footer row: cmbLog, sizeGrip
    SQCmbLog *cmbLog = nullptr;    // the log box, 1000 lines
    QSizeGrip *sizeGrip = nullptr;

    // Where the translation files are listed and loaded from: the program's directory
    // (QCoreApplication::applicationDirPath()) and, after it, the installed data folder found from it
    // (app/startup.h), so that the menu offers exactly what can be loaded wherever the program was
    // started from. Tests point it at a directory of their own.
    QString langDir;

private:
    void setMenuTitles();

    QSize chosenSize;        // the size fitToLayout() chose in place of the stored one; none: the stored one
    QList<QMenu *> ownMenus; // the subclass's menus, not owned
};
