// The older cloud course settings dialogs with the real cloud manager and a
// Controller holding the real cloud source (against the cloud peer, TLS with
// the test CA) and the real web source over the scripted protocol, which
// the cloud manager's registration and course removal reach.
#include "accountform.h"
#include "cloud/nimbbaserig.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/scriptedprotocolwebclicker.h"
#include "webvoting/allcoursesclickernimbsettings.h"
#include "webvoting/ballotixnimbsettings.h"
#include "webvoting/ballotixwebbase.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/ballotixzupage.h"
#include "webvoting/webclickerapi.h"
#include "webvoting/webconfigmanager.h"

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace accountform;
using namespace nimbbase;
using Protocol = ScriptedProtocolWebClicker;

namespace {

const QString coursesPath = QStringLiteral("/sarvon/v9/account/course/");
const QString networkBox = QStringLiteral("|Ballotix NIMB Network Connection Error|There was an error "
                                          "connecting to the network. Check your connection and try again.");

// The real cloud protocol on a machine from which the service may be out
// of reach.
class ReachProtocol : public TagProtocol
{
public:
    bool pingWS() override { return reachable; }
    bool reachable = true;
};

// The cloud rig's Controller with the web source registered beside the
// cloud source, and the web-voting page the dialog refreshes.
struct Rig
{
    explicit Rig(bool online = true) : reach(new ReachProtocol), cloud(reach)
    {
        reach->reachable = online;
        zuManager.storeUserInfo(QStringLiteral("ada@example.edu"), QStringLiteral("pw-Ada-1"));
        web.scriptPings("", true);
        webSource =
            std::make_unique<BallotixWebBase>(&webEvents, &api, &zuManager, &cloud.variables, nullptr);
        cloud.controller.addBaseInterface(webSource.get());
        QFile file(WebConfigManager::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ~Rig() { webSource.reset(); }

    std::unique_ptr<BallotixNimbSettings> makeDialog(bool withController = true)
    {
        auto made = std::make_unique<BallotixNimbSettings>(
            &cloud.settings, &cloud.manager, withController ? &cloud.controller : nullptr, &page);
        made->show();
        return made;
    }

    ReachProtocol *reach; // owned by the cloud rig
    NimbRig cloud;
    BallotixZuManager zuManager{&cloud.settings};
    BaseManagementEventsQt webEvents;
    Protocol web;
    WebClickerAPI api{&webEvents, &zuManager, &web};
    std::unique_ptr<BallotixWebBase> webSource;
    // The calls from here on are the ones the test looks at.
    void markCalls() { mark = web.calls().size(); }

    BallotixZuPage page{&zuManager};
    size_t mark = 0;
};

// The registrations (by course) and course removals the web source sent.
QStringList sent(const Rig &rig)
{
    QStringList operations;
    const std::vector<Protocol::Call> all = rig.web.calls();
    for (auto call = all.begin() + std::min(rig.mark, all.size()); call != all.end(); ++call) {
        if (call->operation == "deleteCourse")
            operations << QStringLiteral("deleteCourse ") + QString::fromStdString(call->arguments.at(0));
        else if (call->operation == "registerInstructorZOR")
            operations << QStringLiteral("registerInstructorZOR ") +
                              QString::fromStdString(call->arguments.at(3));
    }
    return operations;
}

QComboBox *universities(QDialog *dialog)
{
    return child<QComboBox>(dialog, "univList");
}

} // namespace

class TestNimbSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    NimbPeer peer;

private slots:
    void initTestCase()
    {
        keepScreenshotsHere();
        folder = std::make_unique<WorkingFolder>();
        peer.setUp();
        peer.writeGlobalConfig();
        QDir().mkpath(QStringLiteral("Resources"));
    }
    void init() { peer.peer->clearScripts(); }

