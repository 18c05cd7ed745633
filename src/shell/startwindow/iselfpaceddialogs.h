#pragma once

#include <QString>

// The self-paced polling dialogs the start window opens; they are built with
// the self-paced polling subsystem, above the shell.
class ISelfPacedDialogs
{
public:
    struct SppChoice
    {
        bool accepted = false;
        int questionCount = 0;
        QString answerKeyPath;
        int durationSeconds = 0;
    };

    virtual ~ISelfPacedDialogs();
    // Runs the self-paced settings dialog modally.
    virtual SppChoice runSppSettings() = 0;
    // Runs the answer-key editor modally on the file (empty: a new key).
    virtual void runAnswerKeyEditor(const QString &fileName) = 0;
};
