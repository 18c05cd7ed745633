/*
 * Drives the results chart window: it picks a vote session from the stack, turns its tally into a
 * five-row view or a histogram and hands that to the web view, which draws it. Votes only update
 * the counter and schedule a redraw. The shown question is held as a session pointer, its ID and a
 * question number, which must change together before the page is reset and loaded. Correct-answer
 * marks are stored in the session first and then announced by signal. Ordinary, self-paced and
 * demographics draws share one scroll position.
 */
#include "charts/chartcontainer.h"

#include "charts/chartwebkit.h"
#include "charts/correctanswersdialog.h"
#include "charts/ontopmessage.h"
#include "charts/statechartshown.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "engine/qt/nimbquestion.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/ivotesessionstack.h"
#include "engine/vote/richqclickeranswer.h"
#include "engine/vote/stringtodouble.h"
#include "engine/vote/totalanswers.h"
#include "polling/screenshot/iscreenshot.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Height of the view that clampFirstRow and shownRows share: with 12 rows the first row is at most
// 7, which shows rows 7 to 11.
const int rowsShown = 5;
// Votes that arrive within this time of the first one share its redraw; see updateGUI.
const int redrawDelayMs = 500;
const int demographicsScreenshotDelayMs = 400;

} // namespace

// Builds the widgets in layout order. Both arrows start disabled, since no session is known yet,
// and the texts come last because retranslateUi needs the widgets to exist.
void Ui_ChartContainer::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ChartContainer"));
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(7, 5, 7, 7);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(5);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    prevButton = new QPushButton(dialog);
    prevButton->setObjectName(QStringLiteral("prevButton"));
    prevButton->setEnabled(false);
    horizontalLayout->addWidget(prevButton);
    nextButton = new QPushButton(dialog);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setEnabled(false);
    horizontalLayout->addWidget(nextButton);
    questionList = new QComboBox(dialog);
    questionList->setObjectName(QStringLiteral("questionList"));
    questionList->setMinimumWidth(120);
    questionList->setMaximumHeight(23);
    horizontalLayout->addWidget(questionList);
    // The expanding spacer takes the spare width, so the vote counter sits at the far end of the
    // row from the question controls.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    votesLabel = new QLabel(dialog);
    votesLabel->setObjectName(QStringLiteral("votesLabel"));
    horizontalLayout->addWidget(votesLabel);
    verticalLayout->addLayout(horizontalLayout);
    retranslateUi(dialog);
}

// Runs from setupUi and again from changeEvent when the language changes. The arrow buttons carry
// icons only, so their texts are empty.
void Ui_ChartContainer::retranslateUi(QDialog *dialog)
{
    Q_UNUSED(dialog)
    prevButton->setText(QString());
    nextButton->setText(QString());
    votesLabel->setText(QCoreApplication::translate("ChartContainer", "Votes: 0"));
}

// Builds the window, connects the page's requests to the slots and then shows the first question.
// The correct answers of a self-paced question are copied, so the caller's list may change or go
// afterwards; a null pointer gives an empty list.
ChartContainer::ChartContainer(IVoteSessionStack *voteSessionStack, IVoteEvents *voteEvents,
                               BallotixSettings *settings, IDemographicsSettings *demographicsSettings,
                               IScreenshot *screenshot, bool &showOnScreen, bool selectGivenQuestion,
                               int questionIndex, bool sppChart, int sppQuestionIndex, int sppQuestionCount,
                               QStringList *sppCorrectAnswers, StateChartShown *stateChartShown,
                               QWidget *parent)
    : QDialog(parent), m_voteSessionStack(voteSessionStack), m_voteEvents(voteEvents), m_settings(settings),
      m_demographicsSettings(demographicsSettings), m_screenshot(screenshot), m_sppChart(sppChart),
      m_sppQuestionIndex(sppQuestionIndex), m_sppQuestionCount(sppQuestionCount),
      m_sppCorrectAnswers(sppCorrectAnswers ? *sppCorrectAnswers : QStringList()),
      m_stateChartShown(stateChartShown)
{
    ui.setupUi(this);
    m_nimbQuestion = new NimbQuestion;
    m_webView = new ChartWebKit(settings, demographicsSettings, sppChart, sppQuestionIndex);

    // The window comes up without becoming the active one, so the keyboard focus stays where it
    // was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Index 1 is the place below the button row, which setupUi added as item 0.
    ui.verticalLayout->insertWidget(1, m_webView);
    setWindowTitle(tr("Results Chart"));
    // Set while the window is still hidden: setWindowFlags hides a visible window, which would
    // then need another show().
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);

    QFont counterFont = font();
    counterFont.setPointSize(counterFont.pointSize() + 1);
    ui.votesLabel->setFont(counterFont);
    layout()->setSpacing(0);
    setMinimumSize(m_minimumSize);
    setMaximumSize(m_maximumSize);
    move(600, 360);
    resize(m_minimumSize);
    ui.prevButton->setEnabled(false);
    ui.nextButton->setEnabled(false);
    ui.prevButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/left_arrow.svg")));
    ui.nextButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/right_arrow.svg")));

    connect(ui.nextButton, &QPushButton::clicked, this, &ChartContainer::nextClicked);
    connect(ui.prevButton, &QPushButton::clicked, this, &ChartContainer::prevClicked);
    // activated() is raised by the user's choice alone. The setCurrentIndex calls in this class
    // therefore do not enter changedQuestionSlot, and their callers load the page themselves.
    connect(ui.questionList, QOverload<int>::of(&QComboBox::activated), this,
            &ChartContainer::changedQuestionSlot);
    // Sent on the vote sources' threads: queued to this window's thread.
    if (auto *events = dynamic_cast<VoteEventsQtSignals *>(voteEvents))
        connect(events, &VoteEventsQtSignals::voteAnswerReceivedSignal, this, &ChartContainer::updateGUI);
    connect(m_webView, &ChartWebKit::compareClickedSignal, this, &ChartContainer::compareRequest);
    connect(m_webView, &ChartWebKit::precisionClickedSignal, this, &ChartContainer::precisionChangeRequest);
    connect(m_webView, &ChartWebKit::demographicsClickedSignal, this,
            &ChartContainer::demographicsApplyRequest);
    // The signal has two forms: with a text it toggles the mark of that answer, without one,
    // connected below, it opens the dialog.
    connect(m_webView, QOverload<QString>::of(&ChartWebKit::correctAnswerSignal), this,
            &ChartContainer::correctAnswerSlot);
    connect(m_webView, &ChartWebKit::clearAnswersSignal, this, &ChartContainer::clearAnswersSlot);
    connect(m_webView, QOverload<>::of(&ChartWebKit::correctAnswerSignal), this,
            &ChartContainer::correctAnswerDialogSlot);
    connect(m_webView, &ChartWebKit::readySignal, this, &ChartContainer::init);
    connect(m_webView, &ChartWebKit::verticalChartSignal, this, &ChartContainer::verticalRequest);
    connect(m_webView, &ChartWebKit::horizontalChartSignal, this, &ChartContainer::horizontalRequest);
    connect(m_webView, &ChartWebKit::histogramChartSignal, this, &ChartContainer::histogramRequest);
    connect(m_webView, &ChartWebKit::scrollDownSignal, this, &ChartContainer::scrollDownRequest);
    connect(m_webView, &ChartWebKit::scrollUpSignal, this, &ChartContainer::scrollUpRequest);
    connect(m_webView, &ChartWebKit::dragScrollDownSignal, this, &ChartContainer::dragScrollDownRequest);
    connect(m_webView, &ChartWebKit::dragScrollUpSignal, this, &ChartContainer::dragScrollUpRequest);
    connect(m_webView, &ChartWebKit::dragStopScrollSignal, this, &ChartContainer::dragStopScrollRequest);
    // The menu starts on the same ID that demographicsApplyRequest uses for no filter.
    if (!m_sppChart)
        m_webView->loadDemographicsQuestion(QStringLiteral("demographicsNone"));

    setShownOnScreen(showOnScreen);
    insertQuestions(selectGivenQuestion, questionIndex);
}

