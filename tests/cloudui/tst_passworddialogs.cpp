// The password dialogs: the local password check against the account store,
// and the reset request sent to the cloud peer (TLS, test CA) through the
// Controller, with its answers and failures.
#include "cloudsourcerig.h"
#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"
#include "cloudui/validatepassword.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace cloudtest;

namespace {

// The full text, line breaks and the blank before "check" included, is part of the comparison in
// forgotSends, so any change to the dialog's wording has to be repeated here.
const QString confirmation = QStringLiteral(
    "An email has been sent with instructions\non how to reset your password. If you\ndon't receive an email "
    "shortly, please\n check your Spam or Junk mail folders.");
// Together with the method "PUT" this selects both the scripted reply and the recorded requests at
// the peer.
const QString resetPath = QStringLiteral("/sarvon/v1/account/password/reset");

// The button is found by its standard role, not by its caption, so one helper serves the dialog
// that calls it Continue and the one that calls it Send.
QPushButton *okButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}
QLabel *label(QDialog &dialog, const char *name)
{
    // The lookup goes by object name. Renaming a widget in a dialog's form makes this return null,
    // and the tests use the result without a check.
    return dialog.findChild<QLabel *>(QLatin1String(name));
}
QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

// The account store as a past sign-in left it.
void storeAccount(const QString &email, const QString &password)
{
    // Builds the kind of JSON reply a sign-in yields, lets the account manager turn it into its
    // map together with the password, and stores that. The password is passed beside the reply,
    // not in it. The ids are random on each call, so no test can come to depend on them.
    NimbConfigManager account;
    const QJsonObject reply{{"userid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {"seckey", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {"email", email}};
    account.storeUserInfo(account.getConvertInfoToMAP(
        QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), password));
}

} // namespace

// Each test prepares the account store or the peer's next answer, opens a dialog on the rig's
// manager, drives it with simulated keys and clicks, and then compares the dialog's state with
// what the peer recorded. The dialogs are opened with show() and not exec(), so control returns to
// the test at once and result() can be read at any point. The single rig is shared by all the
// tests, which is why it has to be reset between them.
class TestPasswordDialogs : public QObject
{
    Q_OBJECT

