#pragma once

#include "engine/vote/ivoteconstants.h"
#include "polling/idemographicssettings.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class BallotixSettings;
class ChartWebKit;
class CorrectAnswersDialog;
class IScreenshot;
class IVoteEvents;
class IVoteSession;
class IVoteSessionStack;
class NimbQuestion;
class OnTopMessage;
class QCloseEvent;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StateChartShown;

using VoteSessionID = unsigned int;

// The form of the results window, built in code.
struct Ui_ChartContainer
{
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *prevButton = nullptr;
    QPushButton *nextButton = nullptr;
    QComboBox *questionList = nullptr;
    QLabel *votesLabel = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// The "Results Chart" window: one question of the running polling session,
// drawn by a chart page, with navigation between the questions and the vote
// counter. Reads everything from the session stack; learns of votes through
// the queued vote signal, counts each at once and redraws at most every
// 500 ms. GUI thread only.
class ChartContainer : public QDialog
{
    Q_OBJECT
public:
    ChartContainer(IVoteSessionStack *voteSessionStack, IVoteEvents *voteEvents, BallotixSettings *settings,
                   IDemographicsSettings *demographicsSettings, IScreenshot *screenshot, bool &showOnScreen,
                   bool selectGivenQuestion, int questionIndex, bool sppChart, int sppQuestionIndex,
                   int sppQuestionCount, QStringList *sppCorrectAnswers, StateChartShown *stateChartShown,
                   QWidget *parent = nullptr);
    ~ChartContainer() override;

    void insertQuestions(bool selectGivenQuestion, int index);
    void refreshCurrentQuestion();
    void resetForNewVoteSession();
    void setPollingState(const bool &polling);
    void updateChart(unsigned int firstRow);
    void updateSppChart(unsigned int firstRow);
    void setPrecision(int precision, unsigned int voteSessionID);
    void setCorrectBin(const QString &key, unsigned int voteSessionID);
    void unsetCorrectBin(const QString &key, unsigned int voteSessionID);
    void setDemographicsQuestion(const QString &menuId, unsigned int voteSessionID);
    void insertSppQuestion();
    int currentQuestionIndex() const;
    void setCurrentQuestionIndex(int index);
    bool isLastQuestion() const;
    QString getDemographicsQuestionTitle(unsigned int questionNumber);

    // Moves a single mark to the next answer of the displayed question.
    void selectNextAnswer();
    // The cloud question record of the displayed question, filled anew
    // before every change reported with it.
    void fillNimbQuestion();
    NimbQuestion *nimbQuestion() const { return m_nimbQuestion; }
    CorrectAnswersDialog *correctAnswersDialog() const { return m_correctAnswersDialog; }
    // The demographic filter: true when no response carries an answer letter.
    static bool isDemographicsDataEmpty(const QList<DemographicsResponse> &responses);
    void updateChartAfterApplyDemographics(unsigned int firstRow, int whichDemographics);
    static QString noDemographicsHeading();
    static QString noDemographicsText();
    // The no-data message, null until first needed.
    OnTopMessage *demographicsMessage() const { return m_onTopMessage; }
    int appliedDemographicsIndex() const { return m_demographicsIndex; }

    // Puts the window on the screen, or keeps it shown off the screen where
    // its page goes on rendering for screenshots.
    void setShownOnScreen(bool onScreen);

    ChartWebKit *chart() const { return m_webView; }
    unsigned int firstShownRow() const { return m_currentIndex; }
    VoteSessionID currentSessionID() const { return m_currentSessionID; }
    bool isUpdatePending() const { return m_updatePending; }
    bool pollingState() const { return m_polling; }
    Ui_ChartContainer &form() { return ui; }

