#pragma once

#include <QString>

// A session file read back as a document. For now only the remote-ID normal
// forms live here: the one definition every writer and reader of session
// files, the session stack and resume use.
class clsSession
{
public:
    // Long form: every "#" removed, left-padded with "0" to at least 8
    // characters, "#" in front; the case is kept (1a2b3 -> #0001a2b3).
    static QString formatClickerId(const QString &clickerId);
    // Short form: every "#" and all leading "0" removed, "#" in front
    // (#0001A2B3 -> #1A2B3, #00000000 -> #).
    static QString formatClickerIdShort(const QString &clickerId);
};
