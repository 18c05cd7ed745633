/*
 * Qt Test cases that pin down how RemoteIDFileHandler loads, appends to, rewrites, archives and
 * deletes a course's file of remote registrations, ending with a case for the copying and signals
 * of CardData. A typical test writes raw bytes into a course folder that init() has just built,
 * calls the handler, then compares the file's bytes or the handler's two maps. File and maps are
 * separate states: appending leaves the maps alone, so a test has to load before it can see
 * registrations there. Tables of rows cover the parsing, refusal and removal rules, while the
 * remaining tests walk through sequences of calls.
 */
#include "remotes/carddata.h"
#include "remotes/remoteidfilehandler.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Uses the handler's own formatter for the expected text. The result has no line end, so callers
// add "\r\n" themselves.
QString line(const char *remote, const char *student)
{
    return RemoteIDFileHandler::registrationLine(QString::fromUtf8(remote), QString::fromUtf8(student));
}

// "remote=student" for each registration, in key order.
QStringList registrationsOf(const RemoteIDFileHandler &handler)
{
    QStringList out;
    // Bound once so that both iterators of the loop belong to the same map.
    const auto &map = handler.getRegisteredStudents();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

// "student=id|id" for each student, in key order.
QStringList listsOf(const RemoteIDFileHandler &handler)
{
    QStringList out;
    // Only the students are sorted; the IDs of one student keep the order of their list, which
    // lets load() check for file order.
    const auto &map = handler.getStudentRemoteIDs();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char('|'));
    return out;
}

} // namespace

class TestRemoteIdFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    QString course;
    QString file;

    // Takes bytes rather than text so that a test can choose its own line ends and encoding.
    void writeRemoteIds(const QByteArray &bytes) { writeFile(file, bytes); }

