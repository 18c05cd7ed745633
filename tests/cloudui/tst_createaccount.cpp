// The create-account dialog against the cloud peer (TLS, test CA) through
// the Controller: when Create is offered, the checks before sending, the
// institution's privacy terms, and the road of create, sign-in and store.
#include "cloudsourcerig.h"
#include "cloudui/canadianprivacypolicy.h"
#include "cloudui/cloudform.h"
#include "cloudui/createinstructoraccount.h"
#include "support/logcapture.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace cloudtest;

namespace {

const QString createPath = QStringLiteral("/sarvon/v3/account/create/facilitator");
const QString loginPath = QStringLiteral("/sarvon/v1/account/login");
const QString privacyPath = QStringLiteral("/sarvon/v1/institution/privacy/info/");
// The password meets every rule of the form, with upper and lower case, a digit and eleven
// characters. Both values are also distinctive enough for road to search the log and the account
// file for them.
const QString newEmail = QStringLiteral("grace@example.edu");
const QString newPassword = QStringLiteral("Hopper-1906");

QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}
QComboBox *box(QDialog &dialog, const char *name)
{
    return dialog.findChild<QComboBox *>(QLatin1String(name));
}
// The Create button is the box's standard Ok button with another text, so it is found by role and
// not by its label.
QPushButton *createButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}
QLabel *label(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name));
}
// Reads a rule's state from its icon by rendering both pictures at 16 pixels and comparing them.
// Only the verified circle counts as met; whatever else is shown counts as not met.
bool ruleMet(QDialog &dialog, const char *name)
{
    const QImage shown = dialog.findChild<QToolButton *>(QLatin1String(name))->icon().pixmap(16).toImage();
    return shown == QIcon(QStringLiteral(":/resources/Icons/verified_circle.png")).pixmap(16).toImage();
}

} // namespace

// Two accounts play a part: a staff account signs the client in so that lists and search work, and
// the dialog then tries to create a second one. Most tests make a dialog, complete it with fill,
// change one thing, press Create and compare the dialog with the requests the peer recorded. init
// brings the peer, the account file and the credential store back to the same start each time.
class TestCreateAccount : public QObject
{
    Q_OBJECT

    CloudUiRig rig;

