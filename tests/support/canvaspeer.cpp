/*
 * Answers Canvas REST requests from public members that a test fills in, and writes uploads back
 * into them. Each request goes through handle, which parses it, tries throttling, then the token,
 * then canned HTML, then the API routes, and finally records it and emits requestHandled. The read
 * routes live in handle and the assignment, grade and progress routes in handleUpload; lists from
 * both pass through paged, which cuts out one page and builds the Link header. Scores stored by a
 * grade upload are what a later submissions request reads.
 */
#include "support/canvaspeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

LoopbackAnswer jsonAnswer(const QJsonArray &items)
{
    return LoopbackAnswer::ok(QJsonDocument(items).toJson(QJsonDocument::Compact),
                              "application/json; charset=utf-8");
}

LoopbackAnswer status(int code, const QByteArray &reason, const QByteArray &body)
{
    LoopbackAnswer a = LoopbackAnswer::ok(body, "application/json; charset=utf-8");
    a.status = code;
    a.reason = reason;
    return a;
}

// Shared by bookmarkFor and bookmarkStart, which must agree on it for a link's token to be read
// back.
const QString bookmarkPrefix = QStringLiteral("bookmark:");

// Canvas's bookmarks are opaque: here the base64 of "[start]".
QString bookmarkFor(int start)
{
    // The number is an item index, not a page number: 10 gives "[10]" and so "bookmark:WzEwXQ".
    // The URL alphabet without padding keeps the token free of "+", "/" and "=".
    return bookmarkPrefix +
           QString::fromLatin1(QByteArray("[" + QByteArray::number(start) + "]")
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reverses bookmarkFor: "bookmark:WzEwXQ" gives 10. ok turns false on a wrong prefix, missing
// brackets or a non-number between them. A negative number passes here and is turned away by
// paged.
int bookmarkStart(const QString &token, bool *ok)
{
    const QByteArray inner =
        QByteArray::fromBase64(token.mid(bookmarkPrefix.size()).toLatin1(), QByteArray::Base64UrlEncoding);
    *ok = token.startsWith(bookmarkPrefix) && inner.startsWith('[') && inner.endsWith(']');
    return *ok ? inner.mid(1, inner.size() - 2).toInt(ok) : 0;
}

} // namespace

QString CanvasPeerRequest::queryValue(const QString &name) const
{
    // Gives the first value when a name repeats, and an empty string when it is absent, so callers
    // can't tell a missing item from an empty one.
    return queryValues(name).value(0);
}

QStringList CanvasPeerRequest::queryValues(const QString &name) const
{
    QStringList values;
    // The name must match exactly, brackets and letter case included, so "include" doesn't find
    // "include[]".
    for (const auto &item : query)
        if (item.first == name)
            values << item.second;
    return values;
}

CanvasPeer::CanvasPeer(QObject *parent) : QObject(parent)
{
    server.setHandler([this](const LoopbackRequest &request) { return handle(request); });
}

bool CanvasPeer::start(const TestCertificateAuthority &ca)
{
    return server.startTls(ca.serverCertificate, ca.serverKey);
}

QString CanvasPeer::lmsUrl() const
{
    return server.baseUrl().toString() + QLatin1Char('/');
}

void CanvasPeer::failPage(const QString &path, int page)
{
    // The path is compared in its decoded form, without the query. Entries are never used up: the
    // page fails each time it is asked for.
    failures.insert(qMakePair(path, page));
}

void CanvasPeer::cutPage(const QString &path, int page)
{
    // If the same page is also in failures, the 500 wins, because paged looks there first.
    cuts.insert(qMakePair(path, page));
}

void CanvasPeer::throttle(const QString &pathStart, int times, int status, const QByteArray &retryAfter)
{
    // Entries add up. Two for the same path are spent one after the other, in the order they were
    // added.
    throttling << Throttling{pathStart, times, status, retryAfter};
}

QList<CanvasPeerRequest> CanvasPeer::requestsTo(const QByteArray &method, const QString &pathStart) const
{
    QList<CanvasPeerRequest> found;
    // The path is matched by its start, so "/api/v1/courses" also finds
    // "/api/v1/courses/1/enrollments"; an empty pathStart finds every path. The method must match
    // exactly.
    for (const CanvasPeerRequest &r : requests)
        if (r.method == method && r.path.startsWith(pathStart))
            found << r;
    return found;
}

int CanvasPeer::targetsWithToken() const
{
    int count = 0;
    // A token may stand in a URL raw or percent-encoded ("a/b" or "a%2Fb"), so both forms are
    // looked for. A request holding both still counts once.
    const QByteArray encoded = QUrl::toPercentEncoding(accessToken);
    for (const CanvasPeerRequest &r : requests)
        if (r.target.contains(accessToken.toUtf8()) || r.target.contains(encoded))
            ++count;
    return count;
}

LoopbackAnswer CanvasPeer::handle(const LoopbackRequest &raw)
{
    CanvasPeerRequest request;
    request.method = raw.method;
    request.target = raw.target;
    // The target is cut at "?" before decoding, so a "%3F" within the path stays part of the path.
    // In the query a "+" stays a plus, unlike in formFields.
    const int mark = raw.target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(mark < 0 ? raw.target : raw.target.left(mark));
    if (mark >= 0)
        request.query =
            QUrlQuery(QString::fromLatin1(raw.target.mid(mark + 1))).queryItems(QUrl::FullyDecoded);
    request.authorization = raw.headers.value("authorization");
    request.contentType = raw.headers.value("content-type");
    request.body = raw.body;
    // The whole header value is compared, so another letter case in "Bearer" or an extra space
    // makes the request unauthorised.
    request.authorized = request.authorization == "Bearer " + accessToken.toUtf8();

    // "/api/v1/courses/7/enrollments" leaves rest as "courses", "7", "enrollments". The routes
    // read parts with value(), which gives an empty string past the end, so short paths need no
    // length check first.
    const QStringList parts = request.path.split(QLatin1Char('/'));
    // "", "api", "v1", then the resource.
    const QStringList rest = parts.mid(3);
    LoopbackAnswer answer;
    // Points into throttling so that the count can be lowered in place. The first matching entry
    // with requests left is taken; spent entries stay in the list and are passed over.
    Throttling *limit = nullptr;
    for (Throttling &t : throttling)
        if (!limit && t.times > 0 && request.path.startsWith(t.pathStart))
            limit = &t;
    // Throttling comes before the token check, so a request without a valid token also uses up one
    // of the entry's times.
    if (limit) {
        --limit->times;
        request.throttled = true;
        answer = limit->status == 429 ? status(429, "Too Many Requests", "")
                                      : status(403, "Forbidden", "403 Forbidden (Rate Limit Exceeded)");
        answer.headers << qMakePair(QByteArray("X-Rate-Limit-Remaining"), QByteArray("0.0"));
        if (!limit->retryAfter.isEmpty())
            answer.headers << qMakePair(QByteArray("Retry-After"), limit->retryAfter);
    } else if (!request.authorized) {
        answer = status(401, "Unauthorized", R"({"errors":[{"message":"Invalid access token."}]})");
        answer.headers << qMakePair(QByteArray("WWW-Authenticate"),
                                    QByteArray("Bearer realm=\"canvas-lms\""));
    } else if (request.method == "GET" && htmlReplies.contains(request.path)) {
        answer = LoopbackAnswer::ok(htmlReplies.value(request.path), "text/html");
    } else if (parts.value(1) != QLatin1String("api") || parts.value(2) != QLatin1String("v1")) {
        answer =
            status(404, "Not Found", R"({"errors":[{"message":"The specified resource does not exist."}]})");
    } else if (request.method == "GET" && rest == QStringList{QStringLiteral("courses")}) {
        // Works on copies, so courses keeps both fields for later requests.
        const QStringList include = request.queryValues(QStringLiteral("include[]"));
        QJsonArray shown;
        for (const QJsonValue &value : qAsConst(courses)) {
            QJsonObject course = value.toObject();
            if (!include.contains(QLatin1String("sections")))
                course.remove(QStringLiteral("sections"));
            if (!include.contains(QLatin1String("term")))
                course.remove(QStringLiteral("term"));
            shown.append(course);
        }
        answer = paged(shown, request);
    } else if (request.method == "GET" && rest.size() == 3 && rest.value(2) == QLatin1String("enrollments") &&
               (rest.value(0) == QLatin1String("courses") || rest.value(0) == QLatin1String("sections"))) {
        const QMap<QString, QJsonArray> &lists =
            rest.value(0) == QLatin1String("courses") ? courseEnrollments : sectionEnrollments;
        // A known id with an empty list answers 200 and "[]"; only an id absent from the map is a
        // 404.
        if (lists.contains(rest.value(1)))
            answer = paged(shaped(lists.value(rest.value(1)), enrollmentUserIds), request);
        else
            answer = status(404, "Not Found",
                            R"({"errors":[{"message":"The specified resource does not exist."}]})");
    } else {
        // handled separates a route that answered, perhaps with its own 404, from a path that no
        // route knows.
        bool handled = false;
        answer = handleUpload(request, rest, &handled);
        if (!handled)
            answer = status(404, "Not Found",
                            R"({"errors":[{"message":"The specified resource does not exist."}]})");
    }
    if (answer.status >= 200 && answer.status < 300)
        answer.reason = okReason;
    // Recorded once the answer is built, so that throttled is already set, and before the signal,
    // so that a slot finds this request last in the list. The signal comes before the answer is
    // returned to the server.
    requests << request;
    emit requestHandled();
    return answer;
}

LoopbackAnswer CanvasPeer::paged(const QJsonArray &items, const CanvasPeerRequest &request)
{
    // A per_page that isn't a number reads as 0 and is raised to 1, as is a pageSize of 0; the
    // divisions by size below depend on that.
    const int size = qMax(1, request.queryValue(QStringLiteral("per_page")).isEmpty()
                                 ? pageSize
                                 : request.queryValue(QStringLiteral("per_page")).toInt());
    const QString token = request.queryValue(QStringLiteral("page"));
    int start = 0;
    if (!token.isEmpty()) {
        bool ok = false;
        if (pageTokens == PageTokens::Numbers) {
            // With 10 items a page, page=3 starts at item 20. Numbers below 1 are refused.
            const int number = token.toInt(&ok);
            ok = ok && number >= 1;
            start = (number - 1) * size;
        } else {
            start = bookmarkStart(token, &ok);
        }
        if (!ok || start < 0)
            return status(400, "Bad Request", R"({"errors":[{"message":"invalid page"}]})");
    }
    // Worked out from the start index so that failures and cuts apply to bookmarks too: start 20
    // with size 10 is page 3. The same number covers other items once per_page changes.
    const int page = start / size + 1;
    if (failures.contains(qMakePair(request.path, page)))
        return LoopbackAnswer::status500();

    QJsonArray shown;
    // A start beyond the end yields an empty array with status 200, not an error.
    for (int i = start; i < items.size() && i < start + size; ++i)
        shown.append(items.at(i));
    LoopbackAnswer answer = jsonAnswer(shown);
    if (cuts.contains(qMakePair(request.path, page))) {
        // Inside the first item: the array and that item never close.
        const int first = answer.body.indexOf('{');
        // Keeps half the way from the first "{" to the first "}": of [{"id":1}] these are at 1 and
        // 8, so four characters remain. An empty list, "[]", keeps only "[".
        answer.body = answer.body.left(first < 0 ? answer.body.size() / 2
                                                 : first + qMax(1, (answer.body.indexOf('}') - first) / 2));
    }
    if (!sendLinks)
        return answer;

    // Every link repeats the request's own query, its page and page size renewed.
    QUrlQuery kept;
    // Repeated items such as "include[]" are all kept, so the following pages are asked for with
    // the same parameters as this one.
    for (const auto &item : request.query)
        if (item.first != QLatin1String("page") && item.first != QLatin1String("per_page"))
            kept.addQueryItem(item.first, item.second);
    const QString base = linkBase.isEmpty() ? server.baseUrl().toString() : linkBase;
    const auto link = [&](int pageStart, const char *rel) {
        QUrlQuery query = kept;
        query.addQueryItem(QStringLiteral("page"), pageTokens == PageTokens::Numbers
                                                       ? QString::number(pageStart / size + 1)
                                                       : bookmarkFor(pageStart));
        query.addQueryItem(QStringLiteral("per_page"), QString::number(size));
        QUrl url(base);
        url.setPath(request.path);
        url.setQuery(query);
        return "<" + url.toEncoded() + ">; rel=\"" + rel + "\"";
    };
    QByteArrayList links{link(start, "current")};
    // The missing "next" is what marks the last page: with 25 items and size 10, start 10 links to
    // 20, but start 20 has none.
    if (start + size < items.size())
        links << link(start + size, "next");
    // A bookmark may start off a page boundary; start 5 with size 10 would go back to -5, so it is
    // held at 0.
    if (start > 0)
        links << link(qMax(0, start - size), "prev");
    links << link(0, "first");
    // The minus one keeps full pages right: 20 items with size 10 give start 10, page 2, where 20
    // / 10 would name an empty page 3. For an empty list the inner qMax holds the start at 0.
    if (pageTokens == PageTokens::Numbers)
        links << link(qMax(0, (items.size() - 1) / size) * size, "last");
    answer.headers << qMakePair(QByteArray("Link"), links.join(','));
    return answer;
}

// Rewrites how each item names its user and leaves the rest of it alone. Callers run it before
// paged, so the stored lists stay unchanged.
QJsonArray CanvasPeer::shaped(const QJsonArray &items, UserIds form) const
{
    if (form == UserIds::AsGiven)
        return items;
    QJsonArray out;
    for (const QJsonValue &value : items) {
        QJsonObject item = value.toObject();
        QJsonObject user = item.value("user").toObject();
        // The id is taken from "user_id" if present, otherwise from the "user" object, so
        // enrollments and submissions can both be reshaped. As text it is then looked up in
        // reshapedUsers; users not listed there pass through unchanged.
        const QJsonValue id = item.contains("user_id") ? item.value("user_id") : user.value("id");
        if (!reshapedUsers.isEmpty() && !reshapedUsers.contains(id.toVariant().toString())) {
            out.append(item);
            continue;
        }
        // Both namings are taken out first, so each case below only adds what its form should
        // show.
        item.remove("user_id");
        item.remove("user");
        user.remove("id");
        switch (form) {
        case UserIds::UserIdBesideUser:
            item.insert("user", user);
            item.insert("user_id", id);
            break;
        case UserIds::UserIdOnly:
            item.insert("user_id", id);
            break;
        case UserIds::UserObjectOnly:
            // Builds the object even if the item had none: {"user_id":5,"score":3} becomes
            // {"score":3,"user":{"id":5}}.
            user.insert("id", id);
            item.insert("user", user);
            break;
        default:
            // Reached for Neither, as AsGiven has returned above. Other fields of the user, such
            // as a name, are kept; an object left empty is dropped.
            if (!user.isEmpty())
                item.insert("user", user);
            break;
        }
        out.append(item);
    }
    return out;
}

QMap<QString, QString> CanvasPeer::formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its value. Pieces
    // without "=" are skipped, and of a repeated name the last value stays.
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray name = pair.left(eq);
        QByteArray value = pair.mid(eq + 1);
        // Plus signs must turn into spaces before percent-decoding; afterwards a real plus from
        // "%2B" would be lost as well.
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

// Sets handled to true on entry and back to false only when it falls through to the end. A write
// whose body isn't form-encoded matches no branch and so ends as the caller's 404.
LoopbackAnswer CanvasPeer::handleUpload(const CanvasPeerRequest &request, const QStringList &rest,
                                        bool *handled)
{
    *handled = true;
    const auto json = [](const QJsonValue &value) {
        return LoopbackAnswer::ok(value.isArray()
                                      ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                      : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact),
                                  "application/json; charset=utf-8");
    };
    const QMap<QString, QString> form = formFields(request.body);
    const bool formBody = request.contentType.startsWith("application/x-www-form-urlencoded");
    const QString owner = rest.value(0);
    // courses/:id/assignments
    if (owner == QLatin1String("courses") && rest.size() == 3 &&
        rest.value(2) == QLatin1String("assignments")) {
        // The reference lets a created assignment stay in the map. Looking up an unknown course
        // adds an empty list, so a GET for it answers "[]" rather than 404.
        QJsonArray &list = assignments[rest.value(1)];
        if (request.method == "GET") {
            // Without search_term the term is empty, which every name contains, so the whole list
            // is returned.
            const QString term = request.queryValue(QStringLiteral("search_term"));
            QJsonArray found;
            for (const QJsonValue &a : qAsConst(list))
                if (a.toObject().value("name").toString().contains(term, Qt::CaseInsensitive))
                    found.append(a);
            return paged(found, request);
        }
        if (request.method == "POST" && formBody) {
            // Points that are missing or not a number become 0, and published is true only for the
            // exact text "true".
            const QJsonObject created{
                {"id", nextAssignmentId++},
                {"name", form.value("assignment[name]")},
                {"points_possible", form.value("assignment[points_possible]").toDouble()},
                {"published", form.value("assignment[published]") == QLatin1String("true")}};
            list.append(created);
            return assignmentRepliesAsArray ? json(QJsonArray{created}) : json(created);
        }
    }
    // courses/:id/assignments/:aid
    if (owner == QLatin1String("courses") && rest.size() == 4 &&
        rest.value(2) == QLatin1String("assignments") && request.method == "PUT" && formBody) {
        QJsonArray &list = assignments[rest.value(1)];
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject a = list.at(i).toObject();
            // Ids are compared as text, since the stored one may be a JSON number and the one from
            // the path is a string.
            if (a.value("id").toVariant().toString() != rest.value(3))
                continue;
            // All three fields are written from the form; one that it leaves out isn't kept but
            // becomes 0, false or empty.
            a.insert("points_possible", form.value("assignment[points_possible]").toDouble());
            a.insert("published", form.value("assignment[published]") == QLatin1String("true"));
            a.insert("name", form.value("assignment[name]"));
            // a is a copy of the element, so it has to be put back for later requests to see the
            // change.
            list.replace(i, a);
            return assignmentRepliesAsArray ? json(QJsonArray{a}) : json(a);
        }
        return status(404, "Not Found",
                      R"({"errors":[{"message":"The specified resource does not exist."}]})");
    }
    // courses|sections/:id/students/submissions
    if (rest.size() == 4 && rest.value(2) == QLatin1String("students") &&
        rest.value(3) == QLatin1String("submissions") && request.method == "GET") {
        // Canvas binds arrays by the bracket form; the bare names are unknown.
        if (request.queryValue("student_ids[]") != QLatin1String("all") ||
            request.queryValues("assignment_ids[]").isEmpty())
            return status(400, "Bad Request",
                          R"({"errors":[{"message":"student_ids[] and assignment_ids[] are required"}]})");
        QJsonArray found;
        // The course or section id in the path plays no part; scores are looked up by assignment
        // alone. An assignment without scores adds nothing, and users come in text order, "10"
        // before "9".
        for (const QString &assignment : request.queryValues("assignment_ids[]")) {
            const QMap<QString, double> held = scores.value(assignment);
            for (auto it = held.cbegin(); it != held.cend(); ++it)
                found.append(QJsonObject{{"assignment_id", assignment.toLongLong()},
                                         {"user_id", it.key().toLongLong()},
                                         {"score", it.value()}});
        }
        return paged(shaped(found, submissionUserIds), request);
    }
    // courses|sections/:id/assignments/:aid/submissions/:uid or update_grades
    if (rest.size() == 6 && rest.value(2) == QLatin1String("assignments") &&
        rest.value(4) == QLatin1String("submissions")) {
        const QString assignment = rest.value(3);
        if (request.method == "PUT" && formBody && rest.value(5) != QLatin1String("update_grades")) {
            // Creates the assignment's and the user's entry when new, or overwrites the score. A
            // grade that isn't a number is stored as 0.
            scores[assignment][rest.value(5)] = form.value("submission[posted_grade]").toDouble();
            return json(QJsonObject{{"id", 1}, {"user_id", rest.value(5).toLongLong()}});
        }
        if (request.method == "POST" && formBody && rest.value(5) == QLatin1String("update_grades")) {
            // Refused before anything is stored, so scores and progressCount stay as they were.
            if (updateGradesStatus != 200)
                return status(updateGradesStatus, "Unprocessable Entity", R"({"errors":["refused"]})");
            for (auto it = form.cbegin(); it != form.cend(); ++it) {
                const QString key = it.key();
                // The 11 and 15 are the lengths of "grade_data[" and "][posted_grade]".
                // "grade_data[42][posted_grade]" has 28 characters, which leaves 2 from position
                // 11: "42". Users not named in the form keep their scores.
                if (key.startsWith("grade_data[") && key.endsWith("][posted_grade]"))
                    scores[assignment][key.mid(11, key.size() - 11 - 15)] = it.value().toDouble();
            }
            const QString base = progressBase.isEmpty() ? server.baseUrl().toString() : progressBase;
            // Ids count up from 1. The scores are already stored by now, although the reply says
            // "queued"; progressState doesn't hold them back.
            const int id = ++progressCount;
            return json(QJsonObject{{"id", id},
                                    {"tag", "submissions_update"},
                                    {"workflow_state", "queued"},
                                    {"url", base + QStringLiteral("/api/v1/progress/%1").arg(id)}});
        }
    }
    // Any id is answered, whether or not it was handed out. The state is read at each request, so
    // a test can move it on between two polls.
    if (rest.size() == 2 && owner == QLatin1String("progress") && request.method == "GET") {
        if (progressState == QLatin1String("404"))
            return status(404, "Not Found",
                          R"({"errors":[{"message":"The specified resource does not exist."}]})");
        return json(QJsonObject{
            {"id", rest.value(1).toInt()}, {"tag", "submissions_update"}, {"workflow_state", progressState}});
    }
    *handled = false;
    // The caller drops this empty answer and sends its own 404 when handled is false.
    return {};
}
