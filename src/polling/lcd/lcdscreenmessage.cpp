#include "polling/lcd/lcdscreenmessage.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/ivotesessionstack.h"
#include "engine/vote/totalanswers.h"
#include "polling/controller/controller.h"
#include "polling/votetimer/votetimer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// count x 100 / total in single precision, rounded half away from zero.
int percentOf(int count, int total)
{
    if (total <= 0)
        return 0;
    // 1 of 8 gives 12.5 and so 13; 1 of 3 gives 33, so three equal shares add up to 99, not 100.
    const float value = float(count) * 100.0f / float(total);
    return int(std::round(value));
}

// A period of 0 would divide by zero; the settings hold 2, 5 or 10.
int period(unsigned value)
{
    return value == 0 ? 1 : int(value);
}

} // namespace

const QString LCDScreenMessage::avgCompletionText = QStringLiteral("Avg Compl: ");

LCDScreenMessage::LCDScreenMessage(BallotixSettings *settings, Controller *controller,
                                   IVoteSessionStack *stack, VoteTimer *voteTimer)
    : settings(settings), controller(controller), stack(stack), voteTimer(voteTimer), timer(new QTimer)
{
    connect(timer, &QTimer::timeout, this, &LCDScreenMessage::callback);
}

LCDScreenMessage::~LCDScreenMessage()
{
    delete timer;
}

void LCDScreenMessage::start()
{
    // The first callback comes a second later. The counters are not reset here but by the first
    // idle tick in callback().
    timer->start(1000);
}

void LCDScreenMessage::stop()
{
    timer->stop();
}

bool LCDScreenMessage::isActive() const
{
    return timer->isActive();
}

void LCDScreenMessage::callback()
{
    if (!stack || !stack->hasCurrentSession())
        return;
    IVoteSession *session = stack->getCurrentVoteSession();
    if (!session || !session->getTotalAnswers())
        return;
    tally = session->getTotalAnswers();

    const IVoteConstants::VoteMode mode = session->getVoteMode();
    votingActive = session->getVoteStatus() == IVoteSessionMutators::Running;
    // Showing lasts one tick beyond the running state, so the closing vote count is still sent,
    // with the idle text in place of the time. The tick after that finds wasActive false and goes
    // idle.
    showing = votingActive || wasActive;
    wasActive = votingActive;
    if (!showing) {
        displayCounter = 0;
        tickCounter = 0;
        return;
    }

    bool refreshLine2 = true;
    if (mode == IVoteConstants::NU)
        refreshLine2 = tickCounter % period(settings->getBaseNum2()) == 0;
    else if (mode != IVoteConstants::MC)
        refreshLine2 = tickCounter % period(settings->getBaseAlpha2()) == 0;

    QString line1 = votingActive && voteTimer ? voteTimer->toString() : idleTimeText;
    QString line2;
    if (mode == IVoteConstants::MC)
        callbackMC(line1, line2);
    else if (mode == IVoteConstants::AN_QUIZ)
        callbackQUIZ(line1, line2, mode, refreshLine2);
    else
        callbackNUAN(line1, line2, mode, refreshLine2);

    const int width = 15 - line1.size();
    line1 += QStringLiteral(" %1").arg(tally->getTotalVotesShown(), width);

    if (controller) {
        controller->printToScreenDevice(line1, 1);
        if (refreshLine2)
            controller->printToScreenDevice(line2, 2);
    }
    ++tickCounter;
}

