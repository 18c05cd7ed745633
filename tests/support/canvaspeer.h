// A Canvas REST v1 stand-in for the Canvas client's tests, over TLS with the
// test CA. Every request must carry the access token as "Authorization:
// Bearer"; lists are paged as Canvas pages them, by a Link header whose
// rel="next" URL names the next page by number or by bookmark. Array
// parameters bind by their bracket form only ("student_ids[]"), and a client
// that sends too fast is throttled as Canvas throttles (429, or 403 with
// "Rate Limit Exceeded"). Each request is recorded as the peer saw it, so a
// test can tell where the token went.
#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

struct CanvasPeerRequest
{
    QByteArray method;
    // Decoded path, without the query.
    QString path;
    // The request target exactly as sent.
    QByteArray target;
    // Query items decoded, in the order sent ("include[]" may repeat).
    QList<QPair<QString, QString>> query;
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
    bool authorized = false;
    // Answered with a throttling status.
    bool throttled = false;

    QString queryValue(const QString &name) const;
    QStringList queryValues(const QString &name) const;
};

class CanvasPeer : public QObject
{
    Q_OBJECT
public:
    explicit CanvasPeer(QObject *parent = nullptr);

    // Starts TLS with the CA's server certificate.
    bool start(const TestCertificateAuthority &ca);
    QString lmsUrl() const; // "https://127.0.0.1:port/"

    QString accessToken = QStringLiteral("7~CanvasPeerToken0123456789abcdefABCDEF");

    // How the Link header names further pages: "page=2", or an opaque
    // "page=bookmark:..." (and then no rel="last", as Canvas does).
    enum class PageTokens { Numbers, Bookmarks };
    PageTokens pageTokens = PageTokens::Numbers;
    // Items a page, when the request names no per_page.
    int pageSize = 10;
    // Without it no Link header is sent at all (one page only).
    bool sendLinks = true;
    // The scheme, host and port the Link URLs name instead of this peer's
    // ("https://127.0.0.1:4321"), path and query kept.
    QString linkBase;

    // Course objects as Canvas sends them with include[]=sections and
    // include[]=term; either is left out unless the request asks for it.
    QJsonArray courses;
    QMap<QString, QJsonArray> courseEnrollments;  // course id -> enrollments
    QMap<QString, QJsonArray> sectionEnrollments; // section id -> enrollments
    // How enrollments and submissions name their user: as given (an
    // enrollment's "user" object, a submission's "user_id"), by "user_id"
    // beside a "user" object without "id", by "user_id" alone, by the
    // "user" object alone, or by neither. Both documented fields name the
    // same user.
    enum class UserIds { AsGiven, UserIdBesideUser, UserIdOnly, UserObjectOnly, Neither };
    UserIds enrollmentUserIds = UserIds::AsGiven;
    UserIds submissionUserIds = UserIds::AsGiven;
    // The users so named (decimal ids); empty: every user.
    QSet<QString> reshapedUsers;
    // Answers this body, as text/html with 200, to every GET of this path.
    QMap<QString, QByteArray> htmlReplies;

    // The upload side. Assignments by course id, as Canvas lists them
    // ("id", "name", "points_possible", "published"); the search matches
    // "search_term" in the name, letter case ignored.
    QMap<QString, QJsonArray> assignments;
    // Scores Canvas holds: assignment id -> user id -> score.
    QMap<QString, QMap<QString, double>> scores;
    // Ids given to created assignments, counting up from here.
    qint64 nextAssignmentId = 3000000000LL;
    // Create and update replies as a one-element array instead of an object.
    bool assignmentRepliesAsArray = false;
    // The status update_grades answers with (200: a Progress object).
    int updateGradesStatus = 200;
    // What every progress resource reports: "queued", "running",
    // "completed", "failed", or "404" for an unknown job.
    QString progressState = QStringLiteral("queued");
    // The progress URL's scheme, host and port instead of this peer's.
    QString progressBase;
    // Form fields of a request body, decoded.
    static QMap<QString, QString> formFields(const QByteArray &body);

    // Answers 500 to the given page (1-based) of the list at path.
    void failPage(const QString &path, int page);
    // Answers that page with 200 and its JSON cut off inside its first
    // item, the length saying so: a page that came whole but does not read.
    void cutPage(const QString &path, int page);
    // The reason phrase of every 2xx answer ("Fine": HTTP lets it be any).
    QByteArray okReason = "OK";
    // The next `times` requests whose path starts with pathStart are
    // throttled: 429 "Too Many Requests", or 403 "Forbidden" with Canvas's
    // body "403 Forbidden (Rate Limit Exceeded)"; with "Retry-After" when
    // retryAfter is not empty.
    void throttle(const QString &pathStart, int times, int status = 429,
                  const QByteArray &retryAfter = QByteArray());

    QList<CanvasPeerRequest> requests;
    QList<CanvasPeerRequest> requestsTo(const QByteArray &method, const QString &pathStart = QString()) const;
    // Requests whose target (path or query) holds the access token.
    int targetsWithToken() const;
    LoopbackHttpServer server;

signals:
    void requestHandled();

protected:
    LoopbackAnswer handle(const LoopbackRequest &raw);
    // One page of items, with the Link header of the list.
    LoopbackAnswer paged(const QJsonArray &items, const CanvasPeerRequest &request);

private:
    QJsonArray shaped(const QJsonArray &items, UserIds form) const;
    LoopbackAnswer handleUpload(const CanvasPeerRequest &request, const QStringList &rest, bool *handled);

    QSet<QPair<QString, int>> failures; // (path, page)
    QSet<QPair<QString, int>> cuts;     // (path, page)
    struct Throttling
    {
        QString pathStart;
        int times = 0;
        int status = 429;
        QByteArray retryAfter;
    };
    QList<Throttling> throttling;
    int progressCount = 0;
};
