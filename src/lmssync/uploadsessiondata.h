#pragma once

#include "reports/sessionchooser.h"

#include <QPointer>

class ActionList;
class MultipleClickersWarning;
class UploadCustomization;

// "Upload Scores to LMS": the sessions to send and then the options; on
// Upload it builds the grade rows and points rows of the score export and
// signals the sync dialog, which uploads them. Made once, built on the
// first upload; action 33 shows it.
class UploadSessionData : public SessionChooser
{
    Q_OBJECT
public:
    // Who runs the duplicate-remote check.
    static const uint uploadInitiator = 5;
    static const int syncScoresActionId = 29;

    UploadSessionData(ActionList *actions, BallotixSettings *settings, BallotixVariables *variables,
                      MultipleClickersWarning *warning, CourseGradebook *gradebook,
                      QWidget *parent = nullptr);

    // Builds the tables and emits onStartUploadingScores().
    void uploadButtonClicked();

    // What the sync dialog uploads: row 0 of the grade rows is the header.
    QMap<int, QStringList> gradeRows;
    QMap<int, QStringList> pointsRows;
    bool columnFlags[4] = {true, true, true, true};
    // Kept from one confirmed upload to the next.
    int sessionMode = 0;
    int pointsMode = 0;
    // The course's roster source at the last Next.
    unsigned lmsType = 0;
    // The options dialog of the current run; gone after it.
    QPointer<UploadCustomization> options;

signals:
    void onStartUploadingScores();

public slots:
    void displayUploadSessionDataWindow();
    void nextButtonClicked() override;

protected:
    void retranslate() override;

private:
    void checkMultipleClickers();

    ActionList *actions;
    // The gradebook's own warning, whose wait ends.
    MultipleClickersWarning *warning;
};
