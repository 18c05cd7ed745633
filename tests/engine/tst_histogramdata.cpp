// Histogram statistics over real answer records: range, bins, statistics,
// the page's object text, the record write-back and the interval texts.

#include "engine/vote/histogramdata.h"
#include "engine/vote/richqclickeranswer.h"
#include "votetestsupport.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace {

using Records = QMap<QString, RichQClickerAnswer *>;

// Remote IDs r01, r02 ... in the order given, so the map's order is the
// feeding order.
struct Answers
{
    Records map;
    explicit Answers(const QList<double> &values, const QList<bool> &registered = {})
    {
        for (int i = 0; i < values.size(); ++i) {
            const QString id = QStringLiteral("r%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            auto *record =
                new RichQClickerAnswer(id, QString::number(values[i]), QString::number(values[i]), values[i]);
            const bool reg = registered.isEmpty() || registered.value(i);
            record->setAttribute(QStringLiteral("Registered"),
                                 reg ? QStringLiteral("1") : QStringLiteral("0"));
            map.insert(id, record);
        }
    }
    ~Answers() { qDeleteAll(map); }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
};

// The value of "name: X" or "name: "X"" in an object text.
QString part(const QString &json, const QString &name)
{
    const QRegularExpression re(QStringLiteral("[{,]%1: (\"[^\"]*\"|\\[[^\\]]*\\]|[^,}]*)").arg(name));
    const QRegularExpressionMatch m = re.match(json);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
}

} // namespace

class TestHistogramData : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<EngineTestFolder> folder;

