// Arbitrary old session logs (".csv") through their conversion to a session
// file, the way a course's older meetings are brought up to date.
#include "sessions/csvprocessingthread.h"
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
    const QString log = folder->sessionData() + QStringLiteral("/L1309231102.csv");
    FuzzFolder::write(log, FuzzFolder::bytes(data, size));
    // The conversion leaves an existing session file as it is.
    QFile::remove(CsvProcessingThread::companionPath(log, QStringLiteral(".xml")));
    QFile::remove(CsvProcessingThread::companionPath(log, QStringLiteral(".raw")));
    CsvProcessingThread converter;
    converter.convertCsvToXml(log);
    return 0;
}
