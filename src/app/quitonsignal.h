#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the event loop cleanly on SIGTERM and SIGINT: the signal handler only
// writes a byte into a pipe; the event loop reads it and quits the
// application, so the normal shut-down runs.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

    // A signal came before the application's event loop ran: a quit then is
    // lost, so main must not enter the loop.
    bool quitRequested() const { return requested; }
    // How the running program quits (the application's Quit, so a running
    // question is kept); without one, or when it returns false, the event
    // loop is left at once.
    void setQuitRoute(std::function<bool()> route) { quitRoute = std::move(route); }

private:
    void handleSignal();

    QSocketNotifier *notifier = nullptr;
    bool requested = false;
    std::function<bool()> quitRoute;
};
