#pragma once

#include "engine/reports/ibasedataevents.h"

class BaseDataEvents : public IBaseDataEvents
{
public:
    // Takes dataMutex, so a wake-up cannot fall between the parser's look at
    // the queue and its wait.
    void notifyNewData() override;
};
