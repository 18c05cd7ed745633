/*
 * Plays two HTTP servers for tests, which fill the public members beforehand and read them
 * afterwards. On the D2L side handle() splits the target, gives the token path to tokenPage() and
 * puts other requests through the signature check, the planned failures and the content-type check
 * before it picks a list or calls grades(). Lists leave through paged(), which cuts them by
 * bookmark. Whatever the answer, the parsed request is added to requests before requestHandled()
 * is emitted. The second class answers a search for remotes from a map and logs the names asked
 * for.
 */
#include "support/d2lpeer.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A value that is not an array is taken as an object, so a plain string, a number or null comes
// out as {}.
QByteArray json(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

LoopbackAnswer jsonAnswer(const QJsonValue &value)
{
    return LoopbackAnswer::ok(json(value), "application/json; charset=utf-8");
}

// The reason phrase doubles as the body, so the body of an error is the bare phrase and not JSON.
LoopbackAnswer status(int code, const QByteArray &reason)
{
    LoopbackAnswer a;
    a.status = code;
    a.reason = reason;
    a.body = reason;
    return a;
}

} // namespace

D2LPeer::D2LPeer(QObject *parent) : QObject(parent)
{
    server.setHandler([this](const LoopbackRequest &request) { return handle(request); });
}

bool D2LPeer::start(const TestCertificateAuthority &ca)
{
    return server.startTls(ca.serverCertificate, ca.serverKey);
}

QString D2LPeer::lmsUrl() const
{
    return server.baseUrl().toString() + QLatin1Char('/');
}

// The 32 bytes of the HMAC become 43 characters: base64 gives 44 with one "=" of padding, which is
// dropped, and "+" and "/" turn into "-" and "_". The result can stand in a query without
// escaping.
QString D2LPeer::signature(const QByteArray &message, const QByteArray &key)
{
    QByteArray mac = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256)
                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(mac);
}

// The pair holds the wanted number and the count seen so far. A second call with the same start
// replaces the first and begins counting at 0 again.
void D2LPeer::failRequest(const QString &pathStart, int n)
{
    failures.insert(pathStart, qMakePair(n, 0));
}

// Copies come back in order of arrival, refused requests among them.
QList<D2LPeerRequest> D2LPeer::requestsTo(const QByteArray &method, const QString &pathStart) const
{
    QList<D2LPeerRequest> found;
    for (const D2LPeerRequest &r : requests)
        if (r.method == method && r.path.startsWith(pathStart))
            found << r;
    return found;
}

bool D2LPeer::signedCorrectly(const D2LPeerRequest &request) const
{
    // The service signs the path decoded and in lower case.
    const QByteArray toSign = request.method.toUpper() + '&' +
                              QUrl::fromPercentEncoding(request.rawPath).toLower().toUtf8() + '&' +
                              request.query.value("x_t").toLatin1();
    // x_c and x_d sign the same text, once with the application's key and once with the user's.
    // x_t goes into that text as sent and is not compared with a clock, so a stale time passes if
    // the signatures match it.
    return request.query.value(QStringLiteral("x_a")) == appId &&
           request.query.value(QStringLiteral("x_b")) == userId &&
           request.query.value(QStringLiteral("x_c")) == signature(toSign, appKey.toLatin1()) &&
           request.query.value(QStringLiteral("x_d")) == signature(toSign, userKey.toLatin1());
}

