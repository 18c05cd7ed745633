// The vote path reads numbers, writes counted texts and finds counts with
// code of its own; each is checked here against Qt's own reading and writing
// (QString::toDouble, QString::number) and against a plain model of the
// counts, over many generated values.

#include "engine/qt/voteeventsqt.h"
#include "engine/vote/doubletofixedtext.h"
#include "engine/vote/fromstring.h"
#include "engine/vote/stringtodouble.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "votetestsupport.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using Mode = IVoteConstants::VoteMode;

namespace {

// The reading the tally had before it read plain decimals itself.
double qtStringToDouble(const QString &text, bool *ok)
{
    if (!text.contains(QLatin1Char('^'))) {
        const double value = text.toDouble(ok);
        // On overflow Qt returns an infinity with a false verdict. A refused text reads as 0.0
        // here, and readingMatchesQt compares that value too.
        return *ok ? value : 0.0;
    }
    // Empty parts are dropped, so "2^^3" and "^2^3" both read as 2^3, while "5^" leaves one part
    // and is refused.
    const QStringList parts = text.split(QLatin1Char('^'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        *ok = false;
        return 0.0;
    }
    bool baseOk = false;
    bool exponentOk = false;
    // Only the first two parts count: "2^3^4" gives 8, and whatever follows the second part is not
    // even checked for being a number.
    const double base = parts.at(0).toDouble(&baseOk);
    const double exponent = parts.at(1).toDouble(&exponentOk);
    *ok = baseOk && exponentOk;
    // The verdict covers the two parts, not the result: "99^999" is readable and infinite, and
    // "-1^0.5" is readable and NaN. Callers that need a finite value test for it themselves.
    return *ok ? std::pow(base, exponent) : 0.0;
}

QString qtChopped(QString text, int decimals)
{
    // Without a point the trailing zeros belong to the number, so "12300" must stay whole. With
    // one, "2.500" becomes "2.5", and "3.00" loses its zeros and then the point.
    if (text.contains(QLatin1Char('.'))) {
        int chopped = 0;
        while (chopped < decimals && text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
            ++chopped;
        }
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// The counted text of a numeric answer as it was written with QString::number.
QString qtCountedText(double value, const QString &text, int n)
{
    // Zero has no logarithm to take the magnitude from, so it is settled first; negative zero also
    // becomes "0".
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return text.trimmed();
    // Decimals needed for n significant figures. With n = 3, 12.34 has magnitude 1 and gets 1
    // decimal; 0.00123 has magnitude -3 and gets 5; 12345 has magnitude 4 and gets -2, meaning
    // that digits before the point must go.
    const int decimals = n - int(std::floor(std::log10(std::fabs(value)))) - 1;
    const double factor = decimals == 2 ? 100.0 : std::pow(10.0, decimals);
    double v = value;
    // The surplus digits are cut by floor, not rounded: with n = 3, 12389 becomes 12300. Floor
    // goes downward for negative values too, so -12345 becomes -12400.
    if (decimals < 0)
        v = std::floor(value * factor) / factor;
    const double magnitude = std::fabs(v);
    if (magnitude >= 1e-14 && magnitude <= 1e14) {
        QString result = qtChopped(QString::number(v, 'f', qMax(decimals, 0)), qMax(decimals, 0));
        // With n = 3 the typed code 666.8 gets no decimals and is counted as "667". From four
        // figures on a special code is kept as typed, less the blanks around it.
        if (n >= 4 && FromString::isSpecialAnswerCode(text))
            result = text.trimmed();
        return result;
    }
    // One digit stands before the point, so n - 1 decimals give n figures. Zeros are kept in this
    // form: 1.5e-20 with n = 3 is "1.50E-20".
    return QString::number(v, 'E', qMax(n - 1, 0));
}

bool sameBits(double a, double b)
{
    // Comparing bytes tells 0.0 from -0.0, which == would not. NaN has many bit patterns, so any
    // two of them count as equal.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

QString describe(double value)
{
    // Seventeen significant digits identify a double uniquely, so a failure message is enough to
    // repeat the case.
    return QString::number(value, 'g', 17);
}

// The order matters: countedTextMatchesQt runs through the numbers from RandomBits to Answers, so
// a new family must stand between these two to be covered. The numbers also go into the random
// seeds.
enum class Values { RandomBits, Halves, BinaryFractions, Tiny, Huge, Near2To52, Integers, Answers };

// Values of one family, either sign.
double generate(Values family, std::mt19937_64 &rng)
{
    double v = 0;
    switch (family) {
    case Values::RandomBits: {
        // Random bits spread over all exponents, subnormals included. Infinities and NaN are drawn
        // again. The sign is already random, so this case returns without the sign step at the
        // end.
        do {
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        return v;
    }
    case Values::Halves:
        // x.5, x.x5, ...: ties in decimal, though mostly not in binary.
        v = (double(rng() % 1000000) + 0.5) / std::pow(10.0, double(rng() % 8));
        break;
    case Values::BinaryFractions:
        // Exact ties for many numbers of decimals (0.125 at 2, 2.5 at 0).
        v = std::ldexp(double(rng() % 100000), -int(1 + rng() % 14));
        break;
    case Values::Tiny:
        // The powers run from 10^-12 to 10^-311, so the smallest products are subnormal.
        v = double(1 + rng() % 999999) * std::pow(10.0, -double(12 + rng() % 300));
        break;
    case Values::Huge:
        // The powers run up to 10^307, and with a large factor the product passes the range of
        // double. This family can therefore yield infinities as well.
        v = double(1 + rng() % 999999) * std::pow(10.0, double(8 + rng() % 300));
        break;
    case Values::Near2To52:
        // Offsets from -250 to 250 in quarters. Doubles lie 0.5 apart just below 2^52 and 1 apart
        // above it, so the fraction disappears right in the middle of this range.
        v = std::ldexp(1.0, 52) + double(int(rng() % 2001) - 1000) / 4;
        break;
    case Values::Integers:
        v = double(rng() % 100000000);
        break;
    case Values::Answers: {
        // What remotes send: a few digits around a point.
        bool ok = false;
        v = qtStringToDouble(
            QString::number(rng() % 100000) + QLatin1Char('.') + QString::number(rng() % 1000), &ok);
        v /= std::pow(10.0, double(rng() % 6));
        break;
    }
    }
    // The sign comes from a fresh draw. A zero can turn into -0.0 here, which the writers have to
    // handle as well.
    return (rng() & 1) ? -v : v;
}

void addValueRows()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("count");
    QTest::newRow("random bits") << int(Values::RandomBits) << 4000;
    QTest::newRow("decimal halves") << int(Values::Halves) << 6000;
    QTest::newRow("binary fractions (exact ties)") << int(Values::BinaryFractions) << 6000;
    QTest::newRow("tiny exponents") << int(Values::Tiny) << 4000;
    QTest::newRow("huge exponents") << int(Values::Huge) << 2000;
    QTest::newRow("around 2^52") << int(Values::Near2To52) << 4000;
    QTest::newRow("integers") << int(Values::Integers) << 4000;
    QTest::newRow("typed answers") << int(Values::Answers) << 6000;
}

// Texts a remote or a web page may send.
QString generateText(int family, std::mt19937_64 &rng)
{
    static const char digits[] = "0123456789";
    static const char plainChars[] = "0123456789.-";
    static const char anyChars[] = "0123456789.-+^ eE,x\t";
    // The size is given by the caller because the arrays end in a zero byte that must not be
    // picked: 10, 12 and 20 characters.
    auto pick = [&rng](const char *chars, int size) { return QLatin1Char(chars[rng() % unsigned(size)]); };
    auto digitString = [&](int maxLength) {
        QString s;
        const int length = 1 + int(rng() % unsigned(maxLength));
        for (int i = 0; i < length; ++i)
            s += pick(digits, 10);
        return s;
    };
    // One to 18 digits, with a point in two of three cases and a minus in one of three. The point
    // may land at either end, giving ".5" or "5.", but at least one digit is always there.
    auto plainNumber = [&]() {
        QString s = digitString(18);
        if (rng() % 3)
            s.insert(int(rng() % unsigned(s.size() + 1)), QLatin1Char('.'));
        if (rng() % 3 == 0)
            s.prepend(QLatin1Char('-'));
        return s;
    };
    QString text;
    switch (family) {
    case 0: // plain decimals, some beyond 15 digits
        return plainNumber();
    case 1: // exponent forms, overflow and underflow included
        return plainNumber() + (rng() & 1 ? QLatin1Char('e') : QLatin1Char('E')) +
               (rng() & 1 ? QStringLiteral("-") : QString()) + QString::number(rng() % 420);
    case 2: // blanks, plus signs and group separators around plain numbers
        text = plainNumber();
        if (rng() & 1)
            text.prepend(rng() & 1 ? QStringLiteral(" ") : QStringLiteral("+"));
        if (rng() & 1)
            text.append(rng() & 1 ? QStringLiteral(" ") : QStringLiteral("\t"));
        if (rng() % 4 == 0)
            text.insert(int(rng() % unsigned(text.size() + 1)), QLatin1Char(','));
        return text;
    case 3: // "a^b", with empty parts, blanks and further carets
        for (int part = 0, parts = 1 + int(rng() % 4); part < parts; ++part) {
            // One or two carets are written before the shape is chosen, so an empty part can leave
            // a run of carets or one at the end of the text.
            if (part > 0)
                text += QString(int(1 + rng() % 2), QLatin1Char('^'));
            const unsigned shape = rng() % 6;
            if (shape == 0)
                continue; // an empty part
            text += shape == 1 ? QStringLiteral(" ") + digitString(2) + QStringLiteral(" ")
                               : (shape == 2 ? QString::number(double(rng() % 50) / 4) : digitString(3));
            // The minus goes before the whole text, not before this part. Two parts of this shape
            // give "--", which no reading accepts.
            if (shape == 3)
                text.prepend(QLatin1Char('-'));
        }
        return text;
    default: // anything
        for (int i = 0, length = int(rng() % 12); i < length; ++i)
            text += rng() % 3 ? pick(plainChars, 12) : pick(anyChars, 20);
        return text;
    }
}

} // namespace

// The tests go from the single functions to the whole path: writing fixed decimals, reading texts,
// the tally's counted text, votes through a session, and last the counts while readers hold
// copies. Random input comes from generators with fixed seeds, so a failing row fails again with
// the same values.
class TestTallyFastPath : public QObject
{
    Q_OBJECT
private:
    // Sessions are given plain pointers to the settings, the stack and the events. These live as
    // long as the test object, while each session is local to one test function and goes first.
    std::unique_ptr<EngineTestFolder> folder;
    TestVoteSessionStack stack;
    VoteEventsQt events;

    // Precision and filters must be in the settings before this is called; a test that changes
    // precision later goes through changePrecision().
    std::unique_ptr<VoteSession> runningSession(Mode mode)
    {
        auto session =
            std::make_unique<VoteSession>(1, mode, false, false, 1, &events, folder->settings.get(), &stack);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<EngineTestFolder>();
        QVERIFY(folder->folder.isValid());
        folder->settings->setResultsNum(true);
        folder->settings->setAlphaSig(16);
    }

    // Qt Test calls this before every row. It undoes the registrations and filters of
    // countsFollowReadersCopies, which would otherwise change what later rows count.
    void init()
    {
        folder->settings->setOnlyRegistered(false);
        folder->settings->setShowRegisteredRemoteOnly(false);
        std::lock_guard<std::mutex> guard(stack.mutex);
        stack.registered.clear();
    }

    void fixedTextKnownCases_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("dropZeros");
        QTest::addColumn<QString>("expected");
        QTest::newRow("binary tie rounds away from zero") << 0.125 << 2 << false << "0.13";
        QTest::newRow("negative tie") << -2.5 << 0 << false << "-3";
        QTest::newRow("decimal 1.005 is below the tie") << 1.005 << 2 << false << "1.00";
        QTest::newRow("zeros kept") << 2.5 << 3 << false << "2.500";
        QTest::newRow("zeros dropped") << 2.5 << 3 << true << "2.5";
        QTest::newRow("point dropped") << 3.0 << 2 << true << "3";
        QTest::newRow("integer zeros stay") << 12300.0 << 0 << true << "12300";
        QTest::newRow("leading zero") << 0.00123 << 5 << false << "0.00123";
        QTest::newRow("rounded to zero, negative") << -0.4 << 0 << false << "-0";
        QTest::newRow("zero") << 0.0 << 2 << false << "0.00";
        // A true negative zero is written without a sign, unlike -0.4 above, which rounds to zero
        // but keeps its minus.
        QTest::newRow("negative zero") << -0.0 << 1 << true << "0";
        QTest::newRow("more decimals than the fast path")
            << 0.1 << 25 << false << "0.1000000000000000055511151";
        // Past every double's exact text only zeros follow; Qt's writer
        // aborts near int's limit.
        QTest::newRow("decimals near int's limit")
            << 1.5 << std::numeric_limits<int>::max() << false << QStringLiteral("1.5") + QString(1073, '0');
        // The row above ends after 1 + 1073 = 1074 decimals, as many as the smallest double,
        // 2^-1074, needs. With the zeros dropped only the 5 is left.
        QTest::newRow("decimals near int's limit, zeros dropped")
            << 1.5 << std::numeric_limits<int>::max() << true << "1.5";
    }

    void fixedTextKnownCases()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, dropZeros);
        QFETCH(QString, expected);
        QCOMPARE(doubleToFixedText(value, decimals, dropZeros), expected);
    }

    void fixedTextMatchesQt_data() { addValueRows(); }

    // Every value at 0 to 25 decimals: QString::number's text, and the same
    // with its trailing zeros chopped.
    void fixedTextMatchesQt()
    {
        QFETCH(int, family);
        QFETCH(int, count);
        std::mt19937_64 rng(std::uint64_t(1000 + family));
        for (int i = 0; i < count; ++i) {
            const double value = generate(Values(family), rng);
            const int decimals = int(rng() % 26);
            const QString qt = QString::number(value, 'f', decimals);
            const QString context = describe(value) + QStringLiteral(" at ") + QString::number(decimals);
            QVERIFY2(doubleToFixedText(value, decimals) == qt, qPrintable(context));
            // The expected text is chopped from the same Qt text, so both forms must agree on the
            // rounding. At 0 decimals there is no point and nothing is chopped.
            QVERIFY2(doubleToFixedText(value, decimals, true) == qtChopped(qt, decimals),
                     qPrintable(context));
        }
    }

    void readingMatchesQt_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("count");
        QTest::newRow("plain decimals") << 0 << 20000;
        QTest::newRow("exponent forms") << 1 << 5000;
        QTest::newRow("blanks, signs, separators") << 2 << 5000;
        QTest::newRow("powers") << 3 << 10000;
        QTest::newRow("anything") << 4 << 10000;
    }

