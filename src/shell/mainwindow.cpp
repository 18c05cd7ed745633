/*
 * Builds the start window and keeps its course selection in step with the settings, the controller
 * and the buttons. The constructor fills the list and picks a course before it connects the list's
 * signal; later picks arrive through courseChanged, which stores the course path, updates the
 * controls and then asks the web or the cloud service about the course. Both routes end in
 * applyCourseSelected, which decides what is enabled from scanStatus, webCourse, cloudReady and
 * cloudCourse. It also calls offerConversion, which looks for old logs under the stored path, so
 * that path must be set first.
 */
#include "shell/mainwindow.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/buildswitches.h"
#include "core/clsglobalsettingsxml.h"
#include "core/coursemodel.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "engine/vote/webservercourse.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/toolbar/idesignstyle.h"
#include "sessions/csvprocessingthread.h"
#include "shell/createcoursedialog.h"
#include "shell/icourseservicemanager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplashScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString sessionDataFolder = QStringLiteral("SessionData");

// Keys into the action list. An ID may have no action there, so each lookup is checked for null
// before use.
enum ActionIds { ShowChartAction = 2, LoanClickerAction = 4, CourseSettingsAction = 11 };

} // namespace

MainWindow::MainWindow(CourseModel *courseModel, Controller *controller, ICourseServiceManager *zuManager,
                       ICourseServiceManager *nimbManager, BallotixSettings *settings, QSettings *appSettings,
                       ActionList *actions, IDesignStyle *design, BallotixVariables *variables,
                       QSplashScreen *splash, QWidget *parent)
    : QMainWindow(parent), courseModel(courseModel), controller(controller), zuManager(zuManager),
      nimbManager(nimbManager), settings(settings), appSettings(appSettings), actions(actions),
      design(design), variables(variables), splash(splash),
      pause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
    // Made for the conversion and never started.
    csvConverter = [this](const QString &folder, const QString &fileName) {
        // A direct call, so the conversion runs on the caller's thread and its result is known
        // before the local object is destroyed.
        CsvProcessingThread converter(this);
        return converter.convertCsvToXml(folder + fileName);
    };
    classesDir = courseModel->getClassesDir();
    createDialog = new CreateCourseDialog(&classesDir, this);

    // Adds the wanted hints and then masks out the maximize button, which would be of no use in a
    // window whose size is fixed below.
    setWindowFlags(
        (windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) &
        ~Qt::WindowMaximizeButtonHint);
    buildInterface();
    if (!BuildSwitches::webAndCloudSources) {
        webIndicatorLabel->hide();
        webIndicatorButton->hide();
    }
    // The product name itself serves as the translation key at run time; without a matching entry
    // tr() returns it unchanged.
    setWindowTitle(tr(qPrintable(variables->productName)) + QLatin1Char(' ') + variables->versionFull);
    if (design)
        setStyleSheet(design->getMainWindowStyleSheet());

    if (QAction *chart = actions->actions.value(ShowChartAction))
        chart->setEnabled(false);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();
    startSession->setEnabled(false);
    resumeSession->setEnabled(false);
    startSelfPaced->setEnabled(false);

    // Each subfolder is a course, and the list rows are added in this same order, so an index into
    // courseNames is also a row number.
    courseNames = classesDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    courses->setAlternatingRowColors(true);
    if (!courseNames.isEmpty()) {
        blankList = false;
        courses->setEnabled(true);
        courses->addItems(courseNames);
        // Must come before setCourseSelected, which searches for old logs under the course path
        // that this call stores.
        selectInitialCourse();
    } else {
        blankList = true;
    }
    // With courses present this can already open the conversion question while the window is being
    // constructed. Without courses it replaces the list with the blank rows.
    setCourseSelected(!courseNames.isEmpty());

    // Connected only now, so the initial selection does not run courseChanged with its wait cursor
    // and two-second pause. qOverload picks the item version, because courseChanged also has a
    // string version.
    connect(courses, &QListWidget::currentItemChanged, this,
            qOverload<QListWidgetItem *, QListWidgetItem *>(&MainWindow::courseChanged));

    if (settings->getMobileTab()) {
        BXDEBUG << "BeforeLoadData";
        if (!clsGlobalSettingsXml::getNimbEnabled()) {
            // The services are reached only when their sources exist.
            if (BuildSwitches::webAndCloudSources && zuManager)
                zuManager->loadData();
            // Checked for the log line only; the result does not influence the refresh. The path
            // is relative to the working directory.
            const bool configReadable = QFile(QStringLiteral("Resources/Web_Voting_Config.xml")).exists();
            writeLogDump(QtDebugMsg,
                         QStringLiteral("web course enabled=%1, web voting configuration readable=%2")
                             .arg(webCourse ? 1 : 0)
                             .arg(configReadable ? 1 : 0));
            webRefresh();
        } else {
            cloudRefresh();
        }
    } else {
        updateNimbEnabledIndicator(false);
    }

    setFixedSize(width(), height() + 21);
    // Visibility is separate from the enabled state, so applyCourseSelected enabling this action
    // later does not bring it back into the menu.
    statistics->setVisible(false);
    startSession->setProperty("focus", true);
}

