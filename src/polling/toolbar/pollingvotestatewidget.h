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

    QLabel *voteCountLabel() const { return built()->totalVoteNumberLabel; }
    QLabel *timeLabel() const { return built()->timerLabel; }
    QToolButton *addButton() const { return built()->addTimeButton; }
    QToolButton *subtractButton() const { return built()->subtractTimeButton; }
    bool isRefreshing() const;
    // Timer, counter, buttons and their white frame (a text edit) are unseen
    // until a question runs and costly to make: they are made on the first
    // need (the toolbar's first polish, this widget shown, or any member
    // reaching them) and kept from then on.
    void ensureBuilt();
    bool isBuilt() const { return m_built; }

public slots:
    void refreshUiOnStartVotes(bool isSppSession);
    void refreshUiOnStopVotes();
    void refreshLcd();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Size { Initial, Normal, Small };

    PollingVoteStateWidget *built() const;
    void placeChildren();
    void showCount();

    QLabel *totalVoteNumberLabel = nullptr;
    QLabel *timerLabel = nullptr;
    QToolButton *subtractTimeButton = nullptr;
    QToolButton *addTimeButton = nullptr;
    QPlainTextEdit *whiteFrame = nullptr;
    bool m_built = false;
    // Kept for the children until they are made.
    Size m_size = Size::Initial;
    int m_voteCount = 0;
    ActionList *actionList;
    VoteTimer *voteTimer;
    IDesignStyle *designStyle;
    QTimer *refreshTimer;
};
