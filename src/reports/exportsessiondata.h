#pragma once

#include "core/lmstype.h"
#include "reports/sessionchooser.h"

#include <QPointer>

#include <functional>

class ActionList;
class ExportCustomization;
class MultipleClickersWarning;

// "Export Session Data": the whole score export of the course, from the
// duplicate-remote check through the session and option choices to the file
// in the layout of the course's roster source. Made once at start-up; the
// export action shows it.
class ExportSessionData : public SessionChooser
{
    Q_OBJECT
public:
    // (parent, caption, proposed file, filter) -> the file, empty when cancelled.
    using SaveFileChooser =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    ExportSessionData(ActionList *actions, BallotixSettings *settings, BallotixVariables *variables,
                      MultipleClickersWarning *warning, CourseGradebook *gradebook,
                      QWidget *parent = nullptr);

    // The save dialog; the platform's by default.
    void setSaveFileChooser(SaveFileChooser chooser) { chooseFile = std::move(chooser); }

    void exportButtonClicked();
    void feedOutputDataForExport();
    void feedOutputDataForLMSExport();

    QMap<int, QStringList> exportRows;
    QMap<int, QStringList> lmsExtraRows;
    bool exportFlags[4] = {true, true, true, true};
    int sessionMode = 0;
    int pointsMode = 0;
    unsigned lmsType = LMSGeneral;
    // The options dialog of the current export; gone after it.
    QPointer<ExportCustomization> exportCustomization;

signals:
    // The instructor chose to import a roster file.
    void rosterImportRequested();

public slots:
    void displayExportSessionDataWindow();
    void lmsTypeChanged(int) {}
    void nextButtonClicked() override;

protected:
    void retranslate() override;

private:
    void checkMultipleClickers();
    void warnOfMissingRoster();
    // The roster source; 0, never set, reads as General.
    unsigned cmsSetting() const;

    ActionList *actions;
    // The gradebook's own instance, which its callers wait for.
    MultipleClickersWarning *warning;
    SaveFileChooser chooseFile;
};
