#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "support/workingfolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString globalCsv = QStringLiteral("Resources/global_config.csv");
const QString pollPath = QStringLiteral("Resources/poll_config.xml");

} // namespace

class TestOlderGlobalFiles : public QObject
{
    Q_OBJECT

private:
    SettingsFolder folder;

private slots:
    void initTestCase() { SettingsFolder::quietDebugLog(); }

    void init() { folder.enter(); }

    void cleanup() { folder.leave(); }

    void firmwareFromGlobalCsv_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<unsigned>("version");
        QTest::newRow("512") << QByteArray("\"BaseFirmwareVersion\",\"512\"\r\n") << 512u;
        QTest::newRow("other key ignored")
            << QByteArray("\"BaseFirmwareVersion\",\"512\"\n\"NumSig\",\"3\"\n\"Other\",\"1\"\n") << 512u;
        QTest::newRow("5.12 refused") << QByteArray("\"BaseFirmwareVersion\",\"5.12\"\n") << 0u;
        QTest::newRow("malformed") << QByteArray("BaseFirmwareVersion,512\n") << 0u;
        QTest::newRow("no file") << QByteArray() << 0u;
    }

    void firmwareFromGlobalCsv()
    {
        QFETCH(QByteArray, content);
        QFETCH(unsigned, version);
        if (!content.isNull())
            writeFile(globalCsv, content);
        QDir().mkpath(QStringLiteral("Classes/C/SessionData"));
        BallotixSettings settings(folder.variables.get());
        settings.setBaseFirmwareVersion(999);
        settings.setNumSig(5);
        QVERIFY(settings.setCurrentCoursePath(QStringLiteral("Classes/C")));
        QCOMPARE(settings.getBaseFirmwareVersion(), version);
        // The global file never touches course settings.
        QCOMPARE(settings.getNumSig(), 8u);
        QVERIFY(!settings.exportCSVconfigFile().contains(QLatin1String("BaseFirmwareVersion")));
    }

    void writeGlobalCsv()
    {
        BallotixSettings settings(folder.variables.get());
        QVERIFY(settings.writeGlobalConfig(QStringLiteral("./")));
        QCOMPARE(readFile(globalCsv), QByteArray());
        settings.setBaseFirmwareVersion(520);
        QVERIFY(settings.writeGlobalConfig(QStringLiteral("./")));
        QCOMPARE(readFile(globalCsv), QByteArray("\"BaseFirmwareVersion\",\"520\"\r\n"));
        QVERIFY(!settings.writeGlobalConfig(QStringLiteral("./missing/")));
        // What was written is what the next course switch reads.
        BallotixSettings next(folder.variables.get());
        QDir().mkpath(QStringLiteral("Classes/C"));
        QVERIFY(next.setCurrentCoursePath(QStringLiteral("Classes/C")));
        QCOMPARE(next.getBaseFirmwareVersion(), 520u);
    }

    void pollFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("mcBefore");
        QTest::addColumn<bool>("mobileBefore");
        QTest::addColumn<bool>("mcAfter");
        QTest::addColumn<bool>("mobileAfter");
        QTest::newRow("false in lower case")
            << QByteArray("<poll mcOnly=\"false\"/>") << true << true << false << true;
        QTest::newRow("no means true")
            << QByteArray("<poll mcOnly=\"no\" mobileTab=\"No\"/>") << false << false << true << true;
        QTest::newRow("any root element")
            << QByteArray("<Whatever mobileTab=\"FALSE\"/>") << true << true << true << false;
        QTest::newRow("typographic quotes")
            << QByteArray("<poll mcOnly=\xe2\x80\x9cTRUE\xe2\x80\x9d mobileTab=\xe2\x80\x9d"
                          "false\xe2\x80\x9d/>")
            << false << true << true << false;
        QTest::newRow("not xml") << QByteArray("<poll mcOnly=\"false\"") << true << true << true << true;
        QTest::newRow("nested too deep") << "<poll mcOnly=\"false\">" + QByteArray("<d>").repeated(100000) +
                                                QByteArray("</d>").repeated(100000) + "</poll>"
                                         << true << true << true << true;
    }

    void pollFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, mcBefore);
        QFETCH(bool, mobileBefore);
        QFETCH(bool, mcAfter);
        QFETCH(bool, mobileAfter);
        BallotixSettings settings(folder.variables.get());
        writeFile(pollPath, content);
        settings.setMcOnly(mcBefore);
        settings.setMobileTab(mobileBefore);
        settings.setCheckFreqInUse(false);
        QFile file(pollPath);
        QVERIFY(settings.loadPollConfig(file));
        QCOMPARE(settings.getMcOnly(), mcAfter);
        QCOMPARE(settings.getMobileTab(), mobileAfter);
        QVERIFY(settings.getCheckFreqInUse());
        // The poll file is only read here, never retired.
        QVERIFY(QFileInfo::exists(pollPath));
    }

    void pollFileQuoteRepair()
    {
        BallotixSettings settings(folder.variables.get());
        const QByteArray broken = "<poll mcOnly=\xe2\x80\x9cTRUE\xe2\x80\x9d/>";
        writeFile(pollPath, broken);
        QFile file(pollPath);
        settings.loadPollConfig(file);
        QCOMPARE(readFile(pollPath), QByteArray("<poll mcOnly=\"TRUE\"/>"));
        const QByteArray log = readFile(QStringLiteral("errorlog.txt"));
        QVERIFY(log.contains("Debug: BallotixSettings::loadPollConfig() fileContent=" + broken + "\r\n"));
        QVERIFY(log.contains(
            "Debug: BallotixSettings::loadPollConfig() fileContent=<poll mcOnly=\"TRUE\"/>\r\n"));
        QVERIFY(log.contains("BallotixSettings::loadPollConfig() bDocRet=1"));
    }

    void withoutPollFile_data()
    {
        QTest::addColumn<QByteArray>("global");
        QTest::addColumn<bool>("mcOnly");
        QTest::addColumn<bool>("mobileTab");
        QTest::addColumn<bool>("checkFreq");
        QTest::newRow("new file's defaults") << QByteArray() << false << true << true;
        QTest::newRow("from the global file")
            << QByteArray("<Settings><Build>133</Build><SandP><checkFreqInUse>FALSE</checkFreqInUse></SandP>"
                          "<Poll><mcOnly> true </mcOnly><mobileTab>no</mobileTab></Poll></Settings>")
            << true << false << false;
    }

    void withoutPollFile()
    {
        QFETCH(QByteArray, global);
        QFETCH(bool, mcOnly);
        QFETCH(bool, mobileTab);
        QFETCH(bool, checkFreq);
        if (!global.isNull())
            writeFile(QStringLiteral("Resources/global_config.xml"), global);
        BallotixSettings settings(folder.variables.get());
        QCOMPARE(settings.getMcOnly(), mcOnly);
        QCOMPARE(settings.getMobileTab(), mobileTab);
        QCOMPARE(settings.getCheckFreqInUse(), checkFreq);
        const QString entry = QStringLiteral("Debug: BallotixSettings::loadPollConfig() configFile=%1\r\n")
                                  .arg(QFileInfo(pollPath).absoluteFilePath());
        QVERIFY(readFile(QStringLiteral("errorlog.txt")).contains(entry.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestOlderGlobalFiles)
#include "tst_olderglobalfiles.moc"
