// The registration record and its state file: what a start makes of the
// file, which send it starts, what the file holds afterwards, when the
// dialog is due, and the platform names.
#include "cloudui/operatingsysinfolinux.h"
#include "cloudui/operatingsysinfowin.h"
#include "registrationrig.h"
#include "support/readonlyfolder.h"

#include <QUuid>

// Drives the registration record through a rig that lays out course folders, writes a state file
// and constructs the registration against a scripted cloud peer. The tests then compare three
// things: the requests the peer received, the getters, and the JSON read back from disk. Order
// matters: courses and state must exist before rig.make(), since that call reads them and may
// start a send, and the file is examined after the sends have ended. The peer is shared by the
// whole class, while the registration tests build a fresh rig on it. The platform name tests need
// neither rig nor peer.
class TestRegistrationRecord : public QObject
{
    Q_OBJECT

    RegistrationPeer peer;

    // Gives the local date as yyyy-MM-dd, the form in which the state file keeps localTime.
    static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

private slots:
    // Qt Test calls this once before the other slots, so the peer is ready when the first rig is
    // built on it.
    void initTestCase() { peer.setUp(); }

    // Qt Test pairs the slots by name: the one ending in _data fills a table, and its partner then
    // runs once per row.
    void startUpCompletion_data();
    void startUpCompletion();
    void storedFormsAreNormalised();
    void idsKeepTheirCharacters_data();
    void idsKeepTheirCharacters();
    void unwritableFolderKeepsFileAndState();
    void isShowInstructorRegistration_data();
    void isShowInstructorRegistration();
    void windowsVersionNames_data();
    void windowsVersionNames();
    void linuxPlatform();
};

// A row gives the bytes of the state file and the first request expected from them. What decides
// the request is whether the record has an id and whether the last send succeeded: no id gives an
// insert, an id with a failed send an update, an id with a successful send a launch.
void TestRegistrationRecord::startUpCompletion_data()
{
    // The text "none" is a marker compared in the test, not file content, so an absent file can be
    // told from a damaged one.
    QTest::addColumn<QByteArray>("state");  // "none": no file
    QTest::addColumn<QByteArray>("method"); // empty: nothing sent
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("asksTime"); // no service time stored yet

    // The key lists are in alphabetical order because QJsonObject::keys() returns them sorted and
    // the lists are compared element by element. A new key must be put in its sorted place.
    const QStringList insertKeys{"applicationId",   "authentication",   "course",   "email",  "firstName",
                                 "institutionId",   "instructorRemote", "lastName", "lms",    "platform",
                                 "platformVersion", "product",          "type",     "version"};
    // The same 14 keys as an insert, except that id stands in for authentication.
    const QStringList updateKeys{"applicationId",   "course",           "email",    "firstName", "id",
                                 "institutionId",   "instructorRemote", "lastName", "lms",       "platform",
                                 "platformVersion", "product",          "type",     "version"};
    const QStringList launchKeys{"applicationId", "authentication", "platform", "platformVersion",
                                 "product",       "type",           "version"};

    const QJsonObject complete = RegistrationRig::completeState({"Optics"}, {"CANVAS"}, {"11223300"});
    // QJsonObject hands out nested objects as copies, so the inner object is taken out, changed
    // and inserted again. Without the insert the change would be lost.
    QJsonObject withoutId = complete;
    QJsonObject api = withoutId.value("api").toObject();
    api.remove("id");
    withoutId.insert("api", api);
    QJsonObject failedLast = complete;
    QJsonObject local = failedLast.value("local").toObject();
    local.insert("sendSuccess", false);
    failedLast.insert("local", local);

    // Without a file nothing is sent and no file is created; the dialog is due instead.
    QTest::newRow("no file") << QByteArray("none") << QByteArray() << QString() << QStringList() << false;
    // The text breaks off inside an array, so it doesn't parse. The file exists all the same, and
    // that is enough for a full insert, followed by a request for the service time, as none could
    // be read.
    QTest::newRow("not JSON") << QByteArray("{\"api\": [") << QByteArray("PUT")
                              << registrationPath + "application/insert" << insertKeys << true;
    QTest::newRow("api without id") << QJsonDocument(withoutId).toJson() << QByteArray("PUT")
                                    << registrationPath + "application/insert" << insertKeys << false;
    // The id is still there but sendSuccess is false, so the record goes again as an update rather
    // than as a launch.
    QTest::newRow("last send failed") << QJsonDocument(failedLast).toJson() << QByteArray("POST")
                                      << registrationPath + "application/update" << updateKeys << false;
    QTest::newRow("complete") << QJsonDocument(complete).toJson() << QByteArray("PUT")
                              << registrationPath + "analytics/launch" << launchKeys << false;
}

