#pragma once

#include "polling/idemographicssettings.h"
#include "sessions/isessiondemographics.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class BallotixSettings;
class Decryption;
class Encryption;
class QSqlDatabase;
class QSqlQuery;

// The course's demographics store: the course's selected questions, a few
// settings and the stored answers (remote IDs encrypted) in the course's
// "Demographics.sqlite", and the program-wide question bank in
// "./Resources/seedDemographics.sqlite". Each public operation opens what it
// needs and closes it again, so a change of the current course between two
// calls moves the store to the other course's file. The connections have
// names of their own and closing removes only those: an open answer key's
// connection is left alone.
class DemographicsSettings : public QObject, public IDemographicsSettings, public ISessionDemographics
{
    Q_OBJECT
public:
    explicit DemographicsSettings(BallotixSettings *settings, QObject *parent = nullptr);
    ~DemographicsSettings() override;

    static const QString pollTable;     // "demographicsPoll"
    static const QString responseTable; // "demographicsResponse"

    // Opens the course database (creating its tables) and converts stored
    // clear remote IDs once; false, with a warning, when any of it fails.
    bool openDbConnection();
    // Opens the bank; false when it is missing or cannot be opened.
    bool openSeedDbConnection();
    void closeDbConnections();
    bool createTables();
    bool checkVotingTable();

    // On the open course connection; neither opens nor closes.
    QString getSetting(const QString &name);
    bool putSettings(const QMap<QString, QString> &values);

    // The bank's questions the course has not selected, by title; nextId is
    // the next free bank id.
    QList<DemographicsQuestion> getSeedQuestions(int &nextId);
    QList<DemographicsQuestion> getSelectedQuestions(QMap<QString, QString> &values) override;
    QList<DemographicsQuestion> getAllQuestions() override;
    // The course list's seed ids joined by ","; empty without a course file
    // (none is made).
    QString getSeedIds();
    QMap<QString, QString> getQuestionTitle(const QStringList &ids);
    // Replaces the course's list and stores the settings, all or nothing.
    bool saveSelectedQuestions(QList<DemographicsQuestion> questions, QMap<QString, QString> values);
    // The settings page's additions (keyed by the ids it gave them), edits
    // and deletions of the bank, all or nothing.
    bool saveSeedQuestionChanges(QMap<QString, DemographicsQuestion> added,
                                 QMap<QString, DemographicsQuestion> edited,
                                 QMap<QString, DemographicsQuestion> deleted);
    bool deleteAllQuestions();
    // The bank id of the question's exact title, adding it when missing; the
    // lowest id when the title is there twice. Leaves the bank open.
    QString getSeedId(DemographicsQuestion question);
    bool putSeedQuestion(DemographicsQuestion question);

    // Each line one remote's answer, fields separated by ",": the remote ID
    // ("#" removed), unused, the total score, then counted from the end the
    // answer, its score, the final answer time, the attempts, the first
    // answer, the time and an unused last field. All answers are stored or
    // none; false then, and when no line had at least seven fields.
    bool saveVotes(DemographicsQuestion &question, QStringList &lines);
    QList<DemographicsResponse> getResponses(const QString &seedId) override;
    // Encrypts clear remote IDs of databases written before they were
    // encrypted, once, in one transaction with the flag that says so.
    bool encryptPreviousVotingData();

    // Imports the older "Demographics.xml"; an empty path means the course's
    // own, and only while the course has no database file.
    void portFromXmlToDatabase(const QString &path) override;

    // The exporter's rows: cell 0 the remote ID, cell 2 the total score, the
    // last six cells the answer fields; the texts come from the course list.
    bool saveDemographicVotes(const QString &seedId, const QList<QStringList> &remoteRows) override;
    // The rows of an answer-key file (dbConnection); false when it cannot be
    // read.
    bool loadAnswerKey(const QString &path, QList<QPair<QString, QString>> &rows) override;

    // The course database file of the current course.
    QString databasePath() const;
    static QString seedDatabasePath();

private:
    class SeedTitles;
    const QString &cipherKey();
    QSqlDatabase courseDb() const;
    QSqlDatabase seedDb() const;
    QList<DemographicsQuestion> readCourseList(bool *ok = nullptr);
    bool storeAnswer(const DemographicsQuestion &question, const QStringList &fields, QSqlQuery &remove,
                     QSqlQuery &insert);

    BallotixSettings *settings;
    QString m_databasePath;
    const QString courseConnection;
    const QString seedConnection;
    Encryption *encryptor;
    Decryption *decryptor;
    QString key;
};
