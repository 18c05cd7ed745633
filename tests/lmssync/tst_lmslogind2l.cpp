// The Brightspace log-in dialog against the D2L peer over TLS with the test
// CA, the user's browser played by the test browser: the saved user id and
// key follow the tick, and a failed log-in gives Log In back.
#include "lmssync/lmslogind2l.h"
#include "lmssyncfixture.h"
#include "support/d2lpeer.h"
#include "support/messageboxanswerer.h"
#include "support/testbrowser.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace lmssynctest;

namespace {

// Builds one enrolment that is open and active. The code is the first three letters of the name,
// so "Biology" gets "Bio"; a shorter name is used whole.
QJsonObject offering(int id, const QString &name)
{
    return QJsonObject{{"Access", QJsonObject{{"CanAccess", true}, {"IsActive", true}}},
                       {"OrgUnit", QJsonObject{{"Id", id},
                                               {"Name", name},
                                               {"Code", name.left(3)},
                                               {"Type", QJsonObject{{"Code", "Course Offering"}}}}}};
}

} // namespace

// The click on Log In returns only when the log-in has ended, because the dialog waits in an event
// loop of its own. Whatever must act during it (browser, list driver, message box answerer, timer)
// is therefore created before the click, and results are compared right after it. The call-back
// port 9080 is fixed, so these tests cannot share a machine with another user of that port at the
// same time.
class TestLmsLoginD2L : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<Course> course;
    // Must be started before writeSetup(), which takes the address, application id and application
    // key from it.
    std::unique_ptr<D2LPeer> peer;

    // setCaCertificates() replaces the list, so the test browser accepts certificates under the
    // test CA and no public ones.
    QSslConfiguration trustingTestCa() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        return tls;
    }
    // The application id and key are written in Base64. Without an id the attribute is still
    // there, but empty.
    void writeSetup(bool autoLogin, bool hideSave = false, bool withAppId = true)
    {
        Course::writeWizard(QByteArray("AutoLogin=\"") + (autoLogin ? "True" : "False") +
                                "\" HideShowSavePasswordOption=\"" + (hideSave ? "True" : "False") + "\"",
                            "Type=\"D2L\" URL=\"" + peer->lmsUrl().toUtf8() +
                                "\" D2LUseCustomKeys=\"True\" D2LApplicationID=\"" +
                                (withAppId ? peer->appId.toUtf8().toBase64() : QByteArray()) +
                                "\" D2LApplicationKey=\"" + peer->appKey.toUtf8().toBase64() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
    }
    // Puts a user id and key into the set-up in the current folder, as an earlier log-in would
    // have left them. It must run after writeSetup() and before the dialog is built.
    static void saveUserKey(const QString &id, const QString &key)
    {
        LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
        QVERIFY(config.setD2LUserId(id, 0));
        QVERIFY(config.setD2LUserKey(key, 0));
    }
    // The Log In button is the button box's Ok button under another text, so it is found by its
    // role and not by its wording.
    static QPushButton *logInButton(QDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    }

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        // The tests hand the dialog no TLS configuration, so its connections to the peer depend on
        // the default one trusting the test CA.
        ca.trustByDefault();
    }
    void init()
    {
        course = std::make_unique<Course>();
        peer = std::make_unique<D2LPeer>();
        QVERIFY(peer->start(ca));
        // With two courses on offer, choosing 15, the second, shows that the choice counts and not
        // merely the first entry.
        peer->enrollments = QJsonArray{offering(12, "Biology"), offering(15, "Chemistry")};
    }
    void cleanup()
    {
        peer.reset();
        course.reset();
    }

    // The tick at the moment of log-in decides, not the AutoLogin the dialog started with: in the
    // third row it starts off, the test ticks the box, and the new key is saved.
    void tickDecidesWhatIsSaved_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true << true;
        QTest::newRow("unticked") << true << false;
        QTest::newRow("AutoLogin off at the start") << false << true;
    }
    void tickDecidesWhatIsSaved()
    {
        QFETCH(bool, autoLogin);
        QFETCH(bool, ticked);
        writeSetup(autoLogin);
        // Old values tell "cleared" from "left alone": in the unticked row the id must end up
        // empty, neither "old id" nor the peer's.
        saveUserKey(QStringLiteral("old id"), QStringLiteral("old key"));
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        dialog.show();
        auto *save = dialog.findChild<QCheckBox *>(QStringLiteral("chkSaveCredentials"));
        QCOMPARE(save->isChecked(), autoLogin);
        // Without AutoLogin the dialog forgets what was saved at once.
        QCOMPARE(Course::setup().D2L_Userid, autoLogin ? QStringLiteral("old id") : QString());
        QVERIFY(dialog.width() >= 543 && dialog.height() >= 396);
        // Equal minimum and maximum mean the user cannot resize the dialog, so the next check
        // makes sure its width is enough for the layout.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.width() >= dialog.minimumSizeHint().width());
        if (ticked && autoLogin)
            saveScreenshot(dialog, QStringLiteral("lmslogind2l"));
        save->setChecked(ticked);

        TestBrowser browser(trustingTestCa());
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("15")));
        logInButton(dialog)->click();
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(list.count, 1);
        QVERIFY(!dialog.isVisible());
        QString courseMap, sectionMap;
        QVERIFY(dialog.getSelectedCourse(courseMap, sectionMap));
        // Only the id before the bar is compared; the rest of the entry is left open.
        QVERIFY2(courseMap.startsWith(QStringLiteral("15|")), qPrintable(courseMap));

        // Read again after the log-in, so the comparison is with what was stored and not with what
        // the dialog holds.
        const AdminWizardConfig saved = Course::setup();
        QCOMPARE(saved.D2L_Userid, ticked ? peer->userId : QString());
        QCOMPARE(saved.D2L_Userkey, ticked ? peer->userKey : QString());
        QCOMPARE(Course::autoLoginAttribute(), ticked ? QStringLiteral("True") : QStringLiteral("False"));
    }

    // The explanation names the button and the option as they read.
    void messageNamesTheButtonAndTheOption()
    {
        writeSetup(false);
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        const QString message = dialog.findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        const QString option = dialog.findChild<QCheckBox *>(QStringLiteral("chkSaveCredentials"))->text();
        // The label holds rich text, in which the quotes around the button's name are written as
        // entities. The option's name stands in curly quotes, which need none.
        QVERIFY2(message.contains(QStringLiteral("&quot;%1&quot;").arg(logInButton(dialog)->text())),
                 qPrintable(message));
        QVERIFY2(message.contains(QChar(0x201C) + option + QChar(0x201D)), qPrintable(message));
    }

    void hiddenOptionSavesNothing()
    {
        // AutoLogin starts as True here, so the False expected at the end shows that the log-in
        // switched it off.
        writeSetup(true, true);
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        dialog.show();
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("chkSaveCredentials"))->isHidden());
        // With the option hidden the explanation must not mention saving, hence the comparison of
        // the whole text.
        QCOMPARE(
            dialog.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(),
            QStringLiteral("Open your default browser and log into D2L using your D2L credentials before "
                           "clicking \"Log In\" below."));
        QCOMPARE(logInButton(dialog)->text(), QStringLiteral("Log In"));
        TestBrowser browser(trustingTestCa());
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        logInButton(dialog)->click();
        QCOMPARE(list.count, 1);
        QCOMPARE(Course::setup().D2L_Userid, QString());
        QCOMPARE(Course::autoLoginAttribute(), QStringLiteral("False"));
    }

    // The call-back port is taken: no browser, no user key, no course list.
    void failedLogInGivesLogInBack()
    {
        writeSetup(true);
        QTcpServer taken;
        // Holds the port until the end of the test, so the dialog cannot open its own listener
        // there.
        QVERIFY(taken.listen(QHostAddress::LocalHost, 9080));
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        dialog.show();
        TestBrowser browser(trustingTestCa());
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        MessageBoxAnswerer answerer;
        logInButton(dialog)->click();
        QCOMPARE(browser.opened.size(), 0);
        QCOMPARE(list.count, 0);
        // The answerer would have noted a message box; this failure must pass without one.
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(dialog.isVisible());
        // A disabled button would leave the user no second try short of opening the dialog again.
        QVERIFY(logInButton(dialog)->isEnabled());
        QString courseMap, sectionMap;
        QVERIFY(!dialog.getSelectedCourse(courseMap, sectionMap));
    }

    // Without an application id the sign-in page cannot work: the dialog
    // says so and no browser opens.
    void missingApplicationIdOpensNothing()
    {
        writeSetup(true, false, false);
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        dialog.show();
        // The status label and the screenshot need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestBrowser browser(trustingTestCa());
        MessageBoxAnswerer answerer;
        logInButton(dialog)->click();
        QCOMPARE(browser.opened.size(), 0);
        auto *status = dialog.findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY(status->isVisible());
        QCOMPARE(
            status->text(),
            QStringLiteral("This installation has no D2L application id, so the D2L log-in cannot start. "
                           "Ask your campus administrator to add it to the LMS set-up."));
        QVERIFY(dialog.isVisible());
        QVERIFY(logInButton(dialog)->isEnabled());
        QVERIFY(answerer.seen.isEmpty());
        saveScreenshot(dialog, QStringLiteral("lmslogind2l-no-application-id"));
        QTcpServer probe;
        // Listening succeeds only if the dialog left no listener behind on the call-back port.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 9080));
    }

    // While the browser log-in is pending the dialog says it waits; Cancel
    // ends the wait and closes the call-back listener.
    void cancelWhileWaitingClosesTheListener()
    {
        writeSetup(true);
        LmsLoginD2L dialog(course->settings.get(), &course->variables, Course::setup(), 0, false, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestBrowser browser(trustingTestCa());
        // The browser notes the address but does not visit it, so the log-in stays pending until
        // Cancel.
        browser.follow = false;
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        // The wait runs a loop of its own: look and cancel from inside it.
        bool seen = false;
        // These start with the values that fail the checks below, so a look that did not happen
        // cannot pass for a good one.
        QString status;
        bool logInEnabled = true;
        bool portTaken = false;
        QTimer look;
        // The checks are stored and compared after the click, since a failed QVERIFY in here would
        // leave only this function and let the wait go on.
        connect(&look, &QTimer::timeout, &dialog, [&] {
            // Before the browser has been asked to open, the dialog may not be waiting yet, so the
            // timer tries again.
            if (seen || browser.opened.isEmpty())
                return;
            // Set before anything else, because the steps below may process events and let the
            // timer fire again.
            seen = true;
            auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblStatus"));
            // A text in a hidden label counts as no text.
            status = label->isVisible() ? label->text() : QString();
            logInEnabled = logInButton(dialog)->isEnabled();
            QTcpServer probe;
            // The probe fails while the dialog is listening. It lives only in this function, so it
            // would give the port back in any case.
            portTaken = !probe.listen(QHostAddress::LocalHost, 9080);
            saveScreenshot(dialog, QStringLiteral("lmslogind2l-waiting"));
            // Runs inside the wait started by the Log In click below, and ends it so that click()
            // can return.
            dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        look.start(5);
        logInButton(dialog)->click();
        QVERIFY(seen);
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(status, QStringLiteral("Waiting for you to log in to D2L in your web browser..."));
        QVERIFY(!logInEnabled);
        QVERIFY(portTaken);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.cancelled);
        QCOMPARE(list.count, 0);
        QTcpServer probe;
        // The same probe that failed during the wait must now succeed, which shows that Cancel
        // freed the port.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 9080));
    }
};

QTEST_MAIN(TestLmsLoginD2L)
#include "tst_lmslogind2l.moc"
