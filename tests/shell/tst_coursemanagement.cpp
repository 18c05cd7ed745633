/*
 * Drives the main window's course handling through its buttons, actions and methods, and reads the
 * results back from the course list, the folders on disk and the settings. Where a test needs
 * existing courses, files or a last-course key, it puts them into a MainWindowRig before
 * makeWindow, because the window takes its list and selection from them when it is built. Dialogs
 * and message boxes hold up the click that opens them, so their answers are arranged before it.
 * The rig's counters then show which side effects a step had.
 */
#include "mainwindowfixture.h"
#include "polling/ieventbeaconstarter.h"
#include "shell/startwindow/createcoursedialog.h"
#include "support/testvotesource.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// A cloud source whose course deletion succeeds or fails, as the service's
// answer would.
class CloudDeletion : public TestVoteSource
{
public:
    explicit CloudDeletion(bool fail) : TestVoteSource(Controller::CloudBase, &log), fail(fail) {}
    // The return value and err.bErr come from the same flag, so they cannot contradict each other:
    // with fail true it returns false and sets bErr. The id is noted first, so a refused request
    // is recorded too.
    bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err) override
    {
        asked << courseId;
        err.bErr = fail;
        return !fail;
    }
    QStringList log;
    QStringList asked;
    bool fail;
};

// Types a name into the create-course dialog once it shows, and creates.
void createCourseNamed(MainWindow &window, const QString &name)
{
    // The timer is queued before the click, because the click does not return until the dialog has
    // closed; the zero timeout fires inside the dialog's own event loop. Queued after the click,
    // it would come too late to fill the dialog in. The name is captured by value, the window by
    // reference.
    QTimer::singleShot(0, &window, [&window, name] {
        CreateCourseDialog *dialog = window.createCourseDialog();
        QTRY_VERIFY(dialog->isVisible());
        dialog->nameField()->setText(name);
        dialog->createButton()->click();
    });
    window.createCourseButton()->click();
}

// A class meeting's session file with one question; one remote was lent.
QByteArray meetingFile(bool selfPaced)
{
    // Only spp depends on the argument, so a class meeting and a self-paced session differ in that
    // attribute alone. The scores agree with one another: resp_b holds 1.50, the sum of anspt 1
    // and anypt 0.5, and the one vote, which answers B, has the same scr. Its id and lto are the
    // pair that resume() expects back as a loan, without the leading #.
    return QByteArray("<ssn ssnn=\"\" cdts=\"\" suuid=\"6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b\" perf=\"3\" "
                      "part=\"2\" "
                      "minrep=\"3\" MinPart_S=\"\" spp=\"") +
           (selfPaced ? "true" : "false") +
           "\" akfile=\"\" extra=\"\">\n"
           " <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" sig=\"1\" isspp=\"N\" isap=\"N\" isDel=\"N\" "
           "strt=\"11:02:10\" stp=\"11:03:40\" quuid=\"0b9d2c4e-1111-4a2b-9c3d-0e1f2a3b4c5d\" cans=\"B\" "
           "anspt=\"1\" anypt=\"0.5\" resp_a=\"0||0.50\" resp_b=\"1||1.50\" resp_c=\"0||0.50\" "
           "resp_d=\"0||0.50\" resp_e=\"0||0.50\">\n"
           "  <v id=\"#00000A12\" lto=\"Mary Major\" tscr=\"5\" ans=\"B\" scr=\"1.50\" fanst=\"15.00\" "
           "att=\"1\" fans=\"B\" tm=\"15.00\"/>\n"
           " </p>\n"
           "</ssn>\n";
}

// Notes the course-created beacons with the course open at that moment.
class RecordingBeacons : public IEventBeaconStarter
{
public:
    explicit RecordingBeacons(BallotixSettings *settings) : settings(settings) {}
    // The name is read at the moment of the call, so a beacon sent before the new course was
    // selected would be noted under another name and fail the comparison.
    void courseCreated() override { calls << QStringLiteral("course ") + settings->getCourseName(); }
    void classMeetingOpened() override { calls << QStringLiteral("meeting"); }
    void questionStarted(int, int) override { calls << QStringLiteral("question"); }
    void selfPacedRunStarted() override { calls << QStringLiteral("self-paced"); }
    void demographicQuestionStarted(int, const QList<DemographicsQuestion> &) override
    {
        calls << QStringLiteral("demographic");
    }
    void allDemographicQuestionsStarted(const QList<DemographicsQuestion> &) override
    {
        calls << QStringLiteral("demographics");
    }
    void rollCallStarted() override { calls << QStringLiteral("roll call"); }

