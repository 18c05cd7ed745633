// Analytics event beacons as the cloud peer receives them: the body of each
// event type, its common members, and the switches that keep it home.
#include "beaconrig.h"
#include "cloudui/eventbeaconstarter.h"
#include "core/buildswitches.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

// Each test makes its own BeaconRig on the one shared peer, sends beacons through it and judges
// them by what the peer received. rig.send() returns when the beacon is done, so the results are
// read straight after it. Tests that use EventBeaconStarter have to wait for the beacons
// themselves.
class TestEventBeacon : public QObject
{
    Q_OBJECT

private:
    RegistrationPeer peer;

    // Collects the keys from the raw text, because a parsed QJsonObject gives them sorted and
    // would hide the order sent. It finds keys at every depth, and just those made of letters and
    // underscores.
    static QStringList keysAsSent(const QByteArray &body)
    {
        QStringList keys;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("\"([A-Za-z_]+)\"\\s*:")).globalMatch(QString::fromUtf8(body));
        while (it.hasNext())
            keys << it.next().captured(1);
        return keys;
    }

private slots:
    // The peer is set up once and handed to every rig, so its set-up is not repeated for each data
    // row.
    void initTestCase() { peer.setUp(); }

    // The "own" column holds the members that belong to one event type. bodyOfEachType() adds the
    // common ones. It passes the same numbers for every row, so the rows also show which of them
    // each type uses.
    void bodyOfEachType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("logType");
        QTest::addColumn<QJsonObject>("own");
        // A class meeting is identified by the class-section number itself, so 4 appears as its
        // identificationId and there is no classSectionId.
        QTest::newRow("0 class meeting")
            << 0 << "activity_vintaro_class_section_start" << QJsonObject{{"identificationId", "4"}};
        // A question has its own number, 17, and names the class section beside it.
        QTest::newRow("1 question") << 1 << "activity_vintaro_polling_session_start"
                                    << QJsonObject{{"identificationId", "17"},
                                                   {"classSectionId", "4"},
                                                   {"questionType", "numeric"}};
        // Here identificationId repeats the class-section number, and the question number 17 is
        // not used.
        QTest::newRow("2 self-paced")
            << 2 << "activity_vintaro_spp_start"
            << QJsonObject{{"identificationId", "4"}, {"classSectionId", "4"}, {"noOfQuestions", "12"}};
        // The demographic number is 2 and counts from one, so the second title, "Year of study",
        // is sent. It still goes as an array, with one entry.
        QTest::newRow("3 one demographic")
            << 3 << "activity_vintaro_demographics_start"
            << QJsonObject{{"identificationId", "4"},
                           {"classSectionId", "4"},
                           {"demographicsType", "run_selected_one"},
                           {"demographicsQuestionType", QJsonArray{"Year of study"}}};
        // Shares its log_type with the row above. demographicsType tells the two apart, and the
        // number 2 passed to the beacon has no effect.
        QTest::newRow("4 all demographics")
            << 4 << "activity_vintaro_demographics_start"
            << QJsonObject{{"identificationId", "4"},
                           {"classSectionId", "4"},
                           {"demographicsType", "run_all"},
                           {"demographicsQuestionType", QJsonArray{"Major", "Year of study"}}};
        // Has no members of its own, although the beacon is given the same numbers as the others.
        QTest::newRow("5 course created") << 5 << "activity_vintaro_course_create" << QJsonObject();
        QTest::newRow("6 roll call") << 6 << "activity_vintaro_roll_call_start"
                                     << QJsonObject{{"identificationId", "4"}, {"classSectionId", "4"}};
    }
    void bodyOfEachType()
    {
        QFETCH(int, type);
        QFETCH(QString, logType);
        QFETCH(QJsonObject, own);
        BeaconRig rig(peer);
        rig.attachRecord();
        // Type 4 is what the "CANVAS" expected below comes from.
        rig.openCourse(QStringLiteral("Biology 101"), 4);

        // Taken on both sides of the send, so that the event's time can be checked without a fixed
        // clock.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // After the type come class section 4, question 17, question type 2 (numeric), 12
        // questions, and the demographic number in both last places.
        auto *beacon = new SendEventBeaconThread(type, 4, 17, 2, 12, 2, 2, rig.controller());
        // Must be set before the beacon is sent, since types 3 and 4 take their titles from this
        // list.
        beacon->setDemographicsQuestionTypes({{"s1", "Major", "", {}}, {"s2", "Year of study", "", {}}});
        rig.send(beacon);
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        QCOMPARE(rig.beacons().size(), 1);
        const QJsonObject body = rig.beacons().first().json();
        // The body is one object inside another: "log_event" holds just "ANALYTIC_LOG", and that
        // holds the members.
        QCOMPARE(body.keys(), QStringList{"log_event"});
        QCOMPARE(body.value("log_event").toObject().keys(), QStringList{"ANALYTIC_LOG"});
        const QJsonObject log = rig.onlyLog();

        // Starts from the type's own members and adds the common ones, so the key comparison below
        // covers the complete log.
        QJsonObject expected = own;
        expected.insert("log_type", logType);
        expected.insert("isCourseNimbEnabled", false);
        expected.insert("applicationId", "0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f");
        expected.insert("userId", "7a1c9e52-0b3d-4f6e-8a2b-1c3d5e7f9a0b");
        expected.insert("institutionId", "3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d");
        // Platform and versions come from the registration object, because they depend on the
        // machine and build that run the test.
        expected.insert("os", rig.registration->getPlatform());
        expected.insert("osVersion", rig.registration->getPlatformVersion());
        expected.insert("productVersion", rig.registration->getVersion());
        expected.insert("courseName", "Biology 101");
        expected.insert("lms", "CANVAS");
        // Without this, an empty platform on both sides would pass as a match.
        QVERIFY(!rig.registration->getPlatform().isEmpty());

        // The date is decimal text of whole seconds, taken while the beacon ran.
        const QJsonValue date = log.value("eventDate");
        QVERIFY(date.isString());
        QVERIFY(QRegularExpression("^[0-9]+$").match(date.toString()).hasMatch());
        // Both ends are included, since the times are whole seconds and the entire send often
        // falls within one of them.
        QVERIFY(date.toString().toLongLong() >= before && date.toString().toLongLong() <= after);
        QJsonObject withoutDate = log;
        withoutDate.remove("eventDate");
        // The keys are compared first, which catches a missing or a surplus member. The loop then
        // compares the values one at a time, so that a failure names the member and shows what was
        // sent.
        QCOMPARE(withoutDate.keys(), expected.keys());
        for (const QString &key : expected.keys())
            QVERIFY2(
                withoutDate.value(key) == expected.value(key),
                qPrintable(key + ": " + QJsonDocument(QJsonObject{{key, withoutDate.value(key)}}).toJson()));

        // As sent, every object's keys come in ascending order.
        QStringList sent = keysAsSent(rig.beacons().first().body);
        // Takes out the two wrapper names, which leaves the keys of the log itself for the order
        // check.
        sent.removeAll("log_event");
        sent.removeAll("ANALYTIC_LOG");
        QStringList sorted = sent;
        sorted.sort();
        QCOMPARE(sent, sorted);
        // The raw text must hold as many keys as the parsed log. A key sent twice would be merged
        // by the parser and show up here.
        QCOMPARE(sent.size(), log.size());
    }

    // An unknown event type builds nothing: the body is empty.
    void unknownTypeSendsEmptyBody()
    {
        BeaconRig rig(peer);
        rig.send(new SendEventBeaconThread(9, 4, 17, 1, -1, -1, -1, rig.controller()));
        // The request is still made. It is the content that is missing and not the beacon.
        QCOMPARE(rig.beacons().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(rig.beacons().first().body).object(), QJsonObject());
        QVERIFY(!rig.beacons().first().body.contains("log_event"));
    }

    // What a beacon leaves out, and the integers it writes as text.
    void missingNumbersAndMembers()
    {
        BeaconRig rig(peer);
        rig.send(new SendEventBeaconThread(0, -1, -1, -1, -1, -1, -1, rig.controller()));
        QJsonObject log = rig.onlyLog();
        // A missing number is not left out here but sent as -1, and as text: a JSON number would
        // not equal this string value.
        QCOMPARE(log.value("identificationId"), QJsonValue("-1"));
        QVERIFY(!log.contains("classSectionId"));

        // onlyLog() is meant for a single beacon, so the earlier one is removed before the next is
        // sent.
        rig.peer.requests.clear();
        rig.send(new SendEventBeaconThread(5, -1, -1, -1, -1, -1, -1, rig.controller()));
        log = rig.onlyLog();
        QVERIFY(!log.contains("identificationId"));
        QVERIFY(!log.contains("classSectionId"));

        rig.peer.requests.clear();
        // A question with a known class section but no number of its own: classSectionId is sent
        // as "3" and identificationId as "-1".
        rig.send(new SendEventBeaconThread(1, 3, -1, -1, -1, -1, -1, rig.controller()));
        log = rig.onlyLog();
        QCOMPARE(log.value("identificationId"), QJsonValue("-1"));
        QCOMPARE(log.value("classSectionId"), QJsonValue("3"));
    }

    // Codes 1 to 3 have their own texts. An unknown code such as 5 falls back to multiple choice
    // and logs a warning, so the event is still sent.
    void questionTypeText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        QTest::newRow("1") << 1 << "multiple_choice" << false;
        QTest::newRow("2") << 2 << "numeric" << false;
        QTest::newRow("3") << 3 << "short_answer" << false;
        QTest::newRow("5 unknown") << 5 << "multiple_choice" << true;
    }
    void questionTypeText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        BeaconRig rig(peer);
        // Has to be announced before the beacon runs. Qt Test also fails the row if the announced
        // warning does not come.
        if (warns)
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("unknown question type:\\s*5\\s*\\. Default MC will be used"));
        rig.send(new SendEventBeaconThread(1, 2, 8, code, -1, -1, -1, rig.controller()));
        QCOMPARE(rig.onlyLog().value("questionType"), QJsonValue(text));
    }

    void lmsText_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("text");
        // Listed in the order of the type numbers, which start at one, so type n is at index n -
        // 1: type 4 gives codes[3], "CANVAS". Type 7 has an empty text.
        const char *const codes[] = {"General", "BB", "D2L", "CANVAS", "MOODLE", "SAKAI", ""};
        for (unsigned type = 1; type <= 7; ++type)
            QTest::newRow(qPrintable(QString::number(type))) << type << QString::fromLatin1(codes[type - 1]);
    }
    void lmsText()
    {
        QFETCH(unsigned, type);
        QFETCH(QString, text);
        BeaconRig rig(peer);
        rig.openCourse(QStringLiteral("Chemistry"), type);
        // A roll call serves as the carrier, as the course's type is a common member and does not
        // depend on the event.
        rig.send(new SendEventBeaconThread(6, 1, -1, -1, -1, -1, -1, rig.controller()));
        QCOMPARE(rig.onlyLog().value("lms"), QJsonValue(text));
    }

    // The number counts from one, so 1 gives "Major" and 3 gives "Campus" in a list of three.
    // Numbers outside the list, such as 0 and 4, give an empty array and not a missing member.
    void demographicTitles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QJsonArray>("titles");
        QTest::newRow("first of three") << 3 << 1 << 3 << QJsonArray{"Major"};
        QTest::newRow("last of three") << 3 << 3 << 3 << QJsonArray{"Campus"};
        QTest::newRow("number 0") << 3 << 0 << 3 << QJsonArray();
        QTest::newRow("beyond the list") << 3 << 4 << 3 << QJsonArray();
        // Type 4 takes the whole list in its order and does not need the number, which is -1 here.
        QTest::newRow("all of three") << 4 << -1 << 3 << QJsonArray{"Major", "Year of study", "Campus"};
        QTest::newRow("all of none") << 4 << -1 << 0 << QJsonArray();
    }
    void demographicTitles()
    {
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(int, listed);
        QFETCH(QJsonArray, titles);
        // Each question also has an id, a description and answers. The expected arrays show that
        // just the titles leave the program.
        const QList<DemographicsQuestion> all{{"s1", "Major", "d", {"A", "B"}},
                                              {"s2", "Year of study", "d", {"1", "2"}},
                                              {"s3", "Campus", "d", {"N", "S"}}};
        BeaconRig rig(peer);
        // The number goes into both last arguments, the same way bodyOfEachType() passes its 2.
        auto *beacon = new SendEventBeaconThread(type, 2, -1, -1, -1, number, number, rig.controller());
        // Cuts the list to the length of the row. With 0 the list is empty, as in "all of none".
        beacon->setDemographicsQuestionTypes(all.mid(0, listed));
        rig.send(beacon);
        QCOMPARE(rig.onlyLog().value("demographicsQuestionType"), QJsonValue(titles));
    }

    // No registration record and no open course: the members stay, empty.
    void withoutRecordOrCourse()
    {
        BeaconRig rig(peer);
        // The beacon is sent without attachRecord() and openCourse(), which the other tests call
        // to fill these members.
        rig.send(new SendEventBeaconThread(5, -1, -1, -1, -1, -1, -1, rig.controller()));
        const QJsonObject log = rig.onlyLog();
        for (const char *key : {"applicationId", "userId", "institutionId", "os", "osVersion",
                                "productVersion", "courseName"}) {
            // Tested apart from the value, so that a missing member is reported by its name. Its
            // value would be undefined, which is not equal to an empty text.
            QVERIFY2(log.contains(key), key);
            QCOMPARE(log.value(key), QJsonValue(""));
        }
    }

    // The body reports the course as it was when the activity started, even
    // if the course changes before the beacon's thread runs.
    void valuesTakenAtCreation()
    {
        BeaconRig rig(peer);
        rig.openCourse(QStringLiteral("Physics"), 2);
        // The values are copied in the constructor, on the caller's side. Reading them when the
        // thread runs would give "History" and "MOODLE" here.
        auto *beacon = new SendEventBeaconThread(0, 5, -1, -1, -1, -1, -1, rig.controller());
        rig.openCourse(QStringLiteral("History"), 5);
        rig.send(beacon);
        QCOMPARE(rig.onlyLog().value("courseName"), QJsonValue("Physics"));
        QCOMPARE(rig.onlyLog().value("lms"), QJsonValue("BB"));
    }

    // The analytics switch gates the send in the cloud client, the cloud
    // source switch the source: the beacon runs, and only with both on does
    // anything reach the peer. The last row is the production build.
    void switches_data()
    {
        // The two switches are handed to the rig, so all combinations tested here run in one
        // build.
        QTest::addColumn<bool>("analytics");
        QTest::addColumn<bool>("cloudSource");
        QTest::addColumn<int>("received");
        QTest::newRow("both on") << true << true << 1;
        QTest::newRow("analytics off") << false << true << 0;
        QTest::newRow("no cloud source") << true << false << 0;
        // Uses the constants of the build itself. The expected 0 holds as long as at least one of
        // them is off, and turning both on makes this row fail.
        QTest::newRow("production") << BuildSwitches::analyticsBeacons << BuildSwitches::webAndCloudSources
                                    << 0;
    }
    void switches()
    {
        QFETCH(bool, analytics);
        QFETCH(bool, cloudSource);
        QFETCH(int, received);
        BeaconRig rig(peer, analytics, cloudSource);
        rig.send(new SendEventBeaconThread(6, 2, -1, -1, -1, -1, -1, rig.controller()));
        // The count is read after send() has returned, as in the rows that expect one beacon, so a
        // 0 does not mean that it was read too early.
        QCOMPARE(rig.beacons().size(), received);
    }
    // Each activity's start gives one beacon of its type with the
    // Controller's class-section number, and the beacon deletes itself.
    void starters_data()
    {
        // The activity is a plain word that starters() maps to a method of the starter. The
        // numbers in "own" come from the state that starters() prepares.
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("logType");
        QTest::addColumn<QJsonObject>("own");
        QTest::newRow("course created") << "course"
                                        << "activity_vintaro_course_create" << QJsonObject();
        QTest::newRow("class meeting")
            << "meeting"
            << "activity_vintaro_class_section_start" << QJsonObject{{"identificationId", "3"}};
        // 41 is the question number given to questionStarted(), 3 is the Controller's number, and
        // "numeric" follows from vote mode 103 by way of type code 2.
        QTest::newRow("numeric question")
            << "question"
            << "activity_vintaro_polling_session_start"
            << QJsonObject{{"identificationId", "41"}, {"classSectionId", "3"}, {"questionType", "numeric"}};
        // The 7 is the question count from setSppParameters() and not an argument of the starter.
        QTest::newRow("self-paced run")
            << "selfpaced"
            << "activity_vintaro_spp_start"
            << QJsonObject{{"identificationId", "3"}, {"classSectionId", "3"}, {"noOfQuestions", "7"}};
        // Position 2 in a queue of "Major" and "Campus", counted from one, is "Campus".
        QTest::newRow("one demographic") << "demographic"
                                         << "activity_vintaro_demographics_start"
                                         << QJsonObject{{"identificationId", "3"},
                                                        {"classSectionId", "3"},
                                                        {"demographicsType", "run_selected_one"},
                                                        {"demographicsQuestionType", QJsonArray{"Campus"}}};
        QTest::newRow("all demographics")
            << "demographics"
            << "activity_vintaro_demographics_start"
            << QJsonObject{{"identificationId", "3"},
                           {"classSectionId", "3"},
                           {"demographicsType", "run_all"},
                           {"demographicsQuestionType", QJsonArray{"Major", "Campus"}}};
        QTest::newRow("roll call") << "rollcall"
                                   << "activity_vintaro_roll_call_start"
                                   << QJsonObject{{"identificationId", "3"}, {"classSectionId", "3"}};
    }
    void starters()
    {
        QFETCH(QString, activity);
        QFETCH(QString, logType);
        QFETCH(QJsonObject, own);
        BeaconRig rig(peer);
        rig.openCourse(QStringLiteral("Geology"), 1);
        // The files must exist before updateSessionNumber() looks at the course's folder. Each
        // QFile closes at the end of its turn and leaves an empty file behind.
        for (const char *file : {"L2401011000.xml", "L2401081000.xml", "notes.txt"}) {
            QFile meeting(rig.window.sessionData("Geology") + file);
            QVERIFY(meeting.open(QIODevice::WriteOnly));
        }
        rig.controller()->updateSessionNumber();
        // Checked here because most rows expect this 3, and a wrong number would otherwise look
        // like a fault in the beacon.
        QCOMPARE(rig.controller()->getSessionNumber(), 3);
        rig.controller()->setSppParameters(7, 3, QString(), 60);

        EventBeaconStarter starter(rig.controller());
        // A QPointer turns null when its object is deleted, which is how the test sees that a
        // beacon has deleted itself without touching it afterwards.
        QList<QPointer<SendEventBeaconThread>> started;
        // Connected before any activity starts, since the signal is the test's way to get hold of
        // the beacon and have the rig watch it.
        connect(&starter, &EventBeaconStarter::beaconStarted, this,
                [&started, &rig](SendEventBeaconThread *beacon) {
                    started << beacon;
                    rig.watch(beacon);
                });
        const QList<DemographicsQuestion> queue{{"s1", "Major", "", {}}, {"s3", "Campus", "", {}}};
        // The last branch takes every other word, so a misspelt activity in the data would run as
        // a roll call and fail on its log_type.
        if (activity == "course")
            starter.courseCreated();
        else if (activity == "meeting")
            starter.classMeetingOpened();
        else if (activity == "question")
            starter.questionStarted(41, 103);
        else if (activity == "selfpaced")
            starter.selfPacedRunStarted();
        else if (activity == "demographic")
            starter.demographicQuestionStarted(2, queue);
        else if (activity == "demographics")
            starter.allDemographicQuestionsStarted(queue);
        else
            starter.rollCallStarted();

        QCOMPARE(started.size(), 1);
        // Waits for both the end of the run and the deletion. The macro keeps the event loop going
        // meanwhile, which a deferred deletion needs. The acquire load makes what the thread wrote
        // before it raised the count visible here.
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended.load(std::memory_order_acquire) == 1 && started.first().isNull(),
                                 15000);
        QCOMPARE(rig.beacons().size(), 1);
        QJsonObject log = rig.onlyLog();
        QCOMPARE(log.value("log_type"), QJsonValue(logType));
        // Checks the type's own members. The loop after it compares the presence of each such
        // member, so one that belongs to another type fails too. Common members are left to
        // bodyOfEachType().
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            QCOMPARE(log.value(it.key()), it.value());
        for (const char *key : {"identificationId", "classSectionId", "questionType", "noOfQuestions",
                                "demographicsType", "demographicsQuestionType"})
            QCOMPARE(log.contains(key), own.contains(key));
    }

    // Beacons started back to back run beside each other, each with its own
    // body, and each deletes itself once done.
    void severalAtOnce()
    {
        BeaconRig rig(peer);
        rig.openCourse(QStringLiteral("Astronomy"), 3);
        EventBeaconStarter starter(rig.controller());
        QList<QPointer<SendEventBeaconThread>> started;
        connect(&starter, &EventBeaconStarter::beaconStarted, this,
                [&started, &rig](SendEventBeaconThread *beacon) {
                    started << beacon;
                    rig.watch(beacon);
                });
        const QList<DemographicsQuestion> queue{{"s1", "Major", "", {}}};
        starter.classMeetingOpened();
        // Four questions with different numbers, so that a body mixed up between threads would
        // show as a doubled or missing number.
        for (int id = 1; id <= 4; ++id)
            starter.questionStarted(id, 102);
        starter.allDemographicQuestionsStarted(queue);
        starter.rollCallStarted();
        // One class meeting, four questions, one demographics run and one roll call. The count is
        // complete before any waiting, as the signal comes during each call.
        QCOMPARE(started.size(), 7);
        // A null pointer for each beacon means that all of them have finished and deleted
        // themselves, so the requests can be read.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(started.cbegin(), started.cend(),
                        [](const QPointer<SendEventBeaconThread> &b) { return b.isNull(); }),
            20000);

        QStringList received;
        for (const CloudPeerRequest &request : rig.beacons()) {
            const QJsonObject log =
                request.json().value("log_event").toObject().value("ANALYTIC_LOG").toObject();
            QCOMPARE(log.value("courseName"), QJsonValue("Astronomy"));
            // Type and number together tell the seven beacons apart.
            received << log.value("log_type").toString() + " " + log.value("identificationId").toString();
        }
        // The threads run side by side and may arrive in any order, so the list is sorted before
        // it is compared.
        received.sort();
        // The zeros are the class-section number: unlike starters(), this test has no meeting
        // files and does not call updateSessionNumber().
        QCOMPARE(received,
                 (QStringList{
                     "activity_vintaro_class_section_start 0", "activity_vintaro_demographics_start 0",
                     "activity_vintaro_polling_session_start 1", "activity_vintaro_polling_session_start 2",
                     "activity_vintaro_polling_session_start 3", "activity_vintaro_polling_session_start 4",
                     "activity_vintaro_roll_call_start 0"}));
    }

    // Codes are those of questionTypeText(): 103 gives 2, which is sent as "numeric". Mode 106
    // counts as multiple choice, and so does 0, which stands for a mode without a code of its own.
    void voteModeGivesTypeCode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::newRow("102") << 102 << 1;
        QTest::newRow("103") << 103 << 2;
        QTest::newRow("104") << 104 << 3;
        QTest::newRow("106") << 106 << 1;
        QTest::newRow("0") << 0 << 1;
    }
    void voteModeGivesTypeCode()
    {
        QFETCH(int, mode);
        QFETCH(int, code);
        // Called on the class, without a starter or a rig, since the result depends on the mode
        // alone.
        QCOMPARE(EventBeaconStarter::questionTypeCode(mode), code);
    }
};

QTEST_MAIN(TestEventBeacon)
#include "tst_eventbeacon.moc"
