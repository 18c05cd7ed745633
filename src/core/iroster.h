#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Reads one line of a roster file into its cells; a line that carries no
// student gives no cells. One instance reads one file from its first line
// on, so a parser that depends on a header remembers it.
class IRoster : public QObject
{
public:
    explicit IRoster(QObject *parent = nullptr) : QObject(parent) {}
    ~IRoster() override;
    virtual QStringList parseLine(const QString &line) = 0;
};

// "roster.txt": "Lastname, Firstname, StudentID" a line; "!" starts a comment.
class RosterGeneral : public IRoster
{
public:
    explicit RosterGeneral(QObject *parent = nullptr) : IRoster(parent) {}
    // Cells come back untrimmed, empty cells kept.
    QStringList parseLine(const QString &line) override;
};