LoopbackAnswer D2LPeer::handle(const LoopbackRequest &raw)
{
    D2LPeerRequest request;
    request.method = raw.method;
    // The target is split before decoding, so an encoded "?" in the path is not taken for the
    // start of the query.
    const int mark = raw.target.indexOf('?');
    request.rawPath = mark < 0 ? raw.target : raw.target.left(mark);
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    if (mark >= 0) {
        const QUrlQuery query(QString::fromLatin1(raw.target.mid(mark + 1)));
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            request.query.insert(item.first, item.second);
    }
    request.body = raw.body;
    request.authorization = raw.headers.value("authorization");
    request.contentType = raw.headers.value("content-type");

    LoopbackAnswer answer;
    // The token page has its own check, as x_b means a signature there and the user ID elsewhere.
    // Its requests therefore keep signatureOk false and do not count in badSignatures, even when
    // they are refused.
    if (request.path == QLatin1String("/d2l/auth/api/token")) {
        answer = tokenPage(request);
    } else {
        request.signatureOk = signedCorrectly(request);
        if (!request.signatureOk) {
            ++badSignatures;
            answer = status(403, "Forbidden");
        } else {
            answer = LoopbackAnswer();
            bool failed = false;
            // The loop does not stop at a match, so each matching start counts this request.
            // Equality makes a failure happen once: with n = 2 the first request passes, the
            // second gets 500 and the third passes again. Requests with a bad signature do not get
            // here and are not counted.
            for (auto it = failures.begin(); it != failures.end(); ++it) {
                if (request.path.startsWith(it.key()) && ++it.value().second == it.value().first)
                    failed = true;
            }
            // The service binds a body by its type: JSON must say so.
            const bool jsonBody = request.method == "POST" || request.method == "PUT";
            // The order decides which answer wins: a planned failure comes before the content-type
            // check, and that before the HTML reply, so a POST without a JSON type gets 415 even
            // when htmlMethod is POST.
            if (failed) {
                answer = LoopbackAnswer::status500();
            } else if (jsonBody && !request.contentType.toLower().startsWith("application/json")) {
                ++wrongContentTypes;
                answer = status(415, "Unsupported Media Type");
            } else if (!htmlMethod.isEmpty() && request.method == htmlMethod) {
                answer = LoopbackAnswer::ok(htmlReplyTo, "text/html");
            } else {
                // "/d2l/api/lp|le/<version>/..."
                // Segments decoded one by one: an encoded "/" stays inside its segment.
                QStringList parts;
                for (const QByteArray &part : request.rawPath.split('/'))
                    parts << QUrl::fromPercentEncoding(part);
                // The leading "/" makes the first segment empty: "/d2l/api/lp/1.0/77/sections/"
                // splits into "", "d2l", "api", "lp", "1.0", "77", "sections", "". So index 3 is
                // the area and rest begins with "77". value() gives an empty string past the end,
                // so a path with or without its last "/" takes the same branch.
                const QString area = parts.value(3);
                const QStringList rest = parts.mid(5);
                if (area == QLatin1String("lp") && rest.value(0) == QLatin1String("enrollments"))
                    answer = paged(enrollments, request, true);
                else if (area == QLatin1String("lp") && rest.value(1) == QLatin1String("sections") &&
                         rest.value(2).isEmpty())
                    answer = paged(sections.value(rest.value(0)), request, false);
                else if (area == QLatin1String("lp") && rest.value(1) == QLatin1String("sections"))
                    answer = jsonAnswer(QJsonObject{
                        {QStringLiteral("SectionId"), rest.value(2).toLongLong()},
                        {QStringLiteral("Enrollments"), sectionEnrollments.value(rest.value(2))}});
                else if (area == QLatin1String("le") && rest.value(1) == QLatin1String("classlist"))
                    answer = paged(classLists.value(rest.value(0)), request, false);
                else if (area == QLatin1String("le") && rest.value(1) == QLatin1String("grades"))
                    answer = grades(request, rest);
                else
                    answer = status(404, "Not Found");
            }
        }
    }
    requests << request;
    // The timer asks for one release per request, so each delayed answer has its own. With server
    // as the context object, a pending timer dies with the server.
    if (latencyMs > 0) {
        answer.held = true;
        QTimer::singleShot(latencyMs, &server, [this] { server.releaseHeld(1); });
    }
    // Emitted before the answer is returned, so a slot called directly sees the request in the
    // list while the client still waits.
    emit requestHandled();
    return answer;
}

