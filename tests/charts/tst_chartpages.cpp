// The numeric list, short-answer and histogram pages in a real web view,
// driven through the chart bridge: scroll handle, label room, text
// placement, drag gestures, histogram ticks and statistics, the number of
// bins, objects from the histogram statistics and hostile answers.

#include "chartcourse.h"
#include "charts/chartwebkit.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/richqclickeranswer.h"
#include "support/webviewrig.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace WebViewRig;

namespace {

using Counts = QMap<QString, int>;
using Mode = IVoteConstants::VoteMode;

// Errors thrown by any script of the page, collected from the start.
const char *const errorTrap = "window.pageErrors = window.pageErrors || [];"
                              " window.addEventListener('error', function (e) {"
                              " window.pageErrors.push(String(e.message)); });";

} // namespace

// The pictures show the rows where they end, not halfway through moving in.
const char *const settledScript = "Array.prototype.every.call(document.querySelectorAll('rect.bin, text'),"
                                  " function (node) { return !node.__transition__; })";

// Each test opens its own chart through showPage, feeds it from the C++ side, waits until the page
// shows the result and then reads the page back with js. Calls from the page to C++ are watched as
// signals. Updates and signals arrive asynchronously, so a test waits for a visible sign of the
// new state before it compares anything. Qt Test pairs each slot ending in _data with the test of
// that name and runs the test once per row.
class TestChartPages : public QObject, private ChartCourse
{
    Q_OBJECT

private:
    QWebEnginePage *page(ChartWebKit *chart) { return WebViewRig::pageOf(chart->webView()); }

    // A shown chart with the page of mode loaded and initialised.
    std::unique_ptr<ChartWebKit> showPage(Mode mode, bool listResults)
    {
        auto chart = std::make_unique<ChartWebKit>(settings.get(), demographics.get(), false, 0);
        chart->resize(800, 600);
        chart->show();
        {
            // This spy lives in its own scope, so the first load cannot be mistaken for the one
            // resetChart starts. A page that has already loaded may not signal again, hence the
            // check before the wait.
            QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
            if (!chart->isPageLoaded())
                ready.wait(20000);
        }
        QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
        chart->resetChart(mode, listResults);
        if (!ready.wait(20000))
            return nullptr;
        // The trap goes in before init runs, so errors from drawing the chart are counted too.
        // Tests that compare pageErrors rely on it.
        evaluate(page(chart.get()), QLatin1String(errorTrap));
        // init may run only once the page has both the bridge object and its own init function;
        // either may appear after the ready signal.
        if (!waitUntil(page(chart.get()), QStringLiteral("callback !== null && typeof init === 'function'")))
            return nullptr;
        chart->init();
        // The svg element is the sign that init has drawn. A timeout at any stage returns null,
        // which is why callers verify the pointer before using it.
        if (!waitUntil(page(chart.get()), QStringLiteral("document.querySelector('svg.chart') !== null")))
            return nullptr;
        return chart;
    }

    QVariant js(ChartWebKit *chart, const QString &script) { return evaluate(page(chart), script); }

    // Every call the page made before this point has reached the bridge.
    bool sentinel(ChartWebKit *chart)
    {
        // The spy must exist before the page makes the call. The stop signal serves only as a
        // marker: calls cross the bridge in order, so once it arrives the earlier ones have
        // arrived too.
        QSignalSpy stop(chart, &ChartWebKit::dragStopScrollSignal);
        evaluate(page(chart), QStringLiteral("callback.callbackStopDragScroll()"));
        // The signal may already have come in while evaluate waited for its result, and wait sees
        // only new emissions, so the count is looked at first.
        return stop.count() > 0 || stop.wait(20000);
    }

    // Gives ans0 one vote, ans1 two and so on; answers(5) holds 15 votes in all.
    static Counts answers(int n)
    {
        Counts c;
        for (int i = 0; i < n; ++i)
            c.insert(QStringLiteral("ans%1").arg(i), i + 1);
        return c;
    }

