#pragma once

#include "engine/vote/ivoteconstants.h"

// The running question's parameters, shared by the Controller, the toolbar
// and the states. The toolbar writes the question type and the anonymous
// and demographic flags.
class SessionsParameters
{
public:
    int getQuestionType() const { return questionType; }
    void setQuestionType(int value) { questionType = value; }
    bool isAnonymous() const { return anonymous; }
    void setAnonymous(bool value) { anonymous = value; }
    bool isDemographics() const { return demographics; }
    void setDemographics(bool value) { demographics = value; }
    // 1-based; 0 when no demographic question is polled.
    int getDemographicsIndex() const { return demographicsIndex; }
    void setDemographicsIndex(int value) { demographicsIndex = value; }

private:
    int questionType = IVoteConstants::MC;
    bool anonymous = false;
    bool demographics = false;
    int demographicsIndex = 0;
};