void LCDScreenMessage::callbackMC(QString &line1, QString &line2)
{
    const unsigned mcMode = settings->getBaseMcMode();
    const int turn = period(settings->getBaseMultiple());
    ++displayCounter;

    const QMap<QString, int> counts = tally->getVisualizedDataSource(nullptr);
    const int totalShown = tally->getTotalVotesShown();

    // Mode 0 keeps to counts and mode 1 to percentages; other modes alternate. The counter is
    // already raised, so a turn of 5 flips the form on counts 1, 6 and 11.
    if (mcMode == 0)
        showNumbers = true;
    else if (mcMode == 1)
        showNumbers = false;
    else if ((displayCounter - 1) % turn == 0)
        showNumbers = !showNumbers;

    line1 += showNumbers ? QStringLiteral(" NUM ") : QStringLiteral(" PCT ");

    const bool noVotes = tally->getTotalVotes() == 0 || totalShown == 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (showNumbers) {
            // Each answer gets three characters, so five fill 15. Counts from 100 up become "+99"
            // to keep the columns; 100 percent takes a fourth character for its leading space,
            // which makes 16.
            line2 += it.value() < 100 ? QStringLiteral("%1").arg(it.value(), 3) : QStringLiteral("+99");
        } else {
            const int percent = noVotes ? 0 : percentOf(it.value(), totalShown);
            line2 += QStringLiteral("%1").arg(percent, percent == 100 ? 4 : 3);
        }
    }
}

void LCDScreenMessage::callbackNUAN(QString &, QString &line2, IVoteConstants::VoteMode mode, bool refresh)
{
    if (!refresh)
        return;
    const bool numeric = mode == IVoteConstants::NU;
    const bool percent = numeric ? settings->getBaseNumMode() : settings->getBaseAlphaMode();
    // At least 1, so that with a non-empty summary the modulo below never divides by zero.
    const int top = std::max(1, int(numeric ? settings->getBaseNum1() : settings->getBaseAlpha1()));

    const QMap<QString, int> counts = tally->getVisualizedDataSource(nullptr);
    const int total = tally->getTotalVotesShown();
    BXDEBUG << "numTotalVotes =" << total;
    if (total < 1 || counts.isEmpty()) {
        line2 = tr("No votes");
        return;
    }

    std::vector<std::pair<int, QString>> summary;
    orderVoteSummary(counts, summary);
    const int pairs = int(summary.size());
    const int shown = std::min(pairs, top);
    // The summary ascends, so reading from its end shows the most votes first. With 4 answers and
    // a top of 3, successive refreshes read entries 3, 2 and 1, then 3 again.
    const int index = displayCounter % shown;
    const std::pair<int, QString> &entry = summary[size_t(pairs - 1 - index)];

    QString text = percent ? QStringLiteral("%2 %1%").arg(percentOf(entry.first, total))
                           : QStringLiteral("%2 %1").arg(entry.first);
    // 18 is the 16 characters of the line plus the two of the "%2" marker still in the text. "%2
    // 45%" has 6, so the answer is cut or padded to 12, and " 45%" completes the 16.
    const int w = std::max(0, 18 - text.size());
    text = text.arg(entry.second.left(w).leftJustified(w, QLatin1Char(' ')));
    line2 = text;

    displayCounter = index + 1;
    BXDEBUG << "maxLCD, numPrint =" << displayCounter;
    BXDEBUG << "str = " << line2;
}

void LCDScreenMessage::callbackQUIZ(QString &, QString &line2, IVoteConstants::VoteMode, bool refresh)
{
    if (refresh)
        line2 = tr(qPrintable(avgCompletionText + tally->getSppAverageCompletion()));
    BXDEBUG << "maxLCD, numPrint =" << displayCounter;
    BXDEBUG << "str = " << line2;
}

void LCDScreenMessage::orderVoteSummary(const QMap<QString, int> &counts,
                                        std::vector<std::pair<int, QString>> &summary)
{
    summary.clear();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        BXDEBUG << "val" << it.value() << it.key();
        summary.emplace_back(it.value(), it.key());
    }
    // Equal counts are ordered by answer, so ties don't swap places between refreshes. A 3, B 5, C
    // 3 sorts to A, C, B, which callbackNUAN() shows as B, C, A.
    std::stable_sort(summary.begin(), summary.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
}
