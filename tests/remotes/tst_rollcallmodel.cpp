/*
 * Takes a roll-call model through its working order: initialize for a number of students,
 * optionally load the course's file, insert the students so that each gets a code, notify, then
 * key letters one at a time with insertVote and write the file. Results are read from the model's
 * getters, from the signals of the VoteEventsQt given to it, and from the bytes on disk. The fill
 * helper does the steps up to notify for most of the keying and file tests. Codes are shuffled, so
 * the tests ask for a student's code or search for a suitable seed instead of expecting fixed
 * letters.
 */
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/voteelement.h"
#include "remotes/remoteidfilehandler.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "remotes/rollcall/rollcallsession.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// Roll call's codes, keyed registrations and its rewrite of "RemoteID.csv",
// announced through the real vote-events bridge on the test's own thread.
class TestRollCallModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // A length of L letters gives 5 * 4^(L-1) codes: 20, 80, 320 for 2, 3 and 4 letters. The rows
    // sit on both sides of these limits, so 20 students still get 2 letters and 21 need 3. No
    // students at all still means 2 letters.
    void codeLengths_data()
    {
        QTest::addColumn<unsigned>("students");
        QTest::addColumn<unsigned>("length");
        for (auto [students, length] : std::initializer_list<std::pair<unsigned, unsigned>>{
                 {0, 2}, {1, 2}, {20, 2}, {21, 3}, {80, 3}, {81, 4}, {320, 4}, {321, 5}})
            QTest::addRow("%u students", students) << students << length;
    }
    void codeLengths()
    {
        QFETCH(unsigned, students);
        QFETCH(unsigned, length);
        VoteEventsQt events;
        RollCallModel model(&events);
        model.initialize(students);
        QCOMPARE(model.getCodeLength(), length);

        const QStringList codes = model.getCodes();
        // Five choices for the first letter and four for each one after it, because a letter may
        // not follow itself: for 3 letters 5 * 4 * 4 = 80. All possible codes are made, not just
        // as many as there are students.
        QCOMPARE(codes.size(), int(5 * std::pow(4, length - 1)));
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
        for (const QString &code : codes) {
            QCOMPARE(unsigned(code.size()), length);
            for (int k = 0; k < code.size(); ++k) {
                QVERIFY2(code.at(k) >= 'A' && code.at(k) <= 'E', qPrintable(code));
                if (k > 0)
                    QVERIFY2(code.at(k) != code.at(k - 1), qPrintable(code));
            }
        }
        // D keyed twice unregisters a remote, so this pair must not be a code. The check on
        // neighbouring letters above rules it out inside longer codes as well.
        QVERIFY(!codes.contains("DD"));
        QVERIFY(unsigned(codes.size()) >= students);
    }

    // The same seed must give the same order. Another seed must give another order of the same
    // codes, which is why the lists are sorted before they are compared. 300 students need 4
    // letters, so 320 codes are shuffled.
    void seedFixesOrder()
    {
        VoteEventsQt events;
        RollCallModel a(&events), b(&events), c(&events);
        a.setShuffleSeed(7);
        b.setShuffleSeed(7);
        c.setShuffleSeed(8);
        a.initialize(300);
        b.initialize(300);
        c.initialize(300);
        QCOMPARE(a.getCodes(), b.getCodes());
        QVERIFY(a.getCodes() != c.getCodes());
        QStringList sorted = a.getCodes();
        sorted.sort();
        QStringList other = c.getCodes();
        other.sort();
        QCOMPARE(sorted, other);
        // The first codes in creation order, before the shuffle.
        RollCallModel plain(&events);
        // createCodes alone leaves the codes unshuffled. The first letter changes fastest: A at
        // the end takes B, C, D and E before it, then B at the end begins with AB.
        plain.createCodes(2);
        QCOMPARE(plain.getCodes().mid(0, 5), (QStringList{"BA", "CA", "DA", "EA", "AB"}));
    }

    // Keys are letters, "s<N>" (the code of student N, keyed letter by
    // letter) or "D*" (the code, starting with D, of a student other than
    // the first); remotes R1 and R2 take turns as written ("R2:" prefix).
    void keys_data()
    {
        // In "announced", "+code remote" is a registration and "-remote" its end, in the order
        // heard. "registered" holds "remote=code" for what is left at the end. In both, "s<N>"
        // stands for that student's code.
        QTest::addColumn<int>("students");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<int>("takeovers");
        // Codes that must be (and must not be) handed out, found by seed.
        QTest::addColumn<QStringList>("handedOut");
        QTest::addColumn<QStringList>("notHandedOut");

        // 21 students make the codes 3 letters long. After A B A nothing matches, as ABA was given
        // to nobody; the next key pushes out the oldest letter and leaves BAC. The row therefore
        // needs a seed that hands out BAC but not ABA.
        QTest::newRow("A B A C leaves BAC, which registers")
            << 21 << QStringList{"A", "B", "A", "C"} << QStringList{"R1=BAC"} << QStringList{"+BAC R1"} << 0
            << QStringList{"BAC"} << QStringList{"ABA"};
        QTest::newRow("D D unregisters")
            << 20 << QStringList{"s1", "D", "D"} << QStringList{} << QStringList{"+s1 R1", "-R1"} << 0
            << QStringList{} << QStringList{};
        QTest::newRow("one D does not") << 20 << QStringList{"s1", "D"} << QStringList{"R1=s1"}
                                        << QStringList{"+s1 R1"} << 0 << QStringList{} << QStringList{};
        // With 80 students all 80 three-letter codes are handed out, so there is a D-code to key.
        // Its first D follows the D keyed just before and unregisters the remote; the two letters
        // left are too few for a code, so nothing is registered afterwards.
        QTest::newRow("AD then a D-code unregisters at its first D")
            << 80 << QStringList{"s1", "A", "D", "D*"} << QStringList{} << QStringList{"+s1 R1", "-R1"} << 0
            << QStringList{} << QStringList{};
        // The old registration is announced as ended before the new one starts. Moving a remote to
        // another student is not a takeover: the count stays 0.
        QTest::newRow("a second code moves the remote")
            << 20 << QStringList{"s1", "s2"} << QStringList{"R1=s2"} << QStringList{"+s1 R1", "-R1", "+s2 R1"}
            << 0 << QStringList{} << QStringList{};
        // Here the student keeps the code but changes remotes: R1 is announced as gone before R2
        // is registered, and one takeover is noted.
        QTest::newRow("a second remote takes the student over")
            << 20 << QStringList{"s1", "R2:s1"} << QStringList{"R2=s1"}
            << QStringList{"+s1 R1", "-R1", "+s1 R2"} << 1 << QStringList{} << QStringList{};
        // Keying the own code again is not ignored: it ends the registration and makes it anew,
        // without counting as a takeover.
        QTest::newRow("keying the own code again")
            << 20 << QStringList{"s3", "s3"} << QStringList{"R1=s3"} << QStringList{"+s3 R1", "-R1", "+s3 R1"}
            << 0 << QStringList{} << QStringList{};
        // 3 students share out 20 codes, so the last code of the list belongs to nobody. It
        // registers nothing and stays as the remote's keyed sequence.
        QTest::newRow("a code nobody was given waits")
            << 3 << QStringList{"unused"} << QStringList{} << QStringList{} << 0 << QStringList{}
            << QStringList{};
    }
    void keys()
    {
        QFETCH(int, students);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, registered);
        QFETCH(QStringList, announced);
        QFETCH(int, takeovers);
        QFETCH(QStringList, handedOut);
        QFETCH(QStringList, notHandedOut);

        VoteEventsQt events;
        QStringList heard;
        // Both signals write into one list, so their order relative to each other is checked too.
        connect(&events, &VoteEventsQt::registerRemoteSignal, this,
                [&](const QString &code, const QString &id) { heard << "+" + code + " " + id; });
        connect(&events, &VoteEventsQt::unregisterRemoteSignal, this,
                [&](const QString &id) { heard << "-" + id; });
        RollCallModel model(&events);
        // Tries seeds until the codes given out suit the row. Rows without demands take seed 1, as
        // both conditions hold for empty lists. The bound of 1000 turns a row that cannot be met
        // into a failure instead of an endless loop.
        for (quint32 seed = 1;; ++seed) {
            QVERIFY(seed < 1000);
            model.clear();
            model.setShuffleSeed(seed);
            fill(model, students);
            // Codes are handed out from the front of the shuffled list, one per inserted student,
            // so the first ones are those in use.
            const QStringList given = model.getCodes().mid(0, students);
            auto has = [&](const QString &code) { return given.contains(code); };
            if (std::all_of(handedOut.begin(), handedOut.end(), has) &&
                std::none_of(notHandedOut.begin(), notHandedOut.end(), has))
                break;
        }

        auto codeOf = [&](const QString &student) { return model.getCodeOfStudent(student); };
        QString lastUnused;
        for (QString key : keys) {
            QString remote = "R1";
            if (key.startsWith("R2:")) {
                remote = "R2";
                key = key.mid(3);
            }
            QString letters = key;
            if (key.startsWith('s'))
                letters = codeOf(key);
            else if (key == "D*")
                letters = firstCodeStartingWith(model, 'D', codeOf("s1"));
            else if (key == "unused")
                letters = lastUnused = model.getCodes().last();
            // Fails when a student has no code or no fitting D-code exists; otherwise the loop
            // below would key nothing and the row could pass for the wrong reason.
            QVERIFY2(!letters.isEmpty(), qPrintable(key));
            for (QChar letter : letters)
                model.insertVote(remote, QString(letter));
        }
        if (!lastUnused.isEmpty())
            QCOMPARE(model.getKeyedSequence("R1"), lastUnused);

        // Students and codes in the expectations are written back as codes.
        auto asCode = [&](const QString &s) { return s.startsWith('s') ? codeOf(s) : s; };
        QStringList expectedHeard;
        // For "+s1 R1" the part between the plus and the space is translated and the remote is put
        // back after it; "-R1" holds no student and is taken as it is.
        for (const QString &a : announced) {
            if (a.startsWith('+'))
                expectedHeard << "+" + asCode(a.mid(1).section(' ', 0, 0)) + " " + a.section(' ', 1);
            else
                expectedHeard << a;
        }
        QCOMPARE(heard, expectedHeard);

        // The model maps remotes to student IDs, so the IDs are turned into codes to match the
        // expectations. A QMap runs in key order: a row with several remotes would have to list
        // them sorted.
        QStringList actual;
        const QMap<QString, QString> regs = model.getRegistrations();
        for (auto it = regs.constBegin(); it != regs.constEnd(); ++it)
            actual << it.key() + "=" + model.getCodeOfStudent(it.value());
        QStringList expected;
        for (const QString &r : registered)
            expected << r.section('=', 0, 0) + "=" + asCode(r.section('=', 1));
        QCOMPARE(actual, expected);

        QCOMPARE(model.getTakeovers().size(), takeovers);
        // A takeover names the student, the remote that lost the registration and the one that got
        // it, in this order.
        if (takeovers)
            QCOMPARE(model.getTakeovers().first(), (RollCallModel::Takeover{"s1", "R1", "R2"}));
        // This equals the number of remotes just because no row leaves two remotes with one
        // student; students are what is counted.
        QCOMPARE(model.getRegisteredRosterCount(), registered.size());
    }

    // Keys the two letters of a code with an F between them. The F must not reach the model's
    // sequence, or the letters would no longer be neighbours and no registration would follow. The
    // session still keeps it as a vote, hence 3 votes for 2 letters.
    void sessionPassesKeysButF()
    {
        VoteEventsQt events;
        QSignalSpy registeredSpy(&events, &VoteEventsQt::registerRemoteSignal);
        RollCallModel model(&events);
        fill(model, 20);
        const QString code = model.getCodeOfStudent("s4");
        RollCallSession session(&model, &events);
        session.setVoteStatus(IVoteSessionMutators::Running);
        auto key = [&](const QString &letter) {
            session.addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(), "1A2B3C4D",
                                            letter.toStdString(), IVoteConstants::MC, 0, true, false, -1, 0));
        };
        key(code.left(1));
        key("F");
        QCOMPARE(model.getKeyedSequence("1A2B3C4D"), code.left(1));
        key(code.mid(1));
        QCOMPARE(registeredSpy.count(), 1);
        QCOMPARE(model.getRegistrations().value("1A2B3C4D"), QStringLiteral("s4"));
        QCOMPARE(session.getVotes().size(), 3);
        QVERIFY(session.getTotalAnswers());
    }

    // The course's file before, what roll call does, the file after.
    void rewrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("after");
        const QByteArray uuid = "6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab";
        // Lines whose remote ID is not eight upper-case hex digits: lower case, twelve digits, a
        // UUID. The model does not take them as its own, and each rewrite must carry them over
        // unchanged and in place.
        const QByteArray others = "\"#1a2b3c4d\",\"lower\"\r\n"
                                  "\"#1A2B3C4D5E6F\",\"twelve\"\r\n"
                                  "\"#" +
                                  uuid + "\",\"cloud\"\r\n";
        // A registration that did not change keeps its line as written, with the capital S,
        // although the model holds the ID in lower case. Line ends become CR LF.
        QTest::newRow("nothing keyed: same lines, empty lines dropped")
            << QByteArray("\"#1A2B3C4D\",\"S1\"\n\n" + others) << QStringList{}
            << QByteArray("\"#1A2B3C4D\",\"S1\"\r\n" + others);
        QTest::newRow("changed remote replaced in place, others kept")
            << QByteArray("\"#1A2B3C4D\",\"s1\"\r\n" + others + "\"#0000000B\",\"s2\"\r\n")
            << QStringList{"1A2B3C4D:s3"}
            << QByteArray("\"#1A2B3C4D\",\"s3\"\r\n" + others + "\"#0000000B\",\"s2\"\r\n");
        // 0000000A is unregistered by its two Ds. 0000000B loses s2 to 2B3C4D5E, so its line goes
        // too, extra field included. The new remotes are appended sorted by ID, not in the order
        // keyed: 00000001 comes before 2B3C4D5E.
        QTest::newRow("unregistered dropped, new appended, takeover dropped")
            << QByteArray(others + "\"#0000000A\",\"gone\"\r\n\"#0000000B\",\"s2\",\"x\"\r\n")
            << QStringList{"0000000A:D", "0000000A:D", "2B3C4D5E:s2", "00000001:s1"}
            << QByteArray(others + "\"#00000001\",\"s1\"\r\n\"#2B3C4D5E\",\"s2\"\r\n");
        // The last line decides the student, s2, while the first one decides the place, ahead of
        // the other lines.
        QTest::newRow("duplicate lines of one remote collapse into its first")
            << QByteArray("\"#0000000C\",\"s1\"\r\n" + others + "\"#0000000C\",\"s2\"\r\n") << QStringList{}
            << QByteArray("\"#0000000C\",\"s2\"\r\n" + others);
        QTest::newRow("UTF-8 student IDs survive")
            << QByteArray("\"#0000000D\",\"Jos\xc3\xa9\"\r\n" + others) << QStringList{}
            << QByteArray("\"#0000000D\",\"Jos\xc3\xa9\"\r\n" + others);
        QTest::newRow("no file yet") << QByteArray() << QStringList{"0000000E:s1"}
                                     << QByteArray("\"#0000000E\",\"s1\"\r\n");
    }
    void rewrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, after);
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        // The folder is needed even in the row that starts without a file, as the model is to
        // create the file there.
        QDir().mkpath(course + "/SessionData");
        if (!before.isEmpty())
            writeFile(RemoteIDFileHandler::filePath(course), before);

        VoteEventsQt events;
        RollCallModel model(&events);
        model.initialize(3);
        // Loading succeeds without a file as well; the "no file yet" row depends on it, since only
        // a loaded model writes.
        QVERIFY(model.loadRegisteredStudents(course));
        for (int i = 1; i <= 3; ++i) {
            CardData card(QString(), QString(), QString("s%1").arg(i));
            bool already = false;
            model.insertStudent(card, already);
        }
        model.notifyRegisteredStudents();
        for (const QString &step : keys) {
            const QString remote = step.section(':', 0, 0);
            const QString what = step.section(':', 1);
            // After the colon stands either a student, whose code is keyed, or the letter to key.
            // With 3 students a code has 2 letters, so "0000000E:s1" becomes two calls of
            // insertVote.
            const QString letters = what.startsWith('s') ? model.getCodeOfStudent(what) : what;
            for (QChar c : letters)
                model.insertVote(remote, QString(c));
        }
        QVERIFY(model.writeOutData(course));
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)), after);

        // What the rest of the program reads back of it.
        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course);
        const QMap<QString, QString> regs = model.getRegistrations();
        // Checked in one direction: each registration of the model must be found by the handler.
        // The handler may know more, such as lines the model merely carried over.
        for (auto it = regs.constBegin(); it != regs.constEnd(); ++it)
            QCOMPARE(handler.getRegisteredStudents().value(it.key()), it.value());
    }

    // Five lines must be passed over: lower-case digits, ten digits, seven digits, an empty
    // student ID and missing quotes. Only the last line counts, and its student ID is put in lower
    // case, so "JSmith" in the file meets "jsmith" in the class.
    void loadTakesOnlyEightUpperCaseDigits()
    {
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        writeFile(RemoteIDFileHandler::filePath(course), "\"#1a2b3c4d\",\"s1\"\r\n"
                                                         "\"#1A2B3C4D5E\",\"s1\"\r\n"
                                                         "\"#1A2B3C4\",\"s1\"\r\n"
                                                         "\"#1A2B3C4D\",\"\"\r\n"
                                                         "#1A2B3C4D,s1\r\n"
                                                         "\"#0A0B0C0D\",\"JSmith\"\r\n");
        VoteEventsQt events;
        QSignalSpy spy(&events, &VoteEventsQt::registerRemoteSignal);
        RollCallModel model(&events);
        model.initialize(2);
        QVERIFY(model.loadRegisteredStudents(course));
        QCOMPARE(model.getRegistrations(), (QMap<QString, QString>{{"0A0B0C0D", "jsmith"}}));
        CardData jsmith("John", "Smith", "jsmith"), other("Ann", "Other", "aother");
        bool already = false;
        model.insertStudent(jsmith, already);
        QVERIFY(already);
        // The flag still holds true from the student before, so this also shows that insertStudent
        // sets it to false and does not leave it untouched.
        model.insertStudent(other, already);
        QVERIFY(!already);
        model.notifyRegisteredStudents();
        QCOMPARE(spy.count(), 1);
        // The code announced is the one insertStudent put into the caller's card.
        QCOMPARE(spy.at(0).at(0).toString(), jsmith.getCode());
        QCOMPARE(model.getRosterCount(), 2);
        QCOMPARE(model.getRegisteredRosterCount(), 1);
    }

    // "gone" has a registration but is not in the class. The model knows 3 students, s1, s2 and
    // "gone", yet the roster has 2, and of these just s1 is registered.
    void fileOnlyStudentsCountInNoTotal()
    {
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        writeFile(RemoteIDFileHandler::filePath(course), "\"#0000000A\",\"gone\"\r\n\"#0000000B\",\"s1\"\r\n"
                                                         "\"#0000000C\",\"s1\"\r\n");
        VoteEventsQt events;
        RollCallModel model(&events);
        fill(model, 2, course);
        QCOMPARE(model.getStudentCount(), 3);
        QCOMPARE(model.getRosterCount(), 2);
        // Two remotes of one student count once.
        QCOMPARE(model.getRegisteredRosterCount(), 1);
    }

    // Without a load the model does not know what the file holds, and writing would wipe out its
    // registrations. Writing then reports success and leaves the file alone. clear() brings this
    // state back, so a cleared model cannot empty the file either.
    void writesNothingUnlessLoaded()
    {
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        const QByteArray kept = "\"#1A2B3C4D\",\"s1\"\r\n";
        writeFile(RemoteIDFileHandler::filePath(course), kept);
        VoteEventsQt events;
        RollCallModel model(&events);
        model.initialize(2);
        QVERIFY(model.writeOutData(course));
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)), kept);
        QVERIFY(model.loadRegisteredStudents(course));
        model.clear();
        QVERIFY(!model.registrationsLoaded());
        QVERIFY(model.writeOutData(course));
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)), kept);
    }

    // A write that fails must return false, leave the old file whole and keep the new registration
    // in the model, so that a later write can still save it.
    void failedWriteKeepsModel()
    {
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        const QString data = course + "/SessionData";
        writeFile(RemoteIDFileHandler::filePath(course), "\"#1A2B3C4D\",\"s1\"\r\n");
        VoteEventsQt events;
        RollCallModel model(&events);
        fill(model, 2, course);
        for (QChar c : model.getCodeOfStudent("s2"))
            model.insertVote("0000000F", QString(c));
        {
            // The folder is read-only just within this block; the second write below needs it
            // writable again.
            ReadOnlyFolder readOnly(data, {folder.path(), course});
            QVERIFY(!model.writeOutData(course));
        }
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)), QByteArray("\"#1A2B3C4D\",\"s1\"\r\n"));
        QCOMPARE(model.getRegistrations().size(), 2);
        // The retry saves both registrations. The line already in the file stays first, and
        // 0000000F is appended although it sorts before 1A2B3C4D.
        QVERIFY(model.writeOutData(course));
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)),
                 QByteArray("\"#1A2B3C4D\",\"s1\"\r\n\"#0000000F\",\"s2\"\r\n"));
    }

