#pragma once

#include <boost/asio/io_context.hpp>

// An asynchronous I/O service run on one of the engine's threads, on which
// the engine's timers are armed.
class IEventLoop
{
public:
    virtual ~IEventLoop() = default;
    // Runs the service on the calling thread until it is stopped.
    virtual void run() = 0;
    virtual boost::asio::io_context &getIoService() = 0;
    virtual void runEventLoop() = 0;
};
