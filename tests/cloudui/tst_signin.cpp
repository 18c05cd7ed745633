// The cloud sign-in dialog against the cloud peer (TLS, test CA) through the
// Controller and its cloud source: what a sign-in stores and shows on each
// road, what reaches the service, and the buttons' next steps.
#include "cloudsourcerig.h"
#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"
#include "cloudui/loginnimbpollingaccount.h"
#include "support/logcapture.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace cloudtest;

namespace {

// The same credentials that initTestCase() registers on the peer, so a row that uses them can fail
// only through the answer or the host it sets up.
const QString email = QStringLiteral("ada@example.edu");
const QString password = QStringLiteral("Pw-ada-123");
// Expected when the log-in is answered with status 200 but holds no usable ids, as opposed to the
// connection message for other failures.
const QString notFound = QStringLiteral("Account not found. Check your email and password.");

// Finds the field by object name, so the names given here must match those set in the dialog;
// another name gives null.
QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}
// Takes the dialog's button box by type alone. In the sign-in dialog Ok signs in, Apply leads to
// creating an account and Cancel leaves.
QPushButton *button(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}
QLabel *errorLine(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lblError"));
}

} // namespace

// One rig serves all the tests: its peer keeps the accounts added at the start, while init()
// resets the rest before each row. Each test makes its own dialog, drives it through its widgets
// or slots, then checks the dialog, the peer's recorded requests, the account file and the
// credential store.
class TestSignIn : public QObject
{
    Q_OBJECT

    CloudUiRig rig;
    // A TLS server with a self-signed certificate instead of one from the peer, for the row whose
    // handshake must fail.
    LoopbackHttpServer untrusted;

