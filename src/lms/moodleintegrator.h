#pragma once

#include "lms/lmsintegrator.h"

#include <QMap>
#include <QString>

// The client of a Moodle site with the Ballotix plug-in: form POSTs to the
// plug-in's pages below the LMS address, XML replies. Credentials are the
// password, or with a shared key the instructor's key and a time-stamped
// digest of the shared key. Roster downloads and uploads answer through the
// reply slots; the log-in and the course list wait.
//
// Logs hold operations, statuses and sizes only: no credential, digest,
// field, reply body, name, login or ID.
class MoodleIntegrator : public LMSIntegrator
{
    Q_OBJECT
public:
    MoodleIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                     QObject *parent = nullptr);

    const QMap<QString, QString> downloadCourseList() override;
    const QString verifyCredentials() override;
    const QString processResponse(QString reply) override;
    const QMap<QString, QString> processCourseList(QString reply) override;
    const QString downloadCourseRoster(QString coursePath, QString courseId, bool synchronous) override;
    const QString downloadSectionRoster(QString coursePath, QString courseId, QList<QVariant> sections,
                                        bool synchronous) override;
    const QList<QVariant> downloadSectionEnrollment(QString coursePath, QString courseId, QString sectionId,
                                                    bool synchronous) override;
    const QMap<QString, QString> formatCourseRoster(QString reply,
                                                    QMap<QString, QStringList> &idsByLogin) override;
    QMap<QString, QString> getRemoteIDMap() override;
    const QString uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                               QString courseId, int &row, int maxUsers, bool synchronous) override;

    void requestFinishedForUploadScores(QString reply);

    // The lower-case hex SHA-1 of "key:t", then "|" and t.
    static QString keyDigest(const QString &sharedKey, quint32 t);

    static const QString noDataToUploadText;
    static const QString rosterErrorTitle;
    static const QString noRosterText;
    static const QString notRespondingText;
    static const QString notRecognizedText;

public slots:
    void requestFinished(QString body) override;
    void requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message) override;

protected:
    // What a plug-in site of another LMS does differently.
    struct PluginSite
    {
        QString authenticatePath;
        QString coursesPath;
        QString studentsPath;
        QString gradebookPath;
        QString rosterFileName;
        QString rosterHeader;
        QString rowTemplate;
        // The id column after a roster line: "%1" is the LMS user id.
        QString idColumn;
        // The lines are CSV: the login is quoted where it needs it, and a
        // double quote in a name or id is doubled, the templates quoting them.
        bool csvCells;
        // The log-in's reply text that becomes the status and rejectionTail.
        QString verifyRejection;
        QString verifyRejectionTail;
    };
    MoodleIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex, QObject *parent,
                     PluginSite site);

    // The messages both plug-ins give for a failed reply's text, in the
    // order of their tables (a shared-key marker also at ":820" when
    // keyAt820); empty when none applies.
    static QString pluginError(const QString &reply, bool keyAt820);

    QMap<QString, QString> remoteIDMap;
    // False when the last roster reply did not parse.
    bool rosterReadWhole = true;

private:
    static PluginSite moodleSite();
    QString requestUrl(const QString &path) const;
    QMap<QString, QString> credentials(const QString &method) const;
    // The text of a waited reply that was not accepted.
    static QString replyText(const HttpCommunication &http, const QString &rejected, const QString &tail);
    static bool accepted(const HttpCommunication &http);
    bool postAndWait(const QString &path, const QString &method, HttpCommunication &http);
    void showRosterError(const QString &message);

    PluginSite site;
};
