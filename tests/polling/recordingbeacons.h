// A beacon starter that notes its calls, for the states that start them.
#pragma once

#include "polling/controller/controller.h"
#include "polling/ieventbeaconstarter.h"

#include <QStringList>

// Notes each beacon the states start, with the Controller's class-section
// number as it stands then.
class RecordingBeacons : public IEventBeaconStarter
{
public:
    explicit RecordingBeacons(Controller *controller) : controller(controller) {}
    void courseCreated() override { note("course"); }
    void classMeetingOpened() override { note("meeting"); }
    void questionStarted(int voteSessionId, int voteMode) override
    {
        note(QStringLiteral("question %1 %2").arg(voteSessionId).arg(voteMode));
    }
    void selfPacedRunStarted() override { note("self-paced"); }
    void demographicQuestionStarted(int number, const QList<DemographicsQuestion> &queue) override
    {
        note(QStringLiteral("demographic %1 of %2").arg(number).arg(queue.size()));
    }
    void allDemographicQuestionsStarted(const QList<DemographicsQuestion> &queue) override
    {
        note(QStringLiteral("all demographics of %1").arg(queue.size()));
    }
    void rollCallStarted() override { note("roll call"); }

    QStringList calls;

private:
    void note(const QString &call)
    {
        calls << call + QStringLiteral(" @") + QString::number(controller->getSessionNumber());
    }
    Controller *controller;
};
