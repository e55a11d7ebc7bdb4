// Main: building the window (widgets, layout, port chooser, buttons), its texts and languages, the
// About box, the Yes/No question it asks, and what it stores when it closes.

#include "writer/main.h"

#include "app/sqabout.h"
#include "app/sqcfg.h"
#include "images/images.h"
#include "writer/batchmenu.h"
#include "writer/portchooser.h"
#include "orders/cardformat.h"
#include "writer/question.h"
#include "writer/viewmenu.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char *const portPresets = "COM1;COM2;COM3;COM4";
const char *const portPresetIcons =
    "SerialPort_16x16.png;SerialPort_16x16.png;SerialPort_16x16.png;SerialPort_16x16.png;";

} // namespace

Main::Main() : Main(nullptr)
{
}

Main::Main(const JournalSetup &journal) : Main(&journal)
{
}

Main::Main(const JournalSetup *journalSetup)
    : SQMain(22),
      frBtn(this),
      hblTool(&frBtn),
      lblPort(&frBtn),
      cmbPort(&frBtn, QString::fromLatin1(portPresets), QString::fromLatin1(portPresetIcons),
              tr("Serial Interface (RS232)"), true),
      isPort("\n\nPlugOn_16x16.png\nPlugOff_16x16.png"),
      btnPort(isPort, QString(), &frBtn),
      gl(),
      lblFormat(this),
      valFormat(this),
      ledFormat(this),
      lblStart(this),
      spbStart(this),
      lblWStop(this),
      spbStop(this),
      hblChk(),
      chkLock(this),
      chkRpt(this),
      lblStep(this),
      spbStep(this),
      lblVers(this),
      spbVers(this),
      hblBtn(),
      isDel("Minus_16x16.png\nMinus_16x16d.png"),
      btnDel(this),
      isAdd("Plus_16x16.png\nPlus_16x16d.png"),
      btnAdd(this),
      isRun("\nStart_16x16d.png\nStop_16x16.png\nStart_16x16.png"),
      btnRun(this),
      isSkip("Skip_16x16.png\nSkip_16x16d.png"),
      btnSkip(this),
      lv(this, "lv"),
      board(this, pass, lv, itemStatus),
      keys(this),
      thr(this)
{
    showBatchName(QString());
    setUpWidgets();
    buildLayout();
    setUpPortChooser();
    setUpButtons();
    restoreSeries();
    // The first line: a settings file that could not be read completely, and where it was kept.
    if (const QString notice = cfg.unreadNotice(); !notice.isEmpty())
        logBox()->addLine(notice);
    if (journalSetup) {
        JournalView view{lv, itemStatus, *cmbLog, thr, this, {}};
        view.batchShown = [this](const QString &name) { showBatchName(name); };
        journal = std::make_unique<JournalSession>(view, *journalSetup);
        journal->start();
        batchMenu = new BatchMenu(this, *journal);
        connect(batchMenu, &BatchMenu::listReplaced, this, &Main::updateListButtons);
        addMenu(batchMenu);
        updateListButtons();
        showBatchName(journal->currentBatchName());
        journalTick.setInterval(journalTickMs);
        connect(&journalTick, &QTimer::timeout, this, [this] {
            if (!pass.running())
                journalRefresh();
        });
    }
    viewMenu = new ViewMenu(this, thr, {&board.lblPrompt, &board.lblProgress});
    addMenu(viewMenu);
    keys.menuKeys(mbMnu);
    fitToLayout();
}

