/*
 * Owns an io_context and its work guard, so the thread that calls run goes on serving work posted
 * through getIoService even after an idle spell.
 */
#include "engine/reports/eventloop.h"

#include "core/logs.h"

EventLoop::EventLoop()
    : ioService(new boost::asio::io_context), workGuard(new WorkGuard(ioService->get_executor()))
{
}

EventLoop::~EventLoop()
{
    // The guard refers to the service: it goes first.
    workGuard.reset();
    ioService.reset();
}

void EventLoop::run()
{
    BXDEBUG << "EventLoop: going to io.run()";
    ioService->run();
    BXDEBUG << "EventLoop: finished io.run()";
}

boost::asio::io_context &EventLoop::getIoService()
{
    return *ioService;
}

void EventLoop::runEventLoop()
{
    run();
}
