/*
 * Runs the start window: it lists the course folders, keeps the chosen course in step with the
 * settings and the stored last course, and switches the session actions by the state of the base,
 * web and cloud sources. A choice in the list reaches courseChanged, which remembers the course,
 * offers to convert old session logs and refreshes the web or cloud state. Creating, renaming and
 * deleting edit the list under suppressCourseChange and then do these steps themselves. The flags
 * courseSelected, scanStatus, remotesEnabled, webCourse, cloudReady and cloudCourse are shared by
 * the methods that enable actions.
 */
#include "shell/startwindow/mainwindow.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/coursefolder.h"
#include "core/coursemodel.h"
#include "core/iinstructorregistration.h"
#include "core/ipreviousregistrations.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "core/showdiskwritefailure.h"
#include "core/windowplacement.h"
#include "engine/qt/errresp.h"
#include "engine/vote/webservercourse.h"
#include "platform/process_launcher.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/ieventbeaconstarter.h"
#include "polling/toolbar/idesignstyle.h"
#include "sessions/csvprocessingthread.h"
#include "sessions/resumesessionparser.h"
#include "shell/startwindow/aboutapp.h"
#include "shell/startwindow/createcoursedialog.h"
#include "shell/startwindow/icourseservicemanager.h"
#include "shell/startwindow/iselfpaceddialogs.h"
#include "shell/widgets/toolpushbuttonstyle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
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
#include <QToolButton>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace {

const QString sessionDataFolder = QLatin1String(CourseFolder::sessionData);

// Keys into the shared action list. An entry may be absent, so each lookup by these ids is tested
// for null before the action is used.
enum ActionIds {
    SelfPacedAction = 1,
    ShowChartAction = 2,
    LoanClickerAction = 4,
    CourseSettingsAction = 11,
    QuitAction = 13,
    AboutAction = 20
};