    // The same verdict and the same bits as QString's reading.
    void readingMatchesQt()
    {
        QFETCH(int, family);
        QFETCH(int, count);
        std::mt19937_64 rng(std::uint64_t(2000 + family));
        int readable = 0;
        for (int i = 0; i < count; ++i) {
            const QString text = generateText(family, rng);
            bool qtOk = false;
            const double qt = qtStringToDouble(text, &qtOk);
            // Starts as the opposite of the expected verdict, so a reading that leaves it unset
            // fails.
            bool ok = !qtOk;
            const double value = stringToDouble(text, &ok);
            const QString context = QLatin1Char('"') + text + QStringLiteral("\" gives ") + describe(value) +
                                    QStringLiteral(", Qt ") + describe(qt);
            QVERIFY2(ok == qtOk, qPrintable(context));
            // Refused texts are compared too: the value must then be 0.0, as in the model.
            QVERIFY2(sameBits(value, qt), qPrintable(context));
            readable += ok;
        }
        // The families are meant to reach both verdicts (the last one mostly refused).
        QVERIFY(readable > 0);
        // Plain decimals have a digit, at most one point and at most a leading minus, so all of
        // them are readable. Every other family must contain a refused text.
        if (family != 0)
            QVERIFY(readable < count);
    }

    void countedTextMatchesQt_data()
    {
        QTest::addColumn<int>("numSig");
        for (int n = 1; n <= 8; ++n)
            QTest::newRow(qPrintable(QStringLiteral("%1 significant figures").arg(n))) << n;
    }

