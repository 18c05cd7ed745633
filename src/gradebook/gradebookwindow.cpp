#include "gradebook/gradebookwindow.h"
#include "gradebook/sessionpoints.h"

#include "core/ballotixoptions.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "gradebook/gradebooktablewidgetitem.h"
#include "gradebook/gradebookwindowui.h"
#include "gradebook/lmsstudentmaps.h"
#include "gradebook/loadsessionsthread.h"
#include "gradebook/myqprogressdialog.h"
#include "gradebook/mystyleditemdelegate.h"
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

const QString GradebookWindow::viewText = QStringLiteral("View");
const QString GradebookWindow::absentText = QStringLiteral("Ab");
const QString GradebookWindow::typeMultipleChoice = QStringLiteral("MC");
const QString GradebookWindow::typeNumeric = QStringLiteral("NU");
const QString GradebookWindow::typeShortAnswer = QStringLiteral("AN");
const QString GradebookWindow::typeLongAnswer = QStringLiteral("LA");
const QString GradebookWindow::typeSelfPaced = QStringLiteral("AN_QUIZ");
bool GradebookWindow::registrationsArchived = false;

namespace {

constexpr int fixedColumns = 5;
constexpr int headerRows = 4;
constexpr int pollMs = 200;
constexpr int progressEvery = 11;
constexpr unsigned generalType = 1;
constexpr unsigned canvasType = 4;
constexpr int appIdLength = 36;
const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

QString points(double value)
{
    return QLocale().toString(value, 'f', 2);
}

QString percent(double value)
{
    return QLocale().toString(value, 'f', 0) + QLatin1Char('%');
}

QString withHash(const QString &id)
{
    return id.contains(QLatin1Char('#')) ? id : QLatin1Char('#') + id;
}

QString withoutHash(QString id)
{
    return id.remove(QLatin1Char('#'));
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

QString GradebookWindow::unknownUserText()
{
    static const QString text = tr("Unknown Ballotix user");
    return text;
}

QString GradebookWindow::appLabelText()
{
    return tr("Ballotix app");
}

QString GradebookWindow::rosterMissingText()
{
    return tr(
        "There is no roster file present for the LMS selected in settings. Please check your settings to "
        "ensure you have selected the correct LMS. To manually import your roster, select Import Roster. "
        "Click OK to close this window.");
}

GradebookWindow::GradebookWindow(CourseModel *courseModel, Controller *controller,
                                 IWebClickerRegistrations *zuManager, BallotixSettings *settings,
                                 SessionLoans *loans, SettingsOpener settingsWidget, QSettings *appSettings,
                                 ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                                 IDesignStyle *designStyle, BallotixVariables *variables,
                                 QSplashScreen *splashScreen, QWidget *parent)
    : QMainWindow(parent), model(new QStandardItemModel(this)), tableView(new FreezeTableWidget(model)),
      statusLabel(new QLabel), courseModel(courseModel), controller(controller), zuManager(zuManager),
      settings(settings), loans(loans), settingsWidget(std::move(settingsWidget)),
      options(new BallotixOptions(this)),
      appSettings(appSettings), resumeSessionParser(resumeSessionParser), actionList(actionList),
      designStyle(designStyle), variables(variables), splashScreen(splashScreen), ui(new Ui_GradebookWindow),
      progressDialog(new MyQProgressDialog(this)), remoteIdHandler(new RemoteIDFileHandler(this))
{
    sessionViewWindow = new SessionViewWindow(this, courseModel, controller, zuManager, settings, appSettings,
                                              actionList, designStyle, variables);
    setWindowFlags(windowFlags() & ~Qt::CustomizeWindowHint);
    ui->setupUi(this);
    BXDEBUG << "GradebookWindow constructor";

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
        if (QAction *roster = actionList->actions.value(27))
            connect(roster, &QAction::triggered, this, &GradebookWindow::handleRosterImport_Action);
    } else {
        ui->menuCourse->addAction(ui->actionLoan_Clicker);
        ui->menuCourse->addSeparator();
        ui->menuCourse->addAction(ui->actionDelete_Course);
        ui->menuHelp->addAction(ui->actionBallotix_Help);
        ui->menuHelp->addSeparator();
        ui->menuHelp->addAction(ui->actionDownloads);
    }
    statusBar()->addPermanentWidget(statusLabel);

    progressDialog->setWindowTitle(tr("Loading"));
    auto *label = new QLabel(tr("Loading student data. Please wait."), progressDialog);
    label->setAlignment(Qt::Alignment(164));
    progressDialog->setLabel(label);
    progressDialog->setRange(0, 100);
    progressDialog->setAutoReset(false);
    progressDialog->setAutoClose(false);
    progressDialog->setMinimumDuration(0);
    progressDialog->reset();
    progressDialog->hide();

    ui->verticalLayout->addWidget(tableView);
    tableView->setItemDelegate(new MyStyledItemDelegate(tableView));
    tableView->frozenView()->setItemDelegate(new MyStyledItemDelegate(tableView->frozenView()));
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderLabels(getFixedColumnHeaders(), QList<bool>() << false << false << false << false << false);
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
    delete lectures;
    delete ui;
}

QString GradebookWindow::getQuestionTypeText(const QString &type)
{
    if (type == typeMultipleChoice)
        return tr("Multiple Choice");
    if (type == typeNumeric)
        return tr("Numeric");
    if (type == typeShortAnswer)
        return tr("Short Answer");
    if (type == typeLongAnswer)
        return tr("Long Answer");
    if (type == typeSelfPaced)
        return tr("Self Paced Polling");
    return QString();
}

// ---- showing and hiding

void GradebookWindow::setDisplayWin(bool show)
{
    checkGradebookSetup();
    displayWin = show;
    if (!show) {
        hide();
        settings->refreshGradebook = false;
        return;
    }
    clearStatus();
    loadTableData(false);
    QMainWindow::show();
    settings->refreshGradebook = true;
}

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

void GradebookWindow::onSettingChanged(bool pVarSaveButtonClicked)
{
    if (!isVisible() || !pVarSaveButtonClicked)
        return;
    clearStatus();
    loadTableData(true);
    show();
}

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

void GradebookWindow::statusBarMessageChanged(const QString &message)
{
    if (message.isEmpty())
        statusLabel->clear();
}

void GradebookWindow::showStatusMessage(const QString &message, const QString &labelText, int timeoutMs)
{
    statusBar()->showMessage(message, timeoutMs);
    statusLabel->setText(labelText);
    QCoreApplication::processEvents();
}

void GradebookWindow::closeEvent(QCloseEvent *event)
{
    clearLoadedData();
    settings->refreshGradebook = false;
    event->ignore();
    setVisible(false);
    emit hidden();
}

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
    updateHeaders();
    if (isVisible())
        loadTableData(false);
}

