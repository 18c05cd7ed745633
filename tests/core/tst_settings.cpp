#include "cloudui/instructorregistration.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Setter = std::function<void(BallotixSettings &)>;
using Getter = std::function<QVariant(BallotixSettings &)>;

struct Expect
{
    const char *what;
    Getter get;
    QVariant value;
};
using Expectations = QList<Expect>;

Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Expectations)

namespace {

Getter textOf(int id)
{
    return [id](BallotixSettings &s) { return QVariant(s.getSettingText(id)); };
}

void checkAll(BallotixSettings &settings, const Expectations &expectations)
{
    for (const Expect &e : expectations) {
        const QVariant actual = e.get(settings);
        if (actual != e.value) {
            QFAIL(qPrintable(QStringLiteral("%1: got '%2', expected '%3'")
                                 .arg(QLatin1String(e.what), actual.toString(), e.value.toString())));
        }
    }
}

// Text as UTF-16 with its byte-order mark, as an editor saves it.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xff), high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    SettingsFolder folder;

    std::unique_ptr<BallotixSettings> newModel()
    {
        return std::make_unique<BallotixSettings>(folder.variables.get());
    }

    // A course folder under Classes, with a config.csv when content is given.
    QString makeCourse(const QString &name, const QByteArray &content = QByteArray())
    {
        const QString path = folder.path() + QStringLiteral("/Classes/") + name;
        QDir().mkpath(path + QStringLiteral("/SessionData"));
        if (!content.isNull())
            writeFile(path + QStringLiteral("/SessionData/config.csv"), content);
        return path;
    }

private slots:
    void initTestCase() { SettingsFolder::quietDebugLog(); }

