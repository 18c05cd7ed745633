// The registration's sends at the cloud peer: background sends and what
// they save, the foreground sendAndSave of a form and of the LMS page's
// institution, the production switch, quitting during a send, and the
// record read on other threads while senders write it.
#include "core/buildswitches.h"
#include "registrationrig.h"

#include <QUuid>

#include <atomic>
#include <thread>

namespace {

// Exercises what the registration sends and how the result reaches its state file. A test writes a
// state file, constructs the registration through the rig, waits for the start-up send and clears
// the peer's list, so that later counts cover the send under test alone. Failures are scripted at
// the peer by method and path. Background sends are awaited before the file is read, while
// sendAndSave is checked as soon as it returns. The last two tests deal with lifetime and threads:
// destruction during a send, and getters called while sends run.
const QUuid newInstitution("{9c8b7a6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d}");
// The same id as above without braces, the form expected in requests, in the state file and from
// the getter.
const QString newInstitutionText = QStringLiteral("9c8b7a6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
// The institution id that completeState() puts into the file. Finding it after a call means the
// new institution was not taken over.
const QString storedInstitutionText = QStringLiteral("3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d");

// Builds an answer that makes a request fail with status 503 and a JSON error body. The tests
// script it for the update or for the service time, so either can fail while the other works.
CloudPeer::Script failing(int times = -1)
{
    CloudPeer::Script answer;
    answer.status = 503;
    answer.body = R"({"error":{"code":503,"desc":"Service unavailable"}})";
    answer.times = times;
    return answer;
}

} // namespace

class TestRegistrationSender : public QObject
{
    Q_OBJECT

    RegistrationPeer peer;

    static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

    // Searches the start window's labels at every depth for one that begins with "Welcome". An
    // empty result means no greeting is shown, which sendAndSave() expects before its call.
    static QString greeting(RegistrationRig &rig)
    {
        for (const QLabel *label : rig.window.window->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Welcome")))
                return label->text();
        return QString();
    }

    // A registered installation with one course, its start-up launch done.
    static InstructorRegistration &registered(RegistrationRig &rig, bool lmsExtras = true)
    {
        rig.makeCourse("Optics", "CANVAS");
        RegistrationRig::writeState(RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {}));
        InstructorRegistration &registration = rig.make(true, lmsExtras);
        // The wait is wrapped in a lambda returning void, because a check that leaves with a plain
        // return could not stand in a function returning a reference. A failure therefore ends
        // just the lambda, and callers have to ask QTest::currentTestFailed() before they go on.
        [&] { WAIT_FOR_SENDS(registration); }();
        // Removes the start-up launch from the list, so callers count from zero.
        rig.peer.requests.clear();
        return registration;
    }

private slots:
    void initTestCase() { peer.setUp(); }

    void insertStoresIdAndNextStartLaunches();
    void changedPlatformVersionSendsWholeRecordToLaunch();
    void backgroundOutcome_data();
    void backgroundOutcome();
    void sendAndSave_data();
    void sendAndSave();
    void institutionOnly_data();
    void institutionOnly();
    void productionSwitchSendsNothing();
    void quittingDuringSendEnds();
    void gettersWhileSendersWrite();
};

// Follows an id from the service's answer into the file and on to the next start. The first start
// has no id and inserts; the second finds the saved one and sends the short launch.
void TestRegistrationSender::insertStoresIdAndNextStartLaunches()
{
    RegistrationRig rig(peer);
    rig.makeCourse("Optics", "CANVAS");
    QJsonObject state = RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {});
    QJsonObject api = state.value("api").toObject();
    api.remove("id");
    state.insert("api", api);
    RegistrationRig::writeState(state);

    InstructorRegistration &first = rig.make();
    WAIT_FOR_SENDS(first);
    QList<CloudPeerRequest> requests = rig.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).path, registrationPath + "application/insert");
    // Kept as a copy, since the second make() below gives a new registration to compare it with.
    const QString id = first.getId();
    QCOMPARE(QUuid(id).isNull(), false);
    QCOMPARE(RegistrationRig::readState().value("api").toObject().value("id").toString(), id);

    rig.peer.requests.clear();
    InstructorRegistration &second = rig.make();
    // Checked before the wait: the id must come from the file, not from the answer to a new send.
    QCOMPARE(second.getId(), id);
    WAIT_FOR_SENDS(second);
    requests = rig.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("PUT"));
    QCOMPARE(requests.at(0).path, registrationPath + "analytics/launch");
    QCOMPARE(requests.at(0).json().value("authentication").toString(), launchToken);
    QVERIFY(!requests.at(0).json().contains("email"));
}

