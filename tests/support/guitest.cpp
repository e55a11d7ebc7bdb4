/*
 * Helpers for the window tests. freshSettings() replaces the global settings tree and its file,
 * and SettingsTest runs it before each test function. samePicture() and showsPicture() compare
 * pixels. logLines() strips the time stamps from the log box. makeQm() writes a translation source
 * file and builds it with lrelease. answerNextBox() and answerNextInput() start a 5 ms polling
 * timer. While the code under test waits in a modal dialog's own event loop, that timer finds the
 * dialog, records what it showed and answers it.
 */
#include "tests/support/guitest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QImage>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "app/sqcfg.h"
#include "images/images.h"
#include "widgets/sqcmblog.h"

void freshSettings(const QString &path)
{
    // The old tree is deleted before a new empty root takes its place, so no node from an earlier
    // test is left.
    delete cfg.root;
    cfg.root = new SQCfgNode("root", nullptr, nullptr);
    QFile::remove(path);
    cfg.path = path;
}

void SettingsTest::init()
{
    // QtTest calls this slot before every test function, so a test named "saves" gets its own
    // "saves.cfg" in tmp.
    cfgPath = tmp.filePath(QStringLiteral("%1.cfg").arg(QString::fromLatin1(QTest::currentTestFunction())));
    freshSettings(cfgPath);
}

bool samePicture(const QImage &shown, const QImage &want)
{
    if (shown.isNull() || want.isNull() || shown.size() != want.size())
        return false;
    // Both in premultiplied form: a picture shown through a pixmap has been premultiplied, and turning
    // that back into straight colours rounds nearly transparent pixels differently on different CPUs.
    // Premultiplied, those pixels hold colour values no larger than their alpha; a step of one in a
    // colour channel is all the rounding can leave, while alpha must match exactly.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        // Both images are ARGB32, one 32-bit QRgb for each pixel, so a scan line can be read as an
        // array of QRgb. Alpha 3 against 3 with red 2 against 3 still matches, but alpha 3 against
        // 4 does not.
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(ra[x]) != qAlpha(rb[x]) || qAbs(qRed(ra[x]) - qRed(rb[x])) > 1
                || qAbs(qGreen(ra[x]) - qGreen(rb[x])) > 1 || qAbs(qBlue(ra[x]) - qBlue(rb[x])) > 1)
                return false;
        }
    }
    return true;
}

bool showsPicture(const QIcon &icon, const char *name)
{
    const QImage want = findImage(QString::fromLatin1(name));
    // The icon is rendered at the wanted picture's own size, so an icon that only has other sizes
    // has to scale and usually fails the comparison. A picture that findImage cannot find gives
    // false.
    return !want.isNull() && !icon.isNull() && samePicture(icon.pixmap(want.size()).toImage(), want);
}

QStringList logLines(const SQCmbLog *log, bool *stamped)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d\\.\\d\\d "));
    QStringList lines;
    for (int i = 0; i < log->count(); ++i) {
        const QString line = log->itemText(i);
        if (stamped && !stamp.match(line).hasMatch())
            *stamped = false;
        // The first nine characters, the length of "12:34.56 ", are cut whether or not the stamp
        // matched; only *stamped reports lines without a stamp.
        lines << line.mid(9);
    }
    return lines;
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeQm(const QString &dir, const QString &name, const QList<QStringList> &messages)
{
    QMap<QString, QString> contexts;
    for (const QStringList &m : messages)
        contexts[m.value(0)] +=
            QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                .arg(m.value(1).toHtmlEscaped(), m.value(2).toHtmlEscaped());
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                "<TS version=\"2.1\">\n");
    for (auto it = contexts.cbegin(); it != contexts.cend(); ++it)
        ts += QStringLiteral("<context><name>%1</name>\n%2</context>\n").arg(it.key(), it.value());
    ts += QStringLiteral("</TS>\n");

    const QString tsPath = dir + QStringLiteral("/") + name + QStringLiteral(".ts");
    const QString qmPath = dir + QStringLiteral("/") + name + QStringLiteral(".qm");
    QFile f(tsPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(ts.toUtf8());
    f.close();

    // The lrelease next to the running Qt is tried first, then the search path; if neither is
    // found the result is false.
    QString lrelease = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    if (!QFileInfo(lrelease).isExecutable())
        lrelease = QStandardPaths::findExecutable(QStringLiteral("lrelease"));
    if (lrelease.isEmpty())
        return false;
    QProcess p;
    p.start(lrelease, {QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"), qmPath});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The .ts file is removed whatever lrelease did. Success needs a normal exit with code 0 and a
    // .qm file on disk.
    QFile::remove(tsPath);
    return ok && QFileInfo::exists(qmPath);
}

QTimer *answerNextBox(Asked *asked, const QString &button, const std::function<void()> &before)
{
    auto *timer = new QTimer;
    // Polling is needed because the code under test blocks in the dialog's modal loop. A timer
    // started here still fires inside that nested loop.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer is stopped before deleteLater so it cannot fire again before it is deleted. It
        // has no parent, which is why it deletes itself.
        timer->stop();
        timer->deleteLater();
        asked->seen = true;
        asked->name = box->objectName();
        asked->caption = box->windowTitle();
        asked->text = box->text();
        asked->icon = box->icon();
        asked->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        asked->escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        if (before)
            before();
        if (button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const auto buttons = box->buttons();
        // Only a button whose text equals `button` exactly is clicked; if no button matches, the
        // box stays open and the timer is already stopped.
        for (QAbstractButton *b : buttons)
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start();
    return timer;
}

QTimer *answerNextInput(Asked *asked, const QString &text)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        asked->seen = true;
        asked->name = dlg->objectName();
        asked->caption = dlg->windowTitle();
        asked->text = dlg->labelText();
        // The dialog's offered text is stored in defaultButton, since Asked has no field of its
        // own for it.
        asked->defaultButton = dlg->textValue();
        // Only a null string cancels; an empty but non-null string accepts the dialog with an
        // empty text.
        if (text.isNull()) {
            dlg->reject();
            return;
        }
        dlg->setTextValue(text);
        dlg->accept();
    });
    timer->start();
    return timer;
}
