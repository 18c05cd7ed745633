/*
 * Asks for LMS credentials, checks them with a short-lived client and settles the course. The
 * constructor fills the fields from the set-up and picks password or shared-key entry;
 * loginButtonClicked checks them, saves or clears the stored copy and fetches the courses. Without
 * a given client or a stored course map the user chooses a course, which getSelectedCourse reads
 * from choice; otherwise the given client receives the stored course and the credentials. Log In
 * is disabled during an attempt, so a path that leaves the dialog open must enable it again.
 */
#include "lmssync/lmslogin.h"

#include "core/ballotixsettings.h"
#include "core/lmsconfig.h"
#include "core/logs.h"
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"
#include "lmssync/lmsloginbb_whatisthis.h"
#include "lmssync/lmslogincanvas_whatisthis.h"
#include "lmssync/lmsloginmoodle_whatisthis.h"
#include "lmssync/lmsselectcourse.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

const int labelWidth = 96;

// The security key's help of a type; none for a type without one.
std::unique_ptr<QDialog> securityKeyHelp(LMSType type, QWidget *parent)
{
    // The three types with a help dialog are the ones logsInByName accepts; the caller must expect
    // null for the others.
    switch (type) {
    case LMSBlackboard:
        return std::make_unique<LmsLoginBB_WhatIsThis>(parent);
    case LMSMoodle:
        return std::make_unique<LmsLoginMoodle_WhatIsThis>(parent);
    case LMSSakai:
        return std::make_unique<LmsLoginCanvas_WhatIsThis>(parent);
    case LMSGeneral:
    case LMSD2L:
    case LMSCanvas:
    case LMSAngel:
        break;
    }
    return nullptr;
}

} // namespace

void Ui_LMSLogin::setupUi(QDialog *dialog)
{
    dialog->resize(543, 396);
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setWeight(75);
    label->setFont(bold);
    label->setWordWrap(true);

    auto *fields = new QGridLayout;
    // The common minimum width keeps the three captions in one even column.
    auto fieldLabel = [&](const char *name) {
        auto *l = new QLabel(dialog);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(labelWidth);
        return l;
    };
    label_2 = fieldLabel("label_2");
    txtUsername = new QLineEdit(dialog);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    label_3 = fieldLabel("label_3");
    txtPassword = new QLineEdit(dialog);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblSsoKeyMessage = fieldLabel("lblSsoKeyMessage");
    txtSSOkey = new QLineEdit(dialog);
    txtSSOkey->setObjectName(QStringLiteral("txtSSOkey"));
    whatIsThisLabel = new QLabel(dialog);
    whatIsThisLabel->setObjectName(QStringLiteral("whatIsThisLabel"));
    whatIsThisLabel->setTextFormat(Qt::RichText);
    // The label must not open the link itself: it then emits linkActivated, which the dialog
    // answers with its help.
    whatIsThisLabel->setOpenExternalLinks(false);
    whatIsThisLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont linkFont = whatIsThisLabel->font();
    linkFont.setUnderline(false);
    whatIsThisLabel->setFont(linkFont);
    fields->addWidget(label_2, 0, 0);
    // Name and password span columns 1 and 2, while the key field leaves column 2 to the help
    // link. Column 1 takes the spare width.
    fields->addWidget(txtUsername, 0, 1, 1, 2);
    fields->addWidget(label_3, 1, 0);
    fields->addWidget(txtPassword, 1, 1, 1, 2);
    fields->addWidget(lblSsoKeyMessage, 2, 0);
    fields->addWidget(txtSSOkey, 2, 1);
    fields->addWidget(whatIsThisLabel, 2, 2);
    fields->setColumnStretch(1, 1);

    chkSaveCredentials = new QCheckBox(dialog);
    chkSaveCredentials->setObjectName(QStringLiteral("chkSaveCredentials"));
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    layout->addWidget(label);
    layout->addSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(chkSaveCredentials);
    layout->addStretch();
    layout->addWidget(line);
    layout->addWidget(buttonBox);
    // Needs all the widgets made above, since it sets their texts.
    retranslateUi(dialog);
    // The box's accepted signal is left unconnected: Log In must not close the dialog before
    // loginButtonClicked has finished with it.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::close);
}

void Ui_LMSLogin::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(LMSLogin::tr("Learning Management System"));
    label->setText(LMSLogin::tr("Log in to your learning management system"));
    label_2->setText(LMSLogin::tr("LMS Username:"));
    label_3->setText(LMSLogin::tr("LMS Password:"));
    lblSsoKeyMessage->setText(LMSLogin::tr("Security Key:"));
    // The translated text is escaped because the label reads it as rich text, where "&" or "<"
    // would be taken for markup.
    whatIsThisLabel->setText(
        QStringLiteral("<a href=\"help:ssokey\" style=\"color:blue; text-decoration:underline; "
                       "font-size:13px; font-family:Arial\">") +
        LMSLogin::tr("What is this?").toHtmlEscaped() + QStringLiteral("</a>"));
    chkSaveCredentials->setText(LMSLogin::tr("Save my credentials and automatically log me in to my LMS"));
}