void TestRegistrationRecord::startUpCompletion()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QStringList, keys);
    QFETCH(bool, asksTime);

    RegistrationRig rig(peer);
    // The course folder matches the lists in the complete state, so the "complete" row finds
    // nothing changed and gets the short launch with 7 keys.
    rig.makeCourse("Optics", "CANVAS", "11223300");
    if (state != "none") {
        QFile file(InstructorRegistration::stateFilePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(state);
    }
    InstructorRegistration &registration = rig.make();
    // A UUID has 36 characters without braces, 32 hex digits and 4 hyphens; with braces it would
    // have 38. The next check shows that the text also parses as a UUID.
    QCOMPARE(registration.getApplicationId().size(), 36);
    QVERIFY(!QUuid(registration.getApplicationId()).isNull());
    QCOMPARE(registration.getVersion(), QStringLiteral("7.28.0.133"));
    QCOMPARE(registration.getCourses(), QStringList{"Optics"});
    if (method.isEmpty()) {
        // The sends are given their end before the peer and the folder are looked at; otherwise a
        // late request or a late save could slip past the checks.
        QVERIFY(RegistrationRig::sendsEnded(registration));
        QVERIFY(!QFile::exists(InstructorRegistration::stateFilePath));
        QVERIFY(rig.requests().isEmpty());
        QVERIFY(registration.isShowInstructorRegistration());
        return;
    }
    WAIT_FOR_SENDS(registration);
    const QList<CloudPeerRequest> requests = rig.requests();
    // QCOMPARE leaves the test on a mismatch, so the at(0) and at(1) below are reached only with
    // enough requests in the list.
    QCOMPARE(requests.size(), asksTime ? 2 : 1);
    QCOMPARE(requests.at(0).method, method);
    QCOMPARE(requests.at(0).path, path);
    if (asksTime)
        QCOMPARE(requests.at(1).path, registrationPath + "server/time");
    const QJsonObject body = requests.at(0).json();
    QCOMPARE(body.keys(), keys);
    // Insert and launch are both PUT requests but carry different tokens, so the path has to
    // settle which one is expected. An update has no such key and skips this check.
    if (body.contains("authentication"))
        QCOMPARE(body.value("authentication").toString(),
                 method == "PUT" && path.endsWith("launch") ? launchToken : registrationToken);

    // The outcome is saved, the token never.
    const QJsonObject saved = RegistrationRig::readState();
    const QJsonObject api = saved.value("api").toObject();
    // An insert has 14 keys; the saved record also holds id and institutionName, which makes 16.
    QCOMPARE(api.size(), 16);
    // The key must be present with an empty string. A missing key would give an undefined value,
    // which doesn't equal this one.
    QCOMPARE(api.value("authentication"), QJsonValue(QString()));
    QCOMPARE(api.value("applicationId").toString(), registration.getApplicationId());
    QVERIFY(!api.value("id").toString().isEmpty());
    const QJsonObject local = saved.value("local").toObject();
    // This holds for the "last send failed" row as well, whose file started with false: the
    // successful update has turned it round.
    QCOMPARE(local.value("sendSuccess"), QJsonValue(true));
    QVERIFY(!local.value("serverTime").toString().isEmpty());
    // The local date is stamped together with a service time that was just fetched. Rows that
    // already had a service time make no such request and aren't checked for the date.
    if (asksTime)
        QCOMPARE(local.value("localTime").toString(), today());
}

