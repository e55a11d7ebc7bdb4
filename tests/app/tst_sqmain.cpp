/*
 * Tests the window frame that program windows derive from. TMain subclasses it, counts calls of
 * its about and retranslate hooks, and opens its protected menus, layouts and log box to the tests
 * through using-declarations. Each test builds a TMain against the empty settings of SettingsTest
 * (cfg, cfgPath) and checks one of these: the menu bar and layout, the size read from settings,
 * the Language menu rebuilt from .qm files each time it is about to show, choosing a language
 * through the SQApp application object, or what closing writes. The helpers texts, ids and checks
 * turn action lists into lists that QCOMPARE can match.
 */
#include <QtTest>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QTranslator>

#include "tests/support/guitest.h"
#include "app/sqapp.h"
#include "app/sqcfg.h"
#include "app/sqmain.h"
#include "widgets/sqcmblog.h"

namespace {

// The smallest window built on the frame: counts the calls of its two hooks.
class TMain : public SQMain
{
public:
    // The frame gets 22, which frame() checks as the fixed height of the menu bar.
    explicit TMain(const QString &dir = QString()) : SQMain(22)
    {
        // An empty dir keeps the frame's own langDir. Tests that pass a temporary directory make
        // the Language menu scan only that directory.
        if (!dir.isEmpty())
            langDir = dir;
    }
    // Only counts and does not call the base, so frame() can see that one trigger of Help > About
    // gives exactly one call.
    void about() override { ++abouts; }
    void retranslate() override
    {
        // Counts first, then calls the base so the frame still re-applies its texts.
        // chooseLanguage expects one count per language chosen.
        ++retranslations;
        SQMain::retranslate();
    }
    void closeEvent(QCloseEvent *e) override
    {
        // Set before the base handler so that the frame's write at close takes this key along.
        // close() looks for port=COM3 in every file it writes.
        cfg.set("port", "COM3"); // a key of the subclass, stored before the frame's close handling
        SQMain::closeEvent(e);
    }
    using SQMain::cmbLog;
    using SQMain::hblFtr;
    using SQMain::hblHdr;
    using SQMain::langDir;
    using SQMain::mbMnu;
    using SQMain::popFile;
    using SQMain::popHelp;
    using SQMain::popLang;
    using SQMain::sizeGrip;
    using SQMain::vblMain;
    // Calls of about(); retranslations counts calls of retranslate().
    int abouts = 0;
    int retranslations = 0;
};

// Separators show as "-", so their positions are part of each comparison.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList l;
    for (QAction *a : actions)
        l << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
}

// An action without data gives -1, which sets it apart from the real id 0.
QList<int> ids(const QList<QAction *> &actions)
{
    QList<int> l;
    for (QAction *a : actions)
        l << (a->data().isValid() ? a->data().toInt() : -1);
    return l;
}

QList<bool> checks(const QList<QAction *> &actions)
{
    QList<bool> l;
    for (QAction *a : actions)
        l << a->isChecked();
    return l;
}

// Emits aboutToShow without showing the menu. The frame prints a debug line at each rebuild, and
// ignoreMessage also makes the test fail if that line is missing, so every call asserts a rebuild.
void openLangMenu(TMain &w)
{
    QTest::ignoreMessage(QtDebugMsg, "SQMain::getLangs()");
    emit w.popLang->aboutToShow();
}

