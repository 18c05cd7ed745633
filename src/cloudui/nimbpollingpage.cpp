/*
 * Builds the settings page that ties the open course to a cloud course and shows one of two group
 * boxes, linked or not linked. retrieveSettings() decides between them by asking
 * verifyNimbCourseDetails(), which signs in with the stored account and fetches the course from
 * the service. The button slots run modal dialogs one after another, and once a dialog reports a
 * saved or confirmed change they call retrieveSettings() again. Changes to the link itself also go
 * out through emitSettingsUpdated(), so the rest of the program can follow. The course id in
 * BallotixSettings is the state shared by these steps: when it is empty, the page counts as not
 * linked without a login.
 */
#include "cloudui/nimbpollingpage.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "cloudui/cloudform.h"
#include "cloudui/coursedetails.h"
#include "cloudui/createinstructoraccount.h"
#include "cloudui/disablenimbpolling.h"
#include "cloudui/editinstructoraccount.h"
#include "cloudui/loginnimbpollingaccount.h"
#include "cloudui/nimbcourselist.h"
#include "cloudui/nimbcoursesettingdetails.h"
#include "cloudui/validatepassword.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const char *const logo = ":/resources/images/ballotix_student_logo.svg";
const char *const logo2 = ":/resources/images/ballotix_student_logo2.png";
} // namespace

// Creates both faces of the page in one layout, the not-linked box above the linked one, and hides
// neither. Choosing the face is left to retrieveSettings(). The widgets get parents here, so Qt
// deletes them with the page, not with this struct.
void Ui_NimbPollingPage::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("NimbPollingPage"));
    page->resize(504, 616);
    auto *layout = new QVBoxLayout(page);

    nimbGroupBox = new QGroupBox(page);
    nimbGroupBox->setObjectName(QStringLiteral("nimbGroupBox"));
    auto *notLinked = new QVBoxLayout(nimbGroupBox);
    nimbLogoLabel = new QLabel(nimbGroupBox);
    nimbLogoLabel->setObjectName(QStringLiteral("nimbLogoLabel"));
    nimbLogoLabel->setAlignment(Qt::AlignCenter);
    nimbPollingInfoLabel = new QLabel(nimbGroupBox);
    nimbPollingInfoLabel->setObjectName(QStringLiteral("nimbPollingInfoLabel"));
    nimbPollingInfoLabel->setAlignment(Qt::AlignCenter);
    nimbPollingInfoLabel->setWordWrap(true);
    enableNimbPolling = new QPushButton(nimbGroupBox);
    enableNimbPolling->setObjectName(QStringLiteral("enableNimbPolling"));
    enableNimbPolling->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    enableNimbPolling->setMaximumWidth(300);
    learnNimbHyperlink = new QLabel(nimbGroupBox);
    learnNimbHyperlink->setObjectName(QStringLiteral("learnNimbHyperlink"));
    learnNimbHyperlink->setAlignment(Qt::AlignCenter);
    learnNimbHyperlink->setFocusPolicy(Qt::TabFocus);
    // This link opens in the browser by itself, while the profile link is handled by a slot of the
    // page.
    learnNimbHyperlink->setOpenExternalLinks(true);
    learnNimbHyperlink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    notLinked->addStretch();
    notLinked->addWidget(nimbLogoLabel);
    notLinked->addWidget(nimbPollingInfoLabel);
    notLinked->addWidget(enableNimbPolling, 0, Qt::AlignHCenter);
    notLinked->addWidget(learnNimbHyperlink);
    notLinked->addStretch();

    nimbCourseDetailsGroupBox = new QGroupBox(page);
    nimbCourseDetailsGroupBox->setObjectName(QStringLiteral("nimbCourseDetailsGroupBox"));
    auto *linked = new QVBoxLayout(nimbCourseDetailsGroupBox);
    auto *head = new QHBoxLayout;
    nimbLogoLabel2 = new QLabel(nimbCourseDetailsGroupBox);
    nimbLogoLabel2->setObjectName(QStringLiteral("nimbLogoLabel2"));
    nimbLogoLabel2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    profileHyperlink = new QLabel(nimbCourseDetailsGroupBox);
    profileHyperlink->setObjectName(QStringLiteral("profileHyperlink"));
    profileHyperlink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    profileHyperlink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    head->addWidget(nimbLogoLabel2);
    head->addWidget(profileHyperlink, 1);
    auto *buttons = new QHBoxLayout;
    courseDetailsLabel = new QLabel(nimbCourseDetailsGroupBox);
    courseDetailsLabel->setObjectName(QStringLiteral("courseDetailsLabel"));
    QFont bold = courseDetailsLabel->font();
    bold.setWeight(75);
    courseDetailsLabel->setFont(bold);
    editPushButton = new QPushButton(nimbCourseDetailsGroupBox);
    editPushButton->setObjectName(QStringLiteral("editPushButton"));
    editPushButton->setFocusPolicy(Qt::NoFocus);
    deletePushButton = new QPushButton(nimbCourseDetailsGroupBox);
    deletePushButton->setObjectName(QStringLiteral("deletePushButton"));
    archivePushButton = new QPushButton(nimbCourseDetailsGroupBox);
    archivePushButton->setObjectName(QStringLiteral("archivePushButton"));
    archivePushButton->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(courseDetailsLabel, 1);
    buttons->addWidget(editPushButton);
    buttons->addWidget(deletePushButton);
    buttons->addWidget(archivePushButton);
    scrollAreaCourseDetails = new QScrollArea(nimbCourseDetailsGroupBox);
    scrollAreaCourseDetails->setObjectName(QStringLiteral("scrollAreaCourseDetails"));
    scrollAreaCourseDetails->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scrollAreaCourseDetails->setMaximumHeight(300);
    scrollAreaCourseDetails->setFocusPolicy(Qt::NoFocus);
    // Lets the scroll area resize the course panel to its own width instead of keeping the panel's
    // size hint.
    scrollAreaCourseDetails->setWidgetResizable(true);
    linked->addLayout(head);
    linked->addLayout(buttons);
    linked->addWidget(scrollAreaCourseDetails);
    linked->addStretch();

    layout->addWidget(nimbGroupBox);
    layout->addWidget(nimbCourseDetailsGroupBox);
    QWidget::setTabOrder(enableNimbPolling, learnNimbHyperlink);
    // Must come last: it writes to labels and buttons that exist only once the code above has run.
    retranslateUi(page);
}

