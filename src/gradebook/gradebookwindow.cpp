/*
 * Shows a course's gradebook as a table and opens the dialogs behind its cells. loadTableData
 * checks the set-up, clears the old data and starts the load in the CourseGradebook, which reports
 * back through loadStarted, loadProgress, loadCancelled and loadEnded; its loaded signal then
 * brings showLoaded to fill the table. Rows run from the View row through three summaries to the
 * people, and columns from the fixed ones to one per session. itemClicked turns those positions
 * back into sessions and people, so it and fillTable must agree on the layout.
 */
#include "gradebook/gradebookwindow.h"

#include "core/ballotixoptions.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "gradebook/gradebooktablewidgetitem.h"
#include "gradebook/gradebookwindowui.h"
#include "gradebook/myqprogressdialog.h"
#include "gradebook/mystyleditemdelegate.h"
#include "gradebook/rosterfilenotfound.h"
#include "gradebook/sessionview/sessionviewwindow.h"
#include "gradebook/studentdetails.h"
#include "polling/actionlist.h"
#include "remotes/ballotixid/removedclickerid.h"
#include "remotes/carddata.h"
#include "remotes/dialogs/unregisteredclicker.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "shell/widgets/freezetablewidget.h"
#include "shell/widgets/headerstyle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

// itemClicked recognises a View cell by this text. It does not go through tr, so the comparison
// holds in every language.
const QString GradebookWindow::viewText = QStringLiteral("View");
// These are references to CourseGradebook's statics, not copies: a change to registrationsArchived
// through either class is seen by both.
const QString &GradebookWindow::absentText = CourseGradebook::absentText;
const QString &GradebookWindow::typeMultipleChoice = CourseGradebook::typeMultipleChoice;
const QString &GradebookWindow::typeNumeric = CourseGradebook::typeNumeric;
const QString &GradebookWindow::typeShortAnswer = CourseGradebook::typeShortAnswer;
const QString &GradebookWindow::typeLongAnswer = CourseGradebook::typeLongAnswer;
const QString &GradebookWindow::typeSelfPaced = CourseGradebook::typeSelfPaced;
bool &GradebookWindow::registrationsArchived = CourseGradebook::registrationsArchived;

namespace {

constexpr int fixedColumns = CourseGradebook::fixedColumns;
constexpr int headerRows = CourseGradebook::headerRows;
const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

// Two decimals in the default locale: 7.5 reads "7.50" in English.
QString points(double value)
{
    return QLocale().toString(value, 'f', 2);
}

// The value is already out of a hundred and is only rounded: 86.6 reads "87%".
QString percent(double value)
{
    return QLocale().toString(value, 'f', 0) + QLatin1Char('%');
}

// Keeps an absence apart from a zero score: without points present the cell reads absentText,
// while a present zero reads "0.00".
QString points(const CourseGradebook::Points &p)
{
    return p.present ? points(p.total) : CourseGradebook::absentText;
}

} // namespace

QString GradebookWindow::possiblePointsText()
{
    return tr("Possible Points");
}

QString GradebookWindow::averagePointsText()
{
    return tr("Average Points");
}

QString GradebookWindow::averagePercentText()
{
    return tr("Average %");
}

QString GradebookWindow::rosterMissingText()
{
    return tr(
        "There is no roster file present for the LMS selected in settings. Please check your settings to "
        "ensure you have selected the correct LMS. To manually import your roster, select Import Roster. "
        "Click OK to close this window.");
}

// The gradebook is borrowed: it must outlive the window, whose destructor still calls it.
GradebookWindow::GradebookWindow(CourseGradebook *gradebook, CourseModel *courseModel, Controller *controller,
                                 IWebClickerRegistrations *zuManager, BallotixSettings *settings,
                                 SessionLoans *loans, SettingsOpener settingsWidget, QSettings *appSettings,
                                 ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                                 IDesignStyle *designStyle, BallotixVariables *variables,
                                 QSplashScreen *splashScreen, QWidget *parent)
    : GradebookWindow(gradebook, nullptr, courseModel, controller, zuManager, settings, loans,
                      std::move(settingsWidget), appSettings, resumeSessionParser, actionList, designStyle,
                      variables, splashScreen, parent)
{
}

// The window makes its own gradebook here, and that one is destroyed with it.
GradebookWindow::GradebookWindow(CourseModel *courseModel, Controller *controller,
                                 IWebClickerRegistrations *zuManager, BallotixSettings *settings,
                                 SessionLoans *loans, SettingsOpener settingsWidget, QSettings *appSettings,
                                 ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                                 IDesignStyle *designStyle, BallotixVariables *variables,
                                 QSplashScreen *splashScreen, QWidget *parent)
    : GradebookWindow(nullptr, std::make_unique<CourseGradebook>(settings, variables, appSettings),
                      courseModel, controller, zuManager, settings, loans, std::move(settingsWidget),
                      appSettings, resumeSessionParser, actionList, designStyle, variables, splashScreen,
                      parent)
{
}

