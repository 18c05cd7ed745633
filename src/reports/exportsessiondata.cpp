/*
 * Runs the score export from the session list to the written file.
 * displayExportSessionDataWindow() leads through it: duplicate-remote check, roster notice,
 * session list, options dialog, then exportButtonClicked(), which asks for a file, builds the
 * table for the course's LMS and writes it. The selected sessions, column flags and modes are
 * members that the steps pass on to each other, so the sessions must be collected and the options
 * read before a table is built.
 */
#include "reports/exportsessiondata.h"

#include "core/ballotixsettings.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "demographics/csvfilehandler.h"
#include "gradebook/model/coursegradebook.h"
#include "polling/warning/multipleclickerswarning.h"
#include "reports/dlexportdata.h"
#include "reports/exportcustomization.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Who runs the duplicate-remote check: the warning reports to no window.
const uint exportInitiator = 3;

} // namespace

// chooseFile holds the save dialog as a callable; an empty string from it means that the user
// cancelled.
ExportSessionData::ExportSessionData(ActionList *actions, BallotixSettings *settings,
                                     BallotixVariables *variables, MultipleClickersWarning *warning,
                                     CourseGradebook *gradebook, QWidget *parent)
    : SessionChooser(settings, variables, gradebook, parent), actions(actions), warning(warning),
      chooseFile([](QWidget *parent, const QString &caption, const QString &proposed, const QString &filter) {
          return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
      })
{
    setObjectName(QStringLiteral("ExportSessionData"));
    retranslate();
}

// The base goes first, so that the title and label set here are the ones that stay.
void ExportSessionData::retranslate()
{
    SessionChooser::retranslate();
    setWindowTitle(tr("Export Session Data"));
    label->setText(tr("Select session(s) to export."));
}

// A stored 0 counts as the general layout, so the callers compare with LMSGeneral alone.
unsigned ExportSessionData::cmsSetting() const
{
    const unsigned cms = settings->getCms();
    return cms == 0 ? unsigned(LMSGeneral) : cms;
}

void ExportSessionData::checkMultipleClickers()
{
    showMultipleClickers(warning, exportInitiator);
}

// A notice only: the export window opens afterwards whatever the answer. It stays silent when the
// wizard file is present, for the general layout, and when the roster file exists.
// nextButtonClicked() is the place where a missing roster stops the export.
void ExportSessionData::warnOfMissingRoster()
{
    const unsigned cms = cmsSetting();
    if (LMSManagement::isWizardFilePresent() || cms == LMSGeneral ||
        !LMSManagement::isRosterFileMissing(cms, settings->getCurrentCoursePath()))
        return;
    QMessageBox box(
        QMessageBox::Information, tr("Roster not found."),
        tr("There is no roster file present for the LMS selected in settings. Please check your "
           "settings to ensure you have selected the correct LMS. To manually import your roster, "
           "select Import Roster. Click OK to close this window."),
        QMessageBox::NoButton, parentWidget());
    box.setWindowFlags(Qt::Sheet);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    QPushButton *import = box.addButton(tr("Import Roster"), QMessageBox::ActionRole);
    box.setDefaultButton(import);
    box.exec();
    if (box.clickedButton() == import)
        emit rosterImportRequested();
}

void ExportSessionData::displayExportSessionDataWindow()
{
    // Copied because the flag is cleared before the window opens; otherwise the next ordinary
    // start would skip the check as well.
    const bool back = skipMultipleClickersCheck;
    if (!back)
        checkMultipleClickers();
    skipMultipleClickersCheck = false;
    warnOfMissingRoster();
    showFormat();
    if (!fillSessionTable(false)) {
        information(parentWidget(), tr("Export Session Data"), tr("No session data to export"));
        return;
    }
    // Comes after fillSessionTable(), as the old selection needs the new rows to be marked in.
    if (back)
        restoreSelectedSessions();
    if (exec() != QDialog::Accepted)
        return;
    // The dialog starts from the member modes. They are written back in exportButtonClicked(), so
    // a choice left by Back or Cancel isn't carried over.
    exportCustomization = new ExportCustomization(this, actions, sessionMode, pointsMode, parentWidget());
    if (exportCustomization->exec() == QDialog::Accepted)
        exportButtonClicked();
    exportCustomization->deleteLater();
}