// ---- set-up, roster file, registrations

bool GradebookWindow::checkGradebookSetup()
{
    auto setActionVisible = [this](int id, bool visible) {
        if (actionList)
            if (QAction *action = actionList->actions.value(id))
                action->setVisible(visible);
    };
    const unsigned cms = settings->getCms();
    if (!LMSManagement::isWizardFilePresent()) {
        setActionVisible(25, true);
        setActionVisible(26, false);
        setActionVisible(29, false);
        setActionVisible(27, cms != generalType);
        return false;
    }
    LMSConfig config(QStringLiteral("./"));
    QList<AdminWizardConfig> setups;
    config.getAdminWizardConfig(setups);
    const int wanted = int(settings->getLmsAdminWizardIndex());
    adminWizardIndex = wanted < setups.size() ? wanted : 0;
    adminWizardConfig = setups.value(adminWizardIndex);
    setActionVisible(25, false);
    setActionVisible(26, true);
    setActionVisible(29, true);
    setActionVisible(27, false);

    const AdminWizardConfig &c = adminWizardConfig;
    bool empty = c.UserName.trimmed().isEmpty() && c.Pwd.trimmed().isEmpty() &&
                 c.instSSOKey.trimmed().isEmpty() && c.D2L_Userid.trimmed().isEmpty() &&
                 c.D2L_Userkey.trimmed().isEmpty() && c.ShowSetupWarning && config.isAutoLogin();
    if (cms == canvasType && !settings->getSelectedCourseMapForLms().isEmpty() &&
        !c.ssoKey.trimmed().isEmpty())
        empty = false;
    if (!empty || !clsGlobalSettingsXml::getShowGBSettingAlert())
        return false;

    QMessageBox box(QMessageBox::Information, tr("Gradebook Setup"),
                    tr("Your Gradebook has not been set up yet. Do you want to set up your Gradebook now?"),
                    QMessageBox::NoButton, this, Qt::WindowFlags(5));
    QPushButton *open = box.addButton(tr("Gradebook Settings"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Asked once per set-up, whatever the answer.
    config.setShowSetupWarning(false, adminWizardIndex);
    settings->setSelectedCourseMapForLms(QString());
    if (cms != canvasType)
        settings->setSelectedSectionMapForLms(QString());
    settings->saveToDisk();
    if (box.clickedButton() != open)
        return false;
    if (settingsWidget)
        settingsWidget(settings->getMobileTab() ? 2 : 1);
    return true;
}

bool GradebookWindow::checkRosterFile()
{
    const unsigned cms = settings->getCms();
    if (cms == generalType || !LMSManagement::isRosterFileMissing(cms, settings->getCurrentCoursePath()))
        return true;
    QMessageBox box(QMessageBox::Information, tr("Roster File Not Found"), QString(), QMessageBox::Ok, this,
                    Qt::WindowFlags(5));
    box.setInformativeText(
        tr("Your course roster will not appear in the gradebook until you sync it from your "
           "LMS or get the correct file in your course folder."));
    box.exec();
    return false;
}

void GradebookWindow::clearPreviousRegistrations()
{
    if (!settings->getClearPreviousRegistrationsOnSync())
        return;
    const QString course = settings->getCurrentCoursePath();
    if (!registrationsArchived)
        registrationsArchived = remoteIdHandler->clearRemoteIDs(course, true);
    else
        remoteIdHandler->clearRemoteIDs(course, false);
}

void GradebookWindow::replaceRemoteIDRegistration(const QString &remoteId, const QString &studentId)
{
    const QString course = settings->getCurrentCoursePath();
    remoteIdHandler->deleteExistingRemoteID(course, remoteId, studentId);
    remoteIdHandler->appendRemoteID(course, remoteId, studentId);
}

void GradebookWindow::saveLmsProgressIdentifier(const QString &value)
{
    settings->setLmsProgressIdentifier(value);
    settings->saveToDisk();
}

QMap<QString, RosterStudent> GradebookWindow::getRosterStudents() const
{
    QMap<QString, RosterStudent> out;
    for (const LMSEntry &entry : rosterEntries)
        out.insert(entry.studentId.toLower(),
                   RosterStudent{entry.firstName, entry.lastName, entry.studentId});
    return out;
}

// ---- help pages

void GradebookWindow::openHelpPage(const char *key, const char *address)
{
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

void GradebookWindow::handleOneSessionLoaded() {}

void GradebookWindow::handleAllSessionsLoaded() {}

void GradebookWindow::handleRosterImport_Action()
{
    if (runRosterImport()) {
        clearLoadedData();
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

void GradebookWindow::itemClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    const QString text = index.data().toString();
    if (column >= fixedColumns) {
        const int session = column - fixedColumns;
        if (text == viewText && lectures && session < lectures->sessions.size()) {
            sessionViewWindow->showSession(courseTitle, lectures, session);
            sessionViewWindow->show();
        }
        return;
    }
    if (column != 0 || row < headerRows)
        return;
    const int unregisteredRows = unregisteredAppIDs.size() + unregisteredRemoteIDs.size();
    const bool studentRow = settings->getUnregisteredShow() ? row >= headerRows + unregisteredRows
                                                            : row < headerRows + int(rosterEntries.size());
    if (studentRow) {
        StudentDetails dialog(settings, lectures, rowStudentMap[row], remoteIdHandler, this);
        const int rosterIndex = row - headerRows - (settings->getUnregisteredShow() ? unregisteredRows : 0);
        const LMSEntry entry = rosterEntries.value(rosterIndex);
        if (entry.studentId.trimmed().toLower() == rowStudentMap[row].studentId)
            dialog.showSpelling(entry.studentId.trimmed(), entry.firstName.trimmed(), entry.lastName.trimmed());
        dialog.exec();
        // A failed save may have written part of the changes before Cancel.
        if (dialog.registrationChanged || dialog.studentDeleted)
            refreshAfterDialog();
        return;
    }
    if (text.toUpper().trimmed() == unknownUserText().toUpper().trimmed())
        return;
    if (studentDisplayNames.isEmpty()) {
        statusBar()->showMessage(tr("Empty roster file."), 60000);
        statusLabel->clear();
        QCoreApplication::processEvents();
        return;
    }
    UnregisteredClicker dialog(text, studentDisplayNames, studentIDs, settings, lectures, remoteIdHandler,
                               this);
    dialog.exec();
    if ((dialog.result() == QDialog::Accepted && dialog.m_saved) || dialog.m_removed)
        refreshAfterDialog();
}

void GradebookWindow::refreshAfterDialog()
{
    if (isVisible())
        settings->refreshGradebook = true;
    loadTableData(false);
}

// ---- queries

QString GradebookWindow::getLmsProgressIdentifier() const
{
    return settings->getLmsProgressIdentifier();
}

bool GradebookWindow::getClearPreviousRegistrationsOnSync() const
{
    return settings->getClearPreviousRegistrationsOnSync();
}

const QMap<QString, QString> &GradebookWindow::getRemoteIDStudentMap() const
{
    return remoteIdHandler->getRegisteredStudents();
}

QString GradebookWindow::getLastCourseUsed() const
{
    return appSettings ? appSettings->value(QStringLiteral("lastCourseUsed")).toString() : QString();
}

QString GradebookWindow::getCurrentCoursePath() const
{
    return settings->getCurrentCoursePath();
}

const QMap<QString, CardData> &GradebookWindow::getRegisteredStudents() const
{
    return remoteIdHandler->getRosterCards();
}

const QStringList &GradebookWindow::getAllSessionRemoteIDs() const
{
    static const QStringList none;
    return lectures ? lectures->sessionClickerIds : none;
}

bool GradebookWindow::getUploadAbsentAsZero() const
{
    return settings->getUploadAbsentAsZero();
}

bool GradebookWindow::getUploadZeroAsZero() const
{
    return settings->getUploadZeroAsZero();
}

QString GradebookWindow::getVersionText() const
{
    return variables ? variables->versionFull : QString();
}

AdminWizardConfig GradebookWindow::getCurrentAdminWizardConfig(int &index) const
{
    LMSConfig config(QStringLiteral("./"));
    QList<AdminWizardConfig> setups;
    config.getAdminWizardConfig(setups);
    if (setups.isEmpty()) {
        index = -1;
        return AdminWizardConfig();
    }
    const unsigned wanted = settings->getLmsAdminWizardIndex();
    index = wanted < unsigned(setups.size()) ? int(wanted) : 0;
    return setups.at(index);
}

const QStringList &GradebookWindow::getUniqueUnRegisteredList()
{
    uniqueUnregisteredList.clear();
    for (const QStringList *group : {&unregisteredRemoteIDs, &unregisteredAppIDs}) {
        for (const QString &id : *group) {
            const QString bare = withoutHash(id);
            if (uniqueUnregisteredList.contains(id) ||
                uniqueUnregisteredList.contains(QLatin1Char('#') + bare))
                continue;
            uniqueUnregisteredList << bare;
        }
    }
    return uniqueUnregisteredList;
}

QMap<QString, CardData> GradebookWindow::getUnregisteredStudentInfo() const
{
    QMap<QString, CardData> out;
    const QMap<QString, CardData> &cards = remoteIdHandler->getRosterCards();
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        if (!studentRemoteIDs.contains(it.key().trimmed()))
            out.insert(it.key(), it.value());
    BXDEBUG << "unregistered students:" << out.size();
    return out;
}

bool GradebookWindow::appendNewRegistrations(const QMap<QString, QString> &registrations)
{
    QMap<QString, QString> fresh;
    for (auto it = registrations.cbegin(); it != registrations.cend(); ++it) {
        if (remoteIdHandler->isRemoteIDRegistered(it.key()) || fresh.contains(it.key()))
            continue;
        fresh.insert(it.key(), it.value().toLower());
    }
    if (fresh.isEmpty())
        return true;
    const bool written = remoteIdHandler->appendRemoteID(settings->getCurrentCoursePath(), fresh);
    BXDEBUG << "new registrations:" << fresh.size() << (written ? "written" : "not written");
    return written;
}

// ---- loading

bool GradebookWindow::loadTableData(bool silent)
{
    if (loading) {
        loadPending = true;
        return false;
    }
    if (!LMSManagement::isWizardFilePresent()) {
        const unsigned cms = settings->getCms();
        if (cms != generalType && LMSManagement::isRosterFileMissing(cms, settings->getCurrentCoursePath()) &&
            !silent && clsGlobalSettingsXml::getShowGBRosterNotFoundAlert()) {
            QMessageBox box(QMessageBox::Information, tr("Roster not found."), rosterMissingText(),
                            QMessageBox::NoButton, this, Qt::WindowFlags(5));
            box.setWindowFlags(box.windowFlags() & ~Qt::WindowContextHelpButtonHint);
            box.addButton(tr("OK"), QMessageBox::AcceptRole);
            QPushButton *import = box.addButton(tr("Import Roster"), QMessageBox::ActionRole);
            box.setDefaultButton(import);
            box.exec();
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
    if (loading) {
        loadPending = true;
        return false;
    }
    bool result = runLoad();
    while (loadPending) {
        loadPending = false;
        clearLoadedData();
        result = runLoad();
    }
    return result;
}

bool GradebookWindow::runLoad()
{
    loading = true;
    const bool result = loadTableDataOnce();
    loading = false;
    emit tableLoaded(result);
    return result;
}

bool GradebookWindow::cancelLoad(bool releaseLectures)
{
    progressDialog->reset();
    progressDialog->setValue(progressDialog->maximum());
    progressDialog->hide();
    if (releaseLectures) {
        delete lectures;
        lectures = nullptr;
        unregisteredAppIDs.clear();
        unregisteredRemoteIDs.clear();
    }
    BXDEBUG << "GradebookWindow::loadTableDataWork() done";
    return false;
}

void GradebookWindow::clearLoadedData()
{
    // The worker fills the lectures; a load in progress is stopped instead
    // and lets them go itself.
    if (loading) {
        keepLoading = false;
        return;
    }
    delete lectures;
    lectures = nullptr;
    unregisteredAppIDs.clear();
    unregisteredRemoteIDs.clear();
}

bool GradebookWindow::rosterPass()
{
    remoteIdHandler->clear();
    const QString course = settings->getCurrentCoursePath();
    remoteIdHandler->loadRegisteredStudents(course);
    LMSManagement::updateLoanClickerStudentList(course, settings->getCms());
    rosterEntries = LMSManagement::getLoanClickerStudentList();
    std::stable_sort(rosterEntries.begin(), rosterEntries.end(), LMSEntry::lessThanCaseInsensitive);
    studentRemoteIDs.clear();
    studentLoanedRemoteIDs.clear();
    lmsStudentIdMap.clear();
    lmsStudentLoginMap.clear();
    rosterNameMap.clear();
    rosterFirstNames.clear();
    rosterLastNames.clear();
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        if (!keepLoading)
            return false;
        const QString id = entry.studentId.toLower();
        remoteIdHandler->addRosterStudent(CardData(entry.firstName, entry.lastName, entry.studentId));
        lmsStudentIdMap.insert(id, entry.sisId);
        lmsStudentLoginMap.insert(entry.sisId, id);
        const QString first = entry.firstName.trimmed().toLower();
        const QString last = entry.lastName.trimmed().toLower();
        // A student without a name is matched by ID only.
        if (!first.isEmpty() || !last.isEmpty())
            rosterNameMap[first + QLatin1Char(' ') + last].append(id);
        if (!first.isEmpty())
            rosterFirstNames.insert(first);
        if (!last.isEmpty())
            rosterLastNames.insert(last);
        QStringList ids;
        if (remoteIdHandler->getRemoteIDsOfStudent(id, ids) && !ids.isEmpty())
            studentRemoteIDs.insert(id, ids);
    }
    return true;
}

bool GradebookWindow::loadRosterAndRegistration()
{
    // A load in progress walks the roster while events run.
    if (loading)
        return false;
    // Set here: a cancelled load leaves it clear.
    keepLoading = true;
    if (!rosterPass()) {
        progressDialog->reset();
        progressDialog->setValue(progressDialog->maximum());
        clearLoadedData();
        return false;
    }
    rowStudentMap.clear();
    usedRemoteIDs.clear();
    studentDisplayNames.clear();
    studentLastNames.clear();
    studentFirstNames.clear();
    studentIDs.clear();
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        const QString id = entry.studentId.toLower();
        studentLastNames << entry.lastName;
        studentFirstNames << entry.firstName;
        studentDisplayNames << entry.lastName + QStringLiteral(", ") + entry.firstName +
                                   QStringLiteral(" (") + id + QLatin1Char(')');
        studentIDs << id;
    }
    return true;
}

// Polls the worker from the event loop, so the dialog repaints and Cancel
// is seen meanwhile; true when the load was not cancelled.
bool GradebookWindow::waitForSessions(float step, QThread *worker)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (lectures->isLoadFinished()) {
            loop.quit();
            return;
        }
        if (!keepLoading)
            return;
        progressDialog->setValue(int(float(lectures->currentFile()) * step));
        if (progressDialog->wasCanceled())
            keepLoading = false;
    });
    // The worker's end ends the wait at once; the progress keeps the poll's
    // cadence.
    if (worker)
        QObject::connect(worker, &QThread::finished, &loop, [&] {
            if (lectures->isLoadFinished())
                loop.quit();
        });
    // Only the done flag (acquire) makes what the worker built visible here.
    if (worker && worker->isFinished() && lectures->isLoadFinished())
        return keepLoading;
    poll.start();
    loop.exec();
    return keepLoading;
}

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
    model->setItem(row, column, item);
}

