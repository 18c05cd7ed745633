// Arbitrary "RemoteID.csv" files: the load of the course's registrations,
// the look-ups over what it loaded, and the rewrite without one remote.
#include "remotes/remoteidfilehandler.h"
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
    const QString path = RemoteIDFileHandler::filePath(folder->coursePath);
    FuzzFolder::write(path, FuzzFolder::bytes(data, size));
    RemoteIDFileHandler handler;
    handler.loadRegisteredStudents(folder->coursePath);
    const QMap<QString, QString> &registrations = handler.getRegisteredStudents();
    if (!registrations.isEmpty()) {
        const QString remote = registrations.firstKey();
        const QString student = registrations.first();
        bool owner = false;
        CardData card;
        handler.findRemoteIDOwner(remote, student, owner, card);
        QStringList ids;
        handler.getRemoteIDsOfStudent(student, ids);
        handler.deleteExistingRemoteID(folder->coursePath, remote, student);
    }
    return 0;
}
