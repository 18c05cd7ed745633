#pragma once

#include "engine/reports/ieventloop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <memory>

class EventLoop : public IEventLoop
{
public:
    EventLoop();
    ~EventLoop() override;
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    // Returns only once the service is stopped: the work guard keeps an idle
    // service running.
    void run() override;
    boost::asio::io_context &getIoService() override;
    void runEventLoop() override;

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::unique_ptr<boost::asio::io_context> ioService;
    std::unique_ptr<WorkGuard> workGuard;
};
