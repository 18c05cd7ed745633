#pragma once

#include "engine/vote/ivoteconstants.h"
#include "polling/idemographicssettings.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class BallotixSettings;
class IChartPageView;
class QTimer;
class RichQClickerAnswer;

// Shows one results chart: a web view with one of the chart pages of the
// resources, driven by short script calls and answering over the web channel
// object "callback". GUI thread only.
class ChartWebKit : public QWidget
{
    Q_OBJECT
public:
    using VoteMode = IVoteConstants::VoteMode;

    ChartWebKit(BallotixSettings *settings, IDemographicsSettings *demographics, bool sppChart,
                int sppQuestionIndex, QWidget *parent = nullptr);
    ~ChartWebKit() override;

    // Page choice.
    void resetChart(const VoteMode &mode, const bool &listResults);
    void resetSppChart(const VoteMode &mode, const bool &listResults);
    bool generateBarchartMCHtml(QString path);

    // Calls into the page.
    void init();
    void loadAnswer(const QStringList &keys);
    void loadPrecision(unsigned n);
    void loadDemographicsQuestion(QString menuId);
    void setColor(const bool &color);
    void setCorrectBin(const QString &key);
    void unsetCorrectBin(const QString &key);
    void setScrollDirection(QString direction);
    void setDemographicsGroupColors();
    void enableDemographics();
    void disableDemographics();
    void reInitVertical();
    void reInitHorizontal();
    void reInitHistogramHorizontal();
    void updateHistogramData(const QString &json, unsigned totalVotes);
    void updateValues(const QMap<QString, int> &answerCounts,
                      const QMap<double, QPair<QString, int>> &numericByValue,
                      const QList<QPair<QString, int>> &numericByPopularity, unsigned totalVotes,
                      unsigned currentIndex, int binCount, int maxKeyLength, const VoteMode &mode,
                      bool demographicsOff);
    void updateValuesAfterApplyDemographics(const QMap<QString, int> &answerCounts,
                                            const QMap<double, QPair<QString, int>> &numericByValue,
                                            const QList<QPair<QString, int>> &numericByPopularity,
                                            unsigned totalVotes, unsigned currentIndex, int binCount,
                                            int maxKeyLength, const VoteMode &mode, bool demographicsOff,
                                            int whichDemographics,
                                            QMap<QString, RichQClickerAnswer *> answers);

    // The page's web view (a QWebEngineView), null when the chart view
    // module could not be loaded.
    QWidget *webView() const;

    // A self-paced page that has not loaded this long after it was asked
    // for is loaded once more; after the second check the window goes on
    // as if it had. Off (0) unless set; setting it while the page loads
    // starts the check.
    void setLoadCheckInterval(int ms);
    int loadCheckInterval() const { return loadCheckMs; }
    bool isPageLoaded() const { return pageLoaded; }

    // Sees every script text just before it is sent to the page (tests count
    // and read them there).
    using ScriptHook = std::function<void(const QString &)>;
    void setScriptHook(ScriptHook hook) { scriptHook = std::move(hook); }

signals:
    void compareClickedSignal();
    void precisionClickedSignal(int precision);
    void demographicsClickedSignal(int demographics);
    void correctAnswerSignal();
    void correctAnswerSignal(QString key);
    void clearAnswersSignal();
    void readySignal();
    void verticalChartSignal();
    void horizontalChartSignal();
    void histogramChartSignal();
    void scrollDownSignal();
    void scrollUpSignal();
    void dragScrollDownSignal(int index);
    void dragScrollUpSignal(int index);
    void dragStopScrollSignal();

public slots:
    void readySignalEmitter(bool ok);
    void handleCheckWebEngineViewLoadStatus();

public:
    Q_INVOKABLE void callbackEmptyCorrectAnswer();
    Q_INVOKABLE void callbackCorrectAnswer(QString key, QString value);
    Q_INVOKABLE void callbackClearAnswers();
    Q_INVOKABLE void callbackCompare();
    Q_INVOKABLE void callbackVertical();
    Q_INVOKABLE void callbackHorizontal();
    Q_INVOKABLE void callbackHistogram();
    Q_INVOKABLE void callbackScrollEvent(QString scale);
    Q_INVOKABLE void callbackPrecision(QString num);
    Q_INVOKABLE void callbackDemographics(QString num);
    Q_INVOKABLE void callbackDragScroll(QString indexDelta);
    Q_INVOKABLE void callbackStopDragScroll();

    // A text as a JavaScript string literal, quotes included.
    static QString jsString(const QString &text);

private:
    bool buildBarchartMCHtml(QString *html);
    bool writeBarchartMCHtml(const QString &path, const QString &text);
    QString buildItems(const QMap<QString, int> &answerCounts,
                       const QMap<double, QPair<QString, int>> &numericByValue,
                       const QList<QPair<QString, int>> &numericByPopularity, const VoteMode &mode) const;
    QString buildGroups(int whichDemographics, const QMap<QString, RichQClickerAnswer *> &answers);
    void forgetUpdateScripts();
    // Sends one script; until the page has loaded it is kept, so that it
    // meets the page's functions.
    void runScript(const QString &script);
    // The page has loaded (or is taken as loaded): the kept scripts run, in
    // the order they were sent.
    void pageReady();
    void loadUrl(const QUrl &url);

    BallotixSettings *settings;
    IDemographicsSettings *demographics;
    std::unique_ptr<IChartPageView> view;
    double scrollReference = 1.0;
    QString lastTotalVotesScript;
    QString lastCurrentIndexScript;
    QString lastDataScript;
    bool sppChart;
    int sppQuestionIndex;
    bool pageLoaded = false;
    int loadRetries = 0;
    int loadCheckMs = 0;
    QTimer *loadCheck = nullptr;
    QString htmlFolderName = QStringLiteral("Html");
    ScriptHook scriptHook;
    QStringList pendingScripts;
};
