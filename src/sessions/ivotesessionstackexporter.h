#pragma once

#include <QString>

// The file kinds a meeting can be written as.
enum extensions { csv, xml };

// What the stack processor needs of the session exporter: rewrite the
// meeting's session file after every stored question. The exporter registers
// itself with the processor.
class IVoteSessionStackExporter
{
public:
    virtual ~IVoteSessionStackExporter() = default;
    virtual QString exportData(extensions ext, bool toolbarExit, QString fileName) = 0;
};
