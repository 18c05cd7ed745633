// The edit-account dialog against the cloud peer (TLS, test CA) through the
// Controller: what it opens with, when Save is offered, the requests a save
// sends in their order, and what a failure in the middle leaves stored.
#include "cloudsourcerig.h"
#include "cloudui/canadianprivacypolicy.h"
#include "cloudui/cloudform.h"
#include "cloudui/editinstructoraccount.h"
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
#include <QtTest>

using namespace cloudtest;

namespace {

// The account that each test starts from. Tests change the peer's copy of it, so init() writes
// these values back before it signs in again.
const QString email = QStringLiteral("ada@example.edu");
const QString password = QStringLiteral("Pw-ada-123");
// The institution id in the profile that init() scripts. save() expects the same id in the update,
// which shows that an untouched institution goes back as it came.
const QString lakeside = QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
// The profile is read with GET from this path and written with PUT to updatePath, which differs in
// its version part, so a reply scripted for one does not answer the other.
const QString profilePath = QStringLiteral("/sarvon/v4/profile");
const QString updatePath = QStringLiteral("/sarvon/v3/profile");
const QString passwordPath = QStringLiteral("/sarvon/v1/password");
const QString loginPath = QStringLiteral("/sarvon/v1/account/login");

// Looks a line edit up by object name at any depth below the dialog. findChild() gives null for an
// unknown name and the callers use the result at once, so a renamed widget crashes the test
// instead of failing a comparison.
QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}
QComboBox *disciplines(QDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("disciplineComboBox"));
}
// Save is the standard Ok button of the dialog's button box, so it is found by role and not by its
// text or object name.
QPushButton *saveButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}
// The label's raw text, with its markup and escapes, so compare it with the result of shown() and
// not with a plain message.
QString warning(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("warningLabel"))->text();
}
// Builds the text the warning label should hold: the image markup, one space, then the message
// escaped for HTML. Without the escaping, a message with a quote or an ampersand would not match.
QString shown(const QString &message)
{
    return CloudForm::warningImage() + QLatin1Char(' ') + message.toHtmlEscaped();
}
// Gives the top-level keys in the order they were sent. The parsed object cannot tell this, since
// QJsonObject hands its keys out sorted, so each key's byte offset in the raw body is looked up.
// For {"b":1,"a":2} the offsets are 1 and 7, and the result is b, a.
QStringList keysInBody(const QByteArray &body)
{
    QList<QPair<int, QString>> found;
    // The search text ends in a quote and a colon, so this relies on compact JSON. With a space
    // before the colon the offset would be -1 and the key would sort to the front.
    for (const QString &key : QJsonDocument::fromJson(body).object().keys())
        found << qMakePair(body.indexOf('"' + key.toUtf8() + "\":"), key);
    // Pairs compare by their first member, the offset, and by the key only where offsets are
    // equal.
    std::sort(found.begin(), found.end());
    QStringList keys;
    for (const auto &k : found)
        keys << k.second;
    return keys;
}

} // namespace

// One rig serves all the tests, so what a test changes at the peer lasts until init() undoes it.
// The tests read their results right after a click or a key, without waiting, and so rely on the
// dialog finishing its requests before the event returns.
class TestEditAccount : public QObject
{
    Q_OBJECT

    CloudUiRig rig;

