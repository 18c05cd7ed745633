#include "polling/questionrunrig.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The checking and listening states over the rig's Controller, with the
// boxes answered by a hook that notes their texts.
struct CheckRig : QuestionRunRig
{
    CheckRig()
        : checking(controller.get(), toolbar.get(), nullptr, settings.get(), nullptr, nullptr),
          listening(controller.get(), toolbar.get(), nullptr, settings.get(), nullptr, nullptr)
    {
        checking.setBoxHook([this](QMessageBox *box) { boxes << box->text(); });
    }
    template <typename State> void enter(State &state)
    {
        QEvent event(QEvent::None);
        state.onEntry(&event);
    }
    template <typename State> void leave(State &state)
    {
        QEvent event(QEvent::None);
        state.onExit(&event);
    }

    StateCheckingBase checking;
    StateListenBase listening;
    QStringList boxes;
};

} // namespace

class TestBaseStates : public QObject
{
    Q_OBJECT
private slots:
    void firmware_data();
    void firmware();
    void reportedFirmwareIsWrittenToTheGlobalFile();
    void noStationPassesTheFirmwareCheck();
    void unattendedFirmwareBoxClosesItself();
    void frequencies_data();
    void frequencies();
};

void TestBaseStates::firmware_data()
{
    QTest::addColumn<unsigned>("reported");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("passed");
    QTest::newRow("1284") << 1284u << QString() << true;
    QTest::newRow("2000") << 2000u << QString() << true;
    QTest::newRow("1283") << 1283u << QString("Base Firmware Update Required") << false;
    QTest::newRow("0") << 0u << QString("Base Firmware May Require Update") << false;
}

void TestBaseStates::firmware()
{
    QFETCH(unsigned, reported);
    QFETCH(QString, box);
    QFETCH(bool, passed);
    CheckRig rig;
    rig.settings->setBaseFirmwareVersion(0);
    rig.source.firmware = reported;
    emit rig.source.bridge->baseIsOpenSignal();
    QSignalSpy pass(rig.controller.get(), &Controller::checkBaseFirmwareAndNetworkPassed);
    QSignalSpy refused(rig.controller.get(), &Controller::oneBaseFirmwareNotSupported);
    rig.enter(rig.checking);
    QCOMPARE(rig.boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(pass.count(), passed ? 1 : 0);
    QCOMPARE(refused.count(), passed ? 0 : 1);
    // A version the base reported is kept for the next run.
    QCOMPARE(rig.settings->getBaseFirmwareVersion(), reported);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new version from the base lands in Resources/global_config.csv of the
// working folder, where the next course switch reads it; a write that fails
// leaves a line in the error log.
void TestBaseStates::reportedFirmwareIsWrittenToTheGlobalFile()
{
    CheckRig rig;
    const QString file = QStringLiteral("Resources/global_config.csv");
    QDir().mkpath(QStringLiteral("Resources"));
    rig.settings->setBaseFirmwareVersion(0);
    rig.source.firmware = 1290u;
    emit rig.source.bridge->baseIsOpenSignal();
    rig.enter(rig.checking);
    QCOMPARE(readAll(file), QByteArray("\"BaseFirmwareVersion\",\"1290\"\r\n"));
    QFile loaded(file);
    rig.settings->setBaseFirmwareVersion(0);
    QVERIFY(rig.settings->loadGlobalConfig(loaded));
    QCOMPARE(rig.settings->getBaseFirmwareVersion(), 1290u);

    QFile::remove(file);
    QVERIFY(QDir().mkpath(file)); // a folder where the file goes: it cannot be written
    rig.source.firmware = 1300u;
    rig.enter(rig.checking);
    QVERIFY(readAll(QStringLiteral("errorlog.txt"))
                .contains("StateCheckingBase::onEntry() Can not create ./Resources/global_config.csv"));
}

// Without a hook the firmware box goes through the unattended rule, so an
// old base cannot hold an unattended run on a box nobody can press.
void TestBaseStates::unattendedFirmwareBoxClosesItself()
{
    qputenv("BALLOTIX_NONINTERACTIVE", "1");
    CheckRig rig;
    rig.checking.setBoxHook({});
    rig.settings->setBaseFirmwareVersion(0);
    rig.source.firmware = 1283u;
    emit rig.source.bridge->baseIsOpenSignal();
    QSignalSpy refused(rig.controller.get(), &Controller::oneBaseFirmwareNotSupported);
    rig.enter(rig.checking);
    QTRY_COMPARE(refused.count(), 1);
    qunsetenv("BALLOTIX_NONINTERACTIVE");
}

void TestBaseStates::noStationPassesTheFirmwareCheck()
{
    CheckRig rig;
    rig.settings->setBaseFirmwareVersion(0);
    QSignalSpy pass(rig.controller.get(), &Controller::checkBaseFirmwareAndNetworkPassed);
    rig.enter(rig.checking);
    QVERIFY(rig.checking.firmwareOk);
    QVERIFY(rig.boxes.isEmpty());
    QCOMPARE(pass.count(), 1);
}

void TestBaseStates::frequencies_data()
{
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("occupied");
    QTest::newRow("scanned, free") << true << false;
    QTest::newRow("scanned, occupied") << true << true;
    QTest::newRow("not scanned") << false << false;
}

// The scan request reaches the source, the answer comes back as the one-base
// signal, and leaving hands frequencies and instructor remote to the source.
void TestBaseStates::frequencies()
{
    QFETCH(bool, scan);
    QFETCH(bool, occupied);
    CheckRig rig;
    rig.settings->setCheckFreqInUse(scan);
    rig.settings->setFrequency1('B');
    rig.settings->setFrequency2('c');
    rig.settings->setInstructorRemote("11223300");
    emit rig.source.bridge->baseIsOpenSignal();
    QSignalSpy free(rig.controller.get(), &Controller::oneBaseFrequenciesFree);
    QSignalSpy busy(rig.controller.get(), &Controller::oneBaseFrequenciesOccupied);
    rig.log.clear();
    rig.enter(rig.listening);
    QCOMPARE(rig.toolbar->layoutMode(), 1);
    QVERIFY(rig.log.contains("soundFrequencies 0"));
    QCOMPARE(rig.source.lastScan, scan);
    if (occupied)
        emit rig.source.bridge->frequenciesAreOccupiedSignal();
    else
        emit rig.source.bridge->frequenciesAreFreeSignal();
    QCOMPARE(free.count(), occupied ? 0 : 1);
    QCOMPARE(busy.count(), occupied ? 1 : 0);
    rig.log.clear();
    rig.leave(rig.listening);
    QCOMPARE(rig.toolbar->layoutMode(), 0);
    QVERIFY2(rig.log.contains("changeFrequencies BC 11223300 0"), qPrintable(rig.log.join('|')));
}

QTEST_MAIN(TestBaseStates)
#include "tst_basestates.moc"
