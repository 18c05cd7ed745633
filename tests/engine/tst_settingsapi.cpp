// The engine's settings object: its two constructors, its getters' refusals
// and its guarded texts.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/device/settingsapi.h"
#include "enginedevicefixture.h"

#include <atomic>
#include <thread>

// Checks the settings object handed to the engine: the values it holds without a settings model,
// what it takes from a model, how numbered getters treat bad numbers, and whether a text stays
// whole while another thread replaces it. The slots share no state, as each test builds its own
// object. Two tests run once per row of the table filled by the function with the same name plus
// _data.
class TestSettingsAPI : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void fromSettingsModel();
    void numberedGettersRefuseOtherNumbers_data();
    void numberedGettersRefuseOtherNumbers();
    void settersStoreUnchecked();
    void copiesCarryEveryValue();
    void readersNeverSeeHalfAText();
};

using Factory = std::function<ISettingsAPI *()>;
// std::function is unknown to Qt's meta-type system; without this registration neither addColumn
// nor QFETCH could carry a Factory.
Q_DECLARE_METATYPE(Factory)

void TestSettingsAPI::defaults_data()
{
    QTest::addColumn<Factory>("make");
    // The explicit Factory(...) is needed because operator<< deduces its type from the argument,
    // and a bare lambda has a type of its own that does not match the column.
    QTest::newRow("default constructor") << Factory([] { return new SettingsAPI; });
    QTest::newRow("factory") << Factory([] { return getConcreteISettingsAPI(); });
    QTest::newRow("no settings model") << Factory([] { return new SettingsAPI(nullptr); });
}

void TestSettingsAPI::defaults()
{
    QFETCH(Factory, make);
    // The test owns what the factory returns. A failing QCOMPARE leaves the function early, and
    // the unique_ptr still frees the object.
    std::unique_ptr<ISettingsAPI> s(make());
    QCOMPARE(s->getFrequencyInit(1), 'A');
    QCOMPARE(s->getFrequencyInit(2), 'A');
    QCOMPARE(s->getWelcomeMessageScreenInit(1), std::string("Ballotix System"));
    QCOMPARE(s->getWelcomeMessageScreenInit(2), std::string());
    QCOMPARE(s->getInstructorRemoteIdInit(), std::string());
    QCOMPARE(s->getWelcomeMessageRemoteInit(), std::string("WELCOME"));
    QCOMPARE(s->getScanTime(), 3u);
    QCOMPARE(s->getDoubleClickTime(), 250u);
    // Before any vote is started, votes count as multiple choice.
    QCOMPARE(s->getVoteMode(), IVoteConstants::MC);
}

void TestSettingsAPI::fromSettingsModel()
{
    EngineFolder folder;
    BallotixVariables variables;
    // The model is given the address of variables, so variables is declared first and is destroyed
    // after it.
    BallotixSettings model(&variables);
    QVERIFY(model.setFrequency1(QLatin1Char('C')));
    QVERIFY(model.setFrequency2(QLatin1Char('D')));
    // Given in lower case and expected as "1A2B3C0D" below, so the id has to be upper-cased on its
    // way to the engine.
    model.setInstructorRemote(QStringLiteral("1a2b3c0d"));
    model.setWelcomeMessage(QStringLiteral("HELLO"));

    SettingsAPI s(&model);
    QCOMPARE(s.getFrequencyInit(1), 'C');
    QCOMPARE(s.getFrequencyInit(2), 'D');
    QCOMPARE(s.getInstructorRemoteIdInit(), std::string("1A2B3C0D"));
    QCOMPARE(s.getWelcomeMessageRemoteInit(), std::string("HELLO"));
    QCOMPARE(s.getScanTime(), model.getScanTime());
    // The LCD lines are the engine's own, whatever the model holds.
    QCOMPARE(s.getWelcomeMessageScreenInit(1), std::string("Ballotix System"));
    QCOMPARE(s.getWelcomeMessageScreenInit(2), std::string());

    // Taken once: later changes of the model reach the engine only through
    // the setters.
    QVERIFY(model.setFrequency1(QLatin1Char('B')));
    QCOMPARE(s.getFrequencyInit(1), 'C');
}

void TestSettingsAPI::numberedGettersRefuseOtherNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    // 255 is the largest value an unsigned char holds, so the rows cover both ends of the range
    // and both neighbours of 1 and 2.
    QTest::newRow("255") << 255 << false;
}

