// The LMS sync dialog's score road with the Canvas client at the Canvas
// peer: the "Please Note" box, the session choice opened through action 33,
// the upload driven student by student to its end, a refusal shown in the
// transmission report, the section road, and Sync Scores enabled again.

#include "../gradebook/coursefixture.h"
#include "core/lmsmanagement.h"
#include "gradebook/model/coursegradebook.h"
#include "lms/canvasintegrator.h"
#include "lmssync/lmslogin.h"
#include "lmssync/synclms.h"
#include "lmssync/transmissionreport.h"
#include "lmssync/uploadsessiondata.h"
#include "lmssyncfixture.h"
#include "polling/actionlist.h"
#include "reports/dlexportdata.h"
#include "support/canvaspeer.h"
#include "support/d2lpeer.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"
#include "support/registrationdoubles.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace lmssynctest;

// Runs the score upload of the SyncLMS dialog against local peers and checks both what the user
// sees and what the peer was sent. init() builds a fresh set of connected objects for each test
// row. A test then writes its wizard, config and credentials, hooks action 33, and calls
// displaySyncScoresWindow(); that setup has to come first. Timers started beforehand press the
// dialog buttons while the event loop runs, and the test afterwards reads the label, the report
// rows and the peer's requests. The members choices and shownWhileUploading carry results out of
// the slots.
class TestSyncScores : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<Course> course;
    std::unique_ptr<CanvasPeer> peer;
    std::unique_ptr<CourseGradebook> gradebook;
    // ActionList is built on a raw pointer to this object. cleanup() leaves it in place, and
    // init() replaces it while actions is still null, so the list does not outlive its variables.
    std::unique_ptr<BallotixVariables> actionVariables;
    std::unique_ptr<ActionList> actions;
    std::unique_ptr<UploadSessionData> upload;
    std::unique_ptr<SyncLMS> sync;
    // One object for the whole run: init() does not rebuild it but passes its address to each new
    // SyncLMS.
    CloudRequest cloud;
    // Counts how often action 33 fired in the current row; 0 at the end means the session choice
    // was not opened.
    int choices = 0;
    QString shownWhileUploading;

    // Action 29 is the Sync Scores action. Its enabled state tells whether the dialog has given
    // the command back after a run.
    QAction *syncScores() const { return actions->actions.value(29); }
    // Readable after the dialog has closed too, because closing hides sync and the object lives
    // until cleanup(). Several tests depend on that for the final text.
    QString detail() const { return sync->form().lblDetailMsg->text(); }

    // Needs a started peer, whose URL and token go into the files. A failed QVERIFY in here leaves
    // this helper only: the test is marked as failed, but the caller carries on.
    void writeSetup(bool toSection, const QByteArray &globalExtra = QByteArray())
    {
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"CANVAS\" URL=\"" + peer->lmsUrl().toUtf8() +
                                                      "\" Canvas_UploadScoreToSection=\"" +
                                                      (toSection ? "True" : "False") + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setSsoKey(peer->accessToken, 0));
        WorkingFolder::writeGlobalConfig(globalExtra);
        // The reset follows the write, so that the next first read finds the new text and not that
        // of an earlier row.
        clsGlobalSettingsXml::resetFirstRead();
        // The 12 before the bar is the course id that comes back in the request paths
        // (/courses/12/) and as the key of the peer's assignments.
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        // Stored for both roads. The course road thereby shows that a stored section alone does
        // not redirect the scores; the wizard attribute has to ask for it.
        course->settings->setSelectedSectionMapForLms(QStringLiteral("77"));
    }
    // Plays the instructor's choice in the session selection: these tables,
    // then Upload, from action 33 as the machine runs it.
    void chooseOnUpload(const QMap<int, QStringList> &grades,
                        const QMap<int, QStringList> &points = {
                            {0, {"10.00", "Week 1", "10.00", "0.00", "1/15/2024"}}})
    {
        // Queued, so the code that triggers the action finishes before the upload starts. The
        // tables are captured by value because the slot runs after this function has returned.
        // Call it once per test: a second call adds a second connection, and one trigger would
        // then start two uploads.
        connect(
            actions->actions.value(33), &QAction::triggered, this,
            [this, grades, points] {
                ++choices;
                // Switched off here so that a later isEnabled() check proves the dialog switched
                // it on again, and not that it was never off.
                syncScores()->setEnabled(false);
                // Both tables must be in place before the signal goes out, since a directly
                // connected slot runs inside the emit.
                upload->gradeRows = grades;
                upload->pointsRows = points;
                emit upload->onStartUploadingScores();
            },
            Qt::QueuedConnection);
    }
    // Row 0 is the header and rows 1 to 3 are students, which is where "Student 1 of 3" and the
    // three expected uploads come from. The header "0_Total" is also the session name that
    // refusalOpensTheReport() looks up.
    static QMap<int, QStringList> grades()
    {
        return {{0, {"Last Name", "First Name", "Student ID", "Remote ID", "0_Total"}},
                {1, {"Doe", "Jo", "101", "11111111", "4.00"}},
                {2, {"Roe", "Al", "102", "22222222", "5.00"}},
                {3, {"Poe", "Ed", "103", "33333333", "6.00"}}};
    }
    // Closes the progress dialog once its button reads Close.
    void closeWhenDone(QTimer &timer)
    {
        // The timer belongs to the caller and must stay in scope until the dialog has closed; when
        // it is destroyed the connection goes with it.
        connect(&timer, &QTimer::timeout, this, [this] {
            // The button keeps its Cancel role when its text changes to Close, so it is looked up
            // by role and told apart by text. A click before the text changes would be a Cancel in
            // the middle of the upload.
            QPushButton *button = sync->form().buttonBox->button(QDialogButtonBox::Cancel);
            if (sync->isVisible() && button->text() == QLatin1String("Close")) {
                saveScreenshot(*sync, QStringLiteral("syncscores-finished"));
                button->click();
            }
        });
        timer.start(5);
    }

