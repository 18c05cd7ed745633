/*
 * Logs an instructor in to D2L through the default browser, with this dialog waiting for the
 * outcome. loginButtonClicked() builds a client without user id and key, lets verifyCredentials()
 * run the browser log-in and then offers the courses or fills givenClient. The event loop keeps
 * running during that wait, so the Cancel button can reach the client through pendingLogin, and
 * cancelled tells the waiting method why the call came back. The outcome is read from
 * getSelectedCourse(), cancelled and loggedOut.
 */
#include "lmssync/lmslogind2l.h"

#include "core/ballotixsettings.h"
#include "core/lmsconfig.h"
#include "core/logs.h"
#include "lms/d2lintegrator.h"
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"
#include "lmssync/lmsselectcourse.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

void Ui_LmsLoginD2L::setupUi(QDialog *dialog)
{
    dialog->resize(543, 396);
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setWeight(75);
    label->setFont(bold);
    label->setWordWrap(true);
    lblMessage = new QLabel(dialog);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setTextFormat(Qt::RichText);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    chkSaveCredentials = new QCheckBox(dialog);
    chkSaveCredentials->setObjectName(QStringLiteral("chkSaveCredentials"));
    lblStatus = new QLabel(dialog);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->hide();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(label);
    layout->addWidget(lblMessage, 1);
    layout->addWidget(line);
    layout->addWidget(chkSaveCredentials);
    layout->addWidget(lblStatus);
    layout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::close);
}

void Ui_LmsLoginD2L::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(LmsLoginD2L::tr("Learning Management System"));
    label->setText(LmsLoginD2L::tr("Log in to your learning management system"));
    lblMessage->setText(LmsLoginD2L::tr(
        "<html><head/><body><p>Open your default browser and log into D2L using your D2L credentials before "
        "clicking &quot;Log In&quot; below. </p><p><br/>NOTE: if \u201cSave my credentials and automatically "
        "log "
        "me in to my LMS\u201d is checked below, your D2L credentials can be saved after your first time "
        "using "
        "integrate wizard. Do not check this option if you wish to enter  your D2L credentials each time you "
        "use integrate wizard.</p></body></html>"));
    chkSaveCredentials->setText(LmsLoginD2L::tr("Save my credentials and automatically log me in to my LMS"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(LmsLoginD2L::tr("Log In"));
}

LmsLoginD2L::LmsLoginD2L(BallotixSettings *settings, BallotixVariables *variables, AdminWizardConfig setup,
                         unsigned setupIndex, bool storeInSettings, LMSIntegrator *client, QWidget *parent)
    : QDialog(parent), ui(new Ui_LmsLoginD2L), settings(settings), variables(variables), givenClient(client),
      setup(std::move(setup)), setupIndex(setupIndex), storeInSettings(storeInSettings), lmsConfig(nullptr)
{
    ui->setupUi(this);
    // The form's size, or more where a font needs it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    setWindowModality(Qt::WindowModal);
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &LmsLoginD2L::loginButtonClicked);
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LmsLoginD2L::cancelButtonClicked);

    lmsConfig = new LMSConfig(QStringLiteral("./"));
    // Without automatic log-in the user id and key stored for this set-up are cleared as soon as
    // the dialog opens, before any button is pressed.
    if (lmsConfig->isAutoLogin()) {
        ui->chkSaveCredentials->setChecked(true);
    } else {
        ui->chkSaveCredentials->setChecked(false);
        lmsConfig->setD2LUserId(QString(), int(setupIndex));
        lmsConfig->setD2LUserKey(QString(), int(setupIndex));
    }
    if (!lmsConfig->isShowSavePasswordOption()) {
        // The box is unchecked as well as hidden, because loginButtonClicked() stores its state as
        // the auto-login setting.
        ui->chkSaveCredentials->setChecked(false);
        ui->chkSaveCredentials->hide();
        // The shorter text drops the note about the box. It has real quotation marks in place of
        // entities, so it is shown as plain text.
        ui->lblMessage->setTextFormat(Qt::PlainText);
        ui->lblMessage->setText(
            tr("Open your default browser and log into D2L using your D2L credentials before "
               "clicking \"Log In\" below."));
    }
}

LmsLoginD2L::~LmsLoginD2L()
{
    // Made without a parent, so nothing else deletes it; the widgets behind ui, in contrast, are
    // children of the dialog.
    delete lmsConfig;
    delete ui;
}

