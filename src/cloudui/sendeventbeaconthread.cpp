#include "cloudui/sendeventbeaconthread.h"

#include "core/buildswitches.h"
#include "core/logs.h"

SendEventBeaconThread::SendEventBeaconThread(int eventType, int id, int a, int b, int c, int d, int e,
                                             Controller *controller, QObject *parent)
    : QThread(parent), eventType(eventType), id(id), numbers{a, b, c, d, e}, controller(controller)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

SendEventBeaconThread *SendEventBeaconThread::startBeacon(int eventType, int id, Controller *controller)
{
    auto *thread = new SendEventBeaconThread(eventType, id, -1, -1, -1, -1, -1, controller);
    thread->start(QThread::InheritPriority);
    return thread;
}

void SendEventBeaconThread::run()
{
    if (!BuildSwitches::analyticsBeacons)
        return;
    // The beacon's body and its service are not part of this build.
    BXDEBUG << "event beacon" << eventType << id << numbers[0];
}