    // The tally's counted text against the one written with QString::number,
    // for values of every family, the reserved answer codes and the answers
    // as typed.
    void countedTextMatchesQt()
    {
        QFETCH(int, numSig);
        folder->settings->setNumSig(unsigned(numSig));
        auto session = runningSession(IVoteConstants::NU);
        TotalAnswers *tally = session->getTotalAnswers();
        std::mt19937_64 rng(std::uint64_t(3000 + numSig));
        // Empty when the texts agree.
        auto mismatch = [&](double value, const QString &text) {
            // Returns a message instead of checking here, because QVERIFY2 leaves only the
            // function it stands in; the callers check the message and so end the test.
            const QString expected = qtCountedText(value, text, numSig);
            const QString counted = tally->studentInputToShowableAnswer(value, text);
            return counted == expected
                       ? QString()
                       : describe(value) + QStringLiteral(" \"") + text + QStringLiteral("\" gives ") +
                             counted + QStringLiteral(", Qt ") + expected;
        };
        for (int family = int(Values::RandomBits); family <= int(Values::Answers); ++family) {
            for (int i = 0; i < 1500; ++i) {
                const double value = generate(Values(family), rng);
                const QString failure = mismatch(value, QString::number(value, 'g', 17));
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
            }
        }
        for (const char *code : {"555.3", " 555.8 ", "666.3", "666.8"}) {
            const QString text = QLatin1String(code);
            const QString failure = mismatch(text.toDouble(), text);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        for (int i = 0; i < 3000; ++i) {
            // Families 0 to 3 only. Texts that cannot be read have no counted text to compare and
            // are passed over below.
            const QString text = generateText(int(rng() % 4), rng);
            bool ok = false;
            const double value = qtStringToDouble(text, &ok);
            const QString failure = ok ? mismatch(value, text) : QString();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }

    // Typed answers through the whole vote path: each remote's record and
    // the counts are what Qt's reading and writing give.
    void votesCountedAsQtWrites_data()
    {
        QTest::addColumn<int>("numSig");
        QTest::newRow("1 figure") << 1;
        QTest::newRow("3 figures") << 3;
        QTest::newRow("4 figures (reserved codes kept)") << 4;
        QTest::newRow("8 figures") << 8;
    }

    void votesCountedAsQtWrites()
    {
        QFETCH(int, numSig);
        folder->settings->setNumSig(unsigned(numSig));
        auto session = runningSession(IVoteConstants::NU);
        std::mt19937_64 rng(std::uint64_t(4000 + numSig));
        QMap<QString, QString> lastText;
        for (int i = 0; i < 3000; ++i) {
            // 3000 votes over 400 remotes make seven or eight votes each, so most votes replace an
            // earlier answer, sometimes a readable one by an unreadable one.
            const QString remote = QStringLiteral("R%1").arg(rng() % 400);
            const QString text =
                rng() % 50 == 0 ? QStringLiteral("666.8") : generateText(int(rng() % 4), rng);
            session->addVote(makeVote(remote, text, IVoteConstants::NU));
            lastText[remote] = text;
        }
        QMap<QString, int> expectedCounts;
        int readable = 0;
        const QMap<QString, RichQClickerAnswer> records = session->getTotalAnswers()->getRemoteAnswers();
        for (auto it = lastText.constBegin(); it != lastText.constEnd(); ++it) {
            bool ok = false;
            const double value = qtStringToDouble(it.value(), &ok);
            // The last vote decides even when it cannot be counted: an unreadable or infinite
            // answer must leave no record, though the same remote may have sent a good number
            // before.
            if (!ok || !std::isfinite(value)) {
                QVERIFY2(!records.contains(it.key()), qPrintable(it.value()));
                continue;
            }
            ++readable;
            const QString counted = qtCountedText(value, it.value(), numSig);
            ++expectedCounts[counted];
            // A missing record becomes one with empty texts, which fails the comparison below.
            const RichQClickerAnswer record = records.value(it.key(), RichQClickerAnswer({}, {}, {}, 0));
            QVERIFY2(record.getShowableAnswer() == counted, qPrintable(it.value()));
            // The record keeps the full value and, below, the text as typed; only the counted text
            // is shortened to the significant figures.
            QVERIFY2(sameBits(record.numericValue(), value), qPrintable(it.value()));
            QCOMPARE(record.getAnswer(), it.value());
        }
        // Each expected record was found above, so an equal size means that there are no others.
        QCOMPARE(records.size(), readable);
        QCOMPARE(session->getTotalAnswers()->getVisualizedDataSource(nullptr), expectedCounts);
        QCOMPARE(session->getTotalAnswers()->getTotalVotes(), readable);
    }

    void countsFollowReadersCopies_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("onlyRegistered");
        QTest::newRow("numeric") << int(IVoteConstants::NU) << false;
        QTest::newRow("numeric, registered only") << int(IVoteConstants::NU) << true;
        QTest::newRow("short answer") << int(IVoteConstants::AN) << false;
        QTest::newRow("short answer, registered only") << int(IVoteConstants::AN) << true;
        QTest::newRow("multiple choice") << int(IVoteConstants::MC) << false;
        QTest::newRow("multiple choice, registered only") << int(IVoteConstants::MC) << true;
    }

    // Changes of mind that empty answers and bring them back, a change of
    // precision and unreadable answers, while readers keep copies of the
    // counts: every reading equals a plain model, and every copy keeps what
    // it showed when it was taken.
    void countsFollowReadersCopies()
    {
        QFETCH(int, mode);
        QFETCH(bool, onlyRegistered);
        folder->settings->setNumSig(3);
        folder->settings->setOnlyRegistered(onlyRegistered);
        // Registers every third remote, R0 to R57, 20 of the 60. The model's test for key % 3 must
        // match this loop.
        for (int r = 0; r < 60; r += 3)
            stack.registerRemote(QStringLiteral("R%1").arg(r));
        auto session = runningSession(Mode(mode));
        TotalAnswers *tally = session->getTotalAnswers();

        QMap<int, QString> current; // remote to its counted text
        auto expected = [&]() {
            QMap<QString, int> counts;
            // Multiple choice lists its five letters even at zero. In the other modes an answer
            // that loses its last vote must vanish from the counts.
            if (mode == IVoteConstants::MC) {
                for (const char *letter : {"A", "B", "C", "D", "E"})
                    counts.insert(QLatin1String(letter), 0);
            }
            for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
                if (!onlyRegistered || it.key() % 3 == 0)
                    ++counts[it.value()];
            }
            return counts;
        };

        std::mt19937_64 rng(std::uint64_t(5000 + mode + onlyRegistered));
        QList<QPair<QMap<QString, int>, QMap<QString, int>>> held; // a reader's copy, what it showed
        for (int step = 0; step < 3000; ++step) {
            const int remote = int(rng() % 60);
            const int pick = int(rng() % 13);
            QString answer;
            switch (mode) {
            case IVoteConstants::MC:
                answer = QString(QLatin1Char(char('A' + pick % 5)));
                current[remote] = answer;
                break;
            case IVoteConstants::NU:
                // Readable answers run from 1 to 12, at most two digits, so the later change from
                // 3 to 2 significant figures recounts everything without altering a text, and the
                // model needs no adjusting.
                answer = pick == 12 ? QStringLiteral("x") : QString::number(pick + 1);
                if (pick == 12)
                    current.remove(remote); // withdrawn, not counted
                else
                    current[remote] = answer;
                break;
            default:
                answer = QStringLiteral("word %1").arg(pick);
                current[remote] = answer;
                break;
            }
            session->addVote(makeVote(QStringLiteral("R%1").arg(remote), answer, Mode(mode)));
            // Halfway through, the recount happens while readers may still hold copies. Short
            // answers are recounted at 16, the value already set in initTestCase().
            if (step == 1500 && mode != IVoteConstants::MC)
                session->changePrecision(mode == IVoteConstants::NU ? 2 : 16, 0);

            // Read now and then, so that votes also follow votes with no
            // copy left to detach from.
            if (rng() % 3 != 0)
                continue;
            const QMap<QString, int> shown = tally->getVisualizedDataSource(nullptr);
            QCOMPARE(shown, expected());
            if (rng() % 4 == 0) {
                // QMap shares its data when copied, so a plain copy would change together with the
                // held one if the tally ever wrote without detaching. Inserting the entries one by
                // one builds separate data.
                QMap<QString, int> own; // shares nothing with the tally's
                for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
                    own.insert(it.key(), it.value());
                held.append(qMakePair(shown, own));
            }
            // Dropping a random copy, not the oldest, leaves copies of very different ages, so
            // some outlive many votes and the recount.
            if (held.size() > 8)
                held.removeAt(int(rng() % unsigned(held.size())));
            for (const auto &copy : qAsConst(held))
                QCOMPARE(copy.first, copy.second);
        }
        QCOMPARE(tally->getVisualizedDataSource(nullptr), expected());
        // Each remote has at most one counted answer, so the total is the number of remotes in the
        // model, or of the registered ones among them.
        QCOMPARE(tally->getTotalVotesShown(),
                 onlyRegistered ? int(std::count_if(current.keyBegin(), current.keyEnd(),
                                                    [](int remote) { return remote % 3 == 0; }))
                                : current.size());
    }
};

QTEST_MAIN(TestTallyFastPath)
#include "tst_tallyfastpath.moc"
