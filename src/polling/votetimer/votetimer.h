#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class BallotixSettings;
class QTimer;

// Times one question: counts down from the Timer setting (or a self-paced,
// demographic or roll-call duration) and emits stopped() when the time runs
// out; with a duration of 0 it counts up and never ends a question. GUI
// thread only.
class VoteTimer : public QObject
{
    Q_OBJECT
public:
    enum Status { Inactive = 0, Started = 1, Stopped = 2 };
    enum Mode { CountUp = 0, Countdown = 1 };

    // Milliseconds on a monotonic clock; only differences are used.
    using Clock = std::function<qint64()>;

    // Duration and step in seconds.
    VoteTimer(int durationSeconds, int stepSeconds);
    ~VoteTimer() override;

    void setSettings(BallotixSettings *settings);
    // The default clock never jumps with the wall clock; tests hand in their own.
    void setClock(Clock clock);

    // Seconds shown: elapsed when counting up, left when counting down; never
    // negative.
    int getTime() const;
    // "mm:ss", each at least two digits.
    QString toString() const;
    int getMode() const { return mode; }
    int getStatus() const { return status; }
    bool isCountdownOver() const { return mode == Countdown && status == Stopped; }

    int getInitialDuration() const { return initialDuration; }
    int getWishedDuration() const { return wishedDuration; }
    int getStep() const { return step; }
    int getActualDuration() const { return actualDuration; }
    QDateTime getStartedOn() const { return startedOn; }
    QDateTime getStoppedOn() const { return stoppedOn; }
    bool isRollCallOverride() const { return rollCallOverride; }

signals:
    void started();
    void stopped();

public slots:
    void start();
    void stop();
    void add(uint seconds);
    void add();
    void sub(uint seconds);
    void sub();
    void inspect(QString where);
    void retrieveSettings();
    void retrieveSppDuration(int seconds);
    void retrieveSppNoTimeLimit();
    void retrieveDemographicsDuration(int seconds);
    // Roll call counts up without touching the course's Timer setting; its
    // end brings back what was in force before (and any settings change made
    // meanwhile).
    void retrieveRollCallNoTimeLimit();
    void restoreAfterRollCall();
    void internalStop();

private:
    void reschedule(int change);
    void takeDuration(int seconds);
    void takeTimerSetting();
    qint64 elapsedMs() const;

    int initialDuration;
    int wishedDuration;
    int step;
    int status = Inactive;
    int mode;
    QTimer *countdownTimer = nullptr;
    qint64 startMs = 0;
    QDateTime startedOn;
    QDateTime stoppedOn;
    int actualDuration = 0;
    bool sppOverride = false;
    bool demographicsOverride = false;
    BallotixSettings *settings = nullptr;

    bool rollCallOverride = false;
    struct Saved
    {
        int initialDuration = 0;
        int wishedDuration = 0;
        int mode = CountUp;
        bool sppOverride = false;
        bool demographicsOverride = false;
    } beforeRollCall;

    Clock clock;
};
