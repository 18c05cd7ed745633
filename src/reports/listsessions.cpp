/*
 * Runs the session chooser for a report. displayListSessionsWindow fills the table and opens the
 * dialog when there are sessions; nextButtonClicked collects the selection and closes it when that
 * is not empty.
 */
#include "reports/listsessions.h"

#include <QLabel>

ListSessions::ListSessions(QObject *, BallotixSettings *settings, BallotixVariables *variables,
                           CourseGradebook *gradebook, QWidget *parent)
    : SessionChooser(settings, variables, gradebook, parent)
{
    setObjectName(QStringLiteral("ListSessions"));
    retranslate();
    showFormat();
}

void ListSessions::retranslate()
{
    SessionChooser::retranslate();
    setWindowTitle(tr("Report Session Data"));
    label->setText(tr("Select session(s) to report."));
}

void ListSessions::displayListSessionsWindow()
{
    // Filled before exec(), so an empty course gets a message instead of an empty dialog.
    if (!fillSessionTable(true)) {
        information(nullptr, tr("Report Session Data"), tr("No session data to report"));
        return;
    }
    exec();
}

void ListSessions::nextButtonClicked()
{
    clickedButtonName = QStringLiteral("nextButtonClicked");
    collectSelectedSessions();
    // With nothing selected the dialog stays open behind the message.
    if (!selectedSessions.isEmpty()) {
        accept();
        return;
    }
    information(this, tr("Report Session Data"), tr("No session selected to report"));
}