MainWindow::~MainWindow() = default;

// The hint is the fourth of the seven rows, with three empty ones above and three below.
QStringList MainWindow::blankListRows()
{
    return {QString(), QString(), QString(), tr("Create a new course to begin."),
            QString(), QString(), QString()};
}

// An empty function is accepted: offerConversion then converts nothing and reports a failure.
void MainWindow::setCsvConverter(CsvConverter converter)
{
    csvConverter = std::move(converter);
}

// The function must not be empty, because courseChanged calls it without a check and an empty
// std::function throws. It runs on the GUI thread while the list's signals are blocked.
void MainWindow::setPause(Pause value)
{
    pause = std::move(value);
}

// The object is not owned and is never deleted here, so it must stay alive as long as courses can
// be changed. Null turns the call in courseChanged off.
void MainWindow::setPreviousRegistrations(IPreviousRegistrations *registrations)
{
    previousRegistrations = registrations;
}

// Runs once, from the constructor, before anything else touches the widgets or actions. The
// actions are created before the buttons and menus that show them.
void MainWindow::buildInterface()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    courses = new QListWidget(central);
    courses->setObjectName(QStringLiteral("courseList"));
    column->addWidget(courses);

    auto *courseButtons = new QHBoxLayout;
    createButton = new QPushButton(QStringLiteral("+"), central);
    createButton->setObjectName(QStringLiteral("createCourseButton"));
    deleteButton = new QPushButton(central);
    deleteButton->setObjectName(QStringLiteral("deleteCourseButton"));
    courseSettingsButtonWidget = new QPushButton(central);
    courseSettingsButtonWidget->setObjectName(QStringLiteral("courseSettingsButton"));
    courseButtons->addWidget(createButton);
    courseButtons->addWidget(deleteButton);
    courseButtons->addWidget(courseSettingsButtonWidget);
    column->addLayout(courseButtons);

    deleteCourse = new QAction(tr("Delete course"), this);
    startSession = new QAction(tr("Start New Session"), this);
    resumeSession = new QAction(tr("Resume Session"), this);
    startSelfPaced = new QAction(tr("Start Self-Paced Session"), this);
    openGradebook = new QAction(tr("Open Gradebook"), this);
    statistics = new QAction(tr("Statistics"), this);

    auto *sessionButtons = new QHBoxLayout;
    for (QAction *action : {startSession, resumeSession}) {
        auto *button = new QPushButton(action->text(), central);
        // The action holds the state and the button mirrors it: disabling startSession emits
        // changed, which greys the button, and a click on the button triggers the action. Code
        // elsewhere therefore needs to set the action only.
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        sessionButtons->addWidget(button);
    }
    column->addLayout(sessionButtons);

    auto *indicators = new QHBoxLayout;
    baseIndicatorLabel = new QLabel(tr("Base"), central);
    baseIndicatorButton = new QPushButton(central);
    webIndicatorLabel = new QLabel(tr("Web"), central);
    webIndicatorButton = new QPushButton(central);
    indicators->addWidget(baseIndicatorLabel);
    indicators->addWidget(baseIndicatorButton);
    indicators->addWidget(webIndicatorLabel);
    indicators->addWidget(webIndicatorButton);
    column->addLayout(indicators);
    setCentralWidget(central);

    QMenu *courseMenu = menuBar()->addMenu(tr("Course"));
    courseMenu->addAction(deleteCourse);
    // The menu merely shows this action; it does not take ownership of it from the action list.
    if (QAction *courseSettings = actions->actions.value(CourseSettingsAction))
        courseMenu->addAction(courseSettings);
    QMenu *sessionMenu = menuBar()->addMenu(tr("Session"));
    sessionMenu->addAction(startSession);
    sessionMenu->addAction(resumeSession);
    sessionMenu->addAction(openGradebook);
    sessionMenu->addAction(statistics);
    selfPaced = menuBar()->addMenu(tr("Self-Paced"));
    selfPaced->addAction(startSelfPaced);
}