private slots:
    // Runs once, before the first init(). The authority has to exist before it can be trusted, and
    // the peers of the later tests are started with it.
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        ca.trustByDefault();
    }
    // The order follows the constructor arguments: actions needs its variables, upload needs
    // actions and gradebook, and sync needs upload. The peer is new for each row too, so requests
    // and scores from an earlier row cannot be counted.
    void init()
    {
        course = std::make_unique<Course>();
        peer = std::make_unique<CanvasPeer>();
        QVERIFY(peer->start(ca));
        gradebook = std::make_unique<CourseGradebook>(course->settings.get(), &course->variables, nullptr);
        actionVariables = std::make_unique<BallotixVariables>();
        actions = std::make_unique<ActionList>(actionVariables.get());
        upload = std::make_unique<UploadSessionData>(actions.get(), course->settings.get(),
                                                     &course->variables, nullptr, gradebook.get());
        sync = std::make_unique<SyncLMS>(nullptr, &cloud, upload.get(), actions.get(), course->settings.get(),
                                         &course->variables, gradebook.get());
        choices = 0;
        shownWhileUploading.clear();
    }
    // Takes things down with the users first: sync holds pointers to upload, actions and
    // gradebook, and these in turn point into course. Qt Test calls this after a failed check as
    // well, so a test may return early without tidying up.
    void cleanup()
    {
        sync.reset();
        upload.reset();
        actions.reset();
        gradebook.reset();
        peer.reset();
        course.reset();
    }

    // Student by student to "Scores uploaded successfully."; to the stored
    // section only with Canvas_UploadScoreToSection.
    void uploadToTheEnd_data()
    {
        QTest::addColumn<bool>("toSection");
        QTest::addColumn<QString>("path");
        // The ids match those stored by writeSetup(): course 12 here, section 77 in the next row.
        QTest::newRow("course road") << false << "/api/v1/courses/12/assignments/";
        QTest::newRow("section road") << true << "/api/v1/sections/77/assignments/";
    }
    void uploadToTheEnd()
    {
        QFETCH(bool, toSection);
        QFETCH(QString, path);
        writeSetup(toSection);
        chooseOnUpload(grades());
        // What the dialog shows as the second score arrives: the first done.
        int scores = 0;
        // The count goes up only for paths with /submissions/, as the && stops before ++scores for
        // other requests. At the second score the label is copied, which is the one moment the
        // test can see the progress text of a finished student.
        connect(peer.get(), &CanvasPeer::requestHandled, this, [&] {
            if (peer->requests.last().path.contains(QLatin1String("/submissions/")) && ++scores == 2)
                shownWhileUploading = detail();
        });
        QTimer timer;
        closeWhenDone(timer);
        MessageBoxAnswerer boxes;
        sync->displaySyncScoresWindow();
        // Spins the event loop, which the queued slot from chooseOnUpload() needs in order to run.
        QTRY_COMPARE(choices, 1);
        // Both conditions are needed: the dialog is also hidden before it opens, and the success
        // text stands there before Close has been pressed.
        QTRY_VERIFY_WITH_TIMEOUT(
            !sync->isVisible() && detail() == QLatin1String("Scores uploaded successfully."), 20000);
        QCOMPARE(sync->windowTitle(), QStringLiteral("Sync Scores"));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(shownWhileUploading, QStringLiteral("Student 1 of 3"));
        // The path alone would also match a PUT on the assignment itself, so only those that carry
        // a submission are counted.
        int puts = 0;
        for (const CanvasPeerRequest &r : peer->requestsTo("PUT", path))
            puts += r.path.contains(QLatin1String("/submissions/")) ? 1 : 0;
        QCOMPARE(puts, 3);
        QVERIFY(syncScores()->isEnabled());
        QVERIFY(sync->uploadErrorRows().isEmpty());
    }

    // Every score goes to its student's LMS id as the roster file gives it
    // (its fourth column; Blackboard's user name), the course loaded by the
    // gradebook and the tables built as the session choice builds them. A
    // student the roster gives no id is left out: the report names them and
    // the dialog says how many scores went.
    void scoresReachTheirStudents_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sisIds");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("leftOut");
        // Without Cy, whose roster line has no id. The lists are in ascending order because the
        // received ids are sorted before the comparison.
        const QStringList internal{"7730501", "7730502"};
        // The student left out is named by e-mail here, as the Moodle roster has no student id
        // column; the other rosters give cn03.
        QTest::newRow("Moodle") << "MOODLE" << false << internal << "cnolms@uni.test";
        QTest::newRow("Sakai") << "SAKAI" << false << internal << "cn03";
        // Blackboard goes by the user name, which Cy has too. So three ids are expected and nobody
        // is left out.
        QTest::newRow("Blackboard") << "BB" << false << QStringList{"ab02", "cn03", "zq01"} << "";
        QTest::newRow("D2L") << "D2L" << false << internal << "cn03";
        QTest::newRow("D2L, SIS ids") << "D2L" << true << internal << "cn03";
        QTest::newRow("Canvas") << "CANVAS" << false << internal << "cn03";
        QTest::newRow("Canvas, SIS ids") << "CANVAS" << true << internal << "cn03";
    }
    // Follows a score through the whole chain: roster file, remote list and session file are
    // written, the gradebook loads them, DLExportData builds the tables, and the upload sends
    // them. The expected ids are the same with fillSISID on or off.
    void scoresReachTheirStudents()
    {
        QFETCH(QString, type);
        QFETCH(bool, sisIds);
        QFETCH(QStringList, ids);
        QFETCH(QString, leftOut);
        const QByteArray sis = QByteArray("<CanvasID>\n<fillSISID>") + (sisIds ? "true" : "false") +
                               "</fillSISID>\n</CanvasID>\n";
        // Ada and Zebulon have their LMS ids; Cy none (Blackboard: a user name).
        const QMap<QString, QPair<unsigned, QByteArray>> rosters{
            {"MOODLE",
             {5, "First name \t Surname \t Email address \t Internal ID\n"
                 "Zebulon\t Quokkafeld\t zquokkafeld@uni.test\t7730501\n"
                 "Ada\t Byron\t abyron@uni.test\t7730502\n"
                 "Cy\t Nolms\t cnolms@uni.test\t\n"}},
            {"SAKAI",
             {6, "Student ID,Student Name,Internal ID\nzq01,\"Quokkafeld,Zebulon\",\"7730501\"\n"
                 "ab02,\"Byron,Ada\",\"7730502\"\ncn03,\"Nolms,Cy\"\n"}},
            {"BB",
             {2, "Last Name, First Name, Username\nQuokkafeld, Zebulon, zq01\nByron, Ada, ab02\n"
                 "Nolms, Cy, cn03\n"}},
            {"D2L",
             {3, "Username,Last Name,First Name,Identifier\nzq01,Quokkafeld,Zebulon,7730501\n"
                 "ab02,Byron,Ada,7730502\ncn03,Nolms,Cy,\n"}},
            {"CANVAS",
             {4,
              "Student,ID,SIS User ID,SIS Login ID,Section \n \tPoints Possible,\"\",\"\",\"\",\"\",\"\" \n"
              "\"Quokkafeld, Zebulon\",7730501,S-1,zq01,My Course\n"
              "\"Byron, Ada\",7730502,S-2,ab02,My Course\n\"Nolms, Cy\",,S-3,cn03,My Course\n"}}};
        // The number picks the roster's file name and is also set as the course's CMS below; the
        // two have to agree for the gradebook to find the file.
        const unsigned cms = rosters.value(type).first;
        // These tie remotes to roster lines, so they must be in the form the roster uses. For
        // Sakai, remote 11111111 belongs to zq01, which is Zebulon with id 7730501.
        const QStringList logins =
            type == QLatin1String("MOODLE")
                ? QStringList{"zquokkafeld@uni.test", "abyron@uni.test", "cnolms@uni.test"}
                : QStringList{"zq01", "ab02", "cn03"};
        writeFile(course->path + QLatin1Char('/') + LMSManagement::getFileName(cms),
                  rosters.value(type).second);
        writeFile(course->path + QStringLiteral("/SessionData/RemoteID.csv"),
                  QStringLiteral("\"#11111111\",\"%1\"\n\"#22222222\",\"%2\"\n\"#33333333\",\"%3\"\n")
                      .arg(logins.at(0), logins.at(1), logins.at(2))
                      .toUtf8());
        // Cy answers as well (B), so he has a place in the score table, and being left out can
        // only come from his lack of an id.
        writeSessionFile(
            course->path, QStringLiteral("L2401151000.xml"),
            meetingXml(QStringLiteral("Week 1"), {{"11111111", "A"}, {"22222222", "A"}, {"33333333", "B"}}));
        course->settings->setCms(cms);

        // Built for each type but started only in the last branch. It is declared out here because
        // the ids it received are read after the upload.
        PluginPeer site(type == QLatin1String("MOODLE")  ? PluginPeer::Site::Moodle
                        : type == QLatin1String("SAKAI") ? PluginPeer::Site::Sakai
                                                         : PluginPeer::Site::Blackboard);
        D2LPeer brightspace;
        if (type == QLatin1String("CANVAS")) {
            writeSetup(false, sis);
        } else if (type == QLatin1String("D2L")) {
            QVERIFY(brightspace.start(ca));
            Course::writeWizard("AutoLogin=\"True\"", "Type=\"D2L\" URL=\"" + brightspace.lmsUrl().toUtf8() +
                                                          "\" D2LUseCustomKeys=\"True\" D2LApplicationID=\"" +
                                                          brightspace.appId.toUtf8().toBase64() +
                                                          "\" D2LApplicationKey=\"" +
                                                          brightspace.appKey.toUtf8().toBase64() + "\"");
            LMSConfig config(QStringLiteral("./"));
            QVERIFY(config.setD2LUserId(brightspace.userId, 0));
            QVERIFY(config.setD2LUserKey(brightspace.userKey, 0));
        } else {
            QVERIFY(site.start(ca));
            // The peer enrols just the expected ids.
            site.enrolledIds = QSet<QString>(ids.cbegin(), ids.cend());
            Course::writeWizard("AutoLogin=\"True\"",
                                "Type=\"" + type.toUtf8() + "\" URL=\"" + site.lmsUrl().toUtf8() + "\"");
            LMSConfig config(QStringLiteral("./"));
            QVERIFY(config.setUserName(site.login, 0));
            QVERIFY(config.setPwd(site.password, 0));
        }
        // For Canvas, writeSetup() has already done these steps; the other types have theirs done
        // here.
        if (type != QLatin1String("CANVAS")) {
            Course::writeConfig("ShowCourseID=\"False\"");
            WorkingFolder::writeGlobalConfig(sis);
            clsGlobalSettingsXml::resetFirstRead();
            course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        }
        // Comes after the files and setCms(), since the load depends on both.
        QVERIFY(gradebook->load());
        QMap<int, QStringList> grades, points;
        DLExportData tables(course->settings.get(), &course->variables, gradebook.get());
        tables.loadCourseData();
        QVERIFY(
            tables.buildUploadScoresTable(grades, points, {{0, {"Week 1"}}}, true, true, true, true, 0, 0));
        // The header and three students. Cy is still in the table at this point, so it is the
        // upload and not the table that leaves him out.
        QCOMPARE(grades.size(), 4);
        chooseOnUpload(grades, points);

        // The report over the dialog, then the dialog with its Close.
        const QString shot = QString(QTest::currentDataTag()).remove(',').replace(' ', '-').toLower();
        bool reportShown = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            QPushButton *button = sync->form().buttonBox->button(QDialogButtonBox::Cancel);
            // Looked at before the dialog, with the other case as an else: one tick presses one
            // button, and the report is closed before anything behind it.
            if (sync->transmissionReport()->isVisible()) {
                reportShown = true;
                // The row name becomes part of the file name: "D2L, SIS ids" gives
                // syncscores-left-out-d2l-sis-ids.
                saveScreenshot(*sync->transmissionReport(), QStringLiteral("syncscores-left-out-") + shot);
                sync->transmissionReport()->buttons()->button(QDialogButtonBox::Close)->click();
            } else if (sync->isVisible() && button->text() == QLatin1String("Close")) {
                saveScreenshot(*sync, QStringLiteral("syncscores-sent-") + shot);
                button->click();
            }
        });
        closer.start(5);
        // Brightspace asks about non-students before it goes on; this presses Continue in that
        // box.
        MessageBoxAnswerer boxes({QStringLiteral("Continue")});
        sync->displaySyncScoresWindow();
        // The end: the dialog closed, after its Close or behind the report.
        QTRY_VERIFY_WITH_TIMEOUT(
            choices == 1 && !sync->isVisible() &&
                (reportShown ||
                 sync->form().buttonBox->button(QDialogButtonBox::Cancel)->text() == QLatin1String("Close")),
            20000);

        // What the LMS received, under whose ids.
        QStringList received;
        if (type == QLatin1String("CANVAS")) {
            // Gathers the student ids over the assignments the peer holds. Had the scores been
            // spread over two assignments, an id would appear twice and the comparison would fail.
            for (const QMap<QString, double> &held : qAsConst(peer->scores))
                received << held.keys();
        } else if (type == QLatin1String("D2L")) {
            received = brightspace.gradeValues.value(QStringLiteral("12")).keys();
        } else {
            received = site.gradedIds;
        }
        // The order in which students are sent is not part of the check, but a repeated id still
        // is, as lists are compared.
        received.sort();
        QCOMPARE(received, ids);
        if (leftOut.isEmpty()) {
            QVERIFY(!reportShown);
            QCOMPARE(detail(), QStringLiteral("Scores uploaded successfully."));
            return;
        }
        QVERIFY(reportShown);
        // Columns 3 and 5 are compared with themselves, so this line does not pin them; column 3
        // is checked for text just below. With no rows, value(0) gives an empty list and the
        // comparison fails without an out-of-range access.
        QCOMPARE(sync->transmissionReport()->rows,
                 (QList<QStringList>{{"1", LMSIntegrator::notEnrolledText, LMSIntegrator::noLmsIdText,
                                      sync->transmissionReport()->rows.value(0).value(3), leftOut,
                                      sync->transmissionReport()->rows.value(0).value(5)}}));
        QVERIFY(!sync->transmissionReport()->rows.value(0).value(3).isEmpty());
        // The counts follow from the roster: two students with ids were sent, and Cy was not. Only
        // the beginning is fixed, and the full text is printed on failure.
        QVERIFY2(detail().startsWith(QLatin1String("Scores uploaded successfully: 2 sent, 1 not sent")),
                 qPrintable(detail()));
    }

    // Nothing of the chosen sessions for a student of the course: the
    // dialog ends saying what to do next.
    void noScoresSaysWhatToDo()
    {
        writeSetup(false);
        // A header without students. The points table keeps its default row, so there is a session
        // but no score to send.
        chooseOnUpload({{0, {"Last Name", "First Name", "Student ID", "Remote ID", "0_Total"}}});
        QString shown;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            QPushButton *button = sync->form().buttonBox->button(QDialogButtonBox::Cancel);
            // The empty check keeps the first text and makes the click happen once. The text is
            // stored before the click, as the wait below ends on it.
            if (sync->isVisible() && button->text() == QLatin1String("Close") && shown.isEmpty()) {
                shown = detail();
                saveScreenshot(*sync, QStringLiteral("syncscores-no-scores"));
                button->click();
            }
        });
        timer.start(5);
        MessageBoxAnswerer boxes;
        sync->displaySyncScoresWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        QCOMPARE(shown, QStringLiteral("No scores to upload: the chosen sessions hold no score for a student "
                                       "of this LMS course. Choose other sessions, or sync the roster, and "
                                       "upload again."));
        // The message is far longer than the usual status text and relies on wrapping to fit the
        // label.
        QVERIFY(sync->form().lblDetailMsg->wordWrap());
        QVERIFY(boxes.seen.isEmpty());
    }

    // Canvas holds larger points possible: no progress dialog, the rows in
    // the report.
    void refusalOpensTheReport()
    {
        writeSetup(false);
        chooseOnUpload(grades());
        QByteArray name;
        {
            // Asks the client itself for the assignment name it derives from this session, with
            // the same points row that chooseOnUpload() uses by default. A name typed in here
            // could differ, and the upload would then not meet the existing assignment.
            CanvasIntegrator probe(nullptr, AdminWizardConfig(), 0);
            name = probe.fetchSessionName("0_Total", {{0, {"10.00", "Week 1", "10.00", "0.00", "1/15/2024"}}})
                       .toUtf8();
        }
        // Must be there before the sync starts. It holds 20 points possible against the 10.00
        // being uploaded, and this difference is what gets refused.
        peer->assignments.insert("12", QJsonArray{QJsonObject{{"id", 41},
                                                              {"name", QString::fromUtf8(name)},
                                                              {"points_possible", 20},
                                                              {"published", true}}});
        bool progressShown = false;
        bool reportShown = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            // Once true it stays true, so a progress dialog seen at any tick is remembered until
            // the check at the end.
            progressShown = progressShown || sync->isVisible();
            if (sync->transmissionReport()->isVisible()) {
                reportShown = true;
                saveScreenshot(*sync->transmissionReport(), QStringLiteral("syncscores-report"));
                sync->transmissionReport()->buttons()->button(QDialogButtonBox::Close)->click();
            }
        });
        timer.start(5);
        sync->displaySyncScoresWindow();
        QTRY_VERIFY_WITH_TIMEOUT(reportShown, 20000);
        // Waited for and not checked at once, because the report may still be closing when
        // reportShown turns true.
        QTRY_VERIFY(syncScores()->isEnabled());
        QVERIFY(!progressShown);
        // One row for three students: the refusal concerns the session's points and not the single
        // scores.
        QCOMPARE(sync->uploadErrorRows().size(), 1);
        QCOMPARE(sync->transmissionReport()->rows.value(0).value(1),
                 QStringLiteral("Uploaded points possible less than existing points possible in LMS"));
        // Neither a POST nor a PUT reached the peer, so the refusal came before anything was
        // written.
        QCOMPARE(peer->requestsTo("POST").size() + peer->requestsTo("PUT").size(), 0);
    }

    // The alert on: Cancel in its box prepares nothing; Continue Sync goes on.
    void pleaseNote_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("choicesOpened");
        QTest::newRow("cancelled") << "Cancel" << 0;
        QTest::newRow("continued") << "Continue Sync" << 1;
    }
    void pleaseNote()
    {
        QFETCH(QString, answer);
        QFETCH(int, choicesOpened);
        writeSetup(false, "<MessageAlerts>\n<showLMSSyncWarningAlert>true</showLMSSyncWarningAlert>\n"
                          "</MessageAlerts>\n");
        // Only counts; with no tables and no upload signal, the run stops once the choice has been
        // opened.
        connect(actions->actions.value(33), &QAction::triggered, this, [this] { ++choices; });
        MessageBoxAnswerer boxes({answer});
        sync->displaySyncScoresWindow();
        // Lets events that are still pending run before counting, so a late trigger of action 33
        // would show up in the cancelled row.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.first().startsWith(
            QLatin1String("Sync Scores||Please Note: For optimum performance")));
        QCOMPARE(choices, choicesOpened);
        // Cancelling leaves no client behind, while going on leaves one in place.
        QCOMPARE(sync->currentClient() != nullptr, choicesOpened == 1);
    }

    // Blackboard with saved credentials: one upload per student; an error
    // document ends the run with its text and Close.
    void blackboard_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("error document") << true;
    }
    void blackboard()
    {
        QFETCH(bool, refused);
        PluginPeer site(PluginPeer::Site::Blackboard);
        QVERIFY(site.start(ca));
        site.uploadReply = "<result/>";
        // The error is scripted for the upload operation alone, so the log-in before it goes
        // through as usual.
        if (refused)
            site.script(QStringLiteral("putGrades"), PluginPeer::errorAnswer("E_NOT_FOUND"));
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"BB\" URL=\"" + site.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setUserName(site.login, 0));
        QVERIFY(config.setPwd(site.password, 0));
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        chooseOnUpload(grades());
        QTimer timer;
        closeWhenDone(timer);
        sync->displaySyncScoresWindow();
        // The dialog is hidden both before it opens and after it closes; the button text and the
        // count tell the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(choices == 1 && !sync->isVisible() &&
                                     sync->form().buttonBox->button(QDialogButtonBox::Cancel)->text() ==
                                         QLatin1String("Close"),
                                 20000);
        int uploads = 0;
        for (const PluginRequest &r : site.requests())
            uploads += r.operation == QLatin1String("putGrades") ? 1 : 0;
        // The run stops at the first error, so one request is seen where three students would give
        // three.
        QCOMPARE(uploads, refused ? 1 : 3);
        if (refused) {
            // The wording of the error is left open: the label must say something, and it must not
            // be the success text.
            QVERIFY(!detail().isEmpty());
            QVERIFY(detail() != QLatin1String("Scores uploaded successfully."));
        } else {
            QCOMPARE(detail(), QStringLiteral("Scores uploaded successfully."));
        }
        QVERIFY(syncScores()->isEnabled());
    }

    // AutoLogin on and a course stored, but nothing saved: the log-in
    // dialog asks; cancelled, no session choice opens and nothing is sent.
    void missingCredentialsOpenTheLogIn()
    {
        PluginPeer site(PluginPeer::Site::Blackboard);
        QVERIFY(site.start(ca));
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"BB\" URL=\"" + site.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        connect(actions->actions.value(33), &QAction::triggered, this, [this] { ++choices; });
        // Presses Cancel in the log-in dialog as soon as it is shown. The count is checked right
        // after displaySyncScoresWindow(), so the dialog has to open and close within that call.
        DialogDriver<LMSLogin> login([](LMSLogin *shown) {
            shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        MessageBoxAnswerer boxes({QStringLiteral("Continue Sync")});
        sync->displaySyncScoresWindow();
        QCOMPARE(login.count, 1);
        QCOMPARE(choices, 0);
        // Not even a log-in request may reach the peer.
        QCOMPARE(site.requests().size(), 0);
    }

    // Brightspace with saved credentials asks about non-students first;
    // Cancel there makes no client and opens no session choice.
    void brightspaceNonStudents_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("choicesOpened");
        QTest::newRow("cancelled") << "Cancel" << 0;
        QTest::newRow("continued") << "Continue" << 1;
    }
    void brightspaceNonStudents()
    {
        QFETCH(QString, answer);
        QFETCH(int, choicesOpened);
        // No peer is started for this address. The test looks only at the box, the count and
        // whether a client exists.
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"D2L\" URL=\"https://127.0.0.1:1/\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        // The automatic road needs the saved user id and key.
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setD2LUserId(QStringLiteral("id"), 0));
        QVERIFY(config.setD2LUserKey(QStringLiteral("key"), 0));
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        connect(actions->actions.value(33), &QAction::triggered, this, [this] { ++choices; });
        MessageBoxAnswerer boxes({answer});
        sync->displaySyncScoresWindow();
        // Exactly one box, so the single answer given above is enough for both rows.
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.first().contains(QLatin1String("\"non-students\"")));
        QCOMPARE(choices, choicesOpened);
        QCOMPARE(sync->currentClient() != nullptr, choicesOpened == 1);
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSyncScores)
#include "tst_syncscores.moc"
