#pragma once

#include <QObject>
#include <QString>

// The key texts of the AES helpers, by id "1" to "20". The table is
// configuration: the file "SchoolCryptKeys.csv" in the application folder,
// readable by the user only, one line "id","key text" (CR LF) per key. A first
// run without the file creates it with random key texts; an institution that
// shares encrypted set-up files hands out its file the same way. Key texts are
// secrets: never logged, never shown.
class SchoolCryptKey : public QObject
{
    Q_OBJECT
public:
    explicit SchoolCryptKey(QObject *parent = nullptr);

    // The key text under id, or the empty text when the id is not in the
    // table (compared as exact text: "01" is not "1"); ok tells which.
    QString getKey(const QString &id, bool *ok = nullptr) const;

    // The table's file name, relative to the working folder.
    static QString defaultKeyTablePath();
    // Fills the process-wide table from path, creating the file with 20 random
    // key texts when it does not exist. A file without exactly the ids 1 to 20
    // is refused like a malformed one. On failure the table stays empty (every
    // id is unknown), the error log gets a Critical entry and error says why.
    // The first getKey of a run loads defaultKeyTablePath() when this was not
    // called before.
    static bool loadKeyTable(const QString &path, QString *error = nullptr);
};