// The web view is deleted here, while this object's members still exist, and not later as a child
// by the base class. The question record has no parent, so nothing else would free it; receivers
// of correctAnswerSignal get a pointer to it, which is good only as long as this window.
ChartContainer::~ChartContainer()
{
    hideDemographicsMessage();
    delete m_webView;
    m_webView = nullptr;
    delete m_nimbQuestion;
    m_nimbQuestion = nullptr;
}

// The attribute and the place are settled before show(), so that showing the window already acts
// on them.
void ChartContainer::setShownOnScreen(bool onScreen)
{
    // A window kept off the screen is still shown: its page goes on
    // rendering, so a grab shows the current chart.
    setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
    // Its own place, moved (and shrunk) onto the screen as far as need be.
    if (onScreen)
        WindowPlacement::fit(this);
    show();
}

void ChartContainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
    QDialog::changeEvent(event);
}

// A null session counts as no poll, so callers can pass the result of a lookup without testing it
// first.
bool ChartContainer::isDemographicsPoll(IVoteSession *session) const
{
    return session && session->isDemographics();
}

// Refreshes the cached newest session, which may be a demographics poll instead of a question. It
// has to run before setNavigationButtons, which uses m_lastSession as it stands.
void ChartContainer::readLastSession()
{
    m_lastSessionID = m_voteSessionStack->getLastVoteSessionID();
    m_lastSession = m_voteSessionStack->getVoteSession(m_lastSessionID);
}

// Question numbers count from 1 and list positions from 0, so number 3 takes the entry at 2.
// Without settings, for number 0 or for a number past the end the title is empty, and callers fall
// back to a numbered label.
QString ChartContainer::getDemographicsQuestionTitle(unsigned int questionNumber)
{
    if (!m_demographicsSettings || questionNumber < 1)
        return QString();
    const QList<DemographicsQuestion> questions = m_demographicsSettings->getAllQuestions();
    if (int(questionNumber) > questions.size())
        return QString();
    return questions.at(int(questionNumber) - 1).title;
}

void ChartContainer::selectEntry(int index)
{
    // Programmatic: raises no activated().
    if (m_voteSessionStack->hasCurrentVoteSession())
        ui.questionList->setCurrentIndex(index);
}

// Fills the question list from the stack and shows one entry. A self-paced chart gets one entry
// for each question of its run, all backed by the last session. Otherwise the list holds questions
// 1 to n, followed by a demographics poll if that was the last session. Without a current session
// it stays empty.
void ChartContainer::insertQuestions(bool selectGivenQuestion, int index)
{
    if (!m_voteSessionStack->hasCurrentVoteSession())
        return;
    if (m_sppChart) {
        m_currentSessionID = m_voteSessionStack->getLastVoteSessionID();
        m_currentSession = m_voteSessionStack->getVoteSession(m_currentSessionID);
        if (m_sppQuestionCount < 1)
            return;
        for (int i = 1; i <= m_sppQuestionCount; ++i)
            ui.questionList->addItem(tr("Question %1").arg(i));
        // A given index is already a list position, while the self-paced index counts from 1:
        // question 3 selects entry 2.
        const int entry = selectGivenQuestion ? index : m_sppQuestionIndex - 1;
        BXDEBUG << "m_sppQuestionIndex" << m_sppQuestionIndex;
        ui.questionList->setCurrentIndex(entry);
        changedQuestionSlot(entry);
        return;
    }

    const int n = int(m_voteSessionStack->getLastQuestionNumber());
    m_currentSession = m_voteSessionStack->getVoteSessionByQuestionNumber(n);
    readLastSession();
    if (n > 0) {
        if (m_currentSession)
            m_currentSessionID = m_currentSession->getVoteSessionID();
        // The labels are kept apart from the poll's title so that resetForNewVoteSession can
        // rebuild the list from them. They are stored only while the store is empty, so a second
        // pass adds no duplicates.
        const bool keepLabels = m_questionLabels.isEmpty();
        for (int i = 1; i <= n; ++i) {
            const QString label = tr("Question %1").arg(i);
            ui.questionList->addItem(label);
            if (keepLabels)
                m_questionLabels.append(label);
        }
    }
    if (isDemographicsPoll(m_lastSession)) {
        const unsigned int number = m_lastSession->getQuestionNumber();
        const QString title = getDemographicsQuestionTitle(number);
        ui.questionList->addItem(title.isEmpty() ? tr("Question %1").arg(number)
                                                 : QStringLiteral("%1").arg(title));
    }
    if (ui.questionList->count() == 0)
        return;
    // Without a given index the newest question is chosen: n = 4 gives entry 3. With n = 0 only a
    // poll can be in the list, and entry 0 is that poll.
    const int entry = selectGivenQuestion ? index : qMax(n - 1, 0);
    ui.questionList->setCurrentIndex(entry);
    changedQuestionSlot(entry);
}