// Both public constructors end here, with either gradebook or owned set. The roster members read
// owned, so they must be initialised before ownGradebook moves the pointer out of it; course in
// turn needs ownGradebook, and tableView needs model. Members are initialised in the order the
// class declares them, so reordering the declarations can break this.
GradebookWindow::GradebookWindow(CourseGradebook *gradebook, std::unique_ptr<CourseGradebook> owned,
                                 CourseModel *courseModel, Controller *controller,
                                 IWebClickerRegistrations *zuManager, BallotixSettings *settings,
                                 SessionLoans *loans, SettingsOpener settingsWidget, QSettings *appSettings,
                                 ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                                 IDesignStyle *designStyle, BallotixVariables *variables,
                                 QSplashScreen *splashScreen, QWidget *parent)
    : QMainWindow(parent), rosterNameMap((owned ? owned.get() : gradebook)->rosterNameMap),
      rosterFirstNames((owned ? owned.get() : gradebook)->rosterFirstNames),
      rosterLastNames((owned ? owned.get() : gradebook)->rosterLastNames), ownGradebook(std::move(owned)),
      course(ownGradebook ? ownGradebook.get() : gradebook), model(new QStandardItemModel(this)),
      tableView(new FreezeTableWidget(model)), statusLabel(new QLabel), courseModel(courseModel),
      controller(controller), zuManager(zuManager), settings(settings), loans(loans),
      settingsWidget(std::move(settingsWidget)), options(new BallotixOptions(this)), appSettings(appSettings),
      resumeSessionParser(resumeSessionParser), actionList(actionList), designStyle(designStyle),
      variables(variables), splashScreen(splashScreen), ui(new Ui_GradebookWindow),
      progressDialog(new MyQProgressDialog(this))
{
    // The gradebook calls the window directly for the start, progress and end of a load and to ask
    // about cancelling; the results and status texts come as signals.
    course->setLoadObserver(this);
    course->setSessionLoadControl(this);
    connect(course, &CourseGradebook::loaded, this, &GradebookWindow::showLoaded);
    connect(course, &CourseGradebook::statusMessage, this, &GradebookWindow::showStatus);
    sessionViewWindow = new SessionViewWindow(this, courseModel, controller, zuManager, settings, appSettings,
                                              actionList, designStyle, variables);
    setWindowFlags(windowFlags() & ~Qt::CustomizeWindowHint);
    ui->setupUi(this);
    BXDEBUG << "GradebookWindow constructor";

    // The action list is optional. Without it the menus hold only the form's own actions, and
    // there is no tool bar. A missing id gives a null action, hence the tests on single actions.
    if (actionList) {
        QAction *courseSettings = actionList->actions.value(11);
        if (courseSettings)
            ui->menuCourse->addAction(courseSettings);
        ui->menuCourse->addAction(ui->actionLoan_Clicker);
        ui->menuCourse->addSeparator();
        ui->menuCourse->addAction(ui->actionDelete_Course);
        ui->menuHelp->addAction(ui->actionBallotix_Help);
        ui->menuHelp->addSeparator();
        ui->menuHelp->addAction(ui->actionDownloads);
        ui->menuHelp->addSeparator();
        if (QAction *about = actionList->actions.value(20))
            ui->menuHelp->addAction(about);
        if (actionList->gradebookToolbar)
            addToolBar(Qt::TopToolBarArea, actionList->gradebookToolbar);
        // The Roster action reaches handleRosterImport_Action through the
        // state machine only: a second connection opened the dialog twice.
    } else {
        ui->menuCourse->addAction(ui->actionLoan_Clicker);
        ui->menuCourse->addSeparator();
        ui->menuCourse->addAction(ui->actionDelete_Course);
        ui->menuHelp->addAction(ui->actionBallotix_Help);
        ui->menuHelp->addSeparator();
        ui->menuHelp->addAction(ui->actionDownloads);
    }
    // A permanent widget is not covered by temporary messages, so the label keeps its text until
    // it is cleared separately.
    statusBar()->addPermanentWidget(statusLabel);

    progressDialog->setWindowTitle(tr("Loading"));
    auto *label = new QLabel(tr("Loading student data. Please wait."), progressDialog);
    label->setAlignment(Qt::Alignment(164));
    progressDialog->setLabel(label);
    progressDialog->setRange(0, 100);
    // By default the dialog resets and hides itself on reaching its maximum. Both are turned off
    // so that it stays up until loadEnded hides it.
    progressDialog->setAutoReset(false);
    progressDialog->setAutoClose(false);
    progressDialog->setMinimumDuration(0);
    // A progress dialog can show itself once its minimum duration has passed, so it is reset and
    // hidden until loadStarted shows it.
    progressDialog->reset();
    progressDialog->hide();

    ui->verticalLayout->addWidget(tableView);
    tableView->setItemDelegate(new MyStyledItemDelegate(tableView));
    // The frozen view is a view of its own: it needs its own delegate here and its own clicked
    // connection below.
    tableView->frozenView()->setItemDelegate(new MyStyledItemDelegate(tableView->frozenView()));
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderLabels(getFixedColumnHeaders(), QList<bool>() << false << false << false << false << false);
    // This refreshes the headers as well, but the window is still hidden, so no load starts from
    // the constructor.
    retranslateActions();

    connect(ui->actionDownloads, &QAction::triggered, this, &GradebookWindow::actionDownloadsRequest);
    connect(ui->actionBallotix_Help, &QAction::triggered, this, &GradebookWindow::actionBallotix_HelpRequest);
    connect(statusBar(), &QStatusBar::messageChanged, this, &GradebookWindow::statusBarMessageChanged);
    connect(tableView, &QAbstractItemView::clicked, this, &GradebookWindow::itemClicked);
    connect(tableView->frozenView(), &QAbstractItemView::clicked, this, &GradebookWindow::itemClicked);
    if (settings) {
        connect(settings, &BallotixSettings::onCourseNameEditedSignal, this,
                &GradebookWindow::courseNameEdited);
        connect(settings, &BallotixSettings::onForceRefreshGradeBookWindow, this,
                &GradebookWindow::onSettingChanged);
    }
}