void GradebookWindow::writeRowTotals(int row, double performance, double participation, bool withAverage)
{
    auto text = [this, row](int column, const QString &value) {
        if (QStandardItem *item = model->item(row, column))
            item->setText(value);
    };
    const double sum = performance + participation;
    text(3, points(performance));
    text(4, points(participation));
    text(2, points(sum));
    if (withAverage) {
        const double possible = lectures->getPossiblePoints();
        text(1, possible > 0 ? percent(sum / possible * 100) : QStringLiteral("0%"));
    }
}

// The app-ID rows, then the remote-ID rows, from firstRow on; value is the
// progress shown. False when cancelled.
bool GradebookWindow::appendUnregisteredRows(int firstRow, int columns, int base, float rowStep, int &value)
{
    int row = firstRow;
    for (const QStringList *group : {&unregisteredAppIDs, &unregisteredRemoteIDs}) {
        const bool appIds = group == &unregisteredAppIDs;
        int done = 0;
        for (const QString &id : *group) {
            double performance = 0;
            double participation = 0;
            for (int c = 0; c < columns; ++c) {
                if (!keepLoading)
                    return false;
                setCell(row, c,
                        getStudentContent(c, QString(), QString(), id, c < fixedColumns ? -1 : c - 5,
                                          performance, participation),
                        true, false);
            }
            // An app ID keeps the course average its cell function gave.
            writeRowTotals(row, performance, participation, !appIds);
            ++row;
            if (++done % progressEvery == 0) {
                value = int(float(base) + float(done) * rowStep);
                progressDialog->setValue(value);
                QCoreApplication::processEvents();
                if (progressDialog->wasCanceled()) {
                    keepLoading = false;
                    return false;
                }
            }
        }
    }
    return true;
}

