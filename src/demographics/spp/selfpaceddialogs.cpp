#include "demographics/spp/selfpaceddialogs.h"

#include "core/logs.h"
#include "demographics/spp/newanswerkey.h"
#include "demographics/spp/sppsettings.h"

SelfPacedDialogs::SelfPacedDialogs(BallotixSettings *settings, QWidget *parent)
    : settings(settings), parent(parent)
{
}

ISelfPacedDialogs::SppChoice SelfPacedDialogs::runSppSettings()
{
    SppSettings dialog(settings, parent);
    dialog.exec();
    SppChoice choice;
    choice.accepted = dialog.startConfirmed;
    if (choice.accepted) {
        choice.questionCount = dialog.numOfQuestions;
        choice.answerKeyPath = dialog.answerKeyFile;
        choice.durationSeconds = dialog.durationSeconds;
    }
    return choice;
}

void SelfPacedDialogs::runAnswerKeyEditor(const QString &fileName)
{
    NewAnswerKey editor(settings, fileName, parent);
    editor.exec();
}
