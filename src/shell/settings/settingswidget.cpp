/*
 * Runs the modal course settings dialog: it builds the tabs, has the pages reload on opening, and
 * on Save walks them in a fixed order until one refuses. Tab positions shift with the optional
 * Registration and Mobile pages, so a Tab value goes through position() before it is used as an
 * index. The page setters swap another page into a tab and delete the one it replaces. The mode
 * and scan status set from outside decide whether a frequency scan may be requested and whether
 * the buttons and the window's close request are honoured.
 */
#include "shell/settings/settingswidget.h"

#include "core/ballotixsettings.h"
#include "core/coursefolder.h"
#include "core/iinstructorregistration.h"
#include "core/lmsmanagement.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "polling/idemographicssettings.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "shell/settings/basedisplaypage.h"
#include "shell/settings/demographicspagebase.h"
#include "shell/settings/generalpage.h"
#include "shell/settings/instructorregistrationpagebase.h"
#include "shell/settings/iwebvotingsettingspage.h"
#include "shell/settings/lmsregistrationpagebase.h"
#include "shell/settings/nimbpollingpagebase.h"
#include "shell/settings/pollingpage.h"
#include "shell/settings/resultspage.h"
#include "shell/settings/rollcallregistrationpage.h"
#include "shell/settings/scoringpage.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Starts from the enum value and takes off one for each optional tab that is absent and lies
// before it. With neither optional tab, GradebookTab is 3, then 2, then 1; with Mobile only it is
// 2. This holds only while the enum order matches the order in which the tabs are added.
int SettingsWidget::tabPosition(Tab tab, bool mobileTab, bool registrationTab)
{
    if ((tab == RegistrationTab && !registrationTab) || (tab == MobileTab && !mobileTab))
        return -1;
    int position = static_cast<int>(tab);
    if (tab > RegistrationTab && !registrationTab)
        --position;
    if (tab > MobileTab && !mobileTab)
        --position;
    return position;
}

