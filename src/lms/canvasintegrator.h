#pragma once

#include "core/lmsconfig.h"
#include "lms/lmsintegrator.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class QDateTime;

class QEventLoop;

// The Canvas client (REST API v1). Every request carries the OAuth2 access
// token as "Authorization: Bearer", never in its address: servers log
// queries and the Link headers of paged lists echo them. A paged list is
// followed by its rel="next" links, and only on the set-up's own scheme,
// host and port. Ids are 64-bit and kept as decimal text; an id that goes
// into a path must be digits. Downloads are synchronous, each on a request
// object of its own. Tokens, names and ids never reach the log.
//
// A request succeeds by its 2xx status alone. Every page of a list must be
// a JSON array of objects, or the whole list fails as if the page had not
// come: no roster written, no upload past the checks. A throttled request
// (429, or 403 "Rate Limit Exceeded") is sent again after its Retry-After,
// else 1 s, 2 s, 4 s, at most maxThrottleRetries times; the waits run the
// event loop and end when the cancel flag is set.
class CanvasIntegrator : public LMSIntegrator
{
    // Paging: a list follows each page's Link rel="next" URL, whatever names
    // the page (a number or a bookmark), up to maxPages pages; a next URL off
    // the set-up's scheme, host and port is refused, and any failed page
    // fails the whole list (an empty course list, or a roster download that
    // writes nothing). The grade upload reads the sessions' assignments and
    // their submissions first (a failed page refuses the upload), then
    // sends each score by its own PUT or, with Canvas_UploadScoreInBulk, one
    // update_grades per assignment whose Progress URL is saved; a saved job
    // still running refuses the next bulk upload. Numbers go both ways as
    // C-locale text; a row's student goes as the Canvas user id.
    Q_OBJECT
public:
    CanvasIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                     QObject *parent = nullptr);
    ~CanvasIntegrator() override;

    const QMap<QString, QString> downloadCourseList() override;
    const QString verifyCredentials() override;
    const QString processResponse(QString reply) override;
    QList<QStringList> parseUploadResponse(QString reply) override;
    // A course is keyed by its id, a section by "course id - section id".
    const QMap<QString, QString> processCourseList(QString reply) override;
    const QString downloadCourseRoster(QString coursePath, QString courseId, bool synchronous) override;
    const QString downloadSectionRoster(QString coursePath, QString sectionId, QList<QVariant> sections,
                                        bool synchronous) override;
    const QList<QVariant> downloadSectionEnrollment(QString coursePath, QString courseId, QString sectionId,
                                                    bool synchronous) override;
    // Canvas user id -> roster line of one page's students; runs the
    // registration search for them.
    const QMap<QString, QString> formatCourseRoster(QString reply,
                                                    QMap<QString, QStringList> &idsByLogin) override;
    QMap<QString, QString> getRemoteIDMap() override;
    // One step of the grade upload: the first checks the scores against the
    // course's assignments and submissions and creates or updates one
    // assignment per session column; each later step sends one student's
    // score (or, in bulk, all of them). The sync dialog calls it again on
    // every on_completedGradesUpload without rows.
    const QString uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                               QString courseId, int &row, int maxUsers, bool synchronous) override;

public slots:
    void requestFinished(QString body) override;
    void requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message) override;

public:
    // A list stops after this many pages, as a failed page.
    static const int maxPages = 1000;
    void setPageLimit(int pages) { pageLimit = pages; }
    static const int maxThrottleRetries = 3;
    // The first wait of a throttled request without Retry-After; later ones double.
    void setThrottleWaitBase(int ms) { throttleWaitBaseMs = ms; }
    // A Retry-After longer than this is waited this long.
    static const int maxRetryAfterMs = 60000;
    // Also ends a throttled request's wait.
    bool setFlag(bool value) override;

    // A list page in the shape Canvas documents: a JSON array of objects.
    static bool isListPage(const QString &body);
    // Whether the reply asks the client to slow down, and how long to wait
    // before the retry-th resend (from 1).
    static bool isThrottled(const HttpCommunication &request);
    static int throttleDelay(const HttpCommunication &request, int retry, int baseMs);
    // The wait a Retry-After value asks for, in ms from now: delay-seconds or
    // an HTTP-date in any of its three forms; -1 when it reads as neither.
    static qint64 retryAfterMs(const QString &value, const QDateTime &now);

    static const QString rosterFileName;
    static const QString rosterHeader;
    static const QString rosterPointsLine;
    static const QString tokenErrorText;
    static const QString rosterNotWrittenText;
    static const QString bulkPendingText;
    static const QString syncingAssignmentsText;

    // The decimal text of a Canvas id (a 64-bit integer, or a string of
    // digits); empty for anything else.
    static QString idText(const QJsonValue &value);
    // True for a non-empty text of ASCII digits only.
    static bool isDigits(const QString &text);

    // Readers of one reply each.
    struct Assignment
    {
        QString id;
        QString name;
        double pointsPossible = 0;
        bool published = false;
    };
    // Name -> assignment of one search page wrapped as {"Assignments": page}.
    QHash<QString, Assignment> parseAssignments(const QString &reply) const;
    // Assignment id -> Canvas user id -> score of the submissions pages.
    // A submission that names its student by neither "user_id" nor
    // "user.id" clears whole: the pages do not read.
    QHash<QString, QHash<QString, double>> formatAllSubmission(const QStringList &pages,
                                                               bool *whole = nullptr) const;
    // The user id of an enrollment or a submission: "user_id", else the
    // included user's "id"; empty when it has neither.
    static QString userIdOf(const QJsonObject &item);
    // The URL of a bulk update's job that has not completed; else empty.
    QString getProgressCheckURL(const QString &reply) const;