    // Shows the dialog without exec(), so control comes straight back to the test, which can then
    // read nextAction() and result(). The dialog borrows raw pointers from the rig; the returned
    // unique_ptr ends it with the test, before they go.
    std::unique_ptr<LoginNimbPollingAccount> makeDialog()
    {
        auto dialog = std::make_unique<LoginNimbPollingAccount>(rig.controller.get(), rig.settings.get(),
                                                                rig.manager.get());
        dialog->show();
        return dialog;
    }
    // A file that cannot be opened reads as empty. The check that it contains the e-mail therefore
    // has to stand beside the checks that it lacks the password, which an empty result would pass.
    static QByteArray accountFile()
    {
        QFile file(NimbConfigManager::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        rig.setUp();
        // Has to stay the first account: signIn_data() and logHoldsNoAccount() take its ids
        // through accounts.first().
        rig.peer().addAccount(email, password, QStringLiteral("Ada"), QStringLiteral("Byron"));
        // Blanks at both ends of the password: this account can be signed in to only if the dialog
        // sends the text untrimmed.
        rig.peer().addAccount(QStringLiteral("blank@example.edu"), QStringLiteral(" pw "));
        // A request that got through would be answered 200 with "{}", which shows the "not found"
        // message. The row expects the connection message, so accepting the certificate would fail
        // it.
        untrusted.setHandler(
            [](const LoopbackRequest &) { return LoopbackAnswer::ok("{}", "application/json"); });
        QVERIFY(untrusted.startTls(rig.cloud.ca.selfSignedCertificate, rig.cloud.ca.selfSignedKey));
    }
    // Runs before each data row. The checks for a single log-in request, an absent account file
    // and an empty store count on it, and the accounts must outlast it because they are added only
    // once.
    void init() { rig.reset(); }

    // Every road of a sign-in: what is shown, stored and listed.
    void signIn_data()
    {
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QByteArray>("method"); // a scripted answer, when given
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("host");  // "refused", "untrusted" or the peer
        QTest::addColumn<QString>("error"); // empty: signed in
        QTest::addColumn<int>("courses");

        // The two requests of a sign-in: a PUT to the log-in path, then a GET of the course list
        // once the log-in was accepted.
        const QString login = QStringLiteral("/sarvon/v1/account/login");
        const QString list = QStringLiteral("/sarvon/v9/account/course/");
        // With neither a scripted answer nor a host, the peer answers from its own accounts and
        // lists one course.
        QTest::newRow("signed in") << email << password << QByteArray() << "" << 0 << QByteArray() << ""
                                   << "" << 1;
        // Only the course list is scripted, so the log-in itself is real. An empty list is still a
        // successful sign-in.
        QTest::newRow("no courses") << email << password << QByteArray("GET") << list << 200
                                    << QByteArray(R"({"courses":[]})") << ""
                                    << "" << 0;
        QTest::newRow("password with blanks") << "blank@example.edu"
                                              << " pw " << QByteArray() << "" << 0 << QByteArray() << ""
                                              << "" << 1;
        // The service's own text is shown in place of a general message, without the blanks around
        // it: "  Bad  " becomes "Bad".
        QTest::newRow("service description, trimmed")
            << email << password << QByteArray("PUT") << login << 401
            << QByteArray(R"({"error":{"code":1001,"desc":"  Bad  "}})") << ""
            << "Bad" << 0;
        // Differs from the right password only in upper and lower case, so it also shows that case
        // counts on the way to the service.
        QTest::newRow("wrong password")
            << email << "pw-ADA-123" << QByteArray() << "" << 0 << QByteArray() << ""
            << "Invalid e-mail or password" << 0;
        // An error object without "desc" has nothing to show, so the dialog falls back to the
        // connection message.
        QTest::newRow("error without description")
            << email << password << QByteArray("PUT") << login << 500 << QByteArray(R"({"error":{"code":7}})")
            << "" << CloudForm::connectionMessage() << 0;
        QTest::newRow("refused connection") << email << password << QByteArray() << "" << 0 << QByteArray()
                                            << "refused" << CloudForm::connectionMessage() << 0;
        QTest::newRow("untrusted certificate") << email << password << QByteArray() << "" << 0 << QByteArray()
                                               << "untrusted" << CloudForm::connectionMessage() << 0;
        QTest::newRow("empty object") << email << password << QByteArray("PUT") << login << 200
                                      << QByteArray("{}") << "" << notFound << 0;
        // The key is spelled "UserId" where Ada's reply below has "userid", and the values are not
        // in UUID form. The matching e-mail alone must not be enough.
        QTest::newRow("no user id") << email << password << QByteArray("PUT") << login << 200
                                    << QByteArray(R"({"UserId":"x","seckey":"y","email":"ada@example.edu"})")
                                    << "" << notFound << 0;
        // Ada's own account, yet sent with a redirect: not taken.
        const CloudPeer::Account &ada = rig.peer().accounts.first();
        // Carries the real ids and e-mail, which leaves the 302 status as the reason to refuse it.
        // Reading accounts here works because initTestCase() runs before the data function.
        const QByteArray adaReply =
            QJsonDocument(QJsonObject{{"userid", ada.userId.toString(QUuid::WithoutBraces)},
                                      {"seckey", ada.secKey.toString(QUuid::WithoutBraces)},
                                      {"email", email}})
                .toJson();
        QTest::newRow("redirect with a log-in reply")
            << email << password << QByteArray("PUT") << login << 302 << adaReply << ""
            << CloudForm::connectionMessage() << 0;
        // Valid JSON with the right keys, but a number and an array where the ids should be text.
        // It must end as "not found", not as a sign-in with empty ids.
        QTest::newRow("ids of another shape")
            << email << password << QByteArray("PUT") << login << 200
            << QByteArray(R"({"userid":12345,"seckey":["x"],"email":"ada@example.edu","filler":"x"})") << ""
            << notFound << 0;
    }
    // Sets up the answer or the host, types and clicks as a user would, then follows one of two
    // branches: an empty error means signed in, any other text is the message expected in a dialog
    // that stays open.
    void signIn()
    {
        QFETCH(QString, typedEmail);
        QFETCH(QString, typedPassword);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, host);
        QFETCH(QString, error);
        QFETCH(int, courses);

        // A row without a method leaves the peer to answer by itself.
        if (!method.isEmpty())
            rig.peer().script(method, path, {status, body, 0, false, false, -1});
        // The address is switched before the dialog is made and used; rows that name no host stay
        // with the peer.
        if (host == QLatin1String("refused"))
            rig.serveFrom(CloudUiRig::closedPort());
        else if (host == QLatin1String("untrusted"))
            rig.serveFrom(untrusted.hostAndPort());

        auto dialog = makeDialog();
        // Real key events pass through the field's input check and the change signals that enable
        // the button; setText() would skip the input check.
        QTest::keyClicks(field(*dialog, "txtEmail"), typedEmail);
        QTest::keyClicks(field(*dialog, "txtPassword"), typedPassword);
        QPushButton *signIn = button(*dialog, QDialogButtonBox::Ok);
        QVERIFY(signIn->isEnabled());
        // The checks follow without any wait, so the whole exchange with the service must be over
        // when the click returns.
        QTest::mouseClick(signIn, Qt::LeftButton);

        // Enabled again after either outcome, so that a failed attempt can be repeated.
        QVERIFY(signIn->isEnabled());
        QCOMPARE(dialog->courseList().size(), courses);
        QCOMPARE(dialog->courseNames().size(), courses);
        if (error.isEmpty()) {
            QCOMPARE(dialog->nextAction(), int(LoginNimbPollingAccount::GoOn));
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY(!dialog->isVisible());
            // The password as typed reached the service, and went to the
            // credential store, never into the account file.
            const QList<CloudPeerRequest> logins = rig.peer().requestsTo("PUT", "/sarvon/v1/account/login");
            // One click sends one log-in; a silent retry would show here as a second request.
            QCOMPARE(logins.size(), 1);
            QCOMPARE(logins.first().json().value("password").toString(), typedPassword);
            const QByteArray file = accountFile();
            QVERIFY(file.contains(typedEmail.toUtf8()));
            // Searched for without its outer blanks, so for " pw " both the typed and a trimmed
            // copy would be found.
            QVERIFY(!file.contains(typedPassword.trimmed().toUtf8()));
            // Encoding is no protection either: " pw " must not be there as "IHB3IA==".
            QVERIFY(!file.contains(typedPassword.toUtf8().toBase64()));
            // Compared with the text as typed, so blanks at the ends must survive storing too.
            QCOMPARE(rig.store->entries.value(NimbConfigManager::credentialKey()), typedPassword);
            if (courses > 0)
                QCOMPARE(dialog->courseNames(), QStringList{QStringLiteral("Physics 101")});
            return;
        }
        // After a failure the dialog stays open with both fields as typed, so the user can correct
        // them instead of starting over.
        QCOMPARE(dialog->nextAction(), int(LoginNimbPollingAccount::Nothing));
        QVERIFY(dialog->isVisible());
        QVERIFY(errorLine(*dialog)->isVisible());
        QCOMPARE(errorLine(*dialog)->text(), CloudForm::errorLineHtml(error));
        QCOMPARE(field(*dialog, "txtEmail")->text(), typedEmail);
        QCOMPARE(field(*dialog, "txtPassword")->text(), typedPassword);
        // A refused sign-in leaves no trace: neither an account file nor a stored password.
        QVERIFY(!QFile::exists(NimbConfigManager::filePath()));
        QVERIFY(rig.store->entries.isEmpty());
        // The course list may be asked for only after an accepted log-in.
        QVERIFY(rig.peer().requestsTo("GET", "/sarvon/v9/account/course/").isEmpty());
        if (host == QLatin1String("untrusted")) {
            // Refused for its certificate, not for want of a connection.
            QVERIFY(untrusted.requests().isEmpty());
            // The dialog shows the same connection message for a refused port and a bad
            // certificate. A second log-in straight through the controller gives the error code
            // that tells them apart.
            ErrResp err;
            rig.controller->login(typedEmail, typedPassword, err);
            QCOMPARE(err.errCode, int(QNetworkReply::SslHandshakeFailedError));
        }
        if (QTest::currentDataTag() == QLatin1String("service description, trimmed"))
            saveScreenshot(*dialog, QStringLiteral("signin-error"));
    }

