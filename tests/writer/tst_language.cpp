// Switching the language re-translates every text of the window at once: walk the window's widgets
// and menus before and after, and every text shown must have changed, but for numbers, names and the
// log's lines (written in the language of their time).

#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "app/sqcfg.h"
#include "tests/support/guitest.h"
#include "tests/support/testjournal.h"
#include "writer/carditem.h"
#include "writer/itemstatus.h"
#include "writer/main.h"
#include "writer/question.h"

namespace {

struct Window : Main
{
    using Main::Main;
    using SQMain::langDir;
};

// Every text the window shows: labels, buttons, tool tips, menus and their items, the list's headers
// and statuses, by where they are.
QMap<QString, QString> shownTexts(Main &w)
{
    QMap<QString, QString> out;
    const auto put = [&](const QString &where, const QString &text) {
        if (!text.isEmpty())
            out.insert(where, text);
    };
    const QList<QWidget *> widgets = w.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The log keeps its lines as they were written; the port chooser lists names.
        if (widget == w.logBox() || widget->objectName() == QLatin1String("cmbPort"))
            continue;
        const QString name =
            QString::fromLatin1(widget->metaObject()->className()) + u'/' + widget->objectName();
        put(name + QStringLiteral(" tip"), widget->toolTip());
        if (auto *label = qobject_cast<QLabel *>(widget))
            put(name + QStringLiteral(" text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            put(name + QStringLiteral(" text"), button->text());
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            put(name + QStringLiteral(" title"), menu->title());
            for (QAction *a : menu->actions())
                if (menu != w.findChild<QMenu *>(QStringLiteral("popLang")) && !a->isSeparator())
                    put(name + QStringLiteral(" item ") + QString::number(menu->actions().indexOf(a)),
                        a->text());
        }
    }
    for (int c = 0; c < w.lv.columnCount(); ++c)
        put(QStringLiteral("header %1").arg(c), w.lv.headerItem()->text(c));
    for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
        put(QStringLiteral("status %1").arg(i), w.lv.topLevelItem(i)->text(1));
    return out;
}

} // namespace

class TstLanguage : public SettingsTest
{
    Q_OBJECT

private slots:
    void everyTextChanges()
    {
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        cfg.set("lang", "english");
        Window w(JournalSetup{tj.path(), QStringLiteral("desk-t"), QStringLiteral("1.0-test")});
        w.langDir = QStringLiteral(KESTO_PROGRAM_DIR);
        w.spbStart.setValue(1);
        w.spbStop.setValue(3);
        w.btnAdd.click();
        QCOMPARE(w.lv.topLevelItemCount(), 3);
        auto *first = static_cast<CardItem *>(w.lv.topLevelItem(0));
        w.itemStatus.show(first, CardItem::Status::DoneBy, QStringLiteral("desk-b"));
        w.itemStatus.show(static_cast<CardItem *>(w.lv.topLevelItem(1)), CardItem::Status::Unsure);
        w.updateListButtons();
        w.show();
        // A batch's end in the prompt, and a question left open, follow as well.
        w.board.batchEnded(
            [] {
                return QCoreApplication::translate("JournalSession", "Batch complete: %1 of %2 done")
                    .arg(3)
                    .arg(3);
            },
            true);
        auto *open = new OpenQuestion(&w, QMessageBox::Information, QStringLiteral("msgBatchComplete"));
        QAbstractButton *later = open->addButton(QString(), QMessageBox::RejectRole);
        open->setTexts([open, later] {
            open->setText(QCoreApplication::translate("Main", "%1. Make the delivery report now?").arg(3));
            later->setText(QCoreApplication::translate("Main", "Later"));
        });
        open->show();

        // The language chosen is ticked, and only that one.
        QMenu *langs = w.findChild<QMenu *>(QStringLiteral("popLang"));
        QVERIFY(langs);
        w.getLangs();
        const auto ticked = [&] {
            QStringList out;
            for (QAction *a : langs->actions())
                if (a->isChecked())
                    out << a->text();
            return out;
        };
        QCOMPARE(ticked(), QStringList{QStringLiteral("english")});

        const QMap<QString, QString> before = shownTexts(w);
        const QString prompt = w.board.lblPrompt.text(), progress = w.board.lblProgress.text();
        QVERIFY(before.contains(QStringLiteral("header 0")));
        QVERIFY(before.contains(QStringLiteral("status 0")));
        const QStringList log = logLines(w.logBox());

        int deutsch = -1;
        for (QAction *a : langs->actions())
            if (a->text() == QLatin1String("deutsch"))
                deutsch = a->data().toInt();
        QVERIFY(deutsch > 0);
        w.popLang_activated(deutsch);
        QCoreApplication::processEvents(); // the widgets hear of the new language
        QCOMPARE(ticked(), QStringList{QStringLiteral("deutsch")});

        const QMap<QString, QString> after = shownTexts(w);
        QStringList same;
        static const QRegularExpression plain(QStringLiteral("^[\\d\\s.,:/()\\-]*$"));
        // Words that German writes as English does.
        const QStringList sameInGerman{"Format", "Start", "Version", "Status"};
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (after.value(it.key()) == it.value() && !plain.match(it.value()).hasMatch()
                && !sameInGerman.contains(it.value()))
                same << it.key() + QStringLiteral(": ") + it.value();
        QVERIFY2(same.isEmpty(),
                 qPrintable(QStringLiteral("left in English: ") + same.join(QStringLiteral("; "))));
        QVERIFY(after.value(QStringLiteral("status 0")).contains(QLatin1String("desk-b")));
        QVERIFY(w.board.lblPrompt.text() != prompt);
        QVERIFY(w.board.lblProgress.text() != progress);
        // The log's lines stay as they were written.
        QCOMPARE(logLines(w.logBox()).mid(0, log.size()), log);
    }
};

QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
