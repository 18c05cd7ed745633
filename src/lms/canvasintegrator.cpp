/*
 * Drives a Canvas server through its REST API to check the access token, list courses and
 * sections, write a course's or section's roster file, and upload session scores as assignment
 * grades. Lists are read page by page in waiting calls, and a list that breaks off is not used. An
 * upload runs in steps: uploadGrades checks the scores against what Canvas holds, the assignments
 * are then created or updated one reply at a time, and later calls of uploadGrades send the
 * scores. requestMode tells the reply slots which step is under way: 2 for assignments, 1 for
 * scores, 0 after a roster download. Throttled requests are sent again after a wait, which
 * setFlag(true) can cut short.
 */
#include "lms/canvasintegrator.h"

#include "core/clsglobalsettingsxml.h"
#include "core/csvfields.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "lms/peertext.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

#include <limits>

const QString CanvasIntegrator::rosterFileName = lmsRosterFile(LMSCanvas);
const QString CanvasIntegrator::rosterHeader = QStringLiteral("Student,ID,SIS User ID,SIS Login ID,Section ");
const QString CanvasIntegrator::rosterPointsLine =
    QStringLiteral(" \tPoints Possible,\"\",\"\",\"\",\"\",\"\" ");
const QString CanvasIntegrator::tokenErrorText =
    QStringLiteral("There was an error validating the Authentication token, Please verify that the token is "
                   "still valid and you are enrolled as a Teacher in at least one course in Canvas.");
const QString CanvasIntegrator::rosterNotWrittenText =
    QStringLiteral("The roster file could not be written to the course folder.");
const QString CanvasIntegrator::bulkPendingText =
    QStringLiteral("Upload grades process aborted. Previously uploaded data is still being processed by the "
                   "server. Please wait a few minutes and try again.");
const QString CanvasIntegrator::syncingAssignmentsText = QStringLiteral("Syncing assignments with Canvas");

namespace {

const QString teacherRole = QStringLiteral("TeacherEnrollment");
const QString studentRole = QStringLiteral("StudentEnrollment");
const QString sectionText = QStringLiteral("My Course");

// Malformed text gives an empty object, so lookups in it come back undefined and toArray() on them
// empty. Callers wrap a reply that is a bare array as {"Name":[...]} so that it can be read
// through this one function.
QJsonObject parsedObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A 2xx reply the HTTP layer read whole; the reason phrase plays no part.
bool succeeded(const HttpCommunication &request)
{
    return request.replyStatus >= 200 && request.replyStatus < 300 &&
           request.returnData == QLatin1String("OK");
}

// Peer text for one roster cell: no control character may start a line.
QString cellText(const QJsonValue &value)
{
    // Going through a variant lets a cell hold a JSON number as well as a string; null or an
    // absent value becomes empty text, which callers replace with the user id where a cell needs
    // one.
    return PeerText::withoutControls(value.toVariant().toString()).trimmed();
}

// The URL of each rel of a Link header ("<url>; rel="next", <url>; ...").
QMap<QString, QString> linksByRel(const QString &header)
{
    QMap<QString, QString> links;
    int at = 0;
    for (;;) {
        const int open = header.indexOf(QLatin1Char('<'), at);
        // URLs are found by their angle brackets and not by splitting at commas, because a URL in
        // the header may contain commas itself. A "<" without its ">" ends the scan with the links
        // found so far.
        const int close = open < 0 ? -1 : header.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return links;
        const QString url = header.mid(open + 1, close - open - 1).trimmed();
        const int next = header.indexOf(QLatin1Char('<'), close);
        // The parameters run up to the next "<", so they can end in the comma that separates two
        // links. For <u1>; rel="current", <u2>; rel="next" the first value is read as "current",
        // with its comma still on; the comma is cut first, then the quotes, which leaves current.
        const QString params = header.mid(close + 1, next < 0 ? -1 : next - close - 1);
        for (const QString &param : params.split(QLatin1Char(';'))) {
            if (param.section(QLatin1Char('='), 0, 0)
                    .trimmed()
                    .compare(QLatin1String("rel"), Qt::CaseInsensitive) != 0)
                continue;
            QString value = param.section(QLatin1Char('='), 1).trimmed();
            if (value.endsWith(QLatin1Char(',')))
                value.chop(1);
            value.remove(QLatin1Char('"'));
            // One link may carry several rel names separated by blanks. Names are stored in lower
            // case, and the first link seen for a name is kept.
            for (const QString &rel : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (!links.contains(rel.toLower()))
                    links.insert(rel.toLower(), url);
        }
        at = close + 1;
    }
}

// The page number a link names; 0 for a bookmark or none.
int pageNumber(const QString &link)
{
    // A link with page=7 gives 7. A link with page=bookmark:abc fails the conversion and gives 0,
    // which getPages takes as "total unknown".
    bool ok = false;
    const int number = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("page")).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

} // namespace

CanvasIntegrator::CanvasIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                                   QObject *parent)
    : LMSIntegrator(gradebook, std::move(config), lmsIndex, parent), lmsConfig(QStringLiteral("./"))
{
    // The timer fires once per retry and repeats the stored request directly, not through
    // sendAsync, so the count of retries made so far is kept.
    asyncRetry.setSingleShot(true);
    connect(&asyncRetry, &QTimer::timeout, this, [this] {
        if (asyncRequest)
            asyncRequest();
    });
}

CanvasIntegrator::~CanvasIntegrator() = default;

// Turns a JSON id into its decimal text, or into empty text when it is no usable id. A number
// counts when its variant holds an integer; a string counts when it is all digits and fits 64
// bits, so "42" passes while "4a", "-5" and a twenty-digit run of nines do not. Callers skip or
// refuse entries whose id comes back empty.
QString CanvasIntegrator::idText(const QJsonValue &value)
{
    const QVariant id = value.toVariant();
    if (id.type() == QVariant::LongLong || id.type() == QVariant::Int)
        return QString::number(id.toLongLong());
    const QString text = value.toString().trimmed();
    bool ok = false;
    text.toLongLong(&ok);
    return ok && isDigits(text) ? text : QString();
}

// Accepts ASCII digits and nothing else, unlike QChar::isDigit, which takes digits of other
// scripts too. Ids that pass are put into URL paths unescaped, so a slash, a blank or a sign must
// not get through. Empty text is no number.
bool CanvasIntegrator::isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString CanvasIntegrator::apiUrl(const QString &path) const
{
    // One slash between the site and the path, whether the set-up ends in one or not.
    QString base = lmsUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString rest = path;
    // Some callers pass a path with a leading slash, as the bulk score upload does; without this
    // the URL would hold two slashes after the site.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return base + rest;
}

// Decides whether the access token may be sent to an address that came from a reply or was saved
// earlier. Scheme, host and port must all match the configured site, so an http link to an https
// site is refused even on the same host.
bool CanvasIntegrator::onLmsHost(const QUrl &url) const
{
    const QUrl site(lmsUrl.trimmed());
    const QString scheme = site.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return url.isValid() && url.scheme().toLower() == scheme &&
           url.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == site.port(defaultPort);
}

// ---- Throttling ----

bool CanvasIntegrator::isThrottled(const HttpCommunication &request)
{
    // Status 429 is throttling by itself. Canvas also answers 403 for it, but a 403 can equally
    // mean a missing permission, which no retry would cure, so there the text must say so.
    if (request.replyStatus == 429)
        return true;
    const QLatin1String text("Rate Limit Exceeded");
    return request.replyStatus == 403 && (request.errorBody.contains(text, Qt::CaseInsensitive) ||
                                          request.returnData.contains(text, Qt::CaseInsensitive));
}

