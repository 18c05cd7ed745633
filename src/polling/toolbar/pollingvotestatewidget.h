#pragma once

#include <QWidget>

class ActionList;
class IDesignStyle;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class VoteTimer;

// The timer and the vote counter, with the buttons that add and take away
// timer time; shown while a question is polled.
class PollingVoteStateWidget : public QWidget
{
    Q_OBJECT
public:
    PollingVoteStateWidget(ActionList *actionList, VoteTimer *voteTimer, IDesignStyle *designStyle,
                           QWidget *parent = nullptr);

    void normalSize();
    void smallSize();
    // Right-justified to four places; a longer count is shown whole.
    void setVoteCount(int count);

    QLabel *voteCountLabel() const { return totalVoteNumberLabel; }
    QLabel *timeLabel() const { return timerLabel; }
    QToolButton *addButton() const { return addTimeButton; }
    QToolButton *subtractButton() const { return subtractTimeButton; }
    bool isRefreshing() const;

public slots:
    void refreshUiOnStartVotes(bool isSppSession);
    void refreshUiOnStopVotes();
    void refreshLcd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeChildren(bool normal);
    // Widens the counter, its box and the widget as far as the count needs in
    // the counter's font: four digits at least, clear of the box's border.
    void fitCount();

    QLabel *totalVoteNumberLabel = nullptr;
    QLabel *timerLabel = nullptr;
    QToolButton *subtractTimeButton = nullptr;
    QToolButton *addTimeButton = nullptr;
    QPlainTextEdit *whiteFrame = nullptr;
    ActionList *actionList;
    VoteTimer *voteTimer;
    IDesignStyle *designStyle;
    QTimer *refreshTimer;
    bool m_normal = true;
    int m_countExtra = -1;
};
