#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The course's list of remote IDs removed from its records,
// "SessionData/GradebookRemovedID.csv": one quoted "#" and 8 to 36 upper-case
// hexadecimal digits a line; every other line is ignored. Only read here.
class RemovedClickerID : public QObject
{
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("GradebookRemovedID.csv");

    explicit RemovedClickerID(QObject *parent = nullptr);

    // "#ID" -> "#ID"; empty when the file cannot be read.
    QMap<QString, QString> loadRemovedClickerID(const QString &coursePath);

private:
    QMap<QString, QString> removed;
};
