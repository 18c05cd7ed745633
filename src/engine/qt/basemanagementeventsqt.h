/*
 * Splits the bridge between base and GUI into a QObject that declares the signals and a subclass
 * that implements the callbacks by emitting them. Receivers need to know only the signals, while
 * the base side needs only the callback interface.
 */
#pragma once

#include "engine/reports/ibasemanagementevents.h"

#include <QObject>

#include <string>

// Comes first among the bases of the bridge below, because moc requires the QObject-derived base
// to be listed first.
class BaseManagementQtSignals : public QObject
{
    Q_OBJECT
public:
    explicit BaseManagementQtSignals(QObject *parent = nullptr) : QObject(parent) {}

signals:
    // The Signal suffix keeps these names apart from the callbacks, which the subclass overrides
    // as ordinary methods. No signal here has arguments, so queued connections need no registered
    // metatype.
    void baseOpeningSignal();
    void baseIsOpenSignal();
    void baseDisconnectedSignal();
    void basePingFailedSignal();
    void frequenciesAreFreeSignal();
    void frequenciesAreOccupiedSignal();
    // Carries neither the remote's ID nor the command, although the callback receives both.
    void instructorRemoteCommandReceivedSignal();
    void instructorRemoteCommandStartStopSelectSignal();
    void instructorRemoteCommandShowResultsSignal();
    void instructorRemoteCommandNextSignal();
    void instructorRemoteCommandPrevSignal();
    void instructorRemoteCommandSelectAnswerSignal();
    void instructorRemoteCommandLeftSignal();
    void instructorRemoteCommandRightSignal();
    void instructorRemoteCommandUpSignal();
    void instructorRemoteCommandDownSignal();
    void instructorRemoteCommandPrevBisSignal();
    void instructorRemoteCommandNextBisSignal();
    void instructorRemoteCommandUnrecognizedSignal();
    void instructorRemoteCommandPressedTwiceSignal();
};

// Relays every base callback as the Qt signal of the same name: one debug line,
// then the emission. Receivers on the GUI thread get queued calls; the bridge
// holds no state and takes no lock.
class BaseManagementEventsQt : public BaseManagementQtSignals, public IBaseManagementEvents
{
    Q_OBJECT
public:
    // Takes no parent; use setParent() if another QObject is to own the bridge.
    BaseManagementEventsQt();

    void baseOpening() override;
    void baseIsOpen() override;
    void baseDisconnected() override;
    void basePingFailed() override;
    void frequenciesAreFree() override;
    void frequenciesAreOccupied() override;
    // The strings arrive by value, so the caller's own are not affected.
    void instructorRemoteCommandReceived(std::string clickerID, std::string command) override;
    void instructorRemoteCommandStartStopSelect() override;
    void instructorRemoteCommandShowResults() override;
    void instructorRemoteCommandNext() override;
    void instructorRemoteCommandPrev() override;
    void instructorRemoteCommandSelectAnswer() override;
    void instructorRemoteCommandLeft() override;
    void instructorRemoteCommandRight() override;
    void instructorRemoteCommandUp() override;
    void instructorRemoteCommandDown() override;
    void instructorRemoteCommandPrevBis() override;
    void instructorRemoteCommandNextBis() override;
    void instructorRemoteCommandUnrecognized() override;
    void instructorRemoteCommandPressedTwice() override;
};