// The stored platform version differs from the running system's, so the launch carries the whole
// record instead of its short form. The path stays the same; the size of the body and the token
// change.
void TestRegistrationSender::changedPlatformVersionSendsWholeRecordToLaunch()
{
    RegistrationRig rig(peer);
    rig.makeCourse("Optics", "CANVAS");
    QJsonObject state = RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {});
    QJsonObject api = state.value("api").toObject();
    // A text no system reports as its version, so the difference is there wherever the test runs.
    api.insert("platformVersion", "upgraded-from");
    state.insert("api", api);
    RegistrationRig::writeState(state);

    InstructorRegistration &registration = rig.make();
    WAIT_FOR_SENDS(registration);
    const QList<CloudPeerRequest> requests = rig.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).path, registrationPath + "analytics/launch");
    const QJsonObject body = requests.at(0).json();
    // The short launch has 7 keys; the whole record has 16, among them institutionName, which
    // inserts and updates leave out.
    QCOMPARE(body.size(), 16);
    QCOMPARE(body.value("platformVersion").toString(), QSysInfo::productVersion());
    QCOMPARE(body.value("institutionName").toString(), QStringLiteral("Analytical College"));
    // The whole record goes with the registration token, although its path is the one where the
    // short form uses the launch token.
    QCOMPARE(body.value("authentication").toString(), registrationToken);
    QCOMPARE(RegistrationRig::readState().value("api").toObject().value("platformVersion").toString(),
             QSysInfo::productVersion());
}

// The first four columns set the conditions, the last three say what the local part of the file
// holds afterwards. Asking for a reminder adds a request for the service time and stamps today's
// date.
void TestRegistrationSender::backgroundOutcome_data()
{
    QTest::addColumn<bool>("cloudSource");
    QTest::addColumn<bool>("sendFails");
    QTest::addColumn<bool>("timeFails");
    QTest::addColumn<bool>("remind");
    QTest::addColumn<bool>("sendSuccess");
    QTest::addColumn<bool>("serverTime");
    QTest::addColumn<bool>("localTimeToday");
    QTest::newRow("sent") << true << false << false << false << true << true << false;
    // A failed send changes sendSuccess alone: the stored service time and its date stay.
    QTest::newRow("send failed") << true << true << false << false << false << true << false;
    QTest::newRow("remind me later") << true << false << false << true << true << true << true;
    // With the time request failing as well, the stored service time is emptied, not kept, while
    // the local date still moves to today.
    QTest::newRow("remind me later offline") << true << true << true << true << false << false << true;
    // Without a cloud source nothing goes out, yet this counts as a success. The reminder finds no
    // service time, so that field ends up empty and the local date is today's.
    QTest::newRow("no cloud source") << false << false << false << true << true << false << true;
}