// Sets both arrows from the shown session and its neighbours; m_currentSession, m_lastSession and
// m_questionNumber must be up to date. With three questions and no poll, question 1 has only next,
// question 2 has both and question 3 has only previous.
void ChartContainer::setNavigationButtons()
{
    const int n = int(m_voteSessionStack->getLastQuestionNumber());
    bool prev = false;
    bool next = false;
    if (isDemographicsPoll(m_currentSession)) {
        prev = n >= 1;
        next = false;
    } else if (isDemographicsPoll(m_lastSession)) {
        // A poll at the end follows even the newest question, so next stays on; previous is off
        // only at question 1.
        prev = m_questionNumber != 1;
        next = true;
    } else if (n == 1) {
        // This case has to come before the next one, which would give question 1 of 1 a previous
        // arrow.
        prev = next = false;
    } else if (m_questionNumber == n) {
        prev = true;
        next = false;
    } else if (m_questionNumber == 1) {
        prev = false;
        next = true;
    } else {
        prev = next = true;
    }
    ui.prevButton->setEnabled(prev);
    ui.nextButton->setEnabled(next);
}

// Clears the page for the shown session's mode, then loads its marks. A self-paced chart gets its
// marks in updateSppChart instead, from the list given to the constructor.
void ChartContainer::resetPage()
{
    if (!m_currentSession)
        return;
    m_webView->resetChart(m_currentSession->getVoteMode(), m_currentSession->getResultsNum());
    if (!m_sppChart)
        m_webView->loadAnswer(m_currentSession->getCorrectAnswers());
}

// Shows the entry at a list position. Positions below n are questions and position n is the poll:
// with n = 4, index 3 is question 4 and index 4 takes the last session. A self-paced window stays
// on its one session whichever entry is chosen.
void ChartContainer::changedQuestionSlot(int index)
{
    if (m_voteSessionStack->hasCurrentVoteSession()) {
        // If the stack no longer knows the current ID, the window stays as it is. A self-paced
        // window passes this test but returns below when its lookup gives null.
        if (!m_voteSessionStack->getVoteSession(m_currentSessionID) && !m_sppChart)
            return;
        const int n = int(m_voteSessionStack->getLastQuestionNumber());
        readLastSession();
        IVoteSession *shown = nullptr;
        if (m_sppChart) {
            shown = m_voteSessionStack->getVoteSession(m_currentSessionID);
        } else if (index + 1 > n) {
            shown = m_lastSession;
        } else {
            shown = m_voteSessionStack->getVoteSessionByQuestionNumber(index + 1);
            if (shown)
                m_questionNumber = int(shown->getQuestionNumber());
        }
        if (!shown)
            return;
        m_currentSession = shown;
        m_currentSessionID = shown->getVoteSessionID();
        if (!m_sppChart)
            setNavigationButtons();
    }
    if (!m_currentSession)
        return;
    m_webView->resetChart(m_currentSession->getVoteMode(), m_currentSession->getResultsNum());
    if (m_sppChart)
        return;
    m_webView->loadAnswer(m_currentSession->getCorrectAnswers());
    m_webView->loadPrecision(unsigned(m_currentSession->getPrecision()));
    updateGUI(QString(), false, 0);
}

// Moves one question on, or from the newest question to the poll if the last session is one. With
// four questions and a poll, question 3 leads to 4, then to the poll, where next goes off. When
// there is nowhere to go, the shown session is loaded again.
void ChartContainer::nextClicked()
{
    if (m_voteSessionStack->hasCurrentVoteSession() && m_currentSession) {
        const int n = int(m_voteSessionStack->getLastQuestionNumber());
        // Taken afresh from the shown session, because the step forward counts from there.
        m_questionNumber = int(m_currentSession->getQuestionNumber());
        readLastSession();
        if (m_questionNumber < n && !isDemographicsPoll(m_currentSession)) {
            ++m_questionNumber;
            IVoteSession *next = m_voteSessionStack->getVoteSessionByQuestionNumber(m_questionNumber);
            if (!next)
                return;
            m_currentSession = next;
            m_currentSessionID = next->getVoteSessionID();
            // On reaching the newest question, next stays on only if a poll follows.
            if (m_questionNumber == n)
                ui.nextButton->setEnabled(isDemographicsPoll(m_lastSession));
            ui.prevButton->setEnabled(true);
        } else if (isDemographicsPoll(m_lastSession)) {
            m_currentSession = m_lastSession;
            m_currentSessionID = m_lastSessionID;
            ui.nextButton->setEnabled(false);
            ui.prevButton->setEnabled(true);
        }
    }
    if (!m_currentSession)
        return;
    resetPage();
    m_webView->loadPrecision(unsigned(m_currentSession->getPrecision()));
    // The poll is the entry after the questions.
    selectEntry(isDemographicsPoll(m_currentSession) ? int(m_voteSessionStack->getLastQuestionNumber())
                                                     : m_questionNumber - 1);
    updateGUI(QString(), false, 0);
}

// Moves one question back: question 4 leads to 3, and a poll leads to the newest question whatever
// the poll's own number is. A session ID below 2 is taken as having nothing before it.
void ChartContainer::prevClicked()
{
    if (!m_voteSessionStack->hasCurrentVoteSession() || m_currentSessionID < 2)
        return;
    IVoteSession *shown = m_voteSessionStack->getVoteSession(m_currentSessionID);
    if (!shown)
        return;
    int target = 0;
    if (isDemographicsPoll(shown))
        target = int(m_voteSessionStack->getLastQuestionNumber());
    else if (shown->getQuestionNumber() >= 2)
        target = int(shown->getQuestionNumber()) - 1;
    if (target >= 1) {
        if (IVoteSession *previous = m_voteSessionStack->getVoteSessionByQuestionNumber(target)) {
            m_currentSession = previous;
            m_currentSessionID = previous->getVoteSessionID();
            m_questionNumber = target;
            if (m_questionNumber == 1)
                ui.prevButton->setEnabled(false);
            // The session just left lies after this one, so there is a way forward again.
            ui.nextButton->setEnabled(true);
        }
    }
    // Looked up by ID whether or not a step was made; with no earlier question the shown session
    // is simply loaded again.
    m_currentSession = m_voteSessionStack->getVoteSession(m_currentSessionID);
    if (!m_currentSession)
        return;
    resetPage();
    m_webView->loadPrecision(unsigned(m_currentSession->getPrecision()));
    selectEntry(m_questionNumber - 1);
    updateGUI(QString(), false, 0);
}