bool LmsLoginD2L::getSelectedCourse(QString &courseMapOut, QString &sectionMapOut)
{
    return choice.copyTo(courseMapOut, sectionMapOut);
}

// Runs the whole log-in in one call, from storing the auto-login setting to the choice of the
// course. Each early return enables the button again for another try, and givenClient is filled
// only after the course list has come in.
void LmsLoginD2L::loginButtonClicked()
{
    // Reset for a new try, since a former Cancel leaves the flag set.
    cancelled = false;
    // The client's call-back saves the user id and key, or clears them, by this.
    lmsConfig->setAutoLogin(ui->chkSaveCredentials->isChecked());
    QPushButton *logIn = ui->buttonBox->button(QDialogButtonBox::Ok);
    logIn->setText(tr("Log In"));
    // verifyCredentials() waits with the event loop running; a second click would start another
    // log-in inside the first.
    logIn->setEnabled(false);

    // Without a user id and key the client always runs the browser log-in.
    AdminWizardConfig fresh = setup;
    fresh.D2L_Userid.clear();
    fresh.D2L_Userkey.clear();
    std::unique_ptr<LMSIntegrator> client(makeLmsClient(LMSD2L, fresh, int(setupIndex), this));
    client->setLmsUrl(setup.URL);
    client->setUserName(QString());
    client->setPassword(QString());
    client->setSsoKey(QString());
    client->setInstSsoKey(QString());
    client->setToken(QString());

    // Without an application id the LMS refuses the sign-in page: say so and
    // open nothing.
    auto *d2l = qobject_cast<D2LIntegrator *>(client.get());
    // d2l is null for a client of another class; the check is then passed over and Cancel has no
    // client to stop.
    if (d2l && d2l->applicationId().trimmed().isEmpty()) {
        BXWARNING << "D2L log-in: no application id in this installation";
        showStatus(tr("This installation has no D2L application id, so the D2L log-in cannot start. "
                      "Ask your campus administrator to add it to the LMS set-up."));
        logIn->setEnabled(true);
        return;
    }
    showStatus(tr("Waiting for you to log in to D2L in your web browser..."));
    // Set for the length of the call only: cancelButtonClicked() uses it while the call waits, and
    // the client it points to is destroyed when this method returns.
    pendingLogin = d2l;
    const QString failure = client->verifyCredentials().trimmed();
    pendingLogin = nullptr;
    ui->lblStatus->hide();
    // Cancel closes the dialog and sets the flag during the wait, so no course is offered after
    // it, whatever the client returned.
    if (cancelled) {
        logIn->setEnabled(true);
        return;
    }
    if (!failure.isEmpty()) {
        logIn->setEnabled(true);
        return;
    }
    const QMap<QString, QString> courses = client->downloadCourseList();
    if (courses.isEmpty()) {
        logIn->setEnabled(true);
        return;
    }

    if (!givenClient) {
        LMSSelectCourse::choose(LMSD2L, settings, variables, courses, storeInSettings, this, &choice,
                                &loggedOut, &cancelled);
    } else {
        const QString storedId = LMSSelectCourse::storedCourse(settings, courses, this).value(0).trimmed();
        // Without a stored course givenClient is left untouched, and the dialog closes all the
        // same.
        if (!storedId.isEmpty()) {
            givenClient->setCourseId(storedId);
            givenClient->setLmsUrl(setup.URL);
            // Taken from the client that has just logged in: the id and key in setup date from
            // before the dialog opened.
            givenClient->setD2LUserId(client->d2lUserId);
            givenClient->setD2LUserKey(client->d2lUserKey);
            givenClient->setSsoKey(QString());
            givenClient->setUserName(QString());
            givenClient->setPassword(QString());
            givenClient->setInstSsoKey(QString());
            givenClient->setToken(QString());
        }
    }
    close();
    logIn->setEnabled(true);
}

// The button box's rejected signal has its own connection to close(), so only the flag and the
// client are handled here. During a log-in this runs inside the wait of loginButtonClicked(),
// which sees the flag afterwards.
void LmsLoginD2L::cancelButtonClicked()
{
    cancelled = true;
    // The browser may never call back: stop listening for it.
    if (pendingLogin)
        pendingLogin->cancelLogin();
}

void LmsLoginD2L::showStatus(const QString &text)
{
    ui->lblStatus->setText(text);
    ui->lblStatus->show();
}
