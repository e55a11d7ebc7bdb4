/*
 * Tests the SQAbout dialog built by makeAbout with fixed application and company texts and logo
 * file names. The tests check the texts, colours and logo pixmap sizes, the two framed boxes and
 * the toolkit line, and that each part is found by its object name. They also check the positions
 * after the dialog is shown, logos that fail to load, exec() returning Rejected on Escape, and the
 * format of the build date and time stamps. Every test owns its dialog through a QScopedPointer.
 */
#include <QtTest>

#include "app/sqabout.h"

namespace {
// Two lines, so the layout test can check multi-line height; the date has a space before the day
// in the same padded form as the build date.
const QString kAppText = QStringLiteral("version 3.0\nNov  1 2004");
const QString kCompText = QStringLiteral("www.kesto.example\nsupport@kesto.example");

// The default logo names are the ones whose pixmaps must come out 32x32 and 145x40.
SQAbout *makeAbout(QWidget *parent = nullptr, const char *appLogo = "CardRF_32x32.png",
                   const char *compLogo = "OvLogo.png")
{
    return new SQAbout(parent, "Kesto Desk Control", kAppText, appLogo, "Kesto Systems", kCompText, compLogo);
}

// QLabel draws its text in the palette's WindowText colour, so this is the colour the label shows.
QColor foreground(const QLabel &l)
{
    return l.palette().color(QPalette::WindowText);
}
} // namespace

