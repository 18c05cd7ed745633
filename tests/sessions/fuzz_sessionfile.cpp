// Arbitrary session files through the session document's public load: the
// read, and the question, scoring and distribution queries the gradebook,
// the reports and resume make of a loaded file.
#include "sessions/clssession.h"
#include "support/fuzzfolder.h"

namespace {

FuzzFolder *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QStringLiteral("L1309231102.xml");
    const QString path = folder->sessionData() + QLatin1Char('/') + name;
    FuzzFolder::write(path, FuzzFolder::bytes(data, size));
    clsSession session(0, path, folder->coursePath, name);
    if (!session.isValid())
        return 0;
    session.getSessionName();
    session.getSessionDate();
    session.isSelfPaced();
    session.getParticipationRequirement();
    const int count = session.getQuestionCount();
    for (int i = 1; i <= count && i <= 64; ++i) {
        const uint number = uint(i);
        QStringList values;
        QStringList correct;
        session.getQuestionProperties(number, &values, &correct);
        session.getSigCharacters(number);
        session.getFinalAnswers(number);
        QStringList order;
        session.getResponseDistribution(number, &order);
    }
    double performance = 0;
    double participation = 0;
    session.getAverageScores(&performance, &participation);
    session.getLoanedClickers();
    return 0;
}