    // The dialog is shown because the tests check visibility and focus and send it keys. It
    // borrows the manager and controller from the rig, so it must not outlive them; the caller
    // holds it as a local.
    std::unique_ptr<CreateInstructorAccount> makeDialog()
    {
        auto dialog = std::make_unique<CreateInstructorAccount>(rig.manager.get(), rig.controller.get());
        dialog->show();
        return dialog;
    }
    // An open popup takes mouse and keyboard input, so one left from the institution search would
    // swallow what the test types next. The loop also handles several popups on top of each other.
    static void closePopups()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // A complete form for an institution of the search.
    static void fill(CreateInstructorAccount &dialog,
                     const QString &institution = QStringLiteral("Lakeside University"))
    {
        // A search of the first letters, then the whole name as chosen.
        QTest::keyClicks(field(dialog, "institutionLineEdit"), institution.left(3));
        closePopups();
        field(dialog, "institutionLineEdit")->setText(institution);
        // With the peer's usual roles index 2 is Professor, which road later expects in the
        // request as r-professor.
        box(dialog, "roleComboBox")->setCurrentIndex(2);
        box(dialog, "disciplineComboBox")->setCurrentText(QStringLiteral("Physics"));
        QTest::keyClicks(field(dialog, "firstNameLineEdit"), QStringLiteral("Grace"));
        QTest::keyClicks(field(dialog, "lastNameLineEdit"), QStringLiteral("Hopper"));
        QTest::keyClicks(field(dialog, "emailLineEdit"), newEmail);
        QTest::keyClicks(field(dialog, "passwordLineEdit"), newPassword);
        QTest::keyClicks(field(dialog, "confirmPasswordLineEdit"), newPassword);
        // The click toggles the box and the key clicks above add to what is already typed, so fill
        // must be called once, on a fresh dialog.
        QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("agreeToPolicyTermsCheckBox")),
                          Qt::LeftButton);
    }
    // A missing or unreadable file gives empty bytes. A check that something is absent from it
    // means little alone, which is why road first looks for the e-mail address.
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
        // This has to be the first account at the peer, since init keeps only the account at the
        // front of the list.
        rig.peer().addAccount(QStringLiteral("staff@example.edu"), QStringLiteral("Staff-pw-1"));
    }
    void init()
    {
        rig.reset();
        // The lists and the search are the service's to a signed-in client.
        rig.signIn(QStringLiteral("staff@example.edu"), QStringLiteral("Staff-pw-1"));
        // Done after the sign-in, so that an account file or credential found at the end of a test
        // can only come from the dialog.
        QFile::remove(NimbConfigManager::filePath());
        rig.store->entries.clear();
        // Drops what earlier rows created, so the same new address can be registered again in each
        // row.
        while (rig.peer().accounts.size() > 1)
            rig.peer().accounts.removeLast();
        // Comes last to forget the staff sign-in as well. road expects exactly one log-in request,
        // the one made by the dialog.
        rig.peer().requests.clear();
    }

    void listsAndTexts()
    {
        auto dialog = makeDialog();
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Create your Ballotix account to enable the Ballotix Student app"));
        QStringList roles;
        for (int i = 0; i < box(*dialog, "roleComboBox")->count(); ++i)
            roles << box(*dialog, "roleComboBox")->itemText(i);
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would split it into extra macro arguments.
        QCOMPARE(roles, (QStringList{"Select a Role", "Lecturer", "Professor", "Teaching assistant"}));
        // The placeholder and four disciplines.
        QCOMPARE(box(*dialog, "disciplineComboBox")->count(), 5);
        QCOMPARE(box(*dialog, "disciplineComboBox")->currentText(), QStringLiteral("Select a Discipline"));
        QVERIFY(!createButton(*dialog)->isEnabled());
        QCOMPARE(createButton(*dialog)->text(), QStringLiteral("Create"));
        QVERIFY(!label(*dialog, "messageLabel")->isVisible());
    }

    // Each condition of a complete form, spoiled one at a time.
    void completeness_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::newRow("complete") << "";
        QTest::newRow("placeholder role") << "role";
        QTest::newRow("empty confirmation") << "confirm";
        QTest::newRow("agreement unticked") << "agree";
        QTest::newRow("blank first name") << "first";
        QTest::newRow("blank institution") << "institution";
        QTest::newRow("password without a digit") << "password";
    }
    void completeness()
    {
        QFETCH(QString, spoil);
        auto dialog = makeDialog();
        fill(*dialog);
        // Makes sure the form was complete first, so that a disabled button below can only be the
        // effect of the one change.
        QVERIFY(createButton(*dialog)->isEnabled());
        if (spoil == QLatin1String("role"))
            box(*dialog, "roleComboBox")->setCurrentIndex(0);
        else if (spoil == QLatin1String("confirm"))
            field(*dialog, "confirmPasswordLineEdit")->clear();
        else if (spoil == QLatin1String("agree"))
            QTest::mouseClick(dialog->findChild<QCheckBox *>(), Qt::LeftButton);
        else if (spoil == QLatin1String("first"))
            field(*dialog, "firstNameLineEdit")->setText(QStringLiteral("   "));
        else if (spoil == QLatin1String("institution")) {
            // Leaves a single typed space, text that is not empty but blank, which must count as
            // no institution.
            field(*dialog, "institutionLineEdit")->clear();
            QTest::keyClicks(field(*dialog, "institutionLineEdit"), QStringLiteral(" "));
        } else if (spoil == QLatin1String("password"))
            field(*dialog, "passwordLineEdit")->setText(QStringLiteral("HopperHopper"));
        // The complete row changes nothing and has to stay enabled. In the password row the text
        // has twelve letters of both cases and lacks only the digit. It also differs from the
        // confirmation, but that is not what disables Create: checksBeforeSending presses Create
        // with differing passwords.
        QCOMPARE(createButton(*dialog)->isEnabled(), spoil.isEmpty());
    }

    void namesTakeFiftyCharacters()
    {
        auto dialog = makeDialog();
        const QString fifty(50, QLatin1Char('n'));
        // Sends 51 characters, of which the last must be dropped. The e-mail field below likewise
        // ignores a typed space and keeps the letters around it.
        QTest::keyClicks(field(*dialog, "firstNameLineEdit"), fifty + QStringLiteral("x"));
        QCOMPARE(field(*dialog, "firstNameLineEdit")->text(), fifty);
        QTest::keyClicks(field(*dialog, "emailLineEdit"), QStringLiteral("a b"));
        QCOMPARE(field(*dialog, "emailLineEdit")->text(), QStringLiteral("ab"));
    }

    // The four rule icons after each keystroke.
    void ruleIcons()
    {
        auto dialog = makeDialog();
        QLineEdit *password = field(*dialog, "passwordLineEdit");
        // Each step adds to the text of the steps before it. After "xxxx" it is "aB1xxxx", seven
        // characters, and the length rule is still unmet; one more x makes eight. The digit 1 is
        // enough for the special rule.
        const struct
        {
            QString typed;
            bool eight, upper, lower, special;
        } steps[] = {{"a", false, false, true, false},
                     {"B", false, true, true, false},
                     {"1", false, true, true, true},
                     {"xxxx", false, true, true, true},
                     {"x", true, true, true, true}};
        for (const auto &step : steps) {
            QTest::keyClicks(password, step.typed);
            QCOMPARE(ruleMet(*dialog, "characterToolButton"), step.eight);
            QCOMPARE(ruleMet(*dialog, "upperToolButton"), step.upper);
            QCOMPARE(ruleMet(*dialog, "lowerToolButton"), step.lower);
            QCOMPARE(ruleMet(*dialog, "specialToolButton"), step.special);
        }
        QCOMPARE(password->text(), QStringLiteral("aB1xxxxx"));
        // Back to seven characters: a rule once met must be withdrawn again when the text no
        // longer meets it.
        QTest::keyClick(password, Qt::Key_Backspace);
        QVERIFY(!ruleMet(*dialog, "characterToolButton"));
    }

    // The student role shows its message and can still be chosen.
    void studentRole()
    {
        // Scripted before the new client logs in, so that this list is the one it reads.
        rig.peer().script(
            "GET", QStringLiteral("/sarvon/v1/data/primaryRoles"),
            {200, R"({"list":[{"id":"r-lecturer","name":"Lecturer"},{"id":"STUDENT","name":"Student"}]})", 0,
             false, false, -1});
        // A client of its own: the rig's keeps the roles it read first.
        ProtocolNimbClicker protocol(false);
        // These objects point to one another, and the declaration order matters: locals are
        // destroyed in reverse, so the dialog goes first and the manager outlasts the api, source
        // and controller that use it.
        BallotixNimbManager manager(rig.settings.get());
        NimbClickerAPI api(nullptr, &manager, &protocol, false, &rig.sleeper);
        PeerCloudSource source(&api);
        Controller controller(rig.settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              rig.actions.get());
        controller.addBaseInterface(&source);
        ErrResp err;
        controller.login(QStringLiteral("staff@example.edu"), QStringLiteral("Staff-pw-1"), err);
        QVERIFY(!err.bErr);
        auto dialog = std::make_unique<CreateInstructorAccount>(&manager, &controller);
        dialog->show();
        fill(*dialog);
        // In this shorter list fill's index 2 is already Student. Moving to Lecturer first makes
        // the choice of Student below a real change of the current entry.
        box(*dialog, "roleComboBox")->setCurrentIndex(1);
        QComboBox *roles = box(*dialog, "roleComboBox");
        roles->setCurrentText(QStringLiteral("Student"));
        QVERIFY(label(*dialog, "messageLabel")->isVisible());
        QVERIFY(label(*dialog, "messageLabel")->text().contains(CloudForm::studentWebSite()));
        saveScreenshot(*dialog, QStringLiteral("createaccount-student"));
        roles->setCurrentText(QStringLiteral("Lecturer"));
        QVERIFY(!label(*dialog, "messageLabel")->isVisible());
        roles->setCurrentText(QStringLiteral("Student"));
        // The message is only advice and does not block the form.
        QVERIFY(createButton(*dialog)->isEnabled());
        QTest::mouseClick(createButton(*dialog), Qt::LeftButton);
        QVERIFY(dialog->isAccountCreated());
        // The request carries the id from the role list, STUDENT, and not the displayed name.
        QCOMPARE(rig.peer().requestsTo("PUT", createPath).first().json().value("primaryRole").toString(),
                 QStringLiteral("STUDENT"));
    }

    // Refused before anything is sent.
    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("message");
        // The confirmation is correct here, so the address is the only thing wrong. It has an at
        // sign, and only the dot in the domain is missing.
        QTest::newRow("no dot after the at sign") << "grace@example" << newPassword << "emailLineEdit"
                                                  << "emailWarningLabel"
                                                  << "Please enter a valid e-mail address.";
        // Differs from the password only in the case of its first letter, so the comparison has to
        // be case-sensitive.
        QTest::newRow("confirmation differs") << newEmail << "hopper-1906"
                                              << "confirmPasswordLineEdit"
                                              << "confirmPasswordWarningLabel"
                                              << "Passwords do not match.";
    }
    void checksBeforeSending()
    {
        QFETCH(QString, email);
        QFETCH(QString, confirm);
        QFETCH(QString, marked);
        QFETCH(QString, icon);
        QFETCH(QString, message);
        auto dialog = makeDialog();
        fill(*dialog);
        // Both values are replaced after the form was completed, and Create must remain enabled:
        // these two checks run on the click and do not take part in the completeness check.
        field(*dialog, "emailLineEdit")->setText(email);
        field(*dialog, "confirmPasswordLineEdit")->setText(confirm);
        // Filling in the form may already have caused requests, for instance by the institution
        // search. Clearing them lets the empty list below show that the click itself sent nothing.
        rig.peer().requests.clear();
        QTest::mouseClick(createButton(*dialog), Qt::LeftButton);

        QVERIFY(dialog->isVisible());
        QCOMPARE(field(*dialog, qPrintable(marked))->styleSheet(),
                 QStringLiteral("QLineEdit { border: 2px solid red; }"));
        QCOMPARE(dialog->focusWidget(), field(*dialog, qPrintable(marked)));
        QVERIFY(label(*dialog, qPrintable(icon))->isVisible());
        QCOMPARE(label(*dialog, "warningLabel")->text(),
                 CloudForm::warningImage() + QLatin1Char(' ') + message);
        QVERIFY(rig.peer().requests.isEmpty());
        QVERIFY(!dialog->isAccountCreated());
        if (QTest::currentDataTag() == QLatin1String("confirmation differs"))
            saveScreenshot(*dialog, QStringLiteral("createaccount-refused"));
    }

    // An institution with terms of its own, or one the search did not offer.
    void privacyTerms_data()
    {
        QTest::addColumn<QString>("institution");
        QTest::addColumn<int>("policyStatus"); // 0: the peer's answer
        QTest::addColumn<QByteArray>("policyBody");
        QTest::addColumn<int>("answer"); // 1 accept, 0 decline, -1 not shown
        // The institution id whose terms are requested; empty means that no terms are asked for at
        // all.
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        const QString technical = QStringLiteral("0b9e8d7c-6a5f-4e3d-8c2b-1a0f9e8d7c6b");
        QTest::newRow("accepted") << "Northfield Technical Institute" << 0 << QByteArray() << 1 << technical
                                  << "" << true;
        // Typed in lower case and still expected to give the same id, so the name is matched
        // without regard to case. Declining leaves the form open without any message.
        QTest::newRow("declined") << "northfield technical institute" << 0 << QByteArray() << 0 << technical
                                  << "" << false;
        QTest::newRow("policy error with a description")
            << "Northfield Technical Institute" << 500
            << QByteArray(R"({"error":{"code":3,"desc":"Policy gone"}})") << -1 << technical << "Policy gone"
            << false;
        // The body is not JSON, so no description can be taken from it and the general connection
        // message appears instead.
        QTest::newRow("policy error without one")
            << "Northfield Technical Institute" << 500 << QByteArray("down") << -1 << technical
            << CloudForm::connectionMessage() << false;
        // The client sends no null id: the privacy request fails at once.
        QTest::newRow("unknown institution")
            << "Nowhere Academy" << 0 << QByteArray() << -1 << "00000000-0000-0000-0000-000000000000"
            << CloudForm::connectionMessage() << false;
        // The institution is known and has no terms of its own, so the account is created without
        // a privacy request.
        QTest::newRow("no terms of its own") << "Lakeside University" << 0 << QByteArray() << -1 << ""
                                             << "" << true;
    }
    void privacyTerms()
    {
        QFETCH(QString, institution);
        QFETCH(int, policyStatus);
        QFETCH(QByteArray, policyBody);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        if (policyStatus)
            rig.peer().script("GET", privacyPath, {policyStatus, policyBody, 0, false, false, -1});

        auto dialog = makeDialog();
        fill(*dialog, institution);
        QString title;
        // Arranged before the click because the answer is needed while the click is still being
        // handled: the title and the outcome are checked as soon as it returns. Rows with -1
        // expect no terms dialog and arrange nothing.
        if (answer >= 0)
            answerPrivacyDialog(this, answer == 1, &title);
        QTest::mouseClick(createButton(*dialog), Qt::LeftButton);

        QCOMPARE(rig.source->privacyAsked, asked.isEmpty() ? QStringList() : QStringList{asked});
        if (answer >= 0)
            QCOMPARE(title, QStringLiteral("Accept additional terms to create your Ballotix account"));
        QCOMPARE(rig.peer().requestsTo("PUT", createPath).size(), sent ? 1 : 0);
        QCOMPARE(dialog->isAccountCreated(), sent);
        // The dialog closes only when the account was created; after a refusal it stays open with
        // the form.
        QCOMPARE(dialog->isVisible(), !sent);
        if (!sent) {
            QCOMPARE(label(*dialog, "warningLabel")->isVisible(), !message.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(label(*dialog, "warningLabel")->text(),
                         CloudForm::warningImage() + QLatin1Char(' ') + message);
        }
        // The request must name the institution by id. For one with its own terms this is the same
        // id the terms were asked for.
        if (sent)
            QCOMPARE(
                rig.peer().requestsTo("PUT", createPath).first().json().value("institutionId").toString(),
                institution == QLatin1String("Lakeside University")
                    ? QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d")
                    : asked);
    }

    // Create, sign in, store; or what a failure of either leaves.
    void road_data()
    {
        QTest::addColumn<QString>("scriptPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: created
        QTest::addColumn<bool>("stored");
        QTest::newRow("created and signed in") << "" << 0 << QByteArray() << "" << true;
        // The service's description is shown to the user here, while the archive and delete
        // dialogs replace it with a general message.
        QTest::newRow("create refused")
            << createPath << 409 << QByteArray(R"({"error":{"code":1004,"desc":"Account exists"}})")
            << "Account exists" << false;
        // The peer has accepted the new account by now, yet the dialog reports it as not created
        // and stores nothing, because the sign-in belongs to the same step for the caller.
        QTest::newRow("sign-in fails")
            << loginPath << 500 << QByteArray(R"({"error":{"code":9,"desc":"Later"}})") << "Later" << false;
        QTest::newRow("sign-in fails without words")
            << loginPath << 500 << QByteArray("oops") << CloudForm::connectionMessage() << false;
        // A log-in answered without an account signs nobody in.
        QTest::newRow("sign-in without user id") << loginPath << 200 << QByteArray(R"({"seckey":"k"})")
                                                 << CloudForm::accountNotFoundMessage() << false;
        // The answer is a 200 with both keys present, but the user id is a number and the key an
        // array. Values of the wrong type are treated like missing ones.
        QTest::newRow("sign-in with ids of another shape")
            << loginPath << 200
            << QByteArray(R"({"userid":12345,"seckey":["x"],"email":"grace@example.edu"})")
            << CloudForm::accountNotFoundMessage() << false;
    }
    void road()
    {
        QFETCH(QString, scriptPath);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        if (!scriptPath.isEmpty())
            rig.peer().script("PUT", scriptPath, {status, body, 0, false, false, -1});

        // Started before the dialog exists, so that the log check at the end covers the whole
        // road.
        LogCapture log;
        auto dialog = makeDialog();
        fill(*dialog);
        // Puts the discipline back to its placeholder. It is optional, so Create still works and
        // the request must leave the key out and not send the placeholder text.
        box(*dialog, "disciplineComboBox")->setCurrentIndex(0);
        QTest::mouseClick(createButton(*dialog), Qt::LeftButton);

        const QList<CloudPeerRequest> creates = rig.peer().requestsTo("PUT", createPath);
        QCOMPARE(creates.size(), 1);
        const QJsonObject request = creates.first().json();
        QCOMPARE(request.value("email").toString(), newEmail);
        QCOMPARE(request.value("password").toString(), newPassword);
        QCOMPARE(request.value("firstName").toString(), QStringLiteral("Grace"));
        QCOMPARE(request.value("primaryRole").toString(), QStringLiteral("r-professor"));
        QVERIFY(!request.contains("discipline"));
        // A wait cursor set during the requests must be taken back on every outcome, the failed
        // ones included.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        if (!message.isEmpty()) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(label(*dialog, "warningLabel")->text(),
                     CloudForm::warningImage() + QLatin1Char(' ') + message);
            if (QTest::currentDataTag() == QLatin1String("sign-in fails"))
                saveScreenshot(*dialog, QStringLiteral("createaccount-error"));
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
            // Cancelling after a failure must not report an account, even in the sign-in rows
            // where the create request itself succeeded.
            QVERIFY(!dialog->isAccountCreated());
        } else {
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY(dialog->isAccountCreated());
            const QList<CloudPeerRequest> logins = rig.peer().requestsTo("PUT", loginPath);
            QCOMPARE(logins.size(), 1);
            QCOMPARE(logins.first().json().value("password").toString(), newPassword);
        }
        QCOMPARE(QFile::exists(NimbConfigManager::filePath()), stored);
        // For a missing key value() returns an empty string, so the failure rows check that no
        // password was left in the store.
        QCOMPARE(rig.store->entries.value(NimbConfigManager::credentialKey()),
                 stored ? newPassword : QString());
        if (stored) {
            // The file holds the address but never the password, which belongs in the credential
            // store alone.
            QVERIFY(accountFile().contains(newEmail.toUtf8()));
            QVERIFY(!accountFile().contains(newPassword.toUtf8()));
        }
        // Runs for failures as well as successes, so error paths must not log the address or
        // password either. QVERIFY2 prints the offending line when the check fails.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(newEmail), qPrintable(line));
            QVERIFY2(!line.contains(newPassword), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestCreateAccount)
#include "tst_createaccount.moc"
