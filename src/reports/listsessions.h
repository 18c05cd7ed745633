#pragma once

#include "reports/sessionchooser.h"

#include <QString>

// "Report Session Data": the sessions a report is made of. The report dialog
// makes one per report, runs displayListSessionsWindow and takes the keys of
// selectedSessions when clickedButtonName is "nextButtonClicked".
class ListSessions : public SessionChooser
{
    Q_OBJECT
public:
    // The first argument is not used.
    ListSessions(QObject *unused, BallotixSettings *settings, BallotixVariables *variables,
                 CourseGradebook *gradebook, QWidget *parent = nullptr);

    QString clickedButtonName;

public slots:
    void displayListSessionsWindow();
    void nextButtonClicked() override;

protected:
    void retranslate() override;
};