SettingsWidget::SettingsWidget(BallotixSettings *settings, IDemographicsSettings *demographics,
                               BallotixVariables *variables, ICourseRenamer *mainWindow,
                               BallotixNimbManager *nimbManager, SelectLanguage *selectLanguage,
                               IInstructorRegistration *instructorRegistration,
                               IPollingToolbar *neighbourWindow, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_demographics(demographics), m_variables(variables),
      m_mainWindow(mainWindow), m_nimbManager(nimbManager), m_selectLanguage(selectLanguage),
      m_instructorRegistration(instructorRegistration), m_neighbourWindow(neighbourWindow)
{
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // The Mobile tab is decided once, when the dialog is built.
    m_mobileTab = m_settings && m_settings->getMobileTab();

    m_generalPage = new GeneralPage(m_settings, m_mainWindow, m_selectLanguage, this);
    // Without the Mobile tab the pointer stays null, and the rest of the class tests that pointer
    // before using the page.
    if (m_mobileTab)
        m_mobilePage = new NimbPollingPageBase(m_settings, m_nimbManager, this);
    m_gradebookPage = new LMSRegistrationPageBase(m_nimbManager, nullptr, m_settings, m_variables,
                                                  m_instructorRegistration, m_mainWindow, this);
    m_rollCallPage = new RollCallRegistrationPage(m_settings, this);
    m_pollingPage = new PollingPage(m_settings, m_neighbourWindow, this);
    m_scoringPage = new ScoringPage(m_settings, this);
    m_resultsPage = new ResultsPage(m_settings, this);
    m_baseDisplayPage = new BaseDisplayPage(m_settings, this);
    m_demographicsPage = new DemographicsPageBase(this);

    m_saveButton = new QPushButton(tr("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_warningBox = new QMessageBox(this);
    m_warningBox->setObjectName(QStringLiteral("courseNotSetBox"));

    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));

    m_tabWidget->addTab(m_generalPage, tr("General"));
    if (m_mobilePage)
        m_tabWidget->addTab(m_mobilePage, tr("Mobile"));
    m_tabWidget->addTab(m_gradebookPage, tr("Gradebook"));
    m_tabWidget->addTab(m_rollCallPage, tr("Roll Call"));
    m_tabWidget->addTab(m_pollingPage, tr("Toolbar"));
    m_tabWidget->addTab(m_scoringPage, tr("Scoring"));
    m_tabWidget->addTab(m_resultsPage, tr("Results"));
    m_tabWidget->addTab(m_baseDisplayPage, tr("Base Display"));
    m_tabWidget->addTab(m_demographicsPage, tr("Demographics"));
    // Kept as an index because updateCurrentTab() compares against it; code that moves the
    // Demographics tab must refresh it.
    m_demographicsTab = m_tabWidget->indexOf(m_demographicsPage);
    // Called by hand because currentChanged is connected only further down, so the first tab would
    // otherwise not be sized here.
    updateCurrentTab(m_tabWidget->currentIndex());

    m_saveButton->setAutoDefault(true);
    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->addButton(m_saveButton, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(m_cancelButton, QDialogButtonBox::RejectRole);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsWidget::saveClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SettingsWidget::cancelClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabWidget);
    layout->addWidget(m_buttonBox);

    setWindowTitle(tr("Course Settings"));
    m_warningBox->setText(
        tr("Warning: the course is not set yet. These settings will be stored only for this session."));
    setModal(true);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &SettingsWidget::updateCurrentTab);
    setDefaultSizeAndPosition();
    // The layout holds the dialog at its size hint, so the user cannot resize it and it follows
    // the height of the page that updateCurrentTab() selects.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

SettingsWidget::~SettingsWidget()
{
    // The live roster the Gradebook page kept in step goes with the dialog.
    delete LMSManagement::getInstance();
}

// Depends on whether a Registration page is present right now, so a result must not be kept across
// setRegistrationPage(). Without a Mobile tab, ScoringTab is at 4 before that call and at 5 after
// it.
int SettingsWidget::position(Tab tab) const
{
    return tabPosition(tab, m_mobileTab, m_registrationPage != nullptr);
}

void SettingsWidget::setRegistrationPage(InstructorRegistrationPageBase *page)
{
    if (!page || page == m_registrationPage)
        return;
    if (m_registrationPage) {
        // removeTab() only takes the page out of the tab widget and does not delete it, hence the
        // explicit delete that follows.
        m_tabWidget->removeTab(position(RegistrationTab));
        delete m_registrationPage;
    }
    // Must be set before insertTab(): while the pointer is null, position(RegistrationTab) is -1,
    // and an index out of range would append the tab at the end instead of placing it after
    // General.
    m_registrationPage = page;
    page->setParent(this);
    // The later tabs move up by one; the tab shown stays the one it was.
    m_tabWidget->insertTab(position(RegistrationTab), page, tr("Registration"));
    // The insertion may have moved the Demographics tab, so its stored index is looked up again.
    m_demographicsTab = m_tabWidget->indexOf(m_demographicsPage);
}

// Replaces the page at the same index, so the other tabs keep their positions. A null page, or the
// one already in place, changes nothing; the second check also keeps the page in use from being
// deleted.
void SettingsWidget::setGradebookPage(LMSRegistrationPageBase *page)
{
    if (!page || page == m_gradebookPage)
        return;
    const int at = m_tabWidget->indexOf(m_gradebookPage);
    // Read before the removal, because removeTab() makes a neighbour current when the shown tab
    // goes away.
    const bool wasCurrent = m_tabWidget->currentIndex() == at;
    m_tabWidget->removeTab(at);
    delete m_gradebookPage;
    m_gradebookPage = page;
    page->setParent(this);
    m_tabWidget->insertTab(at, page, tr("Gradebook"));
    // Selecting the new page again also emits currentChanged, which lets updateCurrentTab() size
    // the dialog for it.
    if (wasCurrent)
        m_tabWidget->setCurrentIndex(at);
}

// Takes ownership even when it turns the page down, so the caller must not use or delete a page
// passed in while there is no Mobile tab.
void SettingsWidget::setMobilePage(NimbPollingPageBase *page)
{
    // Without a Mobile tab there is no page to replace.
    if (!page || !m_mobilePage || page == m_mobilePage) {
        // The page already in place also ends up in this branch and must survive; only a different
        // page that has nowhere to go is deleted.
        if (page && page != m_mobilePage)
            delete page;
        return;
    }
    const int at = m_tabWidget->indexOf(m_mobilePage);
    const bool wasCurrent = m_tabWidget->currentIndex() == at;
    m_tabWidget->removeTab(at);
    delete m_mobilePage;
    m_mobilePage = page;
    page->setParent(this);
    m_tabWidget->insertTab(at, page, tr("Mobile"));
    if (wasCurrent)
        m_tabWidget->setCurrentIndex(at);
}

void SettingsWidget::setDemographicsPage(DemographicsPageBase *page)
{
    if (!page || page == m_demographicsPage)
        return;
    const int at = m_tabWidget->indexOf(m_demographicsPage);
    const bool wasCurrent = m_tabWidget->currentIndex() == at;
    m_tabWidget->removeTab(at);
    delete m_demographicsPage;
    m_demographicsPage = page;
    page->setParent(this);
    m_tabWidget->insertTab(at, page, tr("Demographics"));
    // The new page takes the old one's index, so no lookup is needed.
    m_demographicsTab = at;
    if (wasCurrent)
        m_tabWidget->setCurrentIndex(at);
}

// Stores any value for requestFrequencyScan() to read, but only 0 and 1 reach the web-voting page;
// a higher mode leaves its editable state as it was.
void SettingsWidget::setMode(unsigned int mode)
{
    m_mode = mode;
    // Status 0: no class runs, the page may be edited; 1: a class runs.
    if (m_webVotingPage && mode <= 1)
        m_webVotingPage->setSettingsEditable(mode == 0);
}

// Status 2 locks the button box and also makes closeEvent() refuse to close. Statuses 0, 1 and 3
// to 5 unlock the buttons, while a value above 5 is stored and passed to the General page but
// leaves them as they are.
void SettingsWidget::setScanStatus(unsigned int status)
{
    m_scanStatus = status;
    m_generalPage->setScanStatus(status);
    if (status == 2)
        m_buttonBox->setEnabled(false);
    else if (status <= 5)
        m_buttonBox->setEnabled(true);
}

QChar SettingsWidget::getSelectedFrequency(int n) const
{
    if (n == 1)
        return m_frequency1;
    if (n == 2)
        return m_frequency2;
    return QChar();
}

// Stores the letter unchecked and ignores any n other than 1 or 2; the range is tested later, in
// requestFrequencyScan().
void SettingsWidget::setSelectedFrequency(int n, QChar letter)
{
    if (n == 1)
        m_frequency1 = letter;
    else if (n == 2)
        m_frequency2 = letter;
}

void SettingsWidget::updateLMSModel()
{
    m_gradebookPage->updateLMSModel();
}

// Emits only when the mode is not 0 and both letters lie from A to D; otherwise the request is
// dropped silently. Equal letters pass, so the initial pair A and A is enough, while A and E is
// not.
void SettingsWidget::requestFrequencyScan()
{
    const auto inRange = [](QChar letter) {
        return letter >= QLatin1Char('A') && letter <= QLatin1Char('D');
    };
    if (m_mode != 0 && inRange(m_frequency1) && inRange(m_frequency2))
        emit scanNeededSignal();
}

// Brings the button in line with the course name flag. setCourseNameError() only stores that flag,
// so this has to be called afterwards for the change to show.
void SettingsWidget::updateSaveButton()
{
    if (m_courseNameError) {
        m_saveButton->setEnabled(false);
        m_saveButton->setStyleSheet(QStringLiteral("color:red"));
    } else {
        m_saveButton->setEnabled(true);
        m_saveButton->setStyleSheet(QString());
    }
}

// The index is a real tab position, not a Tab value, so callers convert with tabPosition() first.
// It is used only when bSetTabIndex is true.
void SettingsWidget::displaySettingsWindow(bool bSetTabIndex, int index)
{
    // Runs before the pages are asked to load, so the Demographics page reads after the port has
    // been done.
    if (m_demographics)
        m_demographics->portFromXmlToDatabase(QString());
    if (bSetTabIndex)
        m_tabWidget->setCurrentIndex(index);
    // All the pages present reload, not just the visible one, because cancelClicked() merely hides
    // the dialog and tells no page to drop its edits.
    m_generalPage->retrieveSettings();
    if (m_registrationPage)
        m_registrationPage->retrieveSettings();
    if (m_mobilePage)
        m_mobilePage->retrieveSettings();
    m_gradebookPage->loadSettings();
    m_rollCallPage->retrieveSettings();
    m_pollingPage->retrieveSettings();
    m_scoringPage->retrieveSettings();
    m_resultsPage->retrieveSettings();
    m_baseDisplayPage->retrieveSettings();
    m_demographicsPage->retrieveSettings();
    show();
}

void SettingsWidget::showEvent(QShowEvent *event)
{
    // Once its page gave it its size: at its place below the toolbar, moved
    // onto the screen as far as need be, at any scale.
    if (!event->spontaneous())
        WindowPlacement::fit(this);
    QDialog::showEvent(event);
}

// Sizes the dialog to the page being shown. It runs on each tab change and once from the
// constructor.
void SettingsWidget::updateCurrentTab(int tabIndex)
{
    // The button widths are adjusted only the first time the Demographics tab is shown; the flag
    // keeps later visits from repeating it.
    if (tabIndex == m_demographicsTab && !m_demographicsShown) {
        m_demographicsPage->adjustButtonWidths();
        m_demographicsShown = true;
    }
    // An ignored vertical policy keeps the hidden pages' heights out of the tab widget's size
    // hint, so a short page is not stretched to the tallest one. The horizontal policy stays
    // Preferred, so widths still count and the dialog does not jump sideways between tabs.
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (i != tabIndex)
            m_tabWidget->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    QWidget *current = m_tabWidget->widget(tabIndex);
    // There is no widget for index -1, which the tab widget reports when it has no tabs.
    if (!current)
        return;
    current->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    current->resize(current->minimumSizeHint());
    current->adjustSize();
    // Shrinks the dialog first and then lets it grow to its hint, so that it also gets smaller
    // when coming from a taller page.
    resize(minimumSizeHint());
    adjustSize();
}

// Saves page by page and stops at the first refusal, with the dialog still open. Pages earlier in
// the order have already run their save by then, but the course file is written and the change
// announced only once all of them are through.
void SettingsWidget::saveClicked()
{
    if (!m_settings)
        return;
    // Both flags are cleared before any page saves, so that the test at the end sees only what was
    // raised during this Save.
    m_settings->cmsChanged = false;
    m_settings->instructorRemoteChanged = false;

    // A course name still being edited has to be settled first; if that fails, no page is saved.
    if (m_generalPage->hasCourseFocus() && !m_generalPage->editCourseName())
        return;
    m_saveButton->setStyleSheet(QString());
    BXDEBUG << "saveClicked";

    if (!m_generalPage->save()) {
        m_tabWidget->setCurrentIndex(position(GeneralTab));
        return;
    }
    // First of the pages, since it may send; its flag tells the Gradebook
    // page that a request was made already.
    bool registrationFlag = false;
    if (m_registrationPage && !m_registrationPage->save(&registrationFlag)) {
        m_tabWidget->setCurrentIndex(position(RegistrationTab));
        return;
    }
    if (!m_gradebookPage->saveSettings(registrationFlag)) {
        m_tabWidget->setCurrentIndex(position(GradebookTab));
        return;
    }
    // These pages report no result, so nothing here can end the Save until the Demographics page
    // is asked.
    m_rollCallPage->save();
    m_pollingPage->save();
    m_scoringPage->save();
    m_resultsPage->save();
    m_baseDisplayPage->save();
    if (!m_demographicsPage->saveSettings()) {
        // The page keeps its changes; Save can be tried again.
        BXWARNING << "the demographic questions could not be stored";
        QMessageBox box(QMessageBox::Critical, diskErrorTitle,
                        tr("The demographic questions could not be saved."), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("demographicsErrorBox"));
        box.exec();
        m_tabWidget->setCurrentIndex(m_demographicsTab);
        return;
    }

    const QString coursePath = m_settings->getCurrentCoursePath();
    // Without a course folder there is no file to write. After the warning the code carries on, so
    // the dialog still closes and the new values are still announced for the session.
    if (coursePath.isEmpty()) {
        m_warningBox->exec();
    } else if (m_settings->writeCourseConfig(coursePath)) {
        BXDEBUG << "Settings correctly saved in folder" << coursePath;
    } else {
        // The values would be lost at the next start: say so and stay open.
        const QString file =
            CourseFolder::sessionDataPath(coursePath, QLatin1String(CourseFolder::settingsFile));
        BXWARNING << "course settings could not be written to" << file;
        QMessageBox box(QMessageBox::Critical, diskErrorTitle,
                        tr("The course settings could not be saved to\n%1").arg(file), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("diskErrorBox"));
        box.exec();
        // Leaves before hide() and emitSettingsUpdated(), so a failed write keeps the dialog open
        // and announces nothing.
        return;
    }
    hide();
    m_settings->emitSettingsUpdated(true, true);
    // Registration data is refreshed and sent in the background only when one of the flags cleared
    // at the start has been raised since.
    if (m_settings->cmsChanged || m_settings->instructorRemoteChanged) {
        m_settings->refreshInstructorRegistration();
        if (m_instructorRegistration)
            m_instructorRegistration->sendRegistrationInfoInBackground(false, false);
    }
}

// Writes nothing. The Save button is put back to its normal look here, so a red, disabled button
// does not greet the user at the next opening.
void SettingsWidget::cancelClicked()
{
    m_saveButton->setEnabled(true);
    m_saveButton->setStyleSheet(QString());
    hide();
}

// Moves by one tab, stepping over a disabled neighbour and wrapping at both ends. With 8 tabs,
// step 1 from index 7 gives 8, which becomes 0, and step -1 from 0 gives -1, which becomes 7.
void SettingsWidget::goToTab(int step)
{
    const int count = m_tabWidget->count();
    int target = m_tabWidget->currentIndex() + step;
    if (target >= 0 && target < count && !m_tabWidget->isTabEnabled(target))
        target += step;
    if (target >= count)
        target = 0;
    else if (target < 0)
        target = count - 1;
    m_tabWidget->setCurrentIndex(target);
}

// Handles the keys itself instead of passing them to QDialog, whose own Escape and Enter handling
// would bypass cancelClicked() and saveClicked().
void SettingsWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelClicked();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        saveClicked();
        break;
    case Qt::Key_PageDown:
        goToTab(1);
        break;
    case Qt::Key_PageUp:
        goToTab(-1);
        break;
    default:
        break;
    }
    // Accepts keys it has no use for as well, so they do not travel on to the parent widget.
    event->accept();
}

