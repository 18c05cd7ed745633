#pragma once

class IBaseManagement;
class ISleeper;

// A vote source's connection loop: finds its base, opens it and watches it.
class IConnectBase
{
public:
    IConnectBase() = default;
    explicit IConnectBase(IBaseManagement *baseManagement) : baseManagement(baseManagement) {}
    IConnectBase(ISleeper *sleeper, IBaseManagement *baseManagement)
        : sleeper(sleeper), baseManagement(baseManagement)
    {
    }
    IConnectBase(const IConnectBase &other) = default;
    IConnectBase &operator=(const IConnectBase &other) = default;
    virtual ~IConnectBase() = default;

    virtual void connectLoop() = 0;
    virtual void connectOnce() = 0;
    virtual void baseIsPresent() = 0;
    virtual bool testBaseIsPresent() = 0;

protected:
    // Not owned.
    ISleeper *sleeper = nullptr;
    IBaseManagement *baseManagement = nullptr;
};
