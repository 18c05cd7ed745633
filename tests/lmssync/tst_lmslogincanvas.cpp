// The Canvas log-in in a real web view: the OAuth2 road from the peer's
// log-in form to the course list, where a code counts, the errors the
// landing address carries, a token reply without a token, a silent server
// and an untrusted certificate. The peer's pages are plain HTTP on this
// machine, which the view takes; its API answers the Canvas client.
#include "lms/canvasintegrator.h"
#include "lmssync/lmslogincanvas.h"
#include "lmssyncfixture.h"
#include "support/canvasoauthpeer.h"
#include "support/messageboxanswerer.h"
#include "support/webviewrig.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QtTest>

using namespace lmssynctest;

// Each test fills in the peer's fields and calls writeSetup() before makeDialog(), since the
// dialog is built from the set-up as it reads at that moment. After that logIn() sends the form,
// and the test compares the dialog, the message boxes seen and the peer's counters.
class TestLmsLoginCanvas : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // The dialog works with pointers into this object. Dialogs are locals of the tests, so they
    // are gone before cleanup() drops the course.
    std::unique_ptr<Course> course;
    // Needed even where a test shows another server, because makeDialog() takes the client id and
    // secret from it.
    std::unique_ptr<CanvasOAuthPeer> peer;

    // The address goes between the quotes as it is, so it must not hold a double quote.
    void writeSetup(const QString &url, bool autoLogin = true, bool hideSave = false)
    {
        Course::writeWizard(QByteArray("AutoLogin=\"") + (autoLogin ? "True" : "False") +
                                "\" HideShowSavePasswordOption=\"" + (hideSave ? "True" : "False") + "\"",
                            "Type=\"CANVAS\" URL=\"" + url.toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
    }
    std::unique_ptr<LmsLoginCanvas> makeDialog()
    {
        // The set-up's own keys, as the program holds them decrypted.
        AdminWizardConfig setup = Course::setup();
        setup.UseCustomKeys_Canvas = true;
        // A blank stands before the id and, on the next line, one after the secret.
        // fullRoadToTheCourseList() expects no token refusal all the same, so it also covers keys
        // entered with stray blanks.
        setup.DeveloperKey_Canvas = QLatin1Char(' ') + peer->clientId;
        setup.DeveloperSecret_Canvas = peer->clientSecret + QLatin1Char(' ');
        auto dialog = std::make_unique<LmsLoginCanvas>(course->settings.get(), &course->variables, setup, 0,
                                                       false, nullptr);
        // The tests read the end of a log-in from isVisible(). A dialog that was not shown would
        // pass for a closed one at once.
        dialog->show();
        return dialog;
    }
    static QWebEnginePage *page(LmsLoginCanvas &dialog)
    {
        return WebViewRig::pageOf(dialog.findChild<QWidget *>(QStringLiteral("widgetLogin")));
    }
    static QWidget *view(LmsLoginCanvas &dialog)
    {
        return dialog.findChild<QWidget *>(QStringLiteral("widgetLogin"));
    }
    // Shows the peer's log-in form and sends it.
    static void logIn(LmsLoginCanvas &dialog)
    {
        // A failed QVERIFY here leaves only this helper, not the test that called it. Without the
        // wait the script could run before the form exists and submit nothing.
        QVERIFY(WebViewRig::waitUntil(page(dialog), QStringLiteral("!!document.forms[0]")));
        // submit() itself returns nothing, so the closing "true" gives the script a plain value as
        // its result.
        WebViewRig::evaluate(page(dialog), QStringLiteral("document.forms[0].submit(); true"));
    }
    // Waits until the view's picture shows text (a dark pixel), then saves it.
    static void screenshot(LmsLoginCanvas &dialog, const QString &name)
    {
        const bool drawn = WebViewRig::waitFor(
            [&] {
                // A page whose form is already in the document may not be painted yet, so the
                // picture itself is looked at, with a new grab on each try.
                const QImage picture = WebViewRig::grab(view(dialog));
                // Every second pixel in both directions is enough to meet a letter: a 400 by 300
                // picture costs 30000 looks instead of 120000. An empty picture runs no round and
                // counts as not drawn.
                for (int y = 0; y < picture.height(); y += 2)
                    for (int x = 0; x < picture.width(); x += 2)
                        if (qGray(picture.pixel(x, y)) < 128)
                            return true;
                return false;
            },
            10000);
        QVERIFY(drawn);
        WebViewRig::saveScreenshot(view(dialog), name);
    }
    // The script tests document.body first because it can run while a page is still loading and
    // has no body. indexOf gives 0 for a text at the very start, hence ">= 0".
    static bool showsInterrupted(LmsLoginCanvas &dialog)
    {
        return WebViewRig::waitUntil(page(dialog),
                                     QStringLiteral("document.body && document.body.innerText.indexOf("
                                                    "'Internet connection is interrupted.') >= 0"));
    }

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
    }
    // Qt Test runs this before each data row too, so the peer's counters and the saved set-up do
    // not carry over from one row to the next.
    void init()
    {
        course = std::make_unique<Course>();
        peer = std::make_unique<CanvasOAuthPeer>();
        QVERIFY(peer->startPlain());
        // The id is the key the tests choose in the course list, and id and name together give the
        // expected "12|Biology".
        peer->courses = QJsonArray{QJsonObject{
            {"id", 12},
            {"name", "Biology"},
            {"course_code", "BIO"},
            {"enrollments", QJsonArray{QJsonObject{{"role", "TeacherEnrollment"}, {"type", "teacher"}}}}}};
    }
    void cleanup()
    {
        peer.reset();
        course.reset();
    }

    void fullRoadToTheCourseList_data()
    {
        QTest::addColumn<bool>("hideSave");
        QTest::newRow("ticked") << false;
        QTest::newRow("option hidden") << true;
    }
    void fullRoadToTheCourseList()
    {
        QFETCH(bool, hideSave);
        writeSetup(peer->lmsUrl(), true, hideSave);
        auto dialog = makeDialog();
        // isHidden() tells whether the box itself was hidden, whatever the state of its parents.
        QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("chkSaveCredentials"))->isHidden(), hideSave);
        QVERIFY(WebViewRig::waitUntil(page(*dialog), QStringLiteral("!!document.forms[0]")));
        if (!hideSave)
            screenshot(*dialog, QStringLiteral("lmslogincanvas-form"));
        // The driver has to stand ready before the form is sent, because the course list opens
        // while the test is waiting for the dialog to close.
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        logIn(*dialog);
        // Closing marks the end of the whole road. The counts and the saved token are compared
        // only after it.
        WEBVIEW_TRY_VERIFY(!dialog->isVisible(), 20000);
        QCOMPARE(peer->tokenRequests, 1);
        QCOMPARE(peer->tokenRefusal, QString());
        QCOMPARE(list.count, 1);
        QString courseMap, sectionMap;
        QVERIFY(dialog->getSelectedCourse(courseMap, sectionMap));
        QCOMPARE(courseMap, QStringLiteral("12|Biology"));
        // With the option hidden the log-in still works, but the token must not be kept.
        QCOMPARE(Course::setup().ssoKey, hideSave ? QString() : peer->accessToken);
        // The API saw the token as a bearer only.
        QCOMPARE(peer->targetsWithToken(), 0);
    }

    // Escape cancels while the web view, which keeps its keys from the
    // dialog, holds the focus.
    void escapeInTheViewCancels()
    {
        writeSetup(peer->lmsUrl());
        auto dialog = makeDialog();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QVERIFY(WebViewRig::waitUntil(page(*dialog), QStringLiteral("!!document.forms[0]")));
        view(*dialog)->setFocus();
        // The focus may land on a child widget inside the view, so either the view or a descendant
        // of it will do.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    (QApplication::focusWidget() == view(*dialog) ||
                     view(*dialog)->isAncestorOf(QApplication::focusWidget())));
        screenshot(*dialog, QStringLiteral("lmslogincanvas-view-focused"));
        // The key goes to the focused widget and not to the dialog, or the test would pass without
        // the view being involved.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(dialog->cancelled);
        QCOMPARE(peer->tokenRequests, 0);
    }

    void codeOnAnotherOriginIsIgnored()
    {
        CanvasOAuthPeer other;
        QVERIFY(other.startPlain());
        // The log-in form stays on the first peer, while the landing page with the code is moved
        // to the second one, which has another origin.
        peer->landingOrigin = other.server.baseUrl().toString();
        writeSetup(peer->lmsUrl());
        auto dialog = makeDialog();
        logIn(*dialog);
        QVERIFY(WebViewRig::waitUntil(page(*dialog),
                                      QStringLiteral("document.body.innerText.indexOf('Authorised') >= 0")));
        // Shows that the landing page really came from the other peer. Without this a count of
        // zero token requests would prove little.
        QVERIFY(WebViewRig::waitFor([&] { return !other.server.requests().isEmpty(); }, 10000));
        QCOMPARE(peer->tokenRequests + other.tokenRequests, 0);
        QVERIFY(dialog->isVisible());
    }

    // A refusal by the user closes the dialog with a message. Another error leaves it open with no
    // message box, and neither may lead to a token request.
    void errorsOnTheLandingAddress_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("closes");
        QTest::newRow("access_denied") << "error=access_denied" << true;
        QTest::newRow("other error") << "error=invalid_scope" << false;
    }
    void errorsOnTheLandingAddress()
    {
        QFETCH(QString, query);
        QFETCH(bool, closes);
        peer->landingQuery = query;
        writeSetup(peer->lmsUrl());
        auto dialog = makeDialog();
        // Created before the log-in, since a message box would otherwise wait for an answer nobody
        // gives.
        MessageBoxAnswerer answerer;
        logIn(*dialog);
        QVERIFY(WebViewRig::waitUntil(page(*dialog),
                                      QStringLiteral("document.body.innerText.indexOf('Authorised') >= 0")));
        if (closes)
            WEBVIEW_TRY_VERIFY(!dialog->isVisible(), 10000);
        QCOMPARE(answerer.seen,
                 closes ? QStringList{"Learning Management System|Access denied request cancelled by "
                                      "user.|"}
                        : QStringList());
        QCOMPARE(dialog->isVisible(), !closes);
        QCOMPARE(peer->tokenRequests, 0);
    }

    void tokenReplyWithoutToken()
    {
        // Well-formed JSON with the token missing, so it is the absent field that is tested and
        // not a parse error.
        peer->tokenReply = "{\"token_type\":\"Bearer\"}";
        writeSetup(peer->lmsUrl());
        auto dialog = makeDialog();
        MessageBoxAnswerer answerer;
        logIn(*dialog);
        WEBVIEW_TRY_VERIFY(!answerer.seen.isEmpty(), 20000);
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("Learning Management System|") +
                                            CanvasIntegrator::tokenErrorText + "|"});
        QVERIFY(dialog->isVisible());
        // The failed exchange must leave no key in the saved set-up.
        QCOMPARE(Course::setup().ssoKey, QString());
    }

    void silentServerShowsTheInterruptedPage()
    {
        LoopbackHttpServer silent;
        silent.setHandler([](const LoopbackRequest &) {
            LoopbackAnswer a;
            // The server takes the request but holds back the answer, so only the dialog's own
            // time limit can end the wait.
            a.stall = true;
            return a;
        });
        QVERIFY(silent.start());
        writeSetup(silent.baseUrl().toString() + QLatin1Char('/'));
        auto dialog = makeDialog();
        // Shortens the limit so that the test need not sit through the usual one. It is set right
        // after the dialog is made, before the test starts to wait.
        dialog->setPageTimeout(200);
        QVERIFY(showsInterrupted(*dialog));
        screenshot(*dialog, QStringLiteral("lmslogincanvas-interrupted"));
        QVERIFY(dialog->isVisible());
    }

    void untrustedCertificateIsNotLoaded()
    {
        LoopbackHttpServer untrusted;
        untrusted.setHandler([](const LoopbackRequest &) {
            return LoopbackAnswer::ok("<html><body>should not show</body></html>", "text/html");
        });
        QVERIFY(untrusted.startTls(ca.selfSignedCertificate, ca.selfSignedKey));
        writeSetup(untrusted.baseUrl().toString() + QLatin1Char('/'));
        auto dialog = makeDialog();
        QVERIFY(showsInterrupted(*dialog));
        // The certificate is judged during the TLS handshake, before any HTTP request is sent. An
        // empty list therefore shows that the view stopped there and did not load the page and
        // then cover it.
        QVERIFY(untrusted.requests().isEmpty());
    }
};

WEBVIEW_TEST_MAIN(TestLmsLoginCanvas)
#include "tst_lmslogincanvas.moc"