GradebookWindow::~GradebookWindow()
{
    // A load cannot be running here: it holds the event loop it was
    // called from. The viewer goes first: it points into the lectures.
    delete sessionViewWindow;
    // A borrowed gradebook can outlive the window and must not call a destroyed observer.
    course->setLoadObserver(nullptr);
    course->setSessionLoadControl(nullptr);
    delete ui;
}

// ---- showing and hiding

void GradebookWindow::setDisplayWin(bool show)
{
    // Shown, the load below runs it.
    if (!show)
        checkGradebookSetup();
    displayWin = show;
    if (!show) {
        hide();
        settings->refreshGradebook = false;
        return;
    }
    clearStatus();
    // The load comes before show(), so its questions and progress dialog appear ahead of the
    // window.
    loadTableData(false);
    // show() ends in this class's setVisible, which sets the title and places the window.
    QMainWindow::show();
    settings->refreshGradebook = true;
}

// The title is the settings' course name, or the last course used when that name is empty. It is
// worked out on hiding too, so courseTitle is renewed on each call.
void GradebookWindow::setVisible(bool visible)
{
    courseTitle.clear();
    if (appSettings && appSettings->contains(QStringLiteral("lastCourseUsed")))
        courseTitle = appSettings->value(QStringLiteral("lastCourseUsed")).toString();
    if (settings && !settings->getCourseName().isEmpty())
        courseTitle = settings->getCourseName();
    setWindowTitle(tr("%1").arg(courseTitle));
    // On its screen whole, whatever the scale: the form is larger than a
    // small screen at twice the size.
    if (visible && !isVisible())
        WindowPlacement::place(this);
    QMainWindow::setVisible(visible);
}

void GradebookWindow::courseNameEdited(const QString &newCourseName)
{
    if (courseTitle == newCourseName)
        return;
    courseTitle.clear();
    if (appSettings && appSettings->contains(QStringLiteral("lastCourseUsed")))
        courseTitle = appSettings->value(QStringLiteral("lastCourseUsed")).toString();
    setWindowTitle(tr("%1").arg(courseTitle));
}

// Reloads only a visible window, and only after the settings were saved. The load is silent, so
// the user is not asked about the set-up or a missing roster straight after saving.
void GradebookWindow::onSettingChanged(bool pVarSaveButtonClicked)
{
    if (!isVisible() || !pVarSaveButtonClicked)
        return;
    clearStatus();
    loadTableData(true);
    show();
}

// The refresh flag is raised only for a visible window, but the load runs either way.
void GradebookWindow::refreshGradebook()
{
    if (isVisible())
        settings->refreshGradebook = true;
    loadTableData(false);
}

void GradebookWindow::clearStatus()
{
    statusBar()->clearMessage();
    statusLabel->clear();
}

// An empty message means that the temporary one has timed out or been cleared; the permanent label
// goes with it.
void GradebookWindow::statusBarMessageChanged(const QString &message)
{
    if (message.isEmpty())
        statusLabel->clear();
}

// The label is set last because an empty message can clear it through statusBarMessageChanged. A
// timeout of 0 keeps the message until it is replaced or cleared.
void GradebookWindow::showStatus(const QString &message, const QString &labelText, int timeoutMs)
{
    statusBar()->showMessage(message, timeoutMs);
    statusLabel->setText(labelText);
}

