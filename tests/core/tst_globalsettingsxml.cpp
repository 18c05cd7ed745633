/*
 * Checks how Resources/global_config.xml is created, upgraded and read. The first read of a run
 * creates a missing file or rewrites one from an older build, and takes over two switches from a
 * poll_config.xml lying beside it. Later reads take the file as it then stands. The getters are
 * static, so BallotixSettings and direct calls share one file and one first-read flag, and init()
 * and cleanup() have to give each test a new folder and a clear flag. A missing or unreadable
 * value gives the default of the getter concerned.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "support/filesizelimit.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using Read = std::function<QVariant()>;
// Lets a function be a column of a data table, so that each row of getterRules_data() brings its
// own getter. Returning QVariant covers switches, numbers and texts with one type.
Q_DECLARE_METATYPE(Read)

namespace {

// Relative path, so it means the file in whichever folder the running test has entered.
const QString globalFile = QStringLiteral("Resources/global_config.xml");

// Expected files come from the source tree through the compiled-in path, not from the working
// folder of the test.
QByteArray golden(const char *name)
{
    return readFile(QStringLiteral(BALLOTIX_SOURCE_DIR "/tests/core/data/") + QLatin1String(name));
}

// A file of this build with the given sections, so the first read leaves it alone.
QByteArray sameBuild(const QByteArray &sections)
{
    // The 133 has to equal the program's own build number. With any older number the first read
    // would rewrite the file, and tests that rely on its exact content would fail.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n<Build>133</Build>\n" + sections +
           "\n</Settings>\n";
}

// Reads the file with a parser of its own, so the stored text is checked apart from the getters
// and their defaults. A missing section or element gives an empty text, the same as an empty
// element.
QString elementText(const QByteArray &file, const QString &section, const QString &name)
{
    QDomDocument doc;
    doc.setContent(file);
    return doc.documentElement().firstChildElement(section).firstChildElement(name).text();
}

} // namespace

class TestGlobalSettingsXml : public QObject
{
    Q_OBJECT

private:
    SettingsFolder folder;

private slots:
    void initTestCase() { SettingsFolder::quietDebugLog(); }

    // Runs for each data row too. createdFromNothing() counts on there being no Resources folder,
    // and learnMoreNeverCreates() on a first-read flag that is clear although earlier tests have
    // set it.
    void init() { folder.enter(); }

    void cleanup() { folder.leave(); }

    void createdFromNothing()
    {
        QVERIFY(!QFileInfo::exists(QStringLiteral("Resources")));
        // Building the settings object is enough to cause the first read, and with it the creation
        // of folder and file.
        BallotixSettings settings(folder.variables.get());
        QCOMPARE(readFile(globalFile), golden("global_config_new.xml"));
        QCOMPARE(clsGlobalSettingsXml::getBuild(), QStringLiteral("133"));
        QVERIFY(!settings.getMcOnly());
        QVERIFY(!settings.getSppOneMcQuestion());
        QVERIFY(settings.getMobileTab());
        QVERIFY(settings.getCheckFreqInUse());
        QVERIFY(clsGlobalSettingsXml::isFirstReadDone());
    }

    void createdBesidePollFile()
    {
        writeFile(QStringLiteral("Resources/poll_config.xml"), "<poll mcOnly=\"TRUE\" mobileTab=\"false\"/>");
        writeFile(QStringLiteral("Resources/xpoll_config.xml"), "older copy");
        BallotixSettings settings(folder.variables.get());
        const QByteArray file = readFile(globalFile);
        // The attribute was written as TRUE; the switch is stored in lower case.
        QCOMPARE(elementText(file, "Poll", "mcOnly"), QStringLiteral("true"));
        // A newly created file has this switch on, as createdFromNothing() shows, so false can
        // only have come from the poll file.
        QCOMPARE(elementText(file, "Poll", "mobileTab"), QStringLiteral("false"));
        QVERIFY(settings.getMcOnly());
        QVERIFY(!settings.getMobileTab());
        QVERIFY(!QFileInfo::exists(QStringLiteral("Resources/poll_config.xml")));
        // The poll file lives on under a name with an x in front and replaces the older copy
        // there. A later start no longer finds it under its old name, so its switches are not
        // taken over again.
        QCOMPARE(readFile(QStringLiteral("Resources/xpoll_config.xml")),
                 QByteArray("<poll mcOnly=\"TRUE\" mobileTab=\"false\"/>"));
        QVERIFY(readFile(QStringLiteral("errorlog.txt"))
                    .contains("clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile() bDocRet=1"));
    }

    void upgradeOlderBuild()
    {
        writeFile(globalFile,
                  "<?xml version=\"1.0\"?>\n<Settings><Build>120</Build>\n"
                  "<NIMB><votePollingCycle>5000</votePollingCycle><heartbeat>TRUE</heartbeat>"
                  "<wsHost> cloud.test </wsHost></NIMB>\n"
                  "<Poll><mcOnly>TRUE</mcOnly></Poll>\n"
                  "<SeedData><useSeedData>TRUE</useSeedData></SeedData>\n"
                  "<MessageAlerts><showLMSSyncWarningAlert></showLMSSyncWarningAlert></MessageAlerts>\n"
                  "<Unknown><x>1</x></Unknown></Settings>\n");
        BallotixSettings settings(folder.variables.get());
        QCOMPARE(readFile(globalFile), golden("global_config_upgraded.xml"));
        QVERIFY(settings.getMcOnly());
        QVERIFY(!settings.getSppOneMcQuestion());
        // The old value lies within the accepted range of 500 to 60000 and is carried over; a lost
        // value would read as the default 2000.
        QCOMPARE(clsGlobalSettingsXml::getVotePollingCycle(), 5000);
        // getHeartbeat() answers false when the file says true, as getterRules_data() shows. The
        // answer true therefore means that the old TRUE no longer stands in the upgraded file.
        QVERIFY(clsGlobalSettingsXml::getHeartbeat());
    }

    // The upgraded text is small enough to sit in the write buffer: only the
    // final flush meets the size limit, and the older file must survive it.
    void failedUpgradeKeepsTheOlderFile()
    {
        const QByteArray older = "<?xml version=\"1.0\"?>\n<Settings><Build>120</Build></Settings>\n";
        writeFile(globalFile, older);
        // The older file is 62 bytes long and fits under the limit of 64, while the upgraded text
        // is longer and cannot be written whole.
        FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        // Called directly rather than through a settings object, because the test needs its return
        // value. The checks wait until the limit is lifted.
        const bool upgraded = clsGlobalSettingsXml::upgradeGlobalSettingsXmlFile();
        limit.lift();
        QVERIFY(!upgraded);
        QCOMPARE(readFile(globalFile), older);
        // No half-written temporary file may stay behind in the folder either.
        QCOMPARE(QDir(QStringLiteral("Resources")).entryList(QDir::Files),
                 QStringList{QStringLiteral("global_config.xml")});
    }

    void sameBuildUntouched()
    {
        // The blanks round the value would hardly survive a rewrite, so comparing bytes shows that
        // the file was not touched.
        const QByteArray file = sameBuild("<NIMB><heartbeat> true </heartbeat></NIMB>");
        writeFile(globalFile, file);
        BallotixSettings settings(folder.variables.get());
        QCOMPARE(readFile(globalFile), file);
        QVERIFY(!clsGlobalSettingsXml::getHeartbeat());
    }

    // The older poll file beside a global file gives only its two switches;
    // every other value of the global file stays.
    void upgradeBesidePollFile_data()
    {
        QTest::addColumn<QByteArray>("build");
        // With the build number already right, it is the poll file alone that causes the rewrite.
        QTest::newRow("same build") << QByteArray("133");
        QTest::newRow("older build") << QByteArray("99");
    }

    void upgradeBesidePollFile()
    {
        QFETCH(QByteArray, build);
        writeFile(globalFile,
                  "<Settings><Build>" + build +
                      "</Build><NIMB><votePollingCycle>7000</votePollingCycle></NIMB>"
                      "<Poll><mcOnly>false</mcOnly><sppOneMcQuestion>TRUE</sppOneMcQuestion>"
                      "<mobileTab>true</mobileTab></Poll>"
                      "<SeedData><useSeedData>TRUE</useSeedData><webCode>W9</webCode></SeedData>"
                      "<CanvasID><fillSISID>true</fillSISID></CanvasID>"
                      "<MessageAlerts><showGBSettingAlert>false</showGBSettingAlert></MessageAlerts>"
                      "</Settings>");
        // Only mcOnly is given, so it alone is replaced. The other switches keep the values of the
        // global file, and mobileTab must not fall back to false because the poll file lacks it.
        writeFile(QStringLiteral("Resources/poll_config.xml"), "<poll mcOnly=\"TRUE\"/>");
        BallotixSettings settings(folder.variables.get());
        const QByteArray file = readFile(globalFile);
        QCOMPARE(elementText(file, "Poll", "mcOnly"), QStringLiteral("true"));
        // The Poll switches are written back in lower case, while useSeedData further down keeps
        // its TRUE as it was.
        QCOMPARE(elementText(file, "Poll", "sppOneMcQuestion"), QStringLiteral("true"));
        QCOMPARE(elementText(file, "Poll", "mobileTab"), QStringLiteral("true"));
        QCOMPARE(elementText(file, "NIMB", "votePollingCycle"), QStringLiteral("7000"));
        QCOMPARE(elementText(file, "SeedData", "useSeedData"), QStringLiteral("TRUE"));
        QCOMPARE(elementText(file, "SeedData", "webCode"), QStringLiteral("W9"));
        QCOMPARE(elementText(file, "CanvasID", "fillSISID"), QStringLiteral("true"));
        QCOMPARE(elementText(file, "MessageAlerts", "showGBSettingAlert"), QStringLiteral("false"));
        // This section was not in the file at all; the rewrite adds it with its default.
        QCOMPARE(elementText(file, "LmsIntegration", "gradeUploadTails"), QStringLiteral("false"));
        QCOMPARE(clsGlobalSettingsXml::getBuild(), QStringLiteral("133"));
        QVERIFY(settings.getMcOnly());
        QVERIFY(settings.getSppOneMcQuestion());
        QVERIFY(settings.getMobileTab());
        QCOMPARE(settings.getWebCode(), QStringLiteral("W9"));
        QVERIFY(QFileInfo::exists(QStringLiteral("Resources/xpoll_config.xml")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("Resources/poll_config.xml")));
    }

    void getterRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QVariant>("expected");
        // The rows store these functions and call nothing yet. The getter runs in getterRules(),
        // once the file of that row has been written.
        const Read cycle = [] { return QVariant(clsGlobalSettingsXml::getVotePollingCycle()); };
        const Read heartbeat = [] { return QVariant(clsGlobalSettingsXml::getHeartbeat()); };
        const Read blocked = [] { return QVariant(clsGlobalSettingsXml::getShowBlockedStudent()); };
        const Read gbSetting = [] { return QVariant(clsGlobalSettingsXml::getShowGBSettingAlert()); };
        const Read seedCms = [] { return QVariant(clsGlobalSettingsXml::getSeedCms()); };
        const Read alert = [] { return QVariant(clsGlobalSettingsXml::getSeedFrequencyAlert()); };
        const Read webCode = [] { return QVariant(clsGlobalSettingsXml::getSeedWebCode()); };
        const Read wsHost = [] { return QVariant(clsGlobalSettingsXml::getWsHost()); };
        const Read wsSecure = [] { return QVariant(clsGlobalSettingsXml::getWsSecure()); };
        const Read beaconSecure = [] { return QVariant(clsGlobalSettingsXml::getEventBeaconSecure()); };
        const Read enabled = [] { return QVariant(clsGlobalSettingsXml::getNimbEnabled()); };
        const Read build = [] { return QVariant(clsGlobalSettingsXml::getBuild()); };
        // These helpers wrap the given elements in one section of a file of the current build, so
        // a row shows just the part that matters.
        auto nimb = [](const QByteArray &inner) { return sameBuild("<NIMB>" + inner + "</NIMB>"); };
        auto seed = [](const QByteArray &inner) { return sameBuild("<SeedData>" + inner + "</SeedData>"); };
        auto alerts = [](const QByteArray &inner) {
            return sameBuild("<MessageAlerts>" + inner + "</MessageAlerts>");
        };
        // Neither NIMB nor Settings is closed, so the document does not parse. The false inside it
        // must not be used, although it stands there in full.
        const QByteArray broken = "<Settings><NIMB><wsSecure>false</wsSecure>";

        // Both ends of the range 500 to 60000 are accepted. A value outside is not moved to the
        // nearer end but replaced by the default, so 499 gives 2000 and not 500.
        QTest::newRow("cycle 499") << nimb("<votePollingCycle>499</votePollingCycle>") << cycle
                                   << QVariant(2000);
        QTest::newRow("cycle 500") << nimb("<votePollingCycle>500</votePollingCycle>") << cycle
                                   << QVariant(500);
        QTest::newRow("cycle 60000") << nimb("<votePollingCycle>60000</votePollingCycle>") << cycle
                                     << QVariant(60000);
        QTest::newRow("cycle 60001") << nimb("<votePollingCycle>60001</votePollingCycle>") << cycle
                                     << QVariant(2000);
        QTest::newRow("cycle abc") << nimb("<votePollingCycle>abc</votePollingCycle>") << cycle
                                   << QVariant(2000);
        QTest::newRow("cycle empty") << nimb("<votePollingCycle/>") << cycle << QVariant(2000);
        // This switch reads the other way round: the word true, whatever its case and surrounding
        // blanks, gives false. Absent, empty and FALSE all give true.
        QTest::newRow("heartbeat true")
            << nimb("<heartbeat> tRue </heartbeat>") << heartbeat << QVariant(false);
        QTest::newRow("heartbeat absent") << nimb("<enabled>true</enabled>") << heartbeat << QVariant(true);
        QTest::newRow("heartbeat empty") << nimb("<heartbeat/>") << heartbeat << QVariant(true);
        QTest::newRow("heartbeat FALSE")
            << nimb("<heartbeat>FALSE</heartbeat>") << heartbeat << QVariant(true);
        // Only the word false hides blocked students. A missing element or another word such as
        // yes leaves them shown.
        QTest::newRow("blocked absent") << nimb("<enabled>true</enabled>") << blocked << QVariant(true);
        QTest::newRow("blocked yes") << nimb("<showBlockedStudent>yes</showBlockedStudent>") << blocked
                                     << QVariant(true);
        QTest::newRow("blocked false")
            << nimb("<showBlockedStudent> false </showBlockedStudent>") << blocked << QVariant(false);
        // The general switch wins over the single one: the alert is off although its own element
        // says true.
        QTest::newRow("all alerts off") << alerts("<disableAllMessageAlerts>TRUE</disableAllMessageAlerts>"
                                                  "<showGBSettingAlert>true</showGBSettingAlert>")
                                        << gbSetting << QVariant(false);
        QTest::newRow("alert off") << alerts("<showGBSettingAlert>False</showGBSettingAlert>") << gbSetting
                                   << QVariant(false);
        // The word no does not count as true for the general switch, and an alert without an
        // element of its own is shown.
        QTest::newRow("alert missing")
            << alerts("<disableAllMessageAlerts>no</disableAllMessageAlerts>") << gbSetting << QVariant(true);
        QTest::newRow("seed canvas") << seed("<CMS>canvas</CMS>") << seedCms << QVariant(4u);
        QTest::newRow("seed BB73") << seed("<CMS>BB73</CMS>") << seedCms << QVariant(1u);
        QTest::newRow("seed ANGEL") << seed("<CMS>ANGEL</CMS>") << seedCms << QVariant(7u);
        // Without a section the answer is 1, the same number that BB73 gives.
        QTest::newRow("seed missing") << sameBuild("") << seedCms << QVariant(1u);
        // Names are matched whatever their case, and an unknown name that begins with enm gives 0.
        // Plain numbers are accepted too, with blanks ignored: 2 stays 2, but 5 gives 0.
        QTest::newRow("alert enmFor5Seconds")
            << seed("<frequencyAlert>enmFor5Seconds</frequencyAlert>") << alert << QVariant(3u);
        QTest::newRow("alert ENMNOTATALL")
            << seed("<frequencyAlert>ENMNOTATALL</frequencyAlert>") << alert << QVariant(4u);
        QTest::newRow("alert enm other")
            << seed("<frequencyAlert>enmSometimes</frequencyAlert>") << alert << QVariant(0u);
        QTest::newRow("alert 2") << seed("<frequencyAlert> 2 </frequencyAlert>") << alert << QVariant(2u);
        QTest::newRow("alert 5") << seed("<frequencyAlert>5</frequencyAlert>") << alert << QVariant(0u);
        // A text of nothing but blanks reads as empty, while blanks round real text are kept, as
        // the next row shows.
        QTest::newRow("web code blank") << seed("<webCode>  </webCode>") << webCode << QVariant(QString());
        QTest::newRow("web code") << seed("<webCode> W1 </webCode>") << webCode
                                  << QVariant(QStringLiteral(" W1 "));
        // A missing section shows through here as -1. The host getter turns the same case into an
        // empty text, so callers of the two have to test for different values.
        QTest::newRow("web code no section") << sameBuild("") << webCode << QVariant(QStringLiteral("-1"));
        QTest::newRow("host blanks kept")
            << nimb("<wsHost> h.test </wsHost>") << wsHost << QVariant(QStringLiteral(" h.test "));
        QTest::newRow("host no section") << sameBuild("") << wsHost << QVariant(QString());
        QTest::newRow("host empty") << nimb("<wsHost/>") << wsHost << QVariant(QString());
        // The secure switches lean towards secure: in these rows only the word false turns one
        // off. Missing, empty, another word, no section and an unparsable file all give true.
        QTest::newRow("secure missing") << nimb("<wsHost>h</wsHost>") << wsSecure << QVariant(true);
        QTest::newRow("secure empty") << nimb("<wsSecure/>") << wsSecure << QVariant(true);
        QTest::newRow("secure yes") << nimb("<wsSecure>yes</wsSecure>") << wsSecure << QVariant(true);
        QTest::newRow("secure false") << nimb("<wsSecure> False </wsSecure>") << wsSecure << QVariant(false);
        QTest::newRow("secure no section") << sameBuild("") << beaconSecure << QVariant(true);
        QTest::newRow("secure unparsable") << broken << wsSecure << QVariant(true);
        // When the file does not parse, each getter falls back to its own default. That is false
        // for this switch, true for showing an alert, 2000 for the cycle and the text 0 for the
        // build.
        QTest::newRow("switch unparsable") << broken << enabled << QVariant(false);
        QTest::newRow("show unparsable") << broken << gbSetting << QVariant(true);
        QTest::newRow("cycle unparsable") << broken << cycle << QVariant(2000);
        QTest::newRow("build unparsable") << broken << build << QVariant(QStringLiteral("0"));
        // Far past the depth the DOM parser survives: refused as unparsable.
        const QByteArray deep = QByteArray("<d>").repeated(100000) + QByteArray("</d>").repeated(100000);
        // The false comes before the deep nesting, so the answer true shows that the document is
        // refused as a whole and not read up to the point of trouble.
        QTest::newRow("secure nested too deep")
            << nimb("<wsSecure>false</wsSecure>" + deep) << wsSecure << QVariant(true);
        // getNodeValue() tells two cases apart: a section with some child but not the wanted
        // element gives an empty text, and a section with no child gives -1. getNodeValueOnly()
        // gives -1 in the first case as well.
        QTest::newRow("section with a comment only") << sameBuild("<NIMB><!--c--></NIMB>") << Read([] {
            return QVariant(clsGlobalSettingsXml::getNodeValue("NIMB", "enabled"));
        }) << QVariant(QString());
        QTest::newRow("empty section") << sameBuild("<NIMB/>") << Read([] {
            return QVariant(clsGlobalSettingsXml::getNodeValue("NIMB", "enabled"));
        }) << QVariant(QStringLiteral("-1"));
        QTest::newRow("only-read missing element") << sameBuild("<NIMB><!--c--></NIMB>") << Read([] {
            return QVariant(clsGlobalSettingsXml::getNodeValueOnly("NIMB", "enabled"));
        }) << QVariant(QStringLiteral("-1"));
        // The section lacks wsHost. This getter then gives the default host, where getWsHost()
        // would not put one in.
        QTest::newRow("text getter default") << sameBuild("<NIMB><enabled>x</enabled></NIMB>") << Read([] {
            return QVariant(clsGlobalSettingsXml::getWsHostText());
        }) << QVariant(clsGlobalSettingsXml::defaultWsHost());
    }

    void getterRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(Read, read);
        QFETCH(QVariant, expected);
        // The first read of the run happens on a sound file; the getters then
        // see whatever the file holds afterwards.
        writeFile(globalFile, sameBuild(""));
        clsGlobalSettingsXml::getNodeValue(QStringLiteral("NIMB"), QStringLiteral("enabled"));
        QVERIFY(clsGlobalSettingsXml::isFirstReadDone());
        writeFile(globalFile, file);
        QCOMPARE(read(), expected);
    }

    void readsFollowTheFile()
    {
        writeFile(globalFile, sameBuild("<NIMB><votePollingCycle>2000</votePollingCycle></NIMB>"));
        QCOMPARE(clsGlobalSettingsXml::getVotePollingCycle(), 2000);
        // Same size, rewritten in place: the change is seen at once.
        {
            QFile file(globalFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Old and new number have the same length, so the file size does not change and cannot
            // give the change away to a reader that compares sizes.
            bytes.replace("2000", "3000");
            // readAll() has left the position at the end; without going back, the new text would
            // be appended to the old.
            QVERIFY(file.seek(0));
            file.write(bytes);
        }
        QCOMPARE(clsGlobalSettingsXml::getVotePollingCycle(), 3000);
        QVERIFY(QFile::remove(globalFile));
        // With the file gone the answer is the default 2000 and not the 3000 read last, so no
        // earlier value is held on to.
        QCOMPARE(clsGlobalSettingsXml::getVotePollingCycle(), 2000);
        QVERIFY(!clsGlobalSettingsXml::getNimbEnabled());
    }

    // The voting engine reads from its own threads while the file may change.
    void concurrentReads()
    {
        auto file = [](bool on) {
            return sameBuild(QByteArray("<Poll><sppOneMcQuestion>") + (on ? "true" : "false") +
                             "</sppOneMcQuestion></Poll>");
        };
        writeFile(globalFile, file(false));
        // The first read is done here on the main thread, before any reader starts, so creation
        // and upgrade play no part in the parallel reads.
        QVERIFY(!clsGlobalSettingsXml::getSppOneMcQuestion());
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        std::vector<std::thread> readers;
        // One slot for each thread, so the writes need no lock, and join() comes before the slots
        // are read. The -1 would show a thread that never stored its answer.
        std::vector<int> lastSeen(4, -1);
        for (int t = 0; t < 4; ++t) {
            readers.emplace_back([&, t] {
                // These reads overlap with the writes and may meet either content, so their
                // results are not judged. The cap of 2000 keeps the loop finite.
                for (int i = 0; i < 2000 && !done.load(); ++i) {
                    clsGlobalSettingsXml::getSppOneMcQuestion();
                    reads.fetch_add(1);
                }
                while (!done.load())
                    std::this_thread::yield();
                // Runs only after done was set, which is after the last write, so this answer is
                // no longer a matter of timing.
                lastSeen[size_t(t)] = clsGlobalSettingsXml::getSppOneMcQuestion() ? 1 : 0;
            });
        }
        // The last round has i = 39, which is odd, so the file ends with the switch on and each
        // thread must have seen 1.
        for (int i = 0; i < 40; ++i)
            writeFile(globalFile, file(i % 2 == 1));
        done.store(true);
        for (std::thread &reader : readers)
            reader.join();
        QVERIFY(reads.load() > 0);
        QCOMPARE(lastSeen, std::vector<int>(4, 1));
    }

    // Unlike getNodeValue(), this getter does not count as the first read and creates no file. It
    // gives its default while there is none and picks up the value as soon as a file exists.
    void learnMoreNeverCreates()
    {
        QCOMPARE(clsGlobalSettingsXml::getLearnMoreHyperlink(),
                 clsGlobalSettingsXml::defaultLearnMoreHyperlink());
        QVERIFY(!QFileInfo::exists(globalFile));
        QVERIFY(!clsGlobalSettingsXml::isFirstReadDone());
        writeFile(globalFile, sameBuild("<InstructorRegistration><learnMoreHyperlink>https://x.test/a"
                                        "</learnMoreHyperlink></InstructorRegistration>"));
        QCOMPARE(clsGlobalSettingsXml::getLearnMoreHyperlink(), QStringLiteral("https://x.test/a"));
    }

    void cannotWrite()
    {
        // A plain file where the folder should be: neither can be created.
        writeFile(QStringLiteral("Resources"), "not a folder");
        // With no file to read, the answer is false, although a newly created file has this switch
        // on.
        QVERIFY(!clsGlobalSettingsXml::getMobileTab());
        // The first read counts as done even though nothing could be created.
        QVERIFY(clsGlobalSettingsXml::isFirstReadDone());
        QVERIFY(clsGlobalSettingsXml::getWsSecure());
        const QByteArray log = readFile(QStringLiteral("errorlog.txt"));
        // Both steps leave a trace in the log, first the folder and then the file.
        QVERIFY(log.contains(
            "Fatal: clsGlobalSettingsXml::createResourcesFolderStructure(): Ops: failed to create "
            "Resource folder"));
        QVERIFY(
            log.contains("Debug: clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile() Can not create"));
        // The file standing in the way is neither removed nor overwritten.
        QCOMPARE(readFile(QStringLiteral("Resources")), QByteArray("not a folder"));
    }
};

QTEST_GUILESS_MAIN(TestGlobalSettingsXml)
#include "tst_globalsettingsxml.moc"
