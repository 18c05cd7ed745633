#pragma once

#include "polling/warning/iunregisteredremotessource.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class BallotixSettings;
class BallotixVariables;
class QDialogButtonBox;
class QListWidget;
class QPushButton;
class QTabWidget;

// The gradebook's "View and Export Unregistered Remote(s)/ Student(s)": the
// remotes that voted without a registration and the roster students without
// a remote, saved as a text file and a CSV file.
class UnregisteredRemotes : public QDialog
{
    Q_OBJECT
public:
    // (parent, caption, proposed name, filter) -> chosen name, empty when cancelled.
    using FileNameChooser =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    UnregisteredRemotes(BallotixSettings *settings, BallotixVariables *variables,
                        IUnregisteredRemotesSource *source, QWidget *parent = nullptr);

    void loadData();
    // The save dialog; the platform's by default.
    void setFileNameChooser(FileNameChooser chooser) { chooseFile = std::move(chooser); }

    // CSV text of the students, header first, CR LF between lines, none at the end.
    static QString csvText(const QList<RosterStudent> &students);
    // A field quoted, inner quotes doubled; a leading character a spreadsheet
    // would take for a formula is neutralised with "'".
    static QString csvField(const QString &text);

public slots:
    void displayStudentsWindow();
    void on_exportToTextFile();
    void on_exportToCsvFile();

private:
    QString getExportFileName(bool csv);
    bool writeExportFile(const QString &name, const QString &text, bool byteOrderMark);

    BallotixSettings *settings;
    BallotixVariables *variables;
    IUnregisteredRemotesSource *source;
    QList<RosterStudent> students;
    FileNameChooser chooseFile;

    QTabWidget *tabWidget;
    QListWidget *clickerListWidget;
    QPushButton *exportTxtButton;
    QListWidget *studentListWidget;
    QPushButton *exportCsvButton;
    QDialogButtonBox *buttonBox;
};
