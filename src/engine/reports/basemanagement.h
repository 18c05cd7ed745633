#pragma once

#include "engine/reports/ibasemanagement.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <functional>

// Base-open state with its two conditions, and the instructor remote's keys
// turned into one command each, repeats of the same key within 250 ms
// dropped.
class BaseManagement : public IBaseManagement
{
public:
    explicit BaseManagement(IBaseManagementEvents *events);

    void blockUntilBaseConnected() override;
    void resetBaseOpen() override;
    void basePluggedIn() override;
    void baseOpening() override;
    void baseIsOpen() override;
    void baseDisconnected() override;
    void basePingFailed() override;
    bool isBaseOpen() override;
    void instructorRemoteCommandReceived(std::string remoteId, std::string answer) override;
    void frequenciesAreFree() override;
    void frequenciesAreOccupied(std::string reason) override;

    static constexpr int doubleClickWindowMs = 250;

    // Replaces the clock of the repeat window (set before the engine's
    // threads run): a test presses keys at times of its own.
    void setClock(std::function<boost::posix_time::ptime()> clock) { this->clock = std::move(clock); }

protected:
    // Local time with microseconds, or the clock a test set.
    boost::posix_time::ptime currentTime() const;

private:
    void raiseCommand(const std::string &answer);

    // Parser thread only.
    boost::posix_time::ptime lastInstructorKeyTime{boost::posix_time::not_a_date_time};
    std::string lastInstructorAnswer;
    boost::condition_variable baseOpenedCondition;
    std::function<boost::posix_time::ptime()> clock;
};
