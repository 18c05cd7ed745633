#pragma once

#include "shell/startwindow/iselfpaceddialogs.h"

class BallotixSettings;
class QWidget;

// The self-paced dialogs the start window opens, each as a new modal run.
class SelfPacedDialogs : public ISelfPacedDialogs
{
public:
    SelfPacedDialogs(BallotixSettings *settings, QWidget *parent);

    SppChoice runSppSettings() override;
    void runAnswerKeyEditor(const QString &fileName) override;

private:
    BallotixSettings *settings;
    QWidget *parent;
};