// Sets the fixed texts only. The learn-more label is left alone, and the profile label gets a
// plain word without a link, so after a language change retrieveSettings() has to run to put the
// real contents back.
void Ui_NimbPollingPage::retranslateUi(QWidget *page)
{
    // The context equals the class name, so these texts and the ones passed to the page's own tr()
    // are looked up under the same heading in the translation files.
    auto tr = [](const char *text) { return QCoreApplication::translate("NimbPollingPage", text); };
    page->setWindowTitle(tr("Form"));
    nimbPollingInfoLabel->setText(
        tr("Ballotix Vintaro now works exclusively with Ballotix remotes. Switch to Ballotix Aerix to allow "
           "students to participate using their smart phones, laptops, and tablets in addition to Ballotix "
           "remotes."));
    enableNimbPolling->setText(tr("Enable"));
    profileHyperlink->setText(tr("Profile"));
    courseDetailsLabel->setText(tr("Course Details"));
    editPushButton->setText(tr("Edit"));
    deletePushButton->setText(tr("Delete"));
    archivePushButton->setText(tr("Archive"));
}

// Builds the form and wires the buttons, but does not call retrieveSettings() itself. Both group
// boxes therefore stay unhidden until that method first runs.
NimbPollingPage::NimbPollingPage(BallotixSettings *settings, BallotixNimbManager *manager, bool enableShown,
                                 QWidget *parent)
    : NimbPollingPageBase(NoForm(), parent), ui(new Ui_NimbPollingPage), m_settings(settings),
      m_manager(manager)
{
    ui->setupUi(this);
    // Starts with an empty course as a placeholder; retrieveSettings() fills the same panel later
    // with setCourse(). The scroll area takes ownership of it in setWidget().
    m_coursePanel = new CourseDetails(WebServerCourse(), ui->scrollAreaCourseDetails);
    ui->scrollAreaCourseDetails->setWidget(m_coursePanel);
    // Decided once, here: retrieveSettings() changes the button's text but not its own visibility,
    // so a hidden button stays hidden when the not-linked box is shown.
    ui->enableNimbPolling->setVisible(enableShown);
    setLogos();
    // QLabel emits linkActivated only while it does not open links itself, and the account dialog
    // hangs on that signal.
    ui->profileHyperlink->setOpenExternalLinks(false);

    connect(ui->profileHyperlink, &QLabel::linkActivated, this, &NimbPollingPage::editInstructorClicked);
    connect(ui->editPushButton, &QPushButton::clicked, this, &NimbPollingPage::editButtonClicked);
    connect(ui->enableNimbPolling, &QPushButton::clicked, this, &NimbPollingPage::enableNimbPollingClicked);
    // This signal reports focus moves in the whole application, so the slot has to filter for its
    // own label.
    connect(qApp, &QApplication::focusChanged, this, &NimbPollingPage::focusChanged);
    connect(ui->archivePushButton, &QPushButton::clicked, this, &NimbPollingPage::archivePushButtonClicked);
    connect(ui->deletePushButton, &QPushButton::clicked, this, &NimbPollingPage::deletePushButtonClicked);
}