// Reads a Retry-After value as milliseconds to wait: "120" gives 120000, a date gives the time
// left until it, and a date already past gives 0. The result is -1 when the value is absent or
// unreadable, which tells throttleDelay to choose the wait itself.
qint64 CanvasIntegrator::retryAfterMs(const QString &value, const QDateTime &now)
{
    const QString after = value.trimmed();
    if (isDigits(after)) {
        // Leading zeros are allowed; more digits than this are longer than any wait.
        QString digits = after;
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        // Nine digits times 1000 still fit a 64-bit integer. Anything longer becomes the largest
        // value instead of overflowing, and throttleDelay cuts it down to its limit.
        return digits.size() > 9 ? std::numeric_limits<qint64>::max() : digits.toLongLong() * 1000;
    }
    // The HTTP-date forms: IMF-fixdate, the obsolete RFC 850 form with a
    // two-digit year, and asctime, whose one-digit day is padded with a blank.
    const QString text = after.simplified();
    const QLocale c = QLocale::c();
    QDateTime when = c.toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid()) {
        // Its day name is read after the century is known.
        const int comma = text.indexOf(QLatin1String(", "));
        when = c.toDateTime(text.mid(comma + 2), QStringLiteral("dd-MMM-yy HH:mm:ss 'GMT'"));
        // A two-digit year more than 50 years ahead is the last one past.
        while (when.isValid() && when.date().year() + 100 <= now.date().year() + 50)
            when = when.addYears(100);
        // The weekday was left out of the parse because it could only be wrong for the provisional
        // century. It is compared here with the final date, and a mismatch makes the value
        // unreadable.
        if (when.isValid() && c.dayName(when.date().dayOfWeek()) != text.left(comma))
            when = QDateTime();
    }
    if (!when.isValid())
        when = c.toDateTime(text, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    if (!when.isValid())
        return -1;
    // The parsed time carries no zone and would count as local time. This keeps the clock digits
    // and declares them UTC, which is what the HTTP date forms mean.
    when.setTimeSpec(Qt::UTC);
    return qMax<qint64>(0, now.msecsTo(when));
}

// Gives the wait before the retry with this number, counted from 1. The server's own Retry-After
// wins; without one the wait doubles each time, so retries 1, 2 and 3 wait one, two and four times
// baseMs. The cap is applied before the cast to int, so even the largest 64-bit value fits.
int CanvasIntegrator::throttleDelay(const HttpCommunication &request, int retry, int baseMs)
{
    qint64 ms = retryAfterMs(request.retryAfter, QDateTime::currentDateTimeUtc());
    if (ms < 0)
        ms = qint64(baseMs) << qBound(0, retry - 1, 16);
    return int(qMin<qint64>(ms, maxRetryAfterMs));
}

// Waits without freezing the application: a local event loop runs until the timer or a cancel ends
// it. Returns false when the cancel flag was already set or setFlag(true) came during the wait;
// the caller must then not send again.
bool CanvasIntegrator::waitOutThrottle(int ms)
{
    if (getFlag())
        return false;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Points at a loop on this stack frame and lets setFlag quit it. It is valid only while exec()
    // runs, so it is cleared straight afterwards.
    throttleWait = &loop;
    throttleCancelled = false;
    loop.exec();
    throttleWait = nullptr;
    return !throttleCancelled;
}

// Sends once and then repeats while the reply says throttled, up to maxThrottleRetries times. The
// send function must use the same request object, because the decision to retry is read from that
// object's reply fields. A cancelled wait returns the last throttled status, so callers see a
// failed request and have to check the cancel flag themselves if they want to tell the two apart.
QString CanvasIntegrator::sendRetrying(HttpCommunication &request, const std::function<QString()> &send)
{
    QString status = send();
    for (int retry = 1; retry <= maxThrottleRetries && isThrottled(request); ++retry) {
        const int ms = throttleDelay(request, retry, throttleWaitBaseMs);
        BXDEBUG << "Canvas throttled the request; retry" << retry << "in" << ms << "ms";
        if (!waitOutThrottle(ms)) {
            BXDEBUG << "Canvas: the wait for a throttled request was cancelled";
            return status;
        }
        status = send();
    }
    if (isThrottled(request))
        BXWARNING << "Canvas still throttles the request after" << maxThrottleRetries << "retries";
    return status;
}

// Starts an upload request whose answer comes through the reply slots, and keeps it so that a
// throttled one can be sent again unchanged. It replaces any retry still waiting and starts the
// count anew. The function passed in must own its data, as the callers' lambdas do by copying URL
// and form, because it may run long after the caller has returned.
void CanvasIntegrator::sendAsync(const std::function<void()> &send)
{
    asyncRetry.stop();
    asyncRequest = send;
    asyncRetries = 0;
    send();
}

// The true value is the cancel. Besides storing the flag it has to wake whatever is waiting out a
// throttle: the nested loop of a waiting request, or the timer of an upload request. Clearing the
// flag has no such effects.
bool CanvasIntegrator::setFlag(bool value)
{
    LMSIntegrator::setFlag(value);
    if (!value)
        return true;
    if (throttleWait) {
        throttleCancelled = true;
        throttleWait->quit();
    }
    // A throttled upload request that was to go again fails as it came.
    if (asyncRetry.isActive()) {
        // Stopped before reporting, so the request cannot go out again after its failure has been
        // announced. The code and text were stored when the wait began.
        asyncRetry.stop();
        reportUploadError(asyncErrorCode, asyncErrorText);
    }
    return true;
}

// ---- Paged lists ----

bool CanvasIntegrator::isListPage(const QString &body)
{
    // An empty array is a valid page, since a list may hold nothing. A reply cut off in transit
    // fails the parse, and an error object sent with a 2xx status fails the array test.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    for (const QJsonValue &item : document.array())
        if (!item.isObject())
            return false;
    return true;
}

// Reads a list by following each page's "next" link and keeps the page bodies in order. The result
// may hold pages even when failed or cancelled is set, so callers must look at those flags before
// using the bodies. afterPage, if given, runs after each good page.
CanvasIntegrator::Pages CanvasIntegrator::getPages(const QString &firstUrl, bool cancellable,
                                                   const std::function<void(const Pages &)> &afterPage)
{
    Pages pages;
    HttpCommunication request;
    prepareRequest(request);
    QString url = firstUrl;
    for (;;) {
        sendRetrying(request, [&] { return request.get(url, QString(), QStringLiteral("link"), token); });
        // Tested before the status: a cancelled throttle wait leaves a refused reply behind, which
        // would otherwise be reported as a failed page.
        if (cancellable && getFlag()) {
            pages.cancelled = true;
            return pages;
        }
        if (!succeeded(request)) {
            BXWARNING << "Canvas list: page" << pages.bodies.size() + 1 << "failed";
            pages.failed = true;
            return pages;
        }
        // A page cut off or of another shape would drop what it held.
        if (!isListPage(request.replyBody)) {
            BXWARNING << "Canvas list: page" << pages.bodies.size() + 1 << "is no list ("
                      << request.replyBody.size() << "characters)";
            pages.failed = true;
            return pages;
        }
        pages.bodies << request.replyBody;
        // The header was cut at its commas; a URL may hold some.
        const QMap<QString, QString> links = linksByRel(request.headerValues.join(QLatin1Char(',')));
        const int last = pageNumber(links.value(QStringLiteral("last")));
        // The total is the "last" link's page number when there is one, and never less than the
        // pages already held. With last at 5 the first page gives 5; with bookmark links the count
        // grows 1, 2, 3 as pages arrive.
        pages.count = qMax(last, int(pages.bodies.size()));
        if (afterPage)
            afterPage(pages);

        // Whatever names the next page (a number or a bookmark), its link leads there.
        const QString next = links.value(QStringLiteral("next"));
        if (next.isEmpty())
            return pages;
        // A server whose pages keep naming a next one would hold this loop forever. A list stopped
        // here counts as failed, since its end was not seen.
        if (pages.bodies.size() >= pageLimit) {
            BXWARNING << "Canvas list: stopped after" << pages.bodies.size()
                      << "pages; the list does not end";
            pages.failed = true;
            return pages;
        }
        // A relative link is resolved against the page it came from; an absolute one stays as it
        // is. The host test then runs on the final address.
        const QUrl nextUrl = QUrl(url).resolved(QUrl(next));
        // The token goes to the LMS only, whatever a reply names.
        if (!onLmsHost(nextUrl)) {
            BXWARNING << "Canvas list: a next page off the LMS's address was refused";
            pages.failed = true;
            return pages;
        }
        // Asked again because afterPage emits signals, and a receiver may have cancelled since the
        // check above.
        if (cancellable && getFlag()) {
            pages.cancelled = true;
            return pages;
        }
        url = nextUrl.toString(QUrl::FullyEncoded);
    }
}