// The parent owns the button. The geometry is in design pixels; the constructor records it later
// and fitToScreen scales from that record.
QToolButton *makeToolButton(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QLabel *makeLabel(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// Works on a copy of the widget's own font, so family and weight stay as they were.
void setPointSize(QWidget *widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

} // namespace

// The controller, the two service managers, the loaned remotes, the application settings, the
// resume parser, the design, the splash screen and the progress window may be null and are tested
// before use. The course model, settings, actions and variables are used untested and must exist.
// The window deletes none of them.
MainWindow::MainWindow(CourseModel *courseModel, Controller *controller, ICourseServiceManager *zuManager,
                       ICourseServiceManager *nimbManager, BallotixSettings *settings,
                       ILoanedRemotes *loanedRemotes, QSettings *appSettings,
                       ResumeSessionParser *resumeParser, ActionList *actions, IDesignStyle *design,
                       BallotixVariables *variables, QSplashScreen *splash, ISppProgressWindow *sppProgress,
                       bool webAndCloudSwitch, QWidget *parent)
    : QMainWindow(parent), courseModel(courseModel), controller(controller), zuManager(zuManager),
      nimbManager(nimbManager), settings(settings), loanedRemotes(loanedRemotes), appSettings(appSettings),
      resumeParser(resumeParser), actions(actions), design(design), variables(variables), splash(splash),
      sppProgress(sppProgress), webAndCloudSwitch(webAndCloudSwitch),
      pause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }),
      folderRename([](const QString &from, const QString &to) { return QDir().rename(from, to); })
{
    // The window flags before the children: changing them later re-parents
    // the window, which restyles every child.
    setWindowFlags(
        (windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) &
        ~Qt::WindowMaximizeButtonHint);
    // Made for the conversion and never started.
    csvConverter = [this](const QString &folder, const QString &fileName) {
        CsvProcessingThread converter(this);
        // The two parts are joined as they are, so the folder must end with a slash;
        // offerConversion passes it that way.
        return converter.convertCsvToXml(folder + fileName);
    };
    classesDir = courseModel->getClassesDir();
    // The style sheet before the children: each is styled once as it is
    // made, not styled and then restyled.
    if (design)
        setStyleSheet(design->getMainWindowStyleSheet());
    setupUi();
    if (!webAndCloudSwitch) {
        zuEnabledLabel->hide();
        zuEnabledToolButton->hide();
    }
    setWindowTitle(windowTitleText());

    disableShowChartAction();
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();
    // Starts from "no base connected"; the controller's base signals, connected further down,
    // correct this later.
    updateBaseConnectedIndicator(false);
    actionStart_Session->setEnabled(false);
    actionResume_Session->setEnabled(false);
    actionStart_Self_Paced_Session->setEnabled(false);
    buildMenus();

    // Each sub-folder of the classes folder is a course. The list widget is filled in the same
    // order, so an index in courseNames is also a row number, on which selectInitialCourse relies.
    courseNames = classesDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    courseListWidget->setAlternatingRowColors(true);
    if (!courseNames.isEmpty()) {
        blankList = false;
        courseListWidget->setEnabled(true);
        courseListWidget->addItems(courseNames);
        selectInitialCourse();
    } else {
        blankList = true;
    }
    // Comes after selectInitialCourse, because enabling a course looks for old session logs under
    // the current course path. With no course it fills the list with the placeholder rows instead.
    setCourseSelected(!courseNames.isEmpty());

    // Connected after the list is filled and its first selection made, so neither of these runs
    // courseChanged during construction.
    connect(courseListWidget, &QListWidget::currentItemChanged, this,
            qOverload<QListWidgetItem *, QListWidgetItem *>(&MainWindow::courseChanged));
    connect(createCourse, &QToolButton::clicked, this, &MainWindow::createNewCourse);
    connect(actionResume_Session, &QAction::triggered, this, &MainWindow::resumeSession);
    connect(actionDelete_Course, &QAction::triggered, this, &MainWindow::deleteCourse);
    connect(settings, &BallotixSettings::settingsUpdatedSignal, this,
            qOverload<bool, bool>(&MainWindow::settingsChanged));
    // The five signals share one slot, which asks the controller for the station state and does
    // not depend on which signal arrived.
    if (controller) {
        for (auto signal : {&Controller::remoteBaseConnectedSignal, &Controller::remoteBaseDisconnectedSignal,
                            &Controller::remoteBaseFoundSignal, &Controller::remoteBaseFrequenciesFreeSignal,
                            &Controller::remoteBaseFrequenciesOccupiedSignal})
            connect(controller, signal, this, &MainWindow::usbBaseStatusChanged);
    }

    // With the mobile tab on, either the web or the cloud service is asked for the current course,
    // chosen by the global Nimb setting. With it off, the indicator shows "disabled" and no
    // service is asked.
    if (settings->getMobileTab()) {
        BXDEBUG << "BeforeLoadData";
        if (!clsGlobalSettingsXml::getNimbEnabled()) {
            // The services are reached only when their sources exist.
            if (webAndCloudSwitch && zuManager)
                zuManager->loadData();
            const bool enabled = webAndCloudSwitch && zuManager && zuManager->isCourseEnabled();
            // The file test serves the log line alone; the result does not steer the start.
            const bool configReadable = QFile(QStringLiteral("Resources/Web_Voting_Config.xml")).exists();
            writeLogDump(QtDebugMsg,
                         QStringLiteral("web course enabled=%1, web voting configuration readable=%2")
                             .arg(enabled ? 1 : 0)
                             .arg(configReadable ? 1 : 0));
            webRefresh();
        } else {
            cloudRefresh();
        }
    } else {
        updateNimbEnabledIndicator(false, 0);
    }

    if (controller) {
        for (auto signal :
             {&Controller::nimbBaseConnectedSignal, &Controller::nimbBaseDisconnectedSignal,
              &Controller::nimbBaseFrequenciesFreeSignal, &Controller::nimbBaseFrequenciesOccupiedSignal})
            connect(controller, signal, this, &MainWindow::nimbBaseStatusChanged);
    }

    nameLabelWidth = nameLabel->width();
    // The design size is taken after the height is enlarged, because fitToScreen scales against
    // the final window size.
    setFixedSize(width(), height() + 21);
    designSize = size();
    // The original rectangles are kept so that each fit starts from them. Scaling from the current
    // geometry would add up rounding losses and could not grow back on a larger screen.
    for (QWidget *child : centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        designGeometry.append({child, child->geometry()});
    sessionStatistics->hide();
    actionStatistics->setVisible(false);
    sessionButton->setFocus();
}

// The About box is made without a parent, so nothing else deletes it. It is null if it was never
// opened, which delete accepts. The course dialog and the conflict box are children and go with
// the window.
MainWindow::~MainWindow()
{
    delete about;
}

// Seven rows with the hint in the fourth, so it stands in the middle with three empty rows on
// either side.
QStringList MainWindow::blankListRows()
{
    return {QString(), QString(), QString(), tr("Create a new course to begin."),
            QString(), QString(), QString()};
}

// An empty converter is allowed: offerConversion then reports the conversion as failed.
void MainWindow::setCsvConverter(CsvConverter converter)
{
    csvConverter = std::move(converter);
}

// courseChanged calls the function without testing it, so it must not be empty.
void MainWindow::setPause(Pause value)
{
    pause = std::move(value);
}

// The function gets full source and target paths and returns true on success. safeRename calls it
// once for an ordinary rename and up to three times when only the letter case changes. It must not
// be empty.
void MainWindow::setFolderRename(FolderRename rename)
{
    folderRename = std::move(rename);
}

void MainWindow::setPreviousRegistrations(IPreviousRegistrations *registrations)
{
    previousRegistrations = registrations;
}

// With null, the answer-key entries do nothing, and a request to start a self-paced session counts
// as declined.
void MainWindow::setSelfPacedDialogs(ISelfPacedDialogs *dialogs)
{
    selfPacedDialogs = dialogs;
}

void MainWindow::setInstructorRegistration(IInstructorRegistration *registration)
{
    instructorRegistration = registration;
}

// The product name goes through tr(), so a translation may replace it; the version is appended as
// it is. The conversion box uses the same title.
QString MainWindow::windowTitleText() const
{
    return tr(qPrintable(variables->productName)) + QLatin1Char(' ') + variables->versionFull;
}

// Places the widgets by fixed coordinates without a layout, so a window of another size needs
// fitToScreen to move them.
void MainWindow::setupUi()
{
    resize(622, 372);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));

    BallotixLogoLabel = makeLabel("BallotixLogoLabel", QRect(20, 12, 265, 47), central);
    QFont logoFont(QStringLiteral("Georgia"), 36);
    BallotixLogoLabel->setFont(logoFont);
    BallotixLogoLabel->setAlignment(Qt::AlignCenter);
    nameLabel = makeLabel("nameLabel", QRect(330, 24, 272, 20), central);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    label = makeLabel("label", QRect(20, 70, 280, 20), central);
    courseListWidget = new QListWidget(central);
    courseListWidget->setObjectName(QStringLiteral("courseListWidget"));
    courseListWidget->setGeometry(20, 92, 300, 196);
    createCourse = makeToolButton("createCourse", QRect(20, 290, 24, 14), central);
    deleteCourseButtonWidget = makeToolButton("deleteCourse", QRect(44, 290, 24, 14), central);
    courseSettings = makeToolButton("courseSettings", QRect(68, 290, 24, 14), central);
    // Fills the strip beside the three small buttons: it starts at 92, where the third one ends,
    // and its 228 pixels reach 320, the right edge of the course list (20 + 300).
    courseBlank = makeToolButton("courseBlank", QRect(92, 290, 228, 14), central);
    courseBlank->setFocusPolicy(Qt::NoFocus);

    sessionButton = makeToolButton("sessionButton", QRect(360, 92, 240, 56), central);
    resumeSessionButton = makeToolButton("resumeSession", QRect(360, 160, 240, 40), central);
    openGradebook = makeToolButton("openGradebook", QRect(360, 212, 240, 40), central);
    sessionStatistics = makeToolButton("sessionStatistics", QRect(360, 264, 240, 40), central);
    // QWidget::setStyle does not take ownership, so each style object gets a parent that deletes
    // it.
    auto *defaultStyle = new ToolDefaultPushButtonStyle;
    defaultStyle->setParent(this);
    sessionButton->setStyle(defaultStyle);
    setPointSize(sessionButton, 10);
    for (QToolButton *button : {resumeSessionButton, openGradebook, sessionStatistics}) {
        auto *style = new ToolPushButtonStyle;
        style->setParent(button);
        button->setStyle(style);
        setPointSize(button, 8);
    }

    baseConnectedToolButton = makeToolButton("baseConnectedToolButton", QRect(20, 322, 24, 14), central);
    // Room for a second line: a wider font wraps the status text instead of
    // cutting it off.
    baseConnectedLabel = makeLabel("baseConnectedLabel", QRect(50, 320, 270, 30), central);
    zuEnabledToolButton = makeToolButton("zuEnabledToolButton", QRect(360, 322, 24, 14), central);
    zuEnabledLabel = makeLabel("zuEnabledLabel", QRect(390, 320, 210, 30), central);
    for (QLabel *status : {baseConnectedLabel, zuEnabledLabel}) {
        setPointSize(status, 7);
        status->setWordWrap(true);
        status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    setCentralWidget(central);

    auto makeAction = [this](const char *name) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    actionOpen_Tabulon = makeAction("actionOpen_Tabulon");
    actionDelete_Course = makeAction("actionDelete_Course");
    actionStart_Session = makeAction("actionStart_Session");
    actionStart_Session->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actionResume_Session = makeAction("actionResume_Session");
    actionResume_Session->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actionStatistics = makeAction("actionStatistics");
    actionStart_Self_Paced_Session = makeAction("actionStart_Self_Paced_Session");
    actionNew_Answer_Key = makeAction("actionNew_Answer_Key");
    actionOpen_Answer_Key = makeAction("actionOpen_Answer_Key");
    actionBallotix_Help = makeAction("actionBallotix_Help");
    actionDownloads = makeAction("actionDownloads");
    actionVideo_Tutorials = makeAction("actionVideo_Tutorials");
    actionCustomer_Support = makeAction("actionCustomer_Support");
    actionCheck_for_Updates = makeAction("actionCheck_for_Updates");
    actionAbout_Ballotix = makeAction("actionAbout_Ballotix");
    actionUser_Guide = makeAction("actionUser_Guide");
    actionSettings = makeAction("actionSettings");
    // Shares Ctrl+E with the course-settings action, so the key does nothing.
    actionSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actionSettings->setShortcutContext(Qt::WindowShortcut);
    addAction(actionSettings);

    // A tool button takes over the text, tool tip and enabled state of its default action, so
    // enabling an action elsewhere also enables its button. This has to happen before
    // retranslateUi, which gives the large buttons texts of their own.
    sessionButton->setDefaultAction(actionStart_Session);
    resumeSessionButton->setDefaultAction(actionResume_Session);
    openGradebook->setDefaultAction(actionOpen_Tabulon);
    deleteCourseButtonWidget->setDefaultAction(actionDelete_Course);
    if (QAction *settingsAction = actions->actions.value(CourseSettingsAction))
        courseSettings->setDefaultAction(settingsAction);
    sessionStatistics->setDefaultAction(actionStatistics);

    // The menus are made without titles, which retranslateUi supplies. A non-null menuFile later
    // tells changeEvent that there are texts to translate.
    menuFile = menuBar()->addMenu(QString());
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuCourse = menuBar()->addMenu(QString());
    menuCourse->setObjectName(QStringLiteral("menuCourse"));
    menuSession = menuBar()->addMenu(QString());
    menuSession->setObjectName(QStringLiteral("menuSession"));
    menuSelf_Paced = menuBar()->addMenu(QString());
    menuSelf_Paced->setObjectName(QStringLiteral("menuSelf_Paced"));
    menuHelp = menuBar()->addMenu(QString());
    menuHelp->setObjectName(QStringLiteral("menuHelp"));

    retranslateUi();
    // The constructor's own texts; a language change brings back the
    // generated ones.
    actionDelete_Course->setText(tr("Delete course"));
    actionDelete_Course->setToolTip(tr("Delete the selected course"));

    connect(actionStart_Self_Paced_Session, &QAction::triggered, this,
            &MainWindow::actionStartSelfPacedSessionRequest);
    connect(actionNew_Answer_Key, &QAction::triggered, this, &MainWindow::actionNewAnswerKeyRequest);
    connect(actionOpen_Answer_Key, &QAction::triggered, this, &MainWindow::actionOpenAnswerKeyRequest);
    connect(actionBallotix_Help, &QAction::triggered, this, &MainWindow::actionBallotix_HelpRequest);
    connect(actionDownloads, &QAction::triggered, this, &MainWindow::actionDownloadsRequest);
    connect(actionVideo_Tutorials, &QAction::triggered, this, &MainWindow::actionVideo_TutorialsRequest);
    connect(actionCustomer_Support, &QAction::triggered, this, &MainWindow::actionCustomer_SupportRequest);
}

