/*
 * Shows the worker's reader line exchanges in a read-only view fed from a LineRing. open hands the
 * ring to the worker through the setTap callback and starts a 200 ms timer. Each refresh formats
 * only the entries newer than the last sequence shown. Closing takes the tap back and stops the
 * timer, and the text can then still be copied or saved.
 */
#include "writer/readerlinewindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>

#include "writer/readerlinetext.h"

ReaderLineWindow::ReaderLineWindow(QWidget *parent, std::function<void(LineTap *)> tapSetter)
    : QWidget(parent, Qt::Window),
      vbl(this),
      txtLine(this),
      btnPause(this),
      btnCopy(this),
      btnSave(this),
      tick(this),
      setTap(std::move(tapSetter))
{
    setObjectName(QStringLiteral("ReaderLineWindow"));
    // A second window: closing the card writer window alone still ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    txtLine.setObjectName(QStringLiteral("txtLine"));
    btnPause.setObjectName(QStringLiteral("btnPause"));
    btnCopy.setObjectName(QStringLiteral("btnCopy"));
    btnSave.setObjectName(QStringLiteral("btnSave"));

    txtLine.setReadOnly(true);
    txtLine.setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps as many lines as the ring can hold, dropping the oldest beyond that.
    txtLine.setMaximumBlockCount(LineRing::capacity);
    // A fixed-width font keeps the time, command and answer columns aligned from line to line.
    txtLine.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnPause.setCheckable(true);

    hblButtons.addWidget(&btnPause);
    hblButtons.addWidget(&btnCopy);
    hblButtons.addWidget(&btnSave);
    hblButtons.addStretch(1);
    vbl.addWidget(&txtLine, 1);
    vbl.addLayout(&hblButtons);
    resize(720, 400);

    connect(&btnPause, &QPushButton::toggled, this, &ReaderLineWindow::paused);
    connect(&btnCopy, &QPushButton::clicked, this, &ReaderLineWindow::copy);
    connect(&btnSave, &QPushButton::clicked, this, &ReaderLineWindow::save);
    tick.setInterval(200);
    connect(&tick, &QTimer::timeout, this, &ReaderLineWindow::refresh);
    // Called last, once btnPause is checkable, since the Pause or Resume text depends on its
    // checked state.
    retranslate();
}

ReaderLineWindow::~ReaderLineWindow() = default;

void ReaderLineWindow::retranslate()
{
    setWindowTitle(tr("Reader line"));
    btnPause.setText(btnPause.isChecked() ? tr("Resume") : tr("Pause"));
    btnCopy.setText(tr("Copy"));
    btnSave.setText(tr("Save..."));
}

void ReaderLineWindow::open()
{
    setTap(&ring);
    tick.start();
    refresh();
    show();
    raise();
    activateWindow();
}

void ReaderLineWindow::closeEvent(QCloseEvent *e)
{
    // Close only hides the window, so a later open sets the same ring as the tap again and keeps
    // what was shown.
    setTap(nullptr);
    tick.stop();
    QWidget::closeEvent(e);
}

void ReaderLineWindow::refresh()
{
    // Cheap check first: nothing is formatted while paused, or when the ring's newest sequence is
    // the one already shown.
    if (btnPause.isChecked() || ring.newest() == shown)
        return;
    // Asks only for entries after the last one shown, so no exchange is appended twice.
    const QList<LineRing::Entry> entries = ring.since(shown);
    if (entries.isEmpty())
        return;
    QStringList text;
    text.reserve(entries.size());
    for (const LineRing::Entry &e : entries)
        text.append(ReaderLineText::line(e));
    // Records the newest sequence taken in, so the next tick starts after it.
    shown = entries.last().sequence;
    // Appends the whole batch at once rather than line by line.
    txtLine.appendPlainText(text.join(QLatin1Char('\n')));
}

QStringList ReaderLineWindow::lines() const
{
    const QString text = txtLine.toPlainText();
    // An empty view gives no lines, rather than the single empty string that split would give.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool ReaderLineWindow::saveTo(const QString &path, QString *error) const
{
    QSaveFile file(path);
    QByteArray text;
    for (const QString &line : lines())
        text += line.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure leaves
    // an existing file as it was. A short write also counts as a failure.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void ReaderLineWindow::paused(bool on)
{
    retranslate();
    // Resuming takes in at once what the ring gained meanwhile, not at the next tick; retranslate
    // above swaps Pause and Resume.
    if (!on)
        refresh();
}

void ReaderLineWindow::copy()
{
    QGuiApplication::clipboard()->setText(txtLine.toPlainText());
}

void ReaderLineWindow::save()
{
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save the reader line"), QStringLiteral("reader-line.txt"),
                                     tr("Text files (*.txt);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::warning(this, tr("Reader line"), tr("Could not save %1: %2").arg(path, error));
}
