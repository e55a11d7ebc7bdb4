#pragma once
// The card writer window: the frame SQMain filled with the port chooser, the format and range
// inputs, the card list and the buttons that generate numbers and steer the worker.
//
// Every widget, layout and icon set is a member held by value, constructed in the order below and
// destroyed in reverse; the worker `thr` is the last member, so it is stopped and destroyed first.
//
// Object names (for finding the widgets): frBtn, cmbPort, btnPort, ledFormat, lblFormat, spbStart,
// lblStart, spbStop, lblWStop, chkLock, chkRpt, spbStep, lblStep, spbVers, lblVers, btnDel, btnAdd,
// btnRun, btnSkip, lv; the layouts hblTool, gl, hblChk, hblBtn. lblPort and valFormat have none.
// The questions are modal QMessageBoxes with this window as parent: "msgLock" (Start with Lock Cards
// checked: "Yes" default, "No" on Escape) and "msgGenerate" (Generate of more than
// generateConfirmCount numbers, same buttons); QApplication::activeModalWidget() finds them.
//
// The writing pass under way (or the last one) is `pass`: the list handed to the worker, the start
// time, the card at hand and the counts of done, failed, skipped and remaining cards. Below the list,
// `board` shows what the operator must do now (lblPrompt) and how far the pass has come (lblProgress,
// pbPass). Keys (`keys`): Delete, Return in the format and range fields, F5 Start/Stop, F6 Skip, Alt
// and a menu title's first letter. Closing while a pass runs asks first ("msgClose", "No" default).
//
// Built with a JournalSetup, the window keeps the production record (`journal`, a JournalSession):
// the list is the desk's current batch, restored at start; Generate records the numbers and asks
// about numbers written before; Start asks about done items and hands the worker a recorder; a Batch
// menu (BatchMenu) starts, opens and exports batches. Built without one (tests), it records nothing
// and asks nothing of that.
//
// The series fields (format, Start, Stop, Step, Version, Lock Cards, Anti-Repeat) are kept in the
// settings ("Main.format", "Main.start", "Main.stop", "Main.step", "Main.version", "Main.lock",
// "Main.repeat") when the window closes and restored when it is built.
//
// What the worker needs is handed over, never read from the widgets by the worker thread:
//  - the port combo's current text when connecting (before the worker starts);
//  - a snapshot of the card list (handles and numbers, display order) when writing is switched on;
//  - the Anti-Repeat state, on every change of chkRpt (partly on counts as on).
// The worker's events name card items by handle; an item deleted meanwhile is not found and left
// alone.

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "app/sqmain.h"
#include "widgets/sqcmb.h"
#include "widgets/sqiconset.h"
#include "worker/thr.h"
#include "writer/formatvalidator.h"
#include "writer/itemstatus.h"
#include "writer/journalsession.h"
#include "writer/keyboardsteering.h"
#include "writer/lvw.h"
#include "writer/passboard.h"
#include "writer/writingpass.h"

#include <QTimer>

class BatchMenu;
class ViewMenu;
class CardEvent;
class CardItem;
class JournalEvent;
class ReadEvent;
class ValEvent;
class QCloseEvent;

class Main : public SQMain
{
    Q_OBJECT
public:
    Main();
    // With the production record at `journal`.
    explicit Main(const JournalSetup &journal);
    ~Main() override;
    Main(const Main &) = delete;
    Main &operator=(const Main &) = delete;

    // Sets the labels, check boxes and column titles again in the current language, then the
    // frame's texts. Button texts and tool tips keep the language they were set in.
    void retranslate() override;

    // The card list as the worker gets it when writing is switched on: every item's handle and
    // number, in display order.
    QList<Thr::Card> cardSnapshot() const;

    // Paints the card list items' statuses, for the worker's events and the journal alike.
    const ItemStatus itemStatus;

