#pragma once

class Controller;

// What the Controller needs of the cloud and web-voting managers, which are
// built above polling: each is handed the Controller through which it
// reaches its vote source.
class IServiceManager
{
public:
    virtual ~IServiceManager();

    virtual void setController(Controller *controller) = 0;
};
