// The web vote source's account and course requests over the scripted
// protocol: what it reads of the service's replies, the two messages it
// shows, and the account manager's refreshes through the real source and
// Controller.
#include "shell/startwindow/splash.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "websourcerig.h"
#include "webvoting/webbasemanagement.h"

#include <QPixmap>
#include <QtTest>

namespace {

QString names(const QList<WebServerCourse> &courses)
{
    QStringList list;
    for (const WebServerCourse &course : courses)
        list << course.m_name;
    return list.join(',');
}

// Puts five fields in a fixed order with '|' between them. A course without values gives "||||",
// which the rows use for "no current course"; one with only a name gives "Course||||".
QString courseFields(const WebServerCourse &course)
{
    return QStringList{course.m_name, course.m_startTime, course.m_endTime, course.m_universityName,
                       course.m_postalCode}
        .join('|');
}

// The requested "Course" stands between two others and the instructor's record follows all three,
// so a reading that stops at "Course" sees neither "Zoo" nor the names.
const char threeCourses[] =
    "<List><Cd CourseName=\"Art\" Zip=\"1\"/>"
    "<Cd CourseName=\"Course\" StartTime=\"08:00\" EndTime=\"09:15\" UnivName=\"South U\" "
    "Zip=\"54321\"/><Cd CourseName=\"Zoo\"/>"
    "<InstHdr FirstName=\"Grace\" MiddleName=\"B\" LastName=\"Hopper\"/></List>";

} // namespace