// Closing only hides the window: the loaded data is dropped, the event is ignored so that Qt does
// not close the window itself, and hidden tells listeners that it has gone.
void GradebookWindow::closeEvent(QCloseEvent *event)
{
    clearLoadedData();
    settings->refreshGradebook = false;
    event->ignore();
    setVisible(false);
    emit hidden();
}

// The form's retranslateUi does not reach the shared actions of the action list, so their texts
// are renewed separately.
void GradebookWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateActions();
    }
    QMainWindow::changeEvent(event);
}

void GradebookWindow::retranslateActions()
{
    if (actionList) {
        // QT_TR_NOOP only marks the texts for translation; they are translated in the loop, in the
        // language then in force. Ids that the action list lacks are skipped.
        const struct
        {
            int id;
            const char *text;
            const char *tip;
        } texts[] = {
            {25, QT_TR_NOOP("Sync"), QT_TR_NOOP("Sync web registrations.")},
            {26, QT_TR_NOOP("Sync Roster"), QT_TR_NOOP("Sync roster.")},
            {27, QT_TR_NOOP("Roster"), QT_TR_NOOP("Import roster file.")},
            {29, QT_TR_NOOP("Sync Scores"), QT_TR_NOOP("Sync scores.")},
            {33, QT_TR_NOOP("Upload Scores"), QT_TR_NOOP("Upload Scores.")},
            {30, QT_TR_NOOP("Settings"), QT_TR_NOOP("Change selected course settings.")},
            {31, QT_TR_NOOP("Reports"),
             QT_TR_NOOP("Generate spreadsheet reports, choosing from a list of available summaries.")},
            {32, QT_TR_NOOP("Export"), QT_TR_NOOP("Export session data to a CSV file.")},
        };
        for (const auto &t : texts) {
            if (QAction *action = actionList->actions.value(t.id)) {
                action->setText(tr(t.text));
                action->setToolTip(tr(t.tip));
            }
        }
    }
    // Headers can be renewed in place, but the summary labels are cells that fillTable writes, so
    // a visible table is loaded again.
    updateHeaders();
    if (isVisible())
        loadTableData(false);
}

// ---- set-up, roster file, registrations

