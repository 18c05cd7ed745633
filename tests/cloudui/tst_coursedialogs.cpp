// The cloud course dialogs: the course list after a sign-in, the panel of
// the linked course in a fixed time zone, and archive and delete of the
// current course at the cloud peer (TLS, test CA) through the Controller.
#include "cloudsourcerig.h"
#include "cloudui/cloudform.h"
#include "cloudui/coursedetails.h"
#include "cloudui/disablenimbpolling.h"
#include "cloudui/loginnimbpollingaccount.h"
#include "cloudui/nimbcourselist.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

#include <time.h>

using namespace cloudtest;

// The test table has a column of QList<WebServerCourse>, and QTest::addColumn and QFETCH need a
// metatype for it. Qt derives the list's metatype from that of its element, so declaring the
// element is enough. The macro has to stand at global scope and ahead of the first use.
Q_DECLARE_METATYPE(WebServerCourse)

namespace {

const QString fixtureCourse = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");
const QString archivePath = QStringLiteral("/sarvon/v7/account/course/archive/");
const QString deletePath = QStringLiteral("/sarvon/v1/account/course/delete/");

// Every call draws a fresh random id, so two courses of the same name can still be told apart.
// continuePicksTheFirst depends on this.
WebServerCourse course(const QString &name, bool archived = false)
{
    WebServerCourse c;
    c.m_id = QUuid::createUuid();
    c.m_name = name;
    c.m_archived = archived;
    return c;
}

// Returns the entries in combo box order, with the no-course entry at index 0. The box is found by
// its object name and used without a check, so the dialog must keep the name courseList.
QStringList offered(NimbCourseList &dialog)
{
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("courseList"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The button box is looked up by type alone, which assumes one box per dialog. The result is null
// if that box lacks the standard button asked for.
QPushButton *button(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}

// The extra days are added to the date before the time is attached, so month ends roll over: 31
// August 2026 with laterDays 1 gives 1 September at the same UTC time.
qint64 utc(int year, int month, int day, int hour, int minute, int laterDays = 0)
{
    // Without Qt::UTC the date and time would be read as Toronto time, and every summer value
    // would come out four hours later.
    return QDateTime(QDate(year, month, day).addDays(laterDays), QTime(hour, minute), Qt::UTC)
        .toMSecsSinceEpoch();
}

} // namespace

// The rig and its peer are set up once and shared by all tests, while init puts them back to a
// known state before each row. The course list and panel tests work on courses built in memory;
// the disable tests sign in, set the linked course in the settings and then judge the result both
// by the dialog and by what the peer received.
class TestCourseDialogs : public QObject
{
    Q_OBJECT

    CloudUiRig rig;
    // Snapshot of the peer's courses from before the first test. Archiving changes a course at the
    // peer and deleting removes it, so init copies this back each time.
    QMap<QString, QJsonObject> fixtureCourses;

    static QString text(QWidget &panel, const QString &name)
    {
        return panel.findChild<QLabel *>(name)->text();
    }
    // isVisibleTo asks whether the label would show if the panel did. It therefore reads the
    // label's own hidden state and does not depend on the panel being on screen.
    static bool shown(QWidget &panel, const QString &name)
    {
        return panel.findChild<QLabel *>(name)->isVisibleTo(&panel);
    }

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        rig.setUp();
        // Added once and not again in init, so the disable tests count on the account outliving
        // rig.reset().
        rig.peer().addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("Pw-ada-123"));
        fixtureCourses = rig.peer().courses;
    }
    void init()
    {
        rig.reset();
        // Without this the course deleted in one row would be missing for the rows after it.
        rig.peer().courses = fixtureCourses;
    }