    // Blanks only keep "Sign In" off; the slot itself refuses them too.
    void blanksKeepSignInDisabled_data()
    {
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no e-mail") << "" << password << "Email id field cannot be blank."
                                   << "txtEmail";
        QTest::newRow("blank password") << email << "   "
                                        << "Password field cannot be blank."
                                        << "txtPassword";
        // With both fields blank the e-mail is checked first, so its message and its field win.
        QTest::newRow("both blank") << ""
                                    << " "
                                    << "Email id field cannot be blank."
                                    << "txtEmail";
    }
    void blanksKeepSignInDisabled()
    {
        QFETCH(QString, typedEmail);
        QFETCH(QString, typedPassword);
        QFETCH(QString, message);
        QFETCH(QString, focused);

        auto dialog = makeDialog();
        QPushButton *signIn = button(*dialog, QDialogButtonBox::Ok);
        QVERIFY(!signIn->isEnabled());
        QTest::keyClicks(field(*dialog, "txtEmail"), typedEmail);
        QTest::keyClicks(field(*dialog, "txtPassword"), typedPassword);
        QVERIFY(!signIn->isEnabled());
        // Calls the slot directly, since a click on the disabled button would never reach it.
        dialog->loginClicked();
        QCOMPARE(errorLine(*dialog)->text(), CloudForm::errorLineHtml(message));
        // Asks the dialog for its own focus child, which holds even when the test window is not
        // the active one.
        QCOMPARE(dialog->focusWidget(), field(*dialog, qPrintable(focused)));
        QVERIFY(dialog->isVisible());
        // The refusal comes before anything is sent.
        QVERIFY(rig.peer().requests.isEmpty());
    }