    // The histogram object of values, as the statistics render it.
    QString histogramObject(const QList<double> &values, int bins, bool onlyRegistered = false)
    {
        // The filter is set before the histogram is built and put back to false at the end,
        // because the chart under test uses the same settings object.
        settings->setOnlyRegistered(onlyRegistered);
        QMap<QString, RichQClickerAnswer *> records;
        for (int i = 0; i < values.size(); ++i) {
            // Starting at 10 keeps the ids at two digits, so for up to 90 values the map, which
            // sorts by text, keeps the order of the list.
            const QString id = QStringLiteral("r%1").arg(i + 10);
            // QString::number keeps six significant digits, so 123456.7 and 123456.9 both become
            // the text 123457. Only the last argument carries the exact value.
            auto *r =
                new RichQClickerAnswer(id, QString::number(values[i]), QString::number(values[i]), values[i]);
            // Marks every record as not registered, so with onlyRegistered set none of them
            // counts.
            r->setAttribute("Registered", "0");
            records.insert(id, r);
        }
        HistogramData histogram(&records, settings.get(), bins);
        // The histogram was given a pointer to the map, so the JSON is taken before the records,
        // which this method owns, are deleted.
        const QString json = histogram.getHistogramDataJSON(unsigned(values.size()));
        qDeleteAll(records);
        settings->setOnlyRegistered(false);
        return json;
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    // Runs before every data row, not just once per test; when it fails, Qt Test skips that row.
    void init()
    {
        QVERIFY(openCourse(QStringLiteral("Maths")));
        settings->setResultsNumSort(1);
    }

    // The chart is a local of the test and is gone by now, so it never outlives the settings and
    // demographics it was given.
    void cleanup() { closeCourse(); }

    // The scroll handle: shown, 8 wide, over five sixths of the plot for six
    // answers; hidden for five.
    void scrollHandle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("share");
        QTest::newRow("numeric, 6") << int(IVoteConstants::NU) << 6 << 8.0 << 5.0 / 6;
        // With no handle the share is not checked; the 1.0 only fills the column.
        QTest::newRow("numeric, 5") << int(IVoteConstants::NU) << 5 << 0.0 << 1.0;
        QTest::newRow("short answer, 6") << int(IVoteConstants::AN) << 6 << 8.0 << 5.0 / 6;
    }

