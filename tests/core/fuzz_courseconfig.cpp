// Arbitrary course settings files ("config.csv"): the settings model's full
// read and the scan that reads two settings of another course.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "support/fuzzfolder.h"

#include <QApplication>

#include <memory>

namespace {

FuzzFolder *folder = nullptr;
std::unique_ptr<BallotixVariables> variables;
std::unique_ptr<BallotixSettings> settings;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = new FuzzFolder(argc, argv);
    static QApplication app(*argc, *argv);
    FuzzFolder::write(QStringLiteral("Resources/global_config.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings/>\n");
    variables = std::make_unique<BallotixVariables>();
    settings = std::make_unique<BallotixSettings>(variables.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->sessionData() + QStringLiteral("/config.csv");
    FuzzFolder::write(path, FuzzFolder::bytes(data, size));
    QFile file(path);
    settings->loadConfig(file);
    QFile again(path);
    QString cms;
    QString instructorRemote;
    settings->getCourseSettings(again, cms, instructorRemote);
    return 0;
}
