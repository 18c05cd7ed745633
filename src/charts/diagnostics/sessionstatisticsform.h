#pragma once

#include <QWidget>

class ParseSessionStatistics;
class QLabel;
class QTextEdit;

// The seven labelled results of a vote-loss analysis, each in a text edit
// named after its result; shared by both statistics dialogs.
class SessionStatisticsForm : public QWidget
{
    Q_OBJECT
public:
    explicit SessionStatisticsForm(QWidget *parent = nullptr);

    void showResults(const ParseSessionStatistics &statistics);
    void setReadOnly(bool readOnly);
    void retranslate();

    QTextEdit *sessionName;
    QTextEdit *totalLossesOfVotes;
    QTextEdit *seqNumOfLosVotes;
    QTextEdit *totalCountedVotes;
    QTextEdit *totalCountedVotesAfterPollingStopped;
    QTextEdit *totalRxVotes;
    QTextEdit *sessionRxHostoryFile;

private:
    QTextEdit *addResult(QLabel *&label, const QString &objectName, int lines);

    QLabel *sessionNameLabel;
    QLabel *totalLossesLabel;
    QLabel *seqNumLabel;
    QLabel *countedLabel;
    QLabel *afterStopLabel;
    QLabel *receivedLabel;
    QLabel *historyFileLabel;
};
