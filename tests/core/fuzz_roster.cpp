// Arbitrary roster files of each LMS type. The first input byte chooses the
// type among those of lmsTypeNames with a roster file (and so the file name
// and its line parser); the rest is the file, read as the live roster and as
// the loan dialog's student list.
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "support/fuzzfolder.h"

#include <vector>

namespace {

FuzzFolder *folder = nullptr;

// The types with a roster file, in the table's order.
const std::vector<LMSType> &rosterTypes()
{
    static const std::vector<LMSType> types = [] {
        std::vector<LMSType> out;
        for (const LMSTypeName &entry : lmsTypeNames) {
            if (*entry.rosterFile)
                out.push_back(entry.type);
        }
        return out;
    }();
    return types;
}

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
    const LMSType type = rosterTypes()[data[0] % rosterTypes().size()];
    const QString path = folder->coursePath + QLatin1Char('/') + LMSManagement::getFileName(type);
    FuzzFolder::write(path, FuzzFolder::bytes(data + 1, size - 1));
    delete LMSManagement::factory(type, folder->coursePath);
    LMSManagement::updateLoanClickerStudentList(folder->coursePath, type);
    QFile::remove(path);
    return 0;
}