    void scrollHandle()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(double, share);
        auto chart = showPage(Mode(mode), true);
        QVERIFY(chart);
        // At most five answers are sent as rows, while count tells the page how many there are in
        // total. The handle's size follows from the two: 5 of 6.
        Counts shown = answers(qMin(count, 5));
        chart->updateValues(shown, {}, {}, 30, 0, count, 4,
                            Mode(mode == IVoteConstants::NU ? IVoteConstants::AN : mode), false);
        // The update reaches the page later, so the bars are awaited before the handle is
        // measured.
        QVERIFY(waitUntil(page(chart.get()), "document.querySelectorAll('rect.bin').length === 5"));
        QCOMPARE(js(chart.get(), "+d3.select('rect.scroll').attr('width')").toDouble(), width);
        if (width > 0) {
            const double h = js(chart.get(), "+d3.select('rect.scroll').attr('height')").toDouble();
            // The plot is 280 units high: 5/6 of it is 233.33, and half a unit either way is
            // allowed.
            QVERIFY2(qAbs(h - share * 280) < 0.5, qPrintable(QString::number(h)));
        }
        QCOMPARE(js(chart.get(), "pageErrors.length").toInt(), 0);
        // The picture is taken only after the transitions have ended and the bars are really
        // painted.
        QVERIFY(waitUntil(page(chart.get()), settledScript));
        QVERIFY(waitUntilDrawn(chart->webView(), page(chart.get()), "rect.bin"));
        saveScreenshot(chart->webView(), QStringLiteral("list-%1-%2").arg(mode).arg(count));
    }

    // Room for the answer texts: 4 characters when no length is given.
    void labelRoom_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("padding");
        QTest::newRow("numeric") << int(IVoteConstants::NU) << 41;
        QTest::newRow("short answer") << int(IVoteConstants::AN) << 49;
    }

    void labelRoom()
    {
        QFETCH(int, mode);
        QFETCH(int, padding);
        auto chart = showPage(Mode(mode), true);
        QVERIFY(chart);
        // Calls the page's own function with the data alone. Going through updateValues would pass
        // a length and miss the default.
        js(chart.get(), "updateData([{key: 'x', value: 1}])");
        QCOMPARE(js(chart.get(), "paddingLeft").toInt(), padding);
        // The pane must start where the padding ends, so the drawn chart is checked as well as the
        // variable.
        QCOMPARE(js(chart.get(), "+d3.select('rect.pane').attr('x')").toInt(), padding);
    }

    // Texts of a bar holding most of the shown votes stand inside its end.
    void textsInside()
    {
        auto chart = showPage(IVoteConstants::AN, true);
        QVERIFY(chart);
        // 9 of 10 votes make 90%, the bar whose texts belong inside; the other bar has 10% and
        // keeps its texts outside.
        chart->updateValues({{"big", 9}, {"small", 1}}, {}, {}, 10, 0, 2, 5, IVoteConstants::AN, false);
        QVERIFY(waitUntil(page(chart.get()), "document.querySelectorAll('text.perc').length === 2"));
        // %1 is the class of the text and %2 the answer. A negative dx pulls the text back into
        // the bar, a positive one sets it past the end.
        const QString of =
            "d3.selectAll('text.%1').filter(function (d) { return d.key === '%2'; }).attr('dx')";
        QCOMPARE(js(chart.get(), of.arg("perc", "big")).toString(), QString("-3.0em"));
        QCOMPARE(js(chart.get(), of.arg("votes", "big")).toString(), QString("-3.0em"));
        QCOMPARE(js(chart.get(), of.arg("perc", "small")).toString(), QString("0.5em"));
        QCOMPARE(js(chart.get(),
                    "d3.selectAll('text.perc').filter(function (d) { return d.key === 'big'; }).text()")
                     .toString(),
                 QString("90%"));
        QVERIFY(waitUntil(page(chart.get()), settledScript));
        QVERIFY(waitUntilDrawn(chart->webView(), page(chart.get()), "rect.bin"));
        saveScreenshot(chart->webView(), "shortanswer-90");
    }

    // A real drag of the handle: two and a half rows down reports 2, back
    // above the start negative values, and the end is reported.
    void dragHandle()
    {
        auto chart = showPage(IVoteConstants::AN, true);
        QVERIFY(chart);
        // Five of ten answers are shown, so there is a handle to drag.
        chart->updateValues(answers(5), {}, {}, 20, 0, 10, 4, IVoteConstants::AN, false);
        QVERIFY(waitUntil(page(chart.get()), "+d3.select('rect.scroll').attr('width') === 8"));
        QSignalSpy down(chart.get(), &ChartWebKit::dragScrollDownSignal);
        QSignalSpy up(chart.get(), &ChartWebKit::dragScrollUpSignal);
        // The first move goes nowhere and must report nothing. The next is 70 units down, 2.5
        // rows, reported as 2; the last ends 42 units above the start, -1.5 rows, reported upwards
        // as 2. Both fit rounding down.
        QSignalSpy stop(chart.get(), &ChartWebKit::dragStopScrollSignal);
        // Rows on the handle's scale: 10 answers over 280 units, 28 each.
        // Pointer moves are given in user units and mapped to the screen.
        js(chart.get(), "(function () {"
                        "  var handle = document.querySelector('rect.scroll');"
                        "  var m = handle.parentNode.getScreenCTM();"
                        "  var x = +handle.getAttribute('x') + 4, y0 = +handle.getAttribute('y') + 10;"
                        "  function at(y) { return { clientX: m.a * x + m.e, clientY: m.d * y + m.f, "
                        "bubbles: true, view: window }; }"
                        "  handle.dispatchEvent(new MouseEvent('mousedown', at(y0)));"
                        "  window.dispatchEvent(new MouseEvent('mousemove', at(y0)));"
                        "  window.dispatchEvent(new MouseEvent('mousemove', at(y0 + 2.5 * 28)));"
                        "  window.dispatchEvent(new MouseEvent('mousemove', at(y0 - 1.5 * 28)));"
                        "  window.dispatchEvent(new MouseEvent('mouseup', at(y0 - 1.5 * 28)));"
                        "})()");
        // The stop is the last call of the gesture, so after it the counts of the other two spies
        // are final.
        QVERIFY(stop.count() > 0 || stop.wait(20000));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 2);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 2);
        QCOMPARE(js(chart.get(), "yDrag").toInt(), -999999);
    }

    // Ticks stand for bins: the lower edge for its bin, the upper edge for
    // the last one.
    void histogramTicks_data()
    {
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("key");
        // The values 1, 2 and 4 in three bins give the edges 1, 2, 3 and 4 and the bins 1 to 3.
        // Tick 4 begins no bin, so it stands for bin 3.
        QTest::newRow("upper edge") << "4"
                                    << "3";
        QTest::newRow("lower edge") << "1"
                                    << "1";
        QTest::newRow("inner edge") << "2"
                                    << "2";
    }

    void histogramTicks()
    {
        QFETCH(QString, tick);
        QFETCH(QString, key);
        auto chart = showPage(IVoteConstants::NU, false);
        QVERIFY(chart);
        // Before data: three empty bins, ticks 0 to 3.
        QCOMPARE(
            js(chart.get(), "d3.selectAll('text.tickLabel')[0].map(function (t) { return t.textContent; })")
                .toStringList(),
            QStringList({"0", "1", "2", "3"}));
        chart->updateHistogramData(histogramObject({1, 2, 4}, 3), 3);
        // The empty page has four ticks as well, so the count alone would pass too early; the
        // first label changing from 0 to 1 shows that the data has arrived.
        QVERIFY(waitUntil(page(chart.get()), "document.querySelectorAll('text.tickLabel').length === 4 &&"
                                             " d3.select('text.tickLabel').text() === '1'"));
        QSignalSpy correct(chart.get(), QOverload<QString>::of(&ChartWebKit::correctAnswerSignal));
        js(chart.get(),
           QStringLiteral("d3.selectAll('text.tickLabel').filter(function (t) { return t.label === %1; })"
                          ".node().dispatchEvent(new MouseEvent('click', { bubbles: true }))")
               .arg(ChartWebKit::jsString(tick)));
        QVERIFY(correct.count() > 0 || correct.wait(20000));
        QCOMPARE(correct.at(0).at(0).toString(), key);
    }

    void histogramStatistics_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("showStat 0") << false;
        QTest::newRow("showStat 1") << true;
    }

    void histogramStatistics()
    {
        QFETCH(bool, show);
        // Set before the page and the histogram object are made, so both see the same choice.
        settings->setShowStandardDeviation(show);
        auto chart = showPage(IVoteConstants::NU, false);
        QVERIFY(chart);
        chart->updateHistogramData(histogramObject({1, 2, 3, 4}, 4), 4);
        QVERIFY(waitUntil(page(chart.get()), "d3.selectAll('rect.bin').size() === 4"));
        QCOMPARE(js(chart.get(), "d3.select('g.stats').style('display') !== 'none'").toBool(), show);
        // The texts are checked in both rows: hiding the statistics hides the group but still
        // fills it.
        QCOMPARE(js(chart.get(), "d3.select('text.mean').text()").toString(), QString("Mean  = 2.5"));
        // The squared deviations add up to 5; divided by n - 1 = 3 the root is 1.29. Dividing by 4
        // would give 1.12.
        QCOMPARE(js(chart.get(), "d3.select('text.stdev').text()").toString(), QString("Std dev = 1.29"));
        QVERIFY(waitUntilDrawn(chart->webView(), page(chart.get()), "rect.bin"));
        saveScreenshot(chart->webView(), show ? "histogram-stats" : "histogram-nostats");
    }

    // "Number of bins": the marks go, the choice is reported.
    void numberOfBins()
    {
        auto chart = showPage(IVoteConstants::NU, false);
        QVERIFY(chart);
        chart->updateHistogramData(histogramObject({1, 2, 4}, 3), 3);
        // A mark must be there first, or the empty set at the end would prove nothing. Marks are
        // bin numbers, and another number of bins gives them another meaning.
        chart->setCorrectBin("2");
        QVERIFY(waitUntil(page(chart.get()), "answers.has('2')"));
        QSignalSpy precision(chart.get(), &ChartWebKit::precisionClickedSignal);
        js(chart.get(), "menuItem('Characters', '5')[0].click()");
        QVERIFY(precision.count() > 0 || precision.wait(20000));
        QCOMPARE(precision.at(0).at(0).toInt(), 5);
        QVERIFY(js(chart.get(), "answers.isEmpty()").toBool());
    }

    // Objects of awkward data are drawn without a script error.
    void histogramObjects_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("onlyRegistered");
        // The number of bins expected on the page; the number asked for is 4 in every row.
        QTest::addColumn<int>("bins");
        // Equal values span no range at all, yet four bins with distinct ticks are still expected.
        QTest::newRow("all 0") << QList<double>{0, 0, 0} << false << 4;
        QTest::newRow("one -5") << QList<double>{-5} << false << 4;
        QTest::newRow("none counted") << QList<double>{1, 2} << true << 0;
        // The range of 0.2 makes bins 0.05 wide, so labels with one decimal would repeat.
        QTest::newRow("close values") << QList<double>{123456.7, 123456.9} << false << 4;
    }

    void histogramObjects()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, onlyRegistered);
        QFETCH(int, bins);
        auto chart = showPage(IVoteConstants::NU, false);
        QVERIFY(chart);
        const QString object = histogramObject(values, 4, onlyRegistered);
        chart->updateHistogramData(object, unsigned(values.size()));
        // n bins have n + 1 edges, but no bins have no ticks at all, not one.
        QVERIFY(waitUntil(page(chart.get()),
                          QStringLiteral("histoDetails.binTicks && histoDetails.binTicks.length === %1")
                              .arg(bins ? bins + 1 : 0)));
        // The page starts with three empty bins, so neither 0 nor 4 can be met by the state before
        // the update.
        QVERIFY(
            waitUntil(page(chart.get()), QStringLiteral("d3.selectAll('rect.bin').size() === %1").arg(bins)));
        // Every tick reads differently.
        const QStringList ticks =
            js(chart.get(), "d3.selectAll('text.tickLabel')[0].map(function (t) { return t.textContent; })")
                .toStringList();
        QCOMPARE(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size());
        // Joined rather than counted, so a failure prints the messages.
        QCOMPARE(js(chart.get(), "pageErrors.join('; ')").toString(), QString());
        QVERIFY(waitUntilDrawn(chart->webView(), page(chart.get()), "rect.bin"));
        saveScreenshot(chart->webView(), "histogram-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    }

    // A hostile short answer is shown as text: no element, no call back.
    void hostileAnswer()
    {
        auto chart = showPage(IVoteConstants::AN, true);
        QVERIFY(chart);
        QSignalSpy compare(chart.get(), &ChartWebKit::compareClickedSignal);
        // Mixes a quote, a closing tag, an element whose handler calls the bridge, a backslash, a
        // line break and a QString::arg placeholder. Read as markup, the image would fail to load
        // and emit compareClickedSignal.
        const QString hostile = "\"</text><img src=x onerror=callback.callbackCompare()>\\'\n%1";
        chart->updateValues({{hostile, 3}, {"fine", 1}}, {}, {}, 4, 0, 2, hostile.size(), IVoteConstants::AN,
                            false);
        QVERIFY(waitUntil(page(chart.get()), "document.querySelectorAll('text.xAxis').length === 2"));
        // Reads the key D3 bound to each node, not the displayed text, so the whole answer is
        // compared character by character.
        QStringList shown =
            js(chart.get(), "d3.selectAll('text.xAxis')[0].map(function (t) { return t.__data__.key; })")
                .toStringList();
        // Both lists are sorted because the order of the rows is not the point here.
        shown.sort();
        QStringList expected{hostile, "fine"};
        expected.sort();
        QCOMPARE(shown, expected);
        // Marking the answer sends the same text to the page by a second route, which must keep it
        // intact too.
        chart->setCorrectBin(hostile);
        QVERIFY(waitUntil(page(chart.get()), "answers.has(" + ChartWebKit::jsString(hostile) + ")"));
        QCOMPARE(js(chart.get(), "document.querySelectorAll('img').length").toInt(), 0);
        // A count of zero means something only once earlier calls have had time to arrive.
        QVERIFY(sentinel(chart.get()));
        QCOMPARE(compare.count(), 0);
        QCOMPARE(js(chart.get(), "pageErrors.length").toInt(), 0);
    }

    // The self-paced pages are one page under a name per question.
    void selfPacedPages()
    {
        auto chart = std::make_unique<ChartWebKit>(settings.get(), demographics.get(), true, 42);
        chart->resize(600, 400);
        chart->show();
        QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
        chart->resetSppChart(IVoteConstants::AN_QUIZ, true);
        QVERIFY(ready.wait(20000));
        // The name joins the question type, AN for AN_QUIZ, and the 42 given to the constructor.
        QCOMPARE(page(chart.get())->url(), QUrl("qrc:/html/barchartAN42.html"));
        QVERIFY(
            waitUntil(page(chart.get()), "typeof updateData === 'function' && leftPaddingPerChar === 11"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included here for it to
// link.
WEBVIEW_TEST_MAIN(TestChartPages)

#include "tst_chartpages.moc"
