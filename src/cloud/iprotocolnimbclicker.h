#pragma once

#include <QString>

// The cloud protocol as the client's resources and transports see it: each
// transport asks it for the "Client-Tag" text before it sends.
class IProtocolNimbClicker
{
public:
    virtual ~IProtocolNimbClicker();

    // Empty until the protocol knows the instructor registration; an empty
    // tag is not sent.
    virtual QString getClientTag() = 0;
};