// Creates an empty file. A failed open is recorded as a failure, but the QVERIFY returns only from
// this helper.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Every test starts with empty settings kept in a fresh file path.
class TstSQMain : public SettingsTest
{
    Q_OBJECT

private slots:
    void frame()
    {
        TMain w;
        QCOMPARE(w.objectName(), QStringLiteral("SQMain"));
        QVERIFY(w.isWindow());
        QVERIFY(!w.parentWidget());
        QVERIFY(w.inherits("SQMain"));
        QVERIFY(qobject_cast<SLang *>(&w) == static_cast<SLang *>(&w));
        // The frame's minimum size, which sizeFromSettings also uses as the lower clamp.
        QCOMPARE(w.minimumSize(), QSize(100, 100));

        QCOMPARE(texts(w.mbMnu->actions()), (QStringList{"File", "Language", "Help"}));
        QCOMPARE(w.mbMnu->actions()[0]->menu(), w.popFile);
        QCOMPARE(w.mbMnu->actions()[1]->menu(), w.popLang);
        QCOMPARE(w.mbMnu->actions()[2]->menu(), w.popHelp);
        QCOMPARE(w.popFile->objectName(), QStringLiteral("popFile"));
        QCOMPARE(w.popLang->objectName(), QStringLiteral("popLang"));
        QCOMPARE(w.popHelp->objectName(), QStringLiteral("popHelp"));
        QCOMPARE(texts(w.popFile->actions()), (QStringList{"-", "Exit"}));
        // Exit and About both carry the data 0.
        QCOMPARE(w.popFile->actions()[1]->data().toInt(), 0);
        QVERIFY(!w.popFile->actions()[1]->icon().isNull());
        QCOMPARE(texts(w.popHelp->actions()), QStringList{"About"});
        QCOMPARE(w.popHelp->actions()[0]->data().toInt(), 0);
        QVERIFY(!w.popHelp->actions()[0]->icon().isNull());
        QVERIFY(w.popLang->actions().isEmpty()); // filled when first opened

        // trigger() runs the slot at once, so the count can be checked on the next line.
        w.popHelp->actions()[0]->trigger();
        QCOMPARE(w.abouts, 1);

        // The menu bar is exactly as wide as its titles and menuHeight high.
        QCOMPARE(w.mbMnu->objectName(), QStringLiteral("mbMnu"));
        // The width equals the size hint and the height is fixed at 22; setting the maximum equal
        // to the minimum pins the bar to this size.
        QCOMPARE(w.mbMnu->minimumSize(), QSize(w.mbMnu->sizeHint().width(), 22));
        QCOMPARE(w.mbMnu->maximumSize(), w.mbMnu->minimumSize());

        // Header row, stretch, footer row with the log box and the size grip.
        QCOMPARE(w.layout(), w.vblMain);
        QCOMPARE(w.vblMain->count(), 3);
        QCOMPARE(w.vblMain->itemAt(0)->layout(), w.hblHdr);
        QVERIFY(w.vblMain->itemAt(1)->spacerItem());
        QCOMPARE(w.vblMain->itemAt(2)->layout(), w.hblFtr);
        QCOMPARE(w.hblHdr->itemAt(0)->widget(), w.mbMnu);
        QCOMPARE(w.hblFtr->itemAt(0)->widget(), w.cmbLog);
        // Stretch 1 on the log box pushes the size grip to the right edge.
        QCOMPARE(w.hblFtr->stretch(0), 1);
        QCOMPARE(w.hblFtr->itemAt(1)->widget(), w.sizeGrip);
        QCOMPARE(w.sizeGrip->objectName(), QStringLiteral("sizeGrip"));
        QCOMPARE(w.cmbLog->maxLines, 1000);
        QCOMPARE(w.cmbLog->toolTip(), QStringLiteral("log (click to open)"));
        QCOMPARE(w.logBox(), w.cmbLog);
        // Building the window alone never calls the retranslate hook.
        QCOMPARE(w.retranslations, 0);
    }

    void destructorLine()
    {
        auto *w = new TMain;
        // Must come before the delete; the test fails if the destructor does not print this line.
        QTest::ignoreMessage(QtDebugMsg, "SQMain::~SQMain()");
        delete w;
    }