// Loads the question already on view again: the session is looked up by its ID, and arrows, marks,
// precision and tally follow from it. If the ID is unknown to the stack, the page is left alone. A
// window that has become too small first gets the minimum size back.
void ChartContainer::refreshCurrentQuestion()
{
    if (width() < m_minimumSize.width() || height() < m_minimumSize.height())
        resize(m_minimumSize);
    if (m_voteSessionStack->hasCurrentVoteSession()) {
        readLastSession();
        IVoteSession *shown = m_voteSessionStack->getVoteSession(m_currentSessionID);
        if (!shown)
            return;
        m_currentSession = shown;
        m_questionNumber = int(shown->getQuestionNumber());
        if (isDemographicsPoll(shown))
            ui.questionList->setEnabled(true);
        setNavigationButtons();
    }
    if (!m_currentSession)
        return;
    resetPage();
    m_webView->loadPrecision(unsigned(m_currentSession->getPrecision()));
    updateGUI(QString(), false, 0);
}

// Locks the list and both arrows while polling runs and afterwards unlocks them to suit what is
// shown; with no session to show they stay locked. The stored flag also makes
// demographicsApplyRequest refuse a filter and is passed to the page with the rows.
void ChartContainer::setPollingState(const bool &polling)
{
    m_polling = polling;
    if (polling) {
        if (!m_sppChart)
            m_webView->disableDemographics();
        ui.questionList->setEnabled(false);
        ui.prevButton->setEnabled(false);
        ui.nextButton->setEnabled(false);
        return;
    }
    if (!m_currentSession)
        m_currentSession = m_voteSessionStack->getVoteSession(m_currentSessionID);
    if (!m_currentSession)
        return;
    const bool multipleChoice = m_currentSession->getVoteMode() == IVoteConstants::MC;
    if (isDemographicsPoll(m_currentSession)) {
        if (multipleChoice)
            m_webView->disableDemographics();
        ui.questionList->setEnabled(true);
        // The poll is the last entry, so nothing follows it. Something precedes it only if the
        // list has two entries or more.
        ui.nextButton->setEnabled(false);
        ui.prevButton->setEnabled(ui.questionList->count() > 1);
        return;
    }
    if (multipleChoice)
        m_webView->enableDemographics();
    ui.questionList->setEnabled(true);
    if (m_voteSessionStack->hasCurrentVoteSession()) {
        if (m_voteSessionStack->getLastQuestionNumber() > 1)
            ui.prevButton->setEnabled(true);
    } else {
        ui.prevButton->setEnabled(false);
    }
}

// Switches the window to the session that has just become current and rebuilds the list. A
// question's label is kept for later rebuilds, whereas a poll's title goes into the list alone and
// vanishes with the next clear(). The page is only reset here; the tally is drawn through
// updateGUI.
void ChartContainer::resetForNewVoteSession()
{
    IVoteSession *session = m_voteSessionStack->getCurrentVoteSession();
    if (!session)
        return;
    m_currentSession = session;
    m_currentSessionID = session->getVoteSessionID();
    const unsigned int n = session->getQuestionNumber();
    m_questionNumber = int(n);
    ui.questionList->clear();
    if (isDemographicsPoll(session)) {
        ui.questionList->addItems(m_questionLabels);
        const QString title = getDemographicsQuestionTitle(n);
        ui.questionList->addItem(title.isEmpty() ? tr("Question %1").arg(n)
                                                 : QStringLiteral("%1").arg(title));
        selectEntry(ui.questionList->count() - 1);
    } else {
        // Entry n - 1 is the right one only if the labels hold one text for each question in
        // order: question 4 must be the fourth label. Call this once for each new question.
        m_questionLabels.append(tr("Question %1").arg(n));
        ui.questionList->addItems(m_questionLabels);
        selectEntry(int(n) - 1);
    }
    BXDEBUG << "isChartTypeNotHisto() =" << session->getResultsNum();
    m_webView->resetChart(session->getVoteMode(), session->getResultsNum());
}

// Writes the counter at once and lets a burst of calls share one redraw: votes at 0, 100 and 400
// ms give a single redraw at 500 ms, which reads the tally then and shows all three. A self-paced
// vote for another question is ignored. Calls from within this class pass an empty ID, false and 0
// to ask for a plain refresh.
void ChartContainer::updateGUI(QString clickerID, bool isSppPolling, int qIndex)
{
    Q_UNUSED(clickerID)
    if (isSppPolling && qIndex != m_sppQuestionIndex)
        return;
    if (!m_voteSessionStack->hasCurrentVoteSession() || !m_currentSession)
        return;
    TotalAnswers *tally = m_currentSession->getTotalAnswers();
    if (!tally)
        return;
    const int total = isSppPolling ? tally->getVoteCountOfQuestion(qIndex) : tally->getTotalVotesShown();
    ui.votesLabel->setText(tr("Votes: %n", nullptr, total));
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(redrawDelayMs, this, &ChartContainer::oneShotTimerUpdateChart);
}

// Draws from the first row, so a view that was scrolled returns to the top; the scroll slots call
// updateChart with their own row instead.
void ChartContainer::oneShotTimerUpdateChart()
{
    if (m_sppChart)
        updateSppChart(0);
    else
        updateChart(0);
    // Only from here on may updateGUI start another delay; if the flag stayed set, no later vote
    // would redraw the chart.
    m_updatePending = false;
}

// Keeps the view inside the list: with 12 rows a request for row 10 becomes 7, while row 3 stays.
// A list of five rows or fewer starts at 0.
unsigned int ChartContainer::clampFirstRow(unsigned int firstRow, int rowCount)
{
    if (rowCount <= rowsShown)
        return 0;
    if (int(firstRow) + rowsShown > rowCount)
        return unsigned(rowCount - rowsShown);
    return firstRow;
}

// The scroll slots may store a row past the end here; shownRows then clamps it and stores the row
// really used.
void ChartContainer::setFirstRow(unsigned int row)
{
    m_currentIndex = row;
    BXDEBUG << "Current Index" << m_currentIndex;
}