// ---- Token and course list ----

const QString CanvasIntegrator::verifyCredentials()
{
    HttpCommunication request;
    prepareRequest(request);
    QString text = sendRetrying(request, [&] {
        return request.get(apiUrl(QStringLiteral("api/v1/courses")), QString(), QString(), token);
    });
    // On failure the text stays the status. Wrapped as the CourseList value, a phrase that is no
    // JSON breaks the parse and leaves the value undefined, which ends in the token error. An
    // empty list passes this check, as it is neither null nor undefined.
    if (succeeded(request))
        text = request.replyBody;
    const QJsonValue list = parsedObject(QStringLiteral("{\"CourseList\":") + text + QLatin1Char('}'))
                                .value(QStringLiteral("CourseList"));
    return list.isNull() || list.isUndefined() ? tokenErrorText : QString();
}

const QMap<QString, QString> CanvasIntegrator::downloadCourseList()
{
    courseNames.clear();
    // Sections and terms come back only when asked for, and processCourseList reads both. This
    // list cannot be cancelled, so failed is the one flag to check.
    const Pages pages =
        getPages(apiUrl(QStringLiteral("api/v1/courses?include[]=sections&include[]=term")), false, {});
    QMap<QString, QString> courses;
    // Part of the list would look like the whole of it.
    if (pages.failed)
        return courses;
    for (const QString &body : pages.bodies) {
        const QMap<QString, QString> some =
            processCourseList(QStringLiteral("{\"CourseList\":") + body + QLatin1Char('}'));
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            courses.insert(it.key(), it.value());
    }
    BXDEBUG << "Canvas course list:" << courses.size() << "entries from" << pages.bodies.size() << "pages";
    return courses;
}