    // The web-voting dialog's checks, in its order; the cloud manager's
    // lookup offers no university, so the last check is where a complete
    // form stops.
    void validation_data() { validationRows(); }
    void validation()
    {
        QFETCH(int, validFields);
        QFETCH(QString, message);
        Rig rig;
        auto dialog = rig.makeDialog();
        fillRow(dialog.get(), validFields);
        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        QCOMPARE(answerer.seen, QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(sent(rig), QStringList());
        if (validFields == 7)
            saveScreenshot(*dialog, QStringLiteral("nimbsettings-no-university"));
    }

    // The stored account fills the form; the lookup of its postal code gives
    // nothing, so no university can be current.
    void storedAccount()
    {
        Rig rig;
        QVERIFY(rig.cloud.enableCourse());
        auto dialog = rig.makeDialog();
        QCOMPARE(field(dialog.get(), "email")->text(), email);
        QCOMPARE(field(dialog.get(), "confirmEmail")->text(), email);
        QCOMPARE(field(dialog.get(), "psw")->text(), password);
        QCOMPARE(field(dialog.get(), "confirmPsw")->text(), password);
        QCOMPARE(field(dialog.get(), "firstName")->text(), QStringLiteral("Ada"));
        QCOMPARE(field(dialog.get(), "lastName")->text(), QStringLiteral("Byron"));
        QVERIFY(child<QRadioButton>(dialog.get(), "allowed")->isChecked());
        QCOMPARE(universities(dialog.get())->count(), 0);
    }

    // The network check is the Controller's for the cloud service; without
    // a Controller it passes.
    void networkCheck_data()
    {
        QTest::addColumn<bool>("withController");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("no Controller") << false << false << QStringList();
        QTest::newRow("service answers") << true << true << QStringList();
        QTest::newRow("service out of reach") << true << false << QStringList{networkBox};
    }
    void networkCheck()
    {
        QFETCH(bool, withController);
        QFETCH(bool, online);
        QFETCH(QStringList, boxes);
        Rig rig(online);
        auto dialog = rig.makeDialog(withController);
        field(dialog.get(), "zipCode")->setText(QStringLiteral("54321"));
        MessageBoxAnswerer answerer;
        child<QToolButton>(dialog.get(), "lookUp")->click();
        QCOMPARE(answerer.seen, boxes);
        // A lookup that ran remembers its code.
        QCOMPARE(dialog->lastLookedUpCode(), boxes.isEmpty() ? QStringLiteral("54321") : QString());
    }

    // A university in the list (which only a test can put there) lets the
    // form pass while its code is the looked-up one; a code changed since
    // is looked up again, which empties the list and stops the form without
    // a word; out of reach, the box shows for the lookup and for the submit.
    void submit_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("changeCode");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("operations");
        QTest::newRow("same code, not allowed")
            << true << false << QStringList()
            << QStringList{"registerInstructorZOR Course", "deleteCourse Course"};
        QTest::newRow("changed code") << true << true << QStringList() << QStringList();
        QTest::newRow("changed code, out of reach")
            << false << true << QStringList{networkBox, networkBox} << QStringList();
    }
    void submit()
    {
        QFETCH(bool, online);
        QFETCH(bool, changeCode);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, operations);
        Rig rig;
        auto dialog = rig.makeDialog();
        fillForm(dialog.get());
        rig.reach->reachable = online;
        universities(dialog.get())->addItem(QStringLiteral("North College"));
        if (changeCode)
            field(dialog.get(), "zipCode")->setText(QStringLiteral("54321"));
        child<QRadioButton>(dialog.get(), "notAllowed")->setChecked(true);
        rig.markCalls();

        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        QCOMPARE(answerer.seen, boxes);
        QCOMPARE(sent(rig), operations);
        QCOMPARE(dialog->result() == QDialog::Accepted, !operations.isEmpty());
        QCOMPARE(universities(dialog.get())->count(), changeCode && online ? 0 : 1);
        QString mail, pw, first, middle, last;
        rig.cloud.manager.getClickerNimbInfoInstr(mail, pw, first, middle, last);
        QCOMPARE(mail, operations.isEmpty() ? QString() : QStringLiteral("grace@example.edu"));
        QCOMPARE(pw, operations.isEmpty() ? QString() : QStringLiteral("pw-Grace-2"));
    }

    // The cloud course list less the current course (its exact name).
    void otherCourses_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("none checked") << QStringList();
        QTest::newRow("two checked") << QStringList{"course", "Zoo"};
    }
    void otherCourses()
    {
        QFETCH(QStringList, checked);
        Rig rig;
        QVERIFY(rig.cloud.enableCourse());
        peer.peer->script(
            "GET", coursesPath,
            {200, R"({"courses":[{"name":"Art"},{"name":"Course"},{"name":"course"},{"name":"Zoo"}]})", 0,
             false, false, 1});
        rig.web.setDeleteDone(true);
        QWidget parent;
        AllCoursesClickerNimbSettings dialog(&rig.cloud.settings, &rig.cloud.manager, &parent);
        dialog.show();
        QCOMPARE(offerCourses(&dialog, checked), (QStringList{"Art", "course", "Zoo"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Ballotix Courses"));
        if (!checked.isEmpty())
            saveScreenshot(dialog, QStringLiteral("nimbmanage"));

        rig.markCalls();
        button(&dialog, "Disable Course(s)")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList removed;
        for (const QString &name : checked)
            removed << QStringLiteral("deleteCourse ") + name;
        QCOMPARE(sent(rig), removed);
    }
};

QTEST_MAIN(TestNimbSettings)
#include "tst_nimbsettings.moc"
