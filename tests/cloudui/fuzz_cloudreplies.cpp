// Arbitrary cloud replies through the readers that take them, and an
// arbitrary "instructor_registration.json" through the registration record.
// The first input byte chooses: 0 a log-in reply (the account test and the
// account store's map), 1 a course list and 2 a course record (the cloud
// source's course rules), 3 an institution search, 4 a session's creation,
// 5 an answers reply (a question's collection, fetched once and once more
// after its stop), 6 the registration state file (a start with the
// registration dialog's switch on, whose send goes nowhere, then the file it
// saved). The replies come from a facade that answers every request with
// the input; nothing leaves the machine. What a reader gives must agree with
// itself.
#include "cloud/ballotixnimbbase.h"
#include "cloud/ballotixnimbmanager.h"
#include "cloud/credentials.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/nimbconfigmanager.h"
#include "cloud/protocolnimbclicker.h"
#include "cloudui/instructorregistration.h"
#include "engine/device/sleeperboost.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesessionmutators.h"
#include "lmssync/instructoraccount.h"
#include "polling/controller/sessionsparameters.h"
#include "support/fuzzfolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "reply check failed: %s\n", what);
    abort();
}

// Every request answered with the input.
class ReplyApi : public NimbClickerAPI
{
public:
    ReplyApi(BallotixNimbManager *manager, IProtocolNimbClicker *protocol)
        : NimbClickerAPI(nullptr, manager, protocol, false)
    {
    }
    std::string fetchCourseList() override { return reply(); }
    std::string fetchOneCourse(const std::string &, ErrResp &) override { return reply(); }
    std::string startSession(WebServerCourse, const QUuid &, ErrResp &) override { return reply(); }
    std::string startPolling(IVoteSessionMutators *, const int &, SessionsParameters *) override
    {
        return {};
    }
    std::string stopPolling(SessionsParameters *) override { return {}; }
    std::string closeSession(WebServerCourse, ErrResp &) override { return {}; }
    std::string FetchVotes(const std::string &) override { return reply(); }
    bool createVoteHttpRequest(const std::string &) override { return true; }

    void setReply(const std::string &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = text;
    }

private:
    std::string reply()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return current;
    }
    std::mutex mutex;
    std::string current;
};

// Every course polls through the cloud.
class EnabledManager : public BallotixNimbManager
{
public:
    EnabledManager() : BallotixNimbManager(nullptr) {}
    bool isCourseEnabled() override { return true; }
};

class NoCycle : public SleeperBoost
{
public:
    void sleepPollingCycle() override {}
};

// A question's session that keeps its votes and is stopped from the start,
// so that its collection makes one fetch and the final one.
class StoppedQuestion : public IVoteSessionMutators
{
public:
    StoppedQuestion() { setVoteStatus(Stopping); }
    ~StoppedQuestion() override
    {
        for (IVoteElement *vote : votes)
            delete vote;
    }
    void addVote(IVoteElement *vote) override { votes.push_back(vote); }
    IVoteConstants::VoteMode getVoteMode() const override { return IVoteConstants::MC; }
    void setVoteStatus(VoteStatus) override { status = Stopping; }
    VoteStatus getVoteStatus() const override { return status; }

    std::vector<IVoteElement *> votes;

private:
    VoteStatus status = Stopping;
};

ProtocolNimbClicker *protocol = nullptr;
EnabledManager *manager = nullptr;
ReplyApi *api = nullptr;
BallotixNimbBase *source = nullptr;
InstructorAccount *institutions = nullptr;

const QString courseId = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");

void login(const QString &reply)
{
    NimbConfigManager store;
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QMap<QString, QString> map = store.getConvertInfoToMAP(reply, QStringLiteral("pw"));
    if (map.isEmpty() == Credentials::isAccountReply(object))
        fail("an account without a map, or a map without an account");
    static const QStringList kept{"email", "firstName", "lastName", "middleName", "userid", "pwd"};
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!kept.contains(it.key()))
            fail("a member the account file does not keep");
}

void sessionOpened(const QString &reply)
{
    ErrResp err;
    source->closeSession(err);
    api->setReply(reply.toStdString());
    const QString id = QString::fromStdString(source->openSession("Course", courseId, QUuid(), err));
    if (!id.isEmpty() && QUuid(id).toString(QUuid::WithoutBraces) != id)
        fail("a session id that is no UUID text");
    if (id.isEmpty() && !err.bErr)
        fail("no session and no failure");
}

void answers(const QString &reply)
{
    ErrResp err;
    source->closeSession(err);
    api->setReply(R"({"id":"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0"})");
    source->openSession("Course", courseId, QUuid(), err);
    api->setReply(reply.toStdString());
    StoppedQuestion question;
    SessionsParameters parameters;
    if (!source->startVotes(&question, 0, &parameters))
        fail("no question in an open session");
    while (source->isCollectingVotes())
        QThread::yieldCurrentThread();
    if (question.votes.size() > size_t(reply.count(QLatin1Char('{'))))
        fail("more votes than answer objects");
    for (IVoteElement *vote : question.votes)
        if (vote->getClickerID().empty() || vote->getAnswer().empty())
            fail("a vote without a student or an answer");
    // The next open session forgets the intake of this question.
    source->closeSession(err);
    api->setReply(R"({"id":"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0"})");
    source->openSession("Course", courseId, QUuid(), err);
}

void registrationState(const QByteArray &bytes)
{
    FuzzFolder::write(InstructorRegistration::stateFilePath, bytes);
    {
        InstructorRegistration registration(nullptr, nullptr, nullptr, nullptr, nullptr, true, false);
        registration.isShowInstructorRegistration();
    }
    QFile file(InstructorRegistration::stateFilePath);
    if (!file.open(QIODevice::ReadOnly))
        fail("the start saved no state file");
    const QJsonObject api = QJsonDocument::fromJson(file.readAll()).object().value("api").toObject();
    if (api.size() != 16 || api.value("authentication") != QJsonValue(QString()))
        fail("a saved record that is not whole, or keeps a token");
    for (const char *list : {"instructorRemote", "lms", "course"})
        if (!api.value(QLatin1String(list)).isArray())
            fail("a saved list that is no array");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzFolder::start(argc, argv);
    // For the whole run.
    protocol = new ProtocolNimbClicker(false);
    manager = new EnabledManager;
    api = new ReplyApi(manager, protocol);
    source = new BallotixNimbBase(nullptr, api, manager, nullptr, nullptr, nullptr, new NoCycle);
    institutions = new InstructorAccount(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = FuzzFolder::bytes(data + 1, size - 1);
    const QString reply = QString::fromUtf8(bytes);
    switch (data[0] % 7) {
    case 0:
        login(reply);
        break;
    case 1: {
        api->setReply(reply.toStdString());
        QStringList names;
        if (source->askCourseList(QString(), names, true).size() >
            reply.count(QLatin1Char('{')) + reply.count('<'))
            fail("more courses than objects");
        break;
    }
    case 2: {
        api->setReply(reply.toStdString());
        QStringList names;
        ErrResp err;
        if (source->askOneCourseInfo(courseId, names, false, err).size() > 1)
            fail("more than one course in a course record");
        break;
    }
    case 3: {
        InstructorAccount::InstitutionMap found;
        const int read = institutions->parseInstitutions(found, QJsonDocument::fromJson(bytes).object());
        if (found.size() > read)
            fail("more institutions than elements read");
        break;
    }
    case 4:
        sessionOpened(reply);
        break;
    case 5:
        answers(reply);
        break;
    default:
        registrationState(bytes);
        break;
    }
    return 0;
}
