#pragma once

#include "remotes/rollcall/rollcallboard.h"
#include "remotes/rollcall/staterollcall.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

class BallotixSettings;
class Controller;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RollCallModel;
class VoteEventsQt;

// The roll-call window: the students' cards with their codes on a QML board,
// page after page, with the page countdown and the registered count. The
// board calls back getPageInfo through the context property
// "rollcallGUIcallback". The board's view comes from its module, loaded on
// the first roll call.
class RollCallGUI : public QDialog, public IRollCallWindow
{
    Q_OBJECT
public:
    static constexpr int defaultWidth = 990;
    static constexpr int defaultHeight = 650;
    static constexpr int secondsStep = 20;
    // The add and subtract-time buttons, large enough to hit.
    static constexpr int timeButtonSize = 24;

    RollCallGUI(BallotixSettings *settings, Controller *controller, RollCallModel *model,
                VoteEventsQt *voteEvents, QWidget *parent = nullptr);
    ~RollCallGUI() override;

    // Fills the model and the board for a new roll call; false when the
    // course's roster file is missing (nothing is shown then).
    bool loadData() override;
    // Writes the registrations and empties the model and the board.
    void saveAndReset() override;
    // Whole on its screen, centred on its parent, at any scale.
    void showWindow(const QWidget *toolbar) override;
    void acceptWindow() override { accept(); }

    Q_INVOKABLE void getPageInfo(int lastStudentIndex, int totalToVisualizeStudents, int totalStudents,
                                 int tableLenght);

    // Null until the first roll call, or when the board module is missing.
    IRollCallBoard *sceneView() const { return board; }
    QTimer *getPageTimer() { return &pageTimer; }
    int getRemainingSeconds() const { return remainingSeconds; }
    bool isClosing() const { return closing; }
    // The box left open by the last roll call (takeovers, a failed save).
    QMessageBox *lastNotice() const { return notice; }

public slots:
    void closeClicked() override;
    void registerClickerCodeSlot(QString code, QString clickerID);
    void unRegisterClickerSlot(QString clickerID);
    void timetick();
    void addTime();
    void subtractTime();
    void handleViewStatusChanged(IRollCallBoard::Status status);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    // The QML board is made on the first roll call, off the start-up path.
    void ensureScene();
    bool callScene(const char *function, const QVariant &a = QVariant(), const QVariant &b = QVariant());
    void showCounts();
    void showTimer();
    void showNotice(const QString &title, const QString &text);
    void retranslate();
    bool saveRegistrations();

    BallotixSettings *settings;
    Controller *controller;
    RollCallModel *model;
    VoteEventsQt *voteEvents;

    QVBoxLayout *mainLayout = nullptr;
    QLabel *info = nullptr;
    QLabel *groupLabel = nullptr;
    QLabel *group = nullptr;
    QLabel *studentsLabel = nullptr;
    QLabel *registered = nullptr;
    QLabel *timerLabel = nullptr;
    QLabel *timer = nullptr;
    QPushButton *addTimeButton = nullptr;
    QPushButton *subtractTimeButton = nullptr;
    QPushButton *closeButton = nullptr;
    IRollCallBoard *board = nullptr;
    QTimer pageTimer;
    QPointer<QMessageBox> notice;

    int pageSeconds = 0;
    int remainingSeconds = 0;
    bool closing = false;
    bool cursorSet = false;
    int total = 0;
    int registeredCount = 0;
    unsigned codeLength = 0;
    // The course whose registrations the last roll call holds, for a retry.
    QString savedCourse;
};
