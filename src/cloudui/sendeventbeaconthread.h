#pragma once

#include <QThread>

class Controller;

// Builds and sends one analytics event beacon (5 a course was created, 6 a
// roll call started) on a thread of its own, and deletes itself when done.
// Beacons are sent only while their build switch is on.
class SendEventBeaconThread : public QThread
{
    Q_OBJECT
public:
    SendEventBeaconThread(int eventType, int id, int a, int b, int c, int d, int e, Controller *controller,
                          QObject *parent = nullptr);

    int getEventType() const { return eventType; }
    int getId() const { return id; }

    // Starts a beacon that deletes itself when finished.
    static SendEventBeaconThread *startBeacon(int eventType, int id, Controller *controller);

protected:
    void run() override;

private:
    int eventType;
    int id;
    int numbers[5];
    Controller *controller;
};