void Main::setUpWidgets()
{
    // Every widget and layout by its member's name (lblPort and valFormat have none).
    const std::pair<QObject *, const char *> names[] = {
        {&frBtn, "frBtn"},
        {&hblTool, "hblTool"},
        {&cmbPort, "cmbPort"},
        {&btnPort, "btnPort"},
        {&gl, "gl"},
        {&lblFormat, "lblFormat"},
        {&ledFormat, "ledFormat"},
        {&lblStart, "lblStart"},
        {&spbStart, "spbStart"},
        {&lblWStop, "lblWStop"},
        {&spbStop, "spbStop"},
        {&hblChk, "hblChk"},
        {&chkLock, "chkLock"},
        {&chkRpt, "chkRpt"},
        {&lblStep, "lblStep"},
        {&spbStep, "spbStep"},
        {&lblVers, "lblVers"},
        {&spbVers, "spbVers"},
        {&hblBtn, "hblBtn"},
        {&btnDel, "btnDel"},
        {&btnAdd, "btnAdd"},
        {&btnRun, "btnRun"},
        {&btnSkip, "btnSkip"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    setTexts();

    spbStart.setRange(0, 9999);
    spbStop.setRange(0, 9999);
    spbStep.setRange(1, 9999);
    spbVers.setRange(0, 9);

    chkRpt.setTristate(true);
    chkRpt.setCheckState(Qt::Unchecked);
    thr.setAntiRepeat(false);
    // The worker reads its own copy of the state; partly on counts as on.
    connect(&chkRpt, &QCheckBox::stateChanged, &thr,
            [this](int state) { thr.setAntiRepeat(state != Qt::Unchecked); });

    ledFormat.setInputMask(QStringLiteral(">NNNNNNNNNNNN"));
    ledFormat.setText(QStringLiteral("0000000ZZZZV"));
    ledFormat.setValidator(&valFormat);
    ledFormat.installEventFilter(this);
}

void Main::buildLayout()
{
    hblTool.setContentsMargins(1, 1, 1, 1);
    hblTool.setSpacing(5);
    gl.setSpacing(5);
    hblChk.setSpacing(5);
    hblBtn.setSpacing(5);

    // Between the header row and the frame's stretch.
    vblMain->insertLayout(1, &gl, 1);
    hblHdr->addWidget(&frBtn, 0);

    hblTool.addStretch(1);
    hblTool.addSpacing(10);
    hblTool.addWidget(&lblPort);
    hblTool.addWidget(&cmbPort, 0, Qt::AlignCenter);
    hblTool.addWidget(&btnPort, 0, Qt::AlignCenter);
    hblTool.addSpacing(10);
    hblTool.addStretch(1);

    // Labels sit right in their cells, fields fill theirs.
    const Qt::Alignment label = Qt::AlignRight;
    gl.addWidget(&lblFormat, 1, 1, label);
    gl.addWidget(&ledFormat, 1, 2);
    gl.addLayout(&hblChk, 1, 3, 1, 2);
    gl.addWidget(&lblStart, 2, 1, label);
    gl.addWidget(&spbStart, 2, 2);
    gl.addWidget(&lblStep, 2, 3, label);
    gl.addWidget(&spbStep, 2, 4);
    gl.addWidget(&lblWStop, 3, 1, label);
    gl.addWidget(&spbStop, 3, 2);
    gl.addWidget(&lblVers, 3, 3, label);
    gl.addWidget(&spbVers, 3, 4);
    gl.addLayout(&hblBtn, 4, 0, 1, 6);
    gl.addWidget(&lv, 5, 1, 1, 4);
    gl.setColumnStretch(2, 1);
    gl.setColumnStretch(4, 1);
    gl.setRowMinimumHeight(0, 5);
    gl.setRowStretch(5, 1);
    // Below the list: what to do now, and how far the pass has come.
    board.place(gl, 6);

    hblChk.addWidget(&chkLock, 0, Qt::AlignCenter);
    hblChk.addWidget(&chkRpt, 0, Qt::AlignCenter);

    hblBtn.addStretch(1);
    hblBtn.addWidget(&btnDel, 0, Qt::AlignCenter);
    hblBtn.addSpacing(10);
    hblBtn.addWidget(&btnAdd, 0, Qt::AlignCenter);
    hblBtn.addSpacing(10);
    hblBtn.addWidget(&btnRun, 0, Qt::AlignCenter);
    hblBtn.addSpacing(10);
    hblBtn.addWidget(&btnSkip, 0, Qt::AlignCenter);
    hblBtn.addStretch(1);

    frBtn.setFrameStyle(QFrame::Panel | QFrame::Raised);
    frBtn.setMaximumHeight(mbMnu->height());
}

void Main::setUpPortChooser()
{
    // The ports this machine has, before the presets, looked for again each time the list opens; the
    // box keeps one width, so that the connect button beside it stays in place.
    new PortChooser(cmbPort);
    // The stored port; a name that is no entry is shown as typed text.
    const QString port = QString::fromUtf8(cfg.get("port", "COM1"));
    const int at = cmbPort.findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        cmbPort.setCurrentIndex(at);
    else
        cmbPort.setEditText(port);

    btnPort.setCheckable(true);
    btnPort.setMaximumWidth(26);
    connect(&btnPort, &QPushButton::toggled, this, &Main::btnPort_toggled);
}

void Main::setUpButtons()
{
    auto tool = [](QToolButton &b, const QIcon &icon, bool enabled) {
        b.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b.setIcon(icon);
        b.setAutoRaise(true);
        b.setEnabled(enabled);
    };
    tool(btnDel, isDel, false);
    connect(&btnDel, &QToolButton::clicked, this, &Main::btnDel_clicked);
    tool(btnAdd, isAdd, true);
    connect(&btnAdd, &QToolButton::clicked, this, &Main::btnAdd_clicked);
    tool(btnRun, isRun, false);
    btnRun.setCheckable(true);
    connect(&btnRun, &QToolButton::toggled, this, &Main::btnRun_toggled);
    tool(btnSkip, isSkip, false);
    connect(&btnSkip, &QToolButton::clicked, this, &Main::btnSkip_clicked);
    setButtonTexts();

    keys.bind(btnDel, QKeySequence(QKeySequence::Delete));
    keys.clickOnReturn(btnAdd, {&ledFormat, &spbStart, &spbStop, &spbStep, &spbVers});
    keys.bind(btnRun, QKeySequence(Qt::Key_F5));
    keys.bind(btnSkip, QKeySequence(Qt::Key_F6));
}

Main::~Main()
{
    // The format field outlives the spin boxes its filter touches: no focus-out may reach the
    // filter while the members go.
    ledFormat.removeEventFilter(this);
    delete batchMenu;
    batchMenu = nullptr;
    // Members go in reverse order: the worker first (its destructor stops it and waits).
}

void Main::setTexts()
{
    lblPort.setText(tr("Serial Interface (RS232)"));
    lblFormat.setText(tr("Format"));
    lblStart.setText(tr("Start"));
    lblWStop.setText(tr("Stop"));
    lblStep.setText(tr("Step"));
    lblVers.setText(tr("Version"));
    chkLock.setText(tr("Lock Cards"));
    chkLock.setToolTip(tr("further write operations could not be possible"));
    chkRpt.setText(tr("Anti-Repeat"));
}

void Main::setButtonTexts()
{
    cmbPort.setToolTip(tr("Serial Interface (RS232)"));
    const QString connectTip = tr("Connect");
    const QString reconnectTip = QCoreApplication::translate("QObject", "connect");
    if (btnPort.isChecked())
        btnPort.setToolTip(tr("disconnect"));
    else
        btnPort.setToolTip(portWasOpen ? reconnectTip : connectTip);
    const bool on = btnRun.isChecked();
    btnDel.setText(tr("Delete"));
    btnDel.setToolTip(tr("delete selection"));
    btnAdd.setText(tr("Generate"));
    btnAdd.setToolTip(tr("generate (add to list)"));
    btnRun.setText(on ? tr("Stop") : tr("Start"));
    btnRun.setToolTip(on ? tr("stop writing") : tr("start writing"));
    btnSkip.setText(tr("Skip / Next"));
    btnSkip.setToolTip(tr("skip current / go to the next one"));
}

void Main::retranslate()
{
    setTexts();
    setButtonTexts();
    lv.retranslate();
    // Every status in the new language, with what it names.
    for (int i = 0, n = lv.topLevelItemCount(); i < n; ++i)
        if (QTreeWidgetItem *item = lv.topLevelItem(i); item->type() == CardItem::Type)
            itemStatus.retranslate(static_cast<CardItem *>(item));
    board.retranslate();
    if (batchMenu)
        batchMenu->retranslate();
    if (viewMenu)
        viewMenu->retranslate();
    SQMain::retranslate();
    keys.menuKeys(mbMnu);
}

void Main::about()
{
    // The program's one version, from the build (CMake's project version).
    SQAbout dlg(this, QStringLiteral("Kesto Desk Control"),
                QStringLiteral("version " KESTO_VERSION "\n%1").arg(SQAbout::buildDate()), "CardRF_32x32.png",
                QString::fromLatin1(SQAbout::makerName),
                QString::fromLatin1(SQAbout::makerWeb) + QLatin1Char('\n')
                    + QString::fromLatin1(SQAbout::makerMail),
                "OvLogo.png");
    dlg.lblAppText.setToolTip(SQAbout::buildTime());
    dlg.exec();
}

void Main::closeEvent(QCloseEvent *e)
{
    // A pass cut short leaves the card at hand half done: the operator decides.
    if (pass.running()
        && !askYesNo(
            QMessageBox::Question, QStringLiteral("msgClose"), tr("Quit"),
            tr("A pass is running (%1 of %2 done). Stop it and quit?").arg(pass.done()).arg(pass.total()),
            true)) {
        e->ignore();
        return;
    }
    // Questions that do not block (the offer of a report) go with the window.
    for (QMessageBox *box : findChildren<QMessageBox *>(QStringLiteral("msgBatchComplete")))
        box->close();
    cfg.set("port", cmbPort.currentText().toUtf8().constData());
    storeSeries();
    SQMain::closeEvent(e);
}

bool Main::askYesNo(QMessageBox::Icon icon, const QString &name, const QString &caption, const QString &text,
                    bool noDefault)
{
    return askChoice(this, icon, name, caption, text,
                     {{tr("Yes"), QMessageBox::YesRole}, {tr("No"), QMessageBox::NoRole}}, noDefault ? 1 : 0,
                     1)
           == 0;
}

void Main::restoreSeries()
{
    const auto number = [](const char *key, int fallback) {
        bool ok = false;
        const int v = QByteArray(cfg.get(key, "")).toInt(&ok);
        return ok ? v : fallback;
    };
    const QByteArray format = cfg.get("Main.format", "");
    if (!format.isEmpty()) {
        ledFormat.setText(QString::fromUtf8(format));
        // The limits that leaving the field would set.
        spbStart.setMaximum(formatLimit(ledFormat.text()));
        spbStop.setMaximum(formatLimit(ledFormat.text()));
    }
    spbStart.setValue(number("Main.start", spbStart.value()));
    spbStop.setValue(number("Main.stop", spbStop.value()));
    spbStep.setValue(number("Main.step", spbStep.value()));
    spbVers.setValue(number("Main.version", spbVers.value()));
    chkLock.setChecked(number("Main.lock", 0) != 0);
    const int repeat = number("Main.repeat", 0);
    chkRpt.setCheckState(repeat == 2 ? Qt::Checked : repeat == 1 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void Main::storeSeries()
{
    cfg.set("Main.format", ledFormat.text().toUtf8().constData());
    cfg.setInt("Main.start", spbStart.value());
    cfg.setInt("Main.stop", spbStop.value());
    cfg.setInt("Main.step", spbStep.value());
    cfg.setInt("Main.version", spbVers.value());
    cfg.setInt("Main.lock", chkLock.isChecked() ? 1 : 0);
    cfg.setInt("Main.repeat", int(chkRpt.checkState()));
}

void Main::showBatchName(const QString &name)
{
    // "Kesto Desk Control — desk1 — Order 4711": two desks' windows side by side are told apart.
    QStringList parts{QStringLiteral("Kesto Desk Control")};
    if (journal)
        parts << journal->desk();
    if (!name.isEmpty())
        parts << name;
    setWindowTitle(parts.join(QStringLiteral(" \u2014 ")));
}

void Main::journalRefresh(bool force)
{
    if (!journal)
        return;
    if (journal->refresh() == 0 && !force)
        return;
    if (!pass.running())
        pass.recount([this](quint64 handle) -> std::optional<QString> {
            const CardItem *item = lv.card(handle);
            return item ? itemStatus.elsewhere(item) : std::nullopt;
        });
    board.statusesChanged();
    if (batchEndOpen && !pass.running() && !force) {
        // Only a batch that is complete now has news (its summary, the offer of the report).
        const JournalSession::BatchEnd end = journal->passEnded(false);
        if (end.complete) {
            batchEndOpen = false;
            board.batchEnded(end.words, true);
            offerReport(end.words);
        }
    }
}