// Groups the answers by number, in ascending order because the map sorts its keys. If "2" has 3
// votes and "2.0" has 1, and both are read as 2, they become one row "2" with 4 votes. Texts that
// are not finite numbers are logged and left out, so the rows may add up to less than the total.
QMap<double, QPair<QString, int>> ChartContainer::numericRowsByValue(const QMap<QString, int> &answerCounts)
{
    QMap<double, QPair<QString, int>> rows;
    for (auto it = answerCounts.constBegin(); it != answerCounts.constEnd(); ++it) {
        bool ok = false;
        const double value = stringToDouble(it.key(), &ok);
        // NaN is neither less nor greater than any number, which would upset the map's order, so
        // it is refused along with infinity and unreadable texts.
        if (!ok || !std::isfinite(value)) {
            BXWARNING << "not a numeric answer in a numeric list:" << it.key();
            continue;
        }
        // Equal values are one row: the earlier text stays, the counts add up.
        auto row = rows.find(value);
        if (row == rows.end())
            rows.insert(value, qMakePair(it.key(), it.value()));
        else
            row->second += it.value();
    }
    return rows;
}

// Merges equal values first and sorts by votes afterwards: values 1, 2 and 3 with 4, 7 and 4 votes
// come out as 2, 1, 3. The number serves only to set the starting order; the result holds the text
// and the count.
QList<QPair<QString, int>> ChartContainer::numericRowsByPopularity(const QMap<QString, int> &answerCounts)
{
    const QMap<double, QPair<QString, int>> byValue = numericRowsByValue(answerCounts);
    QList<QPair<double, QPair<QString, int>>> rows;
    for (auto it = byValue.constBegin(); it != byValue.constEnd(); ++it)
        rows.append(qMakePair(it.key(), it.value()));
    // Stable over ascending values: equal counts stay in value order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
    QList<QPair<QString, int>> out;
    for (const auto &row : qAsConst(rows))
        out.append(row.second);
    return out;
}

// Cuts the answers down to the rows on view. Numeric lists put them into byPopularity or byValue,
// depending on the setting, and hand over all the answers in counts; other lists put just the rows
// on view into counts. It also stores the clamped first row in m_currentIndex, which callers read
// afterwards.
ChartContainer::ShownRows ChartContainer::shownRows(const QMap<QString, int> &answerCounts,
                                                    unsigned int firstRow, bool numericLists)
{
    ShownRows rows;
    // Measured over all the answers and not only those on view, so the value does not change while
    // the user scrolls.
    for (auto it = answerCounts.constBegin(); it != answerCounts.constEnd(); ++it)
        rows.longest = qMax(rows.longest, it.key().size());

    unsigned int first = 0;
    if (numericLists) {
        const bool popular = m_settings && m_settings->isResultsNumSortByPopular();
        if (popular) {
            rows.byPopularity = numericRowsByPopularity(answerCounts);
            // Counted after equal values are merged but before the list is cut: 12 texts, two of
            // which mean the same number, give 11 rows.
            rows.rowCount = rows.byPopularity.size();
            first = clampFirstRow(firstRow, rows.rowCount);
            rows.byPopularity = rows.byPopularity.mid(int(first), rowsShown);
        } else {
            const QMap<double, QPair<QString, int>> byValue = numericRowsByValue(answerCounts);
            rows.rowCount = byValue.size();
            first = clampFirstRow(firstRow, rows.rowCount);
            int i = 0;
            for (auto it = byValue.constBegin(); it != byValue.constEnd(); ++it, ++i) {
                if (i >= int(first) && i < int(first) + rowsShown)
                    rows.byValue.insert(it.key(), it.value());
            }
        }
        rows.counts = answerCounts;
    } else {
        rows.rowCount = answerCounts.size();
        first = clampFirstRow(firstRow, rows.rowCount);
        int i = 0;
        for (auto it = answerCounts.constBegin(); it != answerCounts.constEnd(); ++it, ++i) {
            if (i >= int(first) && i < int(first) + rowsShown)
                rows.counts.insert(it.key(), it.value());
        }
    }
    setFirstRow(first);
    return rows;
}

// shownRows has to run first, because it sets the m_currentIndex that is passed on to the page.
void ChartContainer::drawRows(const QMap<QString, int> &answerCounts, unsigned int total,
                              unsigned int firstRow, IVoteConstants::VoteMode mode, bool demographicsOff,
                              bool numericLists)
{
    const ShownRows rows = shownRows(answerCounts, firstRow, numericLists);
    m_webView->updateValues(rows.counts, rows.byValue, rows.byPopularity, total, m_currentIndex,
                            rows.rowCount, rows.longest, mode, demographicsOff);
}

// Draws the shown session from the given row on. For a numeric question getResultsNum() decides:
// true draws rows, false a histogram, for which the row is ignored. If the stack has no current
// session, a row chart is sent empty with a total of 0.
void ChartContainer::updateChart(unsigned int firstRow)
{
    m_webView->setColor(m_settings ? m_settings->getResultsMC() : true);
    if (!m_currentSession)
        return;
    TotalAnswers *tally =
        m_voteSessionStack->hasCurrentVoteSession() ? m_currentSession->getTotalAnswers() : nullptr;
    // A negative count is raised to 0 before the cast; as a 32-bit unsigned number, -1 would turn
    // into 4294967295.
    const unsigned int total = tally ? unsigned(qMax(0, tally->getTotalVotesShown())) : 0;
    const IVoteConstants::VoteMode mode = m_currentSession->getVoteMode();
    if (mode == IVoteConstants::NU && !m_currentSession->getResultsNum()) {
        BXDEBUG << "Histogram here";
        // An empty histogram is not sent: the page keeps what it shows.
        if (tally && total > 0)
            m_webView->updateHistogramData(tally->getHistogramDataJSON(total), total);
        return;
    }
    const QMap<QString, int> answerCounts =
        tally ? tally->getVisualizedDataSource(nullptr) : QMap<QString, int>();
    const bool demographicsOff = isDemographicsPoll(m_currentSession) || m_polling;
    drawRows(answerCounts, total, firstRow, mode, demographicsOff, mode == IVoteConstants::NU);
}