bool GradebookWindow::checkGradebookSetup(bool mayAsk)
{
    auto setActionVisible = [this](int id, bool visible) {
        if (actionList)
            if (QAction *action = actionList->actions.value(id))
                action->setVisible(visible);
    };
    const unsigned cms = settings->getCms();
    // Without the wizard file the tool bar offers Sync (25) and, unless the LMS is LMSGeneral,
    // Roster (27). With the file, Sync Roster (26) and Sync Scores (29) take their place.
    if (!LMSManagement::isWizardFilePresent()) {
        setActionVisible(25, true);
        setActionVisible(26, false);
        setActionVisible(29, false);
        setActionVisible(27, cms != LMSGeneral);
        return false;
    }
    LMSConfig config(QStringLiteral("./"));
    QList<AdminWizardConfig> setups;
    // No credential of any set-up is read to open the gradebook; those of
    // the current one only when the question below may be asked.
    config.getAdminWizardConfig(setups, false);
    const int wanted = int(settings->getLmsAdminWizardIndex());
    // A saved index past the end falls back to the first set-up: index 3 with two set-ups gives 0.
    // With no set-ups at all, value() below gives a default one.
    adminWizardIndex = wanted < setups.size() ? wanted : 0;
    adminWizardConfig = setups.value(adminWizardIndex);
    setActionVisible(25, false);
    setActionVisible(26, true);
    setActionVisible(29, true);
    setActionVisible(27, false);

    // The cheap conditions first; each saved credential is then read only
    // until one is found.
    if (!mayAsk || !adminWizardConfig.ShowSetupWarning || !config.isAutoLogin() ||
        !clsGlobalSettingsXml::getShowGBSettingAlert())
        return false;
    // A credential made only of spaces counts as not saved.
    const auto saved = [&config, this](const char *attribute) {
        return !config.savedCredential(adminWizardIndex, QLatin1String(attribute)).trimmed().isEmpty();
    };
    if (saved("UserName") || saved("Pwd") || saved("instSSOKey") || saved("D2L_Userid") ||
        saved("D2L_Userkey"))
        return false;
    // For Canvas the ssoKey counts as a finished set-up only together with a selected course.
    if (cms == LMSCanvas && !settings->getSelectedCourseMapForLms().isEmpty() && saved("ssoKey"))
        return false;

    QMessageBox box(QMessageBox::Information, tr("Gradebook Setup"),
                    tr("Your Gradebook has not been set up yet. Do you want to set up your Gradebook now?"),
                    QMessageBox::NoButton, this, Qt::WindowFlags(5));
    QPushButton *open = box.addButton(tr("Gradebook Settings"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Asked once per set-up, whatever the answer.
    config.setShowSetupWarning(false, adminWizardIndex);
    // The course mapping is dropped whatever the answer was, the section mapping for every LMS but
    // Canvas, and both changes are written to disk before the settings can open.
    settings->setSelectedCourseMapForLms(QString());
    if (cms != LMSCanvas)
        settings->setSelectedSectionMapForLms(QString());
    settings->saveToDisk();
    // Cancel and closing the box both end here, so true means that the user chose Gradebook
    // Settings.
    if (box.clickedButton() != open)
        return false;
    if (settingsWidget)
        settingsWidget(settings->getMobileTab() ? 2 : 1);
    return true;
}

// Returns true when the roster file is there; otherwise tells the user first and returns false, so
// callers can simply stop.
bool GradebookWindow::checkRosterFile()
{
    if (!course->isRosterFileMissing())
        return true;
    showRosterFileNotFound(this);
    return false;
}

// ---- help pages

void GradebookWindow::openHelpPage(const char *key, const char *address)
{
    // The address goes through tr so that a translation can name a page in its own language. An
    // entry under key in the application settings overrides both.
    const QString fallback = tr(address);
    const QString url = appSettings ? appSettings->value(QLatin1String(key), fallback).toString() : fallback;
    QDesktopServices::openUrl(QUrl(url));
}

void GradebookWindow::actionBallotix_HelpRequest()
{
    openHelpPage("gradebookHelpPage", QT_TR_NOOP("https://www.ballotix.com/help"));
}

void GradebookWindow::actionDownloadsRequest()
{
    openHelpPage("gradebookDownloadsPage", QT_TR_NOOP("https://www.ballotix.com/downloads"));
}

void GradebookWindow::actionCustomer_SupportRequest()
{
    openHelpPage("gradebookSupportPage", QT_TR_NOOP("https://www.ballotix.com/support"));
}

void GradebookWindow::actionVideo_TutorialsRequest()
{
    openHelpPage("gradebookTutorialsPage", QT_TR_NOOP("https://www.ballotix.com/tutorials"));
}

// Both handlers are empty: the table is filled in one go by showLoaded, not session by session.
void GradebookWindow::handleOneSessionLoaded() {}

void GradebookWindow::handleAllSessionsLoaded() {}

// Goes straight to loadTableDataWork after an accepted import, so the set-up and missing-roster
// questions of loadTableData are not asked. A cancelled import leaves the table as it is.
void GradebookWindow::handleRosterImport_Action()
{
    if (runRosterImport()) {
        clearLoadedData();
        // Events are processed during the load, so the dialog has to block input to this window
        // meanwhile.
        progressDialog->setWindowModality(Qt::WindowModal);
        loadTableDataWork();
    }
}

bool GradebookWindow::runRosterImport()
{
    RosterImport dialog(settings, this);
    dialog.setWindowFlags(Qt::WindowFlags(5));
    if (rosterImportChooser)
        dialog.setFileChooser(rosterImportChooser);
    return dialog.exec() == QDialog::Accepted;
}

// Finds what was clicked from its position alone. Session columns open the session view, names in
// column 0 open a person's dialog, and other cells do nothing.
void GradebookWindow::itemClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    const QString text = index.data().toString();
    if (column >= fixedColumns) {
        // With five fixed columns, column 7 is session 2.
        const int session = column - fixedColumns;
        clsLectures *lectures = course->loadedLectures();
        // The text singles out the View row among the session's cells, and the bound guards
        // against a table with more columns than the loaded sessions.
        if (text == viewText && lectures && session < lectures->sessions.size()) {
            sessionViewWindow->showSession(courseTitle, lectures, session);
            sessionViewWindow->show();
        }
        return;
    }
    if (column != 0 || row < headerRows)
        return;
    const int unregisteredRows =
        course->getUnregisteredAppIDs().size() + course->getUnregisteredRemoteIDs().size();
    // With unregistered remotes shown, they stand above the students: given four header rows and
    // three remotes, students start at row 7 and row 5 is a remote. With them hidden, the students
    // follow the header rows directly and end with the roster.
    const bool studentRow = settings->getUnregisteredShow()
                                ? row >= headerRows + unregisteredRows
                                : row < headerRows + int(course->getRosterEntries().size());
    clsLectures *lectures = course->loadedLectures();
    if (studentRow) {
        const QMap<int, StudentRowInfo> &rowStudentMap = course->getRowStudentMap();
        StudentDetails dialog(settings, lectures, rowStudentMap.value(row), course->registrations(), this);
        const int rosterIndex = row - headerRows - (settings->getUnregisteredShow() ? unregisteredRows : 0);
        const LMSEntry entry = course->getRosterEntries().value(rosterIndex);
        // The roster entry supplies the name as the roster spells it, but only if its trimmed,
        // lower-case id equals the id of the clicked row. If the two lists disagree at this
        // position, the dialog keeps what the row map gave it.
        if (entry.studentId.trimmed().toLower() == rowStudentMap.value(row).studentId)
            dialog.showSpelling(entry.studentId.trimmed(), entry.firstName.trimmed(),
                                entry.lastName.trimmed());
        dialog.exec();
        // A failed save may have written part of the changes before Cancel.
        if (dialog.registrationChanged || dialog.studentDeleted)
            refreshAfterDialog();
        return;
    }
    // A row for an unknown user has no remote to assign, so no dialog opens.
    if (text.toUpper().trimmed() == unknownUserText().toUpper().trimmed())
        return;
    // The dialog assigns the remote to a student from the roster; with no names to choose from, a
    // message takes its place.
    if (course->getStudentDisplayNames().isEmpty()) {
        statusBar()->showMessage(tr("Empty roster file."), 60000);
        statusLabel->clear();
        QCoreApplication::processEvents();
        return;
    }
    UnregisteredClicker dialog(text, course->getStudentDisplayNames(), course->getStudentIDs(), settings,
                               lectures, course->registrations(), this);
    dialog.exec();
    // A removal counts even if the dialog was then cancelled, while an assignment counts only when
    // it was both accepted and saved.
    if ((dialog.result() == QDialog::Accepted && dialog.m_saved) || dialog.m_removed)
        refreshAfterDialog();
}

// A changed registration can move a person between rows and alter the points, so the whole table
// is loaded again rather than one row patched.
void GradebookWindow::refreshAfterDialog()
{
    if (isVisible())
        settings->refreshGradebook = true;
    loadTableData(false);
}

// ---- queries

AdminWizardConfig GradebookWindow::getCurrentAdminWizardConfig(int &index) const
{
    return course->getCurrentAdminWizardConfig(index);
}

// ---- loading

bool GradebookWindow::loadTableData(bool silent)
{
    // A running load processes events, so this can be entered from within it. Returning before
    // clearLoadedData keeps the data in place under the running load.
    if (course->isLoading()) {
        // Runs once after the load in progress.
        return course->load();
    }
    // The tool bar follows the roster source on every load, not only when
    // the window opens: the source may have changed in the settings. A
    // silent reload (after the settings were saved) asks nothing.
    checkGradebookSetup(!silent);
    // The missing-roster question belongs to set-ups without the wizard file. It is skipped on a
    // silent load or when the user's global setting has turned the alert off.
    if (!LMSManagement::isWizardFilePresent()) {
        if (course->isRosterFileMissing() && !silent &&
            clsGlobalSettingsXml::getShowGBRosterNotFoundAlert()) {
            QMessageBox box(QMessageBox::Information, tr("Roster not found."), rosterMissingText(),
                            QMessageBox::NoButton, this, Qt::WindowFlags(5));
            box.setWindowFlags(box.windowFlags() & ~Qt::WindowContextHelpButtonHint);
            box.addButton(tr("OK"), QMessageBox::AcceptRole);
            QPushButton *import = box.addButton(tr("Import Roster"), QMessageBox::ActionRole);
            box.setDefaultButton(import);
            box.exec();
            // OK goes on to load without a roster. Import Roster loads only if the import was
            // accepted; if it was cancelled, the table stays as it was.
            if (box.clickedButton() == import) {
                if (runRosterImport()) {
                    clearLoadedData();
                    progressDialog->setWindowModality(Qt::WindowModal);
                    loadTableDataWork();
                }
                return false;
            }
        }
    }
    clearLoadedData();
    progressDialog->setWindowModality(Qt::WindowModal);
    return loadTableDataWork();
}

bool GradebookWindow::loadTableDataWork()
{
    return course->load();
}

// Empties the table and brings up the progress dialog; processing events lets the dialog paint
// before the long work begins.
void GradebookWindow::loadStarted()
{
    BXDEBUG << "GradebookWindow: load started";
    model->clear();
    // reset() also clears wasCanceled(), so cancelling one load does not stop the next.
    progressDialog->reset();
    progressDialog->setValue(0);
    progressDialog->show();
    QCoreApplication::processEvents();
}

void GradebookWindow::loadProgress(int value)
{
    if (!progressDialog->isVisible())
        progressDialog->show();
    // setValue on a modal progress dialog processes events. That is how a click on Cancel arrives
    // during the load, and also how other handlers can run in the middle of it.
    progressDialog->setValue(value);
}

bool GradebookWindow::loadCancelled()
{
    return progressDialog->wasCanceled();
}

void GradebookWindow::loadEnded()
{
    progressDialog->reset();
    progressDialog->setValue(progressDialog->maximum());
    // With automatic closing off, the dialog goes away only when it is hidden here.
    progressDialog->hide();
}

// After an incomplete load the table stays as empty as loadStarted left it, but tableLoaded is
// still emitted so that listeners learn of the end.
void GradebookWindow::showLoaded(bool complete)
{
    if (complete)
        fillTable();
    emit tableLoaded(complete);
}

// The table from the gradebook's numbers: the view row, the three summary
// rows, then a row per score row.
void GradebookWindow::fillTable()
{
    // clear() removes the header items as well, which is why the headers are set again below.
    model->clear();
    const clsLectures *lectures = course->loadedLectures();
    const int sessions = lectures ? lectures->sessions.size() : 0;
    const int columns = sessions + fixedColumns;
    model->setColumnCount(columns);
    updateHeaders();
    for (int c = fixedColumns; c < columns; ++c) {
        auto *item = new GradebookTableWidgetItem(viewText);
        item->setEditable(false);
        item->setForeground(QBrush(QColor(0, 0, 255)));
        item->setTextAlignment(centred);
        model->setItem(0, c, item);
    }
    using Content = QString (GradebookWindow::*)(int, int) const;
    // The order of these functions gives rows 1 to 3, below the View row 0, and must match that of
    // the labels they return. Fixed columns are passed session 0, which summaryText does not read
    // for them; column 7 is passed session 2.
    const Content summary[] = {&GradebookWindow::getPossiblePointsContent,
                               &GradebookWindow::getAveragePointsContent,
                               &GradebookWindow::getAveragePercentContent};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < columns; ++c)
            setCell(r + 1, c, (this->*summary[r])(c, c < fixedColumns ? 0 : c - fixedColumns), false, false);

    // People are written in the order of scoreRows(), which has to be the order that itemClicked
    // assumes when it counts unregistered rows and students.
    int row = headerRows;
    for (const CourseGradebook::ScoreRow &score : course->scoreRows()) {
        const bool student = score.kind == CourseGradebook::RowKind::Student;
        // Only a registered student's name is blue; an unregistered student and a lone remote are
        // red.
        setCell(row, 0, CourseGradebook::rowName(score), true, student && score.registered);
        setCell(row, 1, percent(score.courseAverage), true, false);
        setCell(row, 2, points(score.total), true, false);
        setCell(row, 3, points(score.performance), true, false);
        setCell(row, 4, points(score.participation), true, false);
        // Entry i belongs to the loaded session i, so the points stand under that session's header
        // and View cell.
        for (int i = 0; i < score.sessions.size(); ++i)
            setCell(row, fixedColumns + i, points(score.sessions.at(i)), true, false);
        ++row;
    }
    // Ends the table at the last row written, which leaves the header rows alone when there is
    // nobody to list.
    model->setRowCount(row);
    tableView->resizeColumnToContents(0);
}

