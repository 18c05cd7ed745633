#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Reads one line of a roster file into its cells, last name, first name and
// student ID first; a line that carries no student gives no cells. One
// instance reads one file from its first line on, so a parser that depends
// on a header remembers where its columns are.
class IRoster : public QObject
{
    Q_OBJECT
public:
    explicit IRoster(QObject *parent = nullptr) : QObject(parent) {}
    ~IRoster() override;
    virtual QStringList parseLine(const QString &line) = 0;

protected:
    // The trimmed cell at index; empty for -1 or an index past the line.
    static QString cellAt(const QStringList &cells, int index);
    // A "Last, First" cell as two cells, split at its last comma. Without a
    // comma the name is the last name and the first name stays empty, so
    // the cells after it keep their places.
    static void appendName(QStringList &out, const QString &name);
};

// "roster.txt": "Lastname, Firstname, StudentID" a line, optionally the
// LMS user ID and the SIS ID; "!" starts a comment.
class RosterGeneral : public IRoster
{
    Q_OBJECT
public:
    explicit RosterGeneral(QObject *parent = nullptr) : IRoster(parent) {}
    // Cells come back untrimmed, empty cells kept.
    QStringList parseLine(const QString &line) override;
};
