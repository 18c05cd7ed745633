/*
 * Drives a real MainWindow over a temporary tree of course folders and checks what choosing a
 * course does to the settings, the shared actions, the files on disk and the message boxes. init()
 * builds the objects the window borrows, makeWindow() puts them together and swaps the pause, the
 * registrations and the log converter for recorders, and a test then changes rows and reads back
 * what was recorded. The window makes its first selection inside its constructor, before those
 * recorders are in place, so folders and stored settings must be prepared before makeWindow()
 * runs. Later selections go through the recorders.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/coursemodel.h"
#include "mainwindowfixture.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "shell/startwindow/icourseservicemanager.h"
#include "shell/startwindow/mainwindow.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Its base name is repeated as a literal in the .bak and .xml checks below, so a change here must
// be made there too.
const QString oldLog = QStringLiteral("L2301011010.csv");

} // namespace

// The window keeps raw pointers to most of these members, so they must outlive it. The tests hold
// the window in a local variable, which is gone by the time cleanup() resets them.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // Stands in for the user's settings folder, so that the stored last course comes from the test
    // and not from the account running it.
    std::unique_ptr<QTemporaryDir> userSettingsHome;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<ActionList> actions;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<CourseModel> courseModel;
    std::unique_ptr<QSettings> appSettings;
    ServiceManagerDouble zu;
    ServiceManagerDouble nimb;
    RegistrationsFlag registrations;
    LoansRecorder loans;
    SppWindowDouble spp;
    // Lengths in milliseconds that the window asked to wait. Nothing really waits, and the number
    // of entries shows how many course changes took place.
    QList<int> pauses;
    // File names handed to the converter, in call order.
    QStringList converted;
    // Read at the moment of conversion through the captured this, so a test may set it before or
    // after makeWindow().
    bool converterResult = true;
    QString screenshots;

    // The path is relative, so it works only while the current directory is the one sessionData()
    // builds its absolute paths on.
    void makeCourses(const QStringList &names)
    {
        for (const QString &name : names)
            QVERIFY(QDir().mkpath(QStringLiteral("Classes/") + name + QStringLiteral("/SessionData")));
    }
    // The result ends in a slash, so callers append a bare file name.
    QString sessionData(const QString &course) const
    {
        return folder->filePath(QStringLiteral("Classes/") + course + QStringLiteral("/SessionData/"));
    }

    // Replaces the course model first, so a window from an earlier call must no longer be in use.
    // The hooks below are set after construction: an old log in the course that is selected at the
    // start would meet the built-in converter, which realConversionAtStart() makes use of.
    std::unique_ptr<MainWindow> makeWindow()
    {
        courseModel = std::make_unique<CourseModel>(qApp);
        auto window = std::make_unique<MainWindow>(courseModel.get(), controller.get(), &zu, &nimb,
                                                   settings.get(), &loans, appSettings.get(), nullptr,
                                                   actions.get(), nullptr, variables.get(), nullptr, &spp);
        window->setPause([this](int ms) { pauses << ms; });
        window->setPreviousRegistrations(&registrations);
        // Records the call before looking at the result, so failed attempts are counted too.
        window->setCsvConverter([this](const QString &dir, const QString &file) {
            converted << file;
            if (!converterResult)
                return false;
            // Cuts the four characters of ".csv": "L2301011010.csv" has 15 characters, the first
            // 11 are kept and the output is "L2301011010.xml".
            QFile xml(dir + file.left(file.size() - 4) + QStringLiteral(".xml"));
            return xml.open(QIODevice::WriteOnly) && xml.write("<Session/>\n") > 0;
        });
        return window;
    }

    // The list reports a change only when the row differs from the current one. Tests that need a
    // second selection of a course therefore go to row 0 in between.
    void selectRow(MainWindow &window, int row) { window.courseList()->setCurrentRow(row); }

    // The leading :: is needed, as the plain name would find this member instead of the free
    // function.
    void shoot(QWidget &window, const QString &name) { QVERIFY(::shoot(window, name)); }

private slots:
    void initTestCase()
    {
        // The environment variable wins; without it the pictures go beside the test binary.
        screenshots = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() +
                                                                          QStringLiteral("/screenshots"));
        QVERIFY(QDir().mkpath(screenshots));
    }

    // Runs before each test function and each data row. The order follows the dependencies: the
    // working folder comes before the relative mkpath, the variables before the settings and
    // actions that take them, and the controller last.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        userSettingsHome = std::make_unique<QTemporaryDir>();
        // Must come before the QSettings object is made, because setPath() does not affect objects
        // that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettingsHome->path());
        appSettings = std::make_unique<QSettings>(QStringLiteral("orvelle"), QStringLiteral("ballotix"));
        QDir().mkpath(QStringLiteral("Resources"));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        actions = std::make_unique<ActionList>(variables.get());
        controller = std::make_unique<Controller>(settings.get(), nullptr, new SessionsParameters, nullptr,
                                                  nullptr, actions.get());
        // These recorders are plain members that live through the whole run, so their counts are
        // put back by hand.
        zu.calls = nimb.calls = registrations.clears = 0;
        pauses.clear();
        converted.clear();
        converterResult = true;
    }

    // Takes things down users first: the controller goes before the actions and settings it was
    // given, and those before the variables. appSettings is destroyed before its home folder
    // because QSettings may still write pending changes in its destructor.
    void cleanup()
    {
        controller.reset();
        actions.reset();
        settings.reset();
        variables.reset();
        courseModel.reset();
        appSettings.reset();
        userSettingsHome.reset();
        folder.reset();
    }

    // Without any course the list is filled with seven placeholder rows and disabled, and creating
    // a course is the one button of the three checked here that stays usable.
    void emptyClasses()
    {
        auto window = makeWindow();
        QVERIFY(window->isBlankList());
        QVERIFY(!window->isCourseSelected());
        QListWidget *list = window->courseList();
        QCOMPARE(list->count(), 7);
        // Row 3 is the middle of rows 0 to 6 and carries the hint; the others are empty.
        for (int row = 0; row < 7; ++row)
            QCOMPARE(list->item(row)->text(),
                     row == 3 ? QStringLiteral("Create a new course to begin.") : QString());
        QVERIFY(!list->isEnabled());
        for (QAction *action :
             {window->deleteCourseAction(), window->startSessionAction(), window->resumeSessionAction(),
              window->startSelfPacedAction(), window->openGradebookAction(), window->statisticsAction()})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        // The window also switches entries of the shared ActionList, not just its own menu.
        // courseChange() sees entry 11 enabled again once a course is chosen.
        QVERIFY(!actions->actions.value(11)->isEnabled());
        QVERIFY(!actions->actions.value(4)->isEnabled());
        QVERIFY(!window->deleteCourseButton()->isEnabled());
        QVERIFY(!window->courseSettingsButton()->isEnabled());
        QVERIFY(window->createCourseButton()->isEnabled());
        shoot(*window, QStringLiteral("start-window-empty"));
    }

    // The folders appear as Bio, Chem and Zoo in rows 0, 1 and 2, so only a stored name that
    // matches gives row 1.
    void initialRow_data()
    {
        QTest::addColumn<QVariant>("lastCourseUsed");
        QTest::addColumn<int>("row");
        QTest::newRow("exact name") << QVariant(QStringLiteral("Chem")) << 1;
        // The comparison respects case: "chem" does not find Chem and the choice falls back to the
        // first row.
        QTest::newRow("other case") << QVariant(QStringLiteral("chem")) << 0;
        QTest::newRow("no such folder") << QVariant(QStringLiteral("Physics")) << 0;
        QTest::newRow("not set") << QVariant() << 0;
    }

    void initialRow()
    {
        QFETCH(QVariant, lastCourseUsed);
        QFETCH(int, row);
        makeCourses({"Bio", "Chem", "Zoo"});
        // An invalid QVariant leaves the key out of the settings altogether, which is the "not
        // set" row.
        if (lastCourseUsed.isValid())
            appSettings->setValue(MainWindow::lastCourseKey, lastCourseUsed);
        auto window = makeWindow();
        QCOMPARE(window->courseList()->currentRow(), row);
        // Takes the name from the row really selected, so the path and Options.csv checks hold for
        // the fallback rows as well.
        const QString name = window->courseList()->item(row)->text();
        QCOMPARE(settings->getCurrentCoursePath(), folder->filePath(QStringLiteral("Classes/") + name));
        QVERIFY(readFile(QStringLiteral("Classes/Options.csv")).contains(name.toUtf8()));
        QVERIFY(window->isCourseSelected());
        QVERIFY(window->courseList()->isEnabled());
        // Building the window is no course change.
        QVERIFY(pauses.isEmpty());
        if (row == 1)
            shoot(*window, QStringLiteral("start-window-courses"));
    }

    // One selection must reach four places: the course settings, the stored last course,
    // Options.csv and the recorders for the pause and the registrations.
    void courseChange()
    {
        makeCourses({"Bio", "Chem"});
        auto window = makeWindow();
        QCOMPARE(window->courseList()->currentRow(), 0);

        selectRow(*window, 1);
        QCOMPARE(settings->getCurrentCoursePath(), folder->filePath(QStringLiteral("Classes/Chem")));
        QCOMPARE(settings->getCourseName(), QStringLiteral("Chem"));
        QCOMPARE(appSettings->value(MainWindow::lastCourseKey).toString(), QStringLiteral("Chem"));
        QVERIFY(readFile(QStringLiteral("Classes/Options.csv")).contains("Chem"));
        QCOMPARE(pauses, QList<int>{MainWindow::courseChangePause});
        QCOMPARE(registrations.clears, 1);
        // The list must not stay blocked and the override cursor must be gone after a change, or
        // later selections would go unnoticed and the busy cursor would remain.
        QVERIFY(!window->courseList()->signalsBlocked());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(actions->actions.value(11)->isEnabled());
        QVERIFY(window->selfPacedMenu()->isEnabled());

        // The same row again does nothing.
        selectRow(*window, 1);
        // Calls the slot directly with equal items, because setCurrentRow() on the current row
        // emits nothing and would not reach the slot's own check.
        window->courseChanged(window->courseList()->item(1), window->courseList()->item(1));
        QCOMPARE(pauses.size(), 1);

        selectRow(*window, 0);
        QCOMPARE(settings->getCourseName(), QStringLiteral("Bio"));
        QCOMPARE(pauses.size(), 2);
        // No web or cloud service is asked anything in this build.
        QCOMPARE(zu.calls, 0);
        QCOMPARE(nimb.calls, 0);
    }

    // Of the three values tried, only 3 enables the session actions; 2 is refused just as 0 is.
    void scanStatus_data()
    {
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("3: base ready") << 3u << true;
        QTest::newRow("0: no base") << 0u << false;
        QTest::newRow("2: not yet ready") << 2u << false;
    }

    void scanStatus()
    {
        QFETCH(unsigned, status);
        QFETCH(bool, enabled);
        makeCourses({"Bio", "Chem"});
        auto window = makeWindow();
        // setProperty() returns true only for a property declared on the class, so this also
        // catches a renamed or missing one. The value is set before the selection, after which the
        // actions are read.
        QVERIFY(window->setProperty("scanStatus", status));
        selectRow(*window, 1);
        QCOMPARE(window->startSessionAction()->isEnabled(), enabled);
        QCOMPARE(window->resumeSessionAction()->isEnabled(), enabled);
        QCOMPARE(window->startSelfPacedAction()->isEnabled(), enabled);
        // The gradebook and deleting a course do not depend on the scan status.
        QVERIFY(window->openGradebookAction()->isEnabled());
        QVERIFY(window->deleteCourseAction()->isEnabled());
    }

    void conversionDeclinedThenConverted_data()
    {
        QTest::addColumn<QString>("course");
        QTest::newRow("plain course") << "Chem";
        // Here ".csv" also occurs in the folder part of the path. Renaming the log must change the
        // file's ending only, which the isDir() check further down confirms.
        QTest::newRow("course folder named x.csv") << "x.csv";
    }

    void conversionDeclinedThenConverted()
    {
        QFETCH(QString, course);
        makeCourses({"Bio", course});
        writeFile(sessionData(course) + oldLog, "old log\r\n");
        auto window = makeWindow();
        {
            // Must exist before the selection, since the boxes are opened and answered inside
            // selectRow(). The block ends it before the next answerer with other answers is made.
            BoxAnswerer boxes({QStringLiteral("Stop and Close")});
            selectRow(*window, 1);
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY(boxes.texts.at(0).startsWith(QStringLiteral("You are using data from an older version")));
        }
        QVERIFY(converted.isEmpty());
        QCOMPARE(readFile(sessionData(course) + oldLog), QByteArray("old log\r\n"));
        // Declining leaves the log as it was but does not undo the selection.
        QVERIFY(window->isCourseSelected());

        // Leaves the course and returns to it, as the same row again would not ask anew.
        selectRow(*window, 0);
        BoxAnswerer boxes({QStringLiteral("Convert Files"), QStringLiteral("OK")});
        selectRow(*window, 1);
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.at(1), QStringLiteral("Your data has been converted successfully."));
        QCOMPARE(converted, QStringList{oldLog});
        QVERIFY(!QFile::exists(sessionData(course) + oldLog));
        // The log is renamed, not rewritten: the .bak file has the old bytes and the .csv name is
        // free.
        QCOMPARE(readFile(sessionData(course) + "L2301011010.bak"), QByteArray("old log\r\n"));
        QVERIFY(QFile::exists(sessionData(course) + "L2301011010.xml"));
        QVERIFY(QFileInfo(folder->filePath(QStringLiteral("Classes/") + course)).isDir());

        // Converted once: no question at the next selection.
        selectRow(*window, 0);
        selectRow(*window, 1);
        QCOMPARE(boxes.texts.size(), 2);
    }

    // The real conversion, as at a start with an old log in the last course.
    void realConversionAtStart()
    {
        // Bio is the only course and no last course is stored, so the constructor selects it.
        makeCourses({"Bio"});
        // Quoted fields hold commas, as in "Bio, Monday" and "Smith, Jo", so the converter has to
        // respect the quotes when it splits a line.
        const QByteArray log =
            "Scoring,Performance = 1,Participation = 1,Min Reply = 1,Min Correct = 0,\"Bio, Monday\"\n"
            "Question, , , \"Question 1|MC|0\", Score, Final Answer Time, Number of Attempts, First "
            "Response, "
            "Time, \n"
            "Start Time, , , 11:02:00, , , , , ,\n"
            "Stop Time, , ,11:03:00, , , , , ,\n"
            "Correct Answer, , ,B, , , , , ,\n"
            "\n"
            "Response A, , ,1, , , , , ,\n"
            "Response B, , ,1, , , , , ,\n"
            "#0A1B2C3D,\"Smith, Jo\", 1,B,1.00,3.50,2,A,1.25,\n"
            "#00000B22,\"\", 1,A,0.00,1.00,1,A,1.00,\n";
        writeFile(sessionData("Bio") + "L1309231102.csv", log);
        courseModel = std::make_unique<CourseModel>(qApp);
        BoxAnswerer boxes({QStringLiteral("Convert Files"), QStringLiteral("OK")});
        // Built without makeWindow(), so no converter double is set. Both boxes appear during this
        // constructor, which is why the answerer is declared above it.
        MainWindow window(courseModel.get(), controller.get(), &zu, &nimb, settings.get(), &loans,
                          appSettings.get(), nullptr, actions.get(), nullptr, variables.get(), nullptr, &spp);
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.at(1), QStringLiteral("Your data has been converted successfully."));
        QCOMPARE(readFile(sessionData("Bio") + "L1309231102.bak"), log);
        QVERIFY(!QFile::exists(sessionData("Bio") + "L1309231102.csv"));
        QVERIFY(readFile(sessionData("Bio") + "L1309231102.xml").contains("Question 1"));
    }

    // A .bak file of the same base name marks the log as dealt with: no question, no conversion,
    // and the .csv stays.
    void existingBakSkipsTheLog()
    {
        makeCourses({"Bio", "Chem"});
        writeFile(sessionData("Chem") + oldLog, "old log\r\n");
        writeFile(sessionData("Chem") + "L2301011010.bak", "converted before\r\n");
        auto window = makeWindow();
        BoxAnswerer boxes({});
        selectRow(*window, 1);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(converted.isEmpty());
        QCOMPARE(readFile(sessionData("Chem") + oldLog), QByteArray("old log\r\n"));
    }

    void failedConversionRenamesNothing()
    {
        makeCourses({"Bio", "Chem"});
        writeFile(sessionData("Chem") + oldLog, "old log\r\n");
        // A second log shows whether the loop goes on after a failure.
        writeFile(sessionData("Chem") + "L2302021010.csv", "second\r\n");
        converterResult = false;
        auto window = makeWindow();
        BoxAnswerer boxes({QStringLiteral("Convert Files"), QStringLiteral("OK")});
        selectRow(*window, 1);
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.at(1).startsWith(QStringLiteral("Your data conversion was not successful.")));
        QVERIFY(boxes.texts.at(1).contains(QStringLiteral("<a href='https://www.orvelle.example'>")));
        // The first failure stops the loop.
        QCOMPARE(converted.size(), 1);
        QVERIFY(QFile::exists(sessionData("Chem") + oldLog));
        QVERIFY(QFile::exists(sessionData("Chem") + "L2302021010.csv"));
    }

    // Conversion and renaming are reported separately: the message still opens with success and
    // then names the file that kept its old name.
    void failedRenameIsReported()
    {
        makeCourses({"Bio", "Chem"});
        writeFile(sessionData("Chem") + oldLog, "old log\r\n");
        auto window = makeWindow();
        BoxAnswerer boxes({QStringLiteral("Convert Files"), QStringLiteral("OK")});
        // Replaces the usual double, which would have to write an .xml file into the folder that
        // is about to become read-only and would fail there instead of at the renaming.
        window->setCsvConverter([this](const QString &, const QString &file) {
            converted << file;
            return true;
        });
        {
            // The block limits the read-only state to the selection, so the checks and cleanup()
            // run after it.
            ReadOnlyFolder readOnly(sessionData("Chem"), {folder->path(), folder->filePath("Classes"),
                                                          folder->filePath("Classes/Chem")});
            selectRow(*window, 1);
        }
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.at(1).startsWith(QStringLiteral("Your data has been converted successfully.")));
        QVERIFY(boxes.texts.at(1).contains(QStringLiteral("could not be renamed")));
        QVERIFY(boxes.texts.at(1).contains(oldLog));
        QVERIFY(QFile::exists(sessionData("Chem") + oldLog));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