void GradebookWindow::updateHeaders()
{
    QStringList captions = getFixedColumnHeaders();
    // One flag per fixed column; getSessionColumnHeaders appends one per session, so captions and
    // flags stay in step by index.
    QList<bool> selfPaced{false, false, false, false, false};
    captions += getSessionColumnHeaders(selfPaced);
    setHeaderLabels(captions, selfPaced);
}

void GradebookWindow::setHeaderLabels(const QStringList &captions, const QList<bool> &selfPaced)
{
    // This creates the header items and any columns still missing; the loop then replaces each
    // plain caption with marked-up text.
    model->setHorizontalHeaderLabels(captions);
    for (int c = 0; c < captions.size(); ++c) {
        QStandardItem *item = model->horizontalHeaderItem(c);
        if (!item)
            continue;
        // Session names come from the files: escaped, so only our own
        // markup is drawn.
        const QString caption = captions.at(c).toHtmlEscaped();
        item->setText(selfPaced.value(c)
                          ? QStringLiteral("<p align=\"center\"><b>SPP</b>\n%1</p>").arg(caption)
                          : QStringLiteral("<p align=\"center\">%1</p>").arg(caption));
        item->setData(true, HeaderStyle::htmlRole);
    }
}

// ---- cell texts

QStringList GradebookWindow::getFixedColumnHeaders()
{
    const QString format = QStringLiteral("%1\n%2");
    // This order defines columns 0 to 4, and fillTable, summaryText and getStudentContent rely on
    // it.
    return {tr("Name"), format.arg(tr("Course"), tr("Average")), format.arg(tr("Course"), tr("Total")),
            format.arg(tr("Performance"), tr("Total")), format.arg(tr("Participation"), tr("Total"))};
}

