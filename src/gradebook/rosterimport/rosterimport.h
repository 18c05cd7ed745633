#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>

class BallotixSettings;
class IRoster;
class QDialogButtonBox;
class QGroupBox;
class QPushButton;
class QTextEdit;

// "Import LMS Roster": checks that a chosen file reads as a roster of the
// course's LMS type and copies it into the course folder under that type's
// roster file name.
class RosterImport : public QDialog
{
    Q_OBJECT
public:
    // (parent, caption, name filter) -> the chosen file, empty when cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &)>;

    RosterImport(BallotixSettings *settings, QWidget *parent = nullptr);
    ~RosterImport() override;

    // The open dialog; the platform's by default.
    void setFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }

    bool verifySourceFile(const QString &path);

public slots:
    void displayWindow();
    void cancelButtonClicked();
    void browseButtonClicked();
    void okButtonClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void showInformation(const QString &title, const QString &text);
    bool copyToCourse(const QString &source, const QString &destination);

    BallotixSettings *settings;
    QFileInfo rosterFile;
    bool fileVerified = false;
    std::unique_ptr<IRoster> rosterParser;
    FileChooser chooseFile;

    QGroupBox *grpLocateFile;
    QTextEdit *txtPath;
    QPushButton *cmdBrowse;
    QDialogButtonBox *buttonBox;
};