// Joins with a forward slash, which Qt accepts on every platform: "Biology" under "/data/Classes"
// gives "/data/Classes/Biology". Whether the folder exists is not checked.
QString MainWindow::coursePath(const QString &name) const
{
    return classesDir.absolutePath() + QLatin1Char('/') + name;
}

// Picks the course used last if its folder is still listed, otherwise the first one. The list must
// not be empty, since the fallback reads entry 0. As the list's signal is not connected yet,
// currentItem, the options and the course path are all set by hand.
void MainWindow::selectInitialCourse()
{
    if (appSettings && appSettings->contains(lastCourseKey)) {
        const QString last = appSettings->value(lastCourseKey, QString()).toString();
        options.setSelectedClass(QStringLiteral("./"), last);
        // An exact match only: another letter case is another folder here.
        const int row = last.isEmpty() ? -1 : courseNames.indexOf(last);
        // With the courses A, B and C and "B" stored, the row is 1. An empty or vanished name
        // gives -1 and falls through to the first course, which also overwrites the class set in
        // the options above.
        if (row >= 0) {
            courses->setCurrentRow(row);
            currentItem = courses->item(row);
            settings->setCurrentCoursePath(coursePath(last));
            return;
        }
    }
    courses->setCurrentRow(0);
    currentItem = courses->item(0);
    options.setSelectedClass(QStringLiteral("./"), courseNames.at(0));
    settings->setCurrentCoursePath(coursePath(courseNames.at(0)));
}

void MainWindow::courseChanged(QListWidgetItem *current, QListWidgetItem *)
{
    // The current item is null when the list has none. The comparison with currentItem keeps a
    // repeated signal for the same row from running the whole change again.
    if (!current || current == currentItem)
        return;
    courseChanged(current->text());
    currentItem = current;
}

// Makes the named course the current one, blocking the GUI thread until it is done. The course
// settings and the self-paced menu stay locked from the first steps to the last, and an empty name
// changes nothing.
void MainWindow::courseChanged(const QString &name)
{
    if (suppressCourseChange || name.isEmpty())
        return;
    QAction *courseSettings = actions->actions.value(CourseSettingsAction);
    if (courseSettings)
        courseSettings->setEnabled(false);
    selfPaced->setEnabled(false);
    courseSettingsButtonWidget->setText(QString());
    // Override cursors form a stack, so each one set needs its restore below; a return added in
    // between would leave the wait cursor on and the list's signals blocked.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    courses->blockSignals(true);
    BXDEBUG << "Course selected:" << name;

    // Stored before the controls are updated, because offerConversion reads the path back from the
    // settings to find this course's logs.
    settings->setCurrentCoursePath(coursePath(name));
    if (appSettings)
        appSettings->setValue(lastCourseKey, name);
    options.setSelectedClass(QStringLiteral("./"), name);
    // This variant leaves the course settings and the self-paced menu alone; they are released
    // further down, after the pause.
    setCourseSelectedForCourseChangedPhase1(true);

    if (clsGlobalSettingsXml::getNimbEnabled()) {
        if (settings->getMobileTab())
            cloudRefresh();
    } else {
        if (BuildSwitches::webAndCloudSources && zuManager)
            zuManager->loadDataForOneCourse();
        webRefresh();
    }

    pause(courseChangePause);

    courses->blockSignals(false);
    QGuiApplication::restoreOverrideCursor();
    courseSelected = true;
    if (courseSettings)
        courseSettings->setEnabled(true);
    selfPaced->setEnabled(true);
    courseSettingsButtonWidget->setText(QString());
    courseSettingsButtonWidget->setEnabled(true);
    // Comes last, once the new course is in place. The initial selection at start-up does not pass
    // through here.
    if (previousRegistrations)
        previousRegistrations->clearPreviousRegistrationsFlag();
}

void MainWindow::setCourseSelected(bool selected)
{
    applyCourseSelected(selected, true);
}

void MainWindow::setCourseSelectedForCourseChangedPhase1(bool selected)
{
    applyCourseSelected(selected, false);
}