bool GradebookWindow::loadTableDataOnce()
{
    BXDEBUG << "GradebookWindow::loadTableDataWork() entered";
    model->clear();
    keepLoading = true;
    progressDialog->reset();
    progressDialog->setValue(0);
    progressDialog->show();
    QCoreApplication::processEvents();

    if (!rosterPass())
        return cancelLoad(true);
    QStringList registered;
    for (const QStringList &ids : qAsConst(studentRemoteIDs))
        registered += ids;
    registered.removeDuplicates();
    const QSet<QString> registeredSet(registered.cbegin(), registered.cend());

    delete lectures;
    lectures = nullptr;
    unregisteredAppIDs.clear();
    unregisteredRemoteIDs.clear();
    const QString course = settings->getCurrentCoursePath();
    lectures = new clsLectures(course);
    const int files = lectures->countSessionFiles();
    const float step = files > 0 ? 50.0f / float(files) : 0.0f;

    // Deletes itself when done, maybe while the wait below runs events.
    QPointer<LoadSessionsThread> worker = new LoadSessionsThread(this, lectures);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
    progressDialog->setValue(0);
    progressDialog->show();
    if (!waitForSessions(step, worker)) {
        // The worker has set the done flag; it touches the lectures no more.
        if (worker)
            worker->wait();
        return cancelLoad(true);
    }
    if (worker)
        worker->wait();
    int value = int(float(lectures->currentFile()) * step);
    progressDialog->setValue(value);

    const QHash<QString, QString> loans = lectures->getLoanedClickers();
    const QStringList sessionIds = getSessionRemoteIDs();
    RemovedClickerID removedFile;
    const QMap<QString, QString> removed = removedFile.loadRemovedClickerID(course);
    for (const QString &id : sessionIds) {
        if (!keepLoading)
            return cancelLoad(false);
        if (removed.contains(id) || registeredSet.contains(withoutHash(id)))
            continue;
        if (lectures->containsClicker(id))
            (id.size() >= appIdLength ? unregisteredAppIDs : unregisteredRemoteIDs).append(id);
    }
    for (auto it = loans.cbegin(); it != loans.cend(); ++it) {
        if (!keepLoading)
            return cancelLoad(false);
        studentLoanedRemoteIDs[it.value()].append(withoutHash(it.key()));
    }

    const int sessions = lectures->sessions.size();
    const int columns = sessions + fixedColumns;
    const int rowCount = int(rosterEntries.size()) + unregisteredAppIDs.size() + unregisteredRemoteIDs.size();
    model->setColumnCount(columns);
    updateHeaders();

    for (int c = fixedColumns; c < columns; ++c) {
        if (!keepLoading)
            return cancelLoad(true);
        auto *item = new GradebookTableWidgetItem(viewText);
        item->setEditable(false);
        item->setForeground(QBrush(QColor(0, 0, 255)));
        item->setTextAlignment(centred);
        model->setItem(0, c, item);
    }
    using Content = QString (GradebookWindow::*)(int, int) const;
    const Content summary[] = {&GradebookWindow::getPossiblePointsContent,
                               &GradebookWindow::getAveragePointsContent,
                               &GradebookWindow::getAveragePercentContent};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!keepLoading)
                return cancelLoad(true);
            setCell(r + 1, c, (this->*summary[r])(c, c < fixedColumns ? 0 : c - 5), false, false);
        }
    }

    std::sort(unregisteredRemoteIDs.begin(), unregisteredRemoteIDs.end());
    const float rowStep = (step == 0 ? 100.0f : 50.0f) / float(std::max(rowCount, 1));
    const int base = value;
    const int unregisteredRows = unregisteredAppIDs.size() + unregisteredRemoteIDs.size();
    const int students = int(rosterEntries.size());
    // Read once: the setting may change while events run.
    const bool unregisteredFirst = settings->getUnregisteredShow();
    const int firstStudentRow = headerRows + (unregisteredFirst ? unregisteredRows : 0);
    if (unregisteredFirst && !appendUnregisteredRows(headerRows, columns, base, rowStep, value))
        return cancelLoad(true);

    rowStudentMap.clear();
    usedRemoteIDs.clear();
    studentDisplayNames.clear();
    studentLastNames.clear();
    studentFirstNames.clear();
    studentIDs.clear();
    const int studentBase = value;
    int done = 0;
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        const int row = firstStudentRow + done;
        const QString id = entry.studentId.toLower();
        studentLastNames << entry.lastName;
        studentFirstNames << entry.firstName;
        rowStudentMap.insert(row, StudentRowInfo{id.trimmed(), entry.firstName.toLower().trimmed(),
                                                 entry.lastName.toLower().trimmed(), QString(), QString(),
                                                 entry.sisId.trimmed()});
        studentDisplayNames << entry.lastName + QStringLiteral(", ") + entry.firstName +
                                   QStringLiteral(" (") + id + QLatin1Char(')');
        studentIDs << id;
        const QString name = entry.lastName + QStringLiteral(", ") + entry.firstName;
        const bool hasRemote = studentRemoteIDs.contains(id);
        double performance = 0;
        double participation = 0;
        for (int c = 0; c < columns; ++c) {
            if (!keepLoading)
                return cancelLoad(true);
            setCell(row, c,
                    getStudentContent(c, name, id, QString(), c < fixedColumns ? -1 : c - 5, performance,
                                      participation),
                    true, hasRemote);
        }
        writeRowTotals(row, performance, participation, true);
        if (++done % progressEvery == 0) {
            value = int(float(studentBase) + float(done) * rowStep);
            progressDialog->setValue(value);
            QCoreApplication::processEvents();
            if (progressDialog->wasCanceled()) {
                keepLoading = false;
                return cancelLoad(true);
            }
        }
    }
    if (!unregisteredFirst && !appendUnregisteredRows(headerRows + students, columns, base, rowStep, value))
        return cancelLoad(true);
    model->setRowCount(headerRows + unregisteredRows + students);
    tableView->resizeColumnToContents(0);
    progressDialog->reset();
    progressDialog->setValue(progressDialog->maximum());
    progressDialog->hide();
    BXDEBUG << "GradebookWindow::loadTableDataWork() done";
    return true;
}

