#pragma once

#include "lms/lmsintegrator.h"

#include <QMap>
#include <QString>

class QDomDocument;

// The client of a Blackboard server with the Ballotix building block: form
// POSTs to five pages below "webapps/", every field value Base64 text, every
// reply Base64-encoded XML. Credentials are the password, or with a security
// key its SHA-1 and the institution key. The log-in and the course list
// wait; roster downloads and uploads answer through the reply slots when not
// asked to wait. Blackboard courses have no sections here.
//
// Logs hold operations, statuses and sizes only: no credential, digest,
// field, reply body, name, user name or ID.
class BBIntegrator : public LMSIntegrator
{
    Q_OBJECT
public:
    BBIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                 QObject *parent = nullptr);

    const QMap<QString, QString> downloadCourseList() override;
    const QString verifyCredentials() override;
    // The message of an error document's code; empty for any other text.
    const QString processResponse(QString reply) override;
    const QMap<QString, QString> processCourseList(QString reply) override;
    const QString downloadCourseRoster(QString coursePath, QString courseId, bool synchronous) override;
    const QString downloadSectionRoster(QString coursePath, QString courseId, QList<QVariant> sections,
                                        bool synchronous) override;
    const QList<QVariant> downloadSectionEnrollment(QString coursePath, QString courseId, QString sectionId,
                                                    bool synchronous) override;
    // User name to roster line; fills the remote-ID map, leaves idsByLogin.
    const QMap<QString, QString> formatCourseRoster(QString reply,
                                                    QMap<QString, QStringList> &idsByLogin) override;
    QMap<QString, QString> getRemoteIDMap() override;
    const QString uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                               QString courseId, int &row, int maxUsers, bool synchronous) override;

    void requestFinishedForUploadScores(QString reply);

    // A page's path below the LMS address: the default one, or the template
    // with ":targetfolder:" replaced when the set-up names a custom folder.
    QString pagePath(const QString &defaultPath, const QString &customTemplate) const;
    // The credential fields every request carries.
    QMap<QString, QString> credentialFields() const;

    // The XML a reply holds; false when the reply is not Base64 text.
    static bool decodeReply(const QString &reply, QString *xml);

    static const QString coursesPage;
    static const QString rosterPage;
    static const QString uploadPage;
    static const QString userCheckPage;
    static const QString keyCheckPage;
    static const QString defaultFolder;
    static const QString defaultCustomFolder;
    static const QString rosterFileName;
    static const QString rosterHeader;
    static const QString ssoInUseText;
    static const QString notRecognizedText;
    static const QString unknownCourseText;
    static const QString notVerifiedText;
    static const QString noDataToUploadText;
    static const QString rosterErrorTitle;
    static const QString noRosterText;
    // The attribute that makes a child of the roster reply a course member.
    static const QString idAttribute;

public slots:
    void requestFinished(QString body) override;
    void requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message) override;

private:
    enum class RosterOutcome { Written, Empty, Unreadable };

    QString pageUrl(const QString &page) const;
    // Posts and waits; the decoded XML of a 2xx Base64 reply, else false.
    bool postAndWait(const QString &page, const QMap<QString, QString> &fields, QString *xml);
    // Parses the roster XML and, with students in it, replaces the roster
    // file and merges the remote IDs.
    RosterOutcome writeRoster(const QString &xml);
    // The error document's message, or the network-error text for an upload
    // reply that is not a grade-upload result; empty when the reply reads.
    QString uploadFailure(const QString &xml) const;
    void showRosterError(const QString &message);

    // Upper-cased remote ID to the student's user name, from the last roster.
    QMap<QString, QString> remoteIdMap;
    bool rosterReadWhole = true;
};
