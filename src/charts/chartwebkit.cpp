/*
 * Hosts one chart page in a web view and turns vote data into JavaScript calls on it. A page is
 * chosen by resetChart or resetSppChart, which clears pageLoaded; runScript then queues calls
 * until the load result reaches readySignalEmitter, which flushes the queue and emits readySignal.
 * Vote counts pass through buildItems as JSON, and updateValues sends them only when they differ
 * from the last ones sent, so code that clears the drawing has to call forgetUpdateScripts too. In
 * the other direction, the callback methods turn clicks and scrolling in the page into Qt signals.
 */
#include "charts/chartwebkit.h"

#include "charts/chartcallback.h"
#include "charts/chartpageview.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/richqclickeranswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Must match the comment in barchartMC.html exactly, case included; buildBarchartMCHtml puts the
// demographics menu in its place.
const QString demographicsMarker = QStringLiteral("<!-- demographics -->");
// The position in this list is the index for both votes and demographic groups in buildGroups: A
// is 0, E is 4.
const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E")};

// JSON text of a value. U+2028 and U+2029 are escaped as well, so the text is
// a valid JavaScript literal for every engine.
QString jsonText(const QJsonArray &array)
{
    QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    text.replace(QChar(0x2028), QLatin1String("\\u2028"));
    text.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return text;
}

QJsonObject barItem(const QString &key, int value)
{
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

} // namespace

// QJsonDocument takes only arrays and objects, so the text is wrapped in a one-element array and
// the brackets are cut off again. The text a"b becomes ["a\"b"] and then "a\"b", with its quotes,
// ready to stand as a script argument.
QString ChartWebKit::jsString(const QString &text)
{
    const QString array = jsonText(QJsonArray{text});
    return array.mid(1, array.size() - 2);
}