    // Opens the dialog on the rig's settings and manager. Replies for the profile read must be
    // scripted before this call, because the tests look at the filled form as soon as it returns.
    // The caller owns the dialog, which goes away at the end of the test, before the rig.
    std::unique_ptr<EditInstructorAccount> makeDialog()
    {
        auto dialog = std::make_unique<EditInstructorAccount>(rig.settings.get(), rig.manager.get());
        dialog->show();
        return dialog;
    }
    // Scripts the answer to the profile read. failedProfileRead() calls it again to put an error
    // in place of the profile from init().
    void profile(const QByteArray &body, int status = 200)
    {
        rig.peer().script("GET", profilePath, {status, body, 0, false, false, -1});
    }
    // Reads the store's entry itself and not the dialog's field, so the tests see what was really
    // stored.
    QString storedPassword() const { return rig.store->entries.value(NimbConfigManager::credentialKey()); }

private slots:
    // The account is added once for the whole run. init() then edits this first entry instead of
    // adding another.
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        rig.setUp();
        rig.peer().addAccount(email, password, QStringLiteral("Ada"), QStringLiteral("Byron"));
    }
    // Puts peer, store and profile back to a known state. The account must be restored before
    // signIn(): save() leaves another e-mail and profileFailsAfterPasswordChange() another
    // password at the peer, and signing in with the old values would then be refused.
    void init()
    {
        rig.reset();
        rig.peer().accounts.first().password = password;
        rig.peer().accounts.first().email = email;
        rig.peer().accounts.first().firstName = QStringLiteral("Ada");
        rig.peer().accounts.first().lastName = QStringLiteral("Byron");
        rig.signIn(email, password);
        // This body has no last name, yet opening() expects "Byron" in the form, so that field
        // must be filled from what signing in stored.
        profile(
            R"({"institutionId":"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d","institutionName":"Lakeside University",)"
            R"("discipline":"Physics","firstName":"Ada"})");
        // Cleared last, so that the requests counted by a test do not include those of signing in.
        rig.peer().requests.clear();
    }

    // The profile and the store fill the form; Save waits for an edit.
    void opening()
    {
        auto dialog = makeDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit your Ballotix account"));
        QCOMPARE(field(*dialog, "institutionLineEdit")->text(), QStringLiteral("Lakeside University"));
        QCOMPARE(disciplines(*dialog)->currentText(), QStringLiteral("Physics"));
        QCOMPARE(field(*dialog, "firstNameLineEdit")->text(), QStringLiteral("Ada"));
        QCOMPARE(field(*dialog, "lastNameLineEdit")->text(), QStringLiteral("Byron"));
        QCOMPARE(field(*dialog, "emailLineEdit")->text(), email);
        // The current password is filled in from the store, so a user who changes just a name need
        // not type it.
        QCOMPARE(field(*dialog, "oldPasswordLineEdit")->text(), password);
        QVERIFY(!saveButton(*dialog)->isEnabled());
        // A key press counts as the user's edit: QLineEdit emits textEdited for typing but not for
        // setText(). Here it turns "Byron" into "Byro".
        QTest::keyClick(field(*dialog, "lastNameLineEdit"), Qt::Key_Backspace);
        QVERIFY(saveButton(*dialog)->isEnabled());
        // A seven-character new password is no password yet.
        QTest::keyClicks(field(*dialog, "passwordLineEdit"), QStringLiteral("Abcde1x"));
        QVERIFY(!saveButton(*dialog)->isEnabled());
        QTest::keyClicks(field(*dialog, "passwordLineEdit"), QStringLiteral("y"));
        // The eighth character is enough for Save to be offered, although the confirmation field
        // is still empty at this point.
        QVERIFY(saveButton(*dialog)->isEnabled());
        // Opening and editing alone must not write anything to the cloud.
        QVERIFY(rig.peer().requestsTo("PUT").isEmpty());
    }

    // A profile read answered with status 500 leaves the institution empty and the discipline at
    // its first entry. The dialog still opens, but an edit elsewhere does not enable Save until
    // the institution has some text.
    void failedProfileRead()
    {
        profile(R"({"error":{"code":5,"desc":"down"}})", 500);
        auto dialog = makeDialog();
        QCOMPARE(field(*dialog, "institutionLineEdit")->text(), QString());
        QCOMPARE(disciplines(*dialog)->currentText(), QStringLiteral("Select a Discipline"));
        QTest::keyClick(field(*dialog, "lastNameLineEdit"), Qt::Key_Backspace);
        QVERIFY(!saveButton(*dialog)->isEnabled());
        QTest::keyClicks(field(*dialog, "institutionLineEdit"), QStringLiteral("Lak"));
        QVERIFY(saveButton(*dialog)->isEnabled());
    }

    // What a save sends, in order, and what it stores.
    void save_data()
    {
        QTest::addColumn<QString>("newEmail");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<int>("discipline");   // index; 0 "Select a Discipline"
        QTest::addColumn<QStringList>("sent"); // "password", "profile", "login"
        // An empty new password means no password request. The log-in still follows, because the
        // address it uses has changed.
        QTest::newRow("e-mail only") << "ada.b@example.edu"
                                     << "" << 4 << QStringList{"profile", "login"};
        // The password change goes first, since the two later requests already carry the new
        // password as the current one.
        QTest::newRow("new password")
            << email << "Newer-pw-7" << 4 << QStringList{"password", "profile", "login"};
        // Index 0 is the prompt and not a discipline, so the update must carry an empty text for
        // it.
        QTest::newRow("no discipline") << email << "" << 0 << QStringList{"profile", "login"};
    }
    void save()
    {
        QFETCH(QString, newEmail);
        QFETCH(QString, newPassword);
        QFETCH(int, discipline);
        QFETCH(QStringList, sent);
        // The log-in after the save uses the new address, so the peer's account has to bear it by
        // then.
        rig.peer().accounts.first().email = newEmail;

        // Starts before the dialog is made, so that the log check at the end covers opening the
        // form as well as saving it.
        LogCapture log;
        auto dialog = makeDialog();
        field(*dialog, "emailLineEdit")->setText(newEmail);
        disciplines(*dialog)->setCurrentIndex(discipline);
        // With an empty new password these calls type nothing and both fields stay untouched.
        QTest::keyClicks(field(*dialog, "passwordLineEdit"), newPassword);
        QTest::keyClicks(field(*dialog, "confirmPasswordLineEdit"), newPassword);
        // Moves the cursor behind the last letter, so that the typed "e" makes "Byrone" wherever
        // the cursor stood.
        QTest::keyClick(field(*dialog, "lastNameLineEdit"), Qt::Key_End);
        QTest::keyClicks(field(*dialog, "lastNameLineEdit"), QStringLiteral("e"));
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);

        QVERIFY2(dialog->isSaved(), qPrintable(warning(*dialog)));
        QVERIFY(!dialog->isVisible());
        QStringList seen;
        // Turns paths into the short words of the "sent" column. An unexpected path is kept as it
        // is, so a failed comparison shows which request was surplus.
        for (const CloudPeerRequest &r : rig.peer().requestsTo("PUT"))
            seen << (r.path == passwordPath ? "password"
                     : r.path == updatePath ? "profile"
                     : r.path == loginPath  ? "login"
                                            : r.path);
        QCOMPARE(seen, sent);
        // No search, no privacy text: the profile's institution went as it was.
        QVERIFY(rig.peer().requestsTo("POST").isEmpty());
        QVERIFY(rig.source->privacyAsked.isEmpty());

        const CloudPeerRequest update = rig.peer().requestsTo("PUT", updatePath).first();
        // The order is checked on the raw bytes, since the parsed object below would look the same
        // in any order.
        QCOMPARE(keysInBody(update.body), (QStringList{"confirm", "discipline", "email", "firstName",
                                                       "institutionId", "lastName", "new", "old"}));
        const QJsonObject body = update.json();
        QCOMPARE(body.value("institutionId").toString(), lakeside);
        QCOMPARE(body.value("email").toString(), newEmail);
        QCOMPARE(body.value("lastName").toString(), QStringLiteral("Byrone"));
        // The rows use index 0 or 4, and entry 4 is "Physics".
        QCOMPARE(body.value("discipline").toString(), discipline ? QStringLiteral("Physics") : QString());
        // Empty even in the row with a new password: that change has its own request, and the
        // profile update must not ask for it twice.
        QCOMPARE(body.value("new").toString(), QString());
        QCOMPARE(body.value("confirm").toString(), QString());
        // The password in force once any change has gone through. In the "new password" row the
        // change sends Pw-ada-123 as "old", and the profile update after it sends Newer-pw-7.
        const QString current = newPassword.isEmpty() ? password : newPassword;
        QCOMPARE(body.value("old").toString(), current);
        if (!newPassword.isEmpty()) {
            const QJsonObject change = rig.peer().requestsTo("PUT", passwordPath).first().json();
            // Compares the whole object, so a surplus member fails as well as a wrong value.
            QCOMPARE(change,
                     QJsonObject({{"old", password}, {"new", newPassword}, {"confirm", newPassword}}));
        }
        const QJsonObject login = rig.peer().requestsTo("PUT", loginPath).first().json();
        QCOMPARE(login.value("email").toString(), newEmail);
        QCOMPARE(login.value("password").toString(), current);
        QCOMPARE(storedPassword(), current);
        // Neither address and neither password may show up in the log. An empty new password is
        // replaced by the current one, because every string contains the empty string and the
        // check would fail on any line.
        for (const QString &line : log.lines())
            for (const QString &secret :
                 {email, newEmail, password, newPassword.isEmpty() ? password : newPassword})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    // A good password change, then a refused profile update: the store has
    // the new password at once, and the retry sends the profile only.
    void profileFailsAfterPasswordChange()
    {
        // The final 1 limits the refusal to one request, so the second click further down gets a
        // normal answer.
        rig.peer().script("PUT", updatePath,
                          {500, R"({"error":{"code":1,"desc":"busy"}})", 0, false, false, 1});
        auto dialog = makeDialog();
        QTest::keyClicks(field(*dialog, "passwordLineEdit"), QStringLiteral("Newer-pw-7"));
        QTest::keyClicks(field(*dialog, "confirmPasswordLineEdit"), QStringLiteral("Newer-pw-7"));
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);

        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaved());
        QCOMPARE(warning(*dialog), shown(CloudForm::connectionMessage()));
        QCOMPARE(storedPassword(), QStringLiteral("Newer-pw-7"));
        QCOMPARE(rig.peer().accounts.first().password, QStringLiteral("Newer-pw-7"));
        // The form has to follow the store: the old password would be refused on a retry, and a
        // new password left in its field would ask for a second change.
        QCOMPARE(field(*dialog, "oldPasswordLineEdit")->text(), QStringLiteral("Newer-pw-7"));
        QVERIFY(field(*dialog, "passwordLineEdit")->text().isEmpty());
        QVERIFY(saveButton(*dialog)->isEnabled());
        saveScreenshot(*dialog, QStringLiteral("editaccount-error"));

        // Drops the first attempt's requests, so the counts below are those of the retry alone.
        rig.peer().requests.clear();
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);
        QVERIFY2(dialog->isSaved(), qPrintable(warning(*dialog)));
        QCOMPARE(rig.peer().requestsTo("PUT", passwordPath).size(), 0);
        QCOMPARE(rig.peer().requestsTo("PUT", updatePath).size(), 1);
        QCOMPARE(rig.peer().requestsTo("PUT", loginPath).first().json().value("password").toString(),
                 QStringLiteral("Newer-pw-7"));
    }

    // A log-in answered without an account signs nobody in: the dialog
    // stays open and the store keeps what it had.
    void loginWithoutAccount()
    {
        // Keeps the settings file's bytes from before the dialog opens, to compare them with the
        // file after the failed log-in.
        QFile file(NimbConfigManager::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // The status is 200, so the dialog must judge this reply by its content and not by its
        // status.
        rig.peer().script(
            "PUT", loginPath,
            {200, R"({"userid":12345,"seckey":["x"],"email":"other@example.edu"})", 0, false, false, -1});
        auto dialog = makeDialog();
        QTest::keyClick(field(*dialog, "lastNameLineEdit"), Qt::Key_End);
        QTest::keyClicks(field(*dialog, "lastNameLineEdit"), QStringLiteral("e"));
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);

        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaved());
        QCOMPARE(warning(*dialog), shown(CloudForm::accountNotFoundMessage()));
        QVERIFY(saveButton(*dialog)->isEnabled());
        // One log-in request shows that the dialog does not try again by itself.
        QCOMPARE(rig.peer().requestsTo("PUT", loginPath).size(), 1);
        QCOMPARE(storedPassword(), password);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Refusals before sending, and the texts of refusing replies.
    void refused_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("institution");    // empty: untouched
        QTest::addColumn<QByteArray>("updateReply"); // with status 422
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("puts");
        // Differs from the stored password just in its first letter. The comparison heeds case and
        // happens before sending, hence no PUT.
        QTest::newRow("current password, case only") << "pw-ada-123"
                                                     << "" << QByteArray() << "Password not recognized." << 0;
        // With messages for both "email" and "old", the label shows the one for "old".
        QTest::newRow("reply names two fields")
            << password << "" << QByteArray(R"({"email":"E","old":"O"})") << "O" << 1;
        // An error object is not a message for a field, so its "Nope" is not shown and the general
        // connection text stands in.
        QTest::newRow("reply with an error object")
            << password << "" << QByteArray(R"({"error":{"code":4,"desc":"Nope"}})")
            << CloudForm::connectionMessage() << 1;
        // The client sends no null id: the privacy text cannot be read.
        QTest::newRow("unknown institution")
            << password << "Nowhere Academy" << QByteArray() << CloudForm::connectionMessage() << 0;
    }
    void refused()
    {
        QFETCH(QString, current);
        QFETCH(QString, institution);
        QFETCH(QByteArray, updateReply);
        QFETCH(QString, message);
        QFETCH(int, puts);
        // Rows without a reply expect no PUT at all, so nothing is scripted for them.
        if (!updateReply.isEmpty())
            rig.peer().script("PUT", updatePath, {422, updateReply, 0, false, false, -1});
        auto dialog = makeDialog();
        // The key press marks the form as edited, which enables Save even in the rows where
        // setText() then puts the same password back.
        QTest::keyClick(field(*dialog, "oldPasswordLineEdit"), Qt::Key_Backspace);
        field(*dialog, "oldPasswordLineEdit")->setText(current);
        if (!institution.isEmpty()) {
            field(*dialog, "institutionLineEdit")->clear();
            // The first three letters are typed, as a user would to start a search. The full name
            // is then set in one step.
            QTest::keyClicks(field(*dialog, "institutionLineEdit"), institution.left(3));
            field(*dialog, "institutionLineEdit")->setText(institution);
        }
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaved());
        QCOMPARE(warning(*dialog), shown(message));
        QCOMPARE(rig.peer().requestsTo("PUT").size(), puts);
        // Just this row blames a field of the form, so the red border and the label beside it are
        // checked here alone.
        if (QTest::currentDataTag() == QLatin1String("current password, case only")) {
            QCOMPARE(field(*dialog, "oldPasswordLineEdit")->styleSheet(),
                     QStringLiteral("QLineEdit { border: 2px solid red; }"));
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("oldPasswordWarningLabel"))->isVisible());
        }
        if (!institution.isEmpty())
            QCOMPARE(rig.source->privacyAsked,
                     QStringList{QStringLiteral("00000000-0000-0000-0000-000000000000")});
    }

    // A chosen institution with terms of its own needs them accepted.
    void privacyTerms()
    {
        auto dialog = makeDialog();
        field(*dialog, "institutionLineEdit")->clear();
        QTest::keyClicks(field(*dialog, "institutionLineEdit"), QStringLiteral("Nor"));
        field(*dialog, "institutionLineEdit")->setText(QStringLiteral("Northfield Technical Institute"));
        QString title;
        // Must be arranged before the click, because the terms dialog opens and is answered while
        // the click is still being handled. That is also when title is filled.
        answerPrivacyDialog(this, true, &title);
        QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Accept additional terms to edit your Ballotix account"));
        QVERIFY2(dialog->isSaved(), qPrintable(warning(*dialog)));
        // The id sent belongs to the newly chosen institution and no longer to the one in the
        // profile.
        QCOMPARE(rig.peer().requestsTo("PUT", updatePath).first().json().value("institutionId").toString(),
                 QStringLiteral("0b9e8d7c-6a5f-4e3d-8c2b-1a0f9e8d7c6b"));
    }

    // Save while a search waits for its answer does nothing.
    void saveDuringSearch()
    {
        auto dialog = makeDialog();
        QTest::keyClick(field(*dialog, "lastNameLineEdit"), Qt::Key_Backspace);
        // The reply is held back until releaseHeld() is called, which keeps the search waiting
        // while Save is tried.
        rig.peer().script("POST", QStringLiteral("/sarvon/v1/search"),
                          {200, R"({"institutions":[]})", 0, false, true, 1});
        // A marker text, so that an empty reply proves saveButtonClicked() ran and is not just the
        // starting value.
        QString reply = QStringLiteral("not called");
        // Runs once the peer has the search request. The zero timer puts the call off until the
        // event loop turns again, outside the peer's own handler. The held reply is released after
        // the save attempt, since the search would be over if it came first.
        connect(&rig.peer(), &CloudPeer::requestHandled, this, [&] {
            QTimer::singleShot(0, this, [&] {
                reply = dialog->saveButtonClicked();
                rig.peer().server.releaseHeld();
            });
        });
        QTest::keyClicks(field(*dialog, "institutionLineEdit"), QStringLiteral("x"));
        // The lambda refers to this function's locals, while peer and test object outlive them.
        // Left connected, it would reach dead variables at the next request in a later test.
        disconnect(&rig.peer(), &CloudPeer::requestHandled, this, nullptr);
        QCOMPARE(reply, QString());
        // The typed letter caused one search, and the refused save added none.
        QCOMPARE(rig.peer().requestsTo("POST").size(), 1);
        QVERIFY(rig.peer().requestsTo("PUT").isEmpty());
        QVERIFY(!dialog->isSaved());
    }
};

QTEST_MAIN(TestEditAccount)
#include "tst_editaccount.moc"
