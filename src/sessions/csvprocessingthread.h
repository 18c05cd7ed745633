#pragma once

#include <QString>
#include <QThread>

class QWidget;

// Converts the older CSV session logs of a course to session files. Only the
// conversion is used, called on the caller's thread; the thread is never run.
class CsvProcessingThread : public QThread
{
    Q_OBJECT
public:
    explicit CsvProcessingThread(QWidget *messageParent = nullptr, QObject *parent = nullptr);

    // Writes the ".xml" session file (and the ".raw" companion) of the log at
    // path. An ".xml" that exists already is never overwritten: it is the
    // newer record, so the log counts as converted. False when the log cannot
    // be read or the session file cannot be written.
    bool convertCsvToXml(QString path);
    // Gives a converted log the ".bak" extension, so it is not converted
    // twice; false when the rename failed.
    static bool retireCsv(const QString &path);
    // Converts the log and retires it right after its own conversion.
    bool convertAndRetire(const QString &path);

    // The path with its file name's ".csv" replaced by suffix (".xml",
    // ".raw", ".bak"); only the file name is changed, never a folder.
    static QString companionPath(const QString &path, const QString &suffix);

protected:
    void run() override {}

private:
    QWidget *messageParent;
};
