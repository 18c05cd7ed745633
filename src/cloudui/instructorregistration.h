#pragma once

#include "core/iinstructorregistration.h"

#include <QDialog>
#include <QString>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class Controller;

// The voluntary instructor registration. So far the record the settings model
// forwards and the two hooks it calls; the dialog itself grows here.
class InstructorRegistration : public QDialog, public IInstructorRegistration
{
    Q_OBJECT
public:
    // Attaches itself to the settings model, which never detaches it.
    InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                           BallotixSettings *settings, BallotixVariables *variables,
                           QWidget *parent = nullptr);

signals:
    // Emitted whenever the dialog closes, by either button or by Escape, so
    // the machine never stays in its registration state.
    void uiClosed();

public slots:
    void onCourseListChanged(QString courseName) override;
    void updateCourseAndLmsLists(bool send) override;

private:
    BallotixNimbManager *nimbManager = nullptr;
    Controller *controller = nullptr;
    BallotixSettings *settings = nullptr;
    BallotixVariables *variables = nullptr;
};