    // The e-mail field takes only what can grow into an address.
    void emailFieldRefusesBlanks()
    {
        auto dialog = makeDialog();
        QTest::keyClicks(field(*dialog, "txtEmail"), QStringLiteral("a d@b.c"));
        QCOMPARE(field(*dialog, "txtEmail")->text(), QStringLiteral("ad@b.c"));
        QTest::keyClicks(field(*dialog, "txtPassword"), QStringLiteral("x"));
        QVERIFY(button(*dialog, QDialogButtonBox::Ok)->isEnabled());
        saveScreenshot(*dialog, QStringLiteral("signin"));
    }

    // Four ways out of the dialog without signing in. Only "Create Account" accepts it and names a
    // next step; the other three reject it with Nothing.
    void buttonsAndTitleBar_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("result");
        QTest::newRow("Create Account")
            << "create" << int(LoginNimbPollingAccount::Create) << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "cancel" << int(LoginNimbPollingAccount::Nothing)
                                << int(QDialog::Rejected);
        QTest::newRow("title bar") << "close" << int(LoginNimbPollingAccount::Nothing)
                                   << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << int(LoginNimbPollingAccount::Nothing)
                                << int(QDialog::Rejected);
    }
    void buttonsAndTitleBar()
    {
        QFETCH(QString, way);
        QFETCH(int, next);
        QFETCH(int, result);

        auto dialog = makeDialog();
        // Both fields are filled so that a log-in would be possible; the empty request list below
        // then shows that none of these ways starts one.
        QTest::keyClicks(field(*dialog, "txtEmail"), email);
        QTest::keyClicks(field(*dialog, "txtPassword"), password);
        if (way == QLatin1String("create"))
            QTest::mouseClick(button(*dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        else if (way == QLatin1String("cancel"))
            QTest::mouseClick(button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->nextAction(), next);
        QCOMPARE(dialog->result(), result);
        QVERIFY(rig.peer().requests.isEmpty());
        QVERIFY(!QFile::exists(NimbConfigManager::filePath()));
    }

    // The link opens the forgotten-password dialog over the sign-in.
    void forgotPasswordLink()
    {
        auto dialog = makeDialog();
        QString opened;
        // The link opens a dialog that holds up the emit below in its own event loop. The timer is
        // set first so that it fires inside that loop, notes the title and closes the dialog;
        // without it the emit would not return.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *forgot = qobject_cast<ForgotPassword *>(w)) {
                    opened = forgot->windowTitle();
                    QCOMPARE(forgot->parentWidget(), dialog.get());
                    forgot->reject();
                }
        });
        emit dialog->findChild<QLabel *>(QStringLiteral("lblForgotPassword"))
            ->linkActivated(QStringLiteral("x"));
        // Stays empty if no such dialog was found, which fails the test.
        QCOMPARE(opened, QStringLiteral("Forgot Password"));
        QVERIFY(dialog->isVisible());
    }

    // Neither a good nor a failed sign-in leaves the account in the log.
    void logHoldsNoAccount()
    {
        // Starts before the dialog is made, and the inner block ends the dialog before the log is
        // read, so lines from its making and its end are covered too.
        LogCapture log;
        {
            auto dialog = makeDialog();
            QTest::keyClicks(field(*dialog, "txtEmail"), email);
            QTest::keyClicks(field(*dialog, "txtPassword"), QStringLiteral("Wrong-pw-1"));
            dialog->loginClicked();
            QVERIFY(dialog->isVisible());
            field(*dialog, "txtPassword")->setText(password);
            dialog->loginClicked();
            QCOMPARE(dialog->nextAction(), int(LoginNimbPollingAccount::GoOn));
        }
        // Without any lines the loop below would pass without checking anything.
        QVERIFY(!log.lines().isEmpty());
        const CloudPeer::Account &account = rig.peer().accounts.first();
        // Beside the credentials and ids, the service's error text and the course name must stay
        // out as well.
        const QStringList secrets{email,
                                  password,
                                  QStringLiteral("Wrong-pw-1"),
                                  account.userId.toString(QUuid::WithoutBraces),
                                  account.secKey.toString(QUuid::WithoutBraces),
                                  QStringLiteral("Invalid e-mail or password"),
                                  QStringLiteral("Physics 101")};
        // Case is ignored so that an id written in capitals is found too.
        for (const QString &line : log.lines())
            for (const QString &secret : secrets)
                QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
    }
};

// Makes a QApplication, which the widgets need.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
