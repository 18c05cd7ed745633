#pragma once

#include "core/lmsconfig.h"
#include "lms/lmsintegrator.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QEventLoop;
class QTcpServer;
class QTcpSocket;

// The Brightspace by D2L client. Every API call is signed in its query (the
// application's and the user's HMAC of method, path and time); the user's
// id and key come from the LMS's own sign-in page in the browser, which
// sends them to a call-back on this machine. Downloads are synchronous, each
// on a request object of its own; the grade upload is asynchronous on
// `communication`. Signed URLs, keys, names and IDs never reach the log.
class D2LIntegrator : public LMSIntegrator
{
    // Signing: the signature covers the path percent-decoded and lower-cased,
    // as the service checks it, while the URL keeps its own spelling; the
    // time comes from the replaceable clock (setClock). The built-in
    // application id and key are "d2lApplicationId" and "d2lApplicationKey"
    // of "LmsIntegration" in "global_config.xml", empty by default.
    // Log-in: the token page sends the browser to a loopback listener on
    // callbackPort, which answers with a whole HTTP reply; the wait ends
    // after setLoginTimeout (five minutes).
    // Paging: lists follow their bookmarks; a failed page, a repeated
    // bookmark, more than maxPages pages or a section's failed enrollment
    // read fails the roster download and keeps the old roster file. The
    // grade upload reads the grade objects and every student's values
    // before it writes anything; a text in a JSON body is quoted by Qt's
    // JSON writer.
    Q_OBJECT
public:
    D2LIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                  QObject *parent = nullptr);
    ~D2LIntegrator() override;

    const QMap<QString, QString> downloadCourseList() override;
    const QString verifyCredentials() override;
    const QString processResponse(QString reply) override;
    QList<QStringList> parseUploadResponse(QString reply) override;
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

    QMap<QString, QString> downloadSectionList(const QString &courseKey, QMap<QString, QString> &courseList,
                                               const QString &courseText);
    static QMap<QString, QString> processSectionList(const QString &page);
    void showApiVersion(const QString &message, const QString &label);

    QString getApiVersion() const;
    QString buildUrlPath(QString method, QString path, QString userId, QString userKey);
    QString buildSignedUrl(QString method, QString path, QString userId, QString userKey, double &apiVersion);
    static QString hmacSha256(const QString &message, const QString &key);
    // HMAC-SHA-256 of bytes (RFC 2104, 64-byte block).
    static QByteArray hmacSha256Bytes(const QByteArray &message, QByteArray key);
    // A signature as it goes into a query: "=" removed, "+" to "-", "/" to "_".
    static QString urlSafe(QString base64);

    // "http://localhost:9080/secret".
    static QString callbackTarget();
    static const quint16 callbackPort = 9080;
    static const QString rosterFileName;
    static const QString rosterHeader;
    static const QString rosterNotWrittenText;
    static const QString pagingEndlessText;
    static const QString syncMessageHeader;
    // A list stops after this many pages, as a failed page.
    static const int maxPages = 1000;
    void setPageLimit(int pages) { pageLimit = pages; }

    QString applicationId() const { return appId; }
    QString applicationKey() const { return appKey; }
    // Seconds since 1970 (UTC) for the time stamps; the system clock by default.
    void setClock(std::function<qint64()> secondsNow) { clock = std::move(secondsNow); }
    // Ends a pending browser log-in: the call-back listener closes and
    // verifyCredentials returns.
    void cancelLogin() { finishLogin(); }
    // How long a browser log-in waits for the call-back; five minutes by default.
    void setLoginTimeout(int ms) { loginTimeoutMs = ms; }

public slots:
    void on_newConnection();
    void on_readyRead();
    void requestFinished(QString body) override;
    void requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message) override;

private:
    struct Pages
    {
        QStringList texts;
        bool failed = false;
        bool aborted = false;
        // The HTTP layer's outcome of the failed request.
        QString failure;
        QNetworkReply::NetworkError errorCode = QNetworkReply::NoError;
        QString errorMessage;
    };
    enum PagingFlag {
        PlainPaging = 0,
        StopOnAbort = 1,
        // on_startedRosterDownload before each page is read,
        RosterStarted = 2,
        // on_processedStudentRoster after it is added.
        RosterPageCount = 4,
        // An "[]" reply adds no page.
        SkipEmptyArrays = 8
    };
    Pages getPages(const QString &signedUrl, int flags);
    QString joinedUrl(const QString &path) const;
    QString downloadRoster(const QString &coursePath, const QString &courseKey,
                           const QList<QVariant> *userIds);
    void searchRegistrations(const QStringList &userNames,
                             const QMap<QString, QString> &identifierByUserName);
    void stopListening();
    void finishLogin();

    // The upload's steps, in the order they run.
    bool isCountingRow(int row) const;
    bool cellCounts(const QString &cell) const;
    // The D2L user id of an upload table row; empty when the roster has none.
    QString studentKeyOf(int row) const;
    int checkScoresToUpload() const;
    // Ends the upload with the error signal when a required read failed.
    bool failedRead(const Pages &pages);
    bool downloadGradeObjects();
    void processGradeObjects(const QString &text);
    QList<QStringList> checkPointsPossible();
    bool getAllSubmissions();
    void formatSubmissions(const QStringList &pages, const QString &studentKey);
    QList<QStringList> checkExistingScores();
    void syncGradeObjects();
    void createGradeObject(const QString &name, const QString &courseId, const QString &points);
    void updateGradeObject(const QString &name, const QString &points, const QString &gradeObjectId);
    void startGradeValues();
    void buildGradeValueRows();
    void uploadGradeValue(const QString &gradeObjectId, const QString &studentKey, const QString &score);

    QTcpServer *callbackServer = nullptr;
    QPointer<QTcpSocket> callbackSocket;
    // The IPv6 side of the loopback host name, when it resolves there too.
    QTcpServer *callbackServerV6 = nullptr;
    LMSConfig lmsConfig;
    QMap<QString, QString> remoteIDMap;
    QMap<int, QStringList> sessionInfoTable;
    QMap<int, QStringList> uploadTable;
    QHash<QString, QHash<QString, QString>> gradeObjectsByName;
    QHash<QString, QHash<QString, double>> existingGradeValues;
    QHash<QString, QString> gradeObjectNamesById;
    QList<QStringList> gradeValueRows;
    QString uploadCourseId;
    int columnIndex = 0;
    QString appKey;
    QString appId;
    int rowIndex = 0;
    double progressStep = 0;
    double progressValue = 0;
    int pageCount = 0;
    int currentPage = 0;
    int currentStudent = 0;
    int totalStudents = 0;

    std::function<qint64()> clock;
    int loginTimeoutMs = 5 * 60 * 1000;
    int pageLimit = maxPages;
    // The last section enrollment could not be read whole.
    bool sectionEnrollmentFailed = false;

    static QEventLoop &callbackEventLoop();
};