// Switches every course-dependent control for a selected or a missing course. With
// touchCourseSettings false, the self-paced menu and the course settings controls are left as they
// are, for courseChanged to release later.
void MainWindow::applyCourseSelected(bool selected, bool touchCourseSettings)
{
    BXDEBUG << "setCourseSelected" << selected << scanStatus << (scanStatus == 3);
    courseSelected = selected;
    QAction *courseSettings = actions->actions.value(CourseSettingsAction);
    QAction *loanClicker = actions->actions.value(LoanClickerAction);
    if (!selected) {
        courses->setEnabled(false);
        if (touchCourseSettings) {
            selfPaced->setEnabled(false);
            if (courseSettings)
                courseSettings->setEnabled(false);
        }
        {
            // Clearing the list changes its current item; the blocker keeps that, and the adding
            // of the blank rows, from reaching courseChanged as a selection.
            const QSignalBlocker quiet(courses);
            courses->clear();
            courses->addItems(blankRows);
        }
        // clear() has deleted the items, so the old pointer must not be kept for the comparison in
        // courseChanged.
        currentItem = nullptr;
        if (loanClicker)
            loanClicker->setEnabled(false);
        for (QAction *action :
             {deleteCourse, startSession, resumeSession, startSelfPaced, openGradebook, statistics})
            action->setEnabled(false);
        deleteButton->setText(QString());
        deleteButton->setEnabled(false);
        if (touchCourseSettings) {
            courseSettingsButtonWidget->setText(QString());
            courseSettingsButtonWidget->setEnabled(false);
        }
        baseIndicatorLabel->hide();
        baseIndicatorButton->hide();
        if (BuildSwitches::webAndCloudSources) {
            webIndicatorLabel->hide();
            webIndicatorButton->hide();
        }
        return;
    }
    // May open a modal question, in which case the controls below are enabled only after it has
    // been answered.
    if (!settings->getCurrentCoursePath().isEmpty())
        offerConversion();
    if (touchCourseSettings) {
        if (courseSettings)
            courseSettings->setEnabled(true);
        selfPaced->setEnabled(true);
    }
    if (loanClicker)
        loanClicker->setEnabled(true);
    deleteCourse->setEnabled(true);
    // One source is enough, but the cloud needs both of its flags. With scanStatus 0 and webCourse
    // true, sessions can be started and resumed, yet self-paced stays off because it requires
    // scanStatus 3 itself. setScanStatus only stores its value, so a new status counts from the
    // next call of this method.
    const bool canStart = scanStatus == 3 || webCourse || (cloudReady && cloudCourse);
    startSession->setEnabled(canStart);
    resumeSession->setEnabled(canStart);
    startSelfPaced->setEnabled(canStart && scanStatus == 3);
    openGradebook->setEnabled(true);
    statistics->setEnabled(true);
    deleteButton->setText(QString());
    deleteButton->setEnabled(true);
    if (touchCourseSettings) {
        courseSettingsButtonWidget->setText(QString());
        courseSettingsButtonWidget->setEnabled(true);
    }
    baseIndicatorLabel->show();
    baseIndicatorButton->show();
    // In a build without these sources the constructor has hidden the indicator, and it must not
    // be shown again here.
    if (BuildSwitches::webAndCloudSources) {
        webIndicatorLabel->show();
        webIndicatorButton->show();
    }
}

// Without a controller the course counts as not enabled. Only the yes or no is kept, in webCourse;
// the course list and the details are dropped.
void MainWindow::webRefresh()
{
    // Answers at once while no web source is registered.
    QList<WebServerCourse> found;
    QStringList details;
    const bool enabled = controller ? controller->askListCourses(found, details, false) : false;
    webCourse = enabled;
    if (controller)
        controller->setZuEnabled(enabled);
    updateZuEnabledIndicator(enabled);
}

void MainWindow::cloudRefresh()
{
    QList<WebServerCourse> found;
    QStringList details;
    const bool enabled = controller ? controller->askListNimbCourses(found, details, false) : false;
    cloudCourse = enabled;
    // Set on the first success and not reset afterwards, while cloudCourse follows each answer.
    // After a success and then a failure cloudReady is still true, but cloudCourse is false, so
    // the cloud no longer allows a session.
    if (enabled)
        cloudReady = true;
    if (controller)
        controller->setNimbEnabled(enabled);
    updateNimbEnabledIndicator(enabled);
}

void MainWindow::updateZuEnabledIndicator(bool enabled)
{
    webIndicatorButton->setEnabled(enabled);
}

// Drives the same button as updateZuEnabledIndicator, so the later of the two calls decides its
// state.
void MainWindow::updateNimbEnabledIndicator(bool enabled)
{
    webIndicatorButton->setEnabled(enabled);
}

