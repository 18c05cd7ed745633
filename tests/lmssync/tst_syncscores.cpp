// The LMS sync dialog's score road with the Canvas client at the Canvas
// peer: the "Please Note" box, the session choice opened through action 33,
// the upload driven student by student to its end, a refusal shown in the
// transmission report, the section road, and Sync Scores enabled again.

#include "gradebook/model/coursegradebook.h"
#include "lms/canvasintegrator.h"
#include "lmssync/lmslogin.h"
#include "lmssync/synclms.h"
#include "lmssync/transmissionreport.h"
#include "lmssync/uploadsessiondata.h"
#include "lmssyncfixture.h"
#include "polling/actionlist.h"
#include "support/canvaspeer.h"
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

class TestSyncScores : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<Course> course;
    std::unique_ptr<CanvasPeer> peer;
    std::unique_ptr<CourseGradebook> gradebook;
    std::unique_ptr<BallotixVariables> actionVariables;
    std::unique_ptr<ActionList> actions;
    std::unique_ptr<UploadSessionData> upload;
    std::unique_ptr<SyncLMS> sync;
    CloudRequest cloud;
    int choices = 0;
    QString shownWhileUploading;

    QAction *syncScores() const { return actions->actions.value(29); }
    QString detail() const { return sync->form().lblDetailMsg->text(); }

    void writeSetup(bool toSection, const QByteArray &globalExtra = QByteArray())
    {
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"CANVAS\" URL=\"" + peer->lmsUrl().toUtf8() +
                                                      "\" Canvas_UploadScoreToSection=\"" +
                                                      (toSection ? "True" : "False") + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setSsoKey(peer->accessToken, 0));
        WorkingFolder::writeGlobalConfig(globalExtra);
        clsGlobalSettingsXml::resetFirstRead();
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        course->settings->setSelectedSectionMapForLms(QStringLiteral("77"));
    }
    // Plays the instructor's choice in the session selection: these tables,
    // then Upload, from action 33 as the machine runs it.
    void chooseOnUpload(const QMap<int, QStringList> &grades)
    {
        connect(
            actions->actions.value(33), &QAction::triggered, this,
            [this, grades] {
                ++choices;
                syncScores()->setEnabled(false);
                upload->gradeRows = grades;
                upload->pointsRows = {{0, {"10.00", "Week 1", "10.00", "0.00", "1/15/2024"}}};
                emit upload->onStartUploadingScores();
            },
            Qt::QueuedConnection);
    }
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
        connect(&timer, &QTimer::timeout, this, [this] {
            QPushButton *button = sync->form().buttonBox->button(QDialogButtonBox::Cancel);
            if (sync->isVisible() && button->text() == QLatin1String("Close")) {
                saveScreenshot(*sync, QStringLiteral("syncscores-finished"));
                button->click();
            }
        });
        timer.start(5);
    }

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        ca.trustByDefault();
    }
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
        connect(peer.get(), &CanvasPeer::requestHandled, this, [&] {
            if (peer->requests.last().path.contains(QLatin1String("/submissions/")) && ++scores == 2)
                shownWhileUploading = detail();
        });
        QTimer timer;
        closeWhenDone(timer);
        MessageBoxAnswerer boxes;
        sync->displaySyncScoresWindow();
        QTRY_COMPARE(choices, 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            !sync->isVisible() && detail() == QLatin1String("Scores uploaded successfully."), 20000);
        QCOMPARE(sync->windowTitle(), QStringLiteral("Sync Scores"));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(shownWhileUploading, QStringLiteral("Student 1 of 3"));
        int puts = 0;
        for (const CanvasPeerRequest &r : peer->requestsTo("PUT", path))
            puts += r.path.contains(QLatin1String("/submissions/")) ? 1 : 0;
        QCOMPARE(puts, 3);
        QVERIFY(syncScores()->isEnabled());
        QVERIFY(sync->uploadErrorRows().isEmpty());
    }

    // Nothing of the chosen sessions for a student of the course: the
    // dialog ends saying what to do next.
    void noScoresSaysWhatToDo()
    {
        writeSetup(false);
        chooseOnUpload({{0, {"Last Name", "First Name", "Student ID", "Remote ID", "0_Total"}}});
        QString shown;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            QPushButton *button = sync->form().buttonBox->button(QDialogButtonBox::Cancel);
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
            CanvasIntegrator probe(nullptr, AdminWizardConfig(), 0);
            name = probe.fetchSessionName("0_Total", {{0, {"10.00", "Week 1", "10.00", "0.00", "1/15/2024"}}})
                       .toUtf8();
        }
        peer->assignments.insert("12", QJsonArray{QJsonObject{{"id", 41},
                                                              {"name", QString::fromUtf8(name)},
                                                              {"points_possible", 20},
                                                              {"published", true}}});
        bool progressShown = false;
        bool reportShown = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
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
        QTRY_VERIFY(syncScores()->isEnabled());
        QVERIFY(!progressShown);
        QCOMPARE(sync->uploadErrorRows().size(), 1);
        QCOMPARE(sync->transmissionReport()->rows.value(0).value(1),
                 QStringLiteral("Uploaded points possible less than existing points possible in LMS"));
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
        connect(actions->actions.value(33), &QAction::triggered, this, [this] { ++choices; });
        MessageBoxAnswerer boxes({answer});
        sync->displaySyncScoresWindow();
        QCoreApplication::processEvents();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.first().startsWith(
            QLatin1String("Sync Scores||Please Note: For optimum performance")));
        QCOMPARE(choices, choicesOpened);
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
        QTRY_VERIFY_WITH_TIMEOUT(choices == 1 && !sync->isVisible() &&
                                     sync->form().buttonBox->button(QDialogButtonBox::Cancel)->text() ==
                                         QLatin1String("Close"),
                                 20000);
        int uploads = 0;
        for (const PluginRequest &r : site.requests())
            uploads += r.operation == QLatin1String("putGrades") ? 1 : 0;
        QCOMPARE(uploads, refused ? 1 : 3);
        if (refused) {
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
        DialogDriver<LMSLogin> login([](LMSLogin *shown) {
            shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        MessageBoxAnswerer boxes({QStringLiteral("Continue Sync")});
        sync->displaySyncScoresWindow();
        QCOMPARE(login.count, 1);
        QCOMPARE(choices, 0);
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
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.first().contains(QLatin1String("\"non-students\"")));
        QCOMPARE(choices, choicesOpened);
        QCOMPARE(sync->currentClient() != nullptr, choicesOpened == 1);
    }
};

QTEST_MAIN(TestSyncScores)
#include "tst_syncscores.moc"
