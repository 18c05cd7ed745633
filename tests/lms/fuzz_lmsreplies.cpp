// Arbitrary LMS replies through the clients' parsers, called as the reply
// slots call them (no request is made). The first input byte chooses the
// parser: 0 a Moodle and 1 a Sakai roster, 2 a plug-in course list, 3 a
// plug-in failure text, 4 a grade upload reply, 5 a D2L course list page, 6
// a D2L section page and 7 a D2L roster page; 8 a Canvas roster page, 9 a
// Canvas course list page, 10 a Canvas assignment search page, 11 a Canvas
// submissions page, 12 a Canvas bulk job's progress, 13 a Canvas
// "Retry-After" value; 14 a Blackboard roster and 15 a Blackboard course
// list or error document (decoded, as the reply slots hand them on). Roster
// pages' registrations are looked up at a loopback port where nothing
// listens. What a parser gives must agree with itself: every roster line has
// its student's LMS id and at most one line per member, each remote ID
// belongs to a listed student, ids are what a path may carry, and each
// rejected score is a full row.
#include "lms/bbintegrator.h"
#include "lms/canvasintegrator.h"
#include "lms/d2lintegrator.h"
#include "lms/moodleintegrator.h"
#include "lms/sakaiintegrator.h"
#include "support/fuzzfolder.h"

#include <cstdio>

namespace {

FuzzFolder *folder = nullptr;
MoodleIntegrator *moodle = nullptr;
SakaiIntegrator *sakai = nullptr;
D2LIntegrator *d2l = nullptr;
CanvasIntegrator *canvas = nullptr;
BBIntegrator *blackboard = nullptr;

void fail(const char *what)
{
    std::fprintf(stderr, "reply check failed: %s\n", what);
    abort();
}

void roster(MoodleIntegrator *client, const QString &reply)
{
    QMap<QString, QStringList> idsByLogin;
    const QMap<QString, QString> lines = client->formatCourseRoster(reply, idsByLogin);
    if (lines.size() > reply.count(QLatin1Char('<')))
        fail("more roster lines than elements");
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (!idsByLogin.contains(it.key().toLower()))
            fail("a roster line without its LMS id");
    }
    const QMap<QString, QString> remotes = client->getRemoteIDMap();
    for (auto it = remotes.cbegin(); it != remotes.cend(); ++it) {
        if (it.key().isEmpty() || !lines.contains(it.value()))
            fail("a remote ID of no listed student");
    }
}

void lineBreaksNothing(const QMap<QString, QString> &lines)
{
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            fail("a roster line that breaks the file's lines");
    }
}

// A Canvas page as the client reads it once the page passed as a list.
QString canvasPage(const char *key, const QString &reply)
{
    return QStringLiteral("{\"") + QLatin1String(key) + QStringLiteral("\":") + reply + QLatin1Char('}');
}

void canvasRoster(const QString &reply)
{
    QMap<QString, QStringList> unused;
    const QMap<QString, QString> lines = canvas->formatCourseRoster(canvasPage("Roster", reply), unused);
    if (lines.size() > reply.count(QLatin1Char('{')))
        fail("more Canvas roster lines than enrollments");
    lineBreaksNothing(lines);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (!CanvasIntegrator::isDigits(it.key()) ||
            !it.value().contains(QLatin1Char(',') + it.key() + QLatin1Char(',')))
            fail("a Canvas roster line without its user id");
    }
}

void canvasCourses(const QString &reply)
{
    const QMap<QString, QString> courses = canvas->processCourseList(canvasPage("CourseList", reply));
    if (courses.size() > reply.count(QLatin1Char('{')))
        fail("more Canvas courses and sections than objects");
    for (auto it = courses.cbegin(); it != courses.cend(); ++it) {
        const QStringList ids = it.key().split(LMSIntegrator::courseNameSeparator);
        if (ids.size() > 2 || !CanvasIntegrator::isDigits(ids.first()) ||
            (ids.size() == 2 && !CanvasIntegrator::isDigits(ids.last())))
            fail("a Canvas course key that is not an id or an id pair");
    }
}

void canvasAssignments(const QString &reply)
{
    const auto found = canvas->parseAssignments(canvasPage("Assignments", reply));
    if (found.size() > reply.count(QLatin1Char('{')))
        fail("more Canvas assignments than objects");
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!CanvasIntegrator::isDigits(it.value().id) || it.key() != it.value().name ||
            it.key() != it.key().trimmed())
            fail("a Canvas assignment without its id or under another name");
    }
}

