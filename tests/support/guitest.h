#pragma once
// Helpers shared by the window tests: settings reset, file text, translation files built at test time,
// and answering the next modal question box.

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

// Empties the settings tree and points the store at `path` (the file itself is removed).
void freshSettings(const QString &path);

// The whole content of a file; empty when it cannot be read.
QByteArray fileText(const QString &path);

// Builds dir/<name>.qm with lrelease from (context, source text, translation) entries.
bool makeQm(const QString &dir, const QString &name, const QList<QStringList> &messages);

// What a question box showed.
struct Asked
{
    bool seen = false;
    QString name, caption, text, defaultButton, escapeButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Waits (from the event loop of the box) for the next modal message box, records it in `asked` and
// clicks the button with the text `button`, or presses Escape when `button` is empty. `before` runs
// while the box is open, just before the answer. Returns the waiting timer, which deletes itself once
// it answered; delete it yourself when no box is expected to come.
QTimer *answerNextBox(Asked *asked, const QString &button, const std::function<void()> &before = {});
