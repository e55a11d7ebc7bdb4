/*
 * Checks that a freshly built Main window carries the program's expected title.
 */
#include <QtTest>
#include "writer/main.h"

class TstSkeleton : public QObject
{
    Q_OBJECT
private slots:
    void windowHasTitle()
    {
        Main w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control"));
    }
};

QTEST_MAIN(TstSkeleton)
#include "tst_skeleton.moc"
