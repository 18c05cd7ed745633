#pragma once

#include "gradebook/model/studentrowinfo.h"
#include "remotes/dialogs/istudentremoteids.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class BallotixSettings;
class clsLectures;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class RemoteIDFileHandler;

// "Student Details": one roster student of the gradebook with the remote IDs
// registered to it. Added and removed IDs stay pending until Save writes
// them to the course's RemoteID.csv; Delete Student edits the roster file at
// once. The window reads the two flags after the modal run.
class StudentDetails : public QDialog, public IStudentRemoteIDs
{
    Q_OBJECT
public:
    StudentDetails(BallotixSettings *settings, clsLectures *lectures, const StudentRowInfo &student,
                   RemoteIDFileHandler *remoteIds, QWidget *parent = nullptr);

    // The ID and names as the roster spells them: the row's are in lower
    // case, for matching only.
    void showSpelling(const QString &shownId, const QString &shownFirstName, const QString &shownLastName);

    // IStudentRemoteIDs, for the add-remote-ID dialog.
    bool isRemoteIDAssigned(const QString &remoteId) override;
    void addRemoteIDToList(const QString &remoteId) override;

    // Set when Save wrote anything.
    bool registrationChanged = false;
    // Set when the student's line left the roster file.
    bool studentDeleted = false;

    const QStringList &pendingAdditions() const { return addedRemoteIDs; }
    const QStringList &pendingRemovals() const { return removedRemoteIDs; }

    QListWidget *remoteList() const { return listWidget; }
    QPushButton *addRemoteButton() const { return addButton; }
    QPushButton *removeRemoteButton() const { return removeButton; }
    QPushButton *deleteButton() const { return deleteStudentButton; }
    QDialogButtonBox *buttons() const { return buttonBox; }
    QLabel *sisLabel() const { return sisIDLabel; }
    QLabel *sisValue() const { return sisIDValue; }

public slots:
    void addBallotixID();
    void removeRegisteredBallotixID();
    void deleteStudent();
    // Accepts only when every pending change was written.
    void saveButtonClicked();

private:
    bool writePending();

    BallotixSettings *settings;
    clsLectures *lectures;
    RemoteIDFileHandler *remoteIds;
    QString studentId;
    QString firstName;
    QString lastName;
    QString otherText;
    QString email;
    QString sisId;
    QStringList addedRemoteIDs;
    QStringList removedRemoteIDs;

    QLabel *sisIDLabel;
    QLabel *sisIDValue;
    QListWidget *listWidget;
    QPushButton *addButton;
    QPushButton *removeButton;
    QPushButton *deleteStudentButton;
    QDialogButtonBox *buttonBox;
};