// Sets the fixed texts and also puts general wording into the two status labels, so the actual
// state has to be written after it: the constructor does so through the indicator methods, a
// language change through retranslateStatusTexts.
void MainWindow::retranslateUi()
{
    actionOpen_Tabulon->setText(tr("Open Gradebook"));
    actionDelete_Course->setText(tr("Delete Course"));
    actionDelete_Course->setToolTip(tr("Delete the selected course."));
    actionStart_Session->setText(tr("Start New Session"));
    actionResume_Session->setText(tr("Resume Session"));
    actionStatistics->setText(tr("Statistics"));
    actionStart_Self_Paced_Session->setText(tr("Start Self-Paced Session"));
    actionNew_Answer_Key->setText(tr("New Answer Key"));
    actionOpen_Answer_Key->setText(tr("Open Answer Key"));
    actionBallotix_Help->setText(tr("Ballotix Vintaro Help"));
    actionDownloads->setText(tr("Downloads"));
    actionVideo_Tutorials->setText(tr("Video Tutorials"));
    actionCustomer_Support->setText(tr("Customer Support"));
    actionCheck_for_Updates->setText(tr("Check for Update"));
    actionCheck_for_Updates->setToolTip(tr("Check for Update"));
    actionAbout_Ballotix->setText(tr("About Ballotix"));
    actionUser_Guide->setText(tr("User Guide"));
    actionSettings->setText(tr("Settings"));
    menuFile->setTitle(tr("File"));
    menuCourse->setTitle(tr("Course"));
    menuSession->setTitle(tr("Session"));
    menuSelf_Paced->setTitle(tr("Self-Paced"));
    menuHelp->setTitle(tr("Help"));
    // Tool buttons show their default action's text; the large ones have
    // their own.
    sessionButton->setText(tr("Start Session"));
    resumeSessionButton->setText(tr("Resume Session"));
    openGradebook->setText(tr("Open Gradebook"));
    sessionStatistics->setText(tr("Session Statistics"));
    label->setText(tr("Select a Course"));
    createCourse->setToolTip(tr("Create a new course."));
    zuEnabledLabel->setText(tr("Ballotix Aerix/Nimb disabled"));
    baseConnectedLabel->setText(tr("Clicker response enabled"));
}

// Must run after setupUi, which makes the menus. Entries from the shared action list are left out
// when the list does not hold them.
void MainWindow::buildMenus()
{
    menuFile->addAction(actionOpen_Tabulon);
    if (QAction *courseSettingsAction = actions->actions.value(CourseSettingsAction))
        menuCourse->addAction(courseSettingsAction);
    if (QAction *loan = actions->actions.value(LoanClickerAction))
        menuCourse->addAction(loan);
    menuCourse->addSeparator();
    menuCourse->addAction(actionDelete_Course);
    menuSession->addAction(actionStart_Session);
    menuSession->addAction(actionResume_Session);
    menuSession->addAction(actionStatistics);
    menuSelf_Paced->addAction(actionStart_Self_Paced_Session);
    menuSelf_Paced->addSeparator();
    menuSelf_Paced->addAction(actionNew_Answer_Key);
    menuSelf_Paced->addAction(actionOpen_Answer_Key);
    menuHelp->addAction(actionBallotix_Help);
    menuHelp->addSeparator();
    menuHelp->addAction(actionDownloads);
    menuHelp->addSeparator();
    if (QAction *aboutAction = actions->actions.value(AboutAction))
        menuHelp->addAction(aboutAction);
    // Qt copies a default action's text into its button again whenever the action changes. The
    // small buttons are meant to show no text, so it is emptied here and again after later changes
    // to the actions.
    createCourse->setText(QString());
    deleteCourseButtonWidget->setText(QString());
    courseSettings->setText(QString());
    courseBlank->setText(QString());
}

// Null is a regular answer for the update action while updates are switched off. An unknown index
// also gives null but is logged as an error, so callers must test the result.
QAction *MainWindow::getAction(int index)
{
    switch (index) {
    case StartSession:
        return actionStart_Session;
    case CheckForUpdate:
        return updatesSwitch ? actionCheck_for_Updates : nullptr;
    case OpenGradebook:
        return actionOpen_Tabulon;
    case StartSelfPacedSession:
        return actionStart_Self_Paced_Session;
    default:
        BXDEBUG << "Fatal error index in getAction(ActionMenu)" << index;
        writeErrorLog(QtCriticalMsg, QStringLiteral("MainWindow::getAction(): Fatal error index in "
                                                    "getAction(ActionMenu)"));
        return nullptr;
    }
}

void MainWindow::disableShowChartAction()
{
    if (QAction *chart = actions->actions.value(ShowChartAction))
        chart->setEnabled(false);
}

bool MainWindow::isZuCourseEnabled()
{
    return zuManager && zuManager->isCourseEnabled();
}

bool MainWindow::isNimbCourseEnabled()
{
    // Uses the manager's cached answer, unlike refreshNimbCourseState, which has the service asked
    // anew.
    return nimbManager && nimbManager->isCourseEnabled();
}

// Passes the known course names to the settings, which fill the other two lists. The result is
// true in every case, so it tells nothing about the lists.
bool MainWindow::getCoursesInfo(QStringList &courses, QStringList &cmsList, QStringList &instructorRemotes)
{
    courses = courseNames;
    settings->getCoursesSettings(classesDir.absolutePath(), courseNames, cmsList, instructorRemotes);
    return true;
}

QString MainWindow::coursePath(const QString &name) const
{
    return classesDir.absolutePath() + QLatin1Char('/') + name;
}

// Needs at least one course, because the fallback reads the first name without a test. The
// constructor calls it with a non-empty list.
void MainWindow::selectInitialCourse()
{
    if (appSettings && appSettings->contains(lastCourseKey)) {
        const QString last = appSettings->value(lastCourseKey, QString()).toString();
        options.setSelectedClass(QStringLiteral("./"), last);
        // An exact match only: another letter case is another folder here.
        const int row = last.isEmpty() ? -1 : courseNames.indexOf(last);
        // With the courses "Bio" and "Chem", a stored "Chem" gives row 1. A stored "chem", or a
        // course whose folder is gone, gives -1 and falls through to the first row, which then
        // also replaces the selected class set above.
        if (row >= 0) {
            courseListWidget->setCurrentRow(row);
            // Remembering the item lets the list's change handler recognise this row as already
            // handled.
            currentItem = courseListWidget->item(row);
            settings->setCurrentCoursePath(coursePath(last));
            return;
        }
    }
    courseListWidget->setCurrentRow(0);
    currentItem = courseListWidget->item(0);
    options.setSelectedClass(QStringLiteral("./"), courseNames.at(0));
    settings->setCurrentCoursePath(coursePath(courseNames.at(0)));
}

