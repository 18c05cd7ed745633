#pragma once

// Lets the window that shows a course load's progress stop the load; read
// from the loading thread, so implementations answer from an atomic.
class ISessionLoadControl
{
public:
    virtual ~ISessionLoadControl() = default;
    virtual bool continueLoading() const = 0;
};