    // The tool frame in the header row: the port chooser and the connect button.
    QFrame frBtn;
    QHBoxLayout hblTool;
    QLabel lblPort;
    SQCmb cmbPort;
    SQIconSet isPort;
    QPushButton btnPort;
    // The inputs, the buttons and the list.
    QGridLayout gl;
    QLabel lblFormat;
    FormatValidator valFormat;
    QLineEdit ledFormat;
    QLabel lblStart;
    QSpinBox spbStart;
    QLabel lblWStop;
    QSpinBox spbStop;
    QHBoxLayout hblChk;
    QCheckBox chkLock;
    QCheckBox chkRpt;
    QLabel lblStep;
    QSpinBox spbStep;
    QLabel lblVers;
    QSpinBox spbVers;
    QHBoxLayout hblBtn;
    SQIconSet isDel;
    QToolButton btnDel;
    SQIconSet isAdd;
    QToolButton btnAdd;
    SQIconSet isRun;
    QToolButton btnRun;
    SQIconSet isSkip;
    QToolButton btnSkip;
    LvW lv;
    // The production record; null without one.
    std::unique_ptr<JournalSession> journal;
    BatchMenu *batchMenu = nullptr;
    // The View menu: the reader line monitor and the station view (F11).
    ViewMenu *viewMenu = nullptr;
    // The writing pass; fed by btnRun_toggled and the worker's card events.
    WritingPass pass;
    // The prompt and the progress line, and the window's keys.
    PassBoard board;
    KeyboardSteering keys;
    // The pass being switched off ran through its whole list (evtListDone), not stopped.
    bool listDone = false;
    // While connected and not writing, what other desks do to the batch shows in the list: the
    // journal is read again at this pace (never on the worker's path).
    QTimer journalTick;
    static constexpr int journalTickMs = 3000;
    // The worker; posts its events to this window. Last member: destroyed (and stopped) first.
    Thr thr;

public slots:
    // Shows the About dialog, modally.
    void about() override;
    // Connects (starts the worker on the chosen port) or disconnects (stops it and waits).
    void btnPort_toggled(bool on);
    // Deletes the selected items.
    void btnDel_clicked();
    // Generates the numbers from Start to Stop by Step into the list.
    void btnAdd_clicked();
    // Starts a writing pass (asking first when the cards are to be locked; connects first when
    // needed) or stops it.
    void btnRun_toggled(bool on);
    // Leaves the card at hand unwritten and goes on with the next one.
    void btnSkip_clicked();

public:
    // Enables Delete and Start exactly when the list has items; the progress line follows the list.
    void updateListButtons();

protected:
    // On the format field's focus-out: Start and Stop get as many nines as the format has Z as
    // their maximum. Never consumes an event.
    bool eventFilter(QObject *watched, QEvent *e) override;
    // The worker's events (worker/events.h).
    void customEvent(QEvent *e) override;
    // Stores the port name, then the frame saves the size and writes the settings file.
    void closeEvent(QCloseEvent *e) override;

private:
    explicit Main(const JournalSetup *journal);
    // The steps of construction: the widgets' object names, texts, ranges and behaviour; the
    // layouts; the port chooser and the connect button; the tool buttons.
    void setUpWidgets();
    void buildLayout();
    void setUpPortChooser();
    void setUpButtons();
    void setTexts();
    // The buttons' texts and tool tips, as their states are now.
    void setButtonTexts();
    bool portWasOpen = false; // the connect button's tool tip reads "connect" once it disconnected
    // The list brought up to date from the journal (what other desks did), and the pass's and the
    // board's counts with it. `force`: count again even when nothing changed (a pass ended).
    void journalRefresh(bool force = false);
    // The worker's evtJournal: the journal session shows it, the pass counts a card done elsewhere.
    void journalEvent(const JournalEvent &e);
    // A card laid while idle: what the journal knows of its number follows the card's log line (and
    // shows in the prompt when the card must be looked at).
    void checkIdleCard(quint64 number, quint32 serial);
    QString idleCardWords; // the journal's line on the card read last
    // The prompt says the batch is not complete: the journal read while idle may find it complete now
    // (another desk wrote the rest).
    bool batchEndOpen = false;
    // Asks a modal question (object name `name`) with "Yes" (the default unless noDefault) and "No"
    // (also Escape; the default with noDefault); true for Yes.
    bool askYesNo(QMessageBox::Icon icon, const QString &name, const QString &caption, const QString &text,
                  bool noDefault = false);
    // The fields that are locked while writing: format, Start, Stop, Step, Version, Lock Cards, list.
    void setInputsEnabled(bool on);
    void cardEvent(const CardEvent &e);
    void skipEvent(quint64 handle);
    // A batch complete: offers its delivery report in a question that blocks nothing ("msgBatchComplete",
    // not modal: Report... / Later).
    void offerReport(const std::function<QString()> &complete);
    // The window title: the program's name, and the name of the batch shown when it has one.
    void showBatchName(const QString &name);
    // Makes the item the only selected one, the current one, and scrolls it into view.
    void reveal(CardItem *item);
    // The series fields from the settings, and back.
    void restoreSeries();
    void storeSeries();
    // The log lines of the worker's port and reader failures, and of a card read while not writing.
    void portOpenFailed(const ValEvent &e);
    void logImportant(const QString &line);
    void cardRead(const ReadEvent &e);
};