LMSLogin::LMSLogin(BallotixSettings *settings, BallotixVariables *variables, AdminWizardConfig setup,
                   unsigned setupIndex, bool storeInSettings, LMSIntegrator *client, QWidget *parent)
    : QDialog(parent), ui(new Ui_LMSLogin), variables(variables), settings(settings), givenClient(client),
      lmsConfig(nullptr), setup(std::move(setup)), setupIndex(setupIndex), storeInSettings(storeInSettings)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    QPushButton *logIn = ui->buttonBox->button(QDialogButtonBox::Ok);
    logIn->setText(tr("Log In"));
    connect(logIn, &QPushButton::clicked, this, &LMSLogin::loginButtonClicked);
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LMSLogin::cancelButtonClicked);
    connect(ui->whatIsThisLabel, &QLabel::linkActivated, this, &LMSLogin::on_link_Clicked);

    lmsConfig = new LMSConfig(QStringLiteral("./"));

    // The parameter setup hides the member and has been moved from, so the member is reached
    // through this.
    const std::optional<LMSType> type = this->setup.clientType();
    if (type && logsInByName(*type)) {
        ui->txtUsername->setText(this->setup.UserName);
        // Without a shared key the user types a password and the key row disappears. With one, the
        // key row takes the instructor's own key and the password field is disabled.
        if (!hasSsoKey()) {
            ui->txtPassword->setText(this->setup.Pwd);
            ui->lblSsoKeyMessage->hide();
            ui->whatIsThisLabel->hide();
            ui->txtSSOkey->hide();
        } else {
            ui->txtSSOkey->setText(this->setup.instSSOKey);
            ui->lblSsoKeyMessage->show();
            ui->whatIsThisLabel->show();
            ui->txtSSOkey->show();
            ui->txtPassword->setEnabled(false);
            ui->txtPassword->setPlaceholderText(tr("No Password, Single Sign On Enabled."));
        }
    }

    ui->chkSaveCredentials->setChecked(lmsConfig->isAutoLogin());
    // Unchecking the hidden box matters: a successful log-in then takes the branch that clears the
    // stored credentials and turns AutoLogin off.
    if (!lmsConfig->isShowSavePasswordOption()) {
        ui->chkSaveCredentials->setChecked(false);
        ui->chkSaveCredentials->hide();
    } else {
        ui->chkSaveCredentials->show();
    }
}

bool LMSLogin::logsInByName(LMSType type)
{
    switch (type) {
    case LMSBlackboard:
    case LMSMoodle:
    case LMSSakai:
        return true;
    case LMSGeneral:
    case LMSD2L:
    case LMSCanvas:
    case LMSAngel:
        break;
    }
    return false;
}

LMSLogin::~LMSLogin()
{
    delete lmsConfig;
    delete ui;
}

bool LMSLogin::getSelectedCourse(QString &courseMapOut, QString &sectionMapOut)
{
    return choice.copyTo(courseMapOut, sectionMapOut);
}

bool LMSLogin::hasSsoKey() const
{
    // A key of blanks counts as none, so such a set-up logs in by password.
    return !setup.ssoKey.trimmed().isEmpty();
}

