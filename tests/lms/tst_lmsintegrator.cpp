// The clients' base on the gradebook window of a real course: the list of
// unregistered remote IDs, the merge of downloaded registrations, the roster
// file writer.
#include "../gradebook/gradebookfixture.h"
#include "sessions/clslectures.h"
#include "support/readonlyfolder.h"
#include "support/testfiles.h"
#include "testintegrator.h"

#include <QTextCodec>
#include <QtTest>

#include <memory>

class TestLmsIntegrator : public QObject
{
    Q_OBJECT

    std::unique_ptr<GradebookFixture> course;
    std::unique_ptr<GradebookWindow> window;

    QString remoteIdFile() const { return course->course + QStringLiteral("/SessionData/RemoteID.csv"); }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale::c());
        course = std::make_unique<GradebookFixture>();
        course->writeCourse();
        window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
    }
    void cleanup()
    {
        window.reset();
        course.reset();
        QLocale::setDefault(QLocale::c());
    }

    void prepareUnregisteredRemoteIDs_data()
    {
        QTest::addColumn<bool>("clearOnSync");
        QTest::newRow("kept registrations") << false;
        QTest::newRow("cleared on sync") << true;
    }
    void prepareUnregisteredRemoteIDs()
    {
        QFETCH(bool, clearOnSync);
        course->settings->setClearPreviousRegistrationsOnSync(clearOnSync);
        TestIntegrator client(window.get());
        client.unregisteredRemoteIDs = QStringList{"#stale"};
        client.prepareUnregisteredRemoteIDs();
        if (!clearOnSync) {
            QCOMPARE(client.unregisteredRemoteIDs,
                     window->getUnregisteredRemoteIDs() + window->getUnregisteredAppIDs());
            QVERIFY(client.unregisteredRemoteIDs.contains(QStringLiteral("#33333333")));
            QVERIFY(client.unregisteredRemoteIDs.contains(QLatin1Char('#') + ids::appUnknown));
            QVERIFY(!client.unregisteredRemoteIDs.contains(QStringLiteral("#1A2B3C4D")));
            return;
        }
        // Every remote of the sessions, registered or not, but one lent in
        // its only session counts for nobody.
        QStringList expected = window->getAllSessionRemoteIDs();
        QVERIFY(expected.contains(QStringLiteral("#66666666")));
        QVERIFY(!window->loadedLectures()->containsClicker(QStringLiteral("#66666666")));
        expected.removeAll(QStringLiteral("#66666666"));
        QCOMPARE(client.unregisteredRemoteIDs, expected);
        QVERIFY(client.unregisteredRemoteIDs.contains(QStringLiteral("#1A2B3C4D")));
    }

    void updateRemoteIDFilePrunes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "0A1B2C3D";
        QTest::newRow("with #") << "#0A1B2C3D";
    }
    void updateRemoteIDFilePrunes()
    {
        QFETCH(QString, key);
        TestIntegrator client(window.get());
        client.unregisteredRemoteIDs = QStringList{"#33333333", "#0A1B2C3D", "#0A1B2C3D", "0A1B2C3D"};
        QVERIFY(client.updateRemoteIDFile(course->course, {{key, QStringLiteral("zeta")}}));
        QCOMPARE(client.unregisteredRemoteIDs, QStringList({"#33333333", "0A1B2C3D"}));
    }

    void updateRemoteIDFileWrites()
    {
        TestIntegrator client(window.get());
        const QByteArray before = TestFiles::readAll(remoteIdFile());
        QVERIFY(client.updateRemoteIDFile(course->course, {}));
        QCOMPARE(TestFiles::readAll(remoteIdFile()), before);

        client.unregisteredRemoteIDs = QStringList{"#0A1B2C3D", "#12345678", "#33333333"};
        QVERIFY(client.updateRemoteIDFile(course->course, {{"0A1B2C3D", "ZA01"},
                                                           {"12345678\n", "ZA01"},
                                                           {"55555555", "a,b"},
                                                           {"66666666", "say\"hi"},
                                                           {"33333333", "MC03"}}));
        // The refused pairs stay out; the others are appended in one go.
        QCOMPARE(TestFiles::readAll(remoteIdFile()),
                 before + "\"#0A1B2C3D\",\"za01\"\r\n\"#33333333\",\"mc03\"\r\n");
        QCOMPARE(client.unregisteredRemoteIDs, QStringList{"#12345678"});
    }

    void flag()
    {
        TestIntegrator client;
        QVERIFY(!client.getFlag());
        QVERIFY(client.setFlag(true));
        QVERIFY(client.getFlag());
        QVERIFY(client.setFlag(false));
        QVERIFY(!client.getFlag());
    }

    void writeTextFile()
    {
        TestIntegrator client;
        const QString path = course->course + QStringLiteral("/MoodleRoster.txt");
        // A C locale's codec cannot even spell the name; the file is UTF-8.
        QTextCodec *previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("US-ASCII"));
        const bool written = client.writeTextFile(path, QStringLiteral("Müller\tJörg\n"));
        QTextCodec::setCodecForLocale(previous);
        QVERIFY(written);
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(path)), QStringLiteral("Müller\tJörg\n"));

        {
            ReadOnlyFolder locked(course->course,
                                  {course->folder.path(), course->folder.path() + "/Classes"});
            QVERIFY(!client.writeTextFile(path, QStringLiteral("new")));
        }
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(path)), QStringLiteral("Müller\tJörg\n"));
    }
};

QTEST_MAIN(TestLmsIntegrator)
#include "tst_lmsintegrator.moc"