QStringList GradebookWindow::getSessionRemoteIDs() const
{
    QStringList out;
    if (!lectures)
        return out;
    QSet<QString> seen;
    for (clsSession *session : lectures->sessions) {
        for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it) {
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                out << it.key();
            }
        }
    }
    return out;
}

void GradebookWindow::updateHeaders()
{
    QStringList captions = getFixedColumnHeaders();
    QList<bool> selfPaced{false, false, false, false, false};
    captions += getSessionColumnHeaders(selfPaced);
    setHeaderLabels(captions, selfPaced);
}

void GradebookWindow::setHeaderLabels(const QStringList &captions, const QList<bool> &selfPaced)
{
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
    return {tr("Name"), format.arg(tr("Course"), tr("Average")), format.arg(tr("Course"), tr("Total")),
            format.arg(tr("Performance"), tr("Total")), format.arg(tr("Participation"), tr("Total"))};
}

QStringList GradebookWindow::getSessionColumnHeaders(QList<bool> &selfPaced) const
{
    QStringList out;
    if (!lectures)
        return out;
    for (clsSession *session : lectures->sessions) {
        QString date = clsSession::formatDate(session->getSessionDate(), QLocale::ShortFormat);
        date.replace(QLatin1Char('/'), QLatin1Char('-'));
        out << session->getSessionName() + QLatin1Char('\n') + date;
        selfPaced << session->isSelfPaced();
    }
    return out;
}

