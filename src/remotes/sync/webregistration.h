#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class BallotixSettings;
class IRosterStudentList;
class QLabel;
class QPushButton;
class QTableWidget;

// "Synchronize Web Registrations": one downloaded registration beside the
// course roster, for the instructor to match to a roster student. Writes
// nothing; the owner reads the public results after each run.
class WebRegistration : public QDialog
{
    Q_OBJECT
public:
    WebRegistration(BallotixSettings *settings, IRosterStudentList *roster, QWidget *parent = nullptr);

    bool m_accepted = false;
    QString m_registrationId;
    QString m_matchedStudentId;
    // Cleared only by the owners, at the start of a run.
    bool m_ignoreAll = false;

    // "first last (student id)"
    static QString displayText(const QString &firstName, const QString &lastName, const QString &studentId);

    void showUnmatchedRegistration(QString id, QString studentId, QString lastName, QString firstName);
    bool loadRoster(QString firstName, QString lastName);
    bool loadUnmatchedRegistration(QString id, QString text);
    bool updateUnmatchedRegistration();

    QLabel *textLabel() const { return text; }
    QTableWidget *registrations() const { return registrationTable; }
    QTableWidget *roster() const { return rosterTable; }
    QPushButton *accept_() const { return acceptButton; }
    QPushButton *ignoreAll() const { return ignoreAllButton; }
    QPushButton *ignore() const { return ignoreButton; }
    QPushButton *cancel() const { return cancelButton; }

public slots:
    void acceptButtonClicked();
    void ignoreAllButtonClicked();
    void ignoreButtonClicked();
    void cancelButtonClicked();

private:
    void addRow(QTableWidget *table, const QString &text);

    BallotixSettings *settings;
    IRosterStudentList *rosterList;
    QMap<QString, QString> rosterMap;
    QStringList registrationTexts;

    QLabel *text;
    QTableWidget *registrationTable;
    QTableWidget *rosterTable;
    QPushButton *acceptButton;
    QPushButton *ignoreAllButton;
    QPushButton *ignoreButton;
    QPushButton *cancelButton;
};
