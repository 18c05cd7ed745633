// Arbitrary LMS replies through the clients' parsers, called as the reply
// slots call them (no request is made). The first input byte chooses the
// parser: 0 a Moodle and 1 a Sakai roster, 2 a plug-in course list, 3 a
// plug-in failure text, 4 a grade upload reply, 5 a D2L course list page, 6
// a D2L section page and 7 a D2L roster page (whose students' registrations
// are looked up at a loopback port where nothing listens). What a parser gives must agree with itself: every
// roster line has its student's LMS id and at most one line per member, each
// remote ID belongs to a listed student, and each rejected score is a full
// row.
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString reply = QString::fromUtf8(FuzzFolder::bytes(data + 1, size - 1));
    switch (data[0] % 8) {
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
    default: {
        QMap<QString, QStringList> unused;
        const QMap<QString, QString> lines = d2l->formatCourseRoster(reply, unused);
        if (lines.size() > reply.count(QLatin1Char('{')))
            fail("more roster lines than users");
        for (const QString &line : lines) {
            if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                fail("a roster line that breaks the file's lines");
        }
        break;
    }
    }
    return 0;
}