    CloudUiRig rig;

private slots:
    // QtTest runs this once, before the first init(), so the rig is set up before anything resets
    // it.
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        rig.setUp();
    }
    // Runs before each data row too, not just each test function. The "no account" rows of
    // validate() follow four rows that stored an account and expect an empty address label, so
    // they depend on this.
    void init() { rig.reset(); }

    // The typed password against the stored one, exactly.
    void validate_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no account
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("same") << "Secret-pw1"
                              << "Secret-pw1" << true;
        // The two differ only in the case of the first letter, which rules out a comparison that
        // ignores case.
        QTest::newRow("case only") << "Secret-pw1"
                                   << "secret-pw1" << false;
        QTest::newRow("trailing blank") << "Secret-pw1"
                                        << "Secret-pw1 " << false;
        // This row and the one before it work as a pair. Trimming only the typed text would turn
        // this match into a mismatch, and trimming both sides would let "Secret-pw1 " pass above.
        QTest::newRow("blanks are a password") << " pw  "
                                               << " pw  " << true;
        // Without an account file the store answers "-1": no password.
        QTest::newRow("no account") << ""
                                    << "-1" << false;
        // A single blank is enough to enable the button, so the refusal has to come from the
        // comparison itself.
        QTest::newRow("no account, blank") << ""
                                           << " " << false;
    }
    void validate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);

        // The account is stored before the dialog is built because the address label is read right
        // after show(). An empty "stored" skips this and leaves the store without an account.
        if (!stored.isEmpty())
            storeAccount(QStringLiteral("ada@example.edu"), stored);
        ValidatePassword dialog(rig.manager.get());
        dialog.show();
        QCOMPARE(label(dialog, "emailAddressLabel")->text(),
                 stored.isEmpty() ? QString() : QStringLiteral("ada@example.edu"));
        QPushButton *next = okButton(dialog);
        QVERIFY(!next->isEnabled());
        QTest::keyClicks(field(dialog, "passwordLineEdit"), typed);
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);

        // On a mismatch the dialog has not finished, so result() still has its initial value 0,
        // which is the same number as QDialog::Rejected. Only the visibility check tells a refused
        // password from a cancelled dialog.
        QCOMPARE(dialog.isConfirmed(), confirmed);
        QCOMPARE(dialog.isVisible(), !confirmed);
        QCOMPARE(dialog.result(), confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QLabel *warning = label(dialog, "warningLabel");
        QCOMPARE(warning->isVisible(), !confirmed);
        if (confirmed)
            return;
        QCOMPARE(warning->text(), CloudForm::warningImage() + QStringLiteral(" Passwords do not match."));
        // One row is enough for the picture; the other mismatches would write over the same file
        // name.
        if (QTest::currentDataTag() == QLatin1String("case only"))
            saveScreenshot(dialog, QStringLiteral("validatepassword-mismatch"));
        // Typing again hides the warning; emptying the field disables Continue.
        QTest::keyClick(field(dialog, "passwordLineEdit"), Qt::Key_Backspace);
        // The button is not checked at this point, because Backspace leaves different amounts of
        // text: "-1" becomes "-", but the row with a single blank is now empty.
        QVERIFY(!warning->isVisible());
        // clear() changes the text without a key press, so the button has to follow the field's
        // content and not its key events.
        field(dialog, "passwordLineEdit")->clear();
        QVERIFY(!next->isEnabled());
        QVERIFY(!dialog.isConfirmed());
        // The comparison is local: a wrong password must not cause a request to the peer.
        QVERIFY(rig.peer().requests.isEmpty());
    }

    // The correct password is typed but never submitted. isConfirmed() must therefore depend on
    // the button having been pressed, not on what the field holds when the dialog closes.
    void validateCancelled()
    {
        storeAccount(QStringLiteral("ada@example.edu"), QStringLiteral("Secret-pw1"));
        ValidatePassword dialog(rig.manager.get());
        dialog.show();
        QTest::keyClicks(field(dialog, "passwordLineEdit"), QStringLiteral("Secret-pw1"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.isConfirmed());
    }

    // The link opens the forgotten-password dialog over this one.
    void validateForgotLink()
    {
        ValidatePassword dialog(rig.manager.get());
        dialog.show();
        bool opened = false;
        // Queued before the link is activated, because the activation does not return while the
        // second dialog is open. The timer fires inside that dialog's event loop, notes what it
        // finds and rejects the dialog, which lets the activation below return.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *forgot = qobject_cast<ForgotPassword *>(w)) {
                    // Stays false when no such dialog exists, so a link that does nothing fails
                    // the check at the end instead of passing unnoticed.
                    opened = forgot->isVisible() && forgot->parentWidget() == &dialog;
                    forgot->reject();
                }
        });
        // The signal is emitted directly, which avoids having to hit the link's text with the
        // mouse. The argument is arbitrary; the dialog has to open whatever the link's target is.
        emit label(dialog, "hyperLinkLabel")->linkActivated(QStringLiteral("x"));
        QVERIFY(opened);
    }

    // What the field lets through, and when Send is refused before sending.
    void forgotRefusesAnAddress()
    {
        ForgotPassword dialog(rig.manager.get());
        dialog.show();
        QLineEdit *email = field(dialog, "emailLineEdit");
        QPushButton *send = okButton(dialog);
        QVERIFY(!send->isEnabled());
        // Blanks are dropped one by one while the rest is kept: " a b" leaves "ab", so a blank
        // does not stop the letters after it.
        QTest::keyClicks(email, QStringLiteral(" a b"));
        QCOMPARE(email->text(), QStringLiteral("ab"));
        email->clear();
        QVERIFY(!send->isEnabled());
        QTest::keyClicks(email, QStringLiteral("a@b"));
        QVERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);

        QVERIFY(dialog.isVisible());
        QCOMPARE(email->styleSheet(), QStringLiteral("QLineEdit { border: 2px solid red; }"));
        // The focus has moved from the button back to the field, ready for the correction.
        QCOMPARE(dialog.focusWidget(), email);
        QVERIFY(label(dialog, "emailWarningLabel")->isVisible());
        QCOMPARE(label(dialog, "warningLabel")->text(),
                 CloudForm::warningImage() + QStringLiteral(" Please enter a valid email address."));
        QVERIFY(rig.peer().requests.isEmpty());
        saveScreenshot(dialog, QStringLiteral("forgotpassword-refused"));

        // The next try clears the mark.
        QTest::keyClicks(email, QStringLiteral(".c"));
        // Has to exist before the click, since the confirmation box comes up during it and needs
        // an answer before the click can return.
        MessageBoxAnswerer answerer;
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(email->styleSheet().isEmpty());
        QVERIFY(!label(dialog, "emailWarningLabel")->isVisible());
        // Exactly one request after two clicks: the refused one sent nothing.
        QCOMPARE(rig.peer().requestsTo("PUT", resetPath).size(), 1);
    }

    // Whatever the service answers, the same confirmation, then closed.
    void forgotSends_data()
    {
        // Zero doubles as the switch in forgotSends: with it no reply is scripted and the peer
        // answers by itself.
        QTest::addColumn<int>("status"); // 0: the peer's own answer
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("peer") << 0 << QByteArray();
        QTest::newRow("accepted") << 200 << QByteArray("{}");
        // Even a reply that names the missing account must lead to the same confirmation, so the
        // dialog does not reveal whether an address is known.
        QTest::newRow("service error")
            << 500 << QByteArray(R"({"error":{"code":9,"desc":"No such account"}})");
        QTest::newRow("not found") << 404 << QByteArray("gone");
    }
    void forgotSends()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (status)
            rig.peer().script("PUT", resetPath, {status, body, 0, false, false, -1});

        ForgotPassword dialog(rig.manager.get());
        dialog.show();
        QTest::keyClicks(field(dialog, "emailLineEdit"), QStringLiteral("a@b.c"));
        MessageBoxAnswerer answerer;
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);

        const QList<CloudPeerRequest> sent = rig.peer().requestsTo("PUT", resetPath);
        QCOMPARE(sent.size(), 1);
        // The whole object is compared, so a field added to the request beside the address would
        // fail here.
        QCOMPARE(sent.first().json(), QJsonObject({{"email", "a@b.c"}}));
        // Each recorded box is one string whose parts are divided by bars; the last part is empty
        // here. Comparing the whole list also shows that no second box appeared.
        QCOMPARE(answerer.seen,
                 QStringList{QStringLiteral("Forgot Password|") + confirmation + QLatin1Char('|')});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A request that got no answer says so and stays open for another try.
    void forgotWithoutAnswer()
    {
        // Moves the rig to a port where nothing listens, so the request fails without any HTTP
        // status. This differs from the 404 and 500 rows above, which are answers and close the
        // dialog.
        rig.serveFrom(CloudUiRig::closedPort());
        ForgotPassword dialog(rig.manager.get());
        dialog.show();
        QTest::keyClicks(field(dialog, "emailLineEdit"), QStringLiteral("a@b.c"));
        MessageBoxAnswerer answerer;
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);

        // The failure is reported in the dialog's own warning label, not in a message box.
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(dialog.isVisible());
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(label(dialog, "warningLabel")->text(),
                 CloudForm::warningImage() + QLatin1Char(' ') + CloudForm::connectionMessage());
        // A busy cursor set for the request has to be taken off on the failure path as well, or it
        // would stay over the whole application.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        saveScreenshot(dialog, QStringLiteral("forgotpassword-noanswer"));

        // Once the service answers again, the same dialog sends.
        rig.serveFrom(rig.peer().host());
        // Nothing is typed again: the address has to survive the failed attempt. The same answerer
        // covers both clicks, so one entry in "seen" means that only the second brought a
        // confirmation.
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QCOMPARE(rig.peer().requestsTo("PUT", resetPath).size(), 1);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(!dialog.isVisible());
    }
};

// Provides main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddialogs.moc"
