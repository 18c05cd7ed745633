// Arbitrary course settings files ("config.csv"): the settings model's full
// read and the scan that reads two settings of another course.
#include "support/fuzzfolder.h"

namespace {

FuzzFolder *folder = nullptr;
BallotixSettings *settings = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    settings = &(new FuzzSettings)->settings; // for the whole run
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
