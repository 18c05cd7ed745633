#pragma once

#include "polling/idemographicssettings.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

class BallotixSettings;
class QWidget;
class VoteSessionStack;

// The screenshot taker as the polling code holds it: start-of-question
// screen captures and results-chart captures, written as JPEG files into the
// course's "Images" folder, and the last screen capture kept for the vote
// sources that send question pictures to their service.
class IScreenshot : public QObject
{
    Q_OBJECT
public:
    enum ShotType { Question = 0, Chart = 1, ChartDemographics = 2 };
    using VoteSessionID = unsigned int;

    IScreenshot(BallotixSettings *settings, VoteSessionStack *stack, QObject *parent = nullptr)
        : QObject(parent), settings(settings), stack(stack)
    {
    }
    ~IScreenshot() override;

    QPixmap getLastCapture() const { return lastCapture; }
    int getQuestionNumber() const { return questionNumber; }

public slots:
    virtual bool takeScreenshotOnStart(QWidget *window, bool freqAlertShown, int &screenNumber) = 0;
    virtual void takeScreenshotOnStartFromStoredData(QWidget *window) = 0;
    virtual void takeScreenshotChartWindow(QWidget *window) = 0;
    virtual void takeScreenshotChartWindowAndCopyPredefinedSppScreenshot(QMap<int, QWidget *> chartMap) = 0;
    virtual void
    takeScreenshotChartWindowAfterApplyDemographics(QWidget *window, VoteSessionID sessionId,
                                                    int whichDemographics,
                                                    DemographicsQuestion demographicsQuestion) = 0;

protected:
    BallotixSettings *settings;
    VoteSessionStack *stack;
    QPixmap lastCapture;
    int questionNumber = 0;
    QString coursePath;
    QString sessionName;
};
