// Arbitrary "global_config.xml", "poll_config.xml" and "LMS_Wizard.xml".
// The first input byte chooses the file: 0 the global file read at every
// start (its first read of a run, which may upgrade the file, and then the
// getters), 1 the older poll file through the settings model, 2 the poll file
// taken over by a first read that finds no global file, 3 the LMS wizard file.
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "support/fuzzfolder.h"

namespace {

const QString globalPath = QStringLiteral("Resources/global_config.xml");
const QString pollPath = QStringLiteral("Resources/poll_config.xml");

FuzzFolder *folder = nullptr;
BallotixSettings *settings = nullptr;

void readGlobals()
{
    clsGlobalSettingsXml::getBuild();
    clsGlobalSettingsXml::getNodeValue(QStringLiteral("NIMB"), QStringLiteral("enabled"));
    clsGlobalSettingsXml::getNodeValueOnly(QStringLiteral("Poll"), QStringLiteral("mcOnly"));
    clsGlobalSettingsXml::getVotePollingCycle();
    clsGlobalSettingsXml::getWsHost();
    clsGlobalSettingsXml::getWsSecure();
    clsGlobalSettingsXml::getSeedCms();
    clsGlobalSettingsXml::getSeedFrequencyAlert();
    clsGlobalSettingsXml::getMcOnly();
    clsGlobalSettingsXml::getMobileTab();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = &FuzzFolder::start(argc, argv);
    settings = &(new FuzzSettings)->settings; // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray content = FuzzFolder::bytes(data + 1, size - 1);
    QFile::remove(globalPath);
    QFile::remove(pollPath);
    switch (data[0] % 4) {
    case 0:
        FuzzFolder::write(globalPath, content);
        clsGlobalSettingsXml::resetFirstRead();
        readGlobals();
        break;
    case 1: {
        FuzzFolder::write(pollPath, content);
        QFile file(pollPath);
        settings->loadPollConfig(file);
        break;
    }
    case 2:
        FuzzFolder::write(pollPath, content);
        clsGlobalSettingsXml::resetFirstRead();
        readGlobals();
        break;
    default: {
        FuzzFolder::write(QStringLiteral("Resources/LMS_Wizard.xml"), content);
        LMSConfig config(QDir::currentPath(), settings);
        config.getLMSType();
        break;
    }
    }
    return 0;
}