// Takes the same path as updateChart, but for a single question of the session: both rows and
// total are fetched by the self-paced index. The mode is fixed and numeric lists are off, so there
// is neither a histogram nor sorting by value.
void ChartContainer::updateSppChart(unsigned int firstRow)
{
    m_webView->setColor(m_settings ? m_settings->getResultsMC() : true);
    if (!m_currentSession)
        return;
    TotalAnswers *tally =
        m_voteSessionStack->hasCurrentVoteSession() ? m_currentSession->getTotalAnswers() : nullptr;
    const unsigned int total =
        tally ? unsigned(qMax(0, tally->getVoteCountOfQuestion(m_sppQuestionIndex))) : 0;
    const QMap<QString, int> rows =
        tally ? tally->getSppVisualizedDataSource(m_sppQuestionIndex) : QMap<QString, int>();
    // Loaded at each redraw, because resetPage and init leave the marks out for a self-paced
    // chart.
    m_webView->loadAnswer(m_sppCorrectAnswers);
    drawRows(rows, total, firstRow, IVoteConstants::AN_QUIZ, m_polling, false);
}

void ChartContainer::insertSppQuestion()
{
    m_currentSession = m_voteSessionStack->getCurrentVoteSession();
    // ID 0 stands for no session; precisionChangeRequest, demographicsApplyRequest and
    // displayedSession test for it.
    m_currentSessionID = m_currentSession ? m_currentSession->getVoteSessionID() : 0;
    ui.questionList->addItem(tr("Question %1").arg(m_sppQuestionIndex));
    selectEntry(m_sppQuestionIndex - 1);
}

// Runs when the page reports itself ready: it loads precision and, for an ordinary chart, the
// marks, then schedules a draw. A self-paced window also has the state build the next one, so each
// waits for the page before it.
void ChartContainer::init()
{
    BXDEBUG << "init web frame";
    m_webView->init();
    if (m_voteSessionStack->hasCurrentVoteSession() && m_currentSession) {
        if (!m_sppChart)
            m_webView->loadAnswer(m_currentSession->getCorrectAnswers());
        m_webView->loadPrecision(unsigned(m_currentSession->getPrecision()));
    } else if (!m_voteSessionStack->hasCurrentVoteSession()) {
        // Nothing in the stack backs the cached pointer any more, so it is dropped.
        m_currentSession = nullptr;
    }
    // Whatever this page shows, the self-paced run must not wait for ever
    // on the next window.
    if (m_sppChart)
        createNextSppQuestionChartContainer();
    updateGUI(QString(), false, 0);
}

void ChartContainer::createNextSppQuestionChartContainer()
{
    // The state builds the self-paced windows one after the other.
    if (m_stateChartShown)
        m_stateChartShown->createNextSppQuestionChartContainer();
}

// Changes neither the page nor the session, but only sends the request with the session's ID. A
// new value reaches the page through setPrecision.
void ChartContainer::precisionChangeRequest(int numPrecision)
{
    BXDEBUG << "Chart Container level" << numPrecision;
    if (m_currentSessionID != 0)
        emit recomputePrecision(numPrecision, m_currentSessionID);
}

// The ID test keeps a change meant for another session off this page, since the user may have
// moved on. setCorrectBin and unsetCorrectBin keep the same rule.
void ChartContainer::setPrecision(int precision, unsigned int voteSessionID)
{
    if (voteSessionID == m_currentSessionID)
        m_webView->loadPrecision(unsigned(precision));
}

void ChartContainer::setCorrectBin(const QString &key, unsigned int voteSessionID)
{
    if (voteSessionID == m_currentSessionID)
        m_webView->setCorrectBin(key);
}

void ChartContainer::unsetCorrectBin(const QString &key, unsigned int voteSessionID)
{
    if (voteSessionID == m_currentSessionID)
        m_webView->unsetCorrectBin(key);
}

// Unlike setPrecision this ignores the session ID: the menu entry is set whichever question is
// shown.
void ChartContainer::setDemographicsQuestion(const QString &menuId, unsigned int voteSessionID)
{
    Q_UNUSED(voteSessionID)
    m_webView->loadDemographicsQuestion(menuId);
}

int ChartContainer::currentQuestionIndex() const
{
    return ui.questionList->currentIndex();
}

// Moves the selection only. The page, the shown session and the arrows stay as they are, because
// no activated() follows.
void ChartContainer::setCurrentQuestionIndex(int index)
{
    ui.questionList->setCurrentIndex(index);
}

// An empty list counts as being at the end. A poll's entry counts too: with four questions and a
// poll, entry 3 is not the last.
bool ChartContainer::isLastQuestion() const
{
    return ui.questionList->count() == 0 || ui.questionList->currentIndex() == ui.questionList->count() - 1;
}

// The flag goes into the session before the redraw is scheduled, since updateChart reads it to
// choose rows or histogram for a numeric question.
void ChartContainer::verticalRequest()
{
    if (!m_currentSession)
        return;
    m_currentSession->setResultsNum(true, m_questionNumber);
    m_webView->reInitVertical();
    updateGUI(QString(), false, 0);
}

// A numeric question may be on its histogram, so the session is switched to rows first and the
// page is then reset for them. In other modes the session is left alone and only the page's layout
// changes.
void ChartContainer::horizontalRequest()
{
    if (!m_currentSession)
        return;
    if (m_currentSession->getVoteMode() == IVoteConstants::NU) {
        m_currentSession->setResultsNum(true, m_questionNumber);
        m_webView->resetChart(IVoteConstants::NU, m_currentSession->getResultsNum());
    } else {
        m_webView->reInitHorizontal();
    }
    updateGUI(QString(), false, 0);
}

void ChartContainer::histogramRequest()
{
    if (!m_currentSession)
        return;
    if (m_currentSession->getVoteMode() == IVoteConstants::NU) {
        // False sends later draws of this numeric question down the histogram path of updateChart,
        // until one of the two requests above sets it back.
        m_currentSession->setResultsNum(false, m_questionNumber);
        m_webView->resetChart(IVoteConstants::NU, m_currentSession->getResultsNum());
    } else {
        m_webView->reInitHistogramHorizontal();
    }
    updateGUI(QString(), false, 0);
}

// The step may overshoot: at row 7 of 12 it asks for 8, and shownRows brings it back to 7. The
// direction is given to the page before the rows, so it is known when they arrive.
void ChartContainer::scrollDownRequest()
{
    setFirstRow(m_currentIndex + 1);
    m_webView->setScrollDirection(QStringLiteral("F"));
    updateChart(m_currentIndex);
}