class TstSQAbout : public QObject
{
    Q_OBJECT
private slots:
    void contents()
    {
        QWidget parent;
        // Declared after parent, so the dialog is deleted first and leaves its parent's child list
        // before the parent is destroyed.
        QScopedPointer<SQAbout> d(makeAbout(&parent));
        QCOMPARE(d->parentWidget(), &parent);
        QCOMPARE(d->objectName(), QStringLiteral("SQAbout"));
        QCOMPARE(d->windowTitle(), QStringLiteral("About"));
        QVERIFY(d->isModal());
        QVERIFY(qAbs(d->windowOpacity() - 0.95) < 0.01); // kept in 8 bits

        // The texts it was given, unchanged.
        QCOMPARE(d->lblAppName.text(), QStringLiteral("Kesto Desk Control"));
        QCOMPARE(d->lblAppText.text(), kAppText);
        QCOMPARE(d->lblCompText.text(), kCompText);
        // Only containment is required, so the label may hold more than the name.
        QVERIFY(d->lblCompName.text().contains(QStringLiteral("Kesto Systems")));
        QCOMPARE(d->lblAppText.alignment(), Qt::AlignCenter);
        QCOMPARE(d->lblCompText.alignment(), Qt::AlignCenter);
        QCOMPARE(foreground(d->lblAppName), QColor(0, 0, 255));
        QCOMPARE(foreground(d->lblCompName), QColor(0, 0, 255));
        // The logo label shows a pixmap, not text.
        QVERIFY(d->lblAppLogo.text().isEmpty());
        QCOMPARE(d->lblAppLogo.pixmap().size(), QSize(32, 32));
        QCOMPARE(d->lblCompLogo.pixmap().size(), QSize(145, 40));

        QCOMPARE(d->sgApp.objectName(), QStringLiteral("sgApp"));
        QCOMPARE(d->sgApp.frameStyle, 4);
        QCOMPARE(d->sgComp.objectName(), QStringLiteral("sgComp"));
        QCOMPARE(d->sgComp.frameStyle, 4);
        QCOMPARE(d->lblAppName.parentWidget(), &d->sgApp);
        QCOMPARE(d->lblCompText.parentWidget(), &d->sgComp);

        // The toolkit line names the Qt the program runs on, greyed.
        QCOMPARE(d->gbQt.title(), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
        // Disabled so the line is drawn greyed.
        QVERIFY(!d->gbQt.isEnabled());
        QVERIFY(d->gbQt.isFlat());
        QCOMPARE(d->gbQt.alignment(), Qt::AlignRight);
        QCOMPARE(d->gbQt.maximumHeight(), 15);
    }

    // Every part of the dialog is found by its member's name, and only that part.
    void objectNames()
    {
        QScopedPointer<SQAbout> d(makeAbout());
        const QList<QPair<QString, QObject *>> parts = {
            {"vbl", &d->vbl},
            {"sgApp", &d->sgApp},
            {"lblAppName", &d->lblAppName},
            {"hblApp", &d->hblApp},
            {"lblAppText", &d->lblAppText},
            {"lblAppLogo", &d->lblAppLogo},
            {"sgComp", &d->sgComp},
            {"lblCompName", &d->lblCompName},
            {"hblComp", &d->hblComp},
            {"lblCompText", &d->lblCompText},
            {"lblCompLogo", &d->lblCompLogo},
            {"gbQt", &d->gbQt},
        };
        // findChildren searches the whole subtree, so a one-element list shows the name is unique
        // and belongs to that member.
        for (const auto &[name, part] : parts)
            QCOMPARE(d->findChildren<QObject *>(name), QList<QObject *>{part});
    }

    // The application's name stands at the right with its logo after the text; the company box is
    // the mirror image. Both boxes come before the toolkit line.
    void layout()
    {
        QScopedPointer<SQAbout> d(makeAbout());
        d->show();
        // Geometries are settled only once the dialog is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(d.data()));
        QVERIFY(d->width() >= 300);
        QVERIFY(d->lblAppName.geometry().center().x() > d->sgApp.width() / 2);
        // A 20-pixel right margin: with a box 300 wide the name ends at x 279.
        QCOMPARE(d->lblAppName.geometry().right(), d->sgApp.width() - 1 - 20);
        QVERIFY(d->lblCompName.geometry().center().x() < d->sgComp.width() / 2);
        QCOMPARE(d->lblCompName.geometry().left(), 20);
        QVERIFY(d->lblAppText.geometry().right() < d->lblAppLogo.geometry().left());
        QVERIFY(d->lblCompLogo.geometry().right() < d->lblCompText.geometry().left());
        QVERIFY(d->sgApp.geometry().bottom() < d->sgComp.geometry().top());
        QVERIFY(d->sgComp.geometry().bottom() < d->gbQt.geometry().top());
        // Multi-line texts get the height of their lines.
        QVERIFY(d->lblAppText.height() >= 2 * d->lblAppText.fontMetrics().height());
    }

    void unknownLogos()
    {
        // An empty name and a missing file both leave the logo without a pixmap.
        QScopedPointer<SQAbout> d(makeAbout(nullptr, "NoSuch.png", ""));
        QVERIFY(d->lblAppLogo.pixmap().isNull());
        QVERIFY(d->lblCompLogo.pixmap().isNull());
    }

    // exec() runs until Escape closes the dialog.
    void execUntilEscape()
    {
        QScopedPointer<SQAbout> d(makeAbout());
        d->lblAppText.setToolTip(SQAbout::buildTime());
        // The zero timer fires only once exec() runs its event loop, so the key press reaches the
        // open modal dialog.
        QTimer::singleShot(0, d.data(), [&] { QTest::keyClick(d.data(), Qt::Key_Escape); });
        QCOMPARE(d->exec(), int(QDialog::Rejected));
    }

    // The build stamps the program passes in: "Nov  1 2004" and "12:27:25".
    void buildStamps()
    {
        static const QRegularExpression date(
            "^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12]\\d|3[01]) \\d{4}$");
        static const QRegularExpression time("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$");
        QVERIFY2(date.match(SQAbout::buildDate()).hasMatch(), qPrintable(SQAbout::buildDate()));
        QVERIFY2(time.match(SQAbout::buildTime()).hasMatch(), qPrintable(SQAbout::buildTime()));
        // simplified() collapses the double space so "MMM d yyyy" parses; the C locale gives the
        // English month names.
        const QDate d = QLocale::c().toDate(SQAbout::buildDate().simplified(), "MMM d yyyy");
        QVERIFY(d.isValid());
        // A build date cannot lie in the future.
        QVERIFY(d <= QDate::currentDate());
    }
};

QTEST_MAIN(TstSQAbout)
#include "tst_sqabout.moc"