void canvasSubmissions(const QString &reply)
{
    const auto scores = canvas->formatAllSubmission({reply});
    for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        if (!CanvasIntegrator::isDigits(it.key()))
            fail("a Canvas submission of no assignment id");
        for (auto user = it.value().cbegin(); user != it.value().cend(); ++user) {
            if (!CanvasIntegrator::isDigits(user.key()))
                fail("a Canvas submission of no user id");
        }
    }
}

void canvasRetryAfter(const QString &value)
{
    HttpCommunication reply;
    reply.replyStatus = 429;
    reply.retryAfter = value;
    for (int retry = 1; retry <= CanvasIntegrator::maxThrottleRetries; ++retry) {
        const int ms = CanvasIntegrator::throttleDelay(reply, retry, 1000);
        if (ms < 0 || ms > CanvasIntegrator::maxRetryAfterMs)
            fail("a throttled request's wait out of bounds");
    }
}

void blackboardRoster(const QString &reply)
{
    QMap<QString, QStringList> unused;
    const QMap<QString, QString> lines = blackboard->formatCourseRoster(reply, unused);
    // Every entry carries an id attribute, whatever its element.
    if (lines.size() > reply.count(QStringLiteral("id")))
        fail("more Blackboard roster lines than entries");
    lineBreaksNothing(lines);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (it.key().trimmed().isEmpty())
            fail("a Blackboard roster line without a user name");
    }
    const QMap<QString, QString> remotes = blackboard->getRemoteIDMap();
    for (auto it = remotes.cbegin(); it != remotes.cend(); ++it) {
        if (it.key().isEmpty() || !lines.contains(it.value()))
            fail("a Blackboard remote ID of no listed student");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    FuzzFolder::write(QStringLiteral("Resources/global_config.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings><NIMB>"
                      "<registrationSecure>false</registrationSecure><registrationHost>127.0.0.1:1"
                      "</registrationHost></NIMB></BallotixGlobalSettings>\n");
    // For the whole run.
    moodle = new MoodleIntegrator(nullptr, AdminWizardConfig(), 0);
    sakai = new SakaiIntegrator(nullptr, AdminWizardConfig(), 0);
    d2l = new D2LIntegrator(nullptr, AdminWizardConfig(), 0);
    canvas = new CanvasIntegrator(nullptr, AdminWizardConfig(), 0);
    canvas->setLmsUrl(QStringLiteral("https://lms.example/"));
    blackboard = new BBIntegrator(nullptr, AdminWizardConfig(), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString reply = QString::fromUtf8(FuzzFolder::bytes(data + 1, size - 1));
    switch (data[0] % 16) {
    case 0:
        roster(moodle, reply);
        break;
    case 1:
        roster(sakai, reply);
        break;
    case 2:
        if (moodle->processCourseList(reply).size() > reply.count(QLatin1Char('<')))
            fail("more courses than elements");
        break;
    case 3:
        moodle->processResponse(reply);
        sakai->processResponse(reply);
        break;
    case 4:
        for (const QStringList &row : moodle->parseUploadResponse(reply)) {
            if (row.size() != 6)
                fail("a rejected score that is not a full row");
        }
        break;
    case 5:
        d2l->processCourseList(reply);
        break;
    case 6:
        D2LIntegrator::processSectionList(reply);
        break;
    case 7: {
        QMap<QString, QStringList> unused;
        const QMap<QString, QString> lines = d2l->formatCourseRoster(reply, unused);
        if (lines.size() > reply.count(QLatin1Char('{')))
            fail("more roster lines than users");
        lineBreaksNothing(lines);
        break;
    }
    case 8:
        CanvasIntegrator::isListPage(reply);
        canvasRoster(reply);
        break;
    case 9:
        canvasCourses(reply);
        break;
    case 10:
        canvasAssignments(reply);
        break;
    case 11:
        canvasSubmissions(reply);
        break;
    case 12:
        canvas->getProgressCheckURL(reply);
        break;
    case 13:
        canvasRetryAfter(reply);
        break;
    case 14:
        blackboardRoster(reply);
        break;
    default:
        blackboard->processCourseList(reply);
        blackboard->processResponse(reply);
        break;
    }
    return 0;
}
