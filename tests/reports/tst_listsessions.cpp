// The report's session choice over a real course: the listed sessions, the
// ticks kept by session index through sorting, and the boxes of an empty
// course and of an empty choice.

#include "../gradebook/coursefixture.h"
#include "choicedriver.h"
#include "core/lmsmanagement.h"
#include "reports/listsessions.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

// Drives the session window the way a user would and checks what it leaves for its caller.
// displayListSessionsWindow blocks while the window is open, so each test first registers a
// ModalStep whose lambda works inside the open window and must close it. The lambdas mostly record
// what they see in local variables, and the checks follow once the call has returned. The result
// is read from three places: result(), clickedButtonName and selectedSessions, a map from session
// index to title.
class TestListSessions : public QObject
{
    Q_OBJECT

    static void clickNext(QDialog *dialog)
    {
        // The window's Next is the Ok button of its button box. As a plain static function outside
        // the slots section, this helper is not run as a test.
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
    }

private slots:
    void listsTheCourseAndReturnsTicksInIndexOrder()
    {
        CourseFixture course;
        course.writeCourse();
        auto gradebook = course.makeGradebook();
        // The gradebook is passed without calling load(), and the window must list the course all
        // the same.
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Report Session Data"));
        QCOMPARE(chooser.label->text(), QStringLiteral("Select session(s) to report."));
        QCOMPARE(chooser.lblExportFormat->text(), LMSManagement::convertToLongQString(1));
        QVERIFY(chooser.fileFormat->isHidden());
        QCOMPARE(chooser.size(), QSize(509, 476));

        QStringList shown;
        int startTicked = 0;
        // Registered before the window opens, since the call that opens it does not return until
        // it is closed. A failed QVERIFY inside the lambda would leave only the lambda, so values
        // are collected here and compared later.
        ModalStep::when<ListSessions>(
            [&](ListSessions *dialog) {
                QTableWidget *table = dialog->table;
                for (int r = 0; r < table->rowCount(); ++r) {
                    shown << table->item(r, 0)->text() + QLatin1Char('|') + table->item(r, 1)->text();
                    // Counts the boxes as the window opens, before the lambda changes any of them.
                    startTicked += table->item(r, 0)->checkState() == Qt::Checked;
                }
                saveScreenshot(*dialog, QStringLiteral("listsessions-course"));
                // Sorted by title, the rows no longer follow the session
                // order; the ticks still name their sessions.
                dialog->deSelectAllButtonClicked();
                table->sortItems(0, Qt::DescendingOrder);
                tickSession(table, QStringLiteral("Quiz"));
                tickSession(table, QStringLiteral("Week 1"));
                // Sorting again after ticking moves the ticked rows, so a choice read by row
                // number would name the wrong sessions.
                table->sortItems(1, Qt::AscendingOrder);
                saveScreenshot(*dialog, QStringLiteral("listsessions-ticked"));
                clickNext(dialog);
            },
            this);
        chooser.displayListSessionsWindow();

        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.clickedButtonName, QStringLiteral("nextButtonClicked"));
        // Week 1 has index 2 wherever its row stands after the sorting. QMap returns its keys in
        // ascending order, whatever the order of the ticks.
        QCOMPARE(chooser.selectedSessions.keys(), (QList<int>{0, 2}));
        // Newest first: the quiz is session 0, week 1 session 2.
        QCOMPARE(chooser.selectedSessions.value(0), QStringList{QStringLiteral("Quiz")});
        QCOMPARE(chooser.selectedSessions.value(2), QStringList{QStringLiteral("Week 1")});
        // Checked before the rows are used, because at(2) on a shorter list would stop the
        // program.
        QCOMPARE(shown.size(), 3);
        // A report starts with every session of the course.
        QCOMPARE(startTicked, 3);
        // The date cell is the long date, a comma and the time. The expected date comes from the
        // default locale, so the test does not depend on one language.
        QVERIFY2(shown.at(2).startsWith(QStringLiteral("Week 1|") +
                                        QLocale().toString(QDate(2024, 1, 15), QLocale::LongFormat) +
                                        QStringLiteral(", ")),
                 qPrintable(shown.at(2)));
        QVERIFY(shown.at(0).startsWith(QStringLiteral("Quiz|")));
    }

    // A long title and a long date are shown whole, the time with its
    // minutes in two digits.
    void longTitlesAndDatesShowWhole()
    {
        CourseFixture course;
        // This session is the whole course, so row 0 is the one to measure. Its file name ends in
        // 1002, a time of 10:02 whose minute needs the leading zero.
        writeSessionFile(course.course, QStringLiteral("L2409181002.xml"),
                         meetingXml(QStringLiteral("Chemistry review before the second midterm examination"),
                                    {{"11111111", "A"}}));
        auto gradebook = course.makeGradebook();
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        QStringList cut;
        QString date;
        int shownWidth = 0;
        int columnsWidth = 0;
        ModalStep::when<ListSessions>(
            [&](ListSessions *dialog) {
                QTableWidget *table = dialog->table;
                date = table->item(0, 1)->text();
                // The title's cell holds its check box beside the text.
                const int box = table->style()->pixelMetric(QStyle::PM_IndicatorWidth);
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QTableWidgetItem *item = table->item(0, c);
                    const int text = table->fontMetrics().horizontalAdvance(item->text());
                    // Column 0 must fit the text and the check box, the date column its text
                    // alone. A cell that is too narrow puts its text on the list for the failure
                    // message.
                    if (table->visualItemRect(item).width() < text + (c == 0 ? box : 0))
                        cut << item->text();
                    columnsWidth += table->columnWidth(c);
                }
                // The viewport is the visible part of the table. Columns wider than that in sum
                // would need sideways scrolling, even if no single text were cut.
                shownWidth = table->viewport()->width();
                saveScreenshot(*dialog, QStringLiteral("listsessions-long-texts"));
                // Closes the window without a choice, so that the blocking call returns.
                dialog->reject();
            },
            this);
        chooser.displayListSessionsWindow();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        QVERIFY2(columnsWidth <= shownWidth,
                 qPrintable(QStringLiteral("%1 > %2").arg(columnsWidth).arg(shownWidth)));
        QVERIFY2(date.endsWith(QStringLiteral(", 10:02 AM")), qPrintable(date));
    }

    void nothingTickedStaysOpenAndCancelGivesNoSessions()
    {
        CourseFixture course;
        course.writeCourse();
        auto gradebook = course.makeGradebook();
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        // Answers and records the message boxes; without it the box raised by Next would hold up
        // the lambda.
        MessageBoxAnswerer boxes;
        bool stayedOpen = false;
        ModalStep::when<ListSessions>(
            [&](ListSessions *dialog) {
                // Ticks everything first, so the empty choice is the work of the deselect button.
                dialog->selectAllButtonClicked();
                dialog->deSelectAllButtonClicked();
                clickNext(dialog);
                // Read between Next and reject: the window must survive the refused Next, and the
                // rejection would hide it anyway.
                stayedOpen = dialog->isVisible();
                dialog->reject();
            },
            this);
        chooser.displayListSessionsWindow();
        QVERIFY(stayedOpen);
        // Recorded as title, text and an empty last part. Comparing the whole list also proves
        // that a single box appeared.
        QCOMPARE(boxes.seen,
                 QStringList{QStringLiteral("Report Session Data|No session selected to report|")});
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        // The caller sees Next pressed but takes nothing.
        QCOMPARE(chooser.clickedButtonName, QStringLiteral("nextButtonClicked"));
        QVERIFY(chooser.selectedSessions.isEmpty());
    }

    void selectAllTicksEverySession()
    {
        CourseFixture course;
        course.writeCourse();
        auto gradebook = course.makeGradebook();
        QVERIFY(gradebook->load());
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        ModalStep::when<ListSessions>(
            [&](ListSessions *dialog) {
                // The sessions start out ticked, so without clearing them first the select button
                // would have nothing to prove.
                dialog->deSelectAllButtonClicked();
                dialog->selectAllButtonClicked();
                clickNext(dialog);
            },
            this);
        chooser.displayListSessionsWindow();
        QCOMPARE(chooser.selectedSessions.keys(), (QList<int>{0, 1, 2}));
    }

    // Next at once reports the whole course.
    void nextAtOnceTakesEverySession()
    {
        CourseFixture course;
        course.writeCourse();
        auto gradebook = course.makeGradebook();
        QVERIFY(gradebook->load());
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        // Touches no box, so the keys 0, 1 and 2 can come from the initial ticks alone.
        ModalStep::when<ListSessions>([&](ListSessions *dialog) { clickNext(dialog); }, this);
        chooser.displayListSessionsWindow();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.selectedSessions.keys(), (QList<int>{0, 1, 2}));
    }

    void courseWithoutSessionsShowsABoxInstead()
    {
        CourseFixture course;
        auto gradebook = course.makeGradebook();
        ListSessions chooser(nullptr, course.settings.get(), &course.variables, gradebook.get());
        MessageBoxAnswerer boxes;
        // No ModalStep is registered here: with no session to list, the call must return by itself
        // after the box.
        chooser.displayListSessionsWindow();
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("Report Session Data|No session data to report|")});
        QVERIFY(!chooser.isVisible());
        // Empty because Next was not pressed. This tells a course without sessions from an empty
        // choice, where the name is set.
        QVERIFY(chooser.clickedButtonName.isEmpty());
        QVERIFY(chooser.selectedSessions.isEmpty());
    }
};

// Widgets need the application object this creates. The .moc include must follow, as the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestListSessions)
#include "tst_listsessions.moc"
