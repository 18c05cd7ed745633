// The institution privacy-terms dialog: its policy text fetched from the
// cloud peer (TLS, test CA) through the Controller, shown as rich or plain
// text, the agreement box and the ways out; and what it asks for when the
// institution is not known or no cloud source is registered.
#include "cloudsourcerig.h"
#include "cloudui/canadianprivacypolicy.h"
#include "support/logcapture.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using namespace cloudtest;

namespace {

// Always turned into text without braces in the checks, because QUuid::toString() adds them by
// default and the service's path has none.
const QUuid northfield(QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b"));
// Ends in a slash because the institution's id follows it. Scripts and request lookups use this
// leading part alone and still find the longer path.
const QString privacyPath = QStringLiteral("/sarvon/v1/institution/privacy/info/");

// A cloud source that keeps the ids it is asked about.
class RecordingSource : public TestVoteSource
{
public:
    RecordingSource() : TestVoteSource(2, nullptr) {}
    // Answers on the spot with a fixed text and leaves the error record untouched, which the
    // dialog takes as success. No request goes out, so what a test sees in "asked" is exactly what
    // the dialog passed.
    QString askOneInstitutionPrivacyInfo(const QString &id, QStringList &, bool, ErrResp &) override
    {
        asked << id;
        return QStringLiteral("Kept for a term.");
    }
    // Repeated calls are kept in order, so comparing with a list of one id also proves a single
    // call.
    QStringList asked;
};

// Found by its standard role, so the caption on the button does not matter.
QPushButton *acceptButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}
QCheckBox *agreeBox(QDialog &dialog)
{
    return dialog.findChild<QCheckBox *>(QStringLiteral("agreeCheckBox"));
}
QTextBrowser *browser(QDialog &dialog)
{
    return dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
}

} // namespace

// The dialog fetches its policy while it is being constructed: the text, the error record and the
// peer's request list are all read without running an event loop first. Each test must therefore
// script the reply, choose the server or register the source before it creates the dialog. After
// that it works the agreement box and the buttons and compares the state left behind.
class TestPrivacyPolicy : public QObject
{
    Q_OBJECT