void ChartContainer::scrollUpRequest()
{
    // The row is unsigned, so a step back from 0 would wrap round to a huge number.
    if (m_currentIndex > 0)
        setFirstRow(m_currentIndex - 1);
    m_webView->setScrollDirection(QStringLiteral("B"));
    updateChart(m_currentIndex);
}

// Compares the drag's index with the one before: going from 2 to 3 moves the view one row on, from
// 3 to 2 one row back, and the same index does nothing. However far the index jumps, the view
// moves by one row.
void ChartContainer::dragScrollDownRequest(int index)
{
    if (index == m_lastDragDownIndex)
        return;
    if (index > m_lastDragDownIndex) {
        setFirstRow(m_currentIndex + 1);
        m_webView->setScrollDirection(QStringLiteral("F"));
    } else {
        if (m_currentIndex > 0)
            setFirstRow(m_currentIndex - 1);
        m_webView->setScrollDirection(QStringLiteral("B"));
    }
    m_lastDragDownIndex = index;
    updateChart(m_currentIndex);
}

// The mirror image of dragScrollDownRequest with a remembered index of its own: a growing index
// moves the view back, a shrinking one moves it on.
void ChartContainer::dragScrollUpRequest(int index)
{
    if (index == m_lastDragUpIndex)
        return;
    if (index > m_lastDragUpIndex) {
        if (m_currentIndex > 0)
            setFirstRow(m_currentIndex - 1);
        m_webView->setScrollDirection(QStringLiteral("B"));
    } else {
        setFirstRow(m_currentIndex + 1);
        m_webView->setScrollDirection(QStringLiteral("F"));
    }
    m_lastDragUpIndex = index;
    updateChart(m_currentIndex);
}

void ChartContainer::dragStopScrollRequest()
{
    BXDEBUG << "stop scroll gesture";
    m_lastDragDownIndex = -1;
}

// The notice is hidden first so that it does not stay up without its chart.
void ChartContainer::closeEvent(QCloseEvent *event)
{
    hideDemographicsMessage();
    emit windowClosed();
    event->accept();
}

namespace {

// The session keeps its marks as a set, whose order changes from run to
// run; changes are reported in text order, so the last one is always the
// same.
QStringList marksOf(IVoteSession *session)
{
    QStringList marks = session->getCorrectAnswers();
    std::sort(marks.begin(), marks.end());
    return marks;
}

} // namespace

IVoteSession *ChartContainer::displayedSession() const
{
    // Looked up by its ID: the stack may have been cleared meanwhile.
    return m_currentSessionID ? m_voteSessionStack->getVoteSession(m_currentSessionID) : nullptr;
}

// Brings the single, reused record in line with the displayed session. The marks are read back
// from the session, so they must be stored there beforehand. Without a session the record keeps
// its former contents.
void ChartContainer::fillNimbQuestion()
{
    IVoteSession *session = displayedSession();
    if (!session)
        return;
    // Modes other than NU and AN are reported as multiple choice.
    int type = NimbQuestion::MultipleChoice;
    switch (session->getVoteMode()) {
    case IVoteConstants::NU:
        type = NimbQuestion::Numeric;
        break;
    case IVoteConstants::AN:
        type = NimbQuestion::ShortAnswer;
        break;
    default:
        break;
    }
    QStringList answers = marksOf(session);
    // The "other" answer travels as a flag and not as a text: marks A and otherAnswer give a true
    // flag and a list with only A.
    const bool other = answers.contains(CorrectAnswersDialog::otherAnswer);
    answers.removeAll(CorrectAnswersDialog::otherAnswer);
    m_nimbQuestion->setQuestionNumber(int(m_currentSessionID));
    m_nimbQuestion->setQuestionType(type);
    m_nimbQuestion->setQuestionId(session->getUuid());
    m_nimbQuestion->setCorrectAnswerOther(other);
    m_nimbQuestion->setCorrectAnswers(answers);
}

// The session takes the mark first, the record is filled from the session, and the signal goes out
// last, so receivers find both already changed.
void ChartContainer::setMark(IVoteSession *session, const QString &key)
{
    BXDEBUG << "Set" << key;
    session->setCorrectAnswer(key);
    fillNimbQuestion();
    emit correctAnswerSignal(key, m_currentSessionID, m_nimbQuestion, true);
}

// Without withRecord the signal carries a null record, which receivers must expect. That form is
// for the inner steps of a longer change, whose last signal brings the finished state.
void ChartContainer::unsetMark(IVoteSession *session, const QString &key, bool withRecord)
{
    BXDEBUG << "Unset" << key;
    session->unsetCorrectAnswer(key);
    if (withRecord)
        fillNimbQuestion();
    emit correctAnswerSignal(key, m_currentSessionID, withRecord ? m_nimbQuestion : nullptr, false);
}

// Toggles one mark; anonymous sessions take none. If A is marked in a multiple-choice question and
// B is clicked, A goes off without a record and B goes on with one. In other modes B joins A.
void ChartContainer::correctAnswerSlot(QString key)
{
    IVoteSession *session = displayedSession();
    if (!session || session->isAnonymous())
        return;
    if (session->isCorrectAnswer(key)) {
        unsetMark(session, key, true);
        return;
    }
    // A multiple-choice question has one correct answer.
    if (session->getVoteMode() == IVoteConstants::MC) {
        const QStringList marks = marksOf(session);
        for (const QString &mark : marks)
            unsetMark(session, mark, false);
    }
    setMark(session, key);
}

// Of the marks A, B and C, the first two go without a record and C goes with one, by then holding
// no marks. The loop runs over a copy, so unsetting does not disturb it.
void ChartContainer::clearAnswersSlot()
{
    IVoteSession *session = displayedSession();
    if (!session || session->isAnonymous())
        return;
    const QStringList marks = marksOf(session);
    for (int i = 0; i < marks.size(); ++i)
        unsetMark(session, marks.at(i), i + 1 == marks.size());
}

