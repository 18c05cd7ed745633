/*
 * Turns the base's virtual callbacks into Qt signals, so that receivers need only a connection and
 * not the callback interface. Each callback stands alone: it triggers no other callback and
 * filters or merges nothing, so repeated events give repeated signals. A receiver connected
 * directly runs inside the callback, on the calling thread, before it returns.
 */
#include "engine/qt/basemanagementeventsqt.h"

#include "core/logs.h"

// Without a parent, no other QObject deletes the bridge, so whoever creates it has to manage its
// lifetime.
BaseManagementEventsQt::BaseManagementEventsQt() : BaseManagementQtSignals(nullptr) {}

void BaseManagementEventsQt::baseOpening()
{
    BXDEBUG << "BaseManagementEventsQt::baseOpening()";
    emit baseOpeningSignal();
}

void BaseManagementEventsQt::baseIsOpen()
{
    BXDEBUG << "BaseManagementEventsQt::baseIsOpen()";
    emit baseIsOpenSignal();
}

void BaseManagementEventsQt::baseDisconnected()
{
    BXDEBUG << "BaseManagementEventsQt::baseDisconnected()";
    emit baseDisconnectedSignal();
}

// A failed ping does not also emit the disconnected signal; a receiver that treats both alike must
// connect to both.
void BaseManagementEventsQt::basePingFailed()
{
    BXDEBUG << "BaseManagementEventsQt::basePingFailed()";
    emit basePingFailedSignal();
}

void BaseManagementEventsQt::frequenciesAreFree()
{
    BXDEBUG << "BaseManagementEventQt::frequenciesAreFree()";
    emit frequenciesAreFreeSignal();
}

// Free and occupied are two separate signals, so code waiting for a scan result has to listen to
// both or it may wait forever.
void BaseManagementEventsQt::frequenciesAreOccupied()
{
    BXDEBUG << "BaseManagementEventsQt::frequenciesAreOccupied()";
    emit frequenciesAreOccupiedSignal();
}

// Both strings are dropped, hence the unnamed parameters: a receiver learns that a command came,
// but not from which remote or which command. The specific callbacks below tell commands apart.
void BaseManagementEventsQt::instructorRemoteCommandReceived(std::string, std::string)
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandReceived()";
    emit instructorRemoteCommandReceivedSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandStartStopSelect()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandStartStopSelect()";
    emit instructorRemoteCommandStartStopSelectSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandShowResults()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandShowResults()";
    emit instructorRemoteCommandShowResultsSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandNext()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandNext()";
    emit instructorRemoteCommandNextSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandPrev()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandPrev()";
    emit instructorRemoteCommandPrevSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandSelectAnswer()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandSelectAnswer()";
    emit instructorRemoteCommandSelectAnswerSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandLeft()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandLeft()";
    emit instructorRemoteCommandLeftSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandRight()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandRight()";
    emit instructorRemoteCommandRightSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandUp()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandUp()";
    emit instructorRemoteCommandUpSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandDown()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandDown()";
    emit instructorRemoteCommandDownSignal();
}

// Has its own signal, apart from instructorRemoteCommandPrevSignal, so a receiver connected only
// to that one does not hear this callback.
void BaseManagementEventsQt::instructorRemoteCommandPrevBis()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandPrevBis()";
    emit instructorRemoteCommandPrevBisSignal();
}

// Likewise independent of instructorRemoteCommandNextSignal.
void BaseManagementEventsQt::instructorRemoteCommandNextBis()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandNextBis()";
    emit instructorRemoteCommandNextBisSignal();
}

// Emitted without any detail of the input, so a receiver can only react to the fact itself.
void BaseManagementEventsQt::instructorRemoteCommandUnrecognized()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommandUnrecognized()";
    emit instructorRemoteCommandUnrecognizedSignal();
}

void BaseManagementEventsQt::instructorRemoteCommandPressedTwice()
{
    BXDEBUG << "BaseManagementEventsQt::instructorRemoteCommand()";
    emit instructorRemoteCommandPressedTwiceSignal();
}
