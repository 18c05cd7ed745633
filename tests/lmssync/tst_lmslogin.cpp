// The password and key log-in against the plug-in peer (Moodle's protocol)
// over TLS with the test CA: blank fields, the single sign-on mode, what is
// sent and saved, failures, the course list and the sync dialog's client,
// and the help dialogs behind "What is this?".
#include "lms/moodleintegrator.h"
#include "lmssync/lmslogin.h"
#include "lmssync/lmsloginbb_whatisthis.h"
#include "lmssync/lmslogincanvas_whatisthis.h"
#include "lmssync/lmsloginmoodle_whatisthis.h"
#include "lmssyncfixture.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSslConfiguration>
#include <QtTest>

using namespace lmssynctest;

namespace {

// The expected message box entries and the help dialogs' window titles are both compared with this
// text.
const QString title = QStringLiteral("Learning Management System");

// Looks a field up by its object name, so a field renamed in the dialog must be renamed in these
// tests as well.
QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}
// Found by its standard role and not by its label, so the wording on the button can change freely.
QPushButton *logInButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}
QCheckBox *saveBox(QDialog &dialog)
{
    return dialog.findChild<QCheckBox *>(QStringLiteral("chkSaveCredentials"));
}

} // namespace

// A test writes the set-up files first, then makes the dialog, fills its fields and puts the
// drivers for expected boxes and lists in place before it clicks Log In. The click returns only
// after those inner windows have been handled, so the checks can follow directly.
class TestLmsLogin : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // The dialog is given plain pointers to this object's settings and variables, so it must be
    // gone before the course is. Each test keeps its dialog in a local variable, which ends before
    // cleanup() runs.
    std::unique_ptr<Course> course;
    std::unique_ptr<PluginPeer> peer;

    // The Moodle set-up at the peer, with a shared key when given one.
    void writeSetup(const QByteArray &sharedKey = QByteArray(), bool autoLogin = false, bool hideSave = false)
    {
        // The URL is the running peer's, so this must come after init() has started it. Without a
        // shared key no ssoKey attribute is written, and that is what puts the dialog in password
        // mode.
        QByteArray cms = "Type=\"MOODLE\" URL=\"" + peer->lmsUrl().toUtf8() + "/\"";
        if (!sharedKey.isEmpty())
            // Set-up files hold keys Base64-encoded.
            cms += " ssoKey=\"" + sharedKey.toBase64() + "\"";
        Course::writeWizard(QByteArray("AutoLogin=\"") + (autoLogin ? "True" : "False") +
                                "\" HideShowSavePasswordOption=\"" + (hideSave ? "True" : "False") + "\"",
                            cms);
        Course::writeConfig("ShowCourseID=\"False\"");
    }
    // Course::setup() is read here, so the set-up files must be written before this call. The
    // client stays the caller's and has to outlive the dialog; with null the dialog works without
    // one from outside.
    std::unique_ptr<LMSLogin> makeDialog(LMSIntegrator *client = nullptr, bool store = false)
    {
        auto dialog = std::make_unique<LMSLogin>(course->settings.get(), &course->variables, Course::setup(),
                                                 0, store, client);
        // Shown and not executed, so the test keeps control and clicks for itself. isVisible()
        // then tells whether the log-in closed the dialog.
        dialog->show();
        return dialog;
    }
    // The operations come in the order the peer received them, so a comparison checks the order of
    // the calls as well as their number.
    QStringList operations() const
    {
        QStringList seen;
        for (const PluginRequest &request : peer->requests())
            seen << request.operation;
        return seen;
    }
    // Saved credentials, as the next log-in reads them.
    static QString saved()
    {
        // Reads the set-up again instead of asking the dialog. The parts are user name, password,
        // key and AutoLogin: "teacher||inst key|True" means an empty password and a stored key.
        const AdminWizardConfig setup = Course::setup();
        return setup.UserName + QLatin1Char('|') + setup.Pwd + QLatin1Char('|') + setup.instSSOKey +
               QLatin1Char('|') + Course::autoLoginAttribute();
    }
    // Puts credentials in place as an earlier log-in would have left them. A failing QVERIFY marks
    // the test as failed but returns only from this helper.
    static void saveCredentials(const QString &user, const QString &password, const QString &key)
    {
        // The cast gives the null pointer a type and so settles which constructor is called.
        LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
        QVERIFY(config.setUserName(user, 0));
        QVERIFY(config.setPwd(password, 0));
        QVERIFY(config.setInstSSOKey(key, 0));
        QVERIFY(config.setAutoLogin(true));
    }

