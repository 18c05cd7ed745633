// The chart page bridge and the multiple-choice page, in a real web view:
// page choice, the generated Demographics menu, drawing, colours, gestures,
// the demographic split and hostile texts.

#include "chartcourse.h"
#include "charts/chartwebkit.h"
#include "engine/vote/richqclickeranswer.h"
#include "support/demographicsfixture.h"
#include "support/webviewrig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace WebViewRig;

namespace {

using Counts = QMap<QString, int>;
const IVoteConstants::VoteMode MC = IVoteConstants::MC;

// The votes add up to 20, so with a total of 20 the bars stand at 15%, 60%, 0%, 25% and 0%;
// expected heights, widths and labels further down are worked out from these numbers. The map
// keeps its keys sorted, which gives the bars the order A to E, and the two zeros check that an
// answer without votes still gets its bar.
Counts sample()
{
    return {{"A", 3}, {"B", 12}, {"C", 0}, {"D", 5}, {"E", 0}};
}

// One bar's element, found by its key.
QString bar(const QString &key)
{
    // The key goes in as a script literal made by jsString(), quotes included, so the pattern adds
    // none of its own. The result is the text of an expression, to be embedded in larger scripts;
    // in the page it gives null when no bar has the key.
    return QStringLiteral("d3.selectAll('rect.bin').filter(function (d) { return d.key === %1; }).node()")
        .arg(ChartWebKit::jsString(key));
}

// Builds script text and runs nothing: the caller compares it inside waitUntil() or passes it to
// text(). Browsers give a computed colour in the form "rgb(50, 205, 50)", so expected values have
// to be written with the same spaces.
QString computedFill(const QString &element)
{
    return QStringLiteral("getComputedStyle(%1).fill").arg(element);
}

} // namespace

// The course a test works in (settings, demographics, the course path) comes from ChartCourse and
// is opened afresh by init(). A typical test makes a chart, loads and draws the multiple-choice
// page, calls the chart from C++ and then waits until the page shows the result. Page changes
// arrive asynchronously, so a first check after a call is a wait; plain comparisons follow once
// the page is known to have caught up. QObject stands first among the bases because moc requires
// it.
class TestChartWebKit : public QObject, private ChartCourse
{
    Q_OBJECT

private:
    // A shown chart whose placeholder page has loaded.
    std::unique_ptr<ChartWebKit> makeChart(bool spp = false, int sppIndex = 0)
    {
        // The chart gets plain pointers to objects the fixture owns. A test that replaces the
        // settings or selects questions for the chart must do so before this call, and the chart,
        // a local of the test, is gone before cleanup() closes the course.
        auto chart = std::make_unique<ChartWebKit>(settings.get(), demographics.get(), spp, sppIndex);
        chart->resize(800, 600);
        chart->show();
        // A self-paced chart starts with no page: pageChoice() sees an empty URL for it when the
        // index has no page. There is no load to wait for, and waiting would just use up the 20
        // seconds.
        if (!spp) {
            QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
            // The spy exists before this check, and the load can finish only while events run, so
            // the ready signal cannot slip through between the check and the wait.
            if (!chart->isPageLoaded())
                ready.wait(20000);
        }
        // A load that timed out is not reported here; placeholderPage() is the test that requires
        // the page to be loaded.
        return chart;
    }

    QWebEnginePage *page(ChartWebKit *chart) { return WebViewRig::pageOf(chart->webView()); }

    // Loads the multiple-choice page, waits for its channel and draws it.
    bool showMultipleChoice(ChartWebKit *chart)
    {
        // The spy is made after the placeholder has reported ready and before the reset, so the
        // signal it catches belongs to the new page.
        QSignalSpy ready(chart, &ChartWebKit::readySignal);
        chart->resetChart(MC, true);
        if (!ready.wait(20000))
            return false;
        // A loaded page is not yet a usable one: its callback object is handed over by the channel
        // a little later. Without this wait a gesture sent early would find callback still null.
        if (!waitUntil(page(chart), QStringLiteral("callback !== null && typeof init === 'function'")))
            return false;
        // init() draws the five empty bars A to E before any votes are sent, which is why five is
        // the right number here whatever the test sends next.
        chart->init();
        return waitUntil(page(chart), QStringLiteral("document.querySelectorAll('rect.bin').length === 5"));
    }

    QString text(ChartWebKit *chart, const QString &script)
    {
        // Goes through a QVariant, so a script that yields undefined or null comes back as an
        // empty string, not as an error.
        return evaluate(page(chart), script).toString();
    }

    // Everything the page sent before this call has arrived once the stop
    // signal it sends now is seen: the channel keeps the order.
    bool sentinel(ChartWebKit *chart)
    {
        // The spy comes before the script because the signal may already arrive while evaluate()
        // waits for its answer. QSignalSpy::wait() looks for new signals only, so the count is
        // read first; otherwise a signal that came early would cost the full 20 seconds and return
        // false.
        QSignalSpy stop(chart, &ChartWebKit::dragStopScrollSignal);
        evaluate(page(chart), QStringLiteral("callback.callbackStopDragScroll()"));
        return stop.count() > 0 || stop.wait(20000);
    }

    // Opening needs an enabled menu, so an update with the demographics allowed goes first and the
    // page is watched until the disabled class is gone. The list then has to be visible with its
    // top at or below the lower edge of its top item; the one pixel of slack takes up fractional
    // positions.
    void enableDemographicsAndOpen(ChartWebKit *chart)
    {
        update(chart, sample(), 20, false);
        QVERIFY(waitUntil(page(chart), "!$('#Demographics').hasClass('ui-state-disabled')"));
        evaluate(page(chart), "document.querySelector('#Demographics > a').click()");
        QVERIFY(waitUntil(page(chart),
                          "$('#Demographics > ul').is(':visible') &&"
                          " $('#Demographics > ul').offset().top >= $('#Demographics').offset().top +"
                          " $('#Demographics').outerHeight() - 1"));
    }

    // Fills in the arguments most tests do not vary: the two empty containers are the lists read
    // for numeric questions, 0 and counts.size() become the two texts of updateCurrentIndex(), and
    // 1 is passed on as the second argument of updateData(). With sample() the page gets
    // updateCurrentIndex("0", "5").
    void update(ChartWebKit *chart, const Counts &counts, unsigned total, bool demographicsOff = false)
    {
        chart->updateValues(counts, {}, {}, total, 0, counts.size(), 1, MC, demographicsOff);
    }

private slots:
    // Runs once, before the first test, and turns off the debug messages of this one logging
    // category; its warnings and other categories still come through.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees files, settings or demographic answers left by the row before it.
    void init() { QVERIFY(openCourse(QStringLiteral("Physics 101"))); }

    // Called after each row, also when a check in it failed. The test's local chart has been
    // destroyed by then, so nothing still points at the settings and demographics being closed.
    void cleanup() { closeCourse(); }

    // The placeholder page: four top items without drop-downs, and calls
    // that change nothing.
    void placeholderPage()
    {
        auto chart = makeChart();
        QVERIFY(chart->isPageLoaded());
        QCOMPARE(page(chart.get())->requestedUrl(), QUrl("qrc:/html/barchartEmpty.html"));
        QVERIFY(waitUntil(page(chart.get()), "document.querySelector('#menu.ui-menubar') !== null"));
        QCOMPARE(evaluate(page(chart.get()),
                          "Array.prototype.map.call(document.querySelectorAll('#menu > li'),"
                          " function (li) { return li.textContent.trim(); })")
                     .toStringList(),
                 QStringList({"Answer", "Compare", "Characters", "Type"}));
        QCOMPARE(evaluate(page(chart.get()), "document.querySelectorAll('#menu ul').length").toInt(), 0);

        // Records the scripts the chart hands to the page. The recorder is made after the load, so
        // it holds what the calls below send and nothing from the start-up.
        ScriptRecorder recorder(chart.get());
        chart->init();
        update(chart.get(), sample(), 20);
        chart->setCorrectBin("A");
        chart->reInitHorizontal();
        // Proves that the calls did reach the page. Without it the two empty results below would
        // also pass if the chart had quietly dropped the calls.
        QVERIFY(recorder.scripts.size() >= 7);
        QCOMPARE(evaluate(page(chart.get()), "document.querySelectorAll('#chart *').length").toInt(), 0);
        QCOMPARE(evaluate(page(chart.get()), "document.querySelectorAll('.checkmark').length").toInt(), 0);
        saveScreenshot(chart->webView(), "placeholder");
    }

