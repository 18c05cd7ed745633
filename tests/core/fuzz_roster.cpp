// Arbitrary roster files of each LMS type. The first input byte chooses the
// type (1 to 6, and so the file name and its line parser); the rest is the
// file, read as the live roster and as the loan dialog's student list.
#include "core/lmsmanagement.h"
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
    if (size < 1)
        return 0;
    const unsigned type = 1 + data[0] % 6;
    const QString path = folder->coursePath + QLatin1Char('/') + LMSManagement::getFileName(type);
    FuzzFolder::write(path, FuzzFolder::bytes(data + 1, size - 1));
    delete LMSManagement::factory(type, folder->coursePath);
    LMSManagement::updateLoanClickerStudentList(folder->coursePath, type);
    QFile::remove(path);
    return 0;
}