// Adds to selfPaced instead of replacing it, so the caller must already have put in the fixed
// columns' flags. With nothing loaded, both lists stay without sessions.
QStringList GradebookWindow::getSessionColumnHeaders(QList<bool> &selfPaced) const
{
    QStringList out;
    const clsLectures *lectures = course->loadedLectures();
    if (!lectures)
        return out;
    for (clsSession *session : lectures->sessions) {
        QString date = clsSession::formatDate(session->getSessionDate(), QLocale::ShortFormat);
        // A short date such as 10/5/24 reads 10-5-24 in the header.
        date.replace(QLatin1Char('/'), QLatin1Char('-'));
        out << session->getSessionName() + QLatin1Char('\n') + date;
        selfPaced << session->isSelfPaced();
    }
    return out;
}

namespace {

// Column c of a summary row: its label, an empty course average, the three
// course totals, then the sessions.
QString summaryText(const CourseGradebook::Summary &summary, const QString &label, int column, int session,
                    QString (*format)(double))
{
    // Only the default branch reads session, so callers may pass anything for columns 0 to 4. A
    // session that the summary does not hold gives 0, not an absence.
    switch (column) {
    case 0:
        return label;
    case 1:
        return QString();
    case 2:
        return format(summary.total);
    case 3:
        return format(summary.performance);
    case 4:
        return format(summary.participation);
    default:
        return format(summary.sessions.value(session));
    }
}

} // namespace