void LMSLogin::refuse(const QString &message)
{
    QMessageBox box(this);
    box.setWindowTitle(windowTitle());
    box.setInformativeText(message);
    box.exec();
    // Undoes the disabling at the start of loginButtonClicked, so that the user can correct the
    // entry and try again.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void LMSLogin::loginButtonClicked()
{
    QPushButton *logIn = ui->buttonBox->button(QDialogButtonBox::Ok);
    // Stays off while the requests below wait for their replies, so a second click starts no
    // second log-in.
    logIn->setEnabled(false);

    // Every way out deletes the dialog's own client.
    const std::optional<LMSType> type = setup.clientType();
    std::unique_ptr<LMSIntegrator> client(type ? makeLmsClient(*type, setup, int(setupIndex), this)
                                               : nullptr);
    // Covers both a set-up without a type and a type without a client. Past this point type holds
    // a value, which the call to choose dereferences.
    if (!client) {
        BXWARNING << "no LMS client for this set-up's type";
        logIn->setEnabled(true);
        return;
    }
    client->setLmsUrl(setup.URL);

    const QString userName = ui->txtUsername->text().trimmed();
    // The branch not taken leaves its strings empty: a shared-key log-in sends no password, and a
    // password log-in sends neither key.
    QString password;
    QString ssoKey;
    QString instructorKey;
    if (userName.isEmpty()) {
        refuse(tr("Username is required and cannot be blank"));
        ui->txtUsername->setFocus();
        return;
    }
    if (!hasSsoKey()) {
        // Trimmed for the test only: a password of blanks is refused, but " pw " is kept with its
        // blanks.
        if (ui->txtPassword->text().trimmed().isEmpty()) {
            refuse(tr("Password is required and cannot be blank"));
            return;
        }
        // A password is sent as typed: blanks may be part of it.
        password = ui->txtPassword->text();
    } else {
        // The instructor's key comes from the field, the shared key from the set-up; the client is
        // given both.
        instructorKey = ui->txtSSOkey->text().trimmed();
        if (instructorKey.isEmpty()) {
            refuse(tr("SSO Key is required and cannot be blank"));
            return;
        }
        ssoKey = setup.ssoKey.trimmed();
    }
    // The client must hold all four values before verifyCredentials, which takes no arguments.
    client->setSsoKey(ssoKey);
    client->setUserName(userName);
    client->setPassword(password);
    client->setInstSsoKey(instructorKey);

    // Empty text means the log-in was accepted; anything else is the message to show.
    const QString failure = client->verifyCredentials().trimmed();
    if (!failure.isEmpty()) {
        QMessageBox box(this);
        box.setText(failure);
        box.exec();
        logIn->setEnabled(true);
        return;
    }

    const int index = int(setupIndex);
    // Done before the course list is fetched, so the choice to save or clear holds even when no
    // course comes back.
    if (ui->chkSaveCredentials->isChecked()) {
        // AutoLogin only once every value is kept: a log-in with half of
        // them would send the rest empty.
        const bool saved = lmsConfig->setUserName(userName, index) && lmsConfig->setPwd(password, index) &&
                           lmsConfig->setInstSSOKey(instructorKey, index);
        // The first failed write stops the chain, so earlier values may already be stored;
        // AutoLogin is then off. The log-in itself goes on.
        lmsConfig->setAutoLogin(saved);
        if (!saved) {
            BXWARNING << "LMS log-in: the credentials could not be saved; AutoLogin left off";
            QMessageBox box(QMessageBox::Warning, windowTitle(), tr("Your credentials were not saved."),
                            QMessageBox::Ok, this);
            box.setInformativeText(
                tr("The system's credential store (keyring) could not keep them. You will be asked to "
                   "log in again next time."));
            box.exec();
        }
    } else {
        // Empty values overwrite what an earlier log-in stored at this index.
        lmsConfig->setInstSSOKey(QString(), index);
        lmsConfig->setUserName(QString(), index);
        lmsConfig->setPwd(QString(), index);
        lmsConfig->setAutoLogin(false);
    }

    const QMap<QString, QString> courses = client->downloadCourseList();
    // The dialog stays open without a message from here, and the user can try again.
    if (courses.isEmpty()) {
        logIn->setEnabled(true);
        return;
    }

    // Null settings give an empty map and so lead to the course choice; the code after that branch
    // can use settings without a test.
    const QString storedMap = settings ? settings->getSelectedCourseMapForLms() : QString();
    if (!givenClient || storedMap.isEmpty()) {
        // The addresses of choice, loggedOut and cancelled are passed for the outcome;
        // getSelectedCourse reads choice afterwards.
        LMSSelectCourse::choose(*type, settings, variables, courses, storeInSettings, this, &choice,
                                &loggedOut, &cancelled);
        close();
        return;
    }

    const QStringList stored = LMSSelectCourse::storedCourse(settings, courses, this);
    // Entry 0 is the course ID, and entry 1 must not be blank. If the test fails, the given client
    // stays as it was and the dialog closes all the same.
    if (stored.size() > 1 && !stored.at(1).trimmed().isEmpty()) {
        givenClient->setCourseId(stored.at(0).trimmed());
        givenClient->setSsoKey(ssoKey);
        givenClient->setUserName(userName);
        givenClient->setPassword(password);
        givenClient->setInstSsoKey(instructorKey);
        givenClient->setLmsUrl(setup.URL);
        // The token is taken from the dialog's own client, which is deleted when this method
        // returns.
        givenClient->setToken(client->token);
        givenClient->currentCoursePath = settings->getCurrentCoursePath();
        // Clears the D2L user ID and key, so none from an earlier use of the given client remain.
        givenClient->setD2LUserId(QString());
        givenClient->setD2LUserKey(QString());
    }
    close();
}

void LMSLogin::cancelButtonClicked()
{
    // Sets the flag alone; the button box's rejected signal does the closing.
    cancelled = true;
}

void LMSLogin::on_link_Clicked(QString pVarLink)
{
    Q_UNUSED(pVarLink)
    const std::optional<LMSType> type = setup.clientType();
    // Ownership ends with this method, so each click builds a new help dialog and none gathers
    // under the parent.
    const std::unique_ptr<QDialog> help = type ? securityKeyHelp(*type, this) : nullptr;
    if (!help)
        return;
    help->setModal(true);
    help->exec();
}
