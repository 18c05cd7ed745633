#pragma once

#include <QThread>

class ISessionLoadControl;
class clsLectures;

// Reads a course's session files off the GUI thread; the gradebook polls the
// lectures' counter and done flag meanwhile.
class LoadSessionsThread : public QThread
{
    Q_OBJECT
public:
    LoadSessionsThread(const ISessionLoadControl *control, clsLectures *lectures, QObject *parent = nullptr);

    bool running = true;

signals:
    void quitLoadSessionsThread();

public slots:
    void handleQuitLoadSessionsThread();

protected:
    void run() override;

private:
    const ISessionLoadControl *control;
    clsLectures *lectures;
};