private slots:
    void initTestCase() { folder = std::make_unique<EngineTestFolder>(); }

    void init()
    {
        folder->settings->setOnlyRegistered(false);
        folder->settings->setShowRegisteredRemoteOnly(false);
        folder->settings->setShowStandardDeviation(false);
    }

    // Range, edges, bins, statistics and where each answer lands.
    void bins_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("bins");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("histoValues");
        QTest::addColumn<QList<int>>("binOfEach");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("median");
        QTest::addColumn<QString>("stdev");

        QTest::newRow("one answer") << QList<double>{10} << 4 << QStringList{"9", "9.5", "10", "10.5", "11"}
                                    << "[0,0,1,0]" << QList<int>{2} << "\"10\""
                                    << "10"
                                    << "\"0\"";
        QTest::newRow("three answers, edges")
            << QList<double>{1, 2, 3} << 4 << QStringList{"1", "1.5", "2", "2.5", "3"} << "[1,0,1,1]"
            << QList<int>{0, 2, 3} << "\"2\""
            << "3"
            << "\"1\"";
        QTest::newRow("five equal") << QList<double>{4, 4, 4, 4, 4} << 5
                                    << QStringList{"3.6", "3.76", "3.92", "4.08", "4.24", "4.4"}
                                    << "[0,0,5,0,0]" << QList<int>{2, 2, 2, 2, 2} << "\"4\""
                                    << "4"
                                    << "\"0\"";
        // Median: the third value fed (P-square with fewer than five values).
        QTest::newRow("four, range around the median")
            << QList<double>{1, 2, 3, 4} << 4
            << QStringList{"-2.16398", "0.418011", "3", "5.58199", "8.16398"} << "[0,2,2,0]"
            << QList<int>{1, 1, 2, 2} << "\"2.5\""
            << "3"
            << "\"1.29\"";
        // Thirty 10s, an 11 and a 1000: the 1000 lies beyond four deviations.
        QList<double> crowd = QVector<double>(30, 10.0).toList();
        crowd << 11 << 1000;
        QList<int> crowdBins = QVector<int>(31, 2).toList();
        crowdBins << -1;
        QTest::newRow("outlier counted, not shown")
            << crowd << 4 << QStringList{} /* not compared */ << "" << crowdBins << ""
            << ""
            << "";
        QTest::newRow("single negative") << QList<double>{-5} << 2 << QStringList{"-5.5", "-5", "-4.5"}
                                         << "[0,1]" << QList<int>{1} << "\"-5\""
                                         << "-5"
                                         << "\"0\"";
        QTest::newRow("all zero") << QList<double>{0, 0} << 2 << QStringList{"-1", "0", "1"} << "[0,2]"
                                  << QList<int>{1, 1} << "\"0\""
                                  << "0"
                                  << "\"0\"";
        QTest::newRow("close values get more digits")
            << QList<double>{123456.7, 123456.9} << 4
            << QStringList{"123456.7", "123456.75", "123456.8", "123456.85", "123456.9"} << "[1,0,0,1]"
            << QList<int>{0, 3} << "\"1.23e+05\""
            << "0"
            << "\"0.141\"";
        // A mean of exactly 12.25 rounds away from zero at three digits.
        QTest::newRow("mean on a tie")
            << QList<double>{12, 12.5} << 4 << QStringList{"12", "12.125", "12.25", "12.375", "12.5"}
            << "[1,0,0,1]" << QList<int>{0, 3} << "\"12.3\""
            << "0"
            << "\"0.354\"";
        // Answers just past an edge, where the quotient by the bin width and
        // the product with its inverse truncate to different bins.
        QTest::newRow("just past an edge") << QList<double>{76, 106.51428571428571, 147.2} << 7
                                           << QStringList{} << "" << QList<int>{0, 3, 6} << ""
                                           << ""
                                           << "";
        QTest::newRow("just before an edge") << QList<double>{47.9, 99.388888888888872, 114.1} << 9
                                             << QStringList{} << "" << QList<int>{0, 6, 8} << ""
                                             << ""
                                             << "";
        QTest::newRow("negative zero")
            << QList<double>{-0.0} << 2 << QStringList{"-1", "0", "1"} << "[0,1]" << QList<int>{1} << "\"0\""
            << "0"
            << "\"0\"";
    }

    void bins()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, bins);
        QFETCH(QStringList, ticks);
        QFETCH(QString, histoValues);
        QFETCH(QList<int>, binOfEach);
        QFETCH(QString, mean);
        QFETCH(QString, median);
        QFETCH(QString, stdev);

        Answers answers(values);
        HistogramData histogram(&answers.map, folder->settings.get(), bins);
        histogram.setDirty();
        const QString json = histogram.getHistogramDataJSON(unsigned(values.size()));
        QVERIFY2(!json.contains("nan") && !json.contains("inf"), qPrintable(json));
        if (!ticks.isEmpty()) {
            QCOMPARE(part(json, "binTicks"), "[\"" + ticks.join("\",\"") + "\"]");
            QCOMPARE(part(json, "histoValues"), histoValues);
            QCOMPARE(part(json, "mean"), mean);
            QCOMPARE(part(json, "median"), median);
            QCOMPARE(part(json, "stdev"), stdev);
        }
        const int shown =
            int(std::count_if(binOfEach.begin(), binOfEach.end(), [](int b) { return b >= 0; }));
        QCOMPARE(part(json, "numInHisto"), QString::number(shown));
        QCOMPARE(part(json, "totalVotesRegistered"), QString::number(values.size()));
        QCOMPARE(histogram.getShownCount(), shown);
        QCOMPARE(histogram.getAnswerCount(), values.size());

        // The records carry their bin; a shown one its bin's key as shown
        // answer, the counted text kept for the tally.
        const QStringList keys = QStringList(part(json, "binTicks").mid(2).chopped(2).split("\",\""));
        int i = 0;
        for (RichQClickerAnswer *record : qAsConst(answers.map)) {
            const int expected = binOfEach.at(i++);
            QCOMPARE(record->getIndex(), expected);
            QCOMPARE(record->isShown(), expected >= 0);
            QCOMPARE(record->getTallyText(), record->getAnswer());
            if (expected >= 0) {
                QCOMPARE(record->getShowableAnswer(), keys.at(expected));
                QCOMPARE(record->getPreviousAnswer(), record->getAnswer());
            } else {
                QCOMPARE(record->getShowableAnswer(), record->getAnswer());
            }
        }
        // The label map holds every edge, the upper one with 0.
        const QMap<QString, int> byLabel = histogram.getVisualizedDataSource();
        QCOMPARE(byLabel.size(), bins + 1);
        QCOMPARE(byLabel.value(keys.last() + QString()), 0);
    }

    // The range's limits print at 6 digits in Qt's 'g' form, whatever digits
    // and exponent letter the edge labels took.
    void limits_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("bins");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::newRow("labels at 6 digits") << QList<double>{1, 2, 3, 4} << 4 << "-2.16398"
                                            << "8.16398";
        QTest::newRow("labels with more digits") << QList<double>{123456.7, 123456.9} << 4 << "123457"
                                                 << "123457";
        QTest::newRow("labels with an exponent") << QList<double>{1e6, 2e6} << 2 << "1e+06"
                                                 << "2e+06";
        // The last edge is 0.30000000000000004.
        QTest::newRow("last edge off the limit") << QList<double>{0.1, 0.3} << 3 << "0.1"
                                                 << "0.3";
        QTest::newRow("single negative") << QList<double>{-5} << 2 << "-5.5"
                                         << "-4.5";
    }

    void limits()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, bins);
        QFETCH(QString, min);
        QFETCH(QString, max);
        Answers answers(values);
        HistogramData histogram(&answers.map, folder->settings.get(), bins);
        const QString json = histogram.getHistogramDataJSON(unsigned(values.size()));
        QCOMPARE(part(json, "min"), min);
        QCOMPARE(part(json, "max"), max);
    }

    // Only registered remotes take part; the map's size still counts all.
    void onlyRegistered_data()
    {
        QTest::addColumn<bool>("onlyRegistered");
        QTest::addColumn<bool>("showRegisteredOnly");
        // As the tally gives them: one attribute map for all registered
        // records, one for the others.
        QTest::addColumn<bool>("sharedMaps");
        QTest::newRow("OnlyRegistered") << true << false << false;
        QTest::newRow("ShowRegisteredRemoteOnly") << false << true << false;
        QTest::newRow("OnlyRegistered, shared maps") << true << false << true;
    }

    void onlyRegistered()
    {
        QFETCH(bool, onlyRegistered);
        QFETCH(bool, showRegisteredOnly);
        QFETCH(bool, sharedMaps);
        folder->settings->setOnlyRegistered(onlyRegistered);
        folder->settings->setShowRegisteredRemoteOnly(showRegisteredOnly);
        const QList<bool> registered{true, false, true, true, false};
        Answers answers({1, 60, 2, 3, 50}, registered);
        if (sharedMaps) {
            const QMap<QString, QString> yes{{"Registered", "1"}};
            const QMap<QString, QString> no{{"Registered", "0"}};
            int i = 0;
            for (RichQClickerAnswer *record : qAsConst(answers.map))
                record->setAttributes(registered.at(i++) ? yes : no);
        }
        HistogramData histogram(&answers.map, folder->settings.get(), 4);
        const QString json = histogram.getHistogramDataJSON(5);
        QCOMPARE(part(json, "totalVotesRegistered"), QStringLiteral("3"));
        QCOMPARE(part(json, "max"), QStringLiteral("3"));
        QCOMPARE(histogram.getAnswerCount(), 5);
        for (const char *outsider : {"r02", "r05"}) {
            QCOMPARE(answers.map.value(outsider)->getIndex(), -1);
            QCOMPARE(answers.map.value(outsider)->getShowableAnswer(),
                     answers.map.value(outsider)->getAnswer());
        }
        histogram.setDirty();
        QCOMPARE(histogram.getTotalVotesRegistered(), 3);
    }

    // Nothing to count: no bins, totals 0, and still a well-formed object.
    void empty_data()
    {
        QTest::addColumn<bool>("withAnswers");
        QTest::newRow("no answers") << false;
        QTest::newRow("none counted") << true;
    }

    void empty()
    {
        QFETCH(bool, withAnswers);
        folder->settings->setOnlyRegistered(withAnswers);
        Answers answers(withAnswers ? QList<double>{1, 2} : QList<double>{}, {false, false});
        HistogramData histogram(&answers.map, folder->settings.get(), 5);
        const QString json = histogram.getHistogramDataJSON(0);
        QCOMPARE(json, QStringLiteral("{mean: \"0\",median: 0,stdev: \"0\",binNum: 5,numInHisto: 0,"
                                      "totalVotesRegistered: 0,totalVotes: 0,min: 0,max: 0,showStat: 0,"
                                      "binTicks: [],histoValues: [],chartData: []}"));
        QStringList intervals, keys;
        histogram.getIntervals(intervals, keys);
        QVERIFY(intervals.isEmpty());
        QVERIFY(keys.isEmpty());
    }

    // Answers at the limits of a double: sums overflow, nothing infinite is
    // rendered and no bins are made from an infinite range.
    void overflow()
    {
        Answers answers({1e308, -1e308, 1e308, -1e308});
        HistogramData histogram(&answers.map, folder->settings.get(), 4);
        const QString json = histogram.getHistogramDataJSON(4);
        QVERIFY2(!json.contains("inf") && !json.contains("nan"), qPrintable(json));
        QCOMPARE(part(json, "binTicks"), QStringLiteral("[]"));
        QCOMPARE(part(json, "totalVotesRegistered"), QStringLiteral("4"));
    }

    void showStat_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void showStat()
    {
        QFETCH(bool, on);
        folder->settings->setShowStandardDeviation(on);
        Answers answers({1, 2});
        HistogramData histogram(&answers.map, folder->settings.get(), 3);
        QCOMPARE(part(histogram.getHistogramDataJSON(2), "showStat"), on ? QString("1") : QString("0"));
    }

    // A change of the number of bins recomputes at once and rebins the records.
    void binNumber()
    {
        Answers answers({1, 2, 3});
        HistogramData histogram(&answers.map, folder->settings.get(), 4);
        histogram.setBinNumber(2);
        QCOMPARE(histogram.getBinNumber(), 2);
        QCOMPARE(histogram.getVisualizedDataSource(), (QMap<QString, int>{{"1", 1}, {"2", 2}, {"3", 0}}));
        QCOMPARE(answers.map.value("r03")->getIndex(), 1);
        QCOMPARE(answers.map.value("r03")->getShowableAnswer(), QStringLiteral("2"));
    }

    // Recounts of unchanged answers leave the records as one recount does
    // (the stack's recount relies on the previous shown answer), a bin
    // change moves them to the new keys, and going back gives the old ticks.
    void repeatedRecounts()
    {
        Answers answers({1, 2, 3, 4});
        HistogramData histogram(&answers.map, folder->settings.get(), 4);
        const QString first = histogram.getHistogramDataJSON(4);
        for (int round = 0; round < 2; ++round)
            QCOMPARE(histogram.getHistogramDataJSON(4), first);
        for (RichQClickerAnswer *record : qAsConst(answers.map)) {
            QVERIFY(record->isShown());
            QCOMPARE(record->getPreviousAnswer(), record->getShowableAnswer());
        }
        RichQClickerAnswer *one = answers.map.value("r01");
        const QString keyOfFour = one->getShowableAnswer();
        histogram.setBinNumber(2);
        QCOMPARE(one->getPreviousAnswer(), keyOfFour);
        const QString ticks = part(histogram.getHistogramDataJSON(4), "binTicks");
        QCOMPARE(one->getShowableAnswer(), ticks.mid(2).chopped(2).split("\",\"").value(0));
        histogram.setBinNumber(4);
        QCOMPARE(histogram.getHistogramDataJSON(4), first);
        QCOMPARE(one->getShowableAnswer(), keyOfFour);
    }

    // Every recount with a changed answer moves the edges: each record
    // takes its new bin's key, and the key it showed before becomes its
    // previous answer. The texts handed out on the way (the records' texts,
    // the interval keys, the object texts) stay intact while later labels
    // and object texts reuse the blocks no one holds, and once records and
    // histogram are gone each copy kept is its text's only owner (no
    // reference left behind, none dropped twice). A hundred answers give up
    // more distinct texts at once than are released in bulk.
    void keysAcrossChangingRecounts_data()
    {
        QTest::addColumn<int>("answerCount");
        QTest::addColumn<int>("bins");
        QTest::newRow("6 answers, 3 bins") << 6 << 3;
        QTest::newRow("100 answers, 10 bins") << 100 << 10;
    }
    void keysAcrossChangingRecounts()
    {
        QFETCH(int, answerCount);
        QFETCH(int, bins);
        QList<double> values;
        for (int i = 1; i <= answerCount; ++i)
            values << i;
        // One copy of each text object handed out, with a deep copy of what
        // it read then.
        QMap<const QChar *, QPair<QString, QString>> kept;
        const auto keep = [&kept](const QString &text) {
            if (!text.isNull() && !kept.contains(text.constData()))
                kept.insert(text.constData(), {text, QString(text.constData(), text.size())});
        };
        {
            Answers answers(values);
            HistogramData histogram(&answers.map, folder->settings.get(), bins);
            QMap<QString, QString> shownBefore;
            for (int round = 0; round < 4; ++round) {
                RichQClickerAnswer *last = answers.map.last();
                const double value = answerCount + 3 * round;
                last->renew(QString::number(value), QString::number(value), value, {{"Registered", "1"}});
                histogram.setDirty();
                const QString json = histogram.getHistogramDataJSON(unsigned(answerCount));
                // Every other one is let go, and the next is written into its
                // block.
                if (round % 2 == 0)
                    keep(json);
                const QStringList keys = part(json, "binTicks").mid(2).chopped(2).split("\",\"");
                QCOMPARE(keys.size(), bins + 1);
                QStringList intervals, intervalKeys;
                histogram.getIntervals(intervals, intervalKeys);
                QCOMPARE(intervalKeys, keys.mid(0, bins));
                if (round % 2 == 0) {
                    for (const QString &key : qAsConst(intervalKeys))
                        keep(key);
                }
                for (auto it = answers.map.constBegin(); it != answers.map.constEnd(); ++it) {
                    RichQClickerAnswer *record = it.value();
                    QVERIFY(record->isShown());
                    const QString shown = record->getShowableAnswer();
                    QCOMPARE(shown, keys.value(record->getIndex()));
                    // The last record was renewed: no previous answer.
                    if (round > 0 && record != last)
                        QCOMPARE(record->getPreviousAnswer(), shownBefore.value(it.key()));
                    shownBefore[it.key()] = shown;
                    keep(shown);
                    keep(record->getPreviousAnswer());
                }
            }
        }
        for (const auto &copy : qAsConst(kept)) {
            QCOMPARE(copy.first, copy.second);
            QVERIFY(copy.first.isDetached());
        }
    }

    // The vote counter's total between redraws: each vote and each change
    // of the registered-only setting is counted before the statistics are.
    void countBeforeRecomputation()
    {
        Answers answers({1, 2, 3, 50}, {true, true, true, false});
        HistogramData histogram(&answers.map, folder->settings.get(), 4);
        QCOMPARE(part(histogram.getHistogramDataJSON(4), "totalVotesRegistered"), QStringLiteral("4"));
        histogram.setDirty();
        QCOMPARE(histogram.getTotalVotesRegistered(), 4);
        folder->settings->setOnlyRegistered(true);
        QCOMPARE(histogram.getTotalVotesRegistered(), 3);
        RichQClickerAnswer *outsider = answers.map.value("r04");
        outsider->renew("4", "4", 4, {{"Registered", "1"}});
        histogram.setDirty();
        QCOMPARE(histogram.getTotalVotesRegistered(), 4);
        const QString json = histogram.getHistogramDataJSON(4);
        QCOMPARE(part(json, "totalVotesRegistered"), QStringLiteral("4"));
        QCOMPARE(part(json, "numInHisto"), QStringLiteral("4"));
        QCOMPARE(histogram.getTotalVotesRegistered(), 4);
    }

    void intervals()
    {
        Answers answers({1, 2, 4});
        HistogramData histogram(&answers.map, folder->settings.get(), 3);
        histogram.getHistogramDataJSON(3);
        QStringList intervals, keys;
        histogram.getIntervals(intervals, keys);
        QCOMPARE(keys, (QStringList{"1", "2", "3"}));
        QCOMPARE(intervals, (QStringList{"[1 ; 2[", "[2 ; 3[", "[3 ; 4]"}));
    }

    void edgeLabels_data()
    {
        QTest::addColumn<QList<double>>("edges");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("plain") << QList<double>{2.5, 1.0 / 3, 1e6} << QStringList{"2.5", "0.333333", "1E+06"};
        QTest::newRow("small") << QList<double>{0.00001} << QStringList{"1E-05"};
        QTest::newRow("neighbours differ")
            << QList<double>{1000000.1, 1000000.2} << QStringList{"1000000.1", "1000000.2"};
        QTest::newRow("tie rounds away from zero")
            << QList<double>{1234.125, -0.0, -1234.125} << QStringList{"1234.13", "0", "-1234.13"};
        QTest::newRow("neighbours one step apart")
            << QList<double>{0.1, std::nextafter(0.1, 1.0)}
            << QStringList{"0.10000000000000001", "0.10000000000000002"};
    }

    void edgeLabels()
    {
        QFETCH(QList<double>, edges);
        QFETCH(QStringList, labels);
        QCOMPARE(HistogramData::binEdgeLabels(edges), labels);
    }

    // The labels and the object text's numbers print as Qt's 'g' and 'G'
    // do, ties, negative zero and exponents included: round decimals, their
    // ties, numbers just below a power of ten (rounding up to it), every
    // binary exponent, and doubles of any bit pattern.
    void numbersAsQtPrintsThem()
    {
        QList<double> values{0.0,   -0.0,  0.5,   2.5,    0.125,
                             12.25, 999.5, 99.95, 1.005,  123456.5,
                             1e-5,  1e21,  1e22,  5e-324, 1.7976931348623157e308};
        for (int p = -12; p <= 12; ++p) {
            const double power = std::pow(10.0, p);
            values << power * 0.9999996 << power * 0.99999951 << std::nextafter(power, 0.0);
        }
        for (int e = -1022; e <= 1023; e += 1)
            values << std::ldexp(1.0, e) << std::ldexp(1.9999999, e);
        std::mt19937_64 random(19);
        std::uniform_real_distribution<double> exponent(-12, 12);
        std::uniform_int_distribution<int> digitsOf(1, 8);
        for (int i = 0; i < 3000; ++i) {
            const double scale = std::pow(10.0, std::floor(exponent(random)));
            const double round = std::round(exponent(random) * 1e5) / 8;
            values << round * scale << (round + 0.5) * scale << std::pow(10.0, exponent(random));
            quint64 bits = random();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any))
                values << any;
        }
        for (const double v : qAsConst(values)) {
            for (const double value : {v, -v}) {
                for (int digits : {3, 6, 7, 10, 15, 16, 17, digitsOf(random)}) {
                    QCOMPARE(HistogramData::numberText(value, digits, 'g'),
                             QString::number(value, 'g', digits));
                    QCOMPARE(HistogramData::numberText(value, digits, 'G'),
                             QStringLiteral("%1").arg(value, 0, 'G', digits));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestHistogramData)

#include "tst_histogramdata.moc"
