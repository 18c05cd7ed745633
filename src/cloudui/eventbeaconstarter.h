#pragma once

#include "polling/ieventbeaconstarter.h"

#include <QObject>

class Controller;
class SendEventBeaconThread;

// Starts one SendEventBeaconThread per activity, with the Controller's
// class-section number, and lets it delete itself when it finishes.
class EventBeaconStarter : public QObject, public IEventBeaconStarter
{
    Q_OBJECT
public:
    explicit EventBeaconStarter(Controller *controller, QObject *parent = nullptr);

    void courseCreated() override;
    void classMeetingOpened() override;
    void questionStarted(int voteSessionId, int voteMode) override;
    void selfPacedRunStarted() override;
    void demographicQuestionStarted(int questionNumber, const QList<DemographicsQuestion> &queue) override;
    void allDemographicQuestionsStarted(const QList<DemographicsQuestion> &queue) override;
    void rollCallStarted() override;

    // 102 → 1, 103 → 2, 104 → 3, any other mode → 1.
    static int questionTypeCode(int voteMode);

signals:
    // Each beacon as it starts; it is gone once finished.
    void beaconStarted(SendEventBeaconThread *beacon);

private:
    int classSection() const;
    void start(SendEventBeaconThread *beacon);

    Controller *controller;
};