// One background send of a registered record (an update) after its
// start-up launch, from a state file that holds a service time and the
// date it came.
void TestRegistrationSender::backgroundOutcome()
{
    QFETCH(bool, cloudSource);
    QFETCH(bool, sendFails);
    QFETCH(bool, timeFails);
    QFETCH(bool, remind);
    QFETCH(bool, sendSuccess);
    QFETCH(bool, serverTime);
    QFETCH(bool, localTimeToday);

    RegistrationRig rig(peer, cloudSource);
    rig.makeCourse("Optics", "CANVAS");
    QJsonObject state = RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {});
    QJsonObject local = state.value("local").toObject();
    // A fixed old date tells a localTime left alone from one stamped during the test.
    local.insert("localTime", "2023-01-01");
    state.insert("local", local);
    RegistrationRig::writeState(state);
    InstructorRegistration &registration = rig.make();
    WAIT_FOR_SENDS(registration);
    rig.peer.requests.clear();
    // The failures are scripted after the start-up launch, so the record begins from a successful
    // send in the failing rows too.
    if (sendFails)
        rig.peer.script("POST", registrationPath + "application/update", failing());
    if (timeFails)
        rig.peer.script("GET", registrationPath + "server/time", failing());

    registration.sendRegistrationInfoInBackground(remind, false);
    WAIT_FOR_SENDS(registration);

    const QList<CloudPeerRequest> requests = rig.requests();
    // One update, plus the service time when a reminder was asked for: 2 or 1 requests, and 0
    // without a cloud source.
    QCOMPARE(requests.size(), cloudSource ? (remind ? 2 : 1) : 0);
    if (cloudSource)
        QCOMPARE(requests.at(0).path, registrationPath + "application/update");
    const QJsonObject saved = RegistrationRig::readState();
    const QJsonObject savedLocal = saved.value("local").toObject();
    QCOMPARE(savedLocal.value("sendSuccess"), QJsonValue(sendSuccess));
    QCOMPARE(!savedLocal.value("serverTime").toString().isEmpty(), serverTime);
    QCOMPARE(savedLocal.value("localTime").toString(),
             localTimeToday ? today() : QStringLiteral("2023-01-01"));
    // Without a reminder the old service time must be the very one stored, not just some time.
    if (!remind)
        QCOMPARE(savedLocal.value("serverTime").toString(), QStringLiteral("2023-01-01T10:00:00"));
    // The id outlives a failed update as well; losing it would make the next start insert the
    // record again.
    QCOMPARE(saved.value("api").toObject().value("id").toString(),
             QStringLiteral("7a1c9e52-0b3d-4f6e-8a2b-1c3d5e7f9a0b"));
    QCOMPARE(saved.value("api").toObject().value("authentication"), QJsonValue(QString()));
}

// The form passes the new institution's id in all rows, but the name decides. With the stored name
// the stored id is kept, even when a new e-mail causes a send; with another name the new id is
// taken.
void TestRegistrationSender::sendAndSave_data()
{
    QTest::addColumn<QString>("institutionName");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("sent");
    // What the record holds afterwards: the form's id in braces is stored
    // bare once the request is built from it.
    QTest::addColumn<QString>("institutionId");
    // Nothing differs from the record, so the call succeeds without a request: result is true and
    // sent is false.
    QTest::newRow("unchanged") << "Analytical College"
                               << "ada@example.edu" << false << true << false << storedInstitutionText;
    QTest::newRow("new e-mail, same institution")
        << "Analytical College"
        << "ada@lovelace.example" << false << true << true << storedInstitutionText;
    QTest::newRow("new institution") << "Difference Engine Institute"
                                     << "ada@example.edu" << false << true << true << newInstitutionText;
    // Both name and e-mail are new here, so a rollback that forgot one of them would show.
    QTest::newRow("send failed") << "Difference Engine Institute"
                                 << "ada@lovelace.example" << true << false << true << storedInstitutionText;
}

void TestRegistrationSender::sendAndSave()
{
    QFETCH(QString, institutionName);
    QFETCH(QString, email);
    QFETCH(bool, fails);
    QFETCH(bool, result);
    QFETCH(bool, sent);
    QFETCH(QString, institutionId);

    RegistrationRig rig(peer);
    InstructorRegistration &registration = registered(rig);
    // Leaves here if the start-up wait failed, since a return inside the helper's lambda doesn't
    // end this test.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(greeting(rig).isEmpty());
    // The file is parsed and written out again on both sides of the comparison, so it compares the
    // content and not the layout of the text.
    const QByteArray before = QJsonDocument(RegistrationRig::readState()).toJson();
    if (fails)
        rig.peer.script("POST", registrationPath + "application/update", failing());

    bool wasSent = false;
    // The return value says whether the record now stands as the form asked, the last argument
    // whether a request went out. The two differ for an unchanged form (true, not sent) and a
    // failed send (false, sent).
    QCOMPARE(registration.sendAndSave(newInstitution, institutionName, email, "Ada", "Byron", wasSent),
             result);
    QCOMPARE(wasSent, sent);
    QCOMPARE(registration.getInstitutionId(), institutionId);
    // A failed send must leave the getters with the old values; the record may not keep a form the
    // service didn't take.
    QCOMPARE(registration.getInstitutionName(),
             result ? institutionName : QStringLiteral("Analytical College"));
    QCOMPARE(registration.getEmail(), result ? email : QStringLiteral("ada@example.edu"));
    QCOMPARE(registration.getFirstName(), QStringLiteral("Ada"));
    QCOMPARE(registration.getErrResp().bErr, fails);

    const QList<CloudPeerRequest> requests = rig.requests();
    QCOMPARE(requests.size(), sent ? 1 : 0);
    // Neither an unchanged form nor a failed send may touch the file. The checks further down need
    // a request that succeeded, so these rows end here.
    if (!sent || fails) {
        QCOMPARE(QJsonDocument(RegistrationRig::readState()).toJson(), before);
        return;
    }
    // A record with an id is updated; no braces leave the record.
    const QJsonObject body = requests.at(0).json();
    QCOMPARE(requests.at(0).path, registrationPath + "application/update");
    // An update identifies itself by the record's id and carries no token. The institution's name
    // stays out too, though it is saved locally below.
    QVERIFY(!body.contains("authentication"));
    QVERIFY(!body.contains("institutionName"));
    QCOMPARE(body.value("email").toString(), email);
    const QString bare = QUuid(institutionId).toString(QUuid::WithoutBraces);
    QCOMPARE(body.value("institutionId").toString(), bare);
    const QJsonObject saved = RegistrationRig::readState().value("api").toObject();
    QCOMPARE(saved.value("institutionId").toString(), bare);
    QCOMPARE(saved.value("institutionName").toString(), institutionName);
    QCOMPARE(saved.value("email").toString(), email);
    // The start window greets the instructor it now knows.
    QVERIFY(greeting(rig).contains(QStringLiteral("Ada")));
}