// Tells whether an enrollment role lets the user work with a course: the teacher role does, and so
// do the roles named in the set-up. Case is ignored.
bool CanvasIntegrator::matchesRole(const QString &role, const QStringList &altRoles) const
{
    const QString wanted = role.trimmed();
    // An empty set-up text splits into one empty item, which an entry without a role would
    // otherwise match.
    if (wanted.isEmpty())
        return false;
    if (wanted.compare(teacherRole, Qt::CaseInsensitive) == 0)
        return true;
    // The set-up's items as written: " TaEnrollment" names no role.
    for (const QString &alt : altRoles)
        if (alt.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Fills the choices offered to the user. A course is keyed by its id, a section by course id,
// separator and section id, so one map holds both. Roles are checked separately: a section with a
// matching role is listed even when the course's own enrollments hold none. A reply without a
// CourseList array gives an empty map.
const QMap<QString, QString> CanvasIntegrator::processCourseList(QString reply)
{
    QMap<QString, QString> courses;
    const QJsonValue list = parsedObject(reply).value(QStringLiteral("CourseList"));
    if (!list.isArray())
        return courses;
    const bool showId = lmsConfig.isShowCourseID();
    const QString separator = lmsConfig.getCourseIDSeparator();
    const QStringList altRoles = lmsConfig.getCanvasAltCourseRoles().split(QLatin1Char(','));
    const bool includeTerm = config.Canvas_DownloadTermForCourseInfo;

    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject course = value.toObject();
        const QString id = idText(course.value(QStringLiteral("id")));
        if (id.isEmpty())
            continue;
        const QString name = course.value(QStringLiteral("name")).toString().trimmed();
        // Recorded before any role check, so courseNames also holds courses that are left out of
        // the returned map.
        courseNames.insert(id, name);
        // With code BIO101, separator "-" and name Biology the entry reads "BIO101 - Biology";
        // with the term shown it becomes "{Fall} - BIO101 - Biology".
        QString display = showId ? course.value(QStringLiteral("course_code")).toString() + QLatin1Char(' ') +
                                       separator + QLatin1Char(' ') + name
                                 : name;
        if (includeTerm)
            display = QLatin1Char('{') +
                      course.value(QStringLiteral("term"))
                          .toObject()
                          .value(QStringLiteral("name"))
                          .toString()
                          .trimmed() +
                      QStringLiteral("} - ") + display.trimmed();

        for (const QJsonValue &enrollment : course.value(QStringLiteral("enrollments")).toArray()) {
            if (matchesRole(enrollment.toObject().value(QStringLiteral("role")).toString(), altRoles)) {
                courses.insert(id, display);
                break;
            }
        }
        for (const QJsonValue &entry : course.value(QStringLiteral("sections")).toArray()) {
            const QJsonObject section = entry.toObject();
            if (section.isEmpty())
                continue;
            const QString sectionName = section.value(QStringLiteral("name")).toString().trimmed();
            // The default section carries the course's name.
            if (sectionName.compare(name, Qt::CaseInsensitive) == 0)
                continue;
            const QString sectionId = idText(section.value(QStringLiteral("id")));
            if (sectionId.isEmpty() ||
                !matchesRole(section.value(QStringLiteral("enrollment_role")).toString(), altRoles))
                continue;
            courses.insert(id + courseNameSeparator + sectionId, display + courseNameSeparator + sectionName);
        }
    }
    return courses;
}

const QString CanvasIntegrator::processResponse(QString reply)
{
    return reply;
}

QList<QStringList> CanvasIntegrator::parseUploadResponse(QString)
{
    return {};
}

QMap<QString, QString> CanvasIntegrator::getRemoteIDMap()
{
    return remoteIdMap;
}

// ---- Roster ----

const QString CanvasIntegrator::downloadCourseRoster(QString folder, QString courseId, bool)
{
    const QString id = courseId.trimmed();
    // The id becomes part of the request path, so anything but digits is turned away before a
    // request is made. The synchronous argument is not used: this download waits in any case.
    if (!isDigits(id)) {
        BXWARNING << "Canvas roster: the course id is no number; nothing was asked";
        return noStudentEnrollmentText;
    }
    return downloadRoster(
        folder,
        QStringLiteral("api/v1/courses/:courseid:/enrollments").replace(QStringLiteral(":courseid:"), id),
        true);
}

// Here the second argument is the section's own id, and the list of sections is not used. Canvas
// serves a section's enrollments under the section itself, so no course id is needed.
const QString CanvasIntegrator::downloadSectionRoster(QString folder, QString sectionId, QList<QVariant>,
                                                      bool)
{
    const QString id = sectionId.trimmed();
    if (!isDigits(id)) {
        BXWARNING << "Canvas roster: the section id is no number; nothing was asked";
        return noStudentEnrollmentText;
    }
    return downloadRoster(
        folder, QStringLiteral("api/v1/sections/{0}/enrollments").replace(QStringLiteral("{0}"), id), false);
}

const QList<QVariant> CanvasIntegrator::downloadSectionEnrollment(QString, QString, QString, bool)
{
    return {};
}

// Fetches all enrollment pages first, then turns them into rows, and writes the file last, so a
// failure or cancel before the write leaves the existing roster untouched. Empty text is returned
// both for success and for a cancel; a cancel differs in that on_processRosterCompleted is not
// emitted.
QString CanvasIntegrator::downloadRoster(const QString &folder, const QString &path, bool pageProgress)
{
    coursePath = folder;
    // Mode 0 makes the reply slots ignore anything that still arrives from an upload, and makes
    // the next uploadGrades call start from its checks.
    requestMode = 0;
    // A cancel left over from an earlier run would otherwise end this one after its first page.
    setFlag(false);
    prepareUnregisteredRemoteIDs();
    pageCount = 0;
    pagesProcessed = 0;
    enrollmentsProcessed = 0;
    usernameMap.clear();

    const Pages pages = getPages(apiUrl(path), true, [this, pageProgress](const Pages &held) {
        pageCount = held.count;
        if (held.bodies.size() == 1)
            emit on_startedRosterDownload();
        // The last value is an estimate of the total: Canvas sends ten entries per page by
        // default, so 3 pages count as 30 enrollments.
        if (pageProgress)
            emit on_processedStudentRoster(QString::number(held.bodies.size()), QString::number(pageCount),
                                           QStringLiteral("0"), QString::number(pageCount * 10));
    });
    if (pages.cancelled || getFlag())
        return QString();
    if (pages.failed) {
        // A roster cut short would drop students: the old file stays.
        BXWARNING << "Canvas roster: a page failed after" << pages.bodies.size() << "pages; nothing written";
        return noStudentEnrollmentText;
    }
    pageCount = pages.count;

    QMap<QString, QString> students;
    QMap<QString, QStringList> unused;
    // formatCourseRoster can only lower this flag, so it is raised once before the pages and
    // judged after the last one.
    rosterReadWhole = true;
    for (const QString &body : pages.bodies) {
        ++pagesProcessed;
        const QMap<QString, QString> some =
            formatCourseRoster(QStringLiteral("{\"Roster\":") + body + QLatin1Char('}'), unused);
        // Keyed by user id, so a student enrolled in several sections gets one row, the one read
        // last. The rows come out in the text order of the ids, with "10" before "9".
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            students.insert(it.key(), it.value());
    }
    if (!rosterReadWhole) {
        BXWARNING << "Canvas roster: an enrollment names no user id; nothing written";
        return noStudentEnrollmentText;
    }
    // The registration searches wait too: a cancel may come meanwhile.
    if (getFlag())
        return QString();
    if (students.isEmpty())
        return noStudentEnrollmentText;

    QString rows;
    for (const QString &line : qAsConst(students))
        rows += line.trimmed() + QLatin1Char('\n');
    QString result;
    if (!rows.trimmed().isEmpty()) {
        if (!writeTextFile(coursePath + QLatin1Char('/') + rosterFileName,
                           rosterHeader + QLatin1Char('\n') + rosterPointsLine + QLatin1Char('\n') + rows)) {
            BXWARNING << "Canvas roster: the roster file could not be written";
            result = rosterNotWrittenText;
        } else if (!remoteIdMap.isEmpty()) {
            // Reached only once the roster file is written, so the remote IDs on disk are not
            // updated for a roster that failed to save.
            updateRemoteIDFile(coursePath, remoteIdMap);
        }
    }
    BXDEBUG << "Canvas roster:" << students.size() << "students from" << pages.bodies.size() << "pages";
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    return result;
}

// Turns one page of enrollments into roster lines keyed by Canvas user id. It also works on
// members: it lowers rosterReadWhole, fills usernameMap and, through searchRegistrations,
// remoteIdMap. The map of ids by login that the interface offers is not touched.
const QMap<QString, QString> CanvasIntegrator::formatCourseRoster(QString reply, QMap<QString, QStringList> &)
{
    QMap<QString, QString> lines;
    const QJsonValue roster = parsedObject(reply).value(QStringLiteral("Roster"));
    if (roster.isArray()) {
        const QJsonArray enrollments = roster.toArray();
        emit on_receivedRosterData(QString::number(enrollments.size()));
        const bool fillSisId = clsGlobalSettingsXml::getFillSISID();
        QString loginProperty = config.Canvas_LoginPropertyName.trimmed();
        if (loginProperty.isEmpty())
            loginProperty = QStringLiteral("login_id");
        QStringList userIds;
        for (const QJsonValue &value : enrollments) {
            const QJsonObject enrollment = value.toObject();
            const QJsonObject user = enrollment.value(QStringLiteral("user")).toObject();
            const QString uid = userIdOf(enrollment);
            // Whoever it is, a roster without them is not the course's.
            if (uid.isEmpty())
                rosterReadWhole = false;
            if (enrollment.value(QStringLiteral("role"))
                        .toString()
                        .compare(studentRole, Qt::CaseInsensitive) == 0 &&
                !uid.isEmpty()) {
                // Collected before the active-only filter further down, so the registration search
                // also covers students who get no roster line.
                userIds << uid;
                QString sisUser = uid;
                QString sisLogin = uid;
                // With SIS ids on, both cells take the SIS values, or the user id where one is
                // missing, and usernameMap stays empty. With them off, the login cell may hold the
                // chosen login property in lower case, and usernameMap remembers which login
                // stands for which id.
                if (fillSisId) {
                    sisUser = cellText(user.value(QStringLiteral("sis_user_id")));
                    sisLogin = cellText(user.value(QStringLiteral("sis_login_id")));
                    if (sisUser.isEmpty())
                        sisUser = uid;
                    if (sisLogin.isEmpty())
                        sisLogin = uid;
                } else {
                    if (config.Canvas_SaveStudentUsername) {
                        sisLogin = cellText(user.value(loginProperty)).toLower();
                        if (sisLogin.isEmpty())
                            sisLogin = uid;
                    }
                    usernameMap.insert(uid, sisLogin);
                }
                // Each cell as CSV: a comma or a quote in a name must not shift the row.
                const QString line =
                    csvQuoted(cellText(user.value(QStringLiteral("sortable_name"))), CsvQuoting::Always) +
                    QLatin1Char(',') + uid + QLatin1Char(',') + csvQuoted(sisUser) + QLatin1Char(',') +
                    csvQuoted(sisLogin) + QLatin1Char(',') + sectionText;
                if (!config.Canvas_DownloadActiveStudentsOnly ||
                    enrollment.value(QStringLiteral("enrollment_state")).toString().toLower() ==
                        QLatin1String("active"))
                    lines.insert(uid, line);
            }
            ++enrollmentsProcessed;
            emit on_processedStudentRoster(QString::number(pagesProcessed), QString::number(pageCount),
                                           QString::number(enrollmentsProcessed),
                                           QString::number(pageCount * 10));
        }
        if (!userIds.isEmpty())
            searchRegistrations(userIds);
    }
    emit on_CustomMessage(QString(), QString());
    return lines;
}

// Asks the registration service for the remotes of one page of users and merges them into
// remoteIdMap. A failed or empty answer is no error here: the roster goes on without these remote
// IDs.
void CanvasIntegrator::searchRegistrations(const QStringList &userIds)
{
    HttpCommunication request;
    prepareRequest(request);
    request.post(lmsUrl.toLower(), userIds, gradebook ? gradebook->getVersionText() : QString(), nullptr);
    if (!succeeded(request) || request.replyBody.trimmed().isEmpty()) {
        BXDEBUG << "Canvas registration search: no remote IDs";
        return;
    }
    const QJsonArray remotes =
        parsedObject(QStringLiteral("{\"Remotes\":") + request.replyBody + QLatin1Char('}'))
            .value(QStringLiteral("Remotes"))
            .toArray();
    for (const QJsonValue &value : remotes) {
        const QJsonObject remote = value.toObject();
        if (remote.value(QStringLiteral("disableFlag")).toBool())
            continue;
        const QString remoteId = remote.value(QStringLiteral("clickerId")).toVariant().toString().trimmed();
        const QString student = remote.value(QStringLiteral("studentId")).toVariant().toString().trimmed();
        if (remoteId.isEmpty() || student.isEmpty())
            continue;
        // usernameMap translates the user id into the login written to the roster. Where it has no
        // entry, as with SIS ids on, the id itself is stored. A later registration of the same
        // remote replaces the earlier one.
        remoteIdMap.insert(remoteId, usernameMap.value(student, student));
    }
}

// ---- Grade upload ----
//
// Every number the tables hold or the wire carries is in the C form, in
// any language.

namespace {

const QString notAvailable = QStringLiteral("NV");
const QString submissionsUnreadableText = QStringLiteral("the submissions could not be read");
const QString scoreComment = QStringLiteral("ballotix polling scores");

bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Text that is no number counts as 0, so "NV" and a real zero look alike here. Code that must tell
// them apart compares the cell with notAvailable first, as isUploadable does.
double numberOf(const QString &text)
{
    double value = 0;
    return readNumber(text, value) ? value : 0;
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A posted grade: the shortest form with up to 6 significant digits; "NV"
// and other text go as 0.
QString postedGrade(const QString &score)
{
    // "7.50" is sent as 7.5 and "66.666667" as 66.6667.
    return QString::number(numberOf(score), 'g', 6);
}

QStringList errorRow(const QString &issue, const QString &detail = QString(),
                     const QString &session = QString(), const QString &student = QString(),
                     const QString &score = QString())
{
    return {QStringLiteral("1"), issue, detail, session, student, score};
}

// A create or update reply: one assignment object, or an array of them.
QJsonArray assignmentObjects(const QString &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return QJsonArray{document.object()};
    return {};
}

// Session names are free text: unescaped, the "&" in "Lab & Quiz" would end the search term. It is
// sent as Lab%20%26%20Quiz.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Tells student rows from the rest of the score table. Row 0 is the header, a "#" opening cell 0
// or 2 marks a row that is not a student's, and cell 3 must be filled. Cells 0 to 3 describe the
// student and scores start at cell 4, which is why the loops over sessions begin at 4.
bool CanvasIntegrator::isStudentRow(int key, const QStringList &cells) const
{
    return key >= 1 && cells.size() > 3 && !cells.at(0).startsWith(QLatin1Char('#')) &&
           !cells.at(2).startsWith(QLatin1Char('#')) && !cells.at(3).trimmed().isEmpty();
}

bool CanvasIntegrator::isUploadable(const QString &cell, bool absent, bool zero) const
{
    // "NV" depends on the absent setting and any other cell on the zero setting. With both off,
    // only numbers above 0 go: "7.50" does, while "0.00" and "NV" do not. The comparison is exact,
    // so "NV" with blanks around it would fall under the zero setting.
    if (cell == notAvailable ? absent : zero)
        return true;
    return numberOf(cell) > 0;
}

// Returns 0 as soon as one cell is worth sending and 2 when none is. It runs before any request,
// so an upload with nothing to send ends without troubling the server.
int CanvasIntegrator::checkScoresToUpload() const
{
    const bool absent = gradebook && gradebook->getUploadAbsentAsZero();
    const bool zero = gradebook && gradebook->getUploadZeroAsZero();
    for (auto it = gradeRows.cbegin(); it != gradeRows.cend(); ++it) {
        if (!isStudentRow(it.key(), it.value()))
            continue;
        for (int c = 4; c < it.value().size(); ++c)
            if (isUploadable(it.value().at(c), absent, zero))
                return 0;
    }
    return 2;
}

QString CanvasIntegrator::canvasUserId(const QString &studentId) const
{
    QString id = studentId.trimmed();
    // With SIS ids in the roster the cell holds the login: the roster's
    // Canvas id is the one Canvas knows.
    if (clsGlobalSettingsXml::getFillSISID()) {
        // The map is searched with the login in lower case. Its ids may be wrapped in quotes, so
        // "42" with its quotes becomes 42; the digit test at the end would refuse it otherwise. An
        // unknown login gives empty text.
        id = lmsStudentIdMap.value(id.toLower()).trimmed();
        if (id.size() > 2 && id.startsWith(QLatin1Char('"')) && id.endsWith(QLatin1Char('"')))
            id = id.mid(1, id.size() - 2);
    }
    return isDigits(id) ? id : QString();
}

// The header cell of a score column is a key into the points table, which holds the session's name
// and points. Column numbers are those of the score table, from 4 on.
QString CanvasIntegrator::sessionNameOf(int column)
{
    return fetchSessionName(gradeRows.value(0).value(column).trimmed(), pointsRows).trimmed();
}

double CanvasIntegrator::sessionPointsOf(int column)
{
    return numberOf(fetchSessionPointsPossible(gradeRows.value(0).value(column).trimmed(), pointsRows));
}

// Reads assignments into a table keyed by their trimmed name. Entries without a usable id are
// dropped, since they could not be updated or graded, and of two with the same name the later one
// stays. Missing points count as 0.
QHash<QString, CanvasIntegrator::Assignment> CanvasIntegrator::parseAssignments(const QString &reply) const
{
    QHash<QString, Assignment> found;
    const QJsonArray list = parsedObject(reply).value(QStringLiteral("Assignments")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        Assignment assignment;
        assignment.id = idText(object.value(QStringLiteral("id")));
        assignment.name = object.value(QStringLiteral("name")).toString().trimmed();
        assignment.pointsPossible = object.value(QStringLiteral("points_possible")).toDouble(0);
        assignment.published = object.value(QStringLiteral("published")).toBool();
        if (!assignment.id.isEmpty())
            found.insert(assignment.name, assignment);
    }
    return found;
}

// Ends an upload before anything was changed on the server and hands over the rows that explain
// why. The flags are set before the signal, because a receiver may call uploadGrades from inside
// it, and uploadStopped makes that call close the run.
void CanvasIntegrator::refuseUpload(const QList<QStringList> &rows)
{
    uploadFailed = true;
    uploadStopped = true;
    emit on_completedGradesUpload(rows);
}

// Looks up the assignments that could belong to the sessions, with one search per score column. A
// search can return assignments whose names merely contain the term, so the later steps compare
// whole names. On failure it has already refused the upload, and the caller just returns.
bool CanvasIntegrator::getExistingAssignmentsFromServer()
{
    QStringList bodies;
    const int columns = gradeRows.value(0).size();
    for (int column = 4; column < columns; ++column) {
        if (gradebook)
            gradebook->showStatusMessage(QStringLiteral("Fetching Assignments from server"), QString(),
                                         60000);
        const QString path = QStringLiteral("api/v1/courses/%1/assignments?search_term=%2")
                                 .arg(uploadCourseId, encoded(sessionNameOf(column)));
        const Pages pages = getPages(apiUrl(path), false, {});
        // A check that saw part of the list could let lower scores in.
        if (pages.failed) {
            BXWARNING << "Canvas upload: the assignment search failed";
            refuseUpload({errorRow(serverErrorPrefix + QStringLiteral("the assignment search failed"))});
            return false;
        }
        bodies << pages.bodies;
    }
    existingAssignments.clear();
    for (const QString &body : qAsConst(bodies)) {
        if (body.trimmed().isEmpty() || body.trimmed() == QLatin1String("[]"))
            continue;
        if (gradebook)
            gradebook->showStatusMessage(QStringLiteral("Processing Assignments"), QString(), 60000);
        const QHash<QString, Assignment> some =
            parseAssignments(QStringLiteral("{\"Assignments\":") + body + QLatin1Char('}'));
        for (auto it = some.cbegin(); it != some.cend(); ++it)
            existingAssignments.insert(it.key(), it.value());
    }
    return true;
}

// Collects a refusal for each session whose assignment in Canvas is worth more points than the
// session. With 20 points in Canvas and 10 here a row is added; with 10 in Canvas and 20 here none
// is, as syncNextAssignment raises the assignment to 20.
QList<QStringList> CanvasIntegrator::verifyPointsPossible()
{
    QList<QStringList> rows;
    const int columns = gradeRows.value(0).size();
    for (int column = 4; column < columns; ++column) {
        if (gradebook)
            gradebook->showStatusMessage(QStringLiteral("Verifying Assignments"),
                                         QStringLiteral("%1 Of %2").arg(column).arg(columns), 60000);
        const QString name = sessionNameOf(column).toUpper();
        const double points = sessionPointsOf(column);
        for (const Assignment &assignment : existingAssignments) {
            if (assignment.name.trimmed().toUpper() != name)
                continue;
            if (assignment.pointsPossible <= points)
                break;
            rows << errorRow(pointsPossibleLessText,
                             QStringLiteral("Possible Points in LMS:") +
                                 twoDecimals(assignment.pointsPossible) +
                                 QStringLiteral(", Possible points uploaded: ") + twoDecimals(points),
                             sessionNameOf(column));
        }
    }
    return rows;
}

// Submissions can be addressed through the section or through the course. The section is used only
// when the upload is meant for one and its id is known.
QString CanvasIntegrator::submissionsBase() const
{
    return uploadToSection && !uploadSectionId.trimmed().isEmpty()
               ? QStringLiteral("api/v1/sections/%1").arg(uploadSectionId.trimmed())
               : QStringLiteral("api/v1/courses/%1").arg(uploadCourseId);
}

// Fetches the submissions of each assignment found. Pages of different assignments can share one
// list because each submission names its own assignment. With no existing assignment the list
// stays empty and there is nothing to compare.
bool CanvasIntegrator::getAllSubmission(QStringList &pages)
{
    for (const Assignment &assignment : qAsConst(existingAssignments)) {
        // Canvas binds array parameters by their bracket form only.
        const QString path = submissionsBase() +
                             QStringLiteral("/students/submissions?student_ids[]=all&assignment_ids[]=") +
                             assignment.id;
        const Pages some = getPages(apiUrl(path), false, {});
        if (some.failed) {
            BXWARNING << "Canvas upload: a page of the submissions failed";
            refuseUpload({errorRow(serverErrorPrefix + submissionsUnreadableText)});
            return false;
        }
        pages << some.bodies;
    }
    return true;
}

// Enrollments and submissions may name their user directly or inside a nested user object; the
// direct field is preferred. Empty text means that neither held a usable id.
QString CanvasIntegrator::userIdOf(const QJsonObject &item)
{
    const QString id = idText(item.value(QStringLiteral("user_id")));
    return id.isEmpty() ? idText(item.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")))
                        : id;
}

// Builds a table from assignment id to user id to the score Canvas holds. A submission without a
// user id lowers the whole flag, on which uploadGrades refuses the upload. One not graded yet has
// a null score, which is stored as 0 and so can never outrank a new score.
QHash<QString, QHash<QString, double>> CanvasIntegrator::formatAllSubmission(const QStringList &pages,
                                                                             bool *whole) const
{
    if (whole)
        *whole = true;
    QHash<QString, QHash<QString, double>> scores;
    for (const QString &page : pages) {
        const QJsonArray list = parsedObject(QStringLiteral("{\"Submission\":") + page + QLatin1Char('}'))
                                    .value(QStringLiteral("Submission"))
                                    .toArray();
        for (const QJsonValue &value : list) {
            const QJsonObject submission = value.toObject();
            const QString assignment = idText(submission.value(QStringLiteral("assignment_id")));
            const QString user = userIdOf(submission);
            // A score of nobody known could be a higher one overwritten.
            if (user.isEmpty() && whole)
                *whole = false;
            if (!assignment.isEmpty() && !user.isEmpty())
                scores[assignment][user] = submission.value(QStringLiteral("score")).toDouble(0);
        }
    }
    return scores;
}

QList<QStringList>
CanvasIntegrator::compareExistingScores(const QHash<QString, QHash<QString, double>> &scores)
{
    QList<QStringList> rows;
    if (existingAssignments.isEmpty() || scores.isEmpty() || gradeRows.size() < 2)
        return rows;
    const int columns = gradeRows.value(0).size();
    for (int column = 4; column < columns; ++column) {
        const QString name = sessionNameOf(column);
        // Found as the upload will reuse it, letter case ignored: a check
        // that missed it would let a lower score overwrite a higher one.
        const Assignment *assignment = nullptr;
        // The loop does not stop at a match but keeps the last one, as syncNextAssignment does
        // over the same table, so both settle on the same assignment when names differ only in
        // case.
        for (const Assignment &candidate : qAsConst(existingAssignments))
            if (candidate.name.trimmed().toUpper() == name.toUpper())
                assignment = &candidate;
        if (!assignment || assignment->id.trimmed().isEmpty() || !scores.contains(assignment->id))
            continue;
        const QHash<QString, double> &held = scores[assignment->id];
        for (auto it = gradeRows.cbegin(); it != gradeRows.cend(); ++it) {
            if (it.key() < 1)
                continue;
            const QString cell = it.value().value(column).trimmed();
            const double score = numberOf(cell);
            // Zero and unreadable cells are passed over unless the set-up sends them as 0, for
            // then they could overwrite a real score.
            if (score == 0 && !config.UploadUnAvailableScoresAsZero)
                continue;
            const QString user = canvasUserId(it.value().value(2));
            const double canvas = held.value(user, 0);
            // Only a strictly higher score in Canvas is an objection: 8 there against "7.50" here
            // adds a row, equal scores do not. A student without a Canvas id has no entry and
            // compares as 0.
            if (canvas > score)
                rows << errorRow(scoreLessText,
                                 QStringLiteral("LMS Score: ") + QString::number(canvas, 'g', 6), name,
                                 it.value().value(2).trimmed(), QStringLiteral("Ballotix score: ") + cell);
        }
    }
    return rows;
}

// The fields shared by creating and updating an assignment. Both publish it, which is why
// syncNextAssignment also updates an assignment whose points are right but which is unpublished.
QMap<QString, QString> CanvasIntegrator::assignmentForm(const QString &name,
                                                        const QString &pointsPossible) const
{
    return {{QStringLiteral("assignment[name]"), name},
            {QStringLiteral("assignment[points_possible]"), pointsPossible},
            {QStringLiteral("assignment[grading_type]"), QStringLiteral("points")},
            {QStringLiteral("assignment[description]"), scoreComment},
            {QStringLiteral("assignment[published]"), QStringLiteral("true")},
            {QStringLiteral("assignment[unpublishable]"), QStringLiteral("false")}};
}

void CanvasIntegrator::createAssignment(const QString &name, const QString &pointsPossible)
{
    QMap<QString, QString> form = assignmentForm(name, pointsPossible);
    if (uploadToSection && !uploadSectionId.trimmed().isEmpty())
        form.insert(QStringLiteral("assignment[assignment_overrides][course_section_id]"),
                    uploadSectionId.trimmed());
    const QString url = apiUrl(QStringLiteral("api/v1/courses/%1/assignments").arg(uploadCourseId));
    // The reply comes to requestFinished in mode 2, which records the new id and moves on to the
    // next column.
    sendAsync([this, url, form] {
        communication.post(url, form, HttpCommunication::formContentType, this, QString(), token);
    });
}

void CanvasIntegrator::updateAssignment(const QString &name, const QString &pointsPossible,
                                        const QString &assignmentId)
{
    const QString url =
        apiUrl(QStringLiteral("api/v1/courses/%1/assignments/%2").arg(uploadCourseId, assignmentId));
    const QMap<QString, QString> form = assignmentForm(name, pointsPossible);
    sendAsync([this, url, form] {
        communication.put(url, token, form, HttpCommunication::formContentType, this, QString());
    });
}

// Walks the score columns from where it last stopped. A column whose assignment already fits is
// recorded at once; one that needs a request sends it and returns, and takeAssignmentReply resumes
// with the next column. At most one assignment request is therefore under way at a time.
void CanvasIntegrator::syncNextAssignment()
{
    const int columns = gradeRows.value(0).size();
    while (assignmentColumn < columns) {
        // Set before sending, since the reply slots drop an answer that arrives in mode 0.
        requestMode = 2;
        emit on_CustomMessage(
            syncingAssignmentsText,
            QStringLiteral("%1 Of %2").arg(assignmentColumn).arg(existingAssignments.size()));
        const QString name = sessionNameOf(assignmentColumn);
        const double points = sessionPointsOf(assignmentColumn);
        const Assignment *found = nullptr;
        for (const Assignment &assignment : qAsConst(existingAssignments))
            if (assignment.name.trimmed().toUpper() == name.toUpper())
                found = &assignment;
        if (!found) {
            createAssignment(name, twoDecimals(points));
            return;
        }
        // More points than the session has cannot occur here, because verifyPointsPossible has
        // refused such an upload.
        if (found->pointsPossible < points || !found->published) {
            updateAssignment(name, twoDecimals(points), found->id);
            return;
        }
        assignmentIds.insert(found->id.trimmed(), found->name.trimmed());
        ++assignmentColumn;
    }
    finishAssignments();
}

// Closes the assignment step. No score goes out here: the switch to mode 1 makes the next call of
// uploadGrades send them, and the empty list in the signal says that there is nothing to object
// to.
void CanvasIntegrator::finishAssignments()
{
    buildUploadRows();
    if (uploadRows.isEmpty() && unsentRows.isEmpty()) {
        emit on_noScoresToUpload();
        return;
    }
    requestMode = 1;
    uploadRowIndex = 0;
    emit on_completedGradesUpload({});
}

// Records the id under the name the server returned, because buildUploadRows finds the assignment
// for a session by that name. The column is advanced before the next step starts, as otherwise the
// same assignment would be requested again.
void CanvasIntegrator::takeAssignmentReply(const QString &body)
{
    const QJsonArray objects = assignmentObjects(body);
    for (const QJsonValue &value : objects) {
        const QJsonObject object = value.toObject();
        const QString id = idText(object.value(QStringLiteral("id")));
        if (!id.isEmpty())
            assignmentIds.insert(id, object.value(QStringLiteral("name")).toString().trimmed());
    }
    ++assignmentColumn;
    syncNextAssignment();
}

// Flattens the score table into one entry per score to send, student by student. It runs after the
// assignments are settled, since it needs their ids; a session without one contributes nothing.
void CanvasIntegrator::buildUploadRows()
{
    uploadRows.clear();
    clearHeldBack();
    progressValue = 0;
    const bool absent = gradebook && gradebook->getUploadAbsentAsZero();
    const bool zero = gradebook && gradebook->getUploadZeroAsZero();
    const QStringList header = gradeRows.value(0);
    for (auto it = gradeRows.cbegin(); it != gradeRows.cend(); ++it) {
        if (!isStudentRow(it.key(), it.value()))
            continue;
        const QString user = canvasUserId(it.value().at(2));
        for (int c = 4; c < it.value().size(); ++c) {
            const QString name = sessionNameOf(c).toUpper();
            QString assignmentId;
            for (auto a = assignmentIds.cbegin(); a != assignmentIds.cend() && assignmentId.isEmpty(); ++a)
                if (a.value().trimmed().toUpper() == name)
                    assignmentId = a.key();
            if (assignmentId.trimmed().isEmpty())
                continue;
            const QString cell = it.value().at(c);
            QString score;
            if (isUploadable(cell, absent, zero))
                score = cell;
            else if (config.UploadUnAvailableScoresAsZero)
                score = QStringLiteral("0");
            else
                continue;
            // A login the roster has no Canvas id for goes nowhere.
            if (user.isEmpty()) {
                holdBack(sessionNameOf(c), it.value().at(2).trimmed(), score);
                continue;
            }
            uploadRows << UploadRow{assignmentId, user, score};
        }
    }
    // Table rows to advance per score sent, so that the shown row reaches the end with the last
    // score. With 11 table rows and 44 scores each adds 0.25, which makes 11 in all. The casts
    // matter, as integer division would give 0.
    progressStep = uploadRows.isEmpty() ? 0 : double(gradeRows.size()) / double(uploadRows.size());
    BXDEBUG << "Canvas upload:" << uploadRows.size() << "scores to send," << unsentRows.size()
            << "without a Canvas id";
}

void CanvasIntegrator::uploadStudentScore(const QString &assignmentId, const QString &studentId,
                                          const QString &score)
{
    const QString path = uploadToSection && !uploadSectionId.trimmed().isEmpty()
                             ? QStringLiteral("api/v1/sections/%1/assignments/%2/submissions/%3")
                                   .arg(uploadSectionId.trimmed(), assignmentId, studentId)
                             : QStringLiteral("api/v1/courses/%1/assignments/%2/submissions/%3")
                                   .arg(uploadCourseId, assignmentId, studentId);
    const QString url = apiUrl(path);
    const QMap<QString, QString> form{{QStringLiteral("submission[posted_grade]"), postedGrade(score)},
                                      {QStringLiteral("comment[text_comment]"), scoreComment}};
    sendAsync([this, url, form] {
        communication.put(url, token, form, HttpCommunication::formContentType, this, QString());
    });
}

// Sends many scores of one assignment in a single waiting request. Canvas processes them later in
// a job, whose address is saved so that a following upload can ask whether it has finished. On
// failure the error has already been reported, and the caller must not report it again.
bool CanvasIntegrator::uploadStudentScore(const QString &assignmentId, const QMap<QString, QString> &grades)
{
    const QString path =
        QStringLiteral("/%1/assignments/%2/submissions/update_grades").arg(submissionsBase(), assignmentId);
    HttpCommunication request;
    prepareRequest(request);
    const QString status = sendRetrying(request, [&] {
        return request.post(apiUrl(path), grades, HttpCommunication::formContentType, nullptr, QString(),
                            token);
    });
    const bool sent = succeeded(request);
    // Empty when the job is already complete in the reply, which leaves nothing for a later upload
    // to wait for.
    const QString progressUrl = sent ? getProgressCheckURL(request.replyBody) : QString();
    // Without a job to follow nothing says the scores arrived.
    if (!sent || QJsonDocument::fromJson(request.replyBody.toUtf8()).object().value(QStringLiteral("tag")) !=
                     QStringLiteral("submissions_update")) {
        BXWARNING << "Canvas upload: a bulk update was refused";
        reportUploadError(QNetworkReply::UnknownContentError,
                          sent ? serverErrorPrefix + QStringLiteral("no progress of the update")
                               : serverErrorPrefix + status);
        return false;
    }
    lastProgressUrl = progressUrl;
    if (gradebook)
        gradebook->saveLmsProgressIdentifier(progressUrl);
    scoresSent += grades.size();
    return true;
}

// Sends the remaining scores in batches. Returns 0 when they are out, 1 when an earlier job is
// still running and nothing was sent, and 2 when a batch failed and was reported.
int CanvasIntegrator::handleScoreUploadBulk()
{
    if (isBulkUploadPending())
        return 1;
    if (gradebook)
        gradebook->saveLmsProgressIdentifier(QString());
    QString current =
        uploadRowIndex < uploadRows.size() ? uploadRows.at(uploadRowIndex).assignmentId : QString();
    QMap<QString, QString> fields;
    for (; uploadRowIndex < uploadRows.size(); ++uploadRowIndex) {
        const UploadRow &row = uploadRows.at(uploadRowIndex);
        // One request covers one assignment, so a change of id sends the fields gathered so far
        // before the next batch begins.
        if (row.assignmentId.trimmed().compare(current.trimmed(), Qt::CaseInsensitive) != 0) {
            if (!fields.isEmpty() && !uploadStudentScore(current.trimmed(), fields))
                return 2;
            fields.clear();
            current = row.assignmentId;
        }
        // Student 42 with 7.50 becomes the field grade_data[42][posted_grade] with the value 7.5.
        fields.insert(QStringLiteral("grade_data[%1][posted_grade]").arg(row.studentId.trimmed()),
                      postedGrade(row.score));
    }
    // The last batch has no following assignment to trigger it, so it is sent here.
    if (!fields.isEmpty() && !uploadStudentScore(current.trimmed(), fields))
        return 2;
    return 0;
}

QString CanvasIntegrator::getProgressCheckURL(const QString &reply) const
{
    const QJsonObject progress = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (progress.value(QStringLiteral("tag")).toString() == QLatin1String("submissions_update") &&
        progress.value(QStringLiteral("workflow_state")).toString().trimmed() != QLatin1String("completed"))
        return progress.value(QStringLiteral("url")).toString().trimmed();
    return QString();
}

// Asks whether the job saved by the last bulk upload is still at work. With nothing saved, or no
// gradebook to save it in, the answer is no.
bool CanvasIntegrator::isBulkUploadPending()
{
    const QString saved = gradebook ? gradebook->getLmsProgressIdentifier().trimmed() : QString();
    if (saved.isEmpty())
        return false;
    const QUrl url(saved);
    // The token goes to the LMS only; a job elsewhere is not followed.
    if (!onLmsHost(url)) {
        BXWARNING << "Canvas upload: a saved progress address off the LMS was dropped";
        return false;
    }
    HttpCommunication request;
    prepareRequest(request);
    sendRetrying(request,
                 [&] { return request.get(url.toString(QUrl::FullyEncoded), QString(), QString(), token); });
    if (!succeeded(request)) {
        // A job Canvas no longer knows cannot be waited for.
        if (request.replyStatus == 404)
            return false;
        // Whether the job has ended is unknown after such a failure, so it counts as running; a
        // second job might otherwise overlap with the first.
        return true;
    }
    QString body = request.replyBody;
    // Canvas may put this prefix in front of its JSON to keep it from being run as a script, and
    // the parse would fail on it.
    body.remove(QStringLiteral("while(1);"));
    const QString state = QJsonDocument::fromJson(body.toUtf8())
                              .object()
                              .value(QStringLiteral("workflow_state"))
                              .toString()
                              .trimmed();
    // Any other state counts as pending, including the empty one of an unreadable reply.
    return state != QLatin1String("completed") && state != QLatin1String("failed");
}

void CanvasIntegrator::reportUploadError(QNetworkReply::NetworkError code, const QString &text)
{
    uploadFailed = true;
    // Qt's message names the full request address before this phrase. Cutting there turns "Error
    // transferring <address> - server replied: Not Found" into "server replied: Not Found"; a text
    // without the phrase is passed on whole.
    const int at = text.indexOf(QLatin1String("server replied"));
    emit on_errReturnedGradesUpload(code, at < 0 ? text : text.mid(at));
}

// To be called repeatedly. The first call keeps the tables, runs the checks and starts on the
// assignments; calls in mode 1 then send one score each, or all of them in bulk mode. Progress and
// failures are told through signals, so an empty return value does not mean success. The row
// argument is set to the table row reached, and past the table's end when nothing is left to send.
const QString CanvasIntegrator::uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                                             QString courseId, int &row, int, bool)
{
    // A refused upload ends here on the following call: the row jumps to the end and an empty
    // result closes the run without a request.
    if (uploadStopped) {
        uploadFailed = false;
        row = gradeRows.size();
        emit on_completedGradesUpload({});
        return QString();
    }
    if (config.Canvas_UploadScoreInBulk) {
        if (isBulkUploadPending()) {
            uploadFailed = true;
            uploadStopped = true;
            reportUploadError(QNetworkReply::ContentReSendError, bulkPendingText);
            return bulkPendingText;
        }
        if (gradebook)
            gradebook->saveLmsProgressIdentifier(QString());
    }

    if (requestMode != 1) {
        row = 0;
        // Copied into members because assignment replies arrive after this call has returned and
        // still need the tables.
        gradeRows = scores;
        pointsRows = sessions;
        uploadCourseId = courseId.trimmed();
        assignmentIds.clear();
        assignmentColumn = 4;
        if (!isDigits(uploadCourseId)) {
            reportUploadError(QNetworkReply::ContentNotFoundError, noStudentEnrollmentText);
            return QString();
        }
        if (checkScoresToUpload() != 0) {
            emit on_noScoresToUpload();
            return QString();
        }
        if (!getExistingAssignmentsFromServer())
            return QString();
        // The points are checked first, as they are already at hand; the submissions cost further
        // requests and are fetched only when the points raise no objection.
        QList<QStringList> refused = verifyPointsPossible();
        if (refused.isEmpty()) {
            QStringList pages;
            if (!getAllSubmission(pages))
                return QString();
            if (!pages.isEmpty()) {
                bool whole = true;
                const QHash<QString, QHash<QString, double>> held = formatAllSubmission(pages, &whole);
                if (!whole) {
                    BXWARNING << "Canvas upload: a submission names no user id";
                    refuseUpload({errorRow(serverErrorPrefix + submissionsUnreadableText)});
                    return QString();
                }
                refused = compareExistingScores(held);
            }
        }
        if (!refused.isEmpty()) {
            refuseUpload(refused);
            return existingAssignmentText;
        }
        // Returns while assignment requests may still be running; finishAssignments signals when
        // scores can be sent.
        syncNextAssignment();
        return QString();
    }

    if (uploadRowIndex >= uploadRows.size()) {
        row = gradeRows.size() + 1;
        // The students Canvas has no id for are the only rows left to show.
        emit on_completedGradesUpload(unsentRows);
        return QString();
    }
    if (config.Canvas_UploadScoreInBulk) {
        const int sent = handleScoreUploadBulk();
        if (sent == 1) {
            uploadFailed = true;
            uploadStopped = true;
            reportUploadError(QNetworkReply::ContentReSendError, bulkPendingText);
            return bulkPendingText;
        }
        if (sent == 2)
            return QString();
        row = gradeRows.size() + 1;
        emit on_completedGradesUpload(unsentRows);
        return QString();
    }
    const UploadRow &next = uploadRows.at(uploadRowIndex);
    if (progressStep > 0) {
        progressValue += progressStep;
        row = int(progressValue);
    } else {
        ++row;
    }
    // Advanced before the request goes out, because requestFinished compares it with the number of
    // entries to recognise the last score.
    ++uploadRowIndex;
    ++scoresSent;
    uploadStudentScore(next.assignmentId.trimmed(), next.studentId.trimmed(), next.score.trimmed());
    return QString();
}

void CanvasIntegrator::requestFinished(QString body)
{
    // In mode 1 this follows each single score. The rows held back are passed on only after the
    // last one; before that an empty list reports progress without objections.
    if (requestMode == 1) {
        // After the last score, the students Canvas has no id for.
        emit on_completedGradesUpload(uploadRowIndex >= uploadRows.size() ? unsentRows
                                                                          : QList<QStringList>());
        return;
    }
    if (requestMode == 2)
        takeAssignmentReply(body);
}

// Decides between another try and a reported failure for upload requests; errors in mode 0 belong
// to no upload step and are dropped. The shared communication object still holds the failed reply,
// from which the throttling is recognised.
void CanvasIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message)
{
    if (requestMode != 1 && requestMode != 2)
        return;
    if (isThrottled(communication) && asyncRequest && asyncRetries < maxThrottleRetries) {
        ++asyncRetries;
        const int ms = throttleDelay(communication, asyncRetries, throttleWaitBaseMs);
        BXDEBUG << "Canvas throttled an upload request; retry" << asyncRetries << "in" << ms << "ms";
        // Reported as it came if the wait is cancelled.
        asyncErrorCode = errorCode;
        asyncErrorText = message;
        // Returns at once and lets the timer send the request again, so the application stays
        // responsive; setFlag can stop the timer and report the stored error instead.
        asyncRetry.start(ms);
        return;
    }
    BXWARNING << "Canvas upload: a request failed with" << int(errorCode);
    reportUploadError(errorCode, message);
}
