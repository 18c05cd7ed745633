// Arbitrary "Config.xml", the display options of the LMS dialogs, read by a
// fresh reader and by one kept for the whole run (which parses again only
// when the file changed), then rewritten through the save-password option:
// a write that succeeds must read back, and leave the other options as they
// were.
#include "core/lmsconfig.h"
#include "support/fuzzfolder.h"

#include <cstdio>

namespace {

const QString configPath = QStringLiteral("Resources/Config.xml");

FuzzFolder *folder = nullptr;
LMSConfig *kept = nullptr;

struct Options
{
    bool showCourseId;
    QString separator;
    bool publishedOnly;
    QString caption;
    QString other;
    bool operator==(const Options &o) const
    {
        return showCourseId == o.showCourseId && separator == o.separator &&
               publishedOnly == o.publishedOnly && caption == o.caption && other == o.other;
    }
};

Options read(LMSConfig &config)
{
    return {config.isShowCourseID(), config.getCourseIDSeparator(), config.isShowPublishedCoursesOnly(),
            config.getCourseOfferingCaption(), config.getConfigValue(QStringLiteral("Other"))};
}

void fail(const char *what)
{
    std::fprintf(stderr, "Config.xml check failed: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    kept = new LMSConfig(QDir::currentPath(), static_cast<BallotixSettings *>(nullptr)); // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFolder::write(configPath, FuzzFolder::bytes(data, size));
    LMSConfig fresh(QDir::currentPath(), static_cast<BallotixSettings *>(nullptr));
    const Options before = read(fresh);
    if (!(read(*kept) == before))
        fail("the kept reader missed the new file");
    const bool wasShown = fresh.isShowSavePasswordOption();
    if (fresh.setShowSavePasswordOption(wasShown ? QStringLiteral("False") : QStringLiteral("True"))) {
        LMSConfig again(QDir::currentPath(), static_cast<BallotixSettings *>(nullptr));
        if (again.isShowSavePasswordOption() == wasShown || fresh.isShowSavePasswordOption() == wasShown ||
            kept->isShowSavePasswordOption() == wasShown)
            fail("the written option does not read back");
        if (!(read(again) == before))
            fail("the write changed another option");
    }
    return 0;
}
