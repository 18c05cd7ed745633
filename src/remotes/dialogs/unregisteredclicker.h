#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class BallotixSettings;
class clsLectures;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class RemoteIDFileHandler;

// "Unregistered Clicker": a remote seen in the course's sessions and
// registered to nobody is either registered to a roster student (a line in
// RemoteID.csv) or has its votes removed from the session files.
class UnregisteredClicker : public QDialog
{
    Q_OBJECT
public:
    UnregisteredClicker(const QString &remoteId, const QStringList &studentNames,
                        const QStringList &studentIds, BallotixSettings *settings, clsLectures *lectures,
                        RemoteIDFileHandler *remoteIds, QWidget *parent = nullptr);

    // A registration was written.
    bool m_saved = false;
    // The remote's votes were removed.
    bool m_removed = false;

    QLabel *clickerIdLabel() const { return unregisteredClickerID; }
    QComboBox *studentList() const { return studentNameList; }
    QPushButton *removeClickerButton() const { return removeButton; }
    QDialogButtonBox *buttons() const { return buttonBox; }

public slots:
    bool saveClickerID();
    bool removeClickerID();

private:
    QStringList studentIds;
    BallotixSettings *settings;
    clsLectures *lectures;
    RemoteIDFileHandler *remoteIds;

    QLabel *unregisteredClickerID;
    QComboBox *studentNameList;
    QPushButton *removeButton;
    QDialogButtonBox *buttonBox;
};