    QStringList calls;
    BallotixSettings *settings;
};

// Lists folders only, in case-sensitive name order, which is also the order QStringList::sort()
// gives the expected names in rename().
QStringList folders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each test builds its own rig, so no course, setting or counter carries over to the next test or
// data row. A slot ending in _data fills the table for the slot named without that ending, which
// then runs once per row.
class TestCourseManagement : public QObject
{
    Q_OBJECT

private slots:
    // Each created course starts one beacon once its folder is selected.
    void createdCourseStartsOneBeacon()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        RecordingBeacons beacons(rig.settings.get());
        window.setBeaconStarter(&beacons);
        createCourseNamed(window, QStringLiteral("Zoology"));
        QCOMPARE(beacons.calls, QStringList{"course Zoology"});
        createCourseNamed(window, QStringLiteral("Algebra"));
        // The list is compared as a whole, so a repeated beacon for either course, or one of
        // another kind, would show up as an extra entry.
        QCOMPARE(beacons.calls, (QStringList{"course Zoology", "course Algebra"}));
    }

    // Zoology is created before Algebra, so the two possible orders differ: appending gives
    // Zoology, Algebra, while sorting would give Algebra, Zoology.
    void createdCoursesAppendUnsorted()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QVERIFY(window.isBlankList());

        createCourseNamed(window, QStringLiteral("Zoology"));
        QCOMPARE(rig.rows(), QStringList{QStringLiteral("Zoology")});
        QVERIFY(!window.isBlankList());
        QVERIFY(window.isCourseSelected());
        QVERIFY(window.courseList()->isEnabled());
        QCOMPARE(window.courseList()->currentRow(), 0);
        QCOMPARE(rig.settings->getCurrentCoursePath(),
                 rig.folder.filePath(QStringLiteral("Classes/Zoology")));
        QCOMPARE(rig.appSettings->value(MainWindow::lastCourseKey).toString(), QStringLiteral("Zoology"));
        QVERIFY(window.deleteCourseAction()->isEnabled());
        QVERIFY(shoot(window, QStringLiteral("start-window-first-course")));

        createCourseNamed(window, QStringLiteral("Algebra"));
        QCOMPARE(rig.rows(), (QStringList{QStringLiteral("Zoology"), QStringLiteral("Algebra")}));
        QCOMPARE(window.courseList()->currentRow(), 1);
        QCOMPARE(rig.settings->getCourseName(), QStringLiteral("Algebra"));
        // A creation is no course change: no pause, no service asked.
        QVERIFY(rig.pauses.isEmpty());
        QCOMPARE(rig.zu.calls + rig.nimb.calls, 0);

        // The next start lists them in name order.
        rig.makeWindow();
        // This second window is built on the same rig, so it finds the two folders left by the
        // first and lists them afresh.
        QCOMPARE(rig.rows(), (QStringList{QStringLiteral("Algebra"), QStringLiteral("Zoology")}));
    }

    // The result column holds what safeRename returns: 0 for a completed rename and -2 for a name
    // that is already taken; -1, a move that failed, is covered by caseRenameRollsBack(). A pause
    // is expected only for a really new name, not for a change of letter case or a refused rename.
    void rename_data()
    {
        QTest::addColumn<QStringList>("courses");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("pauses");

        QTest::newRow("letter case only") << QStringList{"biology", "Chem"} << "biology"
                                          << "Biology" << 0 << QStringList{"Biology", "Chem"} << 0;
        // A case-only rename goes through a temporary folder, temp_(1) when that is free. Here a
        // course already has this name, so another one has to be found and the course must still
        // be there afterwards.
        QTest::newRow("case only, temporary name taken")
            << QStringList{"biology", "temp_(1)"} << "biology"
            << "BIOLOGY" << 0 << QStringList{"BIOLOGY", "temp_(1)"} << 0;
        QTest::newRow("new name") << QStringList{"Bio", "Chem"} << "Bio"
                                  << "Botany" << 0 << QStringList{"Botany", "Chem"} << 1;
        QTest::newRow("onto another course") << QStringList{"Bio", "Chem"} << "Bio"
                                             << "Chem" << -2 << QStringList{"Bio", "Chem"} << 0;
        QTest::newRow("onto another course, other case") << QStringList{"Bio", "Chem"} << "Bio"
                                                         << "chem" << -2 << QStringList{"Bio", "Chem"} << 0;
        // Needs a file system that can hold Chem and chem side by side. CHEM differs from chem
        // only in case, but it matches the other course as well, so the rename is refused.
        QTest::newRow("case only beside its twin") << QStringList{"Chem", "chem"} << "chem"
                                                   << "CHEM" << -2 << QStringList{"Chem", "chem"} << 0;
    }

    void rename()
    {
        QFETCH(QStringList, courses);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, result);
        QFETCH(QStringList, after);
        QFETCH(int, pauses);
        MainWindowRig rig;
        rig.makeCourses(courses);
        // The key has to be written before makeWindow, which selects the course it names; the
        // check two lines down confirms that starting point.
        rig.appSettings->setValue(MainWindow::lastCourseKey, from);
        MainWindow &window = rig.makeWindow();
        QCOMPARE(window.courseList()->currentItem()->text(), from);

        QCOMPARE(window.safeRename(from, to), result);
        // The after column is in list order while folders() returns sorted names, so a copy is
        // sorted for the comparison.
        QStringList expected = after;
        expected.sort();
        QCOMPARE(folders(rig.folder.filePath(QStringLiteral("Classes"))), expected);
        QCOMPARE(rig.pauses.size(), pauses);
        if (result != 0) {
            QCOMPARE(rig.settings->getCourseName(), from);
            return;
        }
        // Renaming takes two calls: safeRename moves the folder, then this one brings the list row
        // in line. It follows only a result of 0, or the list would show a name that has no
        // folder.
        QCOMPARE(window.renameCourseInCourseList(from, to), 0);
        QCOMPARE(window.courseList()->currentItem()->text(), to);
        QCOMPARE(rig.settings->getCurrentCoursePath(), rig.folder.filePath(QStringLiteral("Classes/") + to));
        QCOMPARE(rig.appSettings->value(MainWindow::lastCourseKey).toString(), to);
        QStringList listed, cms, instructorRemotes;
        QVERIFY(window.getCoursesInfo(listed, cms, instructorRemotes));
        QVERIFY(listed.contains(to));
        QVERIFY(!listed.contains(from));
    }

    // The folder comes back under its old name when the second step of a
    // case-only rename fails.
    void caseRenameRollsBack()
    {
        MainWindowRig rig;
        rig.makeCourses({"biology"});
        // Opening for writing creates the file, and the temporary QFile closes it at once. The
        // marker later shows that the folder came back with its contents and was not made anew.
        QVERIFY(QFile(rig.sessionData("biology") + "marker").open(QIODevice::WriteOnly));
        MainWindow &window = rig.makeWindow();
        QStringList renames;
        // Takes the place of the real move. Each call is logged before its outcome is decided, so
        // size() is the number of the current call: 1 and 3 go on to QDir::rename, while 2 returns
        // false at once and leaves the disk untouched.
        window.setFolderRename([&renames](const QString &from, const QString &to) {
            renames << QFileInfo(from).fileName() + QStringLiteral(">") + QFileInfo(to).fileName();
            // The move to the new name fails, every other one is real.
            return renames.size() != 2 && QDir().rename(from, to);
        });
        QCOMPARE(window.safeRename(QStringLiteral("biology"), QStringLiteral("Biology")), -1);
        // The trace shows the move to the temporary name, the failed step to Biology and the way
        // back. Without the third move the course would be left as temp_(1).
        QCOMPARE(renames, (QStringList{"biology>temp_(1)", "temp_(1)>Biology", "temp_(1)>biology"}));
        QCOMPARE(folders(rig.folder.filePath(QStringLiteral("Classes"))), QStringList{"biology"});
        QVERIFY(QFile::exists(rig.sessionData("biology") + "marker"));
    }

    void deleteIntoTrash_data()
    {
        QTest::addColumn<QStringList>("courses");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("inTrash");
        QTest::addColumn<QString>("trashName");
        QTest::addColumn<QStringList>("rowsAfter");

        // Chem and Chem_1 are both taken in the trash, so the suffix is counted up to the first
        // free one, Chem_2.
        QTest::newRow("name taken twice in the trash")
            << QStringList{"Bio", "Chem"} << "Chem" << QStringList{"Chem", "Chem_1"} << "Chem_2"
            << QStringList{"Bio"};
        QTest::newRow("markup in the name")
            << QStringList{"<b>Chem", "Zoo"} << "<b>Chem" << QStringList{} << "<b>Chem" << QStringList{"Zoo"};
        QTest::newRow("the only course")
            << QStringList{"Bio"} << "Bio" << QStringList{} << "Bio" << MainWindow::blankListRows();
    }

    void deleteIntoTrash()
    {
        QFETCH(QStringList, courses);
        QFETCH(QString, selected);
        QFETCH(QStringList, inTrash);
        QFETCH(QString, trashName);
        QFETCH(QStringList, rowsAfter);
        MainWindowRig rig;
        rig.makeCourses(courses);
        const QString trash = rig.folder.filePath(QStringLiteral("Resources/DeletedCourses/"));
        for (const QString &name : inTrash)
            QVERIFY(QDir().mkpath(trash + name));
        // An empty file inside the course shows later that the folder was moved with its contents,
        // under the name in trashName.
        QVERIFY(QFile(rig.sessionData(selected) + "RemoteID.csv").open(QIODevice::WriteOnly));
        rig.appSettings->setValue(MainWindow::lastCourseKey, selected);
        MainWindow &window = rig.makeWindow();

        // Set up before the trigger, which waits for its message box; the answer has to be ready
        // by then. The string is the label of the button to press.
        BoxAnswerer boxes({QStringLiteral("Delete Course")});
        window.deleteCourseAction()->trigger();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts.at(0),
                 QStringLiteral("Are you sure you want to delete %1?\nAll student data for this "
                                "course will be deleted if you delete the course.")
                     .arg(selected));
        // The name is shown as typed, never as markup.
        QCOMPARE(boxes.formats.at(0), Qt::PlainText);

        QVERIFY(!QFileInfo::exists(rig.folder.filePath(QStringLiteral("Classes/") + selected)));
        QVERIFY(QFile::exists(trash + trashName + QStringLiteral("/SessionData/RemoteID.csv")));
        QCOMPARE(rig.rows(), rowsAfter);
        // With the only course deleted, the stored key must go too, or the next start would look
        // for a course that is no longer there.
        if (rowsAfter == MainWindow::blankListRows()) {
            QVERIFY(window.isBlankList());
            QVERIFY(!window.isCourseSelected());
            QVERIFY(!window.courseList()->isEnabled());
            QVERIFY(!rig.appSettings->contains(MainWindow::lastCourseKey));
            QVERIFY(!window.deleteCourseAction()->isEnabled());
            QVERIFY(shoot(window, QStringLiteral("start-window-last-course-deleted")));
        } else {
            // The remaining course is selected through a course change.
            QCOMPARE(rig.settings->getCourseName(), rowsAfter.first());
            // In the other rows exactly one course remains, so first() is the one that must now be
            // open and stored.
            QCOMPARE(rig.appSettings->value(MainWindow::lastCourseKey).toString(), rowsAfter.first());
            QCOMPARE(rig.pauses.size(), 1);
        }
    }

    void deleteCancelled()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        BoxAnswerer boxes({QStringLiteral("Cancel")});
        window.deleteCourseAction()->trigger();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(QFileInfo::exists(rig.folder.filePath(QStringLiteral("Classes/Bio"))));
        QCOMPARE(rig.rows(), QStringList{"Bio"});
    }

    // An empty message means that no box may appear. Loans are written as key=value, the form into
    // which resume() turns the restored map.
    void resume_data()
    {
        QTest::addColumn<int>("file"); // 0 none, 1 class meeting, 2 self-paced
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("loans");
        // A missing file does not stop the session: it starts after the message, and the loans are
        // restored once with nothing in them.
        QTest::newRow("no session file")
            << 0 << "Unable to find a Resume session file.\nA new session will be used.\n\n " << true
            << QStringList{};
        QTest::newRow("class meeting") << 1 << "" << true << QStringList{"00000A12=Mary Major"};
        QTest::newRow("self-paced session")
            << 2 << "The last session was a Self-Paced Polling session and cannot be resumed." << false
            << QStringList{};
    }

    void resume()
    {
        QFETCH(int, file);
        QFETCH(QString, message);
        QFETCH(bool, starts);
        QFETCH(QStringList, loans);
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        // The QFile lives only in this block, so its destructor has flushed and closed the file
        // before the window reads it. Kind 0 leaves the course without a file.
        if (file) {
            QFile meeting(rig.sessionData("Bio") + "L1309231102.xml");
            QVERIFY(meeting.open(QIODevice::WriteOnly));
            meeting.write(meetingFile(file == 2));
        }
        MainWindow &window = rig.makeWindow();
        window.setScanStatus(3);
        // The spies are connected before the trigger, since they record only what is emitted
        // afterwards.
        QSignalSpy starting(window.startSessionAction(), &QAction::triggered);
        QSignalSpy clearing(&window, &MainWindow::clearChartRequest);

        BoxAnswerer boxes({});
        window.resumeSessionAction()->trigger();
        QCOMPARE(boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(starting.count(), starts ? 1 : 0);
        QCOMPARE(clearing.count(), starts ? 1 : 0);
        // This counts restore calls, not loans: without a session file it is 1 although the
        // restored map stays empty.
        QCOMPARE(rig.loans.restores, starts ? 1 : 0);
        QStringList restored;
        for (auto it = rig.loans.restored.cbegin(); it != rig.loans.restored.cend(); ++it)
            restored << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(restored, loans);
        if (starts)
            QVERIFY(rig.loans.kept);
        // Only the class meeting leaves a vote session on the stack, one for the single question
        // in its file.
        QCOMPARE(rig.stack->voteSessions.size(), file == 1 ? 1 : 0);
    }

    // Source 0 registers no service, 1 refuses the deletion and 2 accepts it. A refusal keeps the
    // course and its id. An accepted deletion clears the id before the folder reaches the trash,
    // while without a source the folder is moved with its id unchanged.
    void cloudCourseDeletion_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("courseIdAfter");
        QTest::newRow("service unreachable") << 1 << false << "c-42";
        QTest::newRow("service deletes") << 2 << true << "";
        // This build registers no cloud source: nothing is asked.
        QTest::newRow("no cloud source") << 0 << true << "c-42";
    }

    void cloudCourseDeletion()
    {
        QFETCH(int, source);
        QFETCH(bool, deleted);
        QFETCH(QString, courseIdAfter);
        // Outlives the Controller that holds it.
        std::unique_ptr<CloudDeletion> cloud;
        MainWindowRig rig;
        rig.makeCourses({"Bio", "Chem"});
        rig.appSettings->setValue(MainWindow::lastCourseKey, QStringLiteral("Chem"));
        if (source) {
            cloud = std::make_unique<CloudDeletion>(source == 1);
            rig.controller->addBaseInterface(cloud.get());
        }
        MainWindow &window = rig.makeWindow();
        // Set after the window has opened Chem, so the id belongs to that course, and saved
        // because the last check reads it from the moved course file.
        rig.settings->setCourseId(QStringLiteral("c-42"));
        QVERIFY(rig.settings->saveToDisk());

        // The second label is needed only when the service refuses, since another box then reports
        // it.
        BoxAnswerer boxes({QStringLiteral("Delete Course"), QStringLiteral("OK")});
        window.deleteCourseAction()->trigger();
        if (cloud)
            QCOMPARE(cloud->asked, QStringList{"c-42"});
        const QString course = rig.folder.filePath(QStringLiteral("Classes/Chem"));
        const QString trashed = rig.folder.filePath(QStringLiteral("Resources/DeletedCourses/Chem"));
        // The two checks are opposites: the folder must be in exactly one of the two places.
        QCOMPARE(QFileInfo::exists(course), !deleted);
        QCOMPARE(QFileInfo::exists(trashed), deleted);
        if (!deleted) {
            QCOMPARE(boxes.texts.size(), 2);
            QVERIFY(
                boxes.texts.at(1).startsWith(QStringLiteral("The course cannot be deleted from Ballotix")));
            QCOMPARE(rig.settings->getCourseId(), courseIdAfter);
            QCOMPARE(rig.rows(), (QStringList{"Bio", "Chem"}));
        } else {
            QCOMPARE(boxes.texts.size(), 1);
            // The course file went to the trash with the id it had then.
            BallotixSettings trashedSettings(rig.variables.get());
            // A second settings object reads the course file in the trash, as the rig's own
            // settings belong to the remaining course by now.
            trashedSettings.setCurrentCoursePath(trashed);
            QCOMPARE(trashedSettings.getCourseId(), courseIdAfter);
            QCOMPARE(rig.rows(), QStringList{"Bio"});
        }
        QCOMPARE(rig.zu.calls + rig.nimb.calls, 0);
    }
};

QTEST_MAIN(TestCourseManagement)
#include "tst_coursemanagement.moc"