    // Calls made while the page loads wait for it: they reach the page's
    // functions, in order, and the console reports no missing function.
    void callsBeforeTheLoadWaitForIt()
    {
        // Questions are numbered from 1 in the order given, so "demographics2" below is Major.
        // They are selected before the chart is made because the page's menu is generated from
        // them.
        DemographicsFixture::select(*demographics, DemographicsFixture::questions({"Year", "Major"}));
        // A Qt message handler is a plain function pointer, so the lambda cannot capture anything;
        // a static local is what it can still reach. Being static, it outlives one run and is
        // cleared before use.
        static QStringList console;
        console.clear();
        // Replaces the current handler and keeps it for restoring. While it is installed, messages
        // of other categories are dropped, not passed on.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
                // Qt WebEngine reports a page's console output under the logging category "js", so
                // this picks out the page's own errors. The category can be null and is tested
                // before the comparison.
                if (context.category && qstrcmp(context.category, "js") == 0)
                    console << message;
            });
        {
            // makeChart() is not used because it waits for the load, and the point here is to call
            // before it. The block around the chart ends before the handler is put back, so
            // messages from its destruction are still collected.
            auto chart = std::make_unique<ChartWebKit>(settings.get(), demographics.get(), false, 0);
            chart->resize(800, 600);
            chart->show();
            // No events have run since show(), so the load cannot have finished. If this failed,
            // the calls below would go out at once and the test would prove nothing about waiting.
            QVERIFY(!chart->isPageLoaded());
            chart->loadDemographicsQuestion("demographicsNone");
            chart->resetChart(MC, false);
            QVERIFY(!chart->isPageLoaded());
            // The order of these calls decides the outcome: the later question must win over
            // demographicsNone, and disable, enable, disable must end disabled. Calls replayed in
            // another order, or with one lost, could leave the menu enabled.
            chart->loadDemographicsQuestion("demographics2");
            chart->disableDemographics();
            chart->enableDemographics();
            chart->disableDemographics();
            QTRY_VERIFY_WITH_TIMEOUT(chart->isPageLoaded(), 20000);
            QWebEnginePage *p = page(chart.get());
            QVERIFY(waitUntil(p, "$('#demographics2').hasClass('checkmark') &&"
                                 " $('#Demographics').hasClass('ui-state-disabled')"));
            QCOMPARE(evaluate(p, "$('#demographicsNone').hasClass('checkmark')").toBool(), false);
            // Sent after the load: at once.
            chart->enableDemographics();
            QVERIFY(waitUntil(p, "!$('#Demographics').hasClass('ui-state-disabled')"));
        }
        qInstallMessageHandler(previous);
        // A call that ran before the page had defined its functions shows up in the console as a
        // ReferenceError. The whole console text is printed on failure, since the message names
        // the function.
        QVERIFY2(console.filter(QStringLiteral("ReferenceError")).isEmpty(), qPrintable(console.join('\n')));
    }

    // The generated page: written to the course's "Html" folder and shown,
    // with a Demographics menu only when the course has questions.
    void generatedMenu_data()
    {
        QTest::addColumn<QStringList>("titles");
        // The middle title holds characters that mean something in HTML. The page must show it
        // letter for letter, which the test reads back both as item text and as the absence of a b
        // element in the menu.
        QTest::newRow("three questions") << QStringList({"Year", "<b>&\"", "Major"});
        QTest::newRow("no questions") << QStringList();
    }

    void generatedMenu()
    {
        QFETCH(QStringList, titles);
        DemographicsFixture::select(*demographics, DemographicsFixture::questions(titles));
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        QWebEnginePage *p = page(chart.get());

        // Gives an empty array when the file cannot be opened, so a page that was not written
        // fails at the next check, which looks for the chart's div.
        const QByteArray written = [&] {
            QFile file(coursePath + "/Html/barchartMC.html");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(written.contains("<div id=\"chart\">"));
        // The two texts exclude each other: the comment marks the place in the page where the menu
        // goes. With questions the list item stands there instead, and without them the marker
        // stays as it is.
        QCOMPARE(written.contains("<li id=\"Demographics\">"), !titles.isEmpty());
        QCOMPARE(written.contains("<!-- demographics -->"), titles.isEmpty());

        QCOMPARE(evaluate(p, "document.querySelectorAll('#Demographics').length").toInt(),
                 titles.isEmpty() ? 0 : 1);
        // Without questions there is no menu element to act on. Enabling it must then be a call
        // without effect and must not create one, and the rest of the test, which needs the items,
        // is left out.
        if (titles.isEmpty()) {
            QVERIFY(written.contains("<!-- demographics -->"));
            chart->enableDemographics();
            QCOMPARE(evaluate(p, "document.querySelectorAll('#Demographics').length").toInt(), 0);
            return;
        }
        // The ids carry the question's number: None comes first without one, then 1 to 3 in the
        // order of selection. The signal below reports None as 0 and the others by the same
        // numbers.
        QCOMPARE(evaluate(p, "Array.prototype.map.call(document.querySelectorAll('#Demographics li'),"
                             " function (li) { return li.id + '=' + li.textContent; })")
                     .toStringList(),
                 QStringList({"demographicsNone=None", "demographics1=Year", "demographics2=<b>&\"",
                              "demographics3=Major"}));
        QCOMPARE(evaluate(p, "document.querySelectorAll('#menu b').length").toInt(), 0);

        QSignalSpy clicked(chart.get(), &ChartWebKit::demographicsClickedSignal);
        evaluate(p, "['demographicsNone', 'demographics1', 'demographics2', 'demographics3'].forEach("
                    "function (id) { document.getElementById(id).click(); })");
        // The clicks come back through the channel some time after the script has run. Once the
        // sentinel has arrived they are all in, so the count is final and a surplus signal would
        // show as well.
        QVERIFY(sentinel(chart.get()));
        QCOMPARE(clicked.count(), 4);
        for (int n = 0; n < 4; ++n)
            QCOMPARE(clicked.at(n).at(0).toInt(), n);

        // The menu disabled by an update: its items send nothing.
        update(chart.get(), sample(), 20, true);
        QVERIFY(waitUntil(p, "$('#Demographics').hasClass('ui-state-disabled')"));
        evaluate(p, "document.getElementById('demographics2').click()");
        QVERIFY(sentinel(chart.get()));
        // Still the four from before: the click on the disabled item added nothing. The sentinel
        // above is what makes this meaningful, since an unwanted signal would have had time to
        // arrive.
        QCOMPARE(clicked.count(), 4);
        chart->loadDemographicsQuestion("demographics3");
        QVERIFY(waitUntil(p, "$('#demographics3').hasClass('checkmark') && $('.checkmark').length === 2"));
        saveScreenshot(chart->webView(), "menu-demographics");
        // The drop-down opens below its top item.
        enableDemographicsAndOpen(chart.get());
        saveScreenshot(chart->webView(), "menu-demographics-open");
    }

    // Without a usable course folder the page comes from the resources, and
    // nothing is written outside a course.
    void generationFallback_data()
    {
        QTest::addColumn<bool>("noCourse");
        QTest::newRow("Html is a file") << false;
        QTest::newRow("no course selected") << true;
    }

    void generationFallback()
    {
        QFETCH(bool, noCourse);
        DemographicsFixture::select(*demographics, DemographicsFixture::questions({"Year"}));
        if (noCourse) {
            // Settings made anew from the same variables have no course selected, so the course
            // path is empty. This has to come before makeChart(), which takes the pointer that
            // settings holds at that moment.
            settings = std::make_unique<BallotixSettings>(variables.get());
            QVERIFY(settings->getCurrentCoursePath().isEmpty());
        } else {
            // Opening the file for writing creates it. A file of the name "Html" stands where the
            // folder would go, so the page cannot be written below it.
            QFile blocker(coursePath + "/Html");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // With an empty course path, the path plus "/Html" would be a folder at the root of the
        // file system. A machine may already have one, so the state before is compared with the
        // state after instead of demanding that it is absent.
        const bool rootHtmlBefore = QFileInfo::exists("/Html");
        auto chart = makeChart();
        QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
        chart->resetChart(MC, true);
        QVERIFY(ready.wait(20000));
        QCOMPARE(page(chart.get())->requestedUrl(), QUrl("qrc:/html/barchartMC.html"));
        QVERIFY(waitUntil(page(chart.get()), "document.getElementById('Answer') !== null"));
        // A question is selected, yet there is no menu: the page from the resources is shown as it
        // is, without the step that puts the generated menu in.
        QCOMPARE(evaluate(page(chart.get()), "document.querySelectorAll('#Demographics').length").toInt(), 0);
        QCOMPARE(QFileInfo::exists("/Html"), rootHtmlBefore);
    }

    // Which page each vote mode loads.
    void pageChoice_data()
    {
        QTest::addColumn<bool>("spp");
        QTest::addColumn<int>("sppIndex");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listResults");
        QTest::addColumn<QUrl>("expected");
        // Modes are plain numbers in this table so that a row can also hold one without a page;
        // they are cast at the call. For numeric questions the mode alone does not decide: the
        // list flag picks between the bar page and the histogram.
        QTest::newRow("numeric list") << false << 0 << 103 << true << QUrl("qrc:/html/barchartNU.html");
        QTest::newRow("numeric histogram") << false << 0 << 103 << false << QUrl("qrc:/html/histogram.html");
        QTest::newRow("short answer") << false << 0 << 104 << true << QUrl("qrc:/html/barchartAN.html");
        QTest::newRow("long answer") << false << 0 << 107 << true << QUrl("qrc:/html/barchartAN.html");
        // A self-paced chart takes the page from its index: 7 gives barchartAN7.html and 99 still
        // has a page. The indexes 0 and 100 lie just outside, and no page is requested, so the URL
        // stays empty.
        QTest::newRow("self-paced 7") << true << 7 << 106 << true << QUrl("qrc:/html/barchartAN7.html");
        QTest::newRow("self-paced 99") << true << 99 << 106 << true << QUrl("qrc:/html/barchartAN99.html");
        QTest::newRow("self-paced 100") << true << 100 << 106 << true << QUrl();
        QTest::newRow("self-paced 0") << true << 0 << 106 << true << QUrl();
        // A mode without a page keeps what was there, here the placeholder loaded by makeChart();
        // the expected URL is therefore the old one.
        QTest::newRow("unknown mode") << false << 0 << 105 << true << QUrl("qrc:/html/barchartEmpty.html");
    }

    void pageChoice()
    {
        QFETCH(bool, spp);
        QFETCH(int, sppIndex);
        QFETCH(int, mode);
        QFETCH(bool, listResults);
        QFETCH(QUrl, expected);
        auto chart = makeChart(spp, sppIndex);
        const bool loadedBefore = chart->isPageLoaded();
        // Made after makeChart() has waited for the placeholder, so that page's own start is not
        // counted as a new load.
        QSignalSpy started(page(chart.get()), &QWebEnginePage::loadStarted);
        chart->resetChart(static_cast<IVoteConstants::VoteMode>(mode), listResults);
        // Read without waiting: the page reports the requested address as soon as a load is asked
        // for, so the choice can be checked without loading each page to its end.
        QCOMPARE(page(chart.get())->requestedUrl(), expected);
        if (expected.isEmpty() || mode == 105) {
            // Nothing new: no load starts, the old page (if any) stays.
            QCoreApplication::processEvents();
            // For the unknown mode the URL is the same before and after and cannot tell whether
            // the page was loaded again. The count of started loads can, after pending events have
            // had a chance to deliver one.
            QCOMPARE(started.count(), 0);
            QCOMPARE(chart->isPageLoaded(), loadedBefore);
        }
    }

    // The items of an update: answer order for texts, the numeric sort
    // setting for numbers.
    void updateItems_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<unsigned>("numSort");
        QTest::addColumn<QString>("items");
        // Text order compares character by character, so "10" comes before "2.5" and digits come
        // before "B". Numeric order would put 2.5 first.
        const QString byText = "[{\"key\":\"10\",\"value\":1},{\"key\":\"2.5\",\"value\":4},"
                               "{\"key\":\"B\",\"value\":2}]";
        QTest::newRow("multiple choice") << 102 << 1u << byText;
        QTest::newRow("short answer") << 104 << 0u << byText;
        QTest::newRow("numeric by value")
            << 103 << 1u << "[{\"key\":\"2.5\",\"value\":4},{\"key\":\"10\",\"value\":1}]";
        // The popularity list is passed on in the order it is given: 10 with one vote stays ahead
        // of 2.5 with four. The chart does not sort it again, so the caller has to.
        QTest::newRow("numeric by popularity")
            << 103 << 0u << "[{\"key\":\"10\",\"value\":1},{\"key\":\"2.5\",\"value\":4}]";
    }

    void updateItems()
    {
        QFETCH(int, mode);
        QFETCH(unsigned, numSort);
        QFETCH(QString, items);
        // Set before the chart exists and left alone afterwards. Rows that are not numeric get
        // values too, 1 and 0, and must come out in text order with either.
        settings->setResultsNumSort(numSort);
        auto chart = makeChart();
        ScriptRecorder recorder(chart.get());
        // "B" is in the counts but in neither numeric container. The expected items of the numeric
        // rows lack it, which shows that those modes read their own container and not the counts.
        const Counts counts = {{"B", 2}, {"10", 1}, {"2.5", 4}};
        const QMap<double, QPair<QString, int>> byValue = {{10.0, {"10", 1}}, {2.5, {"2.5", 4}}};
        const QList<QPair<QString, int>> byPopularity = {{"10", 1}, {"2.5", 4}};
        chart->updateValues(counts, byValue, byPopularity, 7, 2, 9, 3,
                            static_cast<IVoteConstants::VoteMode>(mode), true);
        // The numbers 7, 2, 9 and 3 all differ, so a swapped argument would show: 7 is the total,
        // 2 and 9 go out as quoted texts, and 3 follows the items.
        QCOMPARE(recorder.scripts.value(0), QString("updateTotalVotes(7)"));
        QCOMPARE(recorder.scripts.value(1), QString("updateCurrentIndex(\"2\", \"9\")"));
        QCOMPARE(recorder.scripts.value(2), QString("updateData(%1,3)").arg(items));
        // Only the multiple-choice page has a Demographics menu to switch.
        QCOMPARE(recorder.scripts.size(), mode == 102 ? 4 : 3);
    }

    // The self-paced page loads and reports ready; a load check after that
    // changes nothing.
    void loadCheck()
    {
        auto chart = makeChart(true, 5);
        // Both spies are in place before the reset, since a self-paced chart loads its first page
        // only then. The ready signal is expected to have come once by the time loadFinished has
        // been seen.
        QSignalSpy ready(chart.get(), &ChartWebKit::readySignal);
        QSignalSpy finished(page(chart.get()), &QWebEnginePage::loadFinished);
        chart->resetSppChart(IVoteConstants::AN_QUIZ, true);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(chart->isPageLoaded());
        QCOMPARE(ready.count(), 1);
        // Called by hand on a page that has already reported ready. A second signal here would
        // make listeners set up the page again.
        chart->handleCheckWebEngineViewLoadStatus();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(page(chart.get())->requestedUrl(), QUrl("qrc:/html/barchartAN5.html"));
    }

    // Bars, percentages and counts, and bar heights in proportion.
    void drawing_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<unsigned>("total");
        QTest::addColumn<QStringList>("percents");
        QTest::addColumn<QStringList>("votes");
        QTest::newRow("20 votes") << sample() << 20u << QStringList({"15%", "60%", "0%", "25%", "0%"})
                                  << QStringList({"(3)", "(12)", "(0)", "(5)", "(0)"});
        // A total of zero must give "0%" on each bar, where a plain division would give the text
        // "NaN%".
        QTest::newRow("no votes") << Counts({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}}) << 0u
                                  << QStringList({"0%", "0%", "0%", "0%", "0%"})
                                  << QStringList({"(0)", "(0)", "(0)", "(0)", "(0)"});
    }

    void drawing()
    {
        QFETCH(Counts, counts);
        QFETCH(unsigned, total);
        QFETCH(QStringList, percents);
        QFETCH(QStringList, votes);
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        QWebEnginePage *p = page(chart.get());
        update(chart.get(), counts, total);
        // The marker stands for the class of the label, "perc" or "votes", so one script reads
        // both rows of labels. The texts are joined with spaces to compare five bars in one go.
        const QString texts = "Array.prototype.map.call(document.querySelectorAll('g.bins text.%1'),"
                              " function (t) { return t.textContent; }).join(' ')";
        // Waits on the percentages because the update reaches the page later; the counts are then
        // read without a wait of their own.
        QVERIFY(waitUntil(p, texts.arg("perc") + " === " + ChartWebKit::jsString(percents.join(' '))));
        QCOMPARE(text(chart.get(), texts.arg("votes")), votes.join(' '));
        QCOMPARE(evaluate(p, "document.querySelectorAll('rect.bin').length").toInt(), 5);
        QCOMPARE(text(chart.get(), "Array.prototype.map.call(document.querySelectorAll('text.xAxis'),"
                                   " function (t) { return t.textContent; }).join('')"),
                 QString("ABCDE"));

        // Heights once the bars have moved into place.
        const QString heights =
            "d3.selectAll('rect.bin')[0].map(function (r) { return +r.getAttribute('height'); })";
        // The drawing is 340 units high with 10 kept free at the top and 60 at the bottom, which
        // leaves 270 for the bars. For 20 votes, 3 give 40.5, rounded to 41, 12 give 162 and 5
        // give 67.5, rounded to 68, so the text to match is "41,162,0,68,0".
        const double plot = 340 - 10 - 60;
        QString expected;
        for (const QString &key : counts.keys())
            expected += QString::number(qRound(plot * counts.value(key) / qMax(total, 1u))) + ",";
        // Takes off the comma after the last height. The total is raised to at least 1 in the loop
        // above, so the row without votes expects zeros and does not divide by zero.
        expected.chop(1);
        QVERIFY2(waitUntil(p, QStringLiteral("%1.join(',') === '%2'").arg(heights, expected)),
                 qPrintable(text(chart.get(), heights + ".join(',')") + " vs " + expected));
        saveScreenshot(chart->webView(), QStringLiteral("drawing-%1").arg(total));
    }

    // The percentage and count stand inside a bar holding more than 80 %,
    // above it otherwise.
    void labelPlacement_data()
    {
        QTest::addColumn<int>("votesA");
        QTest::addColumn<bool>("inside");
        // 17 of 20 votes are 85%, and 16 of 20 are exactly 80%, the limit itself, which still
        // counts as outside. The two rows lie on either side of the decision.
        QTest::newRow("85 %") << 17 << true;
        QTest::newRow("80 %") << 16 << false;
    }

    void labelPlacement()
    {
        QFETCH(int, votesA);
        QFETCH(bool, inside);
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        // B takes the votes that A leaves, so the total stays 20 in both rows and A's share is
        // votesA times five.
        update(chart.get(), {{"A", votesA}, {"B", 20 - votesA}, {"C", 0}, {"D", 0}, {"E", 0}}, 20);
        const QString perc = "document.querySelectorAll('g.bins text.perc')[0]";
        QVERIFY(
            waitUntil(page(chart.get()), perc + ".textContent === '" + QString::number(votesA * 5) + "%'"));
        // Compared once the bar and its labels stand at their final place.
        const int finalHeight = qRound(270.0 * votesA / 20);
        // The percentage text is set before the bar has finished moving, so positions measured
        // then would be of a moment in between. The plot's lower edge is at 280 (10 above plus
        // 270): 17 votes give 229.5, rounded to 230, and the labels' group must stand at 50; 16
        // votes give 216 and 64.
        QVERIFY(waitUntil(page(chart.get()),
                          QStringLiteral("+%1.getAttribute('height') === %2 && "
                                         "d3.transform(%3.parentNode.getAttribute('transform'))"
                                         ".translate[1] === 280 - %2")
                              .arg(bar("A"))
                              .arg(finalHeight)
                              .arg(perc)));
        // Inside means that the percentage starts below the bar's top and the count ends above its
        // bottom. Above means that both end at the bar's top, with one pixel allowed for the
        // count. "other" catches labels that straddle the edge, so such a case fails with a
        // readable value.
        const QString where =
            QStringLiteral(
                "(function () { var b = %1.getBoundingClientRect();"
                " var t = %2.getBoundingClientRect();"
                " var v = document.querySelectorAll('g.bins text.votes')[0].getBoundingClientRect();"
                " return (t.top >= b.top && v.bottom <= b.bottom) ? 'inside'"
                "   : (t.bottom <= b.top && v.bottom <= b.top + 1) ? 'above' : 'other'; })()")
                .arg(bar("A"), perc);
        QCOMPARE(text(chart.get(), where), QString(inside ? "inside" : "above"));
    }

    // Unchanged updates send nothing; init() and the reInit operations make
    // the next one go through; the Demographics menu state is always sent.
    void updateScripts()
    {
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        ScriptRecorder recorder(chart.get());
        update(chart.get(), sample(), 20);
        // One update is four scripts in a fixed order: the total, the index, the data and the
        // state of the Demographics menu. The counts below are this number plus what the other
        // calls send.
        QCOMPARE(recorder.scripts.size(), 4);
        QCOMPARE(recorder.scripts.at(0), QString("updateTotalVotes(20)"));
        QCOMPARE(recorder.scripts.at(1), QString("updateCurrentIndex(\"0\", \"5\")"));
        QVERIFY(recorder.scripts.at(2).startsWith("updateData([{\"key\":\"A\",\"value\":3},"));
        QCOMPARE(recorder.scripts.at(3), QString("enableDemographics()"));

        recorder.clear();
        update(chart.get(), sample(), 20);
        // The same values again send no data, and just the menu state remains. This is what makes
        // it necessary for init() and the reInit operations to forget the last update: they empty
        // the drawing, and an unchanged update would otherwise leave it empty.
        QCOMPARE(recorder.scripts, QStringList({"enableDemographics()"}));
        recorder.clear();
        update(chart.get(), sample(), 20, true);
        QCOMPARE(recorder.scripts, QStringList({"disableDemographics()"}));

        recorder.clear();
        chart->init();
        update(chart.get(), sample(), 20);
        // init() itself is one script and the update after it is complete again with four,
        // although its values have not changed.
        QCOMPARE(recorder.scripts.size(), 5);
        QCOMPARE(recorder.scripts.first(), QString("init()"));

        recorder.clear();
        chart->reInitHorizontal();
        update(chart.get(), sample(), 20);
        QCOMPARE(recorder.scripts.mid(0, 3),
                 QStringList({"clear()", "initHorizontal()", "updateTotalVotes(20)"}));
        // Two scripts from the change of kind, clear() and initHorizontal(), and the four of a
        // full update.
        QCOMPARE(recorder.scripts.size(), 6);

        // A changed total alone is a new update.
        recorder.clear();
        // The counts stay the same while the total goes from 20 to 21, which changes the
        // percentages. A comparison of the counts alone would miss it.
        update(chart.get(), sample(), 21);
        QCOMPARE(recorder.scripts.size(), 4);
        QVERIFY(waitUntil(page(chart.get()), "chartKind === 'Horizontal' && totalVotes === 21"));
    }

    // Bar fills by colour mode, chart kind and marking, in the DOM and on
    // screen.
    void colours_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QString>("mark"); // none, correct (bar A marked), other (bar B, A marked)
        QTest::addColumn<QColor>("fill");
        // The marked answer has the same green in both colour modes and both kinds of chart. The
        // unmarked bars are what differs: in colour they depend on the kind until an answer is
        // marked, and on the mode from then on.
        const QColor limegreen(50, 205, 50);
        QTest::newRow("colour vertical none") << true << false << "none" << QColor(23, 151, 221);
        QTest::newRow("colour vertical correct") << true << false << "correct" << limegreen;
        QTest::newRow("colour vertical other") << true << false << "other" << QColor(139, 0, 0);
        QTest::newRow("colour horizontal none") << true << true << "none" << QColor(65, 105, 225);
        QTest::newRow("colour horizontal correct") << true << true << "correct" << limegreen;
        QTest::newRow("colour horizontal other") << true << true << "other" << QColor(139, 0, 0);
        QTest::newRow("grey vertical none") << false << false << "none" << QColor(169, 169, 169);
        QTest::newRow("grey vertical correct") << false << false << "correct" << limegreen;
        QTest::newRow("grey vertical other") << false << false << "other" << QColor(211, 211, 211);
        QTest::newRow("grey horizontal none") << false << true << "none" << QColor(169, 169, 169);
        QTest::newRow("grey horizontal correct") << false << true << "correct" << limegreen;
        QTest::newRow("grey horizontal other") << false << true << "other" << QColor(211, 211, 211);
    }

    void colours()
    {
        QFETCH(bool, colour);
        QFETCH(bool, horizontal);
        QFETCH(QString, mark);
        QFETCH(QColor, fill);
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        // The mode and the kind are set before the votes, and the mark comes last, so the colour
        // under test is reached by recolouring bars that are already drawn or still moving.
        chart->setColor(colour);
        if (horizontal)
            chart->reInitHorizontal();
        else
            chart->reInitVertical();
        update(chart.get(), sample(), 20);
        // The rows "correct" and "other" both mark A; they differ in the bar looked at. "other"
        // looks at B, which has to change its colour because some other answer is marked.
        if (mark != "none")
            chart->setCorrectBin("A");
        const QString element = bar(mark == "other" ? "B" : "A");
        const QString rgb =
            QStringLiteral("rgb(%1, %2, %3)").arg(fill.red()).arg(fill.green()).arg(fill.blue());
        QVERIFY2(waitUntil(page(chart.get()), computedFill(element) + " === '" + rgb + "'"),
                 qPrintable(text(chart.get(), computedFill(element)) + " vs " + rgb));
        const QString label =
            "d3.selectAll('text.xAxis').filter(function (d) { return d.key === 'A'; }).node()";
        // The label's colour moves in a transition: wait for where it ends.
        const QString labelFill = "getComputedStyle(" + label + ").fill";
        // A's axis label follows the mark as well. It is black with nothing marked and green
        // otherwise, also in the rows that look at bar B.
        const QString labelRgb = mark == "none" ? "rgb(0, 0, 0)" : "rgb(50, 205, 50)";
        QVERIFY2(waitUntil(page(chart.get()), labelFill + " === '" + labelRgb + "'"),
                 qPrintable(text(chart.get(), labelFill) + " vs " + labelRgb));
        // The bar stands at its full length (a colour change does not cut
        // its move short), and shows the colour on screen.
        const int length = mark == "other" ? (horizontal ? 259 : 162) : (horizontal ? 65 : 41);
        // The plot is 270 units long for vertical bars and 432 for horizontal ones. A's 3 of 20
        // votes give 40.5, rounded to 41, and 64.8, rounded to 65; B's 12 give 162 and 259.2,
        // rounded to 259. The same number is the height or the width, depending on the kind.
        const QString lengthOf = element + ".getAttribute('" + (horizontal ? "width" : "height") + "')";
        QVERIFY2(waitUntil(page(chart.get()), QStringLiteral("+%1 === %2").arg(lengthOf).arg(length)),
                 qPrintable(text(chart.get(), lengthOf)));
        const QPointF centre = centreOf(page(chart.get()), element);
        QVERIFY(centre.x() > 0);
        // The result is kept and checked after the screenshot, so a row that fails still leaves
        // its picture behind.
        const bool onScreen = waitForPixel(chart->webView(), centre, fill);
        saveScreenshot(chart->webView(), QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY2(onScreen, qPrintable(QStringLiteral("%1 at %2,%3")
                                          .arg(grab(chart->webView()).pixelColor(centre.toPoint()).name())
                                          .arg(centre.x())
                                          .arg(centre.y())));
    }

    // The drop-down lists open below their top item, each item on a row of
    // its own as high as its text needs, whichever fonts the system maps the
    // page's to (the suite runs this once more without the URW fonts).
    void dropDownListsShowTheirItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("items");
        QTest::newRow("Answer") << "Answer" << 6;
        QTest::newRow("Type") << "Type" << 2;
    }

    void dropDownListsShowTheirItems()
    {
        QFETCH(QString, menu);
        QFETCH(int, items);
        auto chart = makeChart();
        // The full page is needed here: the placeholder has the same top items but no lists below
        // them.
        QVERIFY(showMultipleChoice(chart.get()));
        QWebEnginePage *p = page(chart.get());
        evaluate(p, QStringLiteral("document.querySelector('#%1 > a').click()").arg(menu));
        const QString list = QStringLiteral("document.querySelector('#%1 > ul')").arg(menu);
        QVERIFY(waitUntil(p, QStringLiteral("$('#%1 > ul').is(':visible')").arg(menu)));
        // Per item: its row's top and bottom, its link's, and the font size.
        const QString rows =
            QStringLiteral("Array.prototype.map.call(%1.querySelectorAll(':scope > li'), function (li) {"
                           "  var a = li.querySelector('a'), r = li.getBoundingClientRect(), l = "
                           "a.getBoundingClientRect();"
                           "  return [r.top, r.bottom, l.top, l.bottom, "
                           "parseFloat(getComputedStyle(a).fontSize)].join(' ');"
                           "})")
                .arg(list);
        // One text per row with five numbers, in the order row top, row bottom, link top, link
        // bottom, font size. Passing texts keeps the values simple to split and to print in a
        // failure.
        const QStringList measured = evaluate(p, rows).toStringList();
        QCOMPARE(measured.size(), items);
        const QString box =
            QStringLiteral(
                "(function (r) { return [r.top, r.bottom].join(' '); })(%1.getBoundingClientRect())")
                .arg(list);
        const QStringList outer = evaluate(p, box).toString().split(QLatin1Char(' '));
        // Starts at the list's own top edge, so the first row is held to the same rule as the
        // others: it may not begin above what comes before it.
        double previousBottom = outer.value(0).toDouble();
        for (const QString &row : measured) {
            const QStringList v = row.split(QLatin1Char(' '));
            QCOMPARE(v.size(), 5);
            const double top = v[0].toDouble(), bottom = v[1].toDouble();
            const double linkTop = v[2].toDouble(), linkBottom = v[3].toDouble(), font = v[4].toDouble();
            const QString where =
                QStringLiteral("row %1..%2, link %3..%4, font %5 px").arg(v[0], v[1], v[2], v[3], v[4]);
            QVERIFY2(font >= 9, qPrintable(where));
            // The height is measured against the font actually in use and not against a fixed
            // number: a 10 px font needs a row of at least 14 px. Rows squeezed to less would cut
            // off or overlap their texts.
            QVERIFY2(bottom - top >= 1.4 * font, qPrintable(where));
            // The link, and so its highlight, stays on its own row.
            QVERIFY2(linkTop >= top - 0.5 && linkBottom <= bottom + 0.5, qPrintable(where));
            // Rows may touch but not overlap. The half pixel here and in the neighbouring checks
            // allows for layout at fractions of a pixel.
            QVERIFY2(top >= previousBottom - 0.5, qPrintable(where));
            previousBottom = bottom;
        }
        // After the loop this is the bottom of the last row, which has to lie within the list's
        // box; an item sticking out would be drawn beyond the border.
        QVERIFY(previousBottom <= outer.value(1).toDouble() + 0.5);
        // Drawn: the list's left border shows on the screen.
        const QStringList edge =
            evaluate(p,
                     QStringLiteral("(function (e) { var r = e.getBoundingClientRect();"
                                    " return [Math.floor(r.left) + 0.25, Math.floor((r.top + r.bottom) / 2),"
                                    " getComputedStyle(e).borderLeftColor].join('|'); })(%1)")
                         .arg(list))
                .toString()
                .split(QLatin1Char('|'));
        // The three parts are a point just inside the left edge, at x plus a quarter pixel, its y
        // at half the list's height, and the border's computed colour.
        QCOMPARE(edge.size(), 3);
        // Leaves digits and commas, so "rgb(170, 170, 170)" becomes 170,170,170 and can be split.
        // A colour given with an alpha value would have a fourth part, which is not used.
        const QStringList rgb =
            QString(edge[2]).remove(QRegularExpression(QStringLiteral("[^0-9,]"))).split(',');
        QVERIFY(rgb.size() >= 3);
        QVERIFY(waitForPixel(chart->webView(), QPointF(edge[0].toDouble(), edge[1].toDouble()),
                             QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt())));
        saveScreenshot(chart->webView(), QStringLiteral("menu-%1-open").arg(menu));
    }

    // A correct answer loaded with the page and one marked later: both are
    // checked in the Answer menu and coloured.
    void setBinAfterLoadAnswer_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QString>("others");
        QTest::newRow("colour") << true << "rgb(139, 0, 0)";
        QTest::newRow("grey") << false << "rgb(211, 211, 211)";
    }

    void setBinAfterLoadAnswer()
    {
        QFETCH(bool, colour);
        QFETCH(QString, others);
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        chart->setColor(colour);
        // loadAnswer() sets the first mark and setCorrectBin() adds to it: A must still be marked
        // after B is. The votes go between the two so that one mark is there before the bars get
        // their data and one comes after.
        chart->loadAnswer({"A"});
        update(chart.get(), sample(), 20);
        chart->setCorrectBin("B");
        const QString fills =
            "d3.selectAll('rect.bin')[0].map(function (r) { return getComputedStyle(r).fill; })"
            ".join(';')";
        const QString green = "rgb(50, 205, 50)";
        // In the order A to E: the two marked bars are green and the three others take the colour
        // for unmarked bars beside a marked one, which depends on the colour mode.
        const QString expected = QStringList({green, green, others, others, others}).join(';');
        QVERIFY2(waitUntil(page(chart.get()), fills + " === '" + expected + "'"),
                 qPrintable(text(chart.get(), fills)));
        QCOMPARE(evaluate(page(chart.get()),
                          "$('#Answer li.checkmark').map(function () { return this.id; }).get()")
                     .toStringList(),
                 QStringList({"A", "B"}));
        // Each marked item also has its link set in line with the check sign; two are expected,
        // one per marked answer.
        QCOMPARE(evaluate(page(chart.get()), "$('#Answer li.checkmark > a.inlining').length").toInt(), 2);

        chart->unsetCorrectBin("A");
        QVERIFY(waitUntil(page(chart.get()), "$('#Answer li.checkmark').length === 1 && "
                                             "$('#Answer #B').hasClass('checkmark')"));
        // A goes to the colour of the other bars and not back to the one used when nothing is
        // marked, because B still is.
        QVERIFY(waitUntil(page(chart.get()), computedFill(bar("A")) + " === '" + others + "'"));
    }

    // Gestures on the page and the signals they raise.
    void gestures_data()
    {
        QTest::addColumn<QString>("gesture");
        // The signal is kept as the text made by SIGNAL(), since rows with different signals, with
        // and without an argument, have to share one column. A null argument means that the row
        // checks the count alone.
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariant>("argument");
        const QString click = "document.getElementById('%1').click()";
        // The bars and axis labels are SVG elements, which have no click() method as HTML elements
        // do, so the script sends a mouse event itself. It bubbles, as a real click does.
        QTest::newRow("bar B") << "d3.selectAll('rect.bin').filter(function (d) { return d.key === 'B'; })"
                                  ".node().dispatchEvent(new MouseEvent('click', { bubbles: true }))"
                               << QByteArray(SIGNAL(correctAnswerSignal(QString))) << QVariant("B");
        QTest::newRow("axis label D")
            << "d3.selectAll('text.xAxis').filter(function (d) { return d.key === 'D'; })"
               ".node().dispatchEvent(new MouseEvent('click', { bubbles: true }))"
            << QByteArray(SIGNAL(correctAnswerSignal(QString))) << QVariant("D");
        QTest::newRow("Answer C") << click.arg("C") << QByteArray(SIGNAL(correctAnswerSignal(QString)))
                                  << QVariant("C");
        QTest::newRow("[None]") << click.arg("None") << QByteArray(SIGNAL(clearAnswersSignal()))
                                << QVariant();
        QTest::newRow("Compare") << "document.querySelector('#compare > a').click()"
                                 << QByteArray(SIGNAL(compareClickedSignal())) << QVariant();
        QTest::newRow("Type vertical")
            << click.arg("Vertical") << QByteArray(SIGNAL(verticalChartSignal())) << QVariant();
        QTest::newRow("Type horizontal")
            << click.arg("Horizontal") << QByteArray(SIGNAL(horizontalChartSignal())) << QVariant();
        QTest::newRow("Demographics 2") << click.arg("demographics2")
                                        << QByteArray(SIGNAL(demographicsClickedSignal(int))) << QVariant(2);
        // The event is aimed at the middle of the plot's pane, as a zooming wheel uses the
        // pointer's position. One turn of this size must raise the signal once, not once per step
        // of the zoom.
        QTest::newRow("wheel on the plot")
            << "(function () { var pane = document.querySelector('rect.pane');"
               " var r = pane.getBoundingClientRect();"
               " pane.dispatchEvent(new WheelEvent('wheel', { deltaY: -300, clientX: r.left + r.width / 2,"
               "   clientY: r.top + r.height / 2, bubbles: true, cancelable: true })); })()"
            << QByteArray(SIGNAL(scrollDownSignal())) << QVariant();
    }

    void gestures()
    {
        QFETCH(QString, gesture);
        QFETCH(QByteArray, signal);
        QFETCH(QVariant, argument);
        // Three questions give the page a Demographics menu in which number 2 exists and is
        // neither the first nor the last, so an index that is off by one would show.
        DemographicsFixture::select(*demographics,
                                    DemographicsFixture::questions({"Year", "Major", "Campus"}));
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        update(chart.get(), sample(), 20);
        QVERIFY(waitUntil(page(chart.get()), "document.querySelectorAll('rect.bin').length === 5"));
        QSignalSpy spy(chart.get(), signal.constData());
        // A signal looked up by its text is checked at run time only. A misspelt or changed
        // signature gives an invalid spy, which would otherwise look like a gesture that raised
        // nothing.
        QVERIFY(spy.isValid());
        evaluate(page(chart.get()), gesture);
        QVERIFY(sentinel(chart.get()));
        // Counted after the sentinel, so a gesture that raises its signal twice fails here as well
        // as one that raises none.
        QCOMPARE(spy.count(), 1);
        if (argument.isValid())
            QCOMPARE(spy.at(0).at(0), argument);
        // A choice in the Type menu also moves the check sign. The data tag ends in the lower-case
        // kind, while the item's id in the page starts with a capital, hence the translation.
        if (QByteArray(QTest::currentDataTag()).startsWith("Type")) {
            const QString kind =
                QString(QTest::currentDataTag()).endsWith("vertical") ? "Vertical" : "Horizontal";
            QVERIFY(waitUntil(page(chart.get()), "$('#Type li.checkmark').length === 1 && $('#Type #" + kind +
                                                     "').hasClass('checkmark')"));
        }
    }

    // Page calls with numbers as text: zoom scale steps, drag deltas and the
    // integer callbacks, each followed by a marker to tell "nothing" apart.
    void pageNumbers()
    {
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        // The signals are written into one list in the order they arrive. Separate spies would
        // give the counts but not which call caused which signal.
        QStringList events;
        connect(chart.get(), &ChartWebKit::scrollDownSignal, this, [&] { events << "down"; });
        connect(chart.get(), &ChartWebKit::scrollUpSignal, this, [&] { events << "up"; });
        connect(chart.get(), &ChartWebKit::dragScrollDownSignal, this,
                [&](int n) { events << QString("drag+%1").arg(n); });
        connect(chart.get(), &ChartWebKit::dragScrollUpSignal, this,
                [&](int n) { events << QString("drag-%1").arg(n); });
        connect(chart.get(), &ChartWebKit::precisionClickedSignal, this,
                [&](int n) { events << QString("p%1").arg(n); });
        connect(chart.get(), &ChartWebKit::demographicsClickedSignal, this,
                [&](int n) { events << QString("d%1").arg(n); });
        connect(chart.get(), &ChartWebKit::dragStopScrollSignal, this, [&] { events << "|"; });
        evaluate(page(chart.get()), "[1.05, 1.2, 1.4, 1.5, 1.4, 1.0, 'x'].forEach(function (s) {"
                                    " callback.callbackScrollEvent(s); callback.callbackStopDragScroll(); });"
                                    "['3', '-2', '0', 'x'].forEach(function (s) {"
                                    " callback.callbackDragScroll(s); callback.callbackStopDragScroll(); });"
                                    "callback.callbackPrecision('x'); callback.callbackPrecision(4);"
                                    "callback.callbackDemographics('two'); callback.callbackDemographics(3);"
                                    "callback.callbackStopDragScroll();");
        // Seven scale values, four drags and one closing call make twelve markers. When the last
        // has arrived, everything sent before it has too.
        WEBVIEW_TRY_COMPARE(events.count("|"), 12, 20000);
        // The scales read: 1.05 is too small a step and sends nothing, 1.2 sends down, 1.4
        // nothing, 1.5 down, then 1.4 and 1.0 send up, and "x" nothing. A drag of -2 raises the up
        // signal with the positive number 2, while 0 and "x" raise none. The integer callbacks do
        // pass on a text that is no number, as 0.
        QCOMPARE(events.join(' '), QString("| down | | down | up | up | | "
                                           "drag+3 | drag-2 | | | p0 p4 d0 d3 |"));
    }

    // Split by a demographic question: groups for the captions in use, votes
    // counted per group, legend rows, silent bars; horizontal stays plain.
    void demographicSplit()
    {
        // Five captions, of which the fourth is a blank and the fifth is empty. Neither makes a
        // group, so three remain, and an answer D belongs to none.
        const DemographicsQuestion year =
            DemographicsFixture::question("seed-year", "Year", {"First", "Second", "Third", " ", ""});
        DemographicsFixture::select(*demographics, {year});
        // Demographic answers: B0000001 and B0000002 are group B, A... group A,
        // C... group C; D0000001 answered D, which has no caption.
        DemographicsFixture::answer(*demographics, year,
                                    {{"A0000001", "A"},
                                     {"A0000002", "A"},
                                     {"A0000003", " A "},
                                     {"B0000001", "B"},
                                     {"B0000002", "B"},
                                     {"C0000001", "C"},
                                     {"D0000001", "D"}});
        // Votes to the question polled.
        std::vector<std::unique_ptr<RichQClickerAnswer>> records;
        // The map holds plain pointers while the records vector owns the objects. They are
        // allocated one by one, so their addresses stay valid as the vector grows, and the vector
        // has to live as long as the map is used.
        QMap<QString, RichQClickerAnswer *> answers;
        const QList<QPair<QString, QString>> votes = {
            {"A0000001", "A"}, {"A0000002", "A"},  {"A0000003", "B"}, {"B0000001", "C"},
            {"B0000002", "A"}, {"C0000001", " A"}, {"D0000001", "B"}, {"F0000001", "E"}};
        Counts counts = {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}};
        for (const auto &vote : votes) {
            records.push_back(
                std::make_unique<RichQClickerAnswer>(vote.first, vote.second, vote.second.trimmed(), 0));
            answers.insert(vote.first, records.back().get());
            // Counted by the trimmed text, so " A" is a vote for A. The result is A 4, B 2, C 1, D
            // 0 and E 1, eight in all, including the votes of people who belong to no group.
            counts[vote.second.trimmed()] += 1;
        }
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        QWebEnginePage *p = page(chart.get());
        ScriptRecorder recorder(chart.get());
        // The last number selects the question to split by, counted from 1; 0 switches the split
        // off, as used further down.
        chart->updateValuesAfterApplyDemographics(counts, {}, {}, votes.size(), 0, 5, 1, MC, false, 1,
                                                  answers);
        QCOMPARE(recorder.scripts.size(), 4);
        QVERIFY(recorder.scripts.at(2).startsWith("updateDataAfterApplyDemographics("));
        QVERIFY(recorder.scripts.at(2).endsWith(",1)"));

        // Three groups with five answers each make 15 segments; those without votes are there too,
        // with no height. First has A 2 and B 1, Second A 1 and C 1, Third A 1. The votes of
        // D0000001, whose caption is empty, and F0000001, who gave no demographic answer, appear
        // in no segment.
        QVERIFY(waitUntil(p, "document.querySelectorAll('rect.segment').length === 15"));
        QCOMPARE(evaluate(p, "demographicsChartData.map(function (g) { return g.groupLabel + ':' +"
                             " g.values.map(function (v) { return v.key + v.y; }).join(''); }).join(' ')")
                     .toString(),
                 QString("First:A2B1C0D0E0 Second:A1B0C1D0E0 Third:A1B0C0D0E0"));
        // Legend: three swatches in two rows.
        QCOMPARE(evaluate(p, "d3.set(d3.selectAll('rect.swatch')[0].map(function (r) {"
                             " return r.getAttribute('y'); })).size()")
                     .toInt(),
                 2);
        QCOMPARE(evaluate(p, "d3.selectAll('text.legendLabel')[0].map(function (t) { return t.textContent; })"
                             ".join(',')")
                     .toString(),
                 QString("First,Second,Third"));
        // Counts on segments that have votes only.
        QCOMPARE(evaluate(p,
                          "d3.selectAll('text.segmentCount')[0].map(function (t) { return t.textContent; })"
                          ".join(',')")
                     .toString(),
                 QString("2,1,1,1,1"));
        saveScreenshot(chart->webView(), "demographic-split");

        // Bars are silent while the split is on; the Answer menu is not.
        QSignalSpy correct(chart.get(), SIGNAL(correctAnswerSignal(QString)));
        evaluate(p, QStringLiteral("%1.dispatchEvent(new MouseEvent('click', { bubbles: true }));"
                                   "document.getElementById('C').click();")
                        .arg(bar("B")));
        // Both clicks are sent in one script, the bar first. With the single signal carrying C,
        // the silence of the bar is shown in the same run in which the menu is seen to work.
        QVERIFY(sentinel(chart.get()));
        QCOMPARE(correct.count(), 1);
        QCOMPARE(correct.at(0).at(0).toString(), QString("C"));

        // Horizontal: plain bars, no segments.
        chart->reInitHorizontal();
        chart->updateValuesAfterApplyDemographics(counts, {}, {}, votes.size(), 0, 5, 1, MC, false, 1,
                                                  answers);
        // A holds 4 of the 8 votes: half the plot's 432 units.
        QVERIFY(waitUntil(
            p, "chartKind === 'Horizontal' && document.querySelectorAll('rect.bin').length === 5 && +" +
                   bar("A") + ".getAttribute('width') === 216"));
        QCOMPARE(evaluate(p, "document.querySelectorAll('rect.segment, rect.swatch').length").toInt(), 0);
        saveScreenshot(chart->webView(), "demographic-split-horizontal");

        // Vertical again and the split switched off: segments and legend go.
        chart->reInitVertical();
        // The return to the split is waited for before it is switched off, so that the zero
        // segments checked afterwards are the result of the removal and not of a drawing that had
        // not started yet.
        chart->updateValuesAfterApplyDemographics(counts, {}, {}, votes.size(), 0, 5, 1, MC, false, 1,
                                                  answers);
        QVERIFY(waitUntil(p, "document.querySelectorAll('rect.segment').length === 15"));
        chart->updateValuesAfterApplyDemographics(counts, {}, {}, votes.size(), 0, 5, 1, MC, false, 0,
                                                  answers);
        QVERIFY(waitUntil(p, "document.querySelectorAll('rect.segment, rect.swatch').length === 0"));

        // A plain update equal to the one before a split is still sent after it.
        update(chart.get(), counts, votes.size());
        chart->updateValuesAfterApplyDemographics(counts, {}, {}, votes.size(), 0, 5, 1, MC, false, 1,
                                                  answers);
        recorder.clear();
        update(chart.get(), counts, votes.size());
        QVERIFY2(recorder.scripts.filter(QRegularExpression("^updateData\\(")).size() == 1,
                 qPrintable(recorder.scripts.join('\n')));
    }

    // Texts from outside reach the page as text: no element, no call back.
    void hostileText_data()
    {
        QTest::addColumn<QString>("hostile");
        // Would close the label's element and add an image whose failed load calls back into the
        // program. If the text were taken as markup, an img element and a compareClickedSignal
        // would give it away. The quotes and backslashes at the end test the script literal.
        QTest::newRow("markup and quotes")
            << QString("\"</text><img src=x onerror=callback.callbackCompare()>\\\"\\\\");
        // A raw line break ends a script's string literal, and U+2028 and U+2029 did the same in
        // older versions of the language. The %1%2 would be filled in by a later QString::arg() if
        // the text were put into a pattern too early.
        QTest::newRow("line breaks and arg markers")
            << QString("a\nb") + QChar(0x2028) + "c" + QChar(0x2029) + "%1%2</script>'";
    }

    void hostileText()
    {
        QFETCH(QString, hostile);
        // The same text is used in each place where outside text enters the page: as a demographic
        // caption here, and below as an answer's key, as a loaded answer and as a marked one.
        const DemographicsQuestion q =
            DemographicsFixture::question("seed-h", "Group", {hostile, "Other", "", "", ""});
        DemographicsFixture::select(*demographics, {q});
        DemographicsFixture::answer(*demographics, q, {{"A0000001", "A"}});
        // Its address goes into the answers map below. It is declared before the chart and so
        // outlives it.
        RichQClickerAnswer record("A0000001", "A", "A", 0);
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        QWebEnginePage *p = page(chart.get());
        QSignalSpy compare(chart.get(), &ChartWebKit::compareClickedSignal);

        update(chart.get(), {{hostile, 7}, {"B", 1}}, 8);
        const QString keyText =
            "d3.selectAll('text.xAxis')[0].map(function (t) { return t.textContent; }).sort()";
        QVERIFY(waitUntil(p, keyText + ".length === 2"));
        QStringList keys({hostile, "B"});
        // Both sides are sorted, the page's list by the script and this one here, and both orders
        // go by UTF-16 code units. The test therefore does not depend on the order in which the
        // bars are drawn.
        keys.sort();
        QCOMPARE(evaluate(p, keyText).toStringList(), keys);
        chart->loadAnswer({hostile});
        chart->setCorrectBin(hostile);
        QVERIFY(waitUntil(p, "answers.has(" + ChartWebKit::jsString(hostile) + ")"));

        chart->updateValuesAfterApplyDemographics({{"A", 1}, {"B", 0}}, {}, {}, 1, 0, 2, 1, MC, false, 1,
                                                  {{"A0000001", &record}});
        // Two captions are in use, so two legend rows are expected, although nobody chose "Other":
        // the legend goes by the captions and not by the votes. The hostile caption is the first
        // of them.
        QVERIFY(waitUntil(p, "document.querySelectorAll('text.legendLabel').length === 2"));
        QCOMPARE(text(chart.get(), "document.querySelector('text.legendLabel').textContent"), hostile);
        QCOMPARE(evaluate(p, "document.querySelectorAll('img').length").toInt(), 0);
        // An image would report its error later than the script that made it, through the same
        // channel. The wait lets calls sent before it arrive, so the count of zero is not just a
        // matter of looking too early.
        QVERIFY(sentinel(chart.get()));
        QCOMPARE(compare.count(), 0);
    }

    // Lone surrogates cannot break a script: the update still arrives.
    void loneSurrogate()
    {
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        // A high surrogate followed by "y" and a low one at the end: neither has its partner, so
        // the text is not valid UTF-16 and cannot be converted to UTF-8 as it stands.
        const QString lone = QString("x") + QChar(0xD800) + "y" + QChar(0xDC00);
        // B's 3 of 5 votes make 60%, a value that is on the page only if the whole update was run.
        // It is read from the ordinary key because the other one may come back changed.
        update(chart.get(), {{lone, 2}, {"B", 3}}, 5);
        QVERIFY(waitUntil(page(chart.get()),
                          "document.querySelectorAll('text.xAxis').length === 2 &&"
                          " d3.selectAll('text.perc').filter(function (d) { return d.key === 'B'; })"
                          ".text() === '60%'"));
        const QString shown = text(chart.get(), "d3.selectAll('text.xAxis').filter(function (d) {"
                                                " return d.key !== 'B'; }).text()");
        // Only the ordinary letters are checked. What the surrogates turn into on the way is left
        // open.
        QVERIFY(shown.startsWith('x'));
        QVERIFY(shown.contains('y'));
    }

    // The chart profile: a local chart page cannot read a file URL.
    void noLocalFiles()
    {
        QFile secret(dir->path() + "/secret.txt");
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        // Closed before the page tries to read it, so the content is on disk and a successful read
        // would really return it.
        secret.close();
        auto chart = makeChart();
        QVERIFY(showMultipleChoice(chart.get()));
        const QString url = QUrl::fromLocalFile(secret.fileName()).toString();
        // The variable is undefined until the request has ended, one way or the other. A refusal
        // can come as an exception from open() or send() or later as an error event, and both are
        // written down as "refused"; a read would show the content.
        evaluate(page(chart.get()),
                 QStringLiteral("window.fileRead = undefined; try { var x = new XMLHttpRequest();"
                                " x.open('GET', %1); x.onload = function () { window.fileRead = 'read:' + "
                                "x.responseText; };"
                                " x.onerror = function () { window.fileRead = 'refused'; }; x.send(); }"
                                " catch (e) { window.fileRead = 'refused'; }")
                     .arg(ChartWebKit::jsString(url)));
        QVERIFY(waitUntil(page(chart.get()), "window.fileRead !== undefined"));
        QCOMPARE(text(chart.get(), "window.fileRead"), QString("refused"));
        // Tried a second time with fetch(), which is a separate way to ask for a URL and reports
        // its refusal through a rejected promise.
        evaluate(
            page(chart.get()),
            QStringLiteral("window.fetched = undefined; fetch(%1).then(function (r) { return r.text(); })"
                           ".then(function (t) { window.fetched = 'read:' + t; },"
                           " function () { window.fetched = 'refused'; });")
                .arg(ChartWebKit::jsString(url)));
        QVERIFY(waitUntil(page(chart.get()), "window.fetched !== undefined"));
        QCOMPARE(text(chart.get(), "window.fetched"), QString("refused"));

        // Nor a remote one: the request never reaches the server.
        QTcpServer server;
        // Listens on this machine with a free port chosen by the system, so the test needs no
        // network and does not collide with other programs.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        evaluate(page(chart.get()),
                 QStringLiteral(
                     "window.remote = undefined; fetch('http://127.0.0.1:%1/').then("
                     "function () { window.remote = 'read'; }, function () { window.remote = 'refused'; });")
                     .arg(server.serverPort()));
        QVERIFY(waitUntil(page(chart.get()), "window.remote !== undefined"));
        QCOMPARE(text(chart.get(), "window.remote"), QString("refused"));
        // The refusal seen by the page is not enough: a browser also reports a failure when the
        // server was reached but its answer may not be read by another origin. No waiting
        // connection means that the request was stopped before it left.
        QVERIFY(!server.hasPendingConnections());
    }
};

WEBVIEW_TEST_MAIN(TestChartWebKit)

#include "tst_chartwebkit.moc"