// The chosen course becomes the settings' course, the one shown at the
// next start and the options file's selected class.
void MainWindow::rememberSelectedCourse(const QString &name)
{
    // The path has to be set before the course is enabled, since offerConversion searches for logs
    // below it.
    settings->setCurrentCoursePath(coursePath(name));
    if (appSettings)
        appSettings->setValue(lastCourseKey, name);
    options.setSelectedClass(QStringLiteral("./"), name);
}

// Ignores a null item, as reported when the list loses its current row, and the item already
// handled.
void MainWindow::courseChanged(QListWidgetItem *current, QListWidgetItem *)
{
    if (!current || current == currentItem)
        return;
    courseChanged(current->text());
    // Also set when the call above returned at once under suppressCourseChange, so a row selected
    // by the code itself is not taken for a new choice later.
    currentItem = current;
}

// Carries out a change of course from start to end. Course settings and the self-paced menu stay
// disabled until the course's data has been refreshed, so they cannot be opened halfway.
void MainWindow::courseChanged(const QString &name)
{
    // suppressCourseChange is set while the code edits the list itself. An empty name comes from a
    // placeholder row.
    if (suppressCourseChange || name.isEmpty())
        return;
    QAction *courseSettingsAction = actions->actions.value(CourseSettingsAction);
    if (courseSettingsAction)
        courseSettingsAction->setEnabled(false);
    menuSelf_Paced->setEnabled(false);
    courseSettings->setText(QString());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The conversion box may open during the change and run its own event loop. With the list's
    // signals blocked, a row change in that time does not start a second course change inside this
    // one.
    courseListWidget->blockSignals(true);
    BXDEBUG << "Course selected:" << name;

    rememberSelectedCourse(name);
    // This variant leaves the course-settings controls and the self-paced menu alone, because they
    // were disabled above and are given back at the end of this method.
    setCourseSelectedForCourseChangedPhase1(true);

    // Cloud data is fetched with the mobile tab on. The web branch refreshes regardless of that
    // tab, and without a web source webRefresh reports the course as disabled.
    if (clsGlobalSettingsXml::getNimbEnabled()) {
        if (settings->getMobileTab())
            cloudRefresh();
    } else {
        if (webAndCloudSwitch && zuManager)
            zuManager->loadDataForOneCourse();
        webRefresh();
    }

    // The default pause blocks this thread, so the wait cursor stays up and no input is handled
    // until it is over.
    pause(courseChangePause);

    courseListWidget->blockSignals(false);
    QGuiApplication::restoreOverrideCursor();
    courseSelected = true;
    if (courseSettingsAction)
        courseSettingsAction->setEnabled(true);
    menuSelf_Paced->setEnabled(true);
    courseSettings->setText(QString());
    courseSettings->setEnabled(true);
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

// Switches the course-dependent controls on or off. With touchCourseSettings false, the
// course-settings controls and the self-paced menu keep their state for the caller to handle.
void MainWindow::applyCourseSelected(bool selected, bool touchCourseSettings)
{
    BXDEBUG << "setCourseSelected" << selected << scanStatus << (scanStatus == 3);
    courseSelected = selected;
    QAction *courseSettingsAction = actions->actions.value(CourseSettingsAction);
    QAction *loanClicker = actions->actions.value(LoanClickerAction);
    // Without a course, the list shows the placeholder rows and is disabled. blankList is not
    // touched here: the callers that pass false set it themselves.
    if (!selected) {
        courseListWidget->setEnabled(false);
        if (touchCourseSettings) {
            menuSelf_Paced->setEnabled(false);
            if (courseSettingsAction)
                courseSettingsAction->setEnabled(false);
        }
        {
            // Clearing the list would otherwise report a change of the current row to
            // courseChanged.
            const QSignalBlocker quiet(courseListWidget);
            courseListWidget->clear();
            courseListWidget->addItems(blankRows);
        }
        // clear() has deleted the items, so the remembered pointer would point to freed memory.
        currentItem = nullptr;
        if (loanClicker)
            loanClicker->setEnabled(false);
        for (QAction *action : {actionDelete_Course, actionStart_Session, actionResume_Session,
                                actionStart_Self_Paced_Session, actionOpen_Tabulon, actionStatistics})
            action->setEnabled(false);
        deleteCourseButtonWidget->setText(QString());
        deleteCourseButtonWidget->setEnabled(false);
        if (touchCourseSettings) {
            courseSettings->setText(QString());
            courseSettings->setEnabled(false);
        }
        baseConnectedLabel->hide();
        baseConnectedToolButton->hide();
        if (webAndCloudSwitch) {
            zuEnabledLabel->hide();
            zuEnabledToolButton->hide();
        }
        return;
    }
    // The offer comes before the session actions are enabled. It may open a modal box, and the
    // code below runs whatever the answer is.
    if (!settings->getCurrentCoursePath().isEmpty())
        offerConversion();
    if (touchCourseSettings) {
        if (courseSettingsAction)
            courseSettingsAction->setEnabled(true);
        menuSelf_Paced->setEnabled(true);
    }
    if (loanClicker)
        loanClicker->setEnabled(true);
    actionDelete_Course->setEnabled(true);
    // One ready source is enough to start or resume: with scanStatus 0 and a web course both are
    // enabled. The self-paced action needs scanStatus 3 as well, so in that example it stays off.
    const bool canStart = scanStatus == 3 || webCourse || (cloudReady && cloudCourse);
    actionStart_Session->setEnabled(canStart);
    actionResume_Session->setEnabled(canStart);
    actionStart_Self_Paced_Session->setEnabled(canStart && scanStatus == 3);
    actionOpen_Tabulon->setEnabled(true);
    actionStatistics->setEnabled(true);
    deleteCourseButtonWidget->setText(QString());
    deleteCourseButtonWidget->setEnabled(true);
    if (touchCourseSettings) {
        courseSettings->setText(QString());
        courseSettings->setEnabled(true);
    }
    baseConnectedLabel->show();
    baseConnectedToolButton->show();
    if (webAndCloudSwitch) {
        zuEnabledLabel->show();
        zuEnabledToolButton->show();
    }
}

// Works out whether the course is enabled for web voting and passes the one answer to both the
// controller and the indicator, which also stores it in webCourse.
void MainWindow::webRefresh()
{
    // Asks nothing while no web source is registered.
    const bool enabled = webAndCloudSwitch && zuManager && zuManager->isCourseEnabled();
    if (controller)
        controller->setZuEnabled(enabled);
    updateZuEnabledIndicator(enabled);
}

// The course list and details that come back are dropped; what counts is whether the request
// succeeded with an enabled course. Without a controller the answer is "disabled".
void MainWindow::cloudRefresh()
{
    QList<WebServerCourse> found;
    QStringList details;
    const bool enabled = controller ? controller->askListNimbCourses(found, details, false) : false;
    // Success raises cloudReady, but a negative answer leaves it as it was. It is lowered in
    // nimbBaseStatusChanged when the connection is lost.
    if (enabled)
        cloudReady = true;
    if (controller)
        controller->setNimbEnabled(enabled);
    updateNimbEnabledIndicator(enabled, 0);
}

// Looks for session logs in the old CSV form, asks once for all of them, converts them and then
// renames them to ".bak". The rename keeps them out of the next search.
void MainWindow::offerConversion()
{
    const QString folder =
        settings->getCurrentCoursePath() + QLatin1Char('/') + sessionDataFolder + QLatin1Char('/');
    const QDir dir(folder);
    QStringList logs;
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("L*.csv")}, QDir::Files | QDir::CaseSensitive, QDir::Time)) {
        // A log whose ".bak" exists was converted before; only its rename failed.
        const QString name = info.fileName();
        // Cutting four characters removes ".csv", so "L0101.csv" is compared with "L0101.bak".
        if (QFileInfo::exists(folder + name.left(name.size() - 4) + QLatin1String(".bak"))) {
            BXDEBUG << "skipping converted session log" << name;
            continue;
        }
        logs << name;
    }
    if (logs.isEmpty())
        return;

    QMessageBox box;
    // The splash screen would lie over the question. The zero timer fires once the box's event
    // loop runs, when there is a window for finish() to wait for. The guarded pointers cover the
    // case that either object is gone by then.
    if (splash) {
        QPointer<QSplashScreen> closing(splash);
        QPointer<QMessageBox> shown(&box);
        QTimer::singleShot(0, &box, [closing, shown] {
            if (closing && shown)
                closing->finish(shown);
        });
    }
    box.setWindowTitle(windowTitleText());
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
    // Closing the box in any way other than "Convert Files" counts as declining. The logs keep
    // their names, so the question returns the next time the course is enabled.
    if (box.clickedButton() != convert) {
        BXDEBUG << "session log conversion declined";
        return;
    }

    // The first failure stops the run and leaves all names unchanged. If the second of three logs
    // fails, the third is not tried and a retry takes all three again.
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
        // Renaming waits until the whole set is converted. A log that cannot be renamed does not
        // turn the result into a failure; it is listed in the message.
        QStringList notRenamed;
        for (const QString &name : qAsConst(logs)) {
            // Only the suffix changes: a folder may itself be named "x.csv".
            const QString bak = folder + name.left(name.size() - 4) + QLatin1String(".bak");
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
    box.addButton(QMessageBox::Ok);
    // The box is shown a second time for the result. removeButton() takes a button out without
    // deleting it, so the two old ones are deleted by hand.
    box.removeButton(convert);
    box.removeButton(stop);
    delete convert;
    delete stop;
    ModalBox::exec(&box);
}