    void init() { folder.enter(); }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
        folder.leave();
    }

    void newModelDefaults_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        const QList<QPair<int, const char *>> defaults = {{0, "Up"},
                                                          {1, ""},
                                                          {2, ""},
                                                          {3, "A"},
                                                          {4, "A"},
                                                          {5, "0"},
                                                          {6, "Sum"},
                                                          {7, "1.00"},
                                                          {8, "1.00"},
                                                          {9, "0.00"},
                                                          {10, "1.00"},
                                                          {11, "Color"},
                                                          {12, "1"},
                                                          {13, "num"},
                                                          {14, "0"},
                                                          {15, "num"},
                                                          {16, "0"},
                                                          {17, "1"},
                                                          {18, "num"},
                                                          {19, "0"},
                                                          {20, "1"},
                                                          {21, "100"},
                                                          {22, "200"},
                                                          {23, "700"},
                                                          {24, "400"},
                                                          {27, ""},
                                                          {28, "categorized"},
                                                          {29, "7"},
                                                          {30, "2"},
                                                          {31, "false"},
                                                          {32, "15"},
                                                          {33, "General"},
                                                          {34, ""},
                                                          {35, "false"},
                                                          {36, "0"},
                                                          {37, "NameAndID"},
                                                          {38, "30"},
                                                          {39, "Hold"},
                                                          {40, "false"},
                                                          {41, "false"},
                                                          {42, "false"},
                                                          {43, "normal"},
                                                          {45, ""},
                                                          {46, "false"},
                                                          {47, "true"},
                                                          {48, "false"},
                                                          {49, "false"},
                                                          {50, ""},
                                                          {52, "false"},
                                                          {53, "false"},
                                                          {54, "false"},
                                                          {55, "true"},
                                                          {56, ""},
                                                          {57, "true"},
                                                          {58, "false"},
                                                          {59, "SortByPopular"},
                                                          {60, "false"},
                                                          {61, "false"},
                                                          {62, "true"},
                                                          {63, "false"},
                                                          {64, "Top"},
                                                          {66, "false"}};
        for (const auto &d : defaults)
            QTest::addRow("%d", d.first) << d.first << QString::fromLatin1(d.second);
    }

    void newModelDefaults()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        auto settings = newModel();
        QVERIFY(settings->hasValue(id));
        QCOMPARE(settings->getSettingText(id), text);
    }

    void newModelState()
    {
        const QDateTime before = QDateTime::currentDateTime();
        auto settings = newModel();
        const QDateTime after = QDateTime::currentDateTime();
        const QString name = settings->getSessionName();
        const QString fmt = QStringLiteral("yyMMddhhmm");
        QVERIFY2(name == QLatin1Char('L') + before.toString(fmt) ||
                     name == QLatin1Char('L') + after.toString(fmt),
                 qPrintable(name));
        for (int id : {25, 26, 44, 51, 65})
            QVERIFY2(!settings->hasValue(id), qPrintable(QString::number(id)));
        QCOMPARE(settings->getCms(), 1u);
        QCOMPARE(settings->getDefaultCms(), 1u);
        QVERIFY(!settings->isLmsWizardPresent());
        settings->setSkipNationalSync(true);
        QVERIFY(!settings->getSkipNationalSync());
        QCOMPARE(settings->getFrequency(1), QChar('A'));
        QCOMPARE(settings->getFrequency(3), QChar());
        QCOMPARE(settings->getNumSig(), 8u);
        QCOMPARE(settings->getNumBins(), 5u);
        QCOMPARE(settings->getAlphaSig(), 16u);
        QCOMPARE(settings->getBaseNum1(), 2u);
        QCOMPARE(settings->getBaseNum2(), 2u);
        QCOMPARE(settings->getScanTime(), 3u);
        QVERIFY(settings->getResultsNum());
        QVERIFY(!settings->getOnlyRegistered());
        QVERIFY(QFile::exists(QStringLiteral("Resources/global_config.xml")));
    }

    void setterForms_data()
    {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<Expectations>("expected");
        auto timer = [](BallotixSettings &s) { return QVariant(s.getTimer()); };
        QTest::newRow("timer 0 counts up")
            << Setter([](BallotixSettings &s) { s.setTimer(0); })
            << Expectations{{"mode", textOf(0), "Up"}, {"text", textOf(1), ""}, {"value", timer, 0u}};
        QTest::newRow("timer 95") << Setter([](BallotixSettings &s) {
            s.setTimer(95);
        }) << Expectations{{"mode", textOf(0), "Down"}, {"text", textOf(1), "01:35"}, {"value", timer, 95u}};
        QTest::newRow("timer 6000") << Setter([](BallotixSettings &s) { s.setTimer(6000); })
                                    << Expectations{{"text", textOf(1), "100:00"}};
        QTest::newRow("freq alert 1") << Setter([](BallotixSettings &s) { s.setFreqAlert(1); })
                                      << Expectations{{"text", textOf(5), "3"}};
        QTest::newRow("freq alert 4") << Setter([](BallotixSettings &s) { s.setFreqAlert(4); })
                                      << Expectations{{"text", textOf(5), "-1"}};
        QTest::newRow("freq alert 7 keeps text")
            << Setter([](BallotixSettings &s) {
                   s.setFreqAlert(2);
                   s.setFreqAlert(7);
               })
            << Expectations{{"text", textOf(5), "2"},
                            {"value", [](BallotixSettings &s) { return QVariant(s.getFreqAlert()); }, 7u}};
        QTest::newRow("frequency e refused")
            << Setter([](BallotixSettings &s) { QVERIFY(!s.setFrequency1(QChar('e'))); })
            << Expectations{
                   {"value", [](BallotixSettings &s) { return QVariant(s.getFrequency(1)); }, QChar('A')}};
        QTest::newRow("frequency c")
            << Setter([](BallotixSettings &s) { QVERIFY(s.setFrequency2(QChar('c'))); })
            << Expectations{
                   {"value", [](BallotixSettings &s) { return QVariant(s.getFrequency(2)); }, QChar('C')},
                   {"text", textOf(4), "C"}};
        QTest::newRow("num bins 5") << Setter([](BallotixSettings &s) { s.setNumBins(5); })
                                    << Expectations{{"text", textOf(30), "2"}};
        QTest::newRow("num sig 8") << Setter([](BallotixSettings &s) { s.setNumSig(8); })
                                   << Expectations{{"text", textOf(29), "7"}};
        QTest::newRow("alpha sig 16") << Setter([](BallotixSettings &s) { s.setAlphaSig(16); })
                                      << Expectations{{"text", textOf(32), "15"}};
        QTest::newRow("top 7 falls back")
            << Setter([](BallotixSettings &s) { s.setBaseDisplayTop(17, 7); })
            << Expectations{{"value", [](BallotixSettings &s) { return QVariant(s.getBaseNum1()); }, 2u},
                            {"text", textOf(17), "1"}};
        QTest::newRow("period 3 falls back")
            << Setter([](BallotixSettings &s) { s.setBaseDisplayPeriod(16, 3); })
            << Expectations{{"value", [](BallotixSettings &s) { return QVariant(s.getBaseNum2()); }, 2u},
                            {"text", textOf(16), "0"}};
        QTest::newRow("period index 2")
            << Setter([](BallotixSettings &s) { s.setBaseAlpha2Index(2); })
            << Expectations{
                   {"value", [](BallotixSettings &s) { return QVariant(s.getBaseAlpha2()); }, 10u},
                   {"index", [](BallotixSettings &s) { return QVariant(s.getBaseAlpha2Index()); }, 2u}};
        auto level = [](BallotixSettings &s) { return QVariant(s.getParticipationRequirementLevel()); };
        QTest::newRow("level 0") << Setter([](BallotixSettings &s) { s.setParticipationRequirementLevel(0); })
                                 << Expectations{{"level", level, 0u}, {"stored", textOf(12), "3"}};
        QTest::newRow("level 2") << Setter([](BallotixSettings &s) { s.setParticipationRequirementLevel(2); })
                                 << Expectations{{"level", level, 2u}, {"stored", textOf(12), "1"}};
        QTest::newRow("level 9") << Setter([](BallotixSettings &s) { s.setParticipationRequirementLevel(9); })
                                 << Expectations{{"level", level, 0u}};
        QTest::newRow("any choice 0.5")
            << Setter([](BallotixSettings &s) { s.setPerformanceAnyChoice(0.5f); })
            << Expectations{{"text", textOf(9), "0.50"}};
        QTest::newRow("cms 4") << Setter([](BallotixSettings &s) { s.setCms(4); })
                               << Expectations{{"text", textOf(33), "CANVAS"}};
        QTest::newRow("cms 7 is loadable") << Setter([](BallotixSettings &s) { s.setCms(7); })
                                           << Expectations{{"text", textOf(33), "ANGEL"}};
        QTest::newRow("cms 8") << Setter([](BallotixSettings &s) { s.setCms(8); })
                               << Expectations{{"text", textOf(33), ""}};
        QTest::newRow("remote upper-cased")
            << Setter([](BallotixSettings &s) { s.setInstructorRemote(QStringLiteral("abcdef12")); })
            << Expectations{{"text", textOf(2), "ABCDEF12"}};
        QTest::newRow("mc mode other")
            << Setter([](BallotixSettings &s) { s.setBaseMcMode(9); })
            << Expectations{{"text", textOf(13), "num"},
                            {"value", [](BallotixSettings &s) { return QVariant(s.getBaseMcMode()); }, 9u}};
        QTest::newRow("registration details 2")
            << Setter([](BallotixSettings &s) { s.setClassRegistrationDetails(2); })
            << Expectations{{"text", textOf(37), "ID"}};
        QTest::newRow("ssl switch never disables checks")
            << Setter([](BallotixSettings &s) { s.setIgnoreRegSslError(true); })
            << Expectations{
                   {"text", textOf(49), "true"},
                   {"getter", [](BallotixSettings &s) { return QVariant(s.getIgnoreRegSslError()); }, false}};
    }

    void setterForms()
    {
        QFETCH(Setter, set);
        QFETCH(Expectations, expected);
        auto settings = newModel();
        set(*settings);
        if (QTest::currentTestFailed())
            return;
        checkAll(*settings, expected);
    }

    void validate_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("50 anything") << 50 << QStringLiteral("far too long. for the class") << true;
        QTest::newRow("50 empty") << 50 << QString() << true;
        QTest::newRow("56 empty") << 56 << QString() << true;
        QTest::newRow("65 anything") << 65 << QStringLiteral("X y, z") << true;
        QTest::newRow("53 has no validator") << 53 << QStringLiteral("true") << false;
        QTest::newRow("unknown id") << 99 << QStringLiteral("1") << false;
        QTest::newRow("timer one digit") << 1 << QStringLiteral("5:00") << false;
        QTest::newRow("timer two digits") << 1 << QStringLiteral("05:00") << true;
        QTest::newRow("timer 100 minutes") << 1 << QStringLiteral("100:00") << true;
        QTest::newRow("session points any case") << 6 << QStringLiteral("max") << true;
        QTest::newRow("remote nine digits") << 2 << QStringLiteral("ABCDEF123") << false;
        QTest::newRow("remote eight digits") << 2 << QStringLiteral("abcdef12") << true;
        QTest::newRow("51 nine chars") << 51 << QStringLiteral("ABCDEFGHI") << false;
        QTest::newRow("51 full stop") << 51 << QStringLiteral("A.B") << false;
        QTest::newRow("51 lower and bars") << 51 << QStringLiteral("ab||cd") << true;
        QTest::newRow("welcome") << 27 << QStringLiteral("HI +=?_-") << true;
        QTest::newRow("welcome lower") << 27 << QStringLiteral("hi") << false;
        QTest::newRow("number signed") << 7 << QStringLiteral("-1.5") << true;
        QTest::newRow("toolbar top negative") << 21 << QStringLiteral("-5") << true;
        QTest::newRow("graph left negative") << 26 << QStringLiteral("-1900") << true;
        QTest::newRow("toolbar left lone minus") << 22 << QStringLiteral("-") << false;
        QTest::newRow("graph width negative") << 23 << QStringLiteral("-5") << false;
        QTest::newRow("number trailing point") << 8 << QStringLiteral("1.") << false;
        QTest::newRow("cms exact") << 33 << QStringLiteral("BB80") << true;
        QTest::newRow("cms lower") << 33 << QStringLiteral("canvas") << false;
    }

    void validate()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto settings = newModel();
        QCOMPARE(settings->validate(id, text), valid);
    }

    // Every keyed setting set to a non-default value comes back unchanged
    // after a save and a course switch in a new model.
    void roundTrip_data()
    {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<Getter>("get");
        QTest::addColumn<QVariant>("expected");
#define ROW(name, setter, getter, value)                                                                     \
    QTest::newRow(name) << Setter([](BallotixSettings &s) { s.setter; })                                     \
                        << Getter([](BallotixSettings &s) { return QVariant(s.getter); }) << QVariant(value)
        ROW("0 TimerMode", setTimer(95), getSettingText(0), QStringLiteral("Down"));
        ROW("1 Timer", setTimer(95), getTimer(), 95u);
        ROW("1 Timer 100 minutes", setTimer(6000), getTimer(), 6000u);
        ROW("2 InstructorRemote", setInstructorRemote(QStringLiteral("a1b2c3d4")), getInstructorRemote(),
            QStringLiteral("A1B2C3D4"));
        ROW("3 Frequency1", setFrequency1(QChar('d')), getFrequency(1), QChar('D'));
        ROW("4 Frequency2", setFrequency2(QChar('B')), getFrequency(2), QChar('B'));
        ROW("5 FrequencyAlert", setFreqAlert(4), getFreqAlert(), 4u);
        ROW("6 SessionPoints", setSessionPoints(true), getSessionPoints(), true);
        ROW("7 PerformanceMaxPoints", setPerformanceMaxPoints(2.5f), getPerformanceMaxPoints(), 2.5f);
        ROW("8 ParticipationPoints", setParticipationPoints(3.25f), getParticipationPoints(), 3.25f);
        ROW("9 PerformanceAnyChoice", setPerformanceAnyChoice(0.5f), getPerformanceAnyChoice(), 0.5f);
        ROW("10 PerformanceCorrectChoice", setPerformanceCorrectChoice(4.0f), getPerformanceCorrectChoice(),
            4.0f);
        ROW("11 ResultsMC", setResultsMC(false), getResultsMC(), false);
        ROW("12 ParticipationRequirement", setParticipationRequirement(4), getParticipationRequirement(), 4u);
        ROW("13 basemc", setBaseMcMode(2), getBaseMcMode(), 2u);
        ROW("14 BaseMultiple", setBaseMultiplePeriod(10), getBaseMultiple(), 10u);
        ROW("15 basenum", setBaseNumMode(1), getBaseNumMode(), true);
        ROW("16 BaseNum2", setBaseNum2Index(1), getBaseNum2(), 5u);
        ROW("17 BaseNum1", setBaseNum1Index(4), getBaseNum1(), 5u);
        ROW("18 basealpha", setBaseAlphaMode(1), getBaseAlphaMode(), true);
        ROW("19 BaseAlpha2", setBaseAlpha2Index(2), getBaseAlpha2(), 10u);
        ROW("20 BaseAlpha1", setBaseAlpha1Index(0), getBaseAlpha1(), 1u);
        ROW("21 CommandBarTop", setCommandBarTop(321), getCommandBarTop(), 321);
        ROW("22 CommandBarLeft", setCommandBarLeft(654), getCommandBarLeft(), 654);
        ROW("23 GraphWidth", setGraphWidth(900), getSettingText(23), QStringLiteral("900"));
        ROW("24 GraphHeight", setGraphHeight(500), getSettingText(24), QStringLiteral("500"));
        ROW("25 GraphTop", setGraphTop(12), getSettingText(25), QStringLiteral("12"));
        ROW("26 GraphLeft", setGraphLeft(34), getSettingText(26), QStringLiteral("34"));
        // A window on a monitor left of or above the main one has negative
        // positions; they must survive a save like any other.
        ROW("21 CommandBarTop negative", setCommandBarTop(-40), getCommandBarTop(), -40);
        ROW("22 CommandBarLeft negative", setCommandBarLeft(-1280), getCommandBarLeft(), -1280);
        ROW("25 GraphTop negative", setGraphTop(-12), getSettingText(25), QStringLiteral("-12"));
        ROW("26 GraphLeft negative", setGraphLeft(-1900), getSettingText(26), QStringLiteral("-1900"));
        ROW("27 WelcomeMessage", setWelcomeMessage(QStringLiteral("HI CLASS")), getWelcomeMessage(),
            QStringLiteral("HI CLASS"));
        ROW("28 ResultsNum", setResultsNum(false), getResultsNum(), false);
        ROW("29 NumSig", setNumSig(3), getNumSig(), 3u);
        ROW("30 NumBins", setNumBins(9), getNumBins(), 9u);
        ROW("31 ShowStandardDeviation", setShowStandardDeviation(true), getShowStandardDeviation(), true);
        ROW("32 AlphaSig", setAlphaSig(4), getAlphaSig(), 4u);
        ROW("33 CMS", setCms(5), getCms(), 5u);
        ROW("33 CMS Angel", setCms(7), getCms(), 7u);
        ROW("34 WebCode", setWebCode(QStringLiteral("w3b")), getWebCode(), QStringLiteral("w3b"));
        ROW("34 WebCode with comma, quote and %", setWebCode(QStringLiteral("a,\"b\" 50%2C")), getWebCode(),
            QStringLiteral("a,\"b\" 50%2C"));
        ROW("35 OnlyRegistered", setOnlyRegistered(true), getOnlyRegistered(), true);
        ROW("36 LMSAdminWizardIndex", setLmsAdminWizardIndex(3), getLmsAdminWizardIndex(), 3u);
        ROW("37 CLASSREGISTRATIONDetails", setClassRegistrationDetails(1), getClassRegistrationDetails(), 1);
        ROW("38 CLASSREGISTRATIONSeconds", setClassRegistrationSeconds(120), getClassRegistrationSeconds(),
            120);
        ROW("39 CLASSREGISTRATIONStudents", setClassRegistrationStudents(true),
            getClassRegistrationStudents(), true);
        ROW("40 BallotixZu", setBallotixZu(true), getSettingText(40), QStringLiteral("true"));
        ROW("41 BallotixZuFeedbackCorrect", setBallotixZuFeedbackCorrect(true), getSettingText(41),
            QStringLiteral("true"));
        ROW("42 BallotixZuFeedbackChart", setBallotixZuFeedbackChart(true), getSettingText(42),
            QStringLiteral("true"));
        ROW("43 CommandBarSize", setCommandBarSize(false), getCommandBarSize(), false);
        ROW("44 BaseFirmwareVersion", setBaseFirmwareVersion(521), getBaseFirmwareVersion(), 521u);
        ROW("45 Language", setLanguage(QStringLiteral("Portuguese")), getLanguage(),
            QStringLiteral("Portuguese"));
        ROW("46 ShowLanguageSelection", setShowLanguageSelection(true), getShowLanguageSelection(), true);
        ROW("47 PreventAppNap", setPreventAppNap(false), getPreventAppNap(), false);
        ROW("48 CheckNetworkInPolling", setCheckNetworkInPolling(true), getCheckNetworkInPolling(), true);
        ROW("49 IgnoreRegSslError", setIgnoreRegSslError(true), getSettingText(49), QStringLiteral("true"));
        ROW("50 SelectedCourseMapForLMS", setSelectedCourseMapForLms(QStringLiteral("Physics, 101||_12_1")),
            getSelectedCourseMapForLms(), QStringLiteral("Physics, 101||_12_1"));
        ROW("51 SelectedSectionMapForLMS", setSelectedSectionMapForLms(QStringLiteral("S1||s2")),
            getSelectedSectionMapForLms(), QStringLiteral("S1||s2"));
        ROW("52 LongAnswerPolling", setLongAnswerPolling(true), getLongAnswerPolling(), true);
        ROW("56 CourseId", setCourseId(QStringLiteral("c-42\nsecond line")), getCourseId(),
            QStringLiteral("c-42\nsecond line"));
        ROW("58 ShowRegisteredRemoteOnly", setShowRegisteredRemoteOnly(true), getShowRegisteredRemoteOnly(),
            true);
        ROW("59 ResultsNumSort", setResultsNumSort(1), getResultsNumSort(), 1u);
        ROW("60 UploadZeroAsZero", setUploadZeroAsZero(true), getUploadZeroAsZero(), true);
        ROW("61 UploadAbsentAsZero", setUploadAbsentAsZero(true), getUploadAbsentAsZero(), true);
        ROW("62 SelfPacedProgressAlertShow", setSelfPacedProgressAlertShow(false),
            getSelfPacedProgressAlertShow(), false);
        ROW("63 SkipNationalSync", setSkipNationalSync(true), getSettingText(63), QStringLiteral("true"));
        ROW("64 UnregisteredShow", setUnregisteredShow(false), getUnregisteredShow(), false);
        ROW("65 LmsProgressIdentifier", setLmsProgressIdentifier(QStringLiteral("p-7,x")),
            getLmsProgressIdentifier(), QStringLiteral("p-7,x"));
        ROW("66 ClearPreviousRegistrationsOnSync", setClearPreviousRegistrationsOnSync(true),
            getClearPreviousRegistrationsOnSync(), true);
#undef ROW
    }

    void roundTrip()
    {
        QFETCH(Setter, set);
        QFETCH(Getter, get);
        QFETCH(QVariant, expected);
        const QString course = makeCourse(QStringLiteral("Round, \"trip\""));
        {
            auto writer = newModel();
            QVERIFY(writer->setCurrentCoursePath(course));
            set(*writer);
            QCOMPARE(get(*writer), expected);
            QVERIFY(writer->saveToDisk());
            QVERIFY(writer->writeGlobalConfig(QStringLiteral("./")));
        }
        const QByteArray file = readFile(course + QStringLiteral("/SessionData/config.csv"));
        // One line per setting text and per named entry: no value adds a line.
        auto reader = newModel();
        const int lines = file.count("\r\n");
        QVERIFY(reader->setCurrentCoursePath(course));
        QCOMPARE(get(*reader), expected);
        QCOMPARE(lines, reader->exportCSVconfigFile().count(QLatin1Char('\n')));
        QCOMPARE(reader->getCourseName(), QStringLiteral("Round, \"trip\""));
    }

    void noLineInjection()
    {
        const QString course = makeCourse(QStringLiteral("inject"));
        {
            auto writer = newModel();
            QVERIFY(writer->setCurrentCoursePath(course));
            writer->setCourseId(QStringLiteral("x\"\r\n\"InstructorRemote\",\"DEADBEEF"));
            writer->setSessionName(QStringLiteral("L1\n\"LMSAdminWizardIndex\",\"9\""));
            QVERIFY(writer->saveToDisk());
        }
        auto reader = newModel();
        QVERIFY(reader->setCurrentCoursePath(course));
        QCOMPARE(reader->getInstructorRemote(), QString());
        QCOMPARE(reader->getLmsAdminWizardIndex(), 0u);
        QCOMPARE(reader->getCourseId(), QStringLiteral("x\"\r\n\"InstructorRemote\",\"DEADBEEF"));
    }

    void loader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Expectations>("expected");
        auto freq = [](BallotixSettings &s) { return QVariant(s.getFreqAlert()); };
        auto timer = [](BallotixSettings &s) { return QVariant(s.getTimer()); };
        auto cms = [](BallotixSettings &s) { return QVariant(s.getCms()); };
        QTest::newRow("malformed lines skipped")
            << QByteArray("NumSig,3\n\"NumSig\";\"3\"\n\n\"NumSig\",\n\"Num Sig\",\"3\"\n")
            << Expectations{{"NumSig", textOf(29), "7"}};
        QTest::newRow("empty key ignored")
            << QByteArray("\"\",\"true\"\n\"\",\"7\"\n") << Expectations{{"NumSig", textOf(29), "7"}};
        QTest::newRow("crlf and quoted word")
            << QByteArray("\"WebCode\",\"say \"hi\"\"\r\n\"NumBins\",\"0\"\r\n")
            << Expectations{{"WebCode", textOf(34), "say hi"}, {"NumBins", textOf(30), "0"}};
        QTest::newRow("unquoted value") << QByteArray("\"ResultsMC\",monochrome\n")
                                        << Expectations{{"ResultsMC", textOf(11), "MonoChrome"}};
        QTest::newRow("comma in an older file's value")
            << QByteArray("\"WebCode\",\"a,b\"\n") << Expectations{{"WebCode", textOf(34), "a,b"}};
        QTest::newRow("alert -1") << QByteArray("\"FrequencyAlert\",\"-1\"\n")
                                  << Expectations{{"value", freq, 4u}};
        QTest::newRow("alert 1") << QByteArray("\"FrequencyAlert\",\"1\"\n")
                                 << Expectations{{"value", freq, 3u}};
        QTest::newRow("alert 2") << QByteArray("\"FrequencyAlert\",\"2\"\n")
                                 << Expectations{{"value", freq, 2u}};
        QTest::newRow("alert 3") << QByteArray("\"FrequencyAlert\",\"3\"\n")
                                 << Expectations{{"value", freq, 1u}};
        QTest::newRow("alert 5 ignored") << QByteArray("\"FrequencyAlert\",\"1\"\n\"FrequencyAlert\",\"5\"\n")
                                         << Expectations{{"value", freq, 3u}};
        QTest::newRow("last valid line wins")
            << QByteArray("\"NumSig\",\"2\"\n\"NumSig\",\"5\"\n\"NumSig\",\"9\"\n")
            << Expectations{{"NumSig", [](BallotixSettings &s) { return QVariant(s.getNumSig()); }, 6u}};
        QTest::newRow("up then timer counts down")
            << QByteArray("\"TimerMode\",\"Up\"\n\"Timer\",\"01:35\"\n")
            << Expectations{{"timer", timer, 95u}, {"mode", textOf(0), "Down"}};
        QTest::newRow("timer then up counts up")
            << QByteArray("\"Timer\",\"01:35\"\n\"TimerMode\",\"Up\"\n")
            << Expectations{{"timer", timer, 0u}, {"mode", textOf(0), "Up"}};
        QTest::newRow("down and empty timer")
            << QByteArray("\"TimerMode\",\"Down\"\n\"Timer\",\"\"\n")
            << Expectations{{"timer", timer, 0u}, {"mode", textOf(0), "Up"}};
        QTest::newRow("timer 100 minutes")
            << QByteArray("\"Timer\",\"100:00\"\n") << Expectations{{"timer", timer, 6000u}};
        QTest::newRow("timer overflowing")
            << QByteArray("\"Timer\",\"99999999999:00\"\n") << Expectations{{"timer", timer, 0u}};
        QTest::newRow("ANGEL") << QByteArray("\"CMS\",\"ANGEL\"\n") << Expectations{{"cms", cms, 7u}};
        QTest::newRow("BB80") << QByteArray("\"CMS\",\"BB80\"\n") << Expectations{{"cms", cms, 2u}};
        QTest::newRow("BB73") << QByteArray("\"CMS\",\"BB73\"\n") << Expectations{{"cms", cms, 2u}};
        QTest::newRow("MOODLE") << QByteArray("\"CMS\",\"MOODLE\"\n") << Expectations{{"cms", cms, 5u}};
        QTest::newRow("case-insensitive texts")
            << QByteArray("\"SessionPoints\",\"MAX\"\n\"UnregisteredShow\",\"bottom\"\n\"ResultsNumSort\","
                          "\"sortinnumeric\"\n")
            << Expectations{{"SessionPoints", textOf(6), "Max"},
                            {"UnregisteredShow", textOf(64), "Bottom"},
                            {"ResultsNumSort", textOf(59), "SortInNumeric"}};
        QTest::newRow("progress identifier lower-cased")
            << QByteArray("\"LmsProgressIdentifier\",\"AbC\"\n") << Expectations{{"id", textOf(65), "abc"}};
        QTest::newRow("firmware line ignored")
            << QByteArray("\"BaseFirmwareVersion\",\"77\"\n")
            << Expectations{
                   {"fw", [](BallotixSettings &s) { return QVariant(s.getBaseFirmwareVersion()); }, 0u}};
        QTest::newRow("invalid value keeps setting")
            << QByteArray("\"Frequency1\",\"E\"\n\"CommandBarTop\",\"5px\"\n")
            << Expectations{{"freq", textOf(3), "A"}, {"top", textOf(21), "100"}};
        QTest::newRow("empty optional texts are unset")
            << QByteArray("\"InstructorRemote\",\"\"\n\"WebCode\",\"\"\n\"Language\",\"\"\n")
            << Expectations{{"remote", textOf(2), ""}, {"web", textOf(34), ""}, {"language", textOf(45), ""}};
        // Line ends and encodings editors write: every line must load.
        const QByteArray twoLines = "\"NumSig\",\"3\"\"\"WebCode\",\"w3b\"\"";
        const Expectations both{{"NumSig", textOf(29), "3"}, {"WebCode", textOf(34), "w3b"}};
        QTest::newRow("CR line ends") << QByteArray(twoLines).replace("\"\"", "\"\r") << both;
        QTest::newRow("CR CR LF line ends") << QByteArray(twoLines).replace("\"\"", "\"\r\r\n") << both;
        QTest::newRow("no final line end") << QByteArray("\"NumSig\",\"3\"\n\"WebCode\",\"w3b\"") << both;
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf") + QByteArray(twoLines).replace("\"\"", "\"\r\n") << both;
        QTest::newRow("UTF-16 LE with byte-order mark")
            << utf16(QString::fromLatin1(QByteArray(twoLines).replace("\"\"", "\"\r\n")), true) << both;
        QTest::newRow("UTF-16 BE with byte-order mark, accents")
            << utf16(QStringLiteral("\"WebCode\",\"caf\u00e9\"\r\n\"NumSig\",\"3\"\r\n"), false)
            << Expectations{{"WebCode", textOf(34), QStringLiteral("caf\u00e9")},
                            {"NumSig", textOf(29), "3"}};
        QTest::newRow("windows-1252 file")
            << QByteArray("\"WebCode\",\"caf\xe9\"\n")
            << Expectations{{"WebCode", textOf(34), QStringLiteral("caf\u00e9")}};
    }

    void loader()
    {
        QFETCH(QByteArray, content);
        QFETCH(Expectations, expected);
        const QString course = makeCourse(QStringLiteral("load"), content);
        auto settings = newModel();
        // Values a course file may leave alone, to see that it does.
        settings->setInstructorRemote(QStringLiteral("0000AAAA"));
        settings->setWebCode(QStringLiteral("before"));
        settings->setLanguage(QStringLiteral("English"));
        settings->setFreqAlert(0);
        QFile file(course + QStringLiteral("/SessionData/config.csv"));
        QVERIFY(settings->loadConfig(file));
        checkAll(*settings, expected);
    }

    // A course file of which no line can be read is kept under a dated name
    // before the next save writes defaults over it; an empty one is not.
    void unreadCourseFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("nothing readable") << QByteArray("NumSig;3\nTimer 01:35\n") << true;
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\x00", 5) << true;
        QTest::newRow("only invalid values") << QByteArray("\"NumSig\",\"99\"\r\n") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("one readable line") << QByteArray("NumSig;3\n\"NumSig\",\"3\"\n") << false;
    }

    void unreadCourseFileIsMovedAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, movedAside);
        const QString course = makeCourse(QStringLiteral("unread"), content);
        const QDir sessionData(course + QStringLiteral("/SessionData"));
        {
            auto settings = newModel();
            QVERIFY(settings->setCurrentCoursePath(course));
            QVERIFY(settings->saveToDisk());
        }
        const QStringList aside =
            sessionData.entryList({QStringLiteral("config.csv.unread-*")}, QDir::Files, QDir::Name);
        const QByteArray log = readFile(folder.path() + QStringLiteral("/errorlog.txt"));
        if (!movedAside) {
            QVERIFY2(aside.isEmpty(), qPrintable(aside.join(QLatin1Char(' '))));
            QVERIFY(!log.contains("could be read"));
            return;
        }
        QCOMPARE(aside.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("\\Aconfig\\.csv\\.unread-\\d{8}-\\d{6}\\z"))
                     .match(aside.first())
                     .hasMatch(),
                 qPrintable(aside.first()));
        QCOMPARE(readFile(sessionData.filePath(aside.first())), content);
        QVERIFY(
            readFile(sessionData.filePath(QStringLiteral("config.csv"))).contains("\"NumSig\",\"7\"\r\n"));
        QVERIFY2(log.contains("Warning: BallotixSettings::loadConfig(): no line of "), log.constData());
    }

    // The web code may be a URL with credentials or a token: the debug log
    // gets it without user info and query.
    void webCodeUrlLoggedWithoutSecrets()
    {
        const QString course = makeCourse(QStringLiteral("weblog"));
        LogCapture capture;
        {
            auto writer = newModel();
            QVERIFY(writer->setCurrentCoursePath(course));
            writer->setWebCode(QStringLiteral("https://jane:s3cret@reg.example.org/c/42?token=t0ken#frag"));
            QVERIFY(writer->saveToDisk());
        }
        auto reader = newModel();
        QVERIFY(reader->setCurrentCoursePath(course));
        QCOMPARE(reader->getWebCode(),
                 QStringLiteral("https://jane:s3cret@reg.example.org/c/42?token=t0ken#frag"));
        reader->getSelectedCourseMapForLms();
        reader->inspect();
        const QString all = capture.lines().join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QLatin1String("https://reg.example.org/c/42")), qPrintable(all));
        for (const char *secret : {"jane", "s3cret", "t0ken", "frag"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    }

    void unknownKeysKeptInOrder()
    {
        const QString course = makeCourse(QStringLiteral("keys"),
                                          "\"Zeta\",\"z, 1\"\n\"Alpha\",\"a\"\n\"COURSENAME\",\"other\"\n"
                                          "\"SESSIONNAME\",\"L0001010000\"\n");
        auto settings = newModel();
        QVERIFY(settings->setCurrentCoursePath(course));
        QVERIFY(settings->saveToDisk());
        const QString text = QString::fromUtf8(readFile(course + QStringLiteral("/SessionData/config.csv")));
        const QString session = settings->getSessionName();
        QVERIFY(session != QLatin1String("L0001010000"));
        const QString tail =
            QStringLiteral("\"Alpha\",\"a\"\r\n\"COURSENAME\",\"keys\"\r\n\"SESSIONNAME\",\"%1\"\r\n"
                           "\"Zeta\",\"z%2C 1\"\r\n")
                .arg(session);
        QVERIFY2(text.endsWith(tail), qPrintable(text));
        // The unkeyed settings are written with an empty key and never load.
        QVERIFY(text.contains(QLatin1String("\"\",\"false\"\r\n")));
        QCOMPARE(text.count(QStringLiteral("\"\",\"")), 4);
    }

    void switchDoesNotCarryOver()
    {
        const QString a = makeCourse(QStringLiteral("A"));
        const QString b = makeCourse(QStringLiteral("B"), "\"NumSig\",\"3\"\n\"CMS\",\"MOODLE\"\n");
        const QString c = makeCourse(QStringLiteral("C"));
        auto settings = newModel();
        QVERIFY(settings->setCurrentCoursePath(a));
        settings->setInstructorRemote(QStringLiteral("12345678"));
        settings->setSelectedSectionMapForLms(QStringLiteral("SEC1"));
        settings->setSelectedCourseMapForLms(QStringLiteral("course-a"));
        settings->setLmsProgressIdentifier(QStringLiteral("prog"));
        settings->setGraphTop(5);
        settings->setFreqAlert(2);
        settings->setTimer(60);
        QVERIFY(settings->saveToDisk());
        writeFile(a + QStringLiteral("/SessionData/config.csv"),
                  readFile(a + QStringLiteral("/SessionData/config.csv")) + "\"HandAdded\",\"from A\"\r\n");
        QVERIFY(settings->setCurrentCoursePath(a));
        QCOMPARE(settings->getInstructorRemote(), QStringLiteral("12345678"));

        QVERIFY(settings->setCurrentCoursePath(b));
        QCOMPARE(settings->getNumSig(), 4u);
        QCOMPARE(settings->getCms(), 5u);
        QCOMPARE(settings->getInstructorRemote(), QString());
        QCOMPARE(settings->getSelectedSectionMapForLms(), QString());
        QCOMPARE(settings->getSelectedCourseMapForLms(), QString());
        QCOMPARE(settings->getLmsProgressIdentifier(), QString());
        QCOMPARE(settings->getFreqAlert(), 0u);
        QCOMPARE(settings->getTimer(), 0u);
        QVERIFY(!settings->hasValue(BallotixSettings::GraphTop));
        QVERIFY(!settings->exportCSVconfigFile().contains(QLatin1String("HandAdded")));

        // A course without a file has the defaults too.
        QVERIFY(settings->setCurrentCoursePath(a));
        QVERIFY(settings->setCurrentCoursePath(c));
        QCOMPARE(settings->getInstructorRemote(), QString());
        QCOMPARE(settings->getCourseName(), QStringLiteral("C"));
        QCOMPARE(settings->getNumSig(), 8u);
    }

    void courseName_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("name");
        QTest::newRow("no slash") << QStringLiteral("Bio") << QStringLiteral("Bio");
        QTest::newRow("trailing slash") << QStringLiteral("Classes/Bio/") << QString();
        QTest::newRow("nested") << QStringLiteral("Classes/Bio") << QStringLiteral("Bio");
    }

    void courseName()
    {
        QFETCH(QString, relative);
        QFETCH(QString, name);
        QDir().mkpath(QStringLiteral("Bio"));
        QDir().mkpath(QStringLiteral("Classes/Bio"));
        auto settings = newModel();
        QVERIFY(settings->setCurrentCoursePath(relative));
        QCOMPARE(settings->getCourseName(), name);
        QCOMPARE(settings->getCurrentCoursePath(), relative);
    }

    void settingsSignals_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("save");
        QTest::newRow("gradebook hidden") << false << true << false;
        QTest::newRow("gradebook shown") << true << true << false;
        QTest::newRow("gradebook shown, saved") << true << false << true;
    }

    void settingsSignals()
    {
        QFETCH(bool, refresh);
        QFETCH(bool, web);
        QFETCH(bool, save);
        auto settings = newModel();
        settings->refreshGradebook = refresh;
        QSignalSpy updated(settings.get(), &BallotixSettings::settingsUpdatedSignal);
        QSignalSpy gradebook(settings.get(), &BallotixSettings::onForceRefreshGradeBookWindow);
        settings->emitSettingsUpdated(web, save);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toBool(), web);
        QCOMPARE(updated.at(0).at(1).toBool(), save);
        QCOMPARE(gradebook.count(), refresh ? 1 : 0);
        if (refresh)
            QCOMPARE(gradebook.at(0).at(0).toBool(), save);

        // Loading a course file sends the (true, false) pair; a course
        // without a file or a file that does not open sends nothing.
        updated.clear();
        gradebook.clear();
        const QString with = makeCourse(QStringLiteral("with"), "\"NumSig\",\"1\"\n");
        const QString without = makeCourse(QStringLiteral("without"));
        QVERIFY(settings->setCurrentCoursePath(with));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toBool(), true);
        QCOMPARE(updated.at(0).at(1).toBool(), false);
        QCOMPARE(gradebook.count(), refresh ? 1 : 0);
        if (refresh)
            QCOMPARE(gradebook.at(0).at(0).toBool(), false);
        QVERIFY(settings->setCurrentCoursePath(without));
        QFile missing(without + QStringLiteral("/SessionData/config.csv"));
        QVERIFY(!settings->loadConfig(missing));
        QCOMPARE(updated.count(), 1);
    }

    void vanishedCourseFolder()
    {
        const QString a = makeCourse(QStringLiteral("A"));
        auto settings = newModel();
        QVERIFY(settings->setCurrentCoursePath(a));
        settings->setNumSig(2);
        QVERIFY(settings->saveToDisk());
        const QByteArray saved = readFile(a + QStringLiteral("/SessionData/config.csv"));
        const QString gone = folder.path() + QStringLiteral("/Classes/Gone");
        QSignalSpy updated(settings.get(), &BallotixSettings::settingsUpdatedSignal);

        QVERIFY(!settings->setCurrentCoursePath(gone));

        QCOMPARE(settings->getCurrentCoursePath(), a);
        QCOMPARE(settings->getCourseName(), QStringLiteral("A"));
        QCOMPARE(settings->getNumSig(), 2u);
        QCOMPARE(updated.count(), 0);
        QVERIFY(!QFileInfo::exists(gone));
        QCOMPARE(readFile(a + QStringLiteral("/SessionData/config.csv")), saved);
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("courseFolderMissingMessage"))
                box = qobject_cast<QMessageBox *>(w);
        }
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains(QLatin1String("Gone")));
        QVERIFY(readFile(QStringLiteral("errorlog.txt")).contains("selected folder " + gone.toUtf8()));
    }

    void saveFailures()
    {
        auto settings = newModel();
        // No course yet: nothing is written anywhere.
        QVERIFY(!settings->saveToDisk());
        QVERIFY(!settings->writeCourseConfig(QString()));
        QDir().mkpath(QStringLiteral("NoSessionData"));
        QVERIFY(settings->setCurrentCoursePath(QStringLiteral("NoSessionData")));
        QVERIFY(!settings->saveToDisk());
    }

    // A save cut short by a full disk (a file size limit stands in for it)
    // fails and leaves the previous file whole.
    void cutSaveKeepsThePreviousFile()
    {
        const QString course = makeCourse(QStringLiteral("full"), "\"NumSig\",\"3\"\r\n");
        const QString path = course + QStringLiteral("/SessionData/config.csv");
        auto settings = newModel();
        QVERIFY(settings->setCurrentCoursePath(course));
        settings->setNumSig(5);
        FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        const bool written = settings->saveToDisk();
        limit.lift();
        QVERIFY(!written);
        QCOMPARE(readFile(path), QByteArray("\"NumSig\",\"3\"\r\n"));
        QCOMPARE(QDir(course + QStringLiteral("/SessionData")).entryList(QDir::Files),
                 QStringList{QStringLiteral("config.csv")});
    }

    void coursesSettings()
    {
        makeCourse(QStringLiteral("one"), "\"CMS\",\"BB\"\n");
        makeCourse(QStringLiteral("two"), "\"CMS\",\"BB\"\n\"InstructorRemote\",\"1234ABCD\"\n");
        makeCourse(QStringLiteral("three"), "\"InstructorRemote\",\"1234ABCD\"\n\"CMS\",\"CANVAS\"\n");
        auto settings = newModel();
        QStringList cms = {QStringLiteral("stale")};
        QStringList remotes = {QStringLiteral("stale")};
        settings->getCoursesSettings(folder.path() + QStringLiteral("/Classes"),
                                     {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")},
                                     cms, remotes);
        QCOMPARE(cms, QStringList({QStringLiteral("BB"), QStringLiteral("CANVAS")}));
        QCOMPARE(remotes, QStringList({QStringLiteral("1234ABCD")}));
        // A missing file gives the default code and no remote; the model is untouched.
        settings->getCoursesSettings(folder.path() + QStringLiteral("/Classes"), {QStringLiteral("none")},
                                     cms, remotes);
        QCOMPARE(cms, QStringList({QStringLiteral("General")}));
        QVERIFY(remotes.isEmpty());
        QCOMPARE(settings->getCms(), 1u);
    }

    void lmsWizard_data()
    {
        QTest::addColumn<QByteArray>("wizard");
        QTest::addColumn<QString>("code");
        QTest::addColumn<unsigned>("cms");
        QTest::newRow("canvas with blanks")
            << QByteArray("<W><CMS Type=\" canvas \"/></W>") << "CANVAS" << 4u;
        QTest::newRow("second CMS ignored")
            << QByteArray("<W><CMS Type=\"SAKAI\"/><CMS Type=\"BB\"/></W>") << "SAKAI" << 6u;
        QTest::newRow("angel") << QByteArray("<W><CMS Type=\"ANGEL\"/></W>") << "ANGEL" << 7u;
        QTest::newRow("unknown code") << QByteArray("<W><CMS Type=\"Other\"/></W>") << "Other" << 3u;
    }

    void lmsWizard()
    {
        QFETCH(QByteArray, wizard);
        QFETCH(QString, code);
        QFETCH(unsigned, cms);
        writeFile(QStringLiteral("Resources/LMS_Wizard.xml"), wizard);
        LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
        QVERIFY(config.wizardFileExists());
        QCOMPARE(config.getLMSType(), code);
        auto settings = newModel();
        QVERIFY(settings->isLmsWizardPresent());
        QCOMPARE(settings->getCms(), cms);
        QCOMPARE(settings->getDefaultCms(), cms);
        settings->setSkipNationalSync(true);
        QVERIFY(settings->getSkipNationalSync());
        // The answer is remembered.
        QVERIFY(QFile::remove(QStringLiteral("Resources/LMS_Wizard.xml")));
        QVERIFY(config.wizardFileExists());
    }

    void lmsTypes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("codeOfType");
        QTest::newRow("General") << "General" << 1u << "General";
        QTest::newRow("BB") << "BB" << 2u << "BB";
        QTest::newRow("D2L") << "D2L" << 3u << "D2L";
        QTest::newRow("CANVAS") << "CANVAS" << 4u << "CANVAS";
        QTest::newRow("MOODLE") << "MOODLE" << 5u << "MOODLE";
        QTest::newRow("SAKAI") << "SAKAI" << 6u << "SAKAI";
        QTest::newRow("empty") << "" << 7u << "";
        QTest::newRow("ANGEL") << "ANGEL" << 3u << "D2L";
        QTest::newRow("BB80") << "BB80" << 3u << "D2L";
        QTest::newRow("case matters") << "canvas" << 3u << "D2L";
    }

    void lmsTypes()
    {
        QFETCH(QString, code);
        QFETCH(unsigned, type);
        QFETCH(QString, codeOfType);
        QCOMPARE(LMSManagement::computeType(code), type);
        QCOMPARE(LMSManagement::convertToQString(type), codeOfType);
        QCOMPARE(LMSManagement::convertToQString(9), QString());
        QCOMPARE(LMSManagement::convertToQString(10), QString());
    }

    void seedDefaults()
    {
        writeFile(
            QStringLiteral("Resources/global_config.xml"),
            "<?xml version=\"1.0\"?><Settings><Build>133</Build><SeedData><useSeedData> TRUE </useSeedData>"
            "<CMS>canvas</CMS><frequencyAlert>enmFor5Seconds</frequencyAlert><webCode>W-1</webCode>"
            "</SeedData></Settings>");
        auto settings = newModel();
        QCOMPARE(settings->getCms(), 4u);
        QCOMPARE(settings->getDefaultCms(), 4u);
        QCOMPARE(settings->getFreqAlert(), 3u);
        QCOMPARE(settings->getWebCode(), QStringLiteral("W-1"));
        // A course file that names the LMS wins over the seed.
        const QString course = makeCourse(QStringLiteral("seeded"), "\"CMS\",\"SAKAI\"\n");
        QVERIFY(settings->setCurrentCoursePath(course));
        QCOMPARE(settings->getCms(), 6u);
        QCOMPARE(settings->getFreqAlert(), 3u);
    }

    void registrationForwards()
    {
        auto settings = newModel();
        QCOMPARE(settings->getApplicationId(), QString());
        settings->updateInstructorRegistration(QStringLiteral("x"));
        settings->refreshInstructorRegistration();
        {
            // The record as its state file left it.
            QVERIFY(QDir().mkpath(QStringLiteral("Resources")));
            QFile state(InstructorRegistration::stateFilePath);
            QVERIFY(state.open(QIODevice::WriteOnly));
            state.write(R"({"api": {"applicationId": "app", "institutionId": "inst", "platform": "os",
                                    "platformVersion": "12", "version": "7.28.0"}})");
            state.close();
            InstructorRegistration registration(nullptr, nullptr, settings.get(), folder.variables.get(),
                                                nullptr, false, false);
            QVERIFY(state.remove());
            registration.setId(QStringLiteral("user"));
            QCOMPARE(settings->getApplicationId(), QStringLiteral("app"));
            QCOMPARE(settings->getUserId(), QStringLiteral("user"));
            QCOMPARE(settings->getInstitutionId(), QStringLiteral("inst"));
            QCOMPARE(settings->getOs(), QStringLiteral("os"));
            QCOMPARE(settings->getOsVersion(), QStringLiteral("12"));
            QCOMPARE(settings->getProductVersion(), QStringLiteral("7.28.0"));
            settings->updateInstructorRegistration(QStringLiteral("course"));
        }
        // A registration that went away is never called.
        QCOMPARE(settings->getUserId(), QString());
        settings->refreshInstructorRegistration();
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
