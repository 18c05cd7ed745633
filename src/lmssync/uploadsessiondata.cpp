/*
 * Leads the user from the choice of sessions to the finished score tables.
 * displayUploadSessionDataWindow() shows this dialog modally; once nextButtonClicked() has
 * accepted it, the options dialog follows, and accepting that one runs uploadButtonClicked(),
 * which builds both tables and emits the signal. Selection, column flags and modes are members, so
 * each step finds what the one before it left.
 */
#include "lmssync/uploadsessiondata.h"

#include "core/ballotixsettings.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "lmssync/uploadcustomization.h"
#include "polling/actionlist.h"
#include "polling/warning/multipleclickerswarning.h"
#include "reports/dlexportdata.h"

#include <QAction>
#include <QLabel>
#include <QTableWidgetItem>

UploadSessionData::UploadSessionData(ActionList *actions, BallotixSettings *settings,
                                     BallotixVariables *variables, MultipleClickersWarning *warning,
                                     CourseGradebook *gradebook, QWidget *parent)
    : SessionChooser(settings, variables, gradebook, parent), actions(actions), warning(warning)
{
    setObjectName(QStringLiteral("UploadSessionData"));
    // The roster source decides nothing here: no format line.
    label_2->hide();
    lblExportFormat->hide();
    retranslate();
}

void UploadSessionData::retranslate()
{
    SessionChooser::retranslate();
    setWindowTitle(tr("Upload Scores to LMS"));
    label->setText(tr("Select the session(s) to upload."));
}

void UploadSessionData::checkMultipleClickers()
{
    showMultipleClickers(warning, uploadInitiator);
}

void UploadSessionData::displayUploadSessionDataWindow()
{
    // Good for one display: a set flag skips the clicker check and brings the earlier selection
    // back, and it is cleared below so that the next display starts afresh.
    const bool back = skipMultipleClickersCheck;
    if (!back)
        checkMultipleClickers();
    skipMultipleClickersCheck = false;
    if (!fillSessionTable(true, false)) {
        information(parentWidget(), tr("Upload Session Data"), tr("No session data to upload"));
        return;
    }
    if (back)
        restoreSelectedSessions();
    if (exec() != QDialog::Accepted)
        return;
    options = new UploadCustomization(this, actions, sessionMode, pointsMode, parentWidget());
    if (options->exec() == QDialog::Accepted)
        uploadButtonClicked();
    // Deletion waits for the event loop; the QPointer then turns null by itself.
    options->deleteLater();
}

void UploadSessionData::nextButtonClicked()
{
    const unsigned cms = settings->getCms();
    // A cms of 0 counts as LMSGeneral, the one type that goes on without a roster file. For
    // another type a file not found leaves the dialog open.
    lmsType = cms == 0 ? unsigned(LMSGeneral) : cms;
    if (lmsType != LMSGeneral &&
        LMSManagement::isRosterFileMissing(lmsType, settings->getCurrentCoursePath())) {
        information(this, QString(), QString(),
                    tr("File %1 not found").arg(LMSManagement::getFileName(lmsType)));
        return;
    }
    collectSelectedSessions();
    if (selectedSessions.isEmpty()) {
        information(this, tr("Upload Session Data"), tr("No session selected to upload"));
        return;
    }
    accept();
}

void UploadSessionData::uploadButtonClicked()
{
    // The sync dialog enables it again when its upload run ends.
    if (QAction *syncScores = actions ? actions->actions.value(syncScoresActionId) : nullptr)
        syncScores->setEnabled(false);
    if (options)
        options->getSelection(columnFlags[0], columnFlags[1], columnFlags[2], columnFlags[3], sessionMode,
                              pointsMode);
    // The maps outlive a run, so rows of an earlier, longer upload could otherwise remain.
    gradeRows.clear();
    pointsRows.clear();
    exportData->buildUploadScoresTable(gradeRows, pointsRows, selectedSessions, columnFlags[0],
                                       columnFlags[1], columnFlags[2], columnFlags[3], sessionMode,
                                       pointsMode);
    // Counts only: the rows hold names and IDs.
    BXDEBUG << "upload: sessions" << selectedSessions.size() << "grade rows" << gradeRows.size()
            << "points rows" << pointsRows.size() << "session mode" << sessionMode << "points mode"
            << pointsMode;
    // The signal carries no data: a receiver reads the public members, which must be complete by
    // now.
    emit onStartUploadingScores();
}
