// The course list: what a chosen course or section comes out as, the course
// settings it is stored in, and the ways out without a choice.
#include "lmssync/lmsselectcourse.h"
#include "lmssyncfixture.h"
#include "support/messageboxanswerer.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace lmssynctest;

// Drives the course list dialog through its own widgets and checks what a choice turns into. Each
// test builds the dialog on the settings and variables of the current Course, with a map from key
// to course name and a flag that says whether the choice is stored, then picks a row or presses a
// button. The result is read from getSelectedCourse(), from the loggedOut and cancelled flags, and
// from the course folder on disk. The Course is made before the dialog and outlives it, since the
// dialog gets plain pointers into it.
class TestLmsSelectCourse : public QObject
{
    Q_OBJECT

    std::unique_ptr<Course> course;

    // Takes the first button box found below the dialog and uses it without a null check, so the
    // dialog must have one by the time this is called.
    static QPushButton *button(LMSSelectCourse &list, QDialogButtonBox::StandardButton which)
    {
        return list.findChild<QDialogButtonBox *>()->button(which);
    }
    static QListWidget *courses(LMSSelectCourse &list)
    {
        return list.findChild<QListWidget *>(QStringLiteral("lstCourse"));
    }

private slots:
    void initTestCase() { keepScreenshotsBesideTest(); }
    // Runs before each test and each data row, so settings changed by one row do not reach the
    // next.
    void init() { course = std::make_unique<Course>(); }
    void cleanup() { course.reset(); }

    void listsEveryCourseInKeyOrder()
    {
        // QMap sorts its keys as text, so "20" comes after both keys that begin with "123",
        // although it is the smaller number.
        const QMap<QString, QString> list{
            {"20", "Zoology"}, {"123 - 456", "Biology - Lab"}, {"123", "Biology"}};
        LMSSelectCourse dialog(LMSMoodle, course->settings.get(), &course->variables, list, false);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Learning Management System"));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("Select"));
        QListWidget *items = courses(dialog);
        QCOMPARE(items->selectionMode(), QAbstractItemView::SingleSelection);
        // Joins the key kept under Qt::UserRole with the visible text, so one comparison covers
        // order, keys and names.
        QStringList shown;
        for (int row = 0; row < items->count(); ++row)
            shown << items->item(row)->data(Qt::UserRole).toString() + QLatin1Char('=') +
                         items->item(row)->text();
        QCOMPARE(shown, (QStringList{"123=Biology", "123 - 456=Biology - Lab", "20=Zoology"}));
        items->setCurrentRow(1);
        saveScreenshot(dialog, QStringLiteral("lmsselectcourse"));
    }

    void choiceBecomesCourseAndSectionMaps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("courseMap");
        QTest::addColumn<QString>("sectionMap");
        // The key is split at " - ": "123 - 456" gives course 123 and section 456. The course map
        // joins the course ID and the item's name with a bar, while the section map holds the bare
        // ID.
        QTest::newRow("section, stored") << "123 - 456" << true << "123|Biology"
                                         << "456";
        QTest::newRow("course only, stored") << "123" << true << "123|Biology"
                                             << "";
        QTest::newRow("section, not stored") << "123 - 456" << false << "123|Biology"
                                             << "456";
    }
    void choiceBecomesCourseAndSectionMaps()
    {
        QFETCH(QString, key);
        QFETCH(bool, store);
        QFETCH(QString, courseMap);
        QFETCH(QString, sectionMap);
        // Key "9" sorts after both "123" keys, so row 0 is the course under test in each data row.
        LMSSelectCourse dialog(LMSBlackboard, course->settings.get(), &course->variables,
                               {{key, "Biology"}, {"9", "Other"}}, store);
        dialog.show();
        courses(dialog)->setCurrentRow(0);
        button(dialog, QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QString chosenCourse, chosenSection;
        QVERIFY(dialog.getSelectedCourse(chosenCourse, chosenSection));
        QCOMPARE(chosenCourse, courseMap);
        QCOMPARE(chosenSection, sectionMap);
        QVERIFY(!dialog.loggedOut);
        QVERIFY(!dialog.cancelled);

        // What the course settings file holds, read back as the next start reads it.
        BallotixVariables variables;
        // A second settings object with its own variables can know the choice only from the file,
        // so values still held in memory by the first one cannot satisfy the checks.
        BallotixSettings reread(&variables);
        QVERIFY(reread.setCurrentCoursePath(course->path));
        QCOMPARE(reread.getSelectedCourseMapForLms(), store ? courseMap : QString());
        QCOMPARE(reread.getSelectedSectionMapForLms(), store ? sectionMap : QString());
        // Without storing, the choice still comes back through getSelectedCourse(), but the
        // settings file is not even created.
        QCOMPARE(QFile::exists(course->path + QStringLiteral("/SessionData/config.csv")), store);
    }

    void selectWithNothingChosenStaysOpen()
    {
        LMSSelectCourse dialog(LMSMoodle, course->settings.get(), &course->variables, {{"1", "Biology"}},
                               true);
        dialog.show();
        // Has to exist before the click, because the message box comes up and is answered within
        // it.
        MessageBoxAnswerer answerer;
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(answerer.seen,
                 QStringList{"Learning Management System|Please select a course and try again.|"});
        QVERIFY(dialog.isVisible());
        // The preset word shows that a failed getSelectedCourse() leaves the course argument as it
        // was instead of emptying it.
        QString chosenCourse = "untouched", chosenSection = "untouched";
        QVERIFY(!dialog.getSelectedCourse(chosenCourse, chosenSection));
        QCOMPARE(chosenCourse, QStringLiteral("untouched"));
        QVERIFY(!QFile::exists(course->path + QStringLiteral("/SessionData/config.csv")));
    }

    void logOutAndCancelEndWithoutChoice_data()
    {
        QTest::addColumn<bool>("logOut");
        QTest::newRow("Log Out") << true;
        QTest::newRow("Cancel") << false;
    }
    void logOutAndCancelEndWithoutChoice()
    {
        QFETCH(bool, logOut);
        LMSSelectCourse dialog(LMSMoodle, course->settings.get(), &course->variables, {{"1", "Biology"}},
                               true);
        dialog.show();
        // A row is chosen first, so the missing result comes from the button pressed and not from
        // an empty selection.
        courses(dialog)->setCurrentRow(0);
        if (logOut)
            dialog.findChild<QPushButton *>(QStringLiteral("logOut"))->click();
        else
            button(dialog, QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Both ways out end as Rejected. The two flags tell them apart, and exactly one of them is
        // set.
        QCOMPARE(dialog.loggedOut, logOut);
        QCOMPARE(dialog.cancelled, !logOut);
        QString chosenCourse, chosenSection;
        QVERIFY(!dialog.getSelectedCourse(chosenCourse, chosenSection));
        // Storing is switched on here, so the absent file shows that leaving this way skips the
        // storing step too.
        QVERIFY(!QFile::exists(course->path + QStringLiteral("/SessionData/config.csv")));
    }
};

QTEST_MAIN(TestLmsSelectCourse)
#include "tst_lmsselectcourse.moc"
