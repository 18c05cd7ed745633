#pragma once

#include "polling/idemographicssettings.h"
#include "polling/toolbar/ipollingtoolbar.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

class ActionList;
class BallotixSettings;
class BaseManagementEventsQt;
class DemographicsRun;
class IDesignStyle;
class IVoteSessionStack;
class LeftBar;
class PollingStoppedStateWidget;
class PollingVoteStateWidget;
class QAction;
class QApplication;
class QHBoxLayout;
class QStackedLayout;
class QStackedWidget;
class QTimer;
class SessionsParameters;
class StatusWidget;
class VoteControlWidget;
class VoteTimer;

// The floating polling toolbar kept over the presentation: a left strip and
// either a status line or the polling controls with counter and timer. The
// application's states choose its layout mode and properties; it keeps
// itself on top and on a screen, remembers where it was dragged, counts the
// running question's votes and queues the demographic questions.
class BallotixLite : public QDialog, public IPollingToolbar
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
    Q_PROPERTY(bool polling READ isPolling WRITE setPolling)
    Q_PROPERTY(bool minimized READ isMinimized WRITE setMinimized)
public:
    BallotixLite(QApplication *application, IVoteSessionStack *voteSessionStack,
                 SessionsParameters *sessionsParameters, BallotixSettings *settings,
                 IDemographicsSettings *demographicsSettings, DemographicsRun *demographicsRun,
                 ActionList *actionList, VoteTimer *voteTimer, BaseManagementEventsQt *baseEvents,
                 IDesignStyle *designStyle, QWidget *parent = nullptr);
    ~BallotixLite() override;

    bool getDisplayWin() const { return displayWin; }
    void setDisplayWin(bool value);
    bool isPolling() const { return polling; }
    void setPolling(bool value) { polling = value; }
    bool isMinimized() const { return minimized; }
    void setMinimized(const bool on);

    QObject *toolbarObject() override { return this; }
    QObject *voteControlObject() override;
    QWidget *toolbarWindow() override { return this; }
    bool isToolbarVisible() const override { return isVisible(); }
    void showToolbar() override { setVisible(true); }
    void setLongAnswerPolling(bool on) override;

    void setWidgetLayout(const int &mode) override;
    int layoutMode() const { return m_layoutMode; }
    LeftBar *getLeftBar() const { return m_leftBar; }
    void restorePosition() override;
    void savePosition() override;
    void loadDemographicsQuestions() override;
    QList<DemographicsQuestion> getDemographicsQuestions() const override { return m_demographicsQuestions; }
    int getCurrentDemographicsQuestion(DemographicsQuestion &question, bool &runAll,
                                       int &count) const override;
    void nextDemographicsQuestion() override;
    void restoreTimer() override;
    void setDemographicsParameters(bool isDemographics, int index) override;
    void resetQuestionType() override;
    int autoAdvanceSeconds() const { return m_autoAdvanceSeconds; }
    QPoint rememberedPosition() const { return originalPosition; }
    QString styleSheetText() const { return m_styleSheet; }
    // The default position on the screens as they are now.
    static QPoint defaultPosition();

    VoteControlWidget *voteControl() const { return m_voteControlWidget; }
    StatusWidget *statusWidget() const { return m_statusWidget; }
    PollingVoteStateWidget *pollingVoteState() const { return m_pollingVoteStateWidget; }
    QStackedWidget *pollingStack() const { return m_pollingStack; }
    QWidget *controlPage() const { return m_controlPage; }
    int currentPage() const;

    // The meeting's demographic run, which the session exporter reads; the
    // toolbar starts it, the polling states advance and end it.
    DemographicsRun *demographicsRun() const override { return m_demographicsRun; }

signals:
    // The demographic questions just loaded, in menu order, for the action
    // list's demographics submenu.
    void demographicsQuestionsLoaded(QList<DemographicsQuestion> questions);

public slots:
    // The running question's vote count, as the engine counted it.
    void newVoteReceived(QString clickerID, bool isSppPolling, int qIndex, int totalVotes);
    void resetLocationSlot();
    void switchNormalStyle() override;
    void switchSmallStyle() override;
    void switchSppNormalStyle();
    void switchSppSmallStyle();
    void switchNoneSppNormalStyle();
    void switchNoneSppSmallStyle();
    // The normal or small plain (not self-paced) style, as the settings say.
    void switchNoneSppStyle() override;
    void updateToolBarSize();
    void moveIfOffScreen();
    void desktopDisplayScreenCountChanged(int newScreenCount);
    void keyPressEvent(QKeyEvent *event) override;
    void sendTopForRunning();
    void sendTopForRunning(bool _retop);
    void startDemographicsPolling(QAction *demographicsQuestionAction);
    void startAllDemographicsPolling();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void repolish();
    void updatePageArea();
    void applyStyleSheet(const QString &text, bool always);
    void setAccessibleTexts();
    void keepOnScreen();
    void refreshDesktopGeometry();
    void stayOnTopStep(bool retop);
    void triggerStartStop();

    VoteControlWidget *m_voteControlWidget;
    QString m_styleSheet;
    ActionList *m_actionList;
    IVoteSessionStack *m_voteSessionStack;
    SessionsParameters *m_sessionsParameters;
    VoteTimer *m_voteTimer;
    BaseManagementEventsQt *m_baseEvents;
    IDesignStyle *m_designStyle;
    QHBoxLayout *m_mainLayout;
    LeftBar *m_leftBar;
    QWidget *m_controlPage;
    QPoint dragPosition;
    QWidget *m_pageArea;
    QStackedLayout *m_pageLayout;
    StatusWidget *m_statusWidget;
    QStackedWidget *m_pollingStack;
    PollingVoteStateWidget *m_pollingVoteStateWidget;
    PollingStoppedStateWidget *m_pollingStoppedStateWidget;
    QHBoxLayout *m_controlPageLayout;
    bool m_keepOnTop = false;
    bool displayWin = false;
    bool polling = false;
    bool minimized = false;
    int m_layoutMode = 0;
    QApplication *m_application;
    BallotixSettings *m_settings;
    IDemographicsSettings *m_demographicsSettings;
    DemographicsRun *m_demographicsRun;
    QList<DemographicsQuestion> m_demographicsQuestions;
    QPoint originalPosition;
    QTimer *m_topTimer;
    int m_autoAdvanceSeconds = 0;
    int defaultWidth = 400;
    int defaultHeight = 250;
    // Desktop snapshot, for the logs.
    int m_screenCount = 0;
    int m_x = 0;
    int m_y = 0;
    QRect m_desktop;
};
