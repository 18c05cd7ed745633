#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>

// Reads the table of an answer-key file (SQLite). Qt SQL is only needed when
// a self-paced key is read, so the reader lives in a module of its own that
// is loaded on the first read. Every virtual is defined in the module; the
// program shares no symbol with it. A read keeps nothing: its database
// connection is gone when it returns, so reads on different threads share
// no state and the module may be unloaded between reads.
class IAnswerKeyReader
{
public:
    enum Outcome { Read, CannotOpen, NoKeyTable };

    struct Row
    {
        QString answers;
        double points = 0;
    };

    virtual ~IAnswerKeyReader() = default;

    // Opens the file at path read-only and gives the key table's rows in
    // ascending Question order. rows is filled only when the result is Read.
    virtual Outcome read(const QString &path, QList<Row> &rows) = 0;
};

#define IAnswerKeyReader_iid "org.orvelle.ballotix.AnswerKeyReader/1"
Q_DECLARE_INTERFACE(IAnswerKeyReader, IAnswerKeyReader_iid)
