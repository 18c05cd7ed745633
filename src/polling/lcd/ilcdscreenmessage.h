#pragma once

// What the polling states see of the base LCD texts.
class ILCDScreenMessage
{
public:
    virtual ~ILCDScreenMessage() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