// Looks for unconverted logs of the current course, asks the user, converts them and then renames
// them to ".bak". Renaming waits until all have been converted, so after a failure every file
// keeps its name and is offered again at the next selection.
void MainWindow::offerConversion()
{
    const QString folder =
        settings->getCurrentCoursePath() + QLatin1Char('/') + sessionDataFolder + QLatin1Char('/');
    const QDir dir(folder);
    QStringList logs;
    // Matches names such as "L0105.csv" but not "l0105.csv", newest first. A missing folder gives
    // an empty list, which ends the method without a question.
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("L*.csv")}, QDir::Files | QDir::CaseSensitive, QDir::Time)) {
        // A log whose ".bak" exists was converted before; only its rename failed.
        const QString name = info.fileName();
        // Dropping four characters removes ".csv": "L0105.csv" is checked as "L0105.bak".
        if (QFileInfo::exists(folder + name.left(name.size() - 4) + QLatin1String(".bak"))) {
            BXDEBUG << "skipping converted session log" << name;
            continue;
        }
        logs << name;
    }
    if (logs.isEmpty())
        return;

    QMessageBox box;
    if (splash) {
        QPointer<QSplashScreen> closing(splash);
        QPointer<QMessageBox> shown(&box);
        // The zero timer fires once the box's event loop is running, so finish() gets a box that
        // is being shown and the splash screen does not cover the question. Using the box as
        // context cancels the call if the box is gone, and the QPointers become null if either
        // object is destroyed first.
        QTimer::singleShot(0, &box, [closing, shown] {
            if (closing && shown)
                closing->finish(shown);
        });
    }
    box.setWindowTitle(tr(qPrintable(variables->productName)) + QLatin1Char(' ') + variables->versionFull);
    box.setIcon(QMessageBox::Question);
    box.setText(
        tr("You are using data from an older version of Ballotix. Ballotix needs to format this data from "
           "CSV to XML.") +
        tr("\n\nIf you do not have a copy of your CSV data files, it is advised you click \"Stop and Close\" "
           "below and ") +
        tr("save a copy of your data files for use in older versions of Ballotix.") +
        tr("\n\nTo proceed, click \"Convert Files\" to convert your data files for use with the latest "
           "version of Ballotix."));
    QPushButton *convert = box.addButton(tr("Convert Files"), QMessageBox::AcceptRole);
    QPushButton *stop = box.addButton(tr("Stop and Close"), QMessageBox::RejectRole);
    ModalBox::exec(&box);
    // Closing the box in any other way also counts as declining. The files stay untouched, so the
    // question returns the next time the course is selected.
    if (box.clickedButton() != convert) {
        BXDEBUG << "session log conversion declined";
        return;
    }

    // Starts out false when no converter is set, and the loop stops at the first failure. If the
    // second of three logs fails, the third is not tried and none is renamed, so the first is
    // converted again next time.
    bool converted = static_cast<bool>(csvConverter);
    for (const QString &name : qAsConst(logs)) {
        if (!converted)
            break;
        converted = csvConverter(folder, name);
        if (!converted)
            BXWARNING << "session log conversion failed:" << name;
    }

    QString result;
    if (converted) {
        QStringList notRenamed;
        for (const QString &name : qAsConst(logs)) {
            // Only the suffix changes: a folder may itself be named "x.csv".
            const QString bak = folder + name.left(name.size() - 4) + QLatin1String(".bak");
            // A failed rename does not turn the conversion into a failure; the name is collected
            // and shown to the user below the success message.
            if (!QFile::rename(folder + name, bak)) {
                BXWARNING << "cannot rename converted session log" << name;
                notRenamed << name;
            }
        }
        result = tr("Your data has been converted successfully.");
        if (!notRenamed.isEmpty())
            result += tr("\n\nThese converted files could not be renamed to \".bak\": %1")
                          .arg(notRenamed.join(QLatin1String(", ")));
    } else {
        result =
            tr("Your data conversion was not successful. Please try again. If you are still experiencing "
               "difficulty, please visit ") +
            QStringLiteral("<a href='%1'>%2</a>").arg(variables->webSiteUrl, variables->webSiteHost) +
            tr(" for assistance.");
    }
    box.setText(result);
    box.setIcon(QMessageBox::Information);
    // The same box is reused for the result, so it needs its own button before the two old ones
    // go. removeButton only detaches a button without deleting it, hence the explicit deletes;
    // neither pointer is used after that.
    box.addButton(QMessageBox::Ok);
    box.removeButton(convert);
    box.removeButton(stop);
    delete convert;
    delete stop;
    ModalBox::exec(&box);
}
