#pragma once

#include <QDialog>
#include <QString>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class Controller;

// The voluntary instructor registration. So far the record the settings model
// forwards and the two hooks it calls; the dialog itself grows here.
class InstructorRegistration : public QDialog
{
    Q_OBJECT
public:
    // Attaches itself to the settings model, which never detaches it.
    InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                           BallotixSettings *settings, BallotixVariables *variables,
                           QWidget *parent = nullptr);

    QString applicationId;
    QString userId;
    QString institutionId;
    QString os;
    QString osVersion;
    QString productVersion;

public slots:
    // The name is not used: any change of the course list refreshes the record.
    void onCourseListChanged(QString courseName);
    // Nothing happens while the instructor-registration switch is off.
    void updateCourseAndLmsLists(bool send);

private:
    BallotixNimbManager *nimbManager = nullptr;
    Controller *controller = nullptr;
    BallotixSettings *settings = nullptr;
    BallotixVariables *variables = nullptr;
};