QString GradebookWindow::getPossiblePointsContent(int column, int session) const
{
    // points is overloaded; the parameter's function type selects the version for a plain number,
    // so summary rows never show absentText by way of a missing Points.
    return summaryText(course->possiblePoints(), possiblePointsText(), column, session, points);
}

QString GradebookWindow::getAveragePointsCourseTotal() const
{
    return points(course->averagePoints().total);
}

// An index outside the summary reads as zero points.
QString GradebookWindow::getAveragePointsSession(int session) const
{
    return points(course->averagePoints().sessions.value(session));
}

QString GradebookWindow::getAveragePointsContent(int column, int session) const
{
    return summaryText(course->averagePoints(), averagePointsText(), column, session, points);
}

QString GradebookWindow::getAveragePercentContent(int column, int session) const
{
    return summaryText(course->averagePercent(), averagePercentText(), column, session, percent);
}

// Only a session column adds to performance and participation; the other columns leave both as
// they were.
QString GradebookWindow::getStudentContent(int column, const QString &name, const QString &studentId,
                                           const QString &remoteId, int session, double &performance,
                                           double &participation) const
{
    switch (column) {
    case 0: {
        CourseGradebook::ScoreRow row;
        row.name = name;
        row.studentId = studentId;
        row.remoteId = remoteId;
        return CourseGradebook::rowName(row);
    }
    case 1:
        return getStudentCourseAverage(name, studentId, remoteId);
    case 2:
    case 3:
    case 4:
        return QStringLiteral("0");
    default:
        return getStudentSessionPoints(name, studentId, remoteId, session, performance, participation);
    }
}

QString GradebookWindow::getStudentCourseAverage(const QString &name, const QString &studentId,
                                                 const QString &remoteId) const
{
    // Someone with neither name nor student id is a lone remote and is looked up by remoteId.
    // Everyone else is looked up by student id alone, with the remote left empty.
    const bool unregistered = name.isEmpty() && studentId.isEmpty();
    return percent(course->studentCourseAverage(unregistered ? QString() : studentId,
                                                unregistered ? remoteId : QString()));
}

// performance and participation are running totals that this adds to, so the caller must start
// them at zero and ask once per session. Two sessions with 3 and 2 performance points leave 5.
QString GradebookWindow::getStudentSessionPoints(const QString &name, const QString &studentId,
                                                 const QString &remoteId, int session, double &performance,
                                                 double &participation) const
{
    const clsLectures *lectures = course->loadedLectures();
    if (!lectures || lectures->sessions.isEmpty())
        return points(0);
    const CourseGradebook::Points p = name.isEmpty() && studentId.isEmpty()
                                          ? course->remoteSessionPoints(remoteId, session)
                                          : course->studentSessionPoints(studentId, session);
    // An absence adds nothing to the totals and reads absentText.
    if (p.present) {
        performance += p.performance;
        participation += p.participation;
    }
    return points(p);
}

// In column 0 a person's name is coloured by registration, while the summary labels keep the
// default colour. Elsewhere, text equal to absentText turns red.
void GradebookWindow::setCell(int row, int column, const QString &text, bool nameCell, bool registered)
{
    auto *item = new GradebookTableWidgetItem(text);
    item->setEditable(false);
    if (column != 0) {
        item->setTextAlignment(centred);
        if (text == absentText)
            item->setForeground(QBrush(Qt::red));
    } else if (nameCell) {
        item->setForeground(registered ? QBrush(QColor(0, 0, 255)) : QBrush(Qt::red));
    }
    // The model takes ownership of the item and deletes the one it replaces.
    model->setItem(row, column, item);
}