ChartWebKit::ChartWebKit(BallotixSettings *settings, IDemographicsSettings *demographics, bool sppChart,
                         int sppQuestionIndex, QWidget *parent)
    : QWidget(parent), settings(settings), demographics(demographics), sppChart(sppChart),
      sppQuestionIndex(sppQuestionIndex)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChartWebKit"));
    resize(400, 300);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setWindowTitle(tr("Form"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without the module the window says so; every call into the page is
    // then dropped, and polling goes on without the chart.
    if (IChartViewFactory *factory = chartViewFactory()) {
        // The page may report a load at any time after this, so the lambda goes through
        // readySignalEmitter, the one place that releases queued scripts on a successful load.
        view.reset(factory->createView(this, new ChartCallback(this, this),
                                       [this](bool ok) { readySignalEmitter(ok); }));
        layout->addWidget(view->widget());
    } else {
        auto *missing = new QLabel(tr("The chart is not available."), this);
        missing->setObjectName(QStringLiteral("chartNotAvailable"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        layout->addWidget(missing);
    }
    // Single shot, because each timeout decides for itself whether another wait is needed. Only
    // the numbered self-paced pages are watched by it.
    loadCheck = new QTimer(this);
    loadCheck->setSingleShot(true);
    connect(loadCheck, &QTimer::timeout, this, &ChartWebKit::handleCheckWebEngineViewLoadStatus);

    // A self-paced chart starts without a page; its first one is loaded by resetSppChart.
    if (!sppChart)
        loadUrl(QUrl(QStringLiteral("qrc:/html/barchartEmpty.html")));
}

ChartWebKit::~ChartWebKit()
{
    // The view and its page go before the call-back object they reach.
    view.reset();
}

QWidget *ChartWebKit::webView() const
{
    // Null when the chart module could not be loaded.
    return view ? view->widget() : nullptr;
}

// ---- Page choice ----

bool ChartWebKit::buildBarchartMCHtml(QString *html)
{
    // A missing demographics source counts as having no questions.
    const QList<DemographicsQuestion> questions =
        demographics ? demographics->getAllQuestions() : QList<DemographicsQuestion>();

    QFile resource(QStringLiteral(":/html/barchartMC.html"));
    if (!resource.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString text = QString::fromUtf8(resource.readAll());

    // Without questions the marker stays in the text as an HTML comment, and the page simply has
    // no demographics menu.
    if (!questions.isEmpty()) {
        QString fragment = QStringLiteral("<li id=\"Demographics\">") +
                           QStringLiteral("\n<a href=\"#\">Demographics</a>") + QStringLiteral("\n<ul>") +
                           QStringLiteral("\n<li id=\"demographicsNone\" onclick=\"demographicsClicked(0);\" "
                                          "><a href=\"#\">None</a></li>");
        // Entries are numbered from 1 because 0 is "None". The same number returns through
        // callbackDemographics, and buildGroups subtracts 1 to find the question. Titles are
        // escaped so that characters such as < show as text, and both values go into one arg()
        // call so that a "%1" inside a title stays as it is.
        for (int n = 1; n <= questions.size(); ++n) {
            fragment += QStringLiteral("\n<li id=\"demographics%1\" onclick=\"demographicsClicked(%1);\" "
                                       "><a href=\"#\">%2</a></li>")
                            .arg(QString::number(n), questions.at(n - 1).title.toHtmlEscaped());
        }
        fragment += QStringLiteral("\n</ul>") + QStringLiteral("\n</li>");
        text.replace(demographicsMarker, fragment, Qt::CaseSensitive);
    }
    *html = text;
    return true;
}

bool ChartWebKit::generateBarchartMCHtml(QString path)
{
    QString text;
    // The text is built before the file is opened, so an unreadable resource leaves an existing
    // file untouched.
    return buildBarchartMCHtml(&text) && writeBarchartMCHtml(path, text);
}

bool ChartWebKit::writeBarchartMCHtml(const QString &path, const QString &text)
{
    BXDEBUG << "filename=" << path;
    BXDEBUG << "htmlBody=" << text;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush counts as failure, which makes resetChart fall back to the
    // built-in page.
    return file.write(bytes) == bytes.size() && file.flush();
}

// Chooses the page for the vote mode and starts loading it. The call returns before the page is
// ready, so scripts sent right after it wait in pendingScripts until the load is reported.
void ChartWebKit::resetChart(const VoteMode &mode, const bool &listResults)
{
    BXDEBUG << "ResetChart Web Frame";
    const QString coursePath = settings ? settings->getCurrentCoursePath() : QString();
    // Without a course the folder would resolve against the file-system root.
    const bool haveCourse = !coursePath.isEmpty();
    // The folder must exist before writeBarchartMCHtml opens its file, since QFile does not create
    // folders.
    if (haveCourse)
        QDir().mkpath(coursePath + QLatin1Char('/') + htmlFolderName);

    switch (mode) {
    case IVoteConstants::MC: {
        const QString path =
            coursePath + QLatin1Char('/') + htmlFolderName + QStringLiteral("/barchartMC.html");
        QString text;
        if (haveCourse && buildBarchartMCHtml(&text) && writeBarchartMCHtml(path, text)) {
            // Shown from memory under the resources' base: the page's origin
            // stays that of the built-in pages, not of the course folder.
            pageLoaded = false;
            // setHtml bypasses loadUrl, which is why pageLoaded has to be cleared by hand in this
            // branch.
            if (view)
                view->setHtml(text, QUrl(QStringLiteral("qrc:/html/")));
        } else {
            BXDEBUG << "Failed to generate barchartMC.html";
            // The built-in page still holds the bare marker, so this fallback shows the chart
            // without the demographics menu.
            loadUrl(QUrl(QStringLiteral("qrc:/html/barchartMC.html")));
        }
        break;
    }
    case IVoteConstants::NU:
        // Numeric answers have two pages: bars for the single values when results are listed,
        // otherwise the histogram.
        if (listResults) {
            BXDEBUG << "going to load barchart NU";
            loadUrl(QUrl(QStringLiteral("qrc:/html/barchartNU.html")));
        } else {
            BXDEBUG << "going to load histogram";
            loadUrl(QUrl(QStringLiteral("qrc:/html/histogram.html")));
        }
        break;
    case IVoteConstants::AN:
    case IVoteConstants::LA:
        loadUrl(QUrl(QStringLiteral("qrc:/html/barchartAN.html")));
        break;
    case IVoteConstants::AN_QUIZ:
        resetSppChart(mode, listResults);
        break;
    default:
        // An unknown mode loads nothing and leaves the present page in place.
        BXDEBUG << "Unhandled voteMode" << static_cast<int>(mode);
        break;
    }
}

void ChartWebKit::resetSppChart(const VoteMode &mode, const bool &listResults)
{
    Q_UNUSED(mode)
    Q_UNUSED(listResults)
    BXDEBUG << "ResetSppChart Web Frame";
    // The index becomes part of a resource name, barchartAN1.html to barchartAN99.html; outside
    // that range the present page stays and the load check is not started.
    if (sppQuestionIndex < 1 || sppQuestionIndex > 99)
        return;
    pageLoaded = false;
    // Every new page gets its own retry, whatever happened to the page before it.
    loadRetries = 0;
    BXDEBUG << QStringLiteral("resetSppChart() Web Frame load(QUrl(%1))").arg(sppQuestionIndex);
    loadUrl(QUrl(QStringLiteral("qrc:/html/barchartAN%1.html").arg(sppQuestionIndex)));
    // The self-paced run waits for every page: one that never loads must
    // not hold it up.
    if (loadCheckMs > 0)
        loadCheck->start(loadCheckMs);
}

// Sets how long a self-paced page may take to load. Zero or less turns the check off: -5 is stored
// as 0 and stops a running timer. A positive value restarts the wait at once if a self-paced page
// is still loading, and otherwise applies from the next resetSppChart.
void ChartWebKit::setLoadCheckInterval(int ms)
{
    loadCheckMs = qMax(0, ms);
    if (loadCheckMs == 0)
        loadCheck->stop();
    else if (sppChart && !pageLoaded)
        loadCheck->start(loadCheckMs);
}

void ChartWebKit::loadUrl(const QUrl &url)
{
    // Loaded means the page asked for now, not the one it replaces.
    pageLoaded = false;
    if (view)
        view->loadPage(url);
}

// ---- Calls into the page ----

void ChartWebKit::runScript(const QString &script)
{
    // The hook sees each script when it is requested, even one that is then queued or dropped for
    // want of a view.
    if (scriptHook)
        scriptHook(script);
    if (!view)
        return;
    // A page still loading has not defined the functions the scripts call.
    if (!pageLoaded) {
        // Order matters, as a later script may rely on an earlier one such as init(); pageReady
        // runs them in the order they were added.
        pendingScripts.append(script);
        return;
    }
    view->runJavaScript(script);
}

// Marks the page as loaded and runs what was queued. Also called by the load check when it gives
// up waiting, so that scripts do not pile up behind a page that never reports.
void ChartWebKit::pageReady()
{
    pageLoaded = true;
    // The queue is emptied before its scripts run, so none of them can be sent a second time by a
    // later load.
    const QStringList scripts = std::exchange(pendingScripts, QStringList());
    for (const QString &script : scripts) {
        if (view)
            view->runJavaScript(script);
    }
}

// Empties the remembered texts. An empty string never equals a built script, so the next
// updateValues sends all three calls even if the votes have not changed.
void ChartWebKit::forgetUpdateScripts()
{
    lastTotalVotesScript.clear();
    lastCurrentIndexScript.clear();
    lastDataScript.clear();
}

void ChartWebKit::init()
{
    forgetUpdateScripts();
    runScript(QStringLiteral("init()"));
}

void ChartWebKit::loadAnswer(const QStringList &keys)
{
    // One call per key, in list order; an empty list sends nothing.
    for (const QString &key : keys)
        runScript(QStringLiteral("loadAnswer(%1)").arg(jsString(key)));
}

void ChartWebKit::loadPrecision(unsigned n)
{
    // The number travels as a string literal: 2 is sent as loadPrecision("2").
    runScript(QStringLiteral("loadPrecision(%1)").arg(jsString(QString::number(n))));
}

void ChartWebKit::loadDemographicsQuestion(QString menuId)
{
    runScript(QStringLiteral("loadDemographicsQuestion(%1)").arg(jsString(menuId)));
}

void ChartWebKit::setColor(const bool &color)
{
    runScript(QStringLiteral("setColor(%1)").arg(color ? 1 : 0));
}

void ChartWebKit::setCorrectBin(const QString &key)
{
    BXDEBUG << "setCorrect Bin webkit" << key;
    runScript(QStringLiteral("setBin(%1)").arg(jsString(key)));
}

void ChartWebKit::unsetCorrectBin(const QString &key)
{
    BXDEBUG << "unsetCorrect Bin webkit" << key;
    runScript(QStringLiteral("unsetBin(%1)").arg(jsString(key)));
}

void ChartWebKit::setScrollDirection(QString direction)
{
    runScript(QStringLiteral("setScrollDirection(%1)").arg(jsString(direction)));
}

void ChartWebKit::setDemographicsGroupColors()
{
    runScript(QStringLiteral("setDemographicsGroupColors()"));
}

void ChartWebKit::enableDemographics()
{
    runScript(QStringLiteral("enableDemographics()"));
}

void ChartWebKit::disableDemographics()
{
    runScript(QStringLiteral("disableDemographics()"));
}

void ChartWebKit::reInitVertical()
{
    BXDEBUG << "set vertical chart";
    // Without this, unchanged votes would look already sent to updateValues and would not be sent
    // again after clear(). The other two layout changes do the same.
    forgetUpdateScripts();
    runScript(QStringLiteral("clear()"));
    runScript(QStringLiteral("initVertical()"));
}

void ChartWebKit::reInitHorizontal()
{
    BXDEBUG << "set horizontal chart";
    forgetUpdateScripts();
    runScript(QStringLiteral("clear()"));
    runScript(QStringLiteral("initHorizontal()"));
}

void ChartWebKit::reInitHistogramHorizontal()
{
    BXDEBUG << "set histogram chart";
    // clear() has to come before the new layout is set up, and the queue keeps that order even
    // while the page is loading.
    forgetUpdateScripts();
    runScript(QStringLiteral("clear()"));
    runScript(QStringLiteral("initHistogram()"));
}

// Sends both calls every time, with no comparison against earlier ones. The updateData call here
// has a single argument, while the one in updateValues also carries the longest key length.
void ChartWebKit::updateHistogramData(const QString &json, unsigned totalVotes)
{
    runScript(QStringLiteral("updateTotalVotes(%1)").arg(totalVotes));
    // The histogram's object text holds numbers only and is made by the tally.
    runScript(QStringLiteral("updateData(%1)").arg(json));
}

// Makes the bar list from just one of the three inputs: numeric mode takes one of the two numeric
// lists, every other mode takes answerCounts. Counts of 3 for A and 1 for B give
// [{"key":"A","value":3},{"key":"B","value":1}]. An empty input gives [].
QString ChartWebKit::buildItems(const QMap<QString, int> &answerCounts,
                                const QMap<double, QPair<QString, int>> &numericByValue,
                                const QList<QPair<QString, int>> &numericByPopularity,
                                const VoteMode &mode) const
{
    QJsonArray items;
    if (mode != IVoteConstants::NU) {
        // QMap iterates in key order, so the bars come out sorted by answer text.
        for (auto it = answerCounts.cbegin(); it != answerCounts.cend(); ++it)
            items.append(barItem(it.key(), it.value()));
    } else if (settings && settings->isResultsNumSortByPopular()) {
        // The list keeps the order the caller gave it. Without settings the rows go by value
        // instead.
        for (const auto &pair : numericByPopularity)
            items.append(barItem(pair.first, pair.second));
    } else {
        for (auto it = numericByValue.cbegin(); it != numericByValue.cend(); ++it)
            items.append(barItem(it.value().first, it.value().second));
    }
    return jsonText(items);
}

void ChartWebKit::updateValues(const QMap<QString, int> &answerCounts,
                               const QMap<double, QPair<QString, int>> &numericByValue,
                               const QList<QPair<QString, int>> &numericByPopularity, unsigned totalVotes,
                               unsigned currentIndex, int binCount, int maxKeyLength, const VoteMode &mode,
                               bool demographicsOff)
{
    // With 12 votes, index 5 and 8 bins, the texts are updateTotalVotes(12) and
    // updateCurrentIndex("5", "8"). The whole script texts serve as the comparison key, so a
    // change in any argument is noticed.
    const QString totalVotesScript = QStringLiteral("updateTotalVotes(%1)").arg(totalVotes);
    const QString currentIndexScript =
        QStringLiteral("updateCurrentIndex(%1, %2)")
            .arg(jsString(QString::number(currentIndex)), jsString(QString::number(binCount)));
    // One arg() call: a text already inserted is never scanned for markers.
    const QString dataScript = QStringLiteral("updateData(%1,%2)")
                                   .arg(buildItems(answerCounts, numericByValue, numericByPopularity, mode),
                                        QString::number(maxKeyLength));

    BXDEBUG << "Total votes" << totalVotes << "current index" << currentIndex << "binsize" << binCount;
    // One difference sends all three, so the page never combines a new total with old bars or an
    // old position.
    if (totalVotesScript != lastTotalVotesScript || currentIndexScript != lastCurrentIndexScript ||
        dataScript != lastDataScript) {
        lastTotalVotesScript = totalVotesScript;
        lastCurrentIndexScript = currentIndexScript;
        lastDataScript = dataScript;
        BXDEBUG << QStringLiteral("totalVotes=%1").arg(totalVotesScript);
        BXDEBUG << QStringLiteral("currentIndexBinSize=%1").arg(currentIndexScript);
        BXDEBUG << QStringLiteral("data=%1").arg(dataScript);
        runScript(totalVotesScript);
        runScript(currentIndexScript);
        runScript(dataScript);
    }
    // demographicsOff is not part of the compared texts, so the menu state is sent on each
    // multiple-choice update, even when the votes are unchanged.
    if (mode == IVoteConstants::MC)
        runScript(demographicsOff ? QStringLiteral("disableDemographics()")
                                  : QStringLiteral("enableDemographics()"));
}

// Splits the votes on the polled question by the answers to demographic question
// whichDemographics, matching the two through the remote's ID. The result is [] for 0 ("None"),
// for a number beyond the list and without a demographics source.
QString ChartWebKit::buildGroups(int whichDemographics, const QMap<QString, RichQClickerAnswer *> &answers)
{
    QJsonArray groups;
    if (whichDemographics < 1 || !demographics)
        return jsonText(groups);
    const QList<DemographicsQuestion> questions = demographics->getAllQuestions();
    if (whichDemographics > questions.size())
        return jsonText(groups);
    const DemographicsQuestion &question = questions.at(whichDemographics - 1);

    // Remotes by their answer to the question polled, and by their
    // demographic answer; other answers are left out.
    QVector<QSet<QString>> byVote(letters.size());
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (!it.value())
            continue;
        // Only a single capital letter from A to E counts, apart from surrounding spaces: " B " is
        // index 1, while "b" or "AB" gives -1 and is skipped.
        const int letter = letters.indexOf(it.value()->getAnswer().trimmed());
        if (letter >= 0)
            byVote[letter].insert(it.key());
    }
    QVector<QStringList> byGroup(letters.size());
    for (const DemographicsResponse &response : demographics->getResponses(question.seedId)) {
        const int letter = letters.indexOf(response.vote.trimmed());
        if (letter >= 0)
            byGroup[letter].append(response.remoteId);
    }

    for (int group = 0; group < letters.size(); ++group) {
        // Groups with a blank caption are dropped, so a group's place in the result can differ
        // from its letter: with no caption for B, group C comes second.
        const QString caption = question.caption(group);
        if (caption.trimmed().isEmpty())
            continue;
        QJsonArray values;
        for (int vote = 0; vote < letters.size(); ++vote) {
            int y = 0;
            // Counts the group's remotes that voted for this letter. If the group holds r1, r2 and
            // r3 and letter A was chosen by r1 and r3, y is 2.
            for (const QString &remote : byGroup.at(group))
                y += byVote.at(vote).contains(remote) ? 1 : 0;
            // Zero counts are written too, so each group has all five letters in the same order.
            values.append(QJsonObject{{QStringLiteral("key"), letters.at(vote)}, {QStringLiteral("y"), y}});
        }
        groups.append(
            QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("groupLabel"), caption}});
    }
    return jsonText(groups);
}

void ChartWebKit::updateValuesAfterApplyDemographics(const QMap<QString, int> &answerCounts,
                                                     const QMap<double, QPair<QString, int>> &numericByValue,
                                                     const QList<QPair<QString, int>> &numericByPopularity,
                                                     unsigned totalVotes, unsigned currentIndex, int binCount,
                                                     int maxKeyLength, const VoteMode &mode,
                                                     bool demographicsOff, int whichDemographics,
                                                     QMap<QString, RichQClickerAnswer *> answers)
{
    // The page now shows the split: the next plain update must be sent even
    // when it equals the one before the split.
    forgetUpdateScripts();
    const QString groups = buildGroups(whichDemographics, answers);
    runScript(QStringLiteral("updateTotalVotes(%1)").arg(totalVotes));
    runScript(QStringLiteral("updateCurrentIndex(%1, %2)")
                  .arg(jsString(QString::number(currentIndex)), jsString(QString::number(binCount))));
    // Carries the plain bars as well as the groups; with whichDemographics 0 the groups are [] and
    // the bars alone hold the data. A single arg() call keeps a "%" inside a caption or answer
    // from being taken for a marker.
    runScript(QStringLiteral("updateDataAfterApplyDemographics(%1,%2,%3,%4)")
                  .arg(buildItems(answerCounts, numericByValue, numericByPopularity, mode),
                       QString::number(maxKeyLength), groups, QString::number(whichDemographics)));
    if (mode == IVoteConstants::MC)
        runScript(demographicsOff ? QStringLiteral("disableDemographics()")
                                  : QStringLiteral("enableDemographics()"));
}

// ---- Page loads ----

void ChartWebKit::readySignalEmitter(bool ok)
{
    if (ok) {
        BXDEBUG << "Page load succeeded";
        // Queued scripts go first, so whatever a receiver of readySignal sends comes after them. A
        // failed load emits no signal; for self-paced pages the load check then takes over.
        pageReady();
        emit readySignal();
    } else {
        BXDEBUG << "Page load failed";
        pageLoaded = false;
    }
}

// Runs when a self-paced page has had its time. The first timeout loads the page again and waits
// once more; the second loads it again but reports it ready without waiting. With a check of 3000
// ms, the run is therefore held up for about 6 seconds at most.
void ChartWebKit::handleCheckWebEngineViewLoadStatus()
{
    if (pageLoaded)
        return;
    if (view)
        view->stop();
    BXDEBUG << QStringLiteral("handleCheckWebEngineViewLoadStatus() Web Frame load(QUrl(%1)) again")
                   .arg(sppQuestionIndex);
    // Must come before pageReady below, because loadUrl clears pageLoaded and would undo it.
    loadUrl(QUrl(QStringLiteral("qrc:/html/barchartAN%1.html").arg(sppQuestionIndex)));
    // Read before the counter goes up: false at the first timeout, when loadRetries is 0, and true
    // at the second, when it is 1.
    const bool retriedBefore = loadRetries >= 1;
    ++loadRetries;
    if (retriedBefore) {
        pageReady();
        BXDEBUG << "Page load skipped";
        emit readySignal();
    } else {
        loadCheck->start(loadCheckMs);
    }
}

// ---- Calls from the page ----

void ChartWebKit::callbackEmptyCorrectAnswer()
{
    BXDEBUG << "Empty Correct answer clicked!";
    // Emitted without a key, so receivers get the signal's default argument instead of an answer.
    emit correctAnswerSignal();
}

void ChartWebKit::callbackCorrectAnswer(QString key, QString value)
{
    BXDEBUG << "letter:" << key << "(" << value << ")";
    emit correctAnswerSignal(key);
}

void ChartWebKit::callbackClearAnswers()
{
    BXDEBUG << "clear answers";
    emit clearAnswersSignal();
}

void ChartWebKit::callbackCompare()
{
    BXDEBUG << "Compare Clicked!";
    emit compareClickedSignal();
}

void ChartWebKit::callbackVertical()
{
    BXDEBUG << "Vertical Chart";
    emit verticalChartSignal();
}

void ChartWebKit::callbackHorizontal()
{
    BXDEBUG << "Horizontal Chart";
    emit horizontalChartSignal();
}

void ChartWebKit::callbackHistogram()
{
    BXDEBUG << "Histogram Chart";
    emit histogramChartSignal();
}

// Turns a growing or shrinking scale value into single scroll steps. With a reference of 100, a
// value of 105 does nothing, 115 scrolls down and 90 scrolls up, since 0.9 lies below 1/1.1, about
// 0.909. Text that is not a number is ignored.
void ChartWebKit::callbackScrollEvent(QString scale)
{
    bool ok = false;
    const double value = scale.toDouble(&ok);
    if (!ok)
        return;
    const double ratio = value / scrollReference;
    if (ratio > 1.1) {
        BXDEBUG << "scroll down";
        // The reference is moved past the value, not just to it: after 115 it is 126.5, so the
        // next step down needs more than 139.15. This keeps small movements from triggering
        // several steps.
        scrollReference = value * 1.1;
        emit scrollDownSignal();
    } else if (ratio < 1.0 / 1.1) {
        BXDEBUG << "scroll up";
        scrollReference = value / 1.1;
        emit scrollUpSignal();
    }
}

void ChartWebKit::callbackPrecision(QString num)
{
    BXDEBUG << "Precision" << num;
    // Text that is not a number arrives as 0, because toInt is used without its success flag.
    emit precisionClickedSignal(num.toInt());
}

void ChartWebKit::callbackDemographics(QString num)
{
    BXDEBUG << "Demographics" << num;
    // 0 is the "None" entry of the menu; the other numbers are the ones given out in
    // buildBarchartMCHtml.
    emit demographicsClickedSignal(num.toInt());
}

// The sign gives the direction and both signals carry a positive distance: "3" scrolls down by 3,
// "-2" scrolls up by 2. Zero and unreadable text emit nothing.
void ChartWebKit::callbackDragScroll(QString indexDelta)
{
    bool ok = false;
    const int n = indexDelta.toInt(&ok);
    if (!ok)
        return;
    if (n >= 1)
        emit dragScrollDownSignal(n);
    else if (n < 0)
        emit dragScrollUpSignal(-n);
}

void ChartWebKit::callbackStopDragScroll()
{
    emit dragStopScrollSignal();
}
