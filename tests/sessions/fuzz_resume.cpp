// Arbitrary newest session files of a course through resume: the parser
// loads the file, fills the processor's tables and the stack's tallies, and
// the processor rebuilds one vote session per stored question.
#include "engine/qt/voteeventsqt.h"
#include "sessions/resumesessionparser.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"
#include "support/fuzzfolder.h"

namespace {

FuzzFolder *folder = nullptr;
BallotixSettings *settings = nullptr;
VoteEventsQt *events = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    settings = &(new FuzzSettings)->settings; // for the whole run
    settings->setCurrentCoursePath(folder->coursePath);
    events = new VoteEventsQt;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFolder::write(folder->sessionData() + QStringLiteral("/L1309231102.xml"),
                      FuzzFolder::bytes(data, size));
    VoteSessionStack stack(events, settings);
    VoteSessionStackProcess process(&stack);
    ResumeSessionParser parser(settings, &process, &stack);
    QMap<QString, QString> loans;
    int result = 0;
    parser.checkForResumeFromXML(folder->coursePath, loans, result);
    stack.reInit();
    return 0;
}
