#include "demographics/spp/selfpaceddialogs.h"

#include "core/logs.h"
#include "demographics/spp/newanswerkey.h"

SelfPacedDialogs::SelfPacedDialogs(BallotixSettings *settings, QWidget *parent)
    : settings(settings), parent(parent)
{
}

ISelfPacedDialogs::SppChoice SelfPacedDialogs::runSppSettings()
{
    BXDEBUG << "SelfPacedDialogs::runSppSettings(): no self-paced settings dialog";
    return {};
}

void SelfPacedDialogs::runAnswerKeyEditor(const QString &fileName)
{
    NewAnswerKey editor(settings, fileName, parent);
    editor.exec();
}
