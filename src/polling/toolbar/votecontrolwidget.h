#pragma once

#include "engine/vote/ivoteconstants.h"

#include <QMap>
#include <QString>
#include <QWidget>

class ActionList;
class BallotixSettings;
class BaseManagementEventsQt;
class IDesignStyle;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolButton;
class SessionsParameters;

// The start/stop button with its question-type menu, the chart and options
// buttons and the "AP mode" marker of anonymous polling. Its buttons reach
// the state machine as numbered actions; it decides nothing itself.
class VoteControlWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString toolTipVoteTrigger READ getToolTipVoteTrigger WRITE setToolTipVoteTrigger)
    Q_PROPERTY(QString toolTipShowHideCharts READ getToolTipShowHideCharts WRITE setToolTipShowHideCharts)
public:
    VoteControlWidget(SessionsParameters *sessionsParameters, BallotixSettings *settings,
                      ActionList *actionList, BaseManagementEventsQt *baseEvents, IDesignStyle *designStyle,
                      QWidget *parent = nullptr);

    void normalSize();
    void smallSize();
    void resetQuestionType();
    // Long answers are selectable (and last in the menu) only while on.
    void setLongAnswerPolling(bool on);
    // Each space becomes a line break, so two-word names take two lines.
    void setVoteTriggerText(QString text);

    QString getToolTipVoteTrigger() const { return toolTipVoteTrigger; }
    void setToolTipVoteTrigger(const QString &text);
    QString getToolTipShowHideCharts() const { return toolTipShowHideCharts; }
    void setToolTipShowHideCharts(const QString &text);

    QToolButton *triggerButton() const { return voteTriggerButton; }
    QToolButton *chartButton() const { return showBarchartToolButton; }
    QToolButton *optionButton() const { return optionToolButton; }
    QLabel *anonymousLabel() const { return APModeLabel; }
    QMenu *typeMenu() const { return m_typeMenu; }
    QList<int> selectableModes() const { return m_modeActions.keys(); }
    bool isPolling() const { return m_polling; }

signals:
    void on_voteTriggerButton_clicked();
    void on_showBarchartToolButton_clicked();
    void on_optionToolButton_clicked();

public slots:
    void vclicked();
    void startStopClicked(bool check);
    void voteSessionChanged();
    void refreshUiOnStartVotes(bool isSppSession);
    void refreshUiOnStopVotes();
    void refreshUiOnWaitingSppSetup();
    IVoteConstants::VoteMode getMode();
    void setPolling(bool _polling);
    void refreshWindowForVote();
    void disableControl();
    void modeSelected(QAction *selectedActions);
    void anonymusClicked(bool value);
    void leftArrowClicked();
    void rightArrowClicked();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupTexts();
    // The start button as wide as its label needs in its font (never below
    // the designed width), the controls beside it moved along.
    void fitTriggerButton(bool placeAnyway);
    void applyTypeMenu();
    void selectMultipleChoice();
    void selectByArrow(bool next);

    QToolButton *showBarchartToolButton;
    QToolButton *voteTriggerButton;
    QToolButton *optionToolButton;
    QLabel *APModeLabel;
    SessionsParameters *m_sessionsParameters;
    BallotixSettings *m_settings;
    ActionList *m_actionList;
    BaseManagementEventsQt *m_baseEvents;
    IDesignStyle *m_designStyle;
    QMenu *m_typeMenu = nullptr;
    QActionGroup *m_typeGroup = nullptr;
    QMap<int, QAction *> m_modeActions;
    QAction *m_longAnswerAction = nullptr;
    bool m_sessionUiActive = false;
    bool m_polling = false;
    int m_mode = IVoteConstants::MC;
    bool m_anonymous = false;
    QString toolTipVoteTrigger;
    QString toolTipShowHideCharts;
    bool m_longAnswerEnabled = true;
    bool m_mcOnly = false;
    bool m_isSpp = false;
    bool m_smallSize = false;
    int m_triggerWidth = 90;
};