QString GradebookWindow::getPossiblePointsContent(int column, int session) const
{
    switch (column) {
    case 0:
        return possiblePointsText();
    case 1:
        return QString();
    case 2:
        return points(lectures->getPossiblePoints());
    case 3:
        return points(lectures->getPossiblePerfPoints());
    case 4:
        return points(lectures->getPossiblePartPoints());
    default:
        return points(lectures->sessions.at(session)->getTotalPointsPossible());
    }
}

QString GradebookWindow::getAveragePointsCourseTotal() const
{
    return points(lectures->getAverageTotalPoints());
}

QString GradebookWindow::getAveragePointsSession(int session) const
{
    double performance = 0;
    double participation = 0;
    return points(lectures->sessions.at(session)->getAverageScores(&performance, &participation));
}

QString GradebookWindow::getAveragePointsContent(int column, int session) const
{
    switch (column) {
    case 0:
        return averagePointsText();
    case 1:
        return QString();
    case 2:
        return getAveragePointsCourseTotal();
    case 3:
        return points(lectures->getAveragePerfPoints());
    case 4:
        return points(lectures->getAveragePartPoints());
    default:
        return getAveragePointsSession(session);
    }
}

QString GradebookWindow::getAveragePercentContent(int column, int session) const
{
    switch (column) {
    case 0:
        return averagePercentText();
    case 1:
        return QString();
    case 2:
        return percent(lectures->getAveragePercentage());
    case 3:
        return percent(lectures->getPerfPercentage());
    case 4:
        return percent(lectures->getPartPercentage());
    default: {
        double performance = 0;
        double participation = 0;
        return percent(lectures->sessions.at(session)->getAveragePercentages(&performance, &participation));
    }
    }
}