// The form with two arguments takes just an id and a name. Without the extras it reports success
// but sends nothing and leaves the record as it was.
void TestRegistrationSender::institutionOnly_data()
{
    QTest::addColumn<bool>("lmsExtras");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("requests");
    QTest::newRow("registered") << true << false << true << 1;
    QTest::newRow("send failed") << true << true << false << 1;
    QTest::newRow("without the LMS page's extras") << false << false << true << 0;
}

void TestRegistrationSender::institutionOnly()
{
    QFETCH(bool, lmsExtras);
    QFETCH(bool, fails);
    QFETCH(bool, result);
    QFETCH(int, requests);

    RegistrationRig rig(peer);
    InstructorRegistration &registration = registered(rig, lmsExtras);
    if (QTest::currentTestFailed())
        return;
    if (fails)
        rig.peer.script("POST", registrationPath + "application/update", failing());

    // The same name as stored: this form compares nothing.
    QCOMPARE(registration.sendAndSave(newInstitution, QStringLiteral("Analytical College")), result);
    QCOMPARE(rig.requests().size(), requests);
    // The new id is kept only if a request went out and succeeded; in the other two rows the
    // stored id must still be there.
    const bool stored = requests && !fails;
    QCOMPARE(registration.getInstitutionId(), stored ? newInstitutionText : storedInstitutionText);
    QCOMPARE(registration.getInstitutionName(), QStringLiteral("Analytical College"));
    QCOMPARE(RegistrationRig::readState().value("api").toObject().value("institutionId").toString(),
             stored ? newInstitutionText : storedInstitutionText);
    if (stored)
        QCOMPARE(rig.requests().at(0).json().value("institutionId").toString(), newInstitutionText);
}

// The switch as this build has it: no completion, no start-up send, no
// refresh of the lists and no save after a foreground send.
void TestRegistrationSender::productionSwitchSendsNothing()
{
    RegistrationRig rig(peer);
    rig.makeCourse("Optics", "CANVAS");
    QJsonObject state = RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {});
    QJsonObject api = state.value("api").toObject();
    // Without an id, a start with the switch on would insert the record at once, so the silence
    // checked below is the switch's doing.
    api.remove("id");
    state.insert("api", api);
    RegistrationRig::writeState(state);
    const QByteArray before = QJsonDocument(RegistrationRig::readState()).toJson();

    // Added after the state was written, so the stored list is out of date. A refresh would now
    // bring in Acoustics, while the record has to keep Optics alone.
    rig.makeCourse("Acoustics", "MOODLE");
    InstructorRegistration &registration = rig.make(BuildSwitches::instructorRegistrationAtStart, true);
    QVERIFY(RegistrationRig::sendsEnded(registration));
    // Its first show asks nothing either.
    rig.window.window->setVisible(true);
    // Both ways to refresh the lists are tried, and the wait after them gives a send they might
    // have started time to show up.
    registration.updateCourseAndLmsLists(true);
    registration.onCourseListChanged(QStringLiteral("Acoustics"));
    QVERIFY(RegistrationRig::sendsEnded(registration));
    QCOMPARE(registration.getCourses(), QStringList{"Optics"});
    bool sent = false;
    QVERIFY(registration.sendAndSave(newInstitution, "Difference Engine Institute", "ada@example.edu", "Ada",
                                     "Byron", sent));
    QVERIFY(sent);
    // The one request is the foreground send, which the switch doesn't hold back. Since the list
    // was not cleared before, the count also shows that nothing went out earlier.
    QCOMPARE(rig.requests().size(), 1);
    // The send succeeded, but its new institution isn't written to the file.
    QCOMPARE(QJsonDocument(RegistrationRig::readState()).toJson(), before);
}

