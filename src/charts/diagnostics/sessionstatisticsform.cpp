/*
 * Lays out seven labelled text boxes and fills them with the strings of a vote-loss analysis. The
 * constructor makes each row through addResult, which sets both the label and the box, and calls
 * retranslate last because that writes into the labels the rows have created. showResults
 * calculates nothing and only copies text across, so it can run again for another session.
 */
#include "charts/diagnostics/sessionstatisticsform.h"

#include "charts/diagnostics/parsesessionstatistics.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QTextEdit>

SessionStatisticsForm::SessionStatisticsForm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The order of these calls is the order of the rows; the last argument is how many text lines
    // the box is high.
    sessionName = addResult(sessionNameLabel, QStringLiteral("sessionName"), 1);
    totalLossesOfVotes = addResult(totalLossesLabel, QStringLiteral("totalLossesOfVotes"), 1);
    seqNumOfLosVotes = addResult(seqNumLabel, QStringLiteral("seqNumOfLosVotes"), 6);
    totalCountedVotes = addResult(countedLabel, QStringLiteral("totalCountedVotes"), 1);
    totalCountedVotesAfterPollingStopped =
        addResult(afterStopLabel, QStringLiteral("totalCountedVotesAfterPollingStopped"), 1);
    totalRxVotes = addResult(receivedLabel, QStringLiteral("totalRxVotes"), 1);
    sessionRxHostoryFile = addResult(historyFileLabel, QStringLiteral("sessionRxHostoryFile"), 2);
    retranslate();
}

// Needs the form layout to be installed already: it is fetched with layout() and cast without a
// check.
QTextEdit *SessionStatisticsForm::addResult(QLabel *&label, const QString &objectName, int lines)
{
    label = new QLabel(this);
    auto *edit = new QTextEdit(this);
    edit->setObjectName(objectName);
    // Names and paths come from files: never taken as markup.
    edit->setAcceptRichText(false);
    const QFontMetrics metrics(edit->font());
    // Frame and document margin count twice, for top and bottom. With a line spacing of 16, a
    // frame of 1 and a margin of 4, one line gives 16 + 10 + 2 = 28 pixels and six lines give 108.
    const int frame = 2 * edit->frameWidth() + int(2 * edit->document()->documentMargin());
    edit->setFixedHeight(lines * metrics.lineSpacing() + frame + 2);
    if (lines == 1)
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label->setBuddy(edit);
    static_cast<QFormLayout *>(layout())->addRow(label, edit);
    return edit;
}

// Each call replaces the previous texts completely, so no result of an earlier session stays
// behind.
void SessionStatisticsForm::showResults(const ParseSessionStatistics &statistics)
{
    sessionName->setPlainText(statistics.sessionName);
    totalLossesOfVotes->setPlainText(statistics.totalLossesOfVotes);
    seqNumOfLosVotes->setPlainText(statistics.seqNumOfLosVotes);
    totalCountedVotes->setPlainText(statistics.totalCountedVotes);
    totalCountedVotesAfterPollingStopped->setPlainText(statistics.totalCountedVotesAfterPollingStopped);
    totalRxVotes->setPlainText(statistics.totalRxVotes);
    sessionRxHostoryFile->setPlainText(statistics.sessionRxHostoryFile);
}

void SessionStatisticsForm::setReadOnly(bool readOnly)
{
    for (QTextEdit *edit : {sessionName, totalLossesOfVotes, seqNumOfLosVotes, totalCountedVotes,
                            totalCountedVotesAfterPollingStopped, totalRxVotes, sessionRxHostoryFile})
        edit->setReadOnly(readOnly);
}

// Touches the labels only, so the language can change while results are on show.
void SessionStatisticsForm::retranslate()
{
    sessionNameLabel->setText(tr("Session Name"));
    totalLossesLabel->setText(tr("Total Losses of Votes"));
    seqNumLabel->setText(tr("Vote Lost Between Sequence Numbers"));
    countedLabel->setText(tr("Total Counted Votes"));
    afterStopLabel->setText(tr("Total Received Votes after Polling Stopped"));
    receivedLabel->setText(tr("Total Received Votes"));
    historyFileLabel->setText(tr("Session Received Vote History File"));
}