// Returning without accept() keeps the window open, so the user can select sessions or cancel
// after either message.
void ExportSessionData::nextButtonClicked()
{
    lmsType = cmsSetting();
    if (lmsType != LMSGeneral &&
        LMSManagement::isRosterFileMissing(lmsType, settings->getCurrentCoursePath())) {
        information(this, QString(), QString(),
                    tr("File %1 not found").arg(LMSManagement::getFileName(lmsType)));
        return;
    }
    // Filled before accept(), because the table builders read selectedSessions once the window has
    // closed.
    collectSelectedSessions();
    if (!selectedSessions.isEmpty()) {
        accept();
        return;
    }
    information(this, tr("Export Session Data"), tr("No session selected to export"));
}

// Rows are cleared first, so a second export from the same object doesn't keep rows of a longer
// earlier table.
void ExportSessionData::feedOutputDataForExport()
{
    exportRows.clear();
    exportData->buildExportTable(exportRows, selectedSessions, exportFlags[0], exportFlags[1], exportFlags[2],
                                 exportFlags[3], sessionMode, pointsMode);
}

// The session details go into lmsExtraRows, apart from the score rows that exportButtonClicked()
// writes.
void ExportSessionData::feedOutputDataForLMSExport()
{
    exportRows.clear();
    lmsExtraRows.clear();
    exportData->buildLmsExportTable(exportRows, lmsExtraRows, selectedSessions, exportFlags[0],
                                    exportFlags[1], exportFlags[2], exportFlags[3], sessionMode, pointsMode);
}

// Takes the file name first, then the options, and builds the table before it looks at whether a
// name was given. The cases only prepare the writer; the disk is touched in one place below, where
// success and failure are reported.
void ExportSessionData::exportButtonClicked()
{
    const QString file = chooseFile(this, tr("Save Export File"),
                                    settings->getCurrentCoursePath() + QStringLiteral("/UploadFile.csv"),
                                    tr("Csv Files (*.csv)"));
    if (exportCustomization)
        exportCustomization->getSelection(exportFlags[0], exportFlags[1], exportFlags[2], exportFlags[3],
                                          sessionMode, pointsMode);
    // No default: a type added to LMSType warns here until it has a layout,
    // and the export test writes a file for every type of lmsTypeNames.
    std::function<bool()> write;
    switch (LMSType(cmsSetting())) {
    case LMSGeneral:
        feedOutputDataForExport();
        // The lambdas capture by reference, which holds because write is called before this method
        // returns.
        write = [&] { return CsvFileHandler::writeOutData(file, exportRows); };
        break;
    // Shares the general table, but its cells are separated by tabs and written without double
    // quotes.
    case LMSMoodle:
        feedOutputDataForExport();
        write = [&] {
            return CsvFileHandler::writeOutDataWithoutDoubleQuote(file, exportRows, QStringLiteral("\t"));
        };
        break;
    // The LMS table with the quoting writer; the four types below take the same table unquoted,
    // with commas.
    case LMSBlackboard:
        feedOutputDataForLMSExport();
        write = [&] { return CsvFileHandler::writeOutData(file, exportRows); };
        break;
    case LMSD2L:
    case LMSCanvas:
    case LMSSakai:
    case LMSAngel:
        feedOutputDataForLMSExport();
        write = [&] {
            return CsvFileHandler::writeOutDataWithoutDoubleQuote(file, exportRows, QStringLiteral(","));
        };
        break;
    }
    // A stored number that is no type has no layout.
    if (!write)
        return;
    // A cancelled save dialog writes nothing and says nothing; a written
    // file is named, so the instructor knows where to find it.
    if (file.isEmpty())
        return;
    if (write()) {
        information(this, tr("Export Session Data"),
                    tr("The scores were exported to %1.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Reached when the writer returns false; the options and selected sessions stay in the
    // members.
    QMessageBox box(QMessageBox::Warning, tr("Export Session Data"), tr("Error writing to disk"),
                    QMessageBox::Ok, this);
    box.setWindowFlags(Qt::Sheet);
    box.exec();
}