// Qt Test runs a slot ending in _data first to fill the rows, then calls its namesake once per
// row. Each test function builds its own WebSourceRig, so scripted replies and the current course
// do not carry over from row to row.
class TestBallotixWebBase : public QObject
{
    Q_OBJECT

private slots:
    void courseLists_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("oneCourse");
        QTest::addColumn<bool>("readInstructor");
        QTest::addColumn<QString>("courses");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("instructor");
        const QString course = "Course|08:00|09:15|South U|54321";
        const QStringList grace{"Grace", "B", "Hopper"};
        QTest::newRow("three courses, the second current")
            << QByteArray(threeCourses) << false << false << "Art,Course,Zoo" << course << QStringList();
        QTest::newRow("the instructor's names on request")
            << QByteArray(threeCourses) << false << true << "Art,Course,Zoo" << course << grace;
        // The names are asked for here too, but the matching course comes before the instructor's
        // record and ends the reading, so none are appended.
        QTest::newRow("one course ends the reading")
            << QByteArray(threeCourses) << true << true << "Course" << course << QStringList();
        // Two records add six entries. The missing MiddleName becomes an empty string instead of
        // being left out, so each record still takes three places: A, B, C, then D, "", F.
        QTest::newRow("two instructor records")
            << QByteArray("<L><InstHdr FirstName=\"A\" MiddleName=\"B\" LastName=\"C\"/>"
                          "<InstHdr FirstName=\"D\" LastName=\"F\"/><Cd CourseName=\"Course\"/></L>")
            << false << true << "Course"
            << "Course||||" << QStringList{"A", "B", "C", "D", "", "F"};
        // The match is case-sensitive: "course" is listed but does not count as "Course", so the
        // current course ends up empty.
        QTest::newRow("the current course missing")
            << QByteArray("<L><Cd CourseName=\"Art\"/><Cd CourseName=\"course\"/></L>") << false << false
            << "Art,course"
            << "||||" << QStringList();
        // With no match nothing stops the one-course reading, so it reaches the instructor's
        // record at the end and appends its names even though the course list is empty.
        QTest::newRow("one course, none matching")
            << QByteArray("<L><Cd CourseName=\"Art\"/><InstHdr FirstName=\"A\" MiddleName=\"B\" "
                          "LastName=\"C\"/></L>")
            << true << true << ""
            << "||||" << QStringList{"A", "B", "C"};
        // Records read before the XML error are kept, and the matching course among them still
        // becomes the current one.
        QTest::newRow("malformed after two courses")
            << QByteArray("<L><Cd CourseName=\"Art\"/><Cd CourseName=\"Course\"/><Cd CourseName=</L>")
            << false << false << "Art,Course"
            << "Course||||" << QStringList();
        QTest::newRow("a failure reply") << QByteArray("Exception thrown") << false << true << ""
                                         << "||||" << QStringList();
        QTest::newRow("an empty reply") << QByteArray() << false << true << ""
                                        << "||||" << QStringList();
    }
    void courseLists()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, oneCourse);
        QFETCH(bool, readInstructor);
        WebSourceRig rig;
        // A course found before is forgotten by the next list.
        rig.protocol.script("fetchCourseList",
                            {"<L><Cd CourseName=\"Course\" Zip=\"9\"/></L>", reply.toStdString()});
        QStringList unused;
        rig.source->askCourseList("Course", unused, false);
        QCOMPARE(rig.source->currentCourse().m_postalCode, QString("9"));

        MessageBoxAnswerer answerer;
        // The entry already in the list must survive: the source appends to the caller's list and
        // does not clear it. A row with one instructor record ends as "kept", "Grace", "B",
        // "Hopper".
        QStringList gotNames{"kept"};
        ErrResp err;
        const QList<WebServerCourse> courses =
            oneCourse ? rig.source->askOneCourseInfo("Course", gotNames, readInstructor, err)
                      : rig.source->askCourseList("Course", gotNames, readInstructor);
        QTEST(names(courses), "courses");
        QTEST(courseFields(rig.source->currentCourse()), "current");
        QFETCH(QStringList, instructor);
        QCOMPARE(gotNames, QStringList{"kept"} + instructor);
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(!err.bErr);
    }

    // "Network error" from the course list is shown once, over a finished
    // splash screen, and the request answers empty.
    void networkError_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("course list") << "list";
        QTest::newRow("one course") << "one";
        QTest::newRow("instructor details") << "details";
    }
    void networkError()
    {
        QFETCH(QString, request);
        WebSourceRig rig;
        QPixmap pixmap(40, 30);
        pixmap.fill(Qt::white);
        Splash splash(rig.variables.get(), pixmap, 'A');
        splash.show();
        // This source is built by hand because it has to be given the splash screen. It shares the
        // rig's scripted protocol through rig.api, so the failure set on the protocol reaches its
        // requests.
        BallotixWebBase source(&rig.events, &rig.api, &rig.manager, rig.variables.get(), &splash);
        // All three request kinds go through fetchCourseList, askInstrDetails() included, so a
        // single scripted failure covers each row.
        rig.protocol.failNext("fetchCourseList", ScriptedProtocolWebClicker::Failure::WebClicker);
        MessageBoxAnswerer answerer;
        QStringList details;
        ErrResp err;
        if (request == "list")
            QVERIFY(source.askCourseList("Course", details, true).isEmpty());
        else if (request == "one")
            QVERIFY(source.askOneCourseInfo("Course", details, true, err).isEmpty());
        else
            QVERIFY(source.askInstrDetails().isEmpty());
        QVERIFY(details.isEmpty());
        QCOMPARE(
            answerer.seen,
            QStringList{"|Ballotix Zu: Network or server error|A network or server error has occurred. The "
                        "server cannot be reached.\n\nPlease check your internet connection and try again."});
        // Waits with the event loop running instead of checking at once, so a splash screen that
        // closes a little after the request has returned is accepted.
        QTRY_VERIFY(!splash.isVisible());
    }

    void universities_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("universities");
        // Number of message boxes expected: only a wholly empty reply counts as a wrong postal
        // code. A well-formed reply without institutions gives an empty list and no message.
        QTest::addColumn<int>("messages");
        QTest::newRow("two institutions")
            << QByteArray::fromStdString(
                   ScriptedProtocolWebClicker::universitiesReply({"North College", "South U"}))
            << QStringList{"North College", "South U"} << 0;
        QTest::newRow("no institution element")
            << QByteArray("<Universities><X UnivName=\"Y\"/></Universities>") << QStringList() << 0;
        QTest::newRow("an empty reply") << QByteArray() << QStringList() << 1;
    }
    void universities()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, messages);
        WebSourceRig rig;
        rig.protocol.setReply("GetUnivZOR", reply.toStdString());
        MessageBoxAnswerer answerer;
        QTEST(rig.source->askUnivList("90210", nullptr), "universities");
        QCOMPARE(rig.protocol.calls().back().arguments, std::vector<std::string>{"90210"});
        QCOMPARE(answerer.seen.size(), messages);
        if (messages) {
            QCOMPARE(
                answerer.seen.first(),
                QString("|Invalid Institution Zip/Postal Code|Please check the Institution ZIP/Postal Code "
                        "entered; or contact support if you feel the information is correct but does not "
                        "exist in the database."));
        }
    }

    // The record carries the manager's names and school and the course; the
    // answer is whether "Success" came back anywhere in the reply.
    void registration_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("registered");
        QTest::newRow("success") << QByteArray::fromStdString(ScriptedProtocolWebClicker::successReply())
                                 << true;
        QTest::newRow("success deep down") << QByteArray("<R><A><B/><Success/></A></R>") << true;
        QTest::newRow("no success") << QByteArray("<R><Failure/></R>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a failure reply") << QByteArray("Exception thrown") << false;
    }
    void registration()
    {
        QFETCH(QByteArray, reply);
        WebSourceRig rig;
        rig.enableCourse();
        rig.protocol.clear();
        rig.protocol.setReply("registerInstructorZOR", reply.toStdString());
        QTEST(rig.source->RegisterInstructor("Course"), "registered");
        const ScriptedProtocolWebClicker::Call call = rig.protocol.calls().back();
        QCOMPARE(QString::fromStdString(call.operation), QString("registerInstructorZOR"));
        // The arguments are positional: first, middle and last name, course, two fixed strings,
        // school, postal code, then "True" and "False". The school comes before the postal code,
        // the reverse of getSchoolInfo(). The record is checked for the refused registrations too.
        const std::vector<std::string> record{
            "Ada", "M", "Lovelace", "Course", "000000", "000000", "North College", "12345", "True", "False"};
        QCOMPARE(call.arguments, record);
    }

    void registeredStudents()
    {
        WebSourceRig rig;
        // Both students are registered with the same W-9. The reply takes the first name before
        // the last, while the lookup returns ID, last, first, middle, so a swap would show.
        rig.protocol.setReply(
            "getRegisteredForWebClickerId",
            ScriptedProtocolWebClicker::studentsReply(
                {{"S-1", "Emmy", "Noether", "A", "W-9"}, {"S-2", "Sofia", "Kovalevskaya", "V", "W-9"}}));
        LogCapture log;
        QString id, last, first, middle;
        // These variables can be written to, so the call picks the overload that fills them in;
        // the temporaries further down cannot bind to its reference parameters and pick the test
        // form. With two records for W-9 the last one wins, hence S-2.
        QVERIFY(rig.source->getRegisteredForWebClickerId("W-9", id, last, first, middle, nullptr));
        QCOMPARE(QStringList({id, last, first, middle}), QStringList({"S-2", "Kovalevskaya", "Sofia", "V"}));
        for (const QString &detail : {"S-1", "S-2", "Noether", "Kovalevskaya", "Sofia", "Emmy"})
            QVERIFY2(!log.has(detail), qPrintable(detail));

        // The test form: the student ID, or the last and first name.
        QVERIFY(rig.source->getRegisteredForWebClickerId("W-9", QString("S-1"), QString("x"), QString("y"),
                                                         QString(), nullptr));
        // S-7 matches no record, so the answer rests on the names, and Noether with Emmy is S-1's
        // record. Above, the ID S-1 was enough although the names x and y match nothing.
        QVERIFY(rig.source->getRegisteredForWebClickerId("W-9", QString("S-7"), QString("Noether"),
                                                         QString("Emmy"), QString(), nullptr));
        // Last and first name must match within one record; Noether and Sofia both occur, but
        // belong to different students.
        QVERIFY(!rig.source->getRegisteredForWebClickerId("W-9", QString("S-7"), QString("Noether"),
                                                          QString("Sofia"), QString(), nullptr));

        rig.protocol.setReply("getRegisteredForWebClickerId", "<Students/>");
        // A lookup that finds nobody must leave the caller's variable alone, so the ID keeps its
        // earlier value.
        id = "kept";
        QVERIFY(!rig.source->getRegisteredForWebClickerId("W-9", id, last, first, middle, nullptr));
        QCOMPARE(id, QString("kept"));
        rig.protocol.setReply("getRegisteredForWebClickerId", "");
        QVERIFY(!rig.source->getRegisteredForWebClickerId("W-9", id, last, first, middle, nullptr));
    }

    void courseChanges()
    {
        WebSourceRig rig;
        // The protocol this test has sets the flag; the reply must be empty too.
        rig.protocol.setDeleteDone(true);
        // Succeeds only when both conditions hold. The next two calls break one each: a non-empty
        // reply with the flag still set, then an empty reply with the flag cleared.
        QVERIFY(rig.source->deleteWebCourse("Course"));
        rig.protocol.setReply("deleteCourse", "<Error/>");
        QVERIFY(!rig.source->deleteWebCourse("Course"));
        rig.protocol.setReply("deleteCourse", "");
        rig.protocol.setDeleteDone(false);
        QVERIFY(!rig.source->deleteWebCourse("Course"));
        QVERIFY(rig.source->renameWebCourse("Course", "Course II"));
        QCOMPARE(rig.protocol.calls().back().arguments, (std::vector<std::string>{"Course", "Course II"}));
        rig.protocol.setReply("renameCourse", "<Error/>");
        QVERIFY(!rig.source->renameWebCourse("Course", "Course II"));

        // The facade answers these itself.
        ErrResp err;
        QJsonObject object;
        WebServerCourse course;
        QVERIFY(!rig.source->searchInstitutions(object, "north", err));
        QCOMPARE(rig.source->createWebCourse(course, err), QString("WebClickerAPI::createCourse"));
        QCOMPARE(rig.source->passwordReset(object, err), QString("WebClickerAPI::passwordReset"));
        QVERIFY(!err.bErr);
    }

    // The manager's refreshes through the real source: three names, the
    // current course's postal code and institution; fewer names keep the
    // old ones. The one-course refresh finds the course by its name and
    // reads nothing after it.
    void managerRefreshes_data()
    {
        QTest::addColumn<bool>("oneCourse");
        QTest::addColumn<QByteArray>("reply");
        // Six fields: first, middle and last name, postal code, institution, and 1 or 0 for
        // whether the course is still enabled. Ada's names, 12345 and North College are the values
        // held before the refresh.
        QTest::addColumn<QString>("expected");
        const QByteArray grace = "<InstHdr FirstName=\"Grace\" MiddleName=\"B\" LastName=\"Hopper\"/>";
        const QByteArray course = "<Cd CourseName=\"Course\" UnivName=\"South U\" Zip=\"54321\"/>";
        // Puts the instructor before the courses, so that both forms of refresh read the names;
        // namesAfter reverses this to tell the two apart.
        const QByteArray names = "<L>" + grace + "<Cd CourseName=\"Art\"/>" + course + "</L>";
        const QByteArray noNames = "<L>" + course + "</L>";
        const QByteArray namesAfter = "<L>" + course + grace + "</L>";
        for (bool one : {false, true}) {
            const char *form = one ? "one course" : "list";
            QTest::addRow("%s: three names", form) << one << names << "Grace|B|Hopper|54321|South U|1";
            QTest::addRow("%s: no names", form) << one << noNames << "Ada|M|Lovelace|54321|South U|1";
        }
        QTest::newRow("list: names after the course")
            << false << namesAfter << "Grace|B|Hopper|54321|South U|1";
        // Same reply as the row above. The one-course reading ends at "Course", so the old names
        // stay while the postal code and institution change.
        QTest::newRow("one course: names after it unread")
            << true << namesAfter << "Ada|M|Lovelace|54321|South U|1";
        // The two halves are updated separately: the names are taken, the school stays as it was,
        // and the missing course clears the enabled flag.
        QTest::newRow("list: the course not listed")
            << false << QByteArray("<L>" + grace + "<Cd CourseName=\"Art\"/></L>")
            << "Grace|B|Hopper|12345|North College|0";
    }
    void managerRefreshes()
    {
        QFETCH(bool, oneCourse);
        QFETCH(QByteArray, reply);
        WebSourceRig rig;
        rig.enableCourse();
        rig.protocol.setReply("fetchCourseList", reply.toStdString());
        oneCourse ? rig.manager.loadDataForOneCourse() : rig.manager.loadData();
        QString email, password, first, middle, last, code, school;
        rig.manager.getUserInfo(email, password, first, middle, last);
        rig.manager.getSchoolInfo(code, school);
        QVERIFY(email.isEmpty() && password.isEmpty());
        QTEST(QStringList({first, middle, last, code, school, QString::number(rig.manager.isCourseEnabled())})
                  .join('|'),
              "expected");
    }
};

// The splash screen and message boxes need an application object, which this macro creates. The
// moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBallotixWebBase)
#include "tst_ballotixwebbase.moc"