NimbPollingPage::~NimbPollingPage()
{
    // Frees only the struct of pointers; the widgets it points to are children of the page and go
    // with it.
    delete ui;
}

void NimbPollingPage::setLogos()
{
    ui->nimbLogoLabel->setPixmap(QPixmap(QLatin1String(logo)));
    ui->nimbLogoLabel2->setPixmap(QPixmap(QLatin1String(logo2)));
}

// Lets callers pass on a null controller when there is no manager, instead of testing for it in
// each slot.
static Controller *controllerOf(BallotixNimbManager *manager)
{
    return manager ? manager->getController() : nullptr;
}

// Works out which face to show. The call blocks on the service whenever a course id and an account
// are stored, since verifyNimbCourseDetails() logs in each time.
void NimbPollingPage::retrieveSettings()
{
    const WebServerCourse course = verifyNimbCourseDetails();
    // A null id stands for every reason the course could not be had: no link, no stored account, a
    // failed login or an empty answer. The page then looks not linked, yet the course id in the
    // settings is kept, so a later refresh can succeed.
    if (course.m_id.isNull()) {
        ui->nimbCourseDetailsGroupBox->hide();
        ui->nimbGroupBox->show();
        ui->courseDetailsLabel->hide();
        ui->editPushButton->hide();
        ui->archivePushButton->hide();
        ui->enableNimbPolling->setText(tr("Enable"));
        ui->learnNimbHyperlink->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        ui->learnNimbHyperlink->setText(
            tr(CloudForm::link(CloudForm::vintaroToCloudPage(), tr("Learn more")).toUtf8().constData()));
        return;
    }
    m_coursePanel->setCourse(course);
    ui->nimbGroupBox->hide();
    // Read after verifyNimbCourseDetails(), which has just stored the user info from the login
    // reply.
    const CloudForm::StoredAccount account = CloudForm::storedAccount(m_manager);
    const QString name = account.firstName + QLatin1Char(' ') + account.lastName;
    // The label shows rich text, so the name is escaped and only the link is markup. A name such
    // as "A & B" is shown as typed instead of being read as HTML.
    const QString profile = name.toHtmlEscaped() + QStringLiteral(" | ") +
                            CloudForm::link(CloudForm::makerWebSite(), tr("Edit Account"));
    ui->profileHyperlink->setText(tr(profile.toUtf8().constData()));
    ui->nimbCourseDetailsGroupBox->show();
    ui->courseDetailsLabel->show();
    ui->editPushButton->show();
    ui->archivePushButton->show();
}

// Returns the linked course, or a default one as soon as a step fails. The local checks come
// first, so an unlinked course costs no network call. A successful login also has a side effect:
// the account store is rewritten from the reply.
WebServerCourse NimbPollingPage::verifyNimbCourseDetails()
{
    WebServerCourse result;
    if (!m_settings || m_settings->getCourseId().isEmpty())
        return result;
    NimbConfigManager *store = m_manager ? m_manager->accountStore() : nullptr;
    Controller *controller = controllerOf(m_manager);
    if (!store || !store->settFileExists() || !controller)
        return result;
    const CloudForm::StoredAccount account = CloudForm::storedAccount(m_manager);
    ErrResp err;
    const QString reply = controller->login(account.email, account.password, err);
    // A reply without an account signs nobody in: no course is asked for.
    if (err.bErr || !Credentials::isAccountReply(reply))
        return result;
    // The password that was just accepted is handed over together with the reply, so the stored
    // record is built from both.
    store->storeUserInfo(store->getConvertInfoToMAP(reply.trimmed(), account.password));
    QList<WebServerCourse> courses;
    QStringList details;
    // The same err is used again, which is fine because the login's result has already been
    // checked. Only the first course of the answer is used.
    controller->askOneNimbCourseInfo(courses, details, err, false);
    if (!err.bErr && !courses.isEmpty())
        result = courses.first();
    return result;
}