    CloudUiRig rig;

private slots:
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        rig.setUp();
        // Added once for the whole run. init() signs in with it before each row, so it has to
        // outlast the rig's reset.
        rig.peer().addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("Pw-ada-123"));
    }
    void init()
    {
        rig.reset();
        rig.signIn(QStringLiteral("ada@example.edu"), QStringLiteral("Pw-ada-123"));
        // Signing in makes requests of its own. They are dropped last, so the counts in the tests
        // cover only what the dialog sends.
        rig.peer().requests.clear();
    }

    void title_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        // An empty action has to give the same title as "create"; several tests below open the
        // dialog with an empty string.
        QTest::newRow("empty") << ""
                               << "Accept additional terms to create your Ballotix account";
        QTest::newRow("create") << "create"
                                << "Accept additional terms to create your Ballotix account";
        QTest::newRow("edit") << "edit"
                              << "Accept additional terms to edit your Ballotix account";
    }
    void title()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        ErrResp err;
        CanadianPrivacyPolicy dialog(rig.manager.get(), northfield, action, err);
        QCOMPARE(dialog.windowTitle(), title);
        QVERIFY(!err.bErr);
    }

    // The policy as the service gives it: markup rendered, plain text as is.
    void policyText_data()
    {
        // An empty reply means that nothing is scripted, so the first row checks the text the peer
        // supplies by itself.
        QTest::addColumn<QByteArray>("reply"); // empty: the peer's fixture
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << QByteArray()
                               << "Answers are kept for one term and shown to the instructor only." << false;
        // The heading and the paragraph become two text blocks, hence the line break in the
        // expected plain text, and the tags themselves are gone.
        QTest::newRow("markup")
            << QByteArray(R"({"privacyPolicyText":"<h3>Terms</h3><p>Kept <b>one</b> term.</p>"})")
            << "Terms\nKept one term." << true;
        // A lone angle bracket must not switch the browser to rich text, where part of the
        // sentence could be taken for a tag and vanish.
        QTest::newRow("angle bracket in plain text")
            << QByteArray(R"({"privacyPolicyText":"1 < 2"})") << "1 < 2" << false;
        // A missing field and a null one both count as an empty policy, not as an error.
        QTest::newRow("no text") << QByteArray(R"({"privacyPolicyName":"x"})") << "" << false;
        QTest::newRow("null text") << QByteArray(R"({"privacyPolicyText":null})") << "" << false;
    }
    void policyText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QFETCH(bool, rich);
        if (!reply.isEmpty())
            rig.peer().script("GET", privacyPath, {200, reply, 0, false, false, -1});

        // Started before the dialog because the request, and with it the log line, happens in the
        // dialog's constructor.
        LogCapture log;
        ErrResp err;
        CanadianPrivacyPolicy dialog(rig.manager.get(), northfield, QStringLiteral("create"), err);
        dialog.show();
        QVERIFY(!err.bErr);
        const QList<CloudPeerRequest> sent = rig.peer().requestsTo("GET", privacyPath);
        // One request in all: showing the dialog must not fetch the text a second time.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, privacyPath + northfield.toString(QUuid::WithoutBraces));
        QCOMPARE(browser(dialog)->toPlainText(), shown);
        QVERIFY(browser(dialog)->isReadOnly());
        // toHtml() writes bold text as a font-weight style, so finding it proves that the b
        // element became formatting and was not merely stripped.
        if (rich)
            QVERIFY(browser(dialog)->document()->toHtml().contains(QStringLiteral("font-weight:600")));
        // The id is logged, the reply's text is not.
        QVERIFY(log.has(QStringLiteral("institutionPrivacyPolicy for ") +
                        northfield.toString(QUuid::WithoutBraces)));
        // Every line contains the empty string, so the rows without text have to be left out or
        // they would always fail. section() with -1 takes the last line of the text: "Terms" and
        // "Kept one term." on two lines give "Kept one term.", which can be looked for within
        // single log lines.
        if (!shown.isEmpty())
            for (const QString &line : log.lines())
                QVERIFY2(!line.contains(shown.section(QLatin1Char('\n'), -1)), qPrintable(line));

        // An empty policy can still be accepted.
        QVERIFY(!acceptButton(dialog)->isEnabled());
        // Ticking the box is all that Accept waits for, even when the browser shows nothing.
        agreeBox(dialog)->setChecked(true);
        if (rich)
            saveScreenshot(dialog, QStringLiteral("privacypolicy"));
        QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        QVERIFY(dialog.isAccepted());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Accept follows the box; only Accept accepts.
    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Accept") << "accept" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("title bar") << "close" << false;
    }
    // The box is ticked before every way out. The three ways that do not accept thereby show that
    // agreement alone is not enough and that the button itself has to be pressed.
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        ErrResp err;
        CanadianPrivacyPolicy dialog(rig.manager.get(), northfield, QStringLiteral("edit"), err);
        dialog.show();
        QPushButton *accept = acceptButton(dialog);
        QVERIFY(!accept->isEnabled());
        QTest::mouseClick(agreeBox(dialog), Qt::LeftButton);
        QVERIFY(accept->isEnabled());
        QTest::mouseClick(agreeBox(dialog), Qt::LeftButton);
        QVERIFY(!accept->isEnabled());
        // QCheckBox::isChecked() is true in the partial state as well, so the button has to depend
        // on checkState() being fully checked.
        agreeBox(dialog)->setCheckState(Qt::PartiallyChecked);
        QVERIFY(!accept->isEnabled());
        // The box already counted as checked in the partial state, so this step emits
        // stateChanged() but not toggled(). A handler listening only to toggled() would miss it
        // and leave Accept disabled.
        agreeBox(dialog)->setChecked(true);
        QVERIFY(accept->isEnabled());

        if (way == QLatin1String("accept"))
            QTest::mouseClick(accept, Qt::LeftButton);
        else if (way == QLatin1String("cancel"))
            QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        // Both reports have to agree, since an opener may read either the dialog's own flag or the
        // standard result code.
        QCOMPARE(dialog.isAccepted(), accepted);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // A failed request reaches the opener's record, which then does not run it.
    void failedRequest_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("status");
        QTest::newRow("service error") << "service" << 500;
        // No HTTP reply arrives here, so -1 is the status expected in the error record. It is not
        // scripted at the peer, because this row takes the closed-port branch below.
        QTest::newRow("refused") << "refused" << -1;
    }
    void failedRequest()
    {
        QFETCH(QString, failure);
        QFETCH(int, status);
        if (failure == QLatin1String("refused"))
            rig.serveFrom(CloudUiRig::closedPort());
        else
            rig.peer().script(
                "GET", privacyPath,
                {status, R"({"error":{"code":77,"desc":"Policy unavailable"}})", 0, false, false, -1});
        ErrResp err;
        // The dialog is never shown. The error has to be in the caller's record as soon as the
        // constructor returns, so that the opener can decide not to run it.
        CanadianPrivacyPolicy dialog(rig.manager.get(), northfield, QString(), err);
        QVERIFY(err.bErr);
        QCOMPARE(err.httpStatus, status);
        QCOMPARE(browser(dialog)->toPlainText(), QString());
        QVERIFY(!dialog.isAccepted());
    }

    // An institution the search did not know goes as the null id's text.
    void nullInstitution()
    {
        // A manager and a controller of its own keep the rig's cloud source out of this test, so
        // only the recording source can be asked. The manager comes first because the controller
        // is given its address.
        BallotixNimbManager manager(rig.settings.get());
        Controller controller(rig.settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              rig.actions.get());
        RecordingSource source;
        // Must come before the dialog, which asks during its construction.
        controller.addBaseInterface(&source);
        ErrResp err;
        CanadianPrivacyPolicy dialog(&manager, QUuid(), QString(), err);
        // The null id travels as 36 characters of zeros and dashes, not as an empty string, and
        // the source is still asked once.
        QCOMPARE(source.asked, QStringList{QStringLiteral("00000000-0000-0000-0000-000000000000")});
        QCOMPARE(browser(dialog)->toPlainText(), QStringLiteral("Kept for a term."));
    }

    // Without a cloud source: an empty policy, no error, still acceptable.
    void withoutCloudSource()
    {
        // Built like the test before, but no source is ever added to this controller, so there is
        // nobody to ask for a policy.
        BallotixNimbManager manager(rig.settings.get());
        Controller controller(rig.settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              rig.actions.get());
        ErrResp err;
        CanadianPrivacyPolicy dialog(&manager, northfield, QString(), err);
        dialog.show();
        QVERIFY(!err.bErr);
        QCOMPARE(browser(dialog)->toPlainText(), QString());
        // init() emptied this list after signing in, so any entry would come from this dialog.
        QVERIFY(rig.peer().requests.isEmpty());
        agreeBox(dialog)->setChecked(true);
        QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        QVERIFY(dialog.isAccepted());
    }
};

// Provides main() with an application object. The moc output has to follow because the test class
// lives in this source file.
QTEST_MAIN(TestPrivacyPolicy)
#include "tst_privacypolicy.moc"
