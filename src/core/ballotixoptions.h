#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The key-value file "Options.csv" in the "Classes" folder; it names the
// course last selected in the start window. The program never reads it.
class BallotixOptions : public QObject
{
    Q_OBJECT
public:
    explicit BallotixOptions(QObject *parent = nullptr);

    // Stores the course under "SelectedClass" and rewrites
    // prefix + "Classes/Options.csv"; an empty course leaves the file empty.
    bool setSelectedClass(const QString &folderPrefix, const QString &courseName);
    // The file's content: one "key","value" line per entry, in key order.
    QString exportCSVText(QString &out) const;

private:
    QMap<QString, QString> optionMap;
    const QString fileName = QStringLiteral("Options.csv");
};
