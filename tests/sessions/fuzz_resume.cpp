// Arbitrary newest session files of a course through resume: the parser
// loads the file, fills the processor's tables and the stack's tallies, and
// the processor rebuilds one vote session per stored question.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/qt/voteeventsqt.h"
#include "sessions/resumesessionparser.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"
#include "support/fuzzfolder.h"

#include <QApplication>

#include <memory>

namespace {

FuzzFolder *folder = nullptr;
std::unique_ptr<BallotixVariables> variables;
std::unique_ptr<BallotixSettings> settings;
std::unique_ptr<VoteEventsQt> events;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = new FuzzFolder(argc, argv);
    static QApplication app(*argc, *argv);
    FuzzFolder::write(QStringLiteral("Resources/global_config.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings/>\n");
    variables = std::make_unique<BallotixVariables>();
    settings = std::make_unique<BallotixSettings>(variables.get());
    settings->setCurrentCoursePath(folder->coursePath);
    events = std::make_unique<VoteEventsQt>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFolder::write(folder->sessionData() + QStringLiteral("/L1309231102.xml"),
                      FuzzFolder::bytes(data, size));
    VoteSessionStack stack(events.get(), settings.get());
    VoteSessionStackProcess process(&stack);
    ResumeSessionParser parser(settings.get(), &process, &stack);
    QMap<QString, QString> loans;
    int result = 0;
    parser.checkForResumeFromXML(folder->coursePath, loans, result);
    stack.reInit();
    return 0;
}
