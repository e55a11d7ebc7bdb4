#pragma once
// The window's Batch menu (object name "popBatch"): New batch, Open batch..., Rename batch..., Import
// numbers..., Report... and Export journal..., on the window's JournalSession. New, Open, Rename and Import change the
// list or its batch, so they are off while a pass runs.

#include <QAction>
#include <QMenu>

class JournalSession;

class BatchMenu : public QMenu
{
    Q_OBJECT
public:
    // The menu of `window` (the parent of its dialogs too).
    BatchMenu(QWidget *window, JournalSession &journal);
    ~BatchMenu() override;

    // The titles in the current language.
    void retranslate();
    // While writing, the list may not change.
    void setWriting(bool on);

    // Open batch...: the batch dialog; the batch chosen replaces the list.
    void chooseBatch();
    // Export journal...: asks for a file, then exports the whole journal to it as CSV.
    void chooseExport();
    // Import numbers...: the import dialog, then the list read into the current or a new batch.
    void chooseImport();
    // Report...: the current batch's delivery report, saved as PDF, as the CSV delivery list, or printed
    // (asked in "msgReport").
    void chooseReport();

    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actRename = nullptr;
    QAction *actImport = nullptr;
    QAction *actReport = nullptr;
    QAction *actExport = nullptr;

signals:
    // New batch or Open batch... replaced the card list.
    void listReplaced();

private:
    JournalSession &journal;
};