private slots:
    // Runs once, before the first init(), because every peer is started with this authority's
    // certificate.
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        // Every client and request trusts the test CA; certificates are still checked.
        ca.trustByDefault();
    }
    // Runs before each data row too, so no row sees the files, requests or stored credentials of
    // another.
    void init()
    {
        course = std::make_unique<Course>();
        peer = std::make_unique<PluginPeer>(PluginPeer::Site::Moodle);
        QVERIFY(peer->start(ca));
        peer->login = QStringLiteral("teacher");
        // The blanks around and inside the password are deliberate data: a dialog that trimmed it
        // would be refused by the peer.
        peer->password = QStringLiteral(" p w ");
        peer->coursesXml =
            "<courses><course id=\"12\" name=\"Biology\"/><course id=\"13\" name=\"Chemistry\"/>"
            "</courses>";
    }
    // QtTest calls this after a failed test as well, so the peer and the course do not stay alive
    // into the next one.
    void cleanup()
    {
        peer.reset();
        course.reset();
    }

    // A row with a shared key tests the key mode, where the password may stay empty and the
    // security key is required instead. Blank includes tabs, as in the first row.
    void blankFieldsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("sharedKey");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("userFocused");
        QTest::newRow("user name") << QByteArray() << " \t "
                                   << "secret"
                                   << ""
                                   << "Username is required and cannot be blank" << true;
        QTest::newRow("password") << QByteArray() << "teacher"
                                  << "   "
                                  << ""
                                  << "Password is required and cannot be blank" << false;
        QTest::newRow("user name, key mode") << QByteArray("shared") << ""
                                             << ""
                                             << "inst"
                                             << "Username is required and cannot be blank" << true;
        QTest::newRow("security key") << QByteArray("shared") << "teacher"
                                      << ""
                                      << "  "
                                      << "SSO Key is required and cannot be blank" << false;
    }
    void blankFieldsAreRefused()
    {
        QFETCH(QByteArray, sharedKey);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(bool, userFocused);
        writeSetup(sharedKey);
        auto dialog = makeDialog();
        field(*dialog, "txtUsername")->setText(user);
        field(*dialog, "txtPassword")->setText(password);
        field(*dialog, "txtSSOkey")->setText(key);
        // Focus starts on the field that is not the user name, so a row expecting the user name to
        // be focused passes only if the refusal moves the focus there.
        QLineEdit *other = sharedKey.isEmpty() ? field(*dialog, "txtPassword") : field(*dialog, "txtSSOkey");
        other->setFocus();
        MessageBoxAnswerer answerer;
        logInButton(*dialog)->click();
        // An entry joins a box's parts with "|". The middle part is empty here and the message
        // stands in the last one.
        QCOMPARE(answerer.seen, QStringList{title + QStringLiteral("||") + message});
        // The fields are checked before anything is sent: the peer has seen no request, and the
        // dialog stays open with its button ready for another try.
        QVERIFY(peer->requests().isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(logInButton(*dialog)->isEnabled());
        QCOMPARE(dialog->focusWidget() == field(*dialog, "txtUsername"), userFocused);
    }

    // Blanks around a password are part of it; names and keys lose theirs.
    void credentialsSentAndSaved_data()
    {
        // savedAfter has the form built by saved(). "|||False" is three empty parts and AutoLogin
        // off, so the credentials stored beforehand must be gone.
        QTest::addColumn<QByteArray>("sharedKey");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("hideSave");
        QTest::addColumn<QString>("savedAfter");
        QTest::newRow("password, ticked") << QByteArray() << true << false << "teacher| p w ||True";
        QTest::newRow("password, unticked") << QByteArray() << false << false << "|||False";
        // The ticked column has no effect here, as the test leaves a hidden box alone. The result
        // equals that of an unticked log-in.
        QTest::newRow("password, option hidden") << QByteArray() << true << true << "|||False";
        // The password part is empty although "old pass" was stored: saving in key mode drops the
        // earlier password, just as saving in password mode drops the earlier key.
        QTest::newRow("key, ticked") << QByteArray("shared key") << true << false << "teacher||inst key|True";
        QTest::newRow("key, unticked") << QByteArray("shared key") << false << false << "|||False";
    }
    void credentialsSentAndSaved()
    {
        QFETCH(QByteArray, sharedKey);
        QFETCH(bool, ticked);
        QFETCH(bool, hideSave);
        QFETCH(QString, savedAfter);
        writeSetup(sharedKey, false, hideSave);
        // Something saved earlier, which a log-in without the tick clears.
        saveCredentials(QStringLiteral("old"), QStringLiteral("old pass"), QStringLiteral("old key"));
        // The peer gets the key as plain text, while writeSetup() encodes the same bytes for the
        // file. A log-in succeeds only if the dialog's side decodes them.
        peer->sharedKey = QString::fromUtf8(sharedKey);
        peer->instructorKey = QStringLiteral("inst key");
        const bool keyMode = !sharedKey.isEmpty();

        auto dialog = makeDialog();
        QCOMPARE(field(*dialog, "txtUsername")->text(), QStringLiteral("old"));
        QCOMPARE(saveBox(*dialog)->isHidden(), hideSave);
        // A visible box starts ticked and a hidden one unticked, so a hidden option never saves by
        // default.
        QCOMPARE(saveBox(*dialog)->isChecked(), !hideSave);
        QCOMPARE(field(*dialog, "txtPassword")->isEnabled(), !keyMode);
        QCOMPARE(field(*dialog, "txtSSOkey")->isHidden(), !keyMode);
        // In key mode the stored password must not show: the field is disabled, empty and explains
        // itself by its placeholder, while the stored key fills its own field.
        if (keyMode) {
            QCOMPARE(field(*dialog, "txtPassword")->text(), QString());
            QCOMPARE(field(*dialog, "txtPassword")->placeholderText(),
                     QStringLiteral("No Password, Single Sign On Enabled."));
            QCOMPARE(field(*dialog, "txtSSOkey")->text(), QStringLiteral("old key"));
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("whatIsThisLabel"))->isVisible());
            field(*dialog, "txtSSOkey")->setText(QStringLiteral("  inst key \t"));
            saveScreenshot(*dialog, QStringLiteral("lmslogin-securitykey"));
        } else {
            QCOMPARE(field(*dialog, "txtPassword")->text(), QStringLiteral("old pass"));
            QCOMPARE(field(*dialog, "txtPassword")->echoMode(), QLineEdit::Password);
            field(*dialog, "txtPassword")->setText(QStringLiteral(" p w "));
            // Just one of the password rows meets this condition, so the picture is taken once and
            // not overwritten by the others.
            if (ticked && !hideSave)
                saveScreenshot(*dialog, QStringLiteral("lmslogin-password"));
        }
        field(*dialog, "txtUsername")->setText(QStringLiteral("  teacher "));
        if (!hideSave)
            saveBox(*dialog)->setChecked(ticked);

        // The course list opens inside the click and blocks it, so its driver must exist
        // beforehand. Choosing 13, the second course, shows that the choice counts and not merely
        // the first entry.
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("13")));
        MessageBoxAnswerer answerer;
        logInButton(*dialog)->click();
        // Checked ahead of the boxes and the list, so that a refusal by the peer is reported with
        // its reason before its consequences.
        for (const PluginRequest &request : peer->requests())
            QCOMPARE(request.refusal, QString());
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(list.count, 1);
        QVERIFY(!dialog->isVisible());

        QCOMPARE(operations(), (QStringList{"authenticate", "courses"}));
        for (const PluginRequest &request : peer->requests()) {
            QCOMPARE(request.refusal, QString());
            QCOMPARE(request.field("_login"), QStringLiteral("teacher"));
            // Both modes use the same request field: it holds the instructor's key without its
            // outer blanks in key mode, and the password with its blanks otherwise.
            QCOMPARE(request.field("_password"),
                     keyMode ? QStringLiteral("inst key") : QStringLiteral(" p w "));
            // The typed-over password of the set-up never travels in key mode.
            QVERIFY(!request.body.contains("old"));
        }
        QCOMPARE(saved(), savedAfter);
        QString courseMap, sectionMap;
        QVERIFY(dialog->getSelectedCourse(courseMap, sectionMap));
        // A chosen course is passed on as id and name joined by "|". The section part stays empty.
        QCOMPARE(courseMap, QStringLiteral("13|Chemistry"));
        QCOMPARE(sectionMap, QString());
    }

    // A credential store that keeps nothing: the log-in goes on, a box says
    // why nothing was saved, and AutoLogin stays off.
    void failedSaveIsTold()
    {
        writeSetup();
        // Set before the dialog is made, so that every attempt to store the credentials fails
        // during this log-in.
        course->store.failing = true;
        auto dialog = makeDialog();
        field(*dialog, "txtUsername")->setText(QStringLiteral("teacher"));
        field(*dialog, "txtPassword")->setText(QStringLiteral(" p w "));
        saveBox(*dialog)->setChecked(true);
        QStringList told;
        // The box is driven by hand so that its title, text and informative text can be recorded
        // and a picture taken. Accepting it lets the blocked log-in go on to the course list.
        DialogDriver<QMessageBox> box([&told](QMessageBox *shown) {
            told << shown->windowTitle() + QLatin1Char('|') + shown->text() + QLatin1Char('|') +
                        shown->informativeText();
            saveScreenshot(*shown, QStringLiteral("lmslogin-credentials-not-saved"));
            shown->accept();
        });
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("13")));
        logInButton(*dialog)->click();
        QCOMPARE(told, QStringList{QStringLiteral(
                           "Learning Management System|Your credentials were not saved.|The system's "
                           "credential store (keyring) could not keep them. You will be asked to log in "
                           "again next time.")});
        QCOMPARE(list.count, 1);
        QCOMPARE(Course::autoLoginAttribute(), QStringLiteral("False"));
        QCOMPARE(saved(), QStringLiteral("|||False"));
    }

    // The client's own text; nothing saved or cleared, Log In again.
    void failedLogInChangesNothing_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("no answer") << false;
    }
    void failedLogInChangesNothing()
    {
        QFETCH(bool, refused);
        writeSetup();
        saveCredentials(QStringLiteral("old"), QStringLiteral("old pass"), QString());
        // With its server closed the peer accepts no connection, so even the first request gets no
        // answer and none is recorded.
        if (!refused)
            peer->server().close();
        auto dialog = makeDialog();
        field(*dialog, "txtUsername")->setText(QStringLiteral("teacher"));
        field(*dialog, "txtPassword")->setText(QStringLiteral("wrong"));
        // Unticked on purpose: a successful log-in without the tick clears what was saved, so the
        // old credentials surviving below shows that clearing waits for success.
        saveBox(*dialog)->setChecked(false);
        MessageBoxAnswerer answerer;
        logInButton(*dialog)->click();
        QCOMPARE(answerer.seen.size(), 1);
        const QString expected = refused ? QString() : MoodleIntegrator::notRespondingText;
        // Section 1 is the box's text. For a refusal it only has to be non-blank, as the wording
        // is the client's; for a peer that does not answer the whole entry is compared.
        QVERIFY(!answerer.seen.first().section(QLatin1Char('|'), 1, 1).trimmed().isEmpty());
        if (!refused)
            QCOMPARE(answerer.seen.first(), QStringLiteral("|") + expected + QStringLiteral("|"));
        QCOMPARE(operations(), refused ? QStringList{"authenticate"} : QStringList());
        QCOMPARE(saved(), QStringLiteral("old|old pass||True"));
        QVERIFY(dialog->isVisible());
        QVERIFY(logInButton(*dialog)->isEnabled());
    }

    // The log-in itself succeeds and the courses are requested, but with none to offer neither the
    // list nor a box opens. The driver is there to count: it must stay at 0, and no course may be
    // reported as selected.
    void emptyCourseListKeepsTheDialogOpen()
    {
        writeSetup();
        peer->coursesXml = "<courses/>";
        auto dialog = makeDialog();
        field(*dialog, "txtUsername")->setText(QStringLiteral("teacher"));
        field(*dialog, "txtPassword")->setText(QStringLiteral(" p w "));
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        MessageBoxAnswerer answerer;
        logInButton(*dialog)->click();
        QCOMPARE(operations(), (QStringList{"authenticate", "courses"}));
        QCOMPARE(list.count, 0);
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(logInButton(*dialog)->isEnabled());
        QString courseMap, sectionMap;
        QVERIFY(!dialog->getSelectedCourse(courseMap, sectionMap));
    }

    void listOutcomesReachTheCaller_data()
    {
        QTest::addColumn<bool>("logOut");
        QTest::newRow("Log Out") << true;
        QTest::newRow("Cancel") << false;
    }
    void listOutcomesReachTheCaller()
    {
        QFETCH(bool, logOut);
        writeSetup();
        auto dialog = makeDialog(nullptr, true);
        field(*dialog, "txtUsername")->setText(QStringLiteral("teacher"));
        field(*dialog, "txtPassword")->setText(QStringLiteral(" p w "));
        // Each way out is taken with the list's own button. Both close the log-in dialog too, and
        // the caller tells them apart by the flags loggedOut and cancelled, of which exactly one
        // is set.
        DialogDriver<LMSSelectCourse> list([logOut](LMSSelectCourse *shown) {
            if (logOut)
                shown->findChild<QPushButton *>(QStringLiteral("logOut"))->click();
            else
                shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        logInButton(*dialog)->click();
        QCOMPARE(list.count, 1);
        QCOMPARE(dialog->loggedOut, logOut);
        QCOMPARE(dialog->cancelled, !logOut);
        QVERIFY(!dialog->isVisible());
        // The dialog was made with store set to true, yet leaving the list without a choice writes
        // no course to the settings.
        QCOMPARE(course->settings->getSelectedCourseMapForLms(), QString());
    }

    // The sync dialog's own client gets the stored course and the credentials.
    void givenClientTakesTheStoredCourse_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("course listed") << "12|Biology"
                                       << "12" << QStringList();
        // An id without a name is not enough: the client gets nothing, even though course 12 is in
        // the peer's list, and no box appears.
        QTest::newRow("no stored name") << "12|"
                                        << "" << QStringList();
        // Course 99 is not among the peer's 12 and 13. This is the one row that tells the user, in
        // a box with an empty title.
        QTest::newRow("course gone")
            << "99|Gone"
            << "" << QStringList{"|Course not found in LMS|Previously selected course was not found in LMS"};
    }
    void givenClientTakesTheStoredCourse()
    {
        QFETCH(QString, stored);
        QFETCH(QString, courseId);
        QFETCH(QStringList, boxes);
        writeSetup();
        course->settings->setSelectedCourseMapForLms(stored);
        // Declared before the dialog that borrows it, so it is destroyed after the dialog.
        MoodleIntegrator client(nullptr, Course::setup(), 0);
        auto dialog = makeDialog(&client, true);
        field(*dialog, "txtUsername")->setText(QStringLiteral(" teacher"));
        field(*dialog, "txtPassword")->setText(QStringLiteral(" p w "));
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        MessageBoxAnswerer answerer;
        logInButton(*dialog)->click();
        // A stored course takes the place of the choice, so the list stays closed in all three
        // rows.
        QCOMPARE(list.count, 0);
        QCOMPARE(answerer.seen, boxes);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(client.courseId, courseId);
        // The client's fields are set together or not at all: a missing course leaves user name,
        // password, URL and path empty as well, although the log-in was accepted.
        const bool filled = !courseId.isEmpty();
        QCOMPARE(client.userName, filled ? QStringLiteral("teacher") : QString());
        QCOMPARE(client.password, filled ? QStringLiteral(" p w ") : QString());
        QCOMPARE(client.lmsUrl, filled ? Course::setup().URL : QString());
        QCOMPARE(client.currentCoursePath, filled ? course->path : QString());
        QString courseMap, sectionMap;
        // The course went straight into the given client, so the dialog reports no selection of
        // its own, even when the course was found.
        QVERIFY(!dialog->getSelectedCourse(courseMap, sectionMap));
    }

    // An empty helpClass means that the link opens nothing for that type.
    void helpOpensByType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("helpClass");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("BB") << QByteArray("BB") << QByteArray("LmsLoginBB_WhatIsThis")
                            << ":/new/bb/resources/images/Bb_SSOkey.png" << QSize(120, 84);
        // The blanks and small letters show that the type is matched after trimming and without
        // regard to case.
        QTest::newRow("MOODLE") << QByteArray(" moodle ") << QByteArray("LmsLoginMoodle_WhatIsThis")
                                << ":/new/Moodle/resources/images/ballotixmoodle.png" << QSize(180, 84);
        // Sakai's help is the class with Canvas in its name, while the CANVAS row itself opens no
        // help. The picture tells which text is meant.
        QTest::newRow("SAKAI") << QByteArray("SAKAI") << QByteArray("LmsLoginCanvas_WhatIsThis")
                               << ":/new/Sakai/resources/images/sakai_sso_link.png" << QSize(378, 64);
        QTest::newRow("CANVAS") << QByteArray("CANVAS") << QByteArray() << QString() << QSize();
        QTest::newRow("D2L") << QByteArray("D2L") << QByteArray() << QString() << QSize();
    }
    void helpOpensByType()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, helpClass);
        QFETCH(QString, picture);
        QFETCH(QSize, pictureSize);
        // Written directly because writeSetup() knows only the Moodle type. No peer is needed,
        // since nothing is logged in.
        Course::writeWizard("AutoLogin=\"False\"", "Type=\"" + type +
                                                       "\" URL=\"https://lms.example/\" ssoKey=\"" +
                                                       QByteArray("key").toBase64() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        auto dialog = makeDialog();
        auto *link = dialog->findChild<QLabel *>(QStringLiteral("whatIsThisLabel"));
        // With external links off, QLabel emits linkActivated instead of handing the address to
        // the desktop, and the dialog can open its own help.
        QCOMPARE(link->openExternalLinks(), false);
        QVERIFY(link->text().contains(QStringLiteral("What is this?")));

        QStringList opened;
        QSize shownPicture;
        QString heading;
        DialogDriver<QDialog> help(
            [&](QDialog *shown) {
                opened << QString::fromLatin1(shown->metaObject()->className());
                QVERIFY(shown->isModal());
                QCOMPARE(shown->parentWidget(), dialog.get());
                QCOMPARE(shown->windowTitle(), title);
                QVERIFY(shown->width() >= 543 && shown->height() >= 396);
                // Equal minimum and maximum sizes mean that the window cannot be resized.
                QCOMPARE(shown->minimumSize(), shown->maximumSize());
                auto *image = shown->findChild<QLabel *>(QStringLiteral("lblBBImage"));
                // The picture's size is copied out here because the help dialog is closed, and
                // then deleted, before the comparisons below run.
                shownPicture = image->pixmap(Qt::ReturnByValue).size();
                heading = shown->findChild<QLabel *>(QStringLiteral("label"))->text();
                saveScreenshot(*shown,
                               QStringLiteral("help-") + QString::fromLatin1(type.trimmed().toLower()));
                shown->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
            },
            dialog.get());
        // Emitting the signal stands in for a mouse click on the link. The help is modal, so its
        // driver has read and closed it by the time this returns.
        emit link->linkActivated(QStringLiteral("help:ssokey"));
        QCOMPARE(opened, helpClass.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(helpClass)});
        if (helpClass.isEmpty())
            return;
        QCOMPARE(shownPicture, pictureSize);
        // Loads the resource separately: a missing picture would give a null pixmap of size 0 by
        // 0, and equal sizes show that the label holds it unscaled.
        QCOMPARE(QPixmap(picture).size(), pictureSize);
        QVERIFY(heading.contains(QStringLiteral("How to find your Single Sign-On security key")));
        // Deleted once closed.
        QVERIFY(dialog->findChildren<QDialog *>().isEmpty());
    }
};

// Supplies the main function with the QApplication that the widgets need before the first one is
// made.
QTEST_MAIN(TestLmsLogin)
#include "tst_lmslogin.moc"
