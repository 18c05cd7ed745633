/*
 * Implements each request as a locked, immediate return that ignores its arguments. The requests
 * share nothing but the mutex, so no order of calls is needed and no call affects a later one.
 */
#include "webvoting/protocolwebclickerzutest.h"

using Lock = std::lock_guard<std::mutex>;

bool ProtocolWebClickerZuTest::pingWS()
{
    // Held until the function returns, which gives the one-at-a-time behaviour the interface asks
    // of an implementation.
    Lock lock(mutex);
    return false;
}

bool ProtocolWebClickerZuTest::pingWSAlive()
{
    Lock lock(mutex);
    return false;
}

std::string ProtocolWebClickerZuTest::getRegisteredForWebClickerId(const std::string &)
{
    Lock lock(mutex);
    // An empty reply rather than a WebClickerException, so a caller that only catches the
    // exception does not take this for a failure.
    return std::string();
}

std::string ProtocolWebClickerZuTest::GetUnivZOR(const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::fetchCourseList(const std::string &, const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::startSession(WebServerCourse, const std::string &, const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::closeSession(WebServerCourse, const std::string &, const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

// Neither pointer is dereferenced or kept, so the caller's objects need not outlive the call.
std::string ProtocolWebClickerZuTest::startPolling(IVoteSessionMutators *, const int &, SessionsParameters *)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::stopPolling(SessionsParameters *)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::FetchVotes(const std::string &, const std::string &,
                                                 const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::registerInstructorZOR(RegisterInstrParameters *, const std::string &,
                                                            const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

// The flag keeps the value the caller gave it: started at false, it still says that no course was
// removed.
std::string ProtocolWebClickerZuTest::deleteCourse(std::string &, const std::string &, const std::string &,
                                                   bool &)
{
    Lock lock(mutex);
    return std::string();
}

// Both names arrive as non-const references, yet neither is changed.
std::string ProtocolWebClickerZuTest::renameCourse(std::string &, std::string &, const std::string &,
                                                   const std::string &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::sendCorrectAnswer(const QString &, const unsigned int &, NimbQuestion *,
                                                        bool)
{
    Lock lock(mutex);
    return std::string();
}

// The error object stays as the caller passed it, so its state afterwards says nothing about this
// request.
std::string ProtocolWebClickerZuTest::sendDeleteQuestion(NimbQuestion *, ErrResp &)
{
    Lock lock(mutex);
    return std::string();
}

std::string ProtocolWebClickerZuTest::sendDeleteSession(QUuid, ErrResp &)
{
    Lock lock(mutex);
    return std::string();
}