// Walks the user through linking. The login dialog's nextAction() picks the route: 0 leads to
// creating an account and then a course, 2 to the list of courses, and any other value ends here
// with nothing changed.
void NimbPollingPage::enableNimbPollingClicked()
{
    Controller *controller = controllerOf(m_manager);
    LoginNimbPollingAccount login(controller, m_settings, m_manager, this);
    login.exec();
    if (login.nextAction() == 0) {
        // The inner block destroys the account dialog before the course form opens; only the
        // result is carried out of it.
        bool created = false;
        {
            CreateInstructorAccount create(m_manager, controller, this);
            create.exec();
            created = create.isAccountCreated();
        }
        if (created)
            openNewCourseForm();
        return;
    }
    if (login.nextAction() != 2)
        return;
    const QList<WebServerCourse> courses = login.courseList();
    const QStringList names = login.courseNames();
    int next = 1;
    WebServerCourse chosen;
    {
        // The same pattern as above: the choice and the course are copied out, then the list is
        // gone before the next form is shown.
        NimbCourseList list(courses, names, controller, m_settings, m_manager, this);
        list.exec();
        next = list.nextAction();
        chosen = list.chosenCourse();
    }
    // 0 asks for a new course and 2 takes the chosen one. Any other value, such as 1, closes the
    // flow without touching the link.
    if (next == 0) {
        openNewCourseForm();
    } else if (next == 2) {
        NimbCourseSettingDetails form(m_settings, m_manager, NimbCourseSettingDetails::eSelect, chosen, this);
        form.exec();
        if (form.m_saved) {
            // The page is refreshed first, then the others are told, so listeners find it already
            // showing the new link.
            retrieveSettings();
            m_settings->emitSettingsUpdated(true, false);
        }
    }
}

// Shared by the two routes that end in a new course: after an account was created, and when the
// course list returns 0. The form starts from an empty course.
void NimbPollingPage::openNewCourseForm()
{
    NimbCourseSettingDetails form(m_settings, m_manager, NimbCourseSettingDetails::eCreate, WebServerCourse(),
                                  this);
    form.exec();
    if (form.m_saved) {
        retrieveSettings();
        m_settings->emitSettingsUpdated(true, false);
    }
}

// Asks for the password before the course can be edited. A saved edit refreshes this page only;
// unlike linking, it does not call emitSettingsUpdated().
void NimbPollingPage::editButtonClicked()
{
    bool confirmed = false;
    {
        ValidatePassword password(m_manager, this);
        password.exec();
        confirmed = password.isConfirmed();
    }
    if (!confirmed)
        return;
    NimbCourseSettingDetails form(m_settings, m_manager, NimbCourseSettingDetails::eUpdate, WebServerCourse(),
                                  this);
    form.exec();
    if (form.m_saved)
        retrieveSettings();
}

// Opened from the profile link. After a save the refresh logs in again and rebuilds the name shown
// beside the link.
void NimbPollingPage::editInstructorClicked()
{
    bool saved = false;
    {
        EditInstructorAccount edit(m_settings, m_manager, this);
        edit.exec();
        saved = edit.isSaved();
    }
    if (saved)
        retrieveSettings();
}

void NimbPollingPage::archivePushButtonClicked()
{
    disable(false);
}

void NimbPollingPage::deletePushButtonClicked()
{
    disable(true);
}

// Common path of Archive (false) and Delete (true). The mode is passed to the confirmation dialog;
// what follows here is the same for both: the course is unlinked locally.
void NimbPollingPage::disable(bool deleteMode)
{
    int button = 0;
    {
        DisableNimbPolling confirm(controllerOf(m_manager), deleteMode, this);
        confirm.exec();
        button = confirm.getButtonClicked();
    }
    BXDEBUG << "Mobile page:" << (deleteMode ? "delete" : "archive") << "button" << button;
    // Only button 1 goes on. With the initial 0, or any other value, the course id stays as it
    // was.
    if (button != 1)
        return;
    m_settings->setCourseId(QString());
    // Saved at once: a cancelled settings dialog or a quit must not leave the
    // course linked to one the service no longer has.
    m_settings->saveToDisk();
    // Must follow the clearing of the id: verifyNimbCourseDetails() then returns at its first
    // check, and the page turns to the not-linked face without a login.
    retrieveSettings();
    m_settings->emitSettingsUpdated(true, false);
}

// Moves keyboard focus onto the link inside the label once the label itself has received it.
// QWidget turns a Tab press into a step to the next focus target, and QLabel takes that as a step
// to its next link, so the user need not press Tab twice.
void NimbPollingPage::focusChanged(QWidget *, QWidget *now)
{
    if (now != ui->learnNimbHyperlink)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(ui->learnNimbHyperlink, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(ui->learnNimbHyperlink, &release);
}

// The order matters on a language change: retranslateUi() overwrites the profile link with plain
// text, and retrieveSettings() then restores it in the new language. For a linked course this
// means another login.
void NimbPollingPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        setLogos();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