// Steps a single mark through the tally's rows in key order. With rows A, B and C, repeated calls
// mark A, B, C and then nothing. If several answers are marked, all are cleared and the next call
// starts at the first row.
void ChartContainer::selectNextAnswer()
{
    IVoteSession *session = displayedSession();
    if (!session || session->isAnonymous())
        return;
    TotalAnswers *tally = session->getTotalAnswers();
    if (!tally)
        return;
    const QStringList rows = tally->getVisualizedDataSource(nullptr).keys();
    if (rows.isEmpty())
        return;
    const QStringList marks = marksOf(session);
    if (marks.isEmpty()) {
        setMark(session, rows.first());
        return;
    }
    if (marks.size() > 1) {
        clearAnswersSlot();
        return;
    }
    // A mark that is not among the rows gives -1; it has no next row and is cleared just like the
    // last one.
    const int at = rows.indexOf(marks.first());
    if (at >= 0 && at + 1 < rows.size()) {
        unsetMark(session, marks.first(), false);
        setMark(session, rows.at(at + 1));
    } else {
        // Past the last answer: no mark, until the next press starts over.
        unsetMark(session, marks.first(), true);
    }
}

// The former dialog is deleted only when the next one is made, and the window, as its parent,
// deletes the last. exec() runs an event loop of its own, so votes and redraws go on while the
// dialog is open.
void ChartContainer::correctAnswerDialogSlot()
{
    IVoteSession *session = displayedSession();
    delete m_correctAnswersDialog;
    m_correctAnswersDialog = new CorrectAnswersDialog(session, this);
    QPointer<CorrectAnswersDialog> dialog = m_correctAnswersDialog;
    dialog->exec();
}

// ---- Demographic filter ----

bool ChartContainer::isDemographicsDataEmpty(const QList<DemographicsResponse> &responses)
{
    // none_of is true for an empty list, so no responses at all and nothing but blank votes both
    // count as no data.
    return std::none_of(responses.begin(), responses.end(),
                        [](const DemographicsResponse &r) { return !r.vote.isEmpty(); });
}

void ChartContainer::hideDemographicsMessage()
{
    if (m_onTopMessage)
        m_onTopMessage->hide();
}

void ChartContainer::showNoDemographicsDataMessage()
{
    // Made at the first need and then used again for later notices.
    if (!m_onTopMessage)
        m_onTopMessage = new OnTopMessage(this);
    m_onTopMessage->showMessage(windowTitle(), noDemographicsHeading(), noDemographicsText());
    m_onTopMessage->show();
    m_onTopMessage->raise();
}

QString ChartContainer::noDemographicsHeading()
{
    return tr("No demographics data available.");
}

QString ChartContainer::noDemographicsText()
{
    return tr("In order to filter responses by the demographics categories, you first need to collect the "
              "information from your audience. You can do that by running the demographic questions from the "
              "settings button on the main toolbar.");
}

// Choices from 1 to the number of questions are filters; others mean none. With three questions, 2
// takes the entry at 1 and the menu ID "demographics2", while 0 or 4 gives "demographicsNone". The
// signal goes out after the chart is updated, and not at all while polling, without a session or
// when the question has no responses.
void ChartContainer::demographicsApplyRequest(int whichDemographics)
{
    BXDEBUG << "Chart Container demographics: whichDemogrpahics=" << whichDemographics
            << ", polling=" << m_polling;
    // Done before any refusal below, so an earlier notice goes away in each case.
    hideDemographicsMessage();
    if (m_polling || m_currentSessionID == 0)
        return;
    const QList<DemographicsQuestion> questions =
        m_demographicsSettings ? m_demographicsSettings->getAllQuestions() : QList<DemographicsQuestion>();
    const bool filter = whichDemographics >= 1 && whichDemographics <= questions.size();
    QString menuId = QStringLiteral("demographicsNone");
    if (filter) {
        const DemographicsQuestion question = questions.at(whichDemographics - 1);
        // Nothing to split by: the chart, the menu and the other window stay.
        if (isDemographicsDataEmpty(m_demographicsSettings->getResponses(question.seedId))) {
            showNoDemographicsDataMessage();
            return;
        }
        // Kept in members because the delayed screenshot call takes no arguments.
        m_demographicsIndex = whichDemographics;
        m_demographicsQuestion = question;
    }
    updateChartAfterApplyDemographics(0, filter ? whichDemographics : 0);
    if (filter) {
        menuId = QStringLiteral("demographics%1").arg(whichDemographics);
        // The page needs a moment to draw the groups before the picture.
        QTimer::singleShot(demographicsScreenshotDelayMs, this,
                           &ChartContainer::callbackTakeScreenshotChartAfterApplyDemographics);
    }
    emit demographicsQuestionSignal(menuId, m_currentSessionID);
}

// Cuts the rows as updateChart does, but also hands the page the record behind each answer and the
// number of the chosen question, 0 for none. A numeric question on its histogram has no rows to
// group and is left as it is.
void ChartContainer::updateChartAfterApplyDemographics(unsigned int firstRow, int whichDemographics)
{
    m_webView->setDemographicsGroupColors();
    if (!m_currentSession)
        return;
    TotalAnswers *tally =
        m_voteSessionStack->hasCurrentVoteSession() ? m_currentSession->getTotalAnswers() : nullptr;
    const IVoteConstants::VoteMode mode = m_currentSession->getVoteMode();
    if (mode == IVoteConstants::NU && !m_currentSession->getResultsNum())
        return;
    const unsigned int total = tally ? unsigned(qMax(0, tally->getTotalVotesShown())) : 0;
    // Copies: the records stay valid while the engine goes on counting.
    QMap<QString, RichQClickerAnswer> records;
    const QMap<QString, int> answerCounts =
        tally ? tally->getVisualizedDataSource(&records) : QMap<QString, int>();
    // These pointers lead into the local map above, so that map must not change after this loop,
    // and they end with this method: the web view may use them only during the call.
    QMap<QString, RichQClickerAnswer *> answers;
    for (auto it = records.begin(); it != records.end(); ++it)
        answers.insert(it.key(), &it.value());
    const ShownRows rows = shownRows(answerCounts, firstRow, mode == IVoteConstants::NU);
    m_webView->updateValuesAfterApplyDemographics(rows.counts, rows.byValue, rows.byPopularity, total,
                                                  m_currentIndex, rows.rowCount, rows.longest, mode,
                                                  m_polling, whichDemographics, answers);
}

// Called by the timer; the session ID is read now, so it is that of the question on view when the
// picture is taken. Without a screenshot service nothing happens.
void ChartContainer::callbackTakeScreenshotChartAfterApplyDemographics()
{
    if (m_screenshot)
        m_screenshot->takeScreenshotChartWindowAfterApplyDemographics(
            this, m_currentSessionID, m_demographicsIndex, m_demographicsQuestion);
}
