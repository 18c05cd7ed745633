#include "cloudui/instructorregistration.h"

#include <QSignalSpy>
#include <QTest>

class TestInstructorRegistration : public QObject
{
    Q_OBJECT
private slots:
    void everyCloseEndsTheDialog_data();
    void everyCloseEndsTheDialog();
};

void TestInstructorRegistration::everyCloseEndsTheDialog_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("accept") << 0;
    QTest::newRow("reject") << 1;
    QTest::newRow("Escape") << 2;
}

void TestInstructorRegistration::everyCloseEndsTheDialog()
{
    QFETCH(int, how);
    InstructorRegistration dialog(nullptr, nullptr, nullptr, nullptr, nullptr, false, false);
    QSignalSpy closed(&dialog, &InstructorRegistration::uiClosed);
    dialog.setProperty("visible", true);
    QVERIFY(dialog.isVisible());
    if (how == 0)
        dialog.accept();
    else if (how == 1)
        dialog.reject();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestInstructorRegistration)
#include "tst_instructorregistration.moc"
