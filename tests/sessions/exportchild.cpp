// A meeting's session file exported again and again until this process is
// killed. Each generation differs in the root's participation points; the
// lines "begin N" and "done N" on standard output frame each write.
//
// Arguments: course folder, file stem, meeting UUID, first generation.

#include "core/ballotixsettings.h"
#include "sessions/meetingfixture.h"
#include "sessions/votesessionstackexporter.h"

#include <QApplication>
#include <QUuid>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int remotes = 400;
constexpr int questions = 30;
constexpr int generations = 10000;

} // namespace

int main(int argc, char **argv)
{
    // No window is shown: runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    MeetingFixture meeting;
    meeting.settings->setCurrentCoursePath(args.at(1));
    const QString stem = args.at(2);
    VoteSessionStackProcess process(meeting.stack.get());
    VoteSessionStackExporter exporter(meeting.stack.get(), &process, meeting.settings.get());
    // A failed write ends the child: the test sees no "done" for it.
    exporter.setWriteFailureHandler([](const QString &) { return false; });
    // Stored without writing; the loop below writes.
    RecordingExporter quiet;
    process.setExporter(&quiet);
    for (int q = 0; q < questions; ++q) {
        const auto mode = q % 2 ? IVoteConstants::AN : IVoteConstants::MC;
        meeting.stack->newVoteSession(mode, false, false, 0);
        IVoteSession *session = meeting.stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        for (int r = 0; r < remotes; ++r) {
            const QString id = QStringLiteral("%1").arg(0x2B0000 + r, 8, 16, QLatin1Char('0')).toUpper();
            MeetingFixture::vote(session, id,
                                 mode == IVoteConstants::MC ? QString(QLatin1Char(char('A' + (r + q) % 5)))
                                                            : QStringLiteral("Answer, \"%1\" é").arg(r % 9),
                                 mode);
        }
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        process.storeData(QString());
    }
    process.stackUuid = QUuid(args.at(3));
    process.setExporter(&exporter);

    const int first = args.at(4).toInt();
    for (int generation = first; generation < first + generations; ++generation) {
        // Orphaned (the test ended): stop.
        if (getppid() == 1)
            return 3;
        meeting.settings->setParticipationPoints(float(generation));
        std::printf("begin %d\n", generation);
        std::fflush(stdout);
        if (!exporter.exportData(xml, false, stem).isEmpty())
            return 1;
        std::printf("done %d\n", generation);
        std::fflush(stdout);
    }
    return 0;
}