    void sizeFromSettings_data()
    {
        // An empty cell means the key is not set at all, which differs from an empty value.
        QTest::addColumn<QByteArray>("width"); // empty: no key
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<QSize>("size");
        // Without keys the window starts at 600×400.
        QTest::newRow("no keys") << QByteArray() << QByteArray() << QSize(600, 400);
        QTest::newRow("stored") << QByteArray("812") << QByteArray("517") << QSize(812, 517);
        QTest::newRow("width below 100") << QByteArray("50") << QByteArray("400") << QSize(100, 400);
        // A height that is not a number comes out as 100, the same as the minimum.
        QTest::newRow("height not a number") << QByteArray("700") << QByteArray("tall") << QSize(700, 100);
        QTest::newRow("negative") << QByteArray("-20") << QByteArray("300") << QSize(100, 300);
        // Only the leading digits count: "640px" gives 640.
        QTest::newRow("number then junk") << QByteArray("640px") << QByteArray("480") << QSize(640, 480);
    }
    void sizeFromSettings()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        QFETCH(QSize, size);
        if (!width.isEmpty())
            cfg.set("SQMain.width", width.constData());
        if (!height.isEmpty())
            cfg.set("SQMain.height", height.constData());
        // The size is read during construction, so the keys must be set first.
        TMain w;
        QCOMPARE(w.size(), size);
    }

    // The Language menu lists the translation files of the program's directory, not of the working
    // directory, and is rebuilt at every opening.
    void languageMenu()
    {
        QTemporaryDir prog, cwd;
        touch(prog.filePath("zz.qm"));
        touch(prog.filePath("de.qm"));
        touch(prog.filePath("Fr.qm"));
        touch(prog.filePath("notes.txt"));
        touch(prog.filePath("Up.QM"));     // "Up.qm" would be loaded, and that file does not exist
        QDir(prog.path()).mkdir("sub.qm"); // a directory is no translation
        touch(cwd.filePath("xx.qm"));
        const QString oldCwd = QDir::currentPath();
        QDir::setCurrent(cwd.path());

        TMain w(prog.path());
        openLangMenu(w);
        // "english" always comes first with id 0. The files follow case-insensitively (de, Fr, zz)
        // without their extension. notes.txt, Up.QM, the sub.qm directory and the working
        // directory's xx.qm are all left out.
        QCOMPARE(texts(w.popLang->actions()), (QStringList{"english", "de", "Fr", "zz"}));
        QCOMPARE(ids(w.popLang->actions()), (QList<int>{0, 1, 2, 3}));
        // The language in use is ticked: english, while no other is chosen.
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{true, false, false, false}));

        // Both the new "lang" value and the new it.qm file appear at the next opening, with no
        // restart.
        cfg.set("lang", "Fr");
        touch(prog.filePath("it.qm"));
        openLangMenu(w);
        QCOMPARE(texts(w.popLang->actions()), (QStringList{"english", "de", "Fr", "it", "zz"}));
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{false, false, true, false, false}));

        cfg.set("lang", "english");
        openLangMenu(w);
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{true, false, false, false, false}));
        // A language whose file is gone: english is what shows.
        cfg.set("lang", "gone");
        openLangMenu(w);
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{true, false, false, false, false}));

        QDir::setCurrent(oldCwd);
        // For a directory that does not exist, only "english" is offered.
        TMain empty(cwd.path() + "/none");
        openLangMenu(empty);
        QCOMPARE(texts(empty.popLang->actions()), QStringList{"english"});
    }

    // Choosing a language stores it, writes the settings, loads the file from the program's directory
    // and re-applies the texts; the menu bar's width follows the translated titles.
    void chooseLanguage()
    {
        QTemporaryDir prog;
        // The long German title widens the menu bar, so the test can see its width follow the
        // translated titles.
        QVERIFY(makeQm(prog.path(), "de",
                       {{"SQMain", "File", "Datei und Dokumente"},
                        {"SQMain", "Language", "Sprache"},
                        {"SQMain", "Help", "Hilfe"},
                        {"SQMain", "Exit", "Beenden"},
                        {"SQMain", "About", "Info"}}));
        // The empty aa.qm sorts before de, which moves de to index 2.
        touch(prog.filePath("aa.qm"));
        TMain w(prog.path());
        // Read before any translation; this is the width that going back to english must restore.
        const int englishWidth = w.mbMnu->width();
        openLangMenu(w);
        QCOMPARE(texts(w.popLang->actions()), (QStringList{"english", "aa", "de"}));

        // The trigger runs the whole chain (store, write, load, retranslate) before it returns.
        w.popLang->actions()[2]->trigger();
        QCOMPARE(QByteArray(cfg.get("lang", "")), QByteArray("de"));
        QVERIFY(fileText(cfgPath).contains("lang=de"));
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{false, false, true}));
        // qApp is the SQApp that main builds.
        auto *app = qobject_cast<SQApp *>(qApp);
        QVERIFY(app && app->translator);
        QCOMPARE(app->translator->filePath(), prog.filePath("de.qm"));
        // One retranslation per choice; the count reaches 3 after de, the Russian name and
        // english.
        QCOMPARE(w.retranslations, 1);
        QCOMPARE(texts(w.mbMnu->actions()), (QStringList{"Datei und Dokumente", "Sprache", "Hilfe"}));
        QCOMPARE(texts(w.popFile->actions()), (QStringList{"-", "Beenden"}));
        QCOMPARE(texts(w.popHelp->actions()), QStringList{"Info"});
        QCOMPARE(w.mbMnu->maximumWidth(), w.mbMnu->sizeHint().width());
        QVERIFY(w.mbMnu->maximumWidth() > englishWidth);
        // The menus still open from the rebuilt bar.
        QCOMPARE(w.mbMnu->actions()[1]->menu(), w.popLang);

        // The next opening marks the chosen language again.
        openLangMenu(w);
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{false, false, true}));

        // A language whose name is not Latin-1 is stored, loaded and marked like any other.
        const QString russian = QString::fromUtf8("русский");
        QVERIFY(makeQm(prog.path(), russian, {{"SQMain", "Help", QString::fromUtf8("Справка")}}));
        openLangMenu(w);
        QCOMPARE(texts(w.popLang->actions()), (QStringList{"english", "aa", "de", russian}));
        // The Russian name sorts after the Latin names, so it sits at index 3.
        w.popLang->actions()[3]->trigger();
        QCOMPARE(QString::fromUtf8(cfg.get("lang", "")), russian);
        QCOMPARE(app->translator->filePath(), prog.filePath(russian + ".qm"));
        QCOMPARE(w.mbMnu->actions()[2]->text(), QString::fromUtf8("Справка"));
        openLangMenu(w);
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{false, false, false, true}));

        // Back to "english": no english.qm, so the source texts return.
        w.popLang->actions()[0]->trigger();
        QCOMPARE(QByteArray(cfg.get("lang", "")), QByteArray("english"));
        QVERIFY(fileText(cfgPath).contains("lang=english"));
        QCOMPARE(checks(w.popLang->actions()), (QList<bool>{true, false, false, false}));
        QCOMPARE(w.retranslations, 3);
        QCOMPARE(texts(w.mbMnu->actions()), (QStringList{"File", "Language", "Help"}));
        QCOMPARE(texts(w.popFile->actions()), (QStringList{"-", "Exit"}));
        // Exactly the width from before the first translation, not merely close to it.
        QCOMPARE(w.mbMnu->maximumWidth(), englishWidth);
    }

    // What closing writes: the size only when it changed, the file unless the window is maximized.
    void close_data()
    {
        // For example, "640,480" sets SQMain.width=640 and SQMain.height=480 before the window is
        // built.
        QTest::addColumn<QByteArray>("stored"); // "w,h" or empty: no keys
        QTest::addColumn<QSize>("size");        // empty: maximized
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("keys"); // the size keys afterwards, "w,h" or empty
        QTest::newRow("changed") << QByteArray("640,480") << QSize(700, 500) << true << QByteArray("700,500");
        QTest::newRow("unchanged") << QByteArray("640,480") << QSize(640, 480) << true
                                   << QByteArray("640,480");
        // The default size with no keys stores no size keys, yet the file is still written.
        QTest::newRow("default size, no keys") << QByteArray() << QSize(600, 400) << true << QByteArray();
        QTest::newRow("only width changed")
            << QByteArray("640,480") << QSize(641, 480) << true << QByteArray("641,480");
        // When maximized, no file is written and the keys keep the values they had.
        QTest::newRow("maximized") << QByteArray("640,480") << QSize() << false << QByteArray("640,480");
    }
    void close()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        QFETCH(bool, written);
        QFETCH(QByteArray, keys);
        if (!stored.isEmpty()) {
            cfg.set("SQMain.width", stored.split(',')[0].constData());
            cfg.set("SQMain.height", stored.split(',')[1].constData());
        }
        TMain w;
        // An invalid QSize marks the maximized row.
        if (size.isValid()) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(size);
            // QTRY waits, because the window system may apply the resize later.
            QTRY_COMPARE(w.size(), size);
        } else {
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
        }
        // close() returns true only if the close event was accepted.
        QVERIFY(w.close());
        // The settings path starts out unused, so the file exists only if the close wrote it.
        QCOMPARE(QFileInfo::exists(cfgPath), written);
        if (keys.isEmpty()) {
            QVERIFY(!cfg.find("SQMain.width", nullptr));
            QVERIFY(!cfg.find("SQMain.height", nullptr));
            QVERIFY(!fileText(cfgPath).contains("SQMain."));
        } else {
            const QList<QByteArray> wh = keys.split(',');
            QCOMPARE(QByteArray(cfg.get("SQMain.width", "")), wh[0]);
            QCOMPARE(QByteArray(cfg.get("SQMain.height", "")), wh[1]);
            if (written) {
                const QByteArray text = fileText(cfgPath);
                QVERIFY(text.contains("SQMain.width=" + wh[0]));
                QVERIFY(text.contains("SQMain.height=" + wh[1]));
            }
        }
        // The subclass key reaches the file, because its closeEvent sets it before the frame
        // writes.
        if (written)
            QVERIFY(fileText(cfgPath).contains("port=COM3"));
    }

    void exitClosesAllWindows()
    {
        TMain w;
        QWidget other;
        w.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exit is the second action of File, after the separator.
        w.popFile->actions()[1]->trigger();
        QVERIFY(!w.isVisible());
        // Exit hides every top-level window, not only its own.
        QVERIFY(!other.isVisible());
        // Only the frame's close handling writes this file, so its presence shows that Exit went
        // through it.
        QVERIFY(QFileInfo::exists(cfgPath)); // the frame's close handling ran
    }
};

int main(int argc, char **argv)
{
    // The program's own application object, so that language changes go through SQApp.
    SQApp app(argc, argv);
    TstSQMain t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sqmain.moc"