// Refuses to close during scan status 2, in step with the button box that setScanStatus() disables
// for that status.
void SettingsWidget::closeEvent(QCloseEvent *event)
{
    BXDEBUG << "Close button";
    if (m_scanStatus == 2) {
        BXDEBUG << "m_status:" << m_scanStatus;
        event->ignore();
        return;
    }
    event->accept();
}

void SettingsWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Course Settings"));
        m_saveButton->setText(tr("Save"));
        m_cancelButton->setText(tr("Cancel"));
        // Counts through the tabs actually present, so the titles stay right with either optional
        // page missing. With Mobile but no Registration, Mobile is 1 and Gradebook 2.
        int i = 0;
        m_tabWidget->setTabText(i++, tr("General"));
        if (m_registrationPage)
            m_tabWidget->setTabText(i++, tr("Registration"));
        if (m_mobilePage)
            m_tabWidget->setTabText(i++, tr("Mobile"));
        // The order must match the addTab() calls in the constructor, since titles are assigned by
        // position alone.
        for (const QString &title : {tr("Gradebook"), tr("Roll Call"), tr("Toolbar"), tr("Scoring"),
                                     tr("Results"), tr("Base Display"), tr("Demographics")})
            m_tabWidget->setTabText(i++, title);
        m_warningBox->setText(
            tr("Warning: the course is not set yet. These settings will be stored only for this session."));
    }
    QDialog::changeEvent(event);
}

void SettingsWidget::setDefaultSizeAndPosition()
{
    if (m_neighbourWindow) {
        const QRect frame = m_neighbourWindow->toolbarWindow()->frameGeometry();
        // Places the dialog 100 pixels below the toolbar's lower left corner. For a toolbar frame
        // at (200, 0) that is 80 high, bottomLeft() is (200, 79) and the dialog goes to (200,
        // 179); showEvent() corrects this if it does not fit the screen.
        move(frame.bottomLeft() + QPoint(0, 100));
        BXDEBUG << "just move it : " << frame.top() << frame.left() << frame.bottom() << frame.right();
    } else {
        BXDEBUG << "No neighbourWindow set for SettingsWidget. use SettingsWidget::setNeighbourwindow";
    }
}
