#pragma once

#include "polling/idemographicssettings.h"

#include <QList>

// Starts the analytics beacon of a classroom activity that begins. The
// beacons are built higher up (src/cloudui) and handed over at start-up;
// each call starts one beacon on a thread of its own and returns at once.
// The class-section number is the Controller's count of the class meeting.
class IEventBeaconStarter
{
public:
    virtual ~IEventBeaconStarter() = default;

    virtual void courseCreated() = 0;
    virtual void classMeetingOpened() = 0;
    // voteMode: the question's vote mode, which gives its type code.
    virtual void questionStarted(int voteSessionId, int voteMode) = 0;
    virtual void selfPacedRunStarted() = 0;
    // questionNumber: 1-based position in the toolbar's queue.
    virtual void demographicQuestionStarted(int questionNumber, const QList<DemographicsQuestion> &queue) = 0;
    virtual void allDemographicQuestionsStarted(const QList<DemographicsQuestion> &queue) = 0;
    virtual void rollCallStarted() = 0;
};