private:
    struct Pages
    {
        QStringList bodies;
        bool failed = false;
        bool cancelled = false;
        // rel="last"'s page number, else the pages fetched so far.
        int count = 0;
    };
    // The first page and every page its Link headers lead to. With
    // cancellable, the cancel flag is looked at after each request;
    // afterPage runs when a page has arrived.
    Pages getPages(const QString &firstUrl, bool cancellable,
                   const std::function<void(const Pages &)> &afterPage);
    // send() again while its reply is throttled; the last status text.
    QString sendRetrying(HttpCommunication &request, const std::function<QString()> &send);
    // False when the cancel flag ended the wait.
    bool waitOutThrottle(int ms);
    // An asynchronous request, kept to be sent again when it is throttled.
    void sendAsync(const std::function<void()> &send);
    QString apiUrl(const QString &path) const;
    bool onLmsHost(const QUrl &url) const;
    QString downloadRoster(const QString &folder, const QString &path, bool pageProgress);
    void searchRegistrations(const QStringList &userIds);
    bool matchesRole(const QString &role, const QStringList &altRoles) const;

    struct UploadRow
    {
        QString assignmentId;
        QString studentId;
        QString score;
    };
    bool isStudentRow(int key, const QStringList &cells) const;
    bool isUploadable(const QString &cell, bool absent, bool zero) const;
    int checkScoresToUpload() const;
    // The Canvas user id of a row's "Student ID"; empty when there is none.
    QString canvasUserId(const QString &studentId) const;
    QString sessionNameOf(int column);
    double sessionPointsOf(int column);
    // False, with a server-error row reported, when a page failed.
    bool getExistingAssignmentsFromServer();
    QList<QStringList> verifyPointsPossible();
    bool getAllSubmission(QStringList &pages);
    QList<QStringList> compareExistingScores(const QHash<QString, QHash<QString, double>> &scores);
    void syncNextAssignment();
    void takeAssignmentReply(const QString &body);
    void createAssignment(const QString &name, const QString &pointsPossible);
    void updateAssignment(const QString &name, const QString &pointsPossible, const QString &assignmentId);
    QMap<QString, QString> assignmentForm(const QString &name, const QString &pointsPossible) const;
    void buildUploadRows();
    void finishAssignments();
    void uploadStudentScore(const QString &assignmentId, const QString &studentId, const QString &score);
    bool uploadStudentScore(const QString &assignmentId, const QMap<QString, QString> &grades);
    // 0 sent, 1 an earlier job still runs, 2 a request failed (reported).
    int handleScoreUploadBulk();
    bool isBulkUploadPending();
    void reportUploadError(QNetworkReply::NetworkError code, const QString &text);
    void refuseUpload(const QList<QStringList> &rows);
    QString submissionsBase() const;

    QMap<int, QStringList> gradeRows;
    QMap<int, QStringList> pointsRows;
    QString uploadCourseId;
    QHash<QString, Assignment> existingAssignments;
    QHash<QString, QString> assignmentIds;
    QList<UploadRow> uploadRows;
    int assignmentColumn = 4;
    int uploadRowIndex = 0;
    double progressStep = 0;
    double progressValue = 0;
    bool uploadFailed = false;
    bool uploadStopped = false;
    QString lastProgressUrl;

    LMSConfig lmsConfig;
    QMap<QString, QString> courseNames;
    QMap<QString, QString> remoteIdMap;
    // Canvas user id -> the key the remote-ID file gets for that student.
    QMap<QString, QString> usernameMap;
    // Cleared by an enrollment without a user id: the roster does not read.
    bool rosterReadWhole = true;
    int pageCount = 0;
    int pagesProcessed = 0;
    int enrollmentsProcessed = 0;
    int pageLimit = maxPages;
    int throttleWaitBaseMs = 1000;
    QEventLoop *throttleWait = nullptr;
    bool throttleCancelled = false;
    std::function<void()> asyncRequest;
    int asyncRetries = 0;
    QTimer asyncRetry;
    QNetworkReply::NetworkError asyncErrorCode = QNetworkReply::NoError;
    QString asyncErrorText;
};