// Stored ids in braces lose them and stored lists are used sorted: with
// the courses of this folder the record is then unchanged, so the launch
// goes in its short form.
void TestRegistrationRecord::storedFormsAreNormalised()
{
    RegistrationRig rig(peer);
    // The folders are made out of order and differ in case, so the order expected below can't come
    // from the order of creation.
    for (const QString name : {"b", "a", "B"})
        rig.makeCourse(name, "CANVAS");
    QJsonObject state = RegistrationRig::completeState({"b", "a", "B"}, {"CANVAS"}, {});
    QJsonObject api = state.value("api").toObject();
    api.insert("applicationId", "{0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f}");
    api.insert("institutionId", "{3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d}");
    // A token found in the file must not survive the next save, which is checked at the end of the
    // first start.
    api.insert("authentication", "stored-by-someone");
    state.insert("api", api);
    RegistrationRig::writeState(state);

    InstructorRegistration &registration = rig.make();
    // The order goes by character code, capitals first: B is 0x42, a is 0x61, b is 0x62. The extra
    // parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(registration.getCourses(), (QStringList{"B", "a", "b"}));
    WAIT_FOR_SENDS(registration);
    const QList<CloudPeerRequest> requests = rig.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).path, registrationPath + "analytics/launch");
    // Seven keys are the short launch. If the sorted lists or the bare ids counted as a change,
    // the whole record would go instead.
    QCOMPARE(requests.at(0).json().size(), 7);
    QCOMPARE(requests.at(0).json().value("applicationId").toString(),
             QStringLiteral("0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f"));

    const QJsonObject saved = RegistrationRig::readState().value("api").toObject();
    QCOMPARE(saved.value("applicationId").toString(), QStringLiteral("0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f"));
    QCOMPARE(saved.value("institutionId").toString(), QStringLiteral("3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d"));
    QCOMPARE(saved.value("course").toArray(), QJsonArray::fromStringList({"B", "a", "b"}));
    QCOMPARE(saved.value("authentication"), QJsonValue(QString()));

    // What was saved comes back whole at the next start.
    InstructorRegistration &again = rig.make(false);
    QCOMPARE(again.getEmail(), QStringLiteral("ada@example.edu"));
    QCOMPARE(again.getFirstName(), QStringLiteral("Ada"));
    QCOMPARE(again.getLastName(), QStringLiteral("Byron"));
    QCOMPARE(again.getInstitutionName(), QStringLiteral("Analytical College"));
    QCOMPARE(again.getInstitutionId(), QStringLiteral("3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d"));
    QCOMPARE(again.getLms(), QStringList{"CANVAS"});
    QCOMPARE(again.getPlatform(), QStringLiteral("LINUX"));
    // Still the one launch of the first start: make(false) sends nothing.
    QCOMPARE(rig.requests().size(), 1);
}

// Only one pair of braces around the whole id goes; every other character
// stays, wherever a brace stands.
void TestRegistrationRecord::idsKeepTheirCharacters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("saved");
    QTest::newRow("braced") << "{3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d}"
                            << "3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d";
    QTest::newRow("a brace inside") << "ab{c"
                                    << "ab{c";
    QTest::newRow("opening brace only") << "{abc"
                                        << "{abc";
    // Taking off braces in a loop would give x here; the one pair that goes leaves {x}.
    QTest::newRow("two pairs") << "{{x}}"
                               << "{x}";
    // The id must not be cut to the 36 characters of a UUID: what follows them inside the braces
    // is kept.
    QTest::newRow("longer than a UUID") << "{3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d-extra}"
                                        << "3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d-extra";
}

