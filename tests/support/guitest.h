#pragma once
// Helpers shared by the window tests: settings reset, file text, translation files built at test time,
// pictures and log lines as shown, and answering the next modal question box.

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QIcon;
class QImage;
class QTimer;
class SQCmbLog;

// Empties the settings tree and points the store at `path` (the file itself is removed).
void freshSettings(const QString &path);

// Base of a test class whose every test function starts with empty settings kept in a file of its
// own: cfgPath, named after the test function, in the temporary folder tmp (which the tests may use
// for other files too).
class SettingsTest : public QObject
{
    Q_OBJECT
protected:
    QTemporaryDir tmp;
    QString cfgPath;

private slots:
    void init();
};

// Whether two pictures are the same, pixel by pixel, compared in premultiplied form; a colour channel of
// a premultiplied pixel may differ by one (the rounding of a premultiply round trip), alpha may not.
bool samePicture(const QImage &shown, const QImage &want);

// Whether the icon shows exactly the named embedded picture (at the picture's size).
bool showsPicture(const QIcon &icon, const char *name);

// The log box's lines without their time stamps ("hh:mm.ss "); false in *stamped when a line does not
// begin with such a stamp.
QStringList logLines(const SQCmbLog *log, bool *stamped = nullptr);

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
// Answers the next modal text question (a QInputDialog) with `text` (OK), or cancels it when `text` is
// null; *asked gets its object name, caption, label and the text it offered.
QTimer *answerNextInput(Asked *asked, const QString &text);
