#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

class BallotixSettings;
class BallotixVariables;
class DLExportData;
class MultipleClickersWarning;
class CourseGradebook;
class QComboBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The form the export and the report session choices share: the course's
// sessions, one tickable row each. A tick is keyed by the session's index in
// the loaded list, never by its row, so sorting keeps what was ticked.
class SessionChooser : public QDialog
{
    Q_OBJECT
public:
    SessionChooser(BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                   QWidget *parent = nullptr);
    ~SessionChooser() override;

    DLExportData *exportData;
    QMap<int, QTableWidgetItem *> sessionItems;
    // Session index to a one-text list: the title its row shows.
    QMap<int, QStringList> selectedSessions;
    int sessionCount = 0;
    // Set by the options step's Back: the next display skips the
    // duplicate-remote check.
    bool skipMultipleClickersCheck = false;

    QLabel *label;
    QLabel *label_2;
    QLabel *lblExportFormat;
    QComboBox *fileFormat;
    QTableWidget *table;
    QPushButton *selectAll;
    QPushButton *deSelectAll;
    QFrame *line;
    QDialogButtonBox *buttonBox;

public slots:
    void selectAllButtonClicked();
    void deSelectAllButtonClicked();
    virtual void nextButtonClicked() = 0;

protected:
    // The duplicate-remote warning for the chosen sessions, shown as the
    // given initiator's and waited for; it informs, the caller goes on.
    static void showMultipleClickers(MultipleClickersWarning *warning, uint initiator);
    // The form's width; a table of long texts widens it.
    static constexpr int formWidth = 509;
    // Sizes the columns to their texts and widens the form to show them.
    void fitColumnsToContents();
    // Loads the course and lists its sessions; false when it has none.
    // forReport: the report's long date text and every row ticked, else
    // the export's date text and no row ticked.
    bool fillSessionTable(bool forReport);
    // longDate: the session's long date text, else the export's; ticked:
    // every row starts ticked.
    bool fillSessionTable(bool longDate, bool ticked);
    // Rebuilds selectedSessions from the ticks, in index order.
    void collectSelectedSessions();
    // Back from the options: ticks again the sessions chosen at Next, where
    // the reloaded list still has them under the same title.
    void restoreSelectedSessions();
    void showFormat();
    static void information(QWidget *parent, const QString &title, const QString &text,
                            const QString &informative = QString());
    virtual void retranslate();
    void changeEvent(QEvent *event) override;

    BallotixSettings *settings;
    BallotixVariables *variables;
    CourseGradebook *gradebook;
};