void TestRegistrationRecord::idsKeepTheirCharacters()
{
    QFETCH(QString, stored);
    RegistrationRig rig(peer);
    QJsonObject state = RegistrationRig::completeState({}, {}, {});
    QJsonObject api = state.value("api").toObject();
    api.insert("applicationId", stored);
    api.insert("institutionId", stored);
    state.insert("api", api);
    RegistrationRig::writeState(state);
    InstructorRegistration &registration = rig.make(false);
    // With no start-up send, this direct call is what writes the ids back to the file, so the
    // result shows the reading and saving of ids alone.
    registration.saveRegistrationState(false, false, false, false, QString());
    const QJsonObject saved = RegistrationRig::readState().value("api").toObject();
    // QTEST compares with the column of that name in the current row, so "saved" needs no QFETCH.
    QTEST(saved.value("applicationId").toString(), "saved");
    QTEST(saved.value("institutionId").toString(), "saved");
}

void TestRegistrationRecord::unwritableFolderKeepsFileAndState()
{
    RegistrationRig rig(peer);
    rig.makeCourse("Optics");
    RegistrationRig::writeState(RegistrationRig::completeState({"Optics"}, {"General"}, {}));
    InstructorRegistration &registration = rig.make();
    // The launch saves its outcome too. The snapshot below has to come after that save, or the
    // later comparison would see a change the locked folder had nothing to do with.
    WAIT_FOR_SENDS(registration);
    // A file that can't be opened gives an empty array, which the check after it turns into a
    // failure. Otherwise two empty readings could pass as equal.
    const QByteArray before = [] {
        QFile file(InstructorRegistration::stateFilePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    {
        // The inner block ends the life of this object before the next save, so that the save
        // below meets a writable folder again.
        ReadOnlyFolder locked(rig.window.folder.filePath("Resources"), {rig.window.folder.path()});
        registration.saveRegistrationState(false, true, true, false, QStringLiteral("2030-05-05T10:00:00"));
    }
    QFile file(InstructorRegistration::stateFilePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    // The local state the failed save asked for never took hold.
    registration.saveRegistrationState(false, false, false, false, QString());
    const QJsonObject local = RegistrationRig::readState().value("local").toObject();
    QCOMPARE(local.value("sendSuccess"), QJsonValue(true));
    // The failed save had passed 2030-05-05T10:00:00. Had it changed the state in memory before
    // writing, that time would turn up here.
    QCOMPARE(local.value("serverTime").toString(), QStringLiteral("2023-01-01T10:00:00"));
    QCOMPARE(local.value("localTime").toString(), today());
}

// The dialog is due at once without a file, and not at all for a registered instructor. In
// between, the local date is tested first, and only when it is more than 7 days old is the service
// asked for its time, which then has to agree.
void TestRegistrationRecord::isShowInstructorRegistration_data()
{
    QTest::addColumn<bool>("stateFile");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("localDaysAgo");
    QTest::addColumn<int>("serviceStatus");
    QTest::addColumn<QString>("serviceTime");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("timeRequests");

    // Dates count, not hours: the stored service time is 2023-01-01T10:00:00, so this is 8 days
    // later by date although only 7 days and 23 hours have passed.
    const QString eightDays = QStringLiteral("2023-01-09T09:00:00");
    QTest::newRow("no file") << false << false << 0 << 200 << eightDays << true << 0;
    QTest::newRow("registered") << true << true << 30 << 200 << eightDays << false << 0;
    QTest::newRow("asked today") << true << false << 0 << 200 << eightDays << false << 0;
    // Exactly 7 days is not yet enough, and the service isn't even asked.
    QTest::newRow("asked a week ago") << true << false << 7 << 200 << eightDays << false << 0;
    QTest::newRow("8 days by both clocks") << true << false << 8 << 200 << eightDays << true << 1;
    // From 1 to 8 January is 7 days by date, so the service overrules the local clock, which says
    // 8.
    QTest::newRow("7 days by the service")
        << true << false << 8 << 200 << "2023-01-08T23:00:00" << false << 1;
    // An unreadable date and a failed request both count as not due, so a doubtful answer doesn't
    // bring up the dialog.
    QTest::newRow("service date unreadable") << true << false << 8 << 200 << "soon" << false << 1;
    QTest::newRow("request failed") << true << false << 8 << 503 << eightDays << false << 1;
}

void TestRegistrationRecord::isShowInstructorRegistration()
{
    QFETCH(bool, stateFile);
    QFETCH(bool, registered);
    QFETCH(int, localDaysAgo);
    QFETCH(int, serviceStatus);
    QFETCH(QString, serviceTime);
    QFETCH(bool, show);
    QFETCH(int, timeRequests);

    RegistrationRig rig(peer);
    rig.makeCourse("Optics");
    if (stateFile) {
        QJsonObject state = RegistrationRig::completeState({"Optics"}, {"General"}, {});
        QJsonObject api = state.value("api").toObject();
        // An unregistered record is one whose e-mail and institution fields are empty; the keys
        // stay in the file, and so do the id and the lists.
        if (!registered) {
            api.insert("email", "");
            api.insert("institutionName", "");
            api.insert("institutionId", "");
        }
        state.insert("api", api);
        QJsonObject local = state.value("local").toObject();
        local.insert("localTime", QDate::currentDate().addDays(-localDaysAgo).toString(Qt::ISODate));
        state.insert("local", local);
        RegistrationRig::writeState(state);
    }
    CloudPeer::Script answer;
    answer.status = serviceStatus;
    answer.body = QJsonDocument(QJsonObject{{"serverTime", serviceTime}}).toJson();
    rig.peer.script("GET", registrationPath + "server/time", answer);

    InstructorRegistration &registration = rig.make();
    WAIT_FOR_SENDS(registration);
    // The start-up send is dropped from the list, so the counts below belong to the question about
    // the dialog.
    rig.peer.requests.clear();
    QCOMPARE(registration.isShowInstructorRegistration(), show);
    // The count is taken without waiting, so the request must have been made by the time the call
    // returns. The total after it shows that nothing else was sent.
    QCOMPARE(rig.peer.requestsTo("GET", registrationPath + "server/time").size(), timeRequests);
    QCOMPARE(rig.requests().size(), timeRequests);
}

// A row sets a version code and the name left by an earlier call. A code found in the table
// replaces that name; an unknown one such as 0x00D0 leaves it, so the result is "7" after "7" and
// empty after an empty name.
void TestRegistrationRecord::windowsVersionNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("earlier"); // the name an earlier call found
    QTest::addColumn<QString>("name");
    QTest::newRow("8.1") << 0x00B0 << ""
                         << "8.1";
    QTest::newRow("10 and later") << 0x00C0 << ""
                                  << "10";
    QTest::newRow("XP") << 0x0030 << ""
                        << "XP";
    QTest::newRow("CE_6") << 0x0400 << ""
                          << "CE_6";
    QTest::newRow("a new name replaces the earlier") << 0x00A0 << "7"
                                                     << "8";
    QTest::newRow("not in the table") << 0x00D0 << ""
                                      << "";
    QTest::newRow("not in the table keeps the earlier") << 0x00D0 << "7"
                                                        << "7";
}

void TestRegistrationRecord::windowsVersionNames()
{
    QFETCH(int, code);
    QFETCH(QString, earlier);
    QFETCH(QString, name);
    OperatingSysInfoWin info(code);
    // The member works as the memory between calls, so setting it stands in for an earlier call
    // with another code.
    info.lastVersionName = earlier;
    QCOMPARE(info.platformVersion(), name);
    QCOMPARE(info.lastVersionName, name);
    QCOMPARE(info.platform(), QStringLiteral("WIN"));
}

void TestRegistrationRecord::linuxPlatform()
{
    OperatingSysInfoLinux info;
    QCOMPARE(info.platform(), QStringLiteral("LINUX"));
    QCOMPARE(info.platformVersion(), QSysInfo::productVersion());
    // The call above also leaves its result in lastVersionName, as the Windows class does.
    QCOMPARE(info.lastVersionName, QSysInfo::productVersion());
}

// Supplies main() with the application object. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRegistrationRecord)
#include "tst_registrationrecord.moc"