// Course management

void MainWindow::createNewCourse()
{
    BXDEBUG << "Add a new course clicked";
    if (createCourseDialog()->exec() != QDialog::Accepted)
        return;
    // Adding and selecting the row would otherwise run courseChanged. The same steps are done
    // explicitly below, once the list is complete.
    suppressCourseChange = true;
    // The placeholder rows have to go before the first real course is added, or it would stand
    // below them.
    if (blankList) {
        courseListWidget->clear();
        blankList = false;
        courseListWidget->setEnabled(true);
    }
    courseListWidget->addItem(createDialog->getCourseName());
    courseListWidget->setCurrentRow(courseListWidget->count() - 1);
    courseListWidget->setFocus();
    const QString name = courseListWidget->currentItem()->text();
    suppressCourseChange = false;
    BXDEBUG << "Course selected:" << name;

    // Remembering comes first because setCourseSelected reads the current course path from the
    // settings.
    rememberSelectedCourse(name);
    setCourseSelected(true);

    if (clsGlobalSettingsXml::getNimbEnabled()) {
        if (settings->getMobileTab())
            cloudRefresh();
    } else {
        if (webAndCloudSwitch && zuManager)
            zuManager->loadData();
        webRefresh();
    }
    courseNames << name;
    settings->updateInstructorRegistration(name);
    if (beaconStarter)
        beaconStarter->courseCreated();
}

// Renames the folder alone; the row text and courseNames are the task of renameCourseInCourseList.
// Names are compared without regard to case before anything is moved.
int MainWindow::safeRename(const QString &oldName, const QString &newName)
{
    const QString classes = classesDir.absolutePath() + QLatin1Char('/');
    // Another course of the new name in any letter case is taken, as creation
    // sees it; only the course's own folder may match.
    for (const QString &entry :
         classesDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Renaming "Bio" to "chem" gives -2 when a "Chem" exists. Renaming "Bio" to "BIO" passes,
        // because the course's own entry is skipped.
        if (entry != oldName && entry.compare(newName, Qt::CaseInsensitive) == 0) {
            BXDEBUG << "The renamed folder already exists";
            return -2;
        }
    }
    // A change of letter case goes through a second folder name, because a file system that
    // ignores case may take the new name for the existing folder and refuse it.
    if (oldName.toLower() == newName.toLower()) {
        QString parked = classes + caseRenameFolder;
        // Searches for a parking name that is not in use: if the first is taken, "temp_(2)" is
        // tried, then "temp_(3)", and so on. An existing folder is thus left untouched.
        for (int n = 2; QFileInfo::exists(parked); ++n)
            parked = classes + QStringLiteral("temp_(%1)").arg(n);
        if (!folderRename(classes + oldName, parked)) {
            BXDEBUG << "Failed to rename temp folder";
            return -1;
        }
        BXDEBUG << "Successfully renamed temp folder";
        // If this second step fails, the folder is moved back and the caller still gets -1.
        if (!folderRename(parked, classes + newName)) {
            BXDEBUG << "Failed to rename CaseSensitive folder";
            // Back under the old name, so the course is not lost to "temp".
            if (!folderRename(parked, classes + oldName))
                BXWARNING << "cannot move the course back from" << parked;
            return -1;
        }
        BXDEBUG << "Successfully renamed CaseSensitive folder";
        return 0;
    }
    if (!folderRename(classes + oldName, classes + newName)) {
        BXDEBUG << "Failed to rename folder" << oldName << newName;
        return -1;
    }
    BXDEBUG << "Successfully renamed folder" << oldName << "into" << newName;
    // The settings still hold the path of the old folder, so the course is selected again under
    // its new name. The row in the list shows the old name until renameCourseInCourseList runs.
    courseChanged(newName);
    return 0;
}

// Changes the text of the current row without looking for oldName, so the renamed course must be
// the selected one. Returns 0 in every case.
int MainWindow::renameCourseInCourseList(const QString &oldName, const QString &newName)
{
    suppressCourseChange = true;
    if (QListWidgetItem *row = courseListWidget->currentItem())
        row->setText(newName);
    suppressCourseChange = false;
    BXDEBUG << "Course selected:" << newName;

    rememberSelectedCourse(newName);
    setCourseSelected(true);
    courseNames.removeAll(oldName);
    courseNames << newName;
    if (clsGlobalSettingsXml::getNimbEnabled()) {
        if (settings->getMobileTab())
            cloudRefresh();
    } else {
        webRefresh();
    }
    return 0;
}

bool MainWindow::hasCloudSource() const
{
    return controller && controller->hasSourceOfType(Controller::CloudBase);
}