QString GradebookWindow::getStudentContent(int column, const QString &name, const QString &studentId,
                                           const QString &remoteId, int session, double &performance,
                                           double &participation) const
{
    switch (column) {
    case 0: {
        if (!name.isEmpty())
            return name;
        if (!studentId.isEmpty())
            return studentId;
        const QString bare = withoutHash(remoteId);
        return bare.size() == appIdLength ? unknownUserText() : bare;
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
    double total = 0;
    if (lectures && !lectures->sessions.isEmpty()) {
        if (name.isEmpty() && studentId.isEmpty()) {
            const bool met =
                std::any_of(lectures->sessions.cbegin(), lectures->sessions.cend(),
                            [&remoteId](const clsSession *s) { return s->studentScores.contains(remoteId); });
            if (met)
                total = lectures->getStudentPercentage(remoteId);
        } else {
            QStringList ids;
            if (remoteIdHandler->getRemoteIDsOfStudent(studentId, ids))
                for (const QString &id : qAsConst(ids))
                    total += lectures->getStudentPercentage(withHash(id));
        }
    }
    return percent(total);
}

QString GradebookWindow::getStudentSessionPoints(const QString &name, const QString &studentId,
                                                 const QString &remoteId, int session, double &performance,
                                                 double &participation) const
{
    if (!lectures || lectures->sessions.isEmpty())
        return points(0);
    clsSession *s = lectures->sessions.at(session);
    const bool unregistered = name.isEmpty() && studentId.isEmpty();
    const SessionPoints found = unregistered ? SessionPoints::ofUnregistered(s, remoteId)
                                             : SessionPoints::ofStudent(s, remoteIdHandler, studentId);
    if (!found.present)
        return absentText;
    if (!unregistered) {
        const QString bare = withoutHash(found.remote);
        QStringList &used = usedRemoteIDs[studentId];
        if (!used.contains(bare))
            used << bare;
    }
    performance += found.performance;
    participation += found.participation;
    return points(found.total);
}

QString GradebookWindow::findLastUsedRemoteIDs(const QStringList &order, const QStringList &candidates,
                                               clsSession *session)
{
    QString bestShort;
    QString bestLong;
    int shortPosition = -1;
    int longPosition = -1;
    for (const QString &candidate : candidates) {
        if (!session->studentScores.contains(withHash(candidate)))
            continue;
        const int position = order.lastIndexOf(candidate);
        if (candidate.size() <= 9) {
            if (position > shortPosition) {
                bestShort = candidate;
                shortPosition = position;
            }
        } else if (position > longPosition) {
            bestLong = candidate;
            longPosition = position;
        }
    }
    return bestShort.isEmpty() ? bestLong : bestShort;
}