    // The rows of a numeric list: texts of equal value are one row (counts
    // summed, the earlier text in text order as its label), ordered by value
    // or by popularity (highest count first, equal counts by value).
    static QMap<double, QPair<QString, int>> numericRowsByValue(const QMap<QString, int> &answerCounts);
    static QList<QPair<QString, int>> numericRowsByPopularity(const QMap<QString, int> &answerCounts);
    // The first row of the five shown out of rowCount when firstRow is asked.
    static unsigned int clampFirstRow(unsigned int firstRow, int rowCount);

signals:
    void compareRequest();
    void recomputePrecision(int numPrecision, VoteSessionID questionID);
    void demographicsQuestionSignal(QString questionMenuId, VoteSessionID questionID);
    void correctAnswerSignal(QString key, VoteSessionID numQuestion, NimbQuestion *_question, bool set);
    void windowClosed();

public slots:
    void updateGUI(QString clickerID, bool isSppPolling, int qIndex);
    void correctAnswerSlot(QString key);
    void init();
    void createNextSppQuestionChartContainer();
    void demographicsApplyRequest(int whichDemographics);
    void closeEvent(QCloseEvent *event) override;
    void prevClicked();
    void nextClicked();
    void changedQuestionSlot(int index);
    void correctAnswerDialogSlot();
    void clearAnswersSlot();
    void precisionChangeRequest(int numPrecision);
    void verticalRequest();
    void horizontalRequest();
    void histogramRequest();
    void scrollDownRequest();
    void scrollUpRequest();
    void dragScrollDownRequest(int index);
    void dragScrollUpRequest(int index);
    void dragStopScrollRequest();
    void oneShotTimerUpdateChart();
    void callbackTakeScreenshotChartAfterApplyDemographics();

protected:
    void changeEvent(QEvent *event) override;

private:
    void readLastSession();
    void setNavigationButtons();
    void resetPage();
    void selectEntry(int index);
    void drawRows(const QMap<QString, int> &answerCounts, unsigned int total, unsigned int firstRow,
                  IVoteConstants::VoteMode mode, bool demographicsOff, bool numericLists);
    bool isDemographicsPoll(IVoteSession *session) const;
    void setFirstRow(unsigned int row);
    IVoteSession *displayedSession() const;
    void setMark(IVoteSession *session, const QString &key);
    void unsetMark(IVoteSession *session, const QString &key, bool withRecord);

    // The rows one drawing sends: the five-row window over the answers.
    struct ShownRows
    {
        QMap<QString, int> counts;
        QMap<double, QPair<QString, int>> byValue;
        QList<QPair<QString, int>> byPopularity;
        int rowCount = 0;
        int longest = 0;
    };
    ShownRows shownRows(const QMap<QString, int> &answerCounts, unsigned int firstRow, bool numericLists);
    void hideDemographicsMessage();
    void showNoDemographicsDataMessage();

    Ui_ChartContainer ui;
    ChartWebKit *m_webView = nullptr;
    CorrectAnswersDialog *m_correctAnswersDialog = nullptr;
    IVoteSessionStack *m_voteSessionStack;
    IVoteEvents *m_voteEvents;
    BallotixSettings *m_settings;
    IDemographicsSettings *m_demographicsSettings;
    IScreenshot *m_screenshot;
    IVoteSession *m_currentSession = nullptr;
    VoteSessionID m_currentSessionID = 0;
    int m_questionNumber = 0;
    IVoteSession *m_lastSession = nullptr;
    VoteSessionID m_lastSessionID = 0;
    unsigned int m_currentIndex = 0;
    int m_lastDragDownIndex = -1;
    int m_lastDragUpIndex = -1;
    bool m_polling = false;
    NimbQuestion *m_nimbQuestion = nullptr;
    const QSize m_minimumSize{465, 370};
    const QSize m_maximumSize{1180, 645};
    bool m_updatePending = false;
    bool m_sppChart;
    int m_sppQuestionIndex;
    int m_sppQuestionCount;
    QStringList m_sppCorrectAnswers;
    StateChartShown *m_stateChartShown;
    QStringList m_questionLabels;
    int m_demographicsIndex = 0;
    DemographicsQuestion m_demographicsQuestion;
    OnTopMessage *m_onTopMessage = nullptr;
};