void MainWindow::deleteCourse()
{
    BXDEBUG << "Delete course clicked";
    // Placeholder rows are not courses, so with them in the list there is nothing to delete.
    if (courseListWidget->count() == 0 || blankList)
        return;
    // The name comes from the settings while the row removed below is the list's current one, so
    // both have to mean the same course.
    const QString name = settings->getCourseName();

    QMessageBox confirm(this);
    confirm.setWindowTitle(tr("Delete Course"));
    confirm.setIcon(QMessageBox::Question);
    // A course name is the instructor's text, never markup.
    confirm.setTextFormat(Qt::PlainText);
    confirm.setText(
        QStringLiteral("%1 %2?\n%3")
            .arg(tr("Are you sure you want to delete"), name,
                 tr("All student data for this course will be deleted if you delete the course.")));
    QPushButton *remove = confirm.addButton(tr("Delete Course"), QMessageBox::AcceptRole);
    QPushButton *cancel = confirm.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Return keeps the course: deleting takes a deliberate click.
    confirm.setDefaultButton(cancel);
    confirm.setEscapeButton(cancel);
    ModalBox::exec(&confirm);
    if (confirm.clickedButton() != remove)
        return;

    // A non-blank course id marks a course with a cloud record. The service records are dealt with
    // before the folder, so if a service cannot be reached the course is still there and the
    // deletion can be repeated.
    if (!settings->getCourseId().trimmed().isEmpty()) {
        if (!hasCloudSource()) {
            // Nothing to ask: the course leaves no record behind on a service.
            BXDEBUG << "no cloud source: the course's cloud record is left alone";
        } else {
            ErrResp err;
            QStringList replies;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            controller->askRequestDeleteNimbCourse(replies, err, false);
            QGuiApplication::restoreOverrideCursor();
            if (err.bErr) {
                QMessageBox failed(this);
                failed.setWindowTitle(tr("Delete Course"));
                failed.setIcon(QMessageBox::Warning);
                failed.setText(tr("The course cannot be deleted from Ballotix because Ballotix cannot "
                                  "communicate with the Ballotix server. Please check your internet "
                                  "connection and try again."));
                failed.addButton(QMessageBox::Ok);
                ModalBox::exec(&failed);
                return;
            }
            // The id is cleared and saved at once. If a later step fails and the user tries again,
            // the blank id keeps the cloud from being asked a second time.
            settings->setCourseId(QString());
            settings->saveToDisk();
        }
    }

    // The order of the tests matters: the delete request at the end is sent only with a web
    // source, a manager and a course enabled there. If the request fails, the folder stays in
    // place.
    if (controller && controller->hasSourceOfType(Controller::WebBase) && zuManager &&
        zuManager->isCourseEnabled() && !zuManager->deleteWebCourse(name)) {
        QMessageBox failed;
        failed.setWindowTitle(tr("Delete Course"));
        failed.setIcon(QMessageBox::Warning);
        failed.setText(
            tr("Unable to Delete Course\nCourse could not be deleted because Ballotix Zu could not "
               "be disabled. Please check your network settings and try again."));
        failed.addButton(QMessageBox::Ok);
        ModalBox::exec(&failed);
        return;
    }

    QString trashName;
    // The folder is moved to the internal trash, which reports the name it got there. A failed
    // move shows a message and ends the program.
    if (!courseModel->eliminate(name, trashName)) {
        BXDEBUG << "Error moving course" << name << "to trash";
        showDiskWriteFailure(this, tr("Error writing to disk"),
                             tr("Unable to delete (move to internal trash) course folder."),
                             courseModel->getTrashPath());
        std::exit(-1);
    }
    BXDEBUG << "Correctly moved course" << name << "into trash with name" << trashName;

    suppressCourseChange = true;
    // takeItem() hands the item over to the caller, hence the delete. Qt then picks another
    // current row, and suppressCourseChange keeps that from being handled before the stored
    // selection is cleared.
    delete courseListWidget->takeItem(courseListWidget->currentRow());
    if (appSettings)
        appSettings->remove(lastCourseKey);
    options.setSelectedClass(QStringLiteral("./"), QString());
    suppressCourseChange = false;

    if (courseListWidget->count() > 0 && courseListWidget->currentItem()) {
        // Set before the call by name, which does not update currentItem itself.
        currentItem = courseListWidget->currentItem();
        courseChanged(currentItem->text());
    } else {
        setCourseSelected(false);
        blankList = true;
    }
    courseNames.removeAll(name);
    settings->updateInstructorRegistration(name);
}

void MainWindow::resumeSession()
{
    BXDEBUG << "Resume session clicked";
    QMap<QString, QString> loans;
    int code = 0;
    // The parser fills the loans and the code. The code separates a self-paced session, which ends
    // the attempt, from other failures, after which a new session is started.
    const bool resumed =
        resumeParser && resumeParser->checkForResumeFromXML(settings->getCurrentCoursePath(), loans, code);
    if (!resumed) {
        QMessageBox box;
        box.setWindowTitle(tr("Cannot resume session"));
        box.setIcon(QMessageBox::Critical);
        box.addButton(QMessageBox::Ok);
        if (code == ResumeSessionParser::SelfPacedSession) {
            box.setText(tr("The last session was a Self-Paced Polling session and cannot be resumed."));
            ModalBox::exec(&box);
            return;
        }
        QString text = tr("Unable to find a Resume session file.\nA new session will be used.\n\n ");
        // Say why a file that is there could not be used.
        if (resumeParser && !resumeParser->lastMessage().isEmpty())
            text += resumeParser->lastMessage();
        box.setText(text);
        BXDEBUG << "No session file available. Starting new session";
        ModalBox::exec(&box);
    }
    // Reached after a successful resume and also after the message about a missing file. The chart
    // is cleared and the loans are restored before the session starts, so the session finds both
    // in their new state.
    emit clearChartRequest();
    if (loanedRemotes)
        loanedRemotes->restoreTemporaryRemoteIDs(true, loans);
    // trigger() has no effect on a disabled action, so the rules for starting a session hold here
    // too.
    actionStart_Session->trigger();
}

// Status, indicators and visibility

void MainWindow::setScanStatus(unsigned status)
{
    // Stored before the switch because applyCourseSelected reads it later, whenever the course
    // changes. An unknown value is stored as well but changes no control.
    scanStatus = status;
    BXDEBUG << "MainWindow::setScanStatus() scanStatus" << status;
    QAction *courseSettingsAction = actions->actions.value(CourseSettingsAction);
    // Groups the controls that follow the course and not the state of the base.
    auto courseDependent = [&](bool on) {
        actionDelete_Course->setEnabled(on);
        settingsEnabled = on;
        if (courseSettingsAction)
            courseSettingsAction->setEnabled(on);
        menuSelf_Paced->setEnabled(on);
    };
    switch (status) {
    // Sessions cannot be started in these two states, but a selected course can still be managed.
    case 0:
    case 1:
        actionStart_Session->setEnabled(false);
        actionResume_Session->setEnabled(false);
        actionStart_Self_Paced_Session->setEnabled(false);
        courseDependent(courseSelected);
        break;
    case 2:
        break;
    case 3:
        if (!courseSelected) {
            actionStart_Session->setEnabled(false);
            actionResume_Session->setEnabled(false);
            actionStart_Self_Paced_Session->setEnabled(false);
            courseDependent(false);
        } else {
            actionStart_Session->setEnabled(true);
            // Needs a connected base in addition to the status, as recorded by
            // updateBaseConnectedIndicator.
            actionStart_Self_Paced_Session->setEnabled(remotesEnabled);
            sessionButton->setFocus();
            actionResume_Session->setEnabled(true);
            courseDependent(true);
        }
        break;
    case 4:
        // Status 4 enables starting but leaves the resume action as the previous status set it.
        if (courseSelected) {
            actionStart_Session->setEnabled(true);
            actionStart_Self_Paced_Session->setEnabled(true);
            sessionButton->setFocus();
        }
        break;
    case 5:
        if (courseSelected) {
            actionStart_Session->setEnabled(true);
            actionStart_Self_Paced_Session->setEnabled(true);
        }
        break;
    default:
        return;
    }
    courseSettings->setText(QString());
    if (status == 0 || status == 1 || status == 3)
        deleteCourseButtonWidget->setText(QString());
    // The question is modal, so it is asked while the window is on screen. A status 5 that arrives
    // while it is hidden just sets the actions.
    if (status == 5 && isVisible())
        askFrequencyConflict();
}

// The course dialog and the conflict question are seldom opened; made at
// start, their children were styled for nothing.
CreateCourseDialog *MainWindow::createCourseDialog()
{
    // Made once and reused. The dialog gets the address of the window's own directory object, so
    // both work on the same classes folder.
    if (!createDialog)
        createDialog = new CreateCourseDialog(&classesDir, this);
    return createDialog;
}

