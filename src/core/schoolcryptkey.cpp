/*
 * Keeps the process-wide table of key texts that every SchoolCryptKey object reads. loadKeyTable()
 * creates the file if it is missing, reads and checks it into a local map, and only then swaps the
 * result into the shared table under its mutex. getKey() triggers that load when none has run yet.
 * A failed load also counts as loaded and leaves the table empty, so getKey() does not try the
 * file again; another loadKeyTable() call does.
 */
#include "core/schoolcryptkey.h"

#include "core/logs.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUuid>

#include <unistd.h>

namespace {

constexpr int keyCount = 20;
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The mutex guards both other members; file work is done without holding it.
struct KeyTable
{
    QMutex mutex;
    bool loaded = false;
    QMap<QString, QString> keys;
};

KeyTable &keyTable()
{
    static KeyTable table;
    return table;
}

// Fills all 128 bits (32 + 2 x 16 + 8 x 8) from the system's random generator. The text is 36
// lower-case characters with hyphens, the form readKeyTable() insists on.
QString randomKeyText()
{
    QRandomGenerator *random = QRandomGenerator::system();
    const QUuid uuid(random->generate(), quint16(random->generate()), quint16(random->generate()),
                     uchar(random->generate()), uchar(random->generate()), uchar(random->generate()),
                     uchar(random->generate()), uchar(random->generate()), uchar(random->generate()),
                     uchar(random->generate()), uchar(random->generate()));
    return uuid.toString(QUuid::WithoutBraces);
}

// Writes a new table next to path and moves it into place only when no file
// is there yet, so two first runs never overwrite each other's keys.
bool createKeyTable(const QString &path, QString *error)
{
    const QFileInfo target(path);
    // In the target's own folder, so the later rename stays within one file system. The early
    // returns below leave auto-remove on, which deletes a partly written file.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.keytable-XXXXXX"));
    if (!file.open()) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    // Set before the keys go in; the rename keeps the permissions.
    file.setPermissions(ownerOnly);
    QByteArray content;
    for (int id = 1; id <= keyCount; ++id)
        content += "\"" + QByteArray::number(id) + "\",\"" + randomKeyText().toLatin1() + "\"\r\n";
    // On disk before the rename: a crash right after it must not leave an
    // empty table in place of the keys the next data is encrypted with.
    if (file.write(content) != content.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // From here the object no longer deletes the file, so a failed rename has to remove it by
    // hand.
    file.setAutoRemove(false);
    const QString written = file.fileName();
    file.close();
    // QFile::rename never replaces an existing file: a table another start
    // created meanwhile wins, and ours is dropped.
    if (!QFile::rename(written, target.absoluteFilePath())) {
        QFile::remove(written);
        // A file at the target means another start won: that is success, and the caller reads that
        // file's keys.
        if (!target.exists()) {
            *error = QStringLiteral("cannot create %1").arg(path);
            return false;
        }
    }
    return true;
}

bool readKeyTable(const QString &path, QMap<QString, QString> *keys, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Wide permissions do not refuse the file; the load goes on after the warning.
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther)) {
        writeErrorLog(
            QtWarningMsg,
            QStringLiteral("SchoolCryptKey: %1 was readable by others; now by its owner only").arg(path));
        file.setPermissions(ownerOnly);
    }
    // Group 1 is the id without leading zeros, group 2 the key text. Upper-case hex digits do not
    // match, nor does anything before or after the two quoted fields.
    static const QRegularExpression line(QStringLiteral(
        "\\A\"([1-9][0-9]*)\",\"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\"\\z"));
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty())
            continue;
        const QRegularExpressionMatch match = line.match(text);
        // The line itself is never quoted in the message: it holds a key.
        if (!match.hasMatch()) {
            *error = QStringLiteral("%1 line %2 is not \"id\",\"key\" with a key in UUID form")
                         .arg(path)
                         .arg(lineNumber);
            return false;
        }
        if (keys->contains(match.captured(1))) {
            *error =
                QStringLiteral("%1 line %2 repeats id %3").arg(path).arg(lineNumber).arg(match.captured(1));
            return false;
        }
        // The length is checked first because toInt() returns 0 for a number too large for int,
        // which would pass the second test. "21" has two digits and fails on 21 > 20.
        if (match.captured(1).size() > 2 || match.captured(1).toInt() > keyCount) {
            *error = QStringLiteral("%1 line %2 has id %3, not one of 1 to %4")
                         .arg(path)
                         .arg(lineNumber)
                         .arg(match.captured(1))
                         .arg(keyCount);
            return false;
        }
        keys->insert(match.captured(1), match.captured(2));
    }
    // An empty or cut file would otherwise load as a table without keys and
    // leave every later encryption with an empty key.
    if (keys->size() != keyCount) {
        *error = QStringLiteral("%1 holds %2 of its %3 keys").arg(path).arg(keys->size()).arg(keyCount);
        return false;
    }
    return true;
}

} // namespace

SchoolCryptKey::SchoolCryptKey(QObject *parent) : QObject(parent) {}

QString SchoolCryptKey::defaultKeyTablePath()
{
    return QStringLiteral("SchoolCryptKeys.csv");
}

bool SchoolCryptKey::loadKeyTable(const QString &path, QString *error)
{
    QString reason;
    QMap<QString, QString> keys;
    bool ok = QFile::exists(path) || createKeyTable(path, &reason);
    if (ok)
        ok = readKeyTable(path, &keys, &reason);

    // Locked only now, so other threads see the old table or the finished new one, never a
    // half-read one.
    KeyTable &table = keyTable();
    QMutexLocker lock(&table.mutex);
    table.loaded = true;
    table.keys = ok ? keys : QMap<QString, QString>();
    if (!ok) {
        writeErrorLog(QtCriticalMsg, QStringLiteral("SchoolCryptKey::loadKeyTable(): %1").arg(reason));
        BXCRITICAL << "key table not loaded:" << reason;
    }
    // Also written on success, when reason is still empty, so an old message in the caller's
    // string is cleared.
    if (error)
        *error = reason;
    return ok;
}

QString SchoolCryptKey::getKey(const QString &id, bool *ok) const
{
    KeyTable &table = keyTable();
    {
        QMutexLocker lock(&table.mutex);
        if (!table.loaded) {
            // loadKeyTable() takes this same non-recursive mutex, so calling it with the lock held
            // would deadlock.
            lock.unlock();
            loadKeyTable(defaultKeyTablePath());
        }
    }
    QMutexLocker lock(&table.mutex);
    const auto it = table.keys.constFind(id);
    const bool found = it != table.keys.constEnd();
    if (ok)
        *ok = found;
    if (!found)
        BXWARNING << "no key under id" << id;
    return found ? it.value() : QString();
}