    // Only courses that are not archived are offered, after the no-course entry.
    void courseChoices_data()
    {
        QTest::addColumn<QList<WebServerCourse>>("courses");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("none") << QList<WebServerCourse>{} << QStringList{"Select a Course"};
        // Expects the same as an empty list: when the filter drops every course, the no-course
        // entry must still be there.
        QTest::newRow("only archived") << QList<WebServerCourse>{course("Old", true), course("Older", true)}
                                       << QStringList{"Select a Course"};
        QTest::newRow("mixed") << QList<WebServerCourse>{course("Old", true), course("Bio"), course("Chem")}
                               << QStringList{"Select a Course", "Bio", "Chem"};
    }
    void courseChoices()
    {
        QFETCH(QList<WebServerCourse>, courses);
        QFETCH(QStringList, items);
        NimbCourseList dialog(courses, {}, rig.controller.get(), rig.settings.get(), rig.manager.get());
        dialog.show();
        QCOMPARE(offered(dialog), items);
        // The no-course entry is current when the dialog opens, so there is nothing to continue
        // with yet.
        QVERIFY(!button(dialog, QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Course List"));
        if (QTest::currentDataTag() == QLatin1String("mixed"))
            saveScreenshot(dialog, QStringLiteral("courselist"));

        // A new course can always be asked for.
        QTest::mouseClick(button(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        // The Apply button stands for creating a course. It accepts the dialog like Continue does,
        // so a caller has to look at nextAction to tell the two apart; the chosen course stays
        // null here.
        QCOMPARE(dialog.nextAction(), int(LoginNimbPollingAccount::Create));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.chosenCourse().m_id.isNull());
        QVERIFY(rig.peer().requests.isEmpty());
    }

    // Two of one name: the first offered in list order, never an archived
    // namesake. "Select a Course" again disables Continue.
    void continuePicksTheFirst()
    {
        // The archived Bio at index 0 is left out, so the box holds the no-course entry, Chem,
        // Bio, Bio. findText returns the first match, which is the course at list index 2.
        const QList<WebServerCourse> courses{course("Bio", true), course("Chem"), course("Bio"),
                                             course("Bio")};
        NimbCourseList dialog(courses, {}, rig.controller.get(), rig.settings.get(), rig.manager.get());
        dialog.show();
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("courseList"));
        QPushButton *next = button(dialog, QDialogButtonBox::Ok);
        box->setCurrentIndex(box->findText(QStringLiteral("Bio")));
        QVERIFY(next->isEnabled());
        box->setCurrentIndex(0);
        QVERIFY(!next->isEnabled());
        box->setCurrentIndex(box->findText(QStringLiteral("Bio")));
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(dialog.nextAction(), int(LoginNimbPollingAccount::GoOn));
        QVERIFY(!dialog.isVisible());
        // Names cannot decide this, as three courses are called Bio. Only the id shows that
        // neither the archived one at 0 nor the later one at 3 was taken.
        QCOMPARE(dialog.chosenCourse().m_id, courses.at(2).m_id);
    }

    void courseListWaysOut_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("title bar") << false;
    }
    void courseListWaysOut()
    {
        QFETCH(bool, cancel);
        NimbCourseList dialog({course("Bio")}, {}, rig.controller.get(), rig.settings.get(),
                              rig.manager.get());
        dialog.show();
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("courseList"));
        // Selects Bio, since index 0 is the no-course entry. Leaving with a course selected shows
        // that a selection alone is not a choice: chosenCourse stays null until Continue is
        // pressed.
        box->setCurrentIndex(1);
        if (cancel)
            QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        else
            QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.nextAction(), int(LoginNimbPollingAccount::Nothing));
        QVERIFY(dialog.chosenCourse().m_id.isNull());
    }

    // The panel in local time (America/Toronto): the dates, and the meeting
    // times one after another without gaps.
    void courseDetails_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<int>>("meetingDays"); // indexes into the week
        QTest::addColumn<QStringList>("days");       // lblDay1..7
        // Index 1 becomes Tuesday 1 September, 17:30 UTC, shown as 1:30 PM; index 4 is Friday 4
        // September, 13:05 UTC, shown as 9:05 AM. They fill labels 1 and 2 although the days are
        // not adjacent. The leading space in the code is deliberate input: the panel shows the
        // code untrimmed.
        QTest::newRow("days 2 and 5") << " PHY-101"
                                      << "Fall 2026" << QList<int>{1, 4}
                                      << QStringList{"Tue 1:30 PM", "Fri 9:05 AM", "", "", "", "", ""};
        // A code of blanks counts as no code, and its two labels are hidden just as for an empty
        // string. The next row does the same with a term of one blank.
        QTest::newRow("no code, no term") << "  "
                                          << "" << QList<int>{} << QStringList{"", "", "", "", "", "", ""};
        QTest::newRow("every day") << "X"
                                   << " " << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                   << QStringList{"Mon 1:30 PM", "Tue 1:30 PM", "Wed 1:30 PM", "Thu 1:30 PM",
                                                  "Fri 9:05 AM", "Sat 1:30 PM", "Sun 1:30 PM"};
    }
    void courseDetails()
    {
        QFETCH(QString, code);
        QFETCH(QString, term);
        QFETCH(QList<int>, meetingDays);
        QFETCH(QStringList, days);

        WebServerCourse c;
        c.m_name = QStringLiteral("  Physics 101  ");
        c.m_institutionName = QStringLiteral("Northfield College");
        c.m_discipline = QStringLiteral("Physics");
        c.m_courseId = code;
        c.m_term = term;
        // 00:30 UTC is still the evening before in Toronto.
        c.m_startDate = utc(2026, 9, 1, 0, 30);
        c.m_endDate = utc(2026, 12, 15, 12, 0);
        // Days not listed keep the default value from WebServerCourse, which the panel has to
        // treat as no meeting. Friday gets a time of its own so that a mix-up of days would show.
        for (int day : meetingDays)
            // Monday 31 August 2026 is index 0; 17:30 UTC is 1:30 PM there.
            c.m_meetingTimes[size_t(day)] = day == 4 ? utc(2026, 9, 4, 13, 5) : utc(2026, 8, 31, 17, 30, day);

        // A panel that showed a full course first must forget it.
        WebServerCourse before = c;
        before.m_courseId = QStringLiteral("OLD");
        before.m_term = QStringLiteral("Old term");
        // Gives all seven days a time, so each day label has old text to lose when the second
        // course is set.
        before.m_meetingTimes.fill(utc(2026, 9, 2, 17, 30));
        CourseDetails panel(before);
        panel.setCourse(before);
        panel.show();
        QVERIFY(panel.setCourse(c));

        QCOMPARE(text(panel, "lblCourseName"), QStringLiteral("Physics 101"));
        QCOMPARE(text(panel, "lblInstitution"), QStringLiteral("Northfield College"));
        QCOMPARE(text(panel, "lblCourseDiscipline"), QStringLiteral("Physics"));
        QCOMPARE(text(panel, "lblStartDate"), QStringLiteral("August 31, 2026"));
        QCOMPARE(text(panel, "lblEndDate"), QStringLiteral("December 15, 2026"));
        const bool hasCode = !code.trimmed().isEmpty();
        QCOMPARE(shown(panel, "lblForCourseId"), hasCode);
        QCOMPARE(shown(panel, "lblCourseID"), hasCode);
        // The text is checked even when the label is hidden, so OLD must be cleared and not merely
        // covered up. The comparison uses the untrimmed code, whereas the course name above is
        // expected trimmed.
        QCOMPARE(text(panel, "lblCourseID"), hasCode ? code : QString());
        const bool hasTerm = !term.trimmed().isEmpty();
        QCOMPARE(shown(panel, "lblForTerm"), hasTerm);
        QCOMPARE(shown(panel, "lblTerm"), hasTerm);
        // For a blank term only the hiding is checked, not what text the hidden label holds.
        if (hasTerm)
            QCOMPARE(text(panel, "lblTerm"), term);
        QStringList seen;
        for (int i = 1; i <= 7; ++i) {
            seen << text(panel, QStringLiteral("lblDay%1").arg(i));
            // Only the first row may carry the heading; rows 2 to 7 must have none, even when
            // every day has a meeting.
            if (i > 1)
                QCOMPARE(text(panel, QStringLiteral("lblForDay%1").arg(i)), QString());
        }
        QCOMPARE(seen, days);
        QCOMPARE(text(panel, "lblForDay1"),
                 meetingDays.isEmpty() ? QString() : QStringLiteral("Meeting Times:"));
        QCOMPARE(panel.course().m_courseId, code);
        if (QTest::currentDataTag() == QLatin1String("days 2 and 5"))
            saveScreenshot(panel, QStringLiteral("coursedetails"));
    }

    // A confirmed request closes at once with 1; the peer got the linked course.
    void disableSucceeds_data()
    {
        QTest::addColumn<bool>("deleteMode");
        QTest::newRow("archive") << false;
        QTest::newRow("delete") << true;
    }
    void disableSucceeds()
    {
        QFETCH(bool, deleteMode);
        rig.signIn(QStringLiteral("ada@example.edu"), QStringLiteral("Pw-ada-123"));
        // The dialog is given no course, only the controller and the mode. The id set here is the
        // one expected at the end of the request path, so it must be in place before the click.
        rig.settings->setCourseId(fixtureCourse);
        DisableNimbPolling dialog(rig.controller.get(), deleteMode);
        dialog.show();
        QCOMPARE(dialog.windowTitle(),
                 deleteMode ? QStringLiteral("Are you sure you want to delete this course from Ballotix?")
                            : QStringLiteral("Are you sure you want to archive this Ballotix course?"));
        QPushButton *ok = button(dialog, QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), deleteMode ? QStringLiteral("Delete") : QStringLiteral("Archive"));
        saveScreenshot(dialog, deleteMode ? QStringLiteral("delete") : QStringLiteral("archive"));
        QTest::mouseClick(ok, Qt::LeftButton);

        // Checked straight after the click without waiting, so the request has to be finished by
        // the time the click handler returns.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.getButtonClicked(), 1);
        // Archive is a PUT and delete a DELETE, each on its own path. Matching the full path with
        // the id proves that the linked course was meant.
        const QList<CloudPeerRequest> sent = deleteMode
                                                 ? rig.peer().requestsTo("DELETE", deletePath + fixtureCourse)
                                                 : rig.peer().requestsTo("PUT", archivePath + fixtureCourse);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().signatureOk);
        // Delete takes the course out of the peer's map. Archive keeps it and turns dateArchived
        // from null into a number.
        if (deleteMode)
            QVERIFY(!rig.peer().courses.contains(fixtureCourse));
        else
            QVERIFY(rig.peer().courses.value(fixtureCourse).value("dateArchived").isDouble());
    }

    // A failed request: the message, both buttons usable, and every way out
    // afterwards gives 0, so the course stays linked.
    void disableFails_data()
    {
        QTest::addColumn<bool>("deleteMode");
        QTest::addColumn<QString>("failure"); // "service", "unknown course", "refused"
        QTest::addColumn<QString>("wayOut");  // "cancel", "escape", "close"
        QTest::newRow("archive, service error, Cancel") << false << "service"
                                                        << "cancel";
        QTest::newRow("delete, service error, Escape") << true << "service"
                                                       << "escape";
        QTest::newRow("archive, unknown course, title bar") << false << "unknown course"
                                                            << "close";
        QTest::newRow("delete, refused, title bar") << true << "refused"
                                                    << "close";
        QTest::newRow("archive, refused, Escape") << false << "refused"
                                                  << "escape";
    }
    // Three kinds of failure lead to the same message: an error answer scripted at the peer, an id
    // the peer does not know, and a port where nobody listens.
    void disableFails()
    {
        QFETCH(bool, deleteMode);
        QFETCH(QString, failure);
        QFETCH(QString, wayOut);
        // Signing in has to come before the failure is arranged, because after serveFrom the
        // closed port would refuse the sign-in too.
        rig.signIn(QStringLiteral("ada@example.edu"), QStringLiteral("Pw-ada-123"));
        rig.settings->setCourseId(failure == QLatin1String("unknown course")
                                      ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                      : fixtureCourse);
        if (failure == QLatin1String("service"))
            rig.peer().script(deleteMode ? "DELETE" : "PUT", deleteMode ? deletePath : archivePath,
                              {500, R"({"error":{"code":5,"desc":"Not today"}})", 0, false, false, -1});
        if (failure == QLatin1String("refused"))
            rig.serveFrom(CloudUiRig::closedPort());

        DisableNimbPolling dialog(rig.controller.get(), deleteMode);
        dialog.show();
        QPushButton *ok = button(dialog, QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);

        QVERIFY(dialog.isVisible());
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("lblError"));
        QVERIFY(error->isVisible());
        // The service's own words are not shown.
        QCOMPARE(error->text(), CloudForm::errorLineHtml(CloudForm::connectionMessage()));
        QVERIFY(ok->isEnabled());
        QVERIFY(button(dialog, QDialogButtonBox::Cancel)->isEnabled());
        QCOMPARE(dialog.getButtonClicked(), 0);
        // A refused connection never reaches the peer, so there is nothing to count. In the other
        // cases exactly one request shows that an error answer is not retried without a click; the
        // count must be taken before the second click below.
        if (failure != QLatin1String("refused"))
            QCOMPARE(rig.peer()
                         .requestsTo(deleteMode ? "DELETE" : "PUT", deleteMode ? deletePath : archivePath)
                         .size(),
                     1);
        if (QTest::currentDataTag() == QLatin1String("archive, service error, Cancel"))
            saveScreenshot(dialog, QStringLiteral("archive-error"));

        // A second try fails the same way and is counted only once it works.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        if (wayOut == QLatin1String("cancel"))
            QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (wayOut == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.getButtonClicked(), 0);
        QVERIFY(fixtureCourses.contains(fixtureCourse));
        // This covers deletion as well as archiving. For a missing course value() gives an empty
        // object, whose dateArchived is Undefined, and that does not equal Null.
        QCOMPARE(rig.peer().courses.value(fixtureCourse).value("dateArchived"), QJsonValue(QJsonValue::Null));
    }
};

// Written out in place of QTEST_MAIN because the zone must be set before QApplication exists. The
// test object is built after the application and, as a later local, destroyed before it.
int main(int argc, char **argv)
{
    // Local times are shown in this zone whatever the machine's.
    qputenv("TZ", "America/Toronto");
    // Makes the C library read TZ again, so that a zone it may already have taken from the
    // environment is replaced.
    tzset();
    QApplication app(argc, argv);
    // Expected texts such as "August 31, 2026" and "1:30 PM" are in US English form and would
    // differ under another default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestCourseDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_coursedialogs.moc"