QMessageBox *MainWindow::frequencyConflictBox()
{
    // Built at the first conflict and kept. conflictChange is stored next to it so that
    // askFrequencyConflict can tell which button was clicked.
    if (conflictBox)
        return conflictBox;
    conflictBox = new QMessageBox(this);
    conflictBox->setText(tr("The frequencies you are using are in conflict with another nearby base."));
    conflictBox->setInformativeText(tr("Do you want to change them?"));
    conflictBox->setIcon(QMessageBox::Critical);
    QAbstractButton *ignore = conflictBox->addButton(QMessageBox::Ignore);
    conflictChange = conflictBox->addButton(tr("Change Frequencies"), QMessageBox::AcceptRole);
    conflictBox->setDefaultButton(qobject_cast<QPushButton *>(conflictChange));
    conflictBox->setEscapeButton(ignore);
    return conflictBox;
}

void MainWindow::askFrequencyConflict()
{
    QMessageBox *box = frequencyConflictBox();
    ModalBox::exec(box);
    // Every way of closing the box other than "Change Frequencies" counts as accepting the risk,
    // and that includes Escape, which is tied to the Ignore button.
    if (box->clickedButton() == conflictChange)
        emit riskRefused();
    else
        emit riskAccepted();
}

// remotesEnabled is the lasting result: setScanStatus and setVisible read it when they decide on
// the session actions.
void MainWindow::updateBaseConnectedIndicator(bool connected)
{
    remotesEnabled = connected;
    baseConnectedToolButton->setEnabled(connected);
    baseConnectedLabel->setText(connected ? tr("Ballotix remotes enabled")
                                          : tr("Ballotix remotes disabled (no base connected)"));
    actionStart_Self_Paced_Session->setEnabled(connected);
}

// webCourse is stored even when the indicator is switched off, because the tests for starting a
// session depend on it.
void MainWindow::updateZuEnabledIndicator(bool enabled, unsigned)
{
    webCourse = enabled;
    if (!webAndCloudSwitch)
        return;
    zuEnabledToolButton->setEnabled(enabled);
    zuEnabledLabel->setText(enabled ? tr("Ballotix Student app enabled")
                                    : tr("Ballotix Student app disabled (see settings)"));
}

// Uses the same button and label as the web indicator, so whichever of the two was updated last is
// what the user sees.
void MainWindow::updateNimbEnabledIndicator(bool enabled, unsigned)
{
    cloudCourse = enabled;
    if (!webAndCloudSwitch)
        return;
    zuEnabledToolButton->setEnabled(enabled);
    const QString text =
        enabled ? tr("Ballotix Student app enabled") : tr("Ballotix Student app disabled (see settings)");
    zuEnabledLabel->setText(text);
    BXDEBUG << "NimbEnabled=" << cloudCourse << ", NimbEnabledText=" << text;
}

void MainWindow::usbBaseStatusChanged()
{
    updateBaseConnectedIndicator(controller && controller->getStationState() == Controller::Connected);
}

// With the mobile tab off, a change in the cloud connection is ignored and cloudReady keeps its
// value.
void MainWindow::nimbBaseStatusChanged()
{
    const bool connected = controller && controller->getCloudState() == Controller::Connected;
    if (!settings->getMobileTab())
        return;
    // Set before the refresh, which can raise the flag but does not lower it.
    cloudReady = connected;
    refreshNimbCourseState(connected);
}

void MainWindow::refreshNimbCourseState(bool connected)
{
    if (!settings->getMobileTab())
        return;
    // The service is asked last, after the connection and the manager have been tested, so a lost
    // connection gives "disabled" without a request.
    const bool enabled = connected && nimbManager && nimbManager->isNimbCourseEnabled();
    if (enabled)
        cloudReady = true;
    if (controller)
        controller->setNimbEnabled(enabled);
    updateNimbEnabledIndicator(enabled, 0);
}

// In web mode the first argument alone decides whether the state is refreshed. In cloud mode it is
// not used: the course is asked for unless the change came from the save button, and the
// controller renews its connection state in either case.
void MainWindow::settingsChanged(bool bUpdateWebEnabled, bool bSaveButtonClicked)
{
    if (!clsGlobalSettingsXml::getNimbEnabled()) {
        if (bUpdateWebEnabled)
            webRefresh();
        return;
    }
    if (!bSaveButtonClicked && settings->getMobileTab())
        cloudRefresh();
    if (controller)
        controller->refreshNimbConnected();
}

void MainWindow::settingsChanged(bool bUpdateWebEnabled)
{
    settingsChanged(bUpdateWebEnabled, false);
}

void MainWindow::settingsChanged()
{
    settingsChanged(true, false);
}

// Overridden because Qt's show() and hide() both come through here, so placement and action states
// are handled in one spot. While the self-paced progress window is visible, a request to show this
// window is dropped.
void MainWindow::setVisible(bool visible)
{
    if (visible && sppProgress && sppProgress->isWindowVisible())
        return;
    // Whole on its screen at any scale: centred there the first time, then
    // where the instructor left it as far as the screen allows.
    if (visible && !isVisible()) {
        // The size has to be settled before the position, which depends on it. Calling this again
        // on a visible window does not move it.
        fitToScreen();
        if (placedOnce)
            WindowPlacement::fit(this);
        else
            WindowPlacement::place(this);
        placedOnce = true;
    }
    QMainWindow::setVisible(visible);
    // The actions can be triggered by shortcut or from other code, so they are disabled while the
    // window is hidden. The code below works them out anew at the next showing.
    if (!visible) {
        actionStart_Session->setEnabled(false);
        actionResume_Session->setEnabled(false);
        actionStart_Self_Paced_Session->setEnabled(false);
        actionDelete_Course->setEnabled(false);
        deleteCourseButtonWidget->setText(QString());
        return;
    }
    // Here a connected base counts, where applyCourseSelected looks for scanStatus 3. The
    // self-paced action again needs the base as well as a startable course.
    const bool canStart = courseSelected && (remotesEnabled || webCourse || (cloudReady && cloudCourse));
    actionStart_Session->setEnabled(canStart);
    actionResume_Session->setEnabled(canStart);
    actionStart_Self_Paced_Session->setEnabled(canStart && remotesEnabled);
    actionDelete_Course->setEnabled(courseSelected);
    deleteCourseButtonWidget->setText(QString());

    bool registrationShown = false;
    // With the registration dialog switched on, showings after the first end here with just the
    // focus set.
    if (registrationDialogSwitch) {
        if (!firstShow) {
            sessionButton->setFocus();
            return;
        }
        if (instructorRegistration && instructorRegistration->isShowInstructorRegistration()) {
            registrationShown = true;
            emit showInstructorRegistration();
        }
    }
    // The update check belongs to the first showing and is left out when the registration was
    // requested, so the two do not appear together.
    if (firstShow && !registrationShown && updatesSwitch)
        actionCheck_for_Updates->trigger();
    firstShow = false;
    sessionButton->setFocus();
}

// Has to run after retranslateUi, which overwrites the status labels and fills the small buttons'
// texts through their actions. Nothing is asked of the controller or the services; stored flags
// supply the state.
void MainWindow::retranslateStatusTexts()
{
    setWindowTitle(windowTitleText());
    createCourse->setText(QString());
    deleteCourseButtonWidget->setText(QString());
    courseSettings->setText(QString());
    zuEnabledLabel->setText(webCourse ? tr("Ballotix Student app enabled")
                                      : tr("Ballotix Student app disabled (see settings)"));
    baseConnectedLabel->setText(remotesEnabled ? tr("Ballotix remotes enabled")
                                               : tr("Ballotix remotes disabled (no base connected)"));
}

// All five values are stored as given. The greeting changes only when both the e-mail address and
// the institution hold more than spaces; otherwise the former one stays.
void MainWindow::setInstructorInfo(const QString &email, const QString &firstName, const QString &lastName,
                                   const QString &institution, const QString &institutionIdentifier)
{
    instructorEmail = email;
    instructorFirstName = firstName;
    instructorLastName = lastName;
    institutionName = institution;
    institutionId = institutionIdentifier;
    if (email.trimmed().isEmpty() || institution.trimmed().isEmpty())
        return;
    // The first non-blank value wins: with a blank first name and the last name "Marwick" the
    // label reads "Welcome, Marwick". The e-mail address is the last resort and is known to be
    // filled by now.
    if (!firstName.trimmed().isEmpty())
        displayName = firstName;
    else if (!lastName.trimmed().isEmpty())
        displayName = lastName;
    else
        displayName = email;
    // Plain text: a name is shown as typed, never as markup.
    nameLabel->setText(
        nameLabel->fontMetrics().elidedText(tr("Welcome, ") + displayName, Qt::ElideRight, nameLabelWidth));
}

