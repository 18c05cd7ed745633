#pragma once

#include <QObject>
#include <QString>

class BallotixSettings;

// The polling timer: its value in seconds and its "mm:ss" text, read by the
// toolbar and the base's LCD line every second.
class VoteTimer : public QObject
{
    Q_OBJECT
public:
    // Duration and step in seconds.
    VoteTimer(int duration, int step, QObject *parent = nullptr);

    void setSettings(BallotixSettings *settings);
    // Minutes and seconds, two digits each.
    QString toString() const;

    int getSeconds() const { return seconds; }
    void setSeconds(int value) { seconds = value; }
    int getDuration() const { return duration; }
    int getStep() const { return step; }

public slots:
    void retrieveSettings();
    void retrieveSppDuration(int duration);

private:
    int duration;
    int step;
    int seconds = 0;
    BallotixSettings *settings = nullptr;
};