private slots:
    // Qt Test runs this before every test function and again for each data row, so no row sees a
    // file left by another.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        course = folder->filePath(QStringLiteral("Classes/Chem"));
        // mkpath() creates the missing parents too, so this one call makes the course folder as
        // well as the SessionData folder that archives go into.
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        // Has to follow the assignment of course, from which the handler derives the path.
        file = RemoteIDFileHandler::filePath(course);
    }
    // Runs after a failed test as well, so the folder object is gone before the next init().
    void cleanup() { folder.reset(); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("registrations");
        QTest::addColumn<QStringList>("lists");

        QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
        QTest::newRow("empty lines only") << QByteArray("\r\n\n\r\n") << QStringList() << QStringList();
        // Quotes and '#' are stripped from the fields. The second line comes out first because the
        // maps sort by key: "11111111" before "1A2B3C4D", "ada" before "jsmith".
        QTest::newRow("CR LF and LF") << QByteArray("\"#1A2B3C4D\",\"jsmith\"\r\n\"#11111111\",\"ada\"\n")
                                      << QStringList{"11111111=ada", "1A2B3C4D=jsmith"}
                                      << QStringList{"ada=11111111", "jsmith=1A2B3C4D"};
        QTest::newRow("one field skipped, three use two")
            << QByteArray("\"#1A2B3C4D\"\r\n\"#22222222\",\"bob\",\"extra\"\r\n")
            << QStringList{"22222222=bob"} << QStringList{"bob=22222222"};
        QTest::newRow("remote case kept, student lowered")
            << QByteArray("\"#1a2b3c4d\",\"JSmith\"\r\n") << QStringList{"1a2b3c4d=jsmith"}
            << QStringList{"jsmith=1a2b3c4d"};
        // The two maps may disagree: the second line replaces ada with bob as the remote's
        // student, yet ada's own list keeps the ID.
        QTest::newRow("a remote twice: later student, both lists")
            << QByteArray("\"#1A2B3C4D\",\"ada\"\r\n\"#1A2B3C4D\",\"bob\"\r\n") << QStringList{"1A2B3C4D=bob"}
            << QStringList{"ada=1A2B3C4D", "bob=1A2B3C4D"};
        // "ADA" is lowered to "ada", so all three lines belong to one student. Her list keeps
        // BBBBBBBB ahead of AAAAAAAA, as in the file, and the third line adds nothing.
        QTest::newRow("a student twice, file order, no repeats")
            << QByteArray("\"#BBBBBBBB\",\"ada\"\r\n\"#AAAAAAAA\",\"ADA\"\r\n\"#BBBBBBBB\",\"ada\"\r\n")
            << QStringList{"AAAAAAAA=ada", "BBBBBBBB=ada"} << QStringList{"ada=BBBBBBBB|AAAAAAAA"};
        // Lowering has to work on decoded text: C3 96 is a capital O with diaeresis and C3 B6 its
        // small form. The hex escapes end where they do because R and r are not hex digits; a
        // letter from A to F there would be swallowed.
        QTest::newRow("UTF-8 student") << QByteArray("\"#1A2B3C4D\",\"J\xC3\x96RG\"\r\n")
                                       << QStringList{QString::fromUtf8("1A2B3C4D=j\xC3\xB6rg")}
                                       << QStringList{QString::fromUtf8("j\xC3\xB6rg=1A2B3C4D")};
    }

    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, registrations);
        QFETCH(QStringList, lists);
        writeRemoteIds(content);

        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course);
        QCOMPARE(registrationsOf(handler), registrations);
        QCOMPARE(listsOf(handler), lists);
        // Begin and end come from separate calls, so this loop needs the getter to return a
        // reference to one and the same map.
        for (auto it = handler.getRegisteredStudents().cbegin(); it != handler.getRegisteredStudents().cend();
             ++it)
            QVERIFY(handler.isRemoteIDRegistered(it.key()));
    }

    void loadAddsWithoutEmptying()
    {
        writeRemoteIds("\"#1A2B3C4D\",\"ada\"\r\n");
        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course);
        // The second load merges into maps that are already filled; the repeated ID must not be
        // listed twice.
        handler.loadRegisteredStudents(course);
        QCOMPARE(listsOf(handler), QStringList{"ada=1A2B3C4D"});
        // Filled beforehand to show both outcomes: a failed lookup leaves the list alone, a
        // successful one replaces its contents instead of adding to them.
        QStringList ids{"untouched"};
        QVERIFY(!handler.getRemoteIDsOfStudent(QStringLiteral("bob"), ids));
        QCOMPARE(ids, QStringList{"untouched"});
        QVERIFY(handler.getRemoteIDsOfStudent(QStringLiteral("ADA"), ids));
        QCOMPARE(ids, QStringList{"1A2B3C4D"});
        // Student lookup ignores case, as "ADA" above shows, but remote IDs are matched exactly.
        QVERIFY(!handler.isRemoteIDRegistered(QStringLiteral("1a2b3c4d")));

        // Loading from a missing file is not an error for the caller; it just leaves the maps
        // empty.
        QFile::remove(file);
        RemoteIDFileHandler missing;
        missing.loadRegisteredStudents(course);
        QVERIFY(missing.getRegisteredStudents().isEmpty());
    }

    void append()
    {
        RemoteIDFileHandler handler;
        // With no file present, the first append has to create it.
        QFile::remove(file);
        QVERIFY(handler.appendRemoteID(course, QStringLiteral("1A2B3C4D"), QStringLiteral("JSmith")));
        // QMap iterates in key order, so AAAAAAAA is written before BBBBBBBB although it is listed
        // second here.
        QMap<QString, QString> more{{"BBBBBBBB", "bob"}, {"AAAAAAAA", "ada"}};
        QVERIFY(handler.appendRemoteID(course, more));
        // The student is written in the caller's case, "JSmith"; lowering takes place on loading.
        QCOMPARE(readFile(file), QByteArray("\"#1A2B3C4D\",\"JSmith\"\r\n"
                                            "\"#AAAAAAAA\",\"ada\"\r\n"
                                            "\"#BBBBBBBB\",\"bob\"\r\n"));
        // The maps change only through loading.
        QVERIFY(handler.getRegisteredStudents().isEmpty());
    }

    // The characters refused here are those that separate fields or lines in the file, so writing
    // them unescaped would change how the line reads back.
    void refusedIds_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("student");
        QTest::newRow("comma in student") << "1A2B3C4D"
                                          << "smith,j";
        QTest::newRow("quote in student") << "1A2B3C4D"
                                          << "o\"neil";
        QTest::newRow("line break in student") << "1A2B3C4D"
                                               << "a\r\nb";
        QTest::newRow("comma in remote") << "1A2B,3C4D"
                                         << "ada";
        QTest::newRow("line feed in remote") << "1A2B\n3C4D"
                                             << "ada";
    }

    void refusedIds()
    {
        QFETCH(QString, remote);
        QFETCH(QString, student);
        const QByteArray before("\"#11111111\",\"ada\"\r\n");
        writeRemoteIds(before);
        RemoteIDFileHandler handler;
        QVERIFY(!handler.appendRemoteID(course, remote, student));
        // One bad entry refuses the whole map: the valid 22222222 must not reach the file either.
        QMap<QString, QString> map{{"22222222", "bob"}, {remote, student}};
        QVERIFY(!handler.appendRemoteID(course, map));
        // The refusal has to come before any rewriting, since the old content is compared byte for
        // byte afterwards.
        QVERIFY(!handler.deleteExistingRemoteIDAndAppendNewRemoteID(course, remote, student));
        QCOMPARE(readFile(file), before);
    }

    void remove_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QByteArray>("expected");

        // Both lines of 1A2B3C4D go, whoever the student is. The longer 1A2B3C4D5 and the
        // lower-case 1a2b3c4d are different IDs and stay, the former once instead of twice, and
        // the lone LF becomes CR LF.
        QTest::newRow("exact ID only, empty and repeated lines dropped")
            << QByteArray("\"#1A2B3C4D\",\"ada\"\r\n\r\n\"#1A2B3C4D5\",\"bob\"\n\"#1a2b3c4d\",\"cy\"\r\n"
                          "\"#1A2B3C4D5\",\"bob\"\r\n\"#1A2B3C4D\",\"dee\"\r\n")
            << "1A2B3C4D" << QByteArray("\"#1A2B3C4D5\",\"bob\"\r\n\"#1a2b3c4d\",\"cy\"\r\n");
        // Finding nothing to delete still counts as success and tidies the file: the blank and
        // repeated lines go, and the last line gains its missing line end.
        QTest::newRow("absent ID still rewrites")
            << QByteArray("\"#AAAAAAAA\",\"ada\"\n\n\"#AAAAAAAA\",\"ada\"\n\"#BBBBBBBB\",\"bob\"")
            << "CCCCCCCC" << QByteArray("\"#AAAAAAAA\",\"ada\"\r\n\"#BBBBBBBB\",\"bob\"\r\n");
        // No lines in, no bytes out: the rewrite must not add a stray line end.
        QTest::newRow("empty file") << QByteArray() << "CCCCCCCC" << QByteArray();
    }

    void remove()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, remote);
        QFETCH(QByteArray, expected);
        writeRemoteIds(content);
        RemoteIDFileHandler handler;
        // The student argument does not take part in the matching, so a name that occurs nowhere
        // in the file still removes the lines of the remote.
        QVERIFY(handler.deleteExistingRemoteID(course, remote, QStringLiteral("ignored")));
        QCOMPARE(readFile(file), expected);
    }

    void replaceAndAppend()
    {
        writeRemoteIds("\"#1A2B3C4D\",\"ada\"\r\n\"#BBBBBBBB\",\"bob\"\r\n\"#1A2B3C4D\",\"cy\"\r\n");
        RemoteIDFileHandler handler;
        QVERIFY(handler.deleteExistingRemoteIDAndAppendNewRemoteID(course, QStringLiteral("1A2B3C4D"),
                                                                   QStringLiteral("dee")));
        // Both old lines of 1A2B3C4D are gone and the new one stands at the end, not in the place
        // of the first.
        QCOMPARE(readFile(file),
                 (line("BBBBBBBB", "bob") + "\r\n" + line("1A2B3C4D", "dee") + "\r\n").toUtf8());
        handler.loadRegisteredStudents(course);
        QCOMPARE(registrationsOf(handler), (QStringList{"1A2B3C4D=dee", "BBBBBBBB=bob"}));
    }

    void missingFile()
    {
        QFile::remove(file);
        RemoteIDFileHandler handler;
        QVERIFY(!handler.deleteExistingRemoteID(course, QStringLiteral("1A2B3C4D"), QString()));
        // Unlike a plain append, replacing needs an existing file and must not create one.
        QVERIFY(!handler.deleteExistingRemoteIDAndAppendNewRemoteID(course, QStringLiteral("1A2B3C4D"),
                                                                    QStringLiteral("ada")));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!handler.clearRemoteIDs(course, true));
    }

    void owner()
    {
        writeRemoteIds("\"#1A2B3C4D\",\"ADA\"\r\n\"#BBBBBBBB\",\"ghost\"\r\n");
        RemoteIDFileHandler handler;
        // The same student is spelt "Ada" on the roster, "ADA" in the file and "ada" in the query,
        // so the checks below pass only if case is ignored throughout.
        handler.addRosterStudent(
            CardData(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("Ada")));
        handler.loadRegisteredStudents(course);

        CardData card(QStringLiteral("set"), QStringLiteral("by"), QStringLiteral("caller"));
        // Starts as true so that the check after the call proves it was set to false for an
        // unregistered remote.
        bool isOwner = true;
        QVERIFY(!handler.findRemoteIDOwner(QStringLiteral("CCCCCCCC"), QStringLiteral("ada"), isOwner, card));
        QVERIFY(!isOwner);
        QCOMPARE(card.getName(), QStringLiteral("set"));

        // The return value says whether the remote is registered at all; isOwner says whether the
        // given student holds it. The card is filled from the roster and keeps the roster's
        // spelling of the ID.
        QVERIFY(handler.findRemoteIDOwner(QStringLiteral("1A2B3C4D"), QStringLiteral("ada"), isOwner, card));
        QVERIFY(isOwner);
        QCOMPARE(card.getSurname(), QStringLiteral("Byron"));
        QCOMPARE(card.getStudentID(), QStringLiteral("Ada"));

        // Registered, but to someone else: the call succeeds and isOwner is false.
        QVERIFY(handler.findRemoteIDOwner(QStringLiteral("1A2B3C4D"), QStringLiteral("bob"), isOwner, card));
        QVERIFY(!isOwner);

        // Owner off the roster: registered, the caller's card untouched.
        CardData untouched(QStringLiteral("keep"), QStringLiteral("me"), QStringLiteral("x"));
        QVERIFY(handler.findRemoteIDOwner(QStringLiteral("BBBBBBBB"), QStringLiteral("ghost"), isOwner,
                                          untouched));
        QVERIFY(isOwner);
        QCOMPARE(untouched.getName(), QStringLiteral("keep"));

        // Drops the registrations but keeps the roster; clear() below empties the roster too.
        handler.clearRegistrations();
        QVERIFY(handler.getRegisteredStudents().isEmpty());
        QCOMPARE(handler.getRosterCards().size(), 1);
        handler.clear();
        QVERIFY(handler.getRosterCards().isEmpty());
    }

    void archive()
    {
        const QByteArray content("\"#1A2B3C4D\",\"ada\"\r\n");
        writeRemoteIds(content);
        RemoteIDFileHandler handler;
        // A fixed clock makes the archive's name predictable: 7 March 2025, 14:05:09 becomes
        // 03_07_2025_14_05_09, month first and padded with zeros.
        handler.setClock([] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); });

        // Nothing loaded into this instance: nothing happens.
        QVERIFY(!handler.clearRemoteIDs(course, true));
        QCOMPARE(readFile(file), content);

        handler.loadRegisteredStudents(course);
        // With true the file moves into SessionData with its bytes unchanged, and both maps are
        // emptied.
        QVERIFY(handler.clearRemoteIDs(course, true));
        const QString sessionData = course + QStringLiteral("/SessionData/");
        QCOMPARE(readFile(sessionData + "RemoteID_03_07_2025_14_05_09.csv"), content);
        QVERIFY(!QFile::exists(file));
        QVERIFY(handler.getRegisteredStudents().isEmpty());
        QVERIFY(handler.getStudentRemoteIDs().isEmpty());

        // A second archive in the same second gets a name of its own.
        const QByteArray second("\"#BBBBBBBB\",\"bob\"\r\n");
        writeRemoteIds(second);
        // Needed again because the archive above emptied the maps, and clearing is refused while
        // nothing is loaded.
        handler.loadRegisteredStudents(course);
        QVERIFY(handler.clearRemoteIDs(course, true));
        QCOMPARE(readFile(sessionData + "RemoteID_03_07_2025_14_05_09.csv"), content);
        QCOMPARE(readFile(sessionData + "RemoteID_03_07_2025_14_05_09_2.csv"), second);

        writeRemoteIds(second);
        handler.loadRegisteredStudents(course);
        // With false the file is deleted without an archive, so SessionData still holds just the
        // two files from before.
        QVERIFY(handler.clearRemoteIDs(course, false));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(sessionData).entryList(QDir::Files).size(), 2);
    }

    void readOnlyFolder()
    {
        // The line is repeated on purpose: a rewrite would drop the repeat, so the final byte
        // comparison would reveal it.
        const QByteArray content("\"#1A2B3C4D\",\"ada\"\r\n\"#1A2B3C4D\",\"ada\"\r\n");
        writeRemoteIds(content);
        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course);
        {
            // Confined to this block so that the object is destroyed before the final checks and
            // before cleanup() removes the folder.
            ReadOnlyFolder readOnly(course + QStringLiteral("/SessionData"),
                                    {folder->path(), folder->filePath("Classes"), course});
            // Still readable: only writing is refused.
            RemoteIDFileHandler reader;
            reader.loadRegisteredStudents(course);
            QCOMPARE(registrationsOf(reader), QStringList{"1A2B3C4D=ada"});
            QVERIFY(!handler.appendRemoteID(course, QStringLiteral("BBBBBBBB"), QStringLiteral("bob")));
            QVERIFY(!handler.deleteExistingRemoteID(course, QStringLiteral("1A2B3C4D"), QString()));
            QVERIFY(!handler.deleteExistingRemoteIDAndAppendNewRemoteID(course, QStringLiteral("1A2B3C4D"),
                                                                        QStringLiteral("bob")));
            QVERIFY(!handler.clearRemoteIDs(course, true));
            QVERIFY(!handler.clearRemoteIDs(course, false));
        }
        QCOMPARE(readFile(file), content);
        // A failed rename or deletion keeps what was loaded.
        QCOMPARE(registrationsOf(handler), QStringList{"1A2B3C4D=ada"});
    }

    void cardData()
    {
        // Declared before the card so that it is destroyed after it. In the other order the parent
        // would try to delete a card that lives on the stack.
        QObject parent;
        CardData card(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ab1"), &parent);
        QCOMPARE(card.getCode(), QString());
        QVERIFY(!card.getRegisteredStatus());
        QSignalSpy spy(&card, &CardData::statusChangedSignal);
        card.setRegisteredStatus(true);
        card.setRegisteredStatus(true);
        // The signal is sent on each call, even when the second one sets the value already held.
        QCOMPARE(spy.count(), 2);
        // Reading by name also checks that the status is exposed to Qt's property system under
        // exactly this name.
        QVERIFY(card.property("registeredStatus").toBool());

        card.setCode(QStringLiteral("ABC"));
        // Values are copied but the parent is not, so a copy is owned by whoever makes it and not
        // by the original's parent.
        CardData copy(card);
        QCOMPARE(copy.parent(), nullptr);
        QCOMPARE(copy.getCode(), QStringLiteral("ABC"));
        QVERIFY(copy.getRegisteredStatus());
        CardData assigned;
        assigned = card;
        QCOMPARE(assigned.getName(), QStringLiteral("Ada"));
        QCOMPARE(assigned.parent(), nullptr);
    }
};

// Runs on a core application without a GUI, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRemoteIdFile)
#include "tst_remoteidfile.moc"
