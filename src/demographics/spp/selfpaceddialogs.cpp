/*
 * Runs the two self-paced dialogs modally on the stack, so each call blocks until its dialog is
 * closed and every run starts from a new dialog. The settings run hands its result back by value,
 * while the key editor run returns nothing and may end in a warning instead of the editor.
 */
#include "demographics/spp/selfpaceddialogs.h"

#include "core/logs.h"
#include "core/modalbox.h"
#include "demographics/dbconnection.h"
#include "demographics/spp/newanswerkey.h"
#include "demographics/spp/sppsettings.h"

#include <QFileInfo>
#include <QMessageBox>

SelfPacedDialogs::SelfPacedDialogs(BallotixSettings *settings, QWidget *parent)
    : settings(settings), parent(parent)
{
}

ISelfPacedDialogs::SppChoice SelfPacedDialogs::runSppSettings()
{
    // The return value of exec() is not used: startConfirmed alone decides whether the run was
    // accepted, and on a refusal the other fields of the choice keep their defaults.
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
    // An SQLite file without a key table (the course's demographics store,
    // say) is refused before the editor could add a key table to it. An
    // older ".spp" key is imported by the editor itself.
    const QString file = fileName.trimmed();
    // The suffix test ignores case, so "quiz.SPP" goes straight to the editor while "quiz.sqlite"
    // is probed first. An empty name skips the probe too.
    if (!file.isEmpty() && QFileInfo(file).suffix().compare(QLatin1String("spp"), Qt::CaseInsensitive) != 0) {
        bool isKey = false;
        dbConnection::loadAnswerKey(file, false, nullptr, &isKey);
        if (!isKey) {
            BXDEBUG << "runAnswerKeyEditor(): not an answer key";
            QMessageBox box(QMessageBox::Warning, NewAnswerKey::tr("Answer Key"),
                            NewAnswerKey::tr("The file \"%1\" is not an answer key. Choose an answer key "
                                             "file saved by the answer-key editor.")
                                .arg(QFileInfo(file).fileName()),
                            QMessageBox::Ok, parent);
            box.setTextFormat(Qt::PlainText);
            ModalBox::exec(&box);
            return;
        }
    }
    NewAnswerKey editor(settings, fileName, parent);
    editor.exec();
}