private:
    // Students s1 .. sN in order, each handed a code.
    static void fill(RollCallModel &model, int students, const QString &course = QString())
    {
        // The order counts: initialize makes the codes, the file is loaded before the students so
        // that insertStudent can tell who is registered already, and notify comes last, when all
        // have their codes. Without a course nothing is loaded. A failing QVERIFY in here leaves
        // this helper but not the test that called it.
        model.initialize(unsigned(students));
        if (!course.isEmpty())
            QVERIFY(model.loadRegisteredStudents(course));
        for (int i = 1; i <= students; ++i) {
            CardData card("N", "S", QString("s%1").arg(i));
            bool already = false;
            model.insertStudent(card, already);
        }
        model.notifyRegisteredStudents();
    }

    // Walks the students by the names that fill gives them, so it works just for a model filled
    // that way. An empty string means no other student has such a code, which keys() treats as a
    // failure.
    static QString firstCodeStartingWith(RollCallModel &model, QChar letter, const QString &except)
    {
        for (int i = 1; i <= model.getRosterCount(); ++i) {
            const QString code = model.getCodeOfStudent(QString("s%1").arg(i));
            if (code.startsWith(letter) && code != except)
                return code;
        }
        return QString();
    }
};

// Runs with a QCoreApplication and so needs no display; the model, the signals and the files do
// without a GUI.
QTEST_GUILESS_MAIN(TestRollCallModel)
#include "tst_rollcallmodel.moc"