// The service never answers; the registration goes with the program and
// its send ends at the client's time-out, its failure saved.
void TestRegistrationSender::quittingDuringSendEnds()
{
    RegistrationRig rig(peer);
    // Bounds the wait for a peer that stays silent, and with it the time the destruction below can
    // take.
    rig.protocol.course()->setWaitLimit(300);
    rig.makeCourse("Optics", "CANVAS");
    CloudPeer::Script silent;
    silent.silent = true;
    // Both kinds of request are silenced, because a send with a reminder makes a PUT for the
    // record and a GET for the service time.
    rig.peer.script("PUT", registrationPath, silent);
    rig.peer.script("GET", registrationPath, silent);
    InstructorRegistration &registration = rig.make(false);
    registration.sendRegistrationInfoInBackground(true, false);
    // Waits until the peer has a request, so that the destruction falls into a running send and
    // not before it.
    QTRY_VERIFY(!rig.requests().isEmpty());
    // The file is read right after this with no further wait, so the destructor may not return
    // before the send has ended and its outcome is saved.
    rig.registration.reset();
    const QJsonObject local = RegistrationRig::readState().value("local").toObject();
    QCOMPARE(local.value("sendSuccess"), QJsonValue(false));
    // Same outcome as a reminder offline: no success, no service time, and today's date.
    QCOMPARE(local.value("serverTime").toString(), QString());
    QCOMPARE(local.value("localTime").toString(), today());
}

// The settings model's beacon fields and the client tag's are read on a
// thread of their own while the senders change the record and save it.
void TestRegistrationSender::gettersWhileSendersWrite()
{
    RegistrationRig rig(peer);
    rig.makeCourse("Optics", "CANVAS");
    InstructorRegistration &registration = rig.make(false);
    BallotixSettings *settings = rig.window.settings.get();
    // Both are atomic because two threads use them: this one sets stop while the reader polls it,
    // and the reader raises the count that is checked at the end.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // The lambda holds references to locals, so the thread has to be joined while they still live.
    std::thread reader([&] {
        while (!stop) {
            // Puts the values together in one text, so the loop reads the contents of the strings
            // and doesn't merely call the getters.
            const QString text = settings->getApplicationId() + settings->getUserId() +
                                 settings->getInstitutionId() + settings->getOs() + settings->getOsVersion() +
                                 settings->getProductVersion() + registration.getProduct() +
                                 registration.getType() + registration.getLms().join(QString());
            if (!text.isNull())
                ++reads;
        }
    });
    // One after another: the cloud protocol's own lock keeps them apart in
    // any case, and that lock is Qt's, out of the sanitizer's sight.
    for (int i = 0; i < 3; ++i) {
        // The first round asks for a reminder and so also writes the service time; the other two
        // send the record alone.
        registration.sendRegistrationInfoInBackground(i == 0, false);
        WAIT_FOR_SENDS(registration);
    }
    stop = true;
    reader.join();
    // Shows that the reader did get through its loop; without a single read the test would prove
    // nothing.
    QVERIFY(reads > 0);
    QCOMPARE(registration.getPlatform(), QStringLiteral("LINUX"));
    // The registration began without a state file, so this id came from the service during the
    // sends, and the file must hold the same one.
    QVERIFY(!registration.getId().isEmpty());
    QCOMPARE(RegistrationRig::readState().value("api").toObject().value("id").toString(),
             registration.getId());
}

QTEST_MAIN(TestRegistrationSender)
#include "tst_registrationsender.moc"