void TestSettingsAPI::numberedGettersRefuseOtherNumbers()
{
    QFETCH(int, number);
    QFETCH(bool, valid);
    SettingsAPI s;
    // Neither letter is the fallback 'A', so a stored value returned for a refused number would be
    // noticed.
    s.setFrequenciesInit('B', 'D');
    s.setWelcomeMessageScreenInit("first", "second");
    // Capturing starts after the setters, so the counts below concern just the two getter calls.
    LogCapture log;
    const auto n = static_cast<unsigned char>(number);

    const unsigned char letter = s.getFrequencyInit(n);
    const std::string line = s.getWelcomeMessageScreenInit(n);
    if (valid) {
        QCOMPARE(letter, number == 1 ? 'B' : 'D');
        QCOMPARE(line, std::string(number == 1 ? "first" : "second"));
        QVERIFY(log.lines().isEmpty());
    } else {
        // A refused number gives a usable fallback, 'A' or an empty text, and one log line per
        // call.
        QCOMPARE(letter, 'A');
        QCOMPARE(line, std::string());
        QCOMPARE(log.count({"SettingsAPI::getFrequency(): Invalid frequencyNumber"}), 1);
        QCOMPARE(log.count({"SettingsAPI::getWelcomeMessageScreenInit(): Invalid lineNumber"}), 1);
    }
}

void TestSettingsAPI::settersStoreUnchecked()
{
    SettingsAPI s;
    // The caller validates; the store keeps exactly what it is given.
    s.setFrequenciesInit('Z', 'a');
    s.setInstructorRemoteIdInit("not an id");
    // The length of 3 is needed: built from the bare literal, the string would end at the NUL and
    // hold just "a".
    s.setWelcomeMessageRemoteInit(std::string("a\0b", 3));
    s.setVoteMode(IVoteConstants::AN_QUIZ);
    QCOMPARE(s.getFrequencyInit(1), 'Z');
    QCOMPARE(s.getFrequencyInit(2), 'a');
    QCOMPARE(s.getInstructorRemoteIdInit(), std::string("not an id"));
    QCOMPARE(s.getWelcomeMessageRemoteInit(), std::string("a\0b", 3));
    QCOMPARE(s.getVoteMode(), IVoteConstants::AN_QUIZ);
}

void TestSettingsAPI::copiesCarryEveryValue()
{
    SettingsAPI original;
    // The values set here all differ from the defaults, so one that a copy or move forgot would
    // show.
    original.setFrequenciesInit('C', 'B');
    original.setWelcomeMessageScreenInit("one", "two");
    original.setInstructorRemoteIdInit("1A2B3C0D");
    original.setWelcomeMessageRemoteInit("HI");
    original.setVoteMode(IVoteConstants::NU);

    auto same = [](SettingsAPI &s) {
        return s.getFrequencyInit(1) == 'C' && s.getFrequencyInit(2) == 'B' &&
               s.getWelcomeMessageScreenInit(1) == "one" && s.getWelcomeMessageScreenInit(2) == "two" &&
               s.getInstructorRemoteIdInit() == "1A2B3C0D" && s.getWelcomeMessageRemoteInit() == "HI" &&
               s.getVoteMode() == IVoteConstants::NU;
    };
    SettingsAPI copied(original);
    QVERIFY(same(copied));
    SettingsAPI assigned;
    assigned = original;
    QVERIFY(same(assigned));
    // copied, and assigned below, are given up as sources here and not read again, since a
    // moved-from object's contents are not specified.
    SettingsAPI moved(std::move(copied));
    QVERIFY(same(moved));
    SettingsAPI moveAssigned;
    moveAssigned = std::move(assigned);
    QVERIFY(same(moveAssigned));
}

void TestSettingsAPI::readersNeverSeeHalfAText()
{
    SettingsAPI s;
    // The texts differ in both length and letter, so a mixture of the two equals neither.
    const std::string a(4096, 'a');
    const std::string b(8192, 'b');
    // Stored before the writer starts; the default empty text would otherwise count as torn.
    s.setInstructorRemoteIdInit(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000 && !stop; ++i)
            s.setInstructorRemoteIdInit(i % 2 ? a : b);
        stop = true;
    });
    int torn = 0;
    int reads = 0;
    // At least 100 reads happen even if the writer finishes before the first one.
    while (!stop || reads < 100) {
        const std::string seen = s.getInstructorRemoteIdInit();
        // Counted here and compared after join(): a QCOMPARE failing in this loop would return
        // while the thread is still joinable, and destroying such a std::thread ends the program.
        torn += (seen == a || seen == b) ? 0 : 1;
        ++reads;
    }
    writer.join();
    QCOMPARE(torn, 0);
}

QTEST_GUILESS_MAIN(TestSettingsAPI)
#include "tst_settingsapi.moc"