// A list that fits one page goes as the bare array; a longer one as pages
// with "PagingInfo", the bookmark being where the next page starts.
LoopbackAnswer D2LPeer::paged(const QJsonArray &items, const D2LPeerRequest &request, bool wrapped)
{
    const QString bookmark = request.query.value(QStringLiteral("Bookmark"));
    // Without a bookmark the number parses as 0, so the first page offers "at=1&more=1" and, under
    // NewBookmarks, the next one "at=2&more=1". Each page holds the same first items, because the
    // bookmark does not move the window here.
    if (endlessPaging != EndlessPaging::No) {
        // A broken server: always one more page, under a new or the same bookmark.
        const int next = bookmark.mid(3).section(QLatin1Char('&'), 0, 0).toInt() + 1;
        const QString mark =
            QStringLiteral("at=%1&more=1").arg(endlessPaging == EndlessPaging::Repeat ? 1 : next);
        QJsonArray page;
        for (int i = 0; i < items.size() && i < pageSize; ++i)
            page.append(items.at(i));
        const QJsonObject paging{{QStringLiteral("HasMoreItems"), true}, {QStringLiteral("Bookmark"), mark}};
        return jsonAnswer(
            QJsonObject{{QStringLiteral("PagingInfo"), paging}, {QStringLiteral("Items"), page}});
    }
    int start = 0;
    if (!bookmark.isEmpty()) {
        // Both ends must have survived the query: a client that sends "&" unescaped loses
        // "&more=1" to a separate query item and gets 400.
        if (!bookmark.startsWith(QLatin1String("at=")) || !bookmark.endsWith(QLatin1String("&more=1")))
            return status(400, "Bad Request");
        start = bookmark.mid(3).section(QLatin1Char('&'), 0, 0).toInt();
    }
    // With wrapped set, even a list that fits one page keeps its "PagingInfo" envelope. A later
    // page has it too, as start is then above 0.
    if (!wrapped && start == 0 && items.size() <= pageSize)
        return jsonAnswer(items);
    QJsonArray page;
    for (int i = start; i < items.size() && i < start + pageSize; ++i)
        page.append(items.at(i));
    // Five items at pageSize 2 go as 0-1 with "at=2&more=1", 2-3 with "at=4&more=1", then 4 alone:
    // 4 + 2 < 5 is false, so "HasMoreItems" is false and the bookmark is null.
    const bool more = start + pageSize < items.size();
    QJsonObject paging{{QStringLiteral("HasMoreItems"), more}};
    paging.insert(QStringLiteral("Bookmark"),
                  more ? QJsonValue(QStringLiteral("at=%1&more=1").arg(start + pageSize)) : QJsonValue());
    return jsonAnswer(QJsonObject{{QStringLiteral("PagingInfo"), paging}, {QStringLiteral("Items"), page}});
}

// The application signs only the target address here, with its own key, as the user's key is what
// this page hands out. The answer is a redirect to that target with the user ID and key in its
// query.
LoopbackAnswer D2LPeer::tokenPage(const D2LPeerRequest &request)
{
    const QString target = request.query.value(QStringLiteral("x_target"));
    if (request.query.value(QStringLiteral("x_a")) != appId ||
        request.query.value(QStringLiteral("x_b")) != signature(target.toUtf8(), appKey.toLatin1()))
        return status(403, "Forbidden");
    QString location = target + QStringLiteral("?x_a=") + userId + QStringLiteral("&x_b=") + userKey;
    if (!extraCallbackParameter.isEmpty())
        location += QStringLiteral("&x_c=") + extraCallbackParameter;
    return LoopbackAnswer::redirect(location.toUtf8());
}

