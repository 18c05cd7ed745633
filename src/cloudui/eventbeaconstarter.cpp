/*
 * Turns classroom activities into beacon threads. Each activity handler builds a thread whose
 * first argument is an event code from 0 to 6, puts -1 in the arguments it has no value for, and
 * passes the thread to start(), which arranges its deletion, announces it and runs it.
 */
#include "cloudui/eventbeaconstarter.h"

#include "cloudui/sendeventbeaconthread.h"
#include "polling/controller/controller.h"

EventBeaconStarter::EventBeaconStarter(Controller *controller, QObject *parent)
    : QObject(parent), controller(controller)
{
}

int EventBeaconStarter::questionTypeCode(int voteMode)
{
    switch (voteMode) {
    case 103:
        return 2;
    case 104:
        return 3;
    default:
        return 1;
    }
}

// Without a Controller the section is -1, the same value the handlers pass for an argument they
// leave out.
int EventBeaconStarter::classSection() const
{
    return controller ? controller->getSessionNumber() : -1;
}

void EventBeaconStarter::start(SendEventBeaconThread *beacon)
{
    // Connected before the thread runs, so that even a very short run is deleted.
    connect(beacon, &QThread::finished, beacon, &QObject::deleteLater);
    emit beaconStarted(beacon);
    beacon->start(QThread::InheritPriority);
}

void EventBeaconStarter::courseCreated()
{
    start(new SendEventBeaconThread(5, -1, -1, -1, -1, -1, -1, controller));
}

void EventBeaconStarter::classMeetingOpened()
{
    start(new SendEventBeaconThread(0, classSection(), -1, -1, -1, -1, -1, controller));
}

void EventBeaconStarter::questionStarted(int voteSessionId, int voteMode)
{
    // For example, vote session 42 in mode 103 is sent as 1, section, 42, 2, -1, -1, -1.
    start(new SendEventBeaconThread(1, classSection(), voteSessionId, questionTypeCode(voteMode), -1, -1, -1,
                                    controller));
}

void EventBeaconStarter::selfPacedRunStarted()
{
    const int questions = controller ? controller->getSppQuestionCount() : -1;
    start(new SendEventBeaconThread(2, classSection(), -1, -1, questions, -1, -1, controller));
}

void EventBeaconStarter::demographicQuestionStarted(int questionNumber,
                                                    const QList<DemographicsQuestion> &queue)
{
    auto *beacon =
        new SendEventBeaconThread(3, classSection(), -1, -1, -1, questionNumber, questionNumber, controller);
    // Set before start(), so the queue is in place when the thread begins.
    beacon->setDemographicsQuestionTypes(queue);
    start(beacon);
}

void EventBeaconStarter::allDemographicQuestionsStarted(const QList<DemographicsQuestion> &queue)
{
    auto *beacon = new SendEventBeaconThread(4, classSection(), -1, -1, -1, -1, -1, controller);
    beacon->setDemographicsQuestionTypes(queue);
    start(beacon);
}

void EventBeaconStarter::rollCallStarted()
{
    start(new SendEventBeaconThread(6, classSection(), -1, -1, -1, -1, -1, controller));
}