// Shrinks the window to the room on its screen and never enlarges it beyond the design size. Width
// and height have separate factors, so a low, wide screen costs height alone. An invalid room
// counts as "no limit".
void MainWindow::fitToScreen()
{
    const QSize room = WindowPlacement::roomFor(this);
    const qreal x = room.isValid() ? std::min(1.0, qreal(room.width()) / designSize.width()) : 1.0;
    const qreal y = room.isValid() ? std::min(1.0, qreal(room.height()) / designSize.height()) : 1.0;
    const QSize wanted(qFloor(designSize.width() * x), qFloor(designSize.height() * y));
    if (wanted == size())
        return;
    setFixedSize(wanted);
    // Positions are rounded down and sizes up, so rounding does not cut a widget short. At a width
    // factor of 0.5, the course list at 20 with a width of 300 goes to 10 with a width of 150.
    const auto scaled = [x, y](const QRect &design) {
        return QRect(qFloor(design.x() * x), qFloor(design.y() * y), qCeil(design.width() * x),
                     qCeil(design.height() * y));
    };
    for (const auto &[widget, design] : designGeometry) {
        QRect rect = scaled(design);
        // A label keeps its design width where its row leaves room for it:
        // its text does not grow smaller with the window.
        if (qobject_cast<QLabel *>(widget)) {
            // The form is as wide as the window, once laid out.
            int right = qFloor(wanted.width() - 8 * x);
            // Finds the nearest visible widget to the right that shares some height with this
            // label and stops four pixels before it.
            for (const auto &[other, otherDesign] : designGeometry) {
                const QRect next = scaled(otherDesign);
                if (other != widget && !other->isHidden() && next.left() > rect.left() &&
                    next.top() <= rect.bottom() && next.bottom() >= rect.top())
                    right = std::min(right, next.left() - 4);
            }
            // Example at width factor 0.5 and full height: the app status label starts at 195 with
            // a scaled width of 105. The window is 311 wide, so the limit is 307 and leaves 112.
            // That is below the design width of 210, so the label becomes 112 wide.
            rect.setWidth(std::max(rect.width(), std::min(design.width(), right - rect.left())));
        }
        widget->setGeometry(rect);
    }
    // The greeting was shortened for the old width, so it is built again from the full name.
    // Before a name is known there is nothing to rebuild.
    nameLabelWidth = nameLabel->width();
    if (!displayName.isEmpty())
        nameLabel->setText(nameLabel->fontMetrics().elidedText(tr("Welcome, ") + displayName, Qt::ElideRight,
                                                               nameLabelWidth));
}

// Menu entries

AboutApp *MainWindow::aboutBox()
{
    // Made when first asked for: it is rarely opened, and its logo and
    // texts took a fifth of the window's own making.
    if (!about)
        about = new AboutApp(variables);
    return about;
}

void MainWindow::aboutApplication()
{
    AboutApp *box = aboutBox();
    // Over the start window, on its screen; the box has no parent of its own.
    if (!box->isVisible())
        WindowPlacement::place(box, this);
    box->show();
    // show() leaves a box that is already open where it stands in the window order, so it is
    // brought to the front separately.
    box->raise();
}

void MainWindow::actionStartSelfPacedSessionRequest()
{
    BXDEBUG << "actionStartSelfPacedSessionRequest"
            << "entered";
    // The default choice is "not accepted", so without the dialogs the request takes the same path
    // as a cancelled one and the pending self-paced state is cleared.
    ISelfPacedDialogs::SppChoice choice;
    if (selfPacedDialogs)
        choice = selfPacedDialogs->runSppSettings();
    if (choice.accepted && controller) {
        // The duration, the counter and the parameters are handed to the controller before the
        // self-paced action is triggered, so that whatever the action starts finds them in place.
        emit controller->sppDurationUpdatedSignal(choice.durationSeconds);
        controller->incrementSppCounter();
        controller->setSppParameters(choice.questionCount, controller->getSppQuizId(), choice.answerKeyPath,
                                     choice.durationSeconds);
        if (QAction *selfPaced = actions->actions.value(SelfPacedAction))
            selfPaced->trigger();
    } else if (controller) {
        controller->clearSppPending();
    }
    BXDEBUG << "actionStartSelfPacedSessionRequest"
            << "done";
}

void MainWindow::actionNewAnswerKeyRequest()
{
    BXDEBUG << "actionNewAnswerKeyRequest"
            << "entered";
    if (selfPacedDialogs)
        selfPacedDialogs->runAnswerKeyEditor(QString());
    BXDEBUG << "actionNewAnswerKeyRequest"
            << "done";
}

void MainWindow::actionOpenAnswerKeyRequest()
{
    BXDEBUG << "actionOpenAnswerKeyRequest"
            << "entered";
    // Opens in the folder of the current course. Cancelling gives an empty name, which must not
    // reach the editor, because there an empty name means a new key.
    const QString file = QFileDialog::getOpenFileName(
        nullptr, tr("Select Answer Key"), settings->getCurrentCoursePath().trimmed(),
        tr("Sqllite files (*.sqlite);;Self-Paced Polling files (*.spp)"));
    if (!file.isEmpty() && selfPacedDialogs)
        selfPacedDialogs->runAnswerKeyEditor(file);
    BXDEBUG << "actionOpenAnswerKeyRequest"
            << "done";
}

void MainWindow::openHelpPage(const QString &path)
{
    // The whole address goes through tr(), so a translation can lead to a page in its own
    // language; without one the address is used unchanged.
    const QString address = tr(qPrintable(variables->webSiteUrl + path));
    if (!QDesktopServices::openUrl(QUrl(address)))
        BXDEBUG << "cannot open help page" << address;
}

void MainWindow::actionVideo_TutorialsRequest()
{
    openHelpPage(QStringLiteral("/videos"));
}

void MainWindow::actionCustomer_SupportRequest()
{
    openHelpPage(QStringLiteral("/support"));
}

void MainWindow::actionDownloadsRequest()
{
    openHelpPage(QStringLiteral("/downloads"));
}

void MainWindow::actionBallotix_HelpRequest()
{
    // The empty path opens the web site's start page.
    openHelpPage(QString());
}

void MainWindow::openTabulon()
{
    // The path is resolved against the working directory at the time of the call, not against the
    // folder of this program. Started detached, the other program keeps running when this one
    // ends.
    const QString program = QDir::current().absoluteFilePath(companionProgram);
    if (!ProcessLauncher::startDetached(program))
        BXDEBUG << "companion program not started:" << program;
}

// Window events

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // A tool button reacts to the space bar but not to Return, so the key press arrives here at
    // the window. trigger() does nothing while the start action is disabled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && sessionButton->hasFocus()) {
        if (QAction *action = sessionButton->defaultAction())
            action->trigger();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // No cloud connector runs in this build; the quit action shuts down.
    if (QAction *quit = actions->actions.value(QuitAction))
        quit->trigger();
    event->accept();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Puts the focus on the start button at each showing, which is what makes Return start a
    // session.
    sessionButton->setFocus();
}

void MainWindow::changeEvent(QEvent *event)
{
    // The event can arrive before setupUi has made the menus and actions, hence the test of
    // menuFile. The status texts come second because retranslateUi replaces them.
    if (event->type() == QEvent::LanguageChange && menuFile) {
        retranslateUi();
        retranslateStatusTexts();
    }
    QMainWindow::changeEvent(event);
}