// "<course>/grades/", "<course>/grades/<id>", "<course>/grades/values/<student>/",
// "<course>/grades/<id>/values/<student>".
LoopbackAnswer D2LPeer::grades(const D2LPeerRequest &request, const QStringList &parts)
{
    const QString course = parts.value(0);
    const QString second = parts.value(2);
    // A reference into the map, so that a POST or PUT below changes the stored list; an unknown
    // course gets an empty one here.
    QJsonArray &objects = gradeObjects[course];
    if (second.isEmpty() && request.method == "GET")
        return jsonAnswer(objects);
    if (second.isEmpty() && request.method == "POST") {
        QJsonObject object = QJsonDocument::fromJson(request.body).object();
        // Replaces any "Id" in the body, so the number comes from the counter and the client
        // learns it from the answer.
        object.insert(QStringLiteral("Id"), nextGradeObjectId++);
        objects.append(object);
        return jsonAnswer(object);
    }
    if (second == QLatin1String("values") && request.method == "GET")
        return jsonAnswer(gradeValues.value(course).value(parts.value(3)));
    if (parts.value(3) == QLatin1String("values") && request.method == "PUT") {
        const QJsonObject value = QJsonDocument::fromJson(request.body).object();
        QJsonArray &values = gradeValues[course][parts.value(4)];
        QJsonObject stored{
            {QStringLiteral("GradeObjectIdentifier"), second},
            {QStringLiteral("PointsNumerator"), value.value(QStringLiteral("PointsNumerator"))}};
        // Drops the old value of this grade object before the new one is added, so a repeated PUT
        // leaves one entry. The index steps back after a removal because the next item has moved
        // into its place.
        for (int i = 0; i < values.size(); ++i)
            if (values.at(i).toObject().value(QStringLiteral("GradeObjectIdentifier")).toString() == second)
                values.removeAt(i--);
        values.append(stored);
        return LoopbackAnswer::ok(QByteArray(), "application/json");
    }
    if (!second.isEmpty() && parts.value(3).isEmpty() && request.method == "PUT") {
        for (int i = 0; i < objects.size(); ++i) {
            QJsonObject object = objects.at(i).toObject();
            if (QString::number(object.value(QStringLiteral("Id")).toInt()) != second)
                continue;
            const QJsonObject update = QJsonDocument::fromJson(request.body).object();
            // A merge: fields that the body leaves out keep their stored values.
            for (auto it = update.begin(); it != update.end(); ++it)
                object.insert(it.key(), it.value());
            // object is a copy, so it has to be written back into the list.
            objects[i] = object;
            return jsonAnswer(object);
        }
        return status(404, "Not Found");
    }
    return status(404, "Not Found");
}

RegistrationSearchPeer::RegistrationSearchPeer(QObject *parent) : QObject(parent)
{
    server.setHandler([this](const LoopbackRequest &request) {
        const QJsonObject search = QJsonDocument::fromJson(request.body).object();
        QStringList names;
        QJsonArray answer;
        for (const QJsonValue &name : search.value(QStringLiteral("studentIdList")).toArray()) {
            names << name.toString();
            // A user name without remotes adds nothing to the answer, so a search for unknown
            // names gets an empty array and not an error.
            for (const Remote &remote : remotesByUserName.value(name.toString()))
                answer.append(QJsonObject{
                    {QStringLiteral("studentId"), answerAs.value(name.toString(), name.toString())},
                    {QStringLiteral("clickerId"), remote.clickerId},
                    {QStringLiteral("disableFlag"), remote.disabled}});
        }
        // Logged before the checks, so refused searches show up as well.
        searches << names;
        if (refuse || request.target != "/v1/registration/info/clicker/search")
            return status(403, "Forbidden");
        if (!request.headers.value("content-type").toLower().startsWith("application/json"))
            return status(415, "Unsupported Media Type");
        return jsonAnswer(answer);
    });
}

bool RegistrationSearchPeer::start(const TestCertificateAuthority &ca)
{
    return server.startTls(ca.serverCertificate, ca.serverKey);
}

QByteArray RegistrationSearchPeer::globalConfig() const
{
    return "<NIMB>\n<registrationSecure>true</registrationSecure>\n<registrationHost>" +
           server.hostAndPort().toLatin1() + "</registrationHost>\n</NIMB>\n";
}
