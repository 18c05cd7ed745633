/*
 * Plays the plug-in's web service on a TLS loopback server. One handler decodes the form fields of
 * a request, works out operation and course from it, checks the credentials, picks the answer and
 * records the request together with its refusal. Site::Blackboard has its own pages, base64 fields
 * and refusals sent inside a 200 answer; otherwise REST paths and HTTP status codes are used.
 * Credentials, documents and scripted answers are read afresh for each request, so changes made
 * between requests take effect.
 */
#include "support/pluginpeer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

QString formDecoded(QByteArray text)
{
    // Must come before the percent decoding, or an encoded plus would turn into a space: "a+b%2Bc"
    // has to give "a b+c".
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

LoopbackAnswer answerOf(int status, const QByteArray &reason, const QByteArray &body,
                        const QByteArray &type = "text/xml; charset=utf-8")
{
    LoopbackAnswer a = LoopbackAnswer::ok(body, type);
    a.status = status;
    a.reason = reason;
    return a;
}

} // namespace

// The first value wins if a name is repeated. An absent field and an empty one both give an empty
// string; fieldNames() tells them apart.
QString PluginRequest::field(const QString &name) const
{
    for (const auto &pair : fields)
        if (pair.first == name)
            return pair.second;
    return QString();
}

// Reads a field sent as base64 of UTF-8 text: "aGk=" gives "hi". An absent field gives an empty
// string.
QString PluginRequest::decoded(const QString &name) const
{
    return QString::fromUtf8(QByteArray::fromBase64(field(name).toLatin1()));
}

QStringList PluginRequest::fieldNames() const
{
    QStringList names;
    for (const auto &pair : fields)
        names << pair.first;
    return names;
}

PluginPeer::PluginPeer(Site site, QObject *parent) : QObject(parent), site(site)
{
    // Gives the roster request a well-formed document without people until another is set.
    if (site == Site::Blackboard)
        rosterXml = "<roster/>";
    server_.setHandler([this](const LoopbackRequest &request) { return handle(request); });
}

bool PluginPeer::start(const TestCertificateAuthority &ca)
{
    return server_.startTls(ca.serverCertificate, ca.serverKey);
}

QString PluginPeer::lmsUrl() const
{
    // Ends in the same basePath() that the handler expects at the front of a target, so pages
    // appended to this URL are recognised.
    return server_.baseUrl().toString() + basePath();
}

// Answers queue up per operation and are used once each, first in, first out. They replace the
// normal answer even when the credentials are refused, and a scripted grade upload does not reach
// takeGrades().
void PluginPeer::script(const QString &operation, const LoopbackAnswer &answer)
{
    scripted[operation] << answer;
}

LoopbackAnswer PluginPeer::base64Answer(const QByteArray &xml)
{
    return answerOf(200, "OK", xml.toBase64(), "text/plain");
}

// The refusal travels as an ordinary 200 answer, so the client has to decode the body to notice
// it. The code is inserted unescaped and must be plain text.
LoopbackAnswer PluginPeer::errorAnswer(const QByteArray &code)
{
    return base64Answer("<error><code>" + code + "</code></error>");
}

QString PluginPeer::blackboardOperation(const QString &target) const
{
    const QString prefix = basePath() + QStringLiteral("/webapps/") + folder + QStringLiteral("/rest/");
    if (!target.startsWith(prefix) || !target.endsWith(QLatin1String(".jsp")))
        return QString();
    // The prefix ends in a slash and ".jsp" has none, so the four characters cut off always lie
    // behind the prefix. A query string after the page name makes the target unknown.
    const QString page = target.mid(prefix.size()).chopped(4);
    const QStringList pages{"getCourses", "getRoster", "putGrades", "getVerifyUser", "getUser"};
    return pages.contains(page) ? page : QString();
}

// Returns an empty string when the request is accepted, else the code that handle() sends through
// errorAnswer(). The login is judged first, then the page, the key and the password.
QString PluginPeer::checkBlackboardCredentials(const PluginRequest &request) const
{
    if (request.decoded(QStringLiteral("username")) != login)
        return QStringLiteral("UnrecognizedUsername");
    // A shared key of blanks counts as none. It decides which of the two check pages is open:
    // getVerifyUser without a key, getUser with one.
    const bool keyed = !sharedKey.trimmed().isEmpty();
    // The key check page is the one page that takes a key.
    if (request.operation == QLatin1String("getUser")
            ? !keyed
            : request.operation == QLatin1String("getVerifyUser") && keyed)
        return QStringLiteral("page");
    // Presence has to agree both ways: a key sent when none is set is refused just like a missing
    // one.
    if (request.fieldNames().contains(QStringLiteral("key")) != keyed)
        return QStringLiteral("UnrecognizedKey");
    if (!keyed)
        return request.decoded(QStringLiteral("password")) == password
                   ? QString()
                   : QStringLiteral("UnrecognizedPassword");
    // Lower-case hex of the SHA-1 of the trimmed key; the comparison is exact, so upper-case
    // digits are refused.
    const QByteArray expected =
        QCryptographicHash::hash(sharedKey.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex();
    if (request.field(QStringLiteral("key")).toLatin1() != expected)
        return QStringLiteral("UnrecognizedKey");
    // Once a shared key is set, the password field must carry the instructor key in place of the
    // account password.
    return request.decoded(QStringLiteral("password")) == instructorKey
               ? QString()
               : QStringLiteral("UnrecognizedPassword");
}

// The client sees the same answer whatever check failed; the actual reason is kept only in the
// recorded request.
LoopbackAnswer PluginPeer::refusedAnswer() const
{
    return site == Site::Moodle ? answerOf(403, "Forbidden", "ballotix_service.php:820", "text/plain")
                                : answerOf(401, "Unauthorized", "", "text/plain");
}

QString PluginPeer::checkCredentials(const PluginRequest &request) const
{
    if (request.field(QStringLiteral("_login")) != login)
        return QStringLiteral("login");
    // The method field names the intended verb, as the requests themselves are all POST: "post"
    // for gradebook, "get" for courses and students, and no such field for authenticate.
    const QString wantedMethod = request.operation == QLatin1String("authenticate") ? QString()
                                 : request.operation == QLatin1String("gradebook")  ? QStringLiteral("post")
                                                                                    : QStringLiteral("get");
    // Presence is tested besides the value because field() cannot tell an empty method from an
    // absent one, and authenticate must not send the field at all.
    if (request.fieldNames().contains(QStringLiteral("_method")) != !wantedMethod.isEmpty() ||
        request.field(QStringLiteral("_method")) != wantedMethod)
        return QStringLiteral("method");
    const bool keyed = !sharedKey.trimmed().isEmpty();
    if (request.fieldNames().contains(QStringLiteral("_key")) != keyed)
        return QStringLiteral("key presence");
    if (!keyed)
        return request.field(QStringLiteral("_password")) == password ? QString()
                                                                      : QStringLiteral("password");
    if (request.field(QStringLiteral("_password")) != instructorKey)
        return QStringLiteral("instructor key");
    // The key field has the form "digest|seconds". Without the bar, value(1) is empty, the
    // conversion fails and the request is refused for its time stamp.
    const QStringList key = request.field(QStringLiteral("_key")).split(QLatin1Char('|'));
    bool ok = false;
    const qint64 t = key.value(1).toLongLong(&ok);
    // The stamp may lie before or after the local clock: sent 1000 with the clock at 1010, it
    // differs by 10 and passes if clockSlack is at least 10.
    if (key.size() != 2 || !ok || qAbs(QDateTime::currentSecsSinceEpoch() - t) > clockSlack)
        return QStringLiteral("time stamp");
    // Hashes the stamp as the text received, not as the parsed number, so a leading zero changes
    // the digest.
    const QByteArray expected =
        QCryptographicHash::hash((sharedKey.trimmed() + QLatin1Char(':') + key.value(1)).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex();
    return key.value(0).toLatin1() == expected ? QString() : QStringLiteral("digest");
}

QByteArray PluginPeer::takeGrades(const QString &document)
{
    QStringList unknown;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("user"))
            continue;
        const QString id = xml.attributes().value(QStringLiteral("id")).toString();
        // Grows across uploads and includes ids that are not enrolled, repeats too.
        gradedIds << id;
        if (!enrolledIds.contains(id))
            unknown << id;
    }
    // Without an enrolment list no id can be judged, so the preset reply is sent as it is.
    if (enrolledIds.isEmpty())
        return uploadReply;
    // With "a" enrolled and "a" and "b" uploaded, the reply lists "b" alone; with no unknown ids
    // it is an empty result element.
    QByteArray reply = "<result>";
    if (!unknown.isEmpty()) {
        reply += "<Userdoesnotexisterrors>";
        for (const QString &id : qAsConst(unknown))
            reply += "<user id=\"" + id.toHtmlEscaped().toUtf8() + "\"/>";
        reply += "</Userdoesnotexisterrors>";
    }
    return reply + "</result>";
}

LoopbackAnswer PluginPeer::handle(const LoopbackRequest &request)
{
    PluginRequest seen;
    seen.body = request.body;
    // Split before decoding, so an encoded "&" or "=" stays inside its value. The first "="
    // divides a pair: "a=b=c" gives "b=c" for "a". Pairs without a name or "=" are dropped.
    for (const QByteArray &pair : request.body.split('&')) {
        const int at = pair.indexOf('=');
        if (at > 0)
            seen.fields << qMakePair(formDecoded(pair.left(at)), formDecoded(pair.mid(at + 1)));
    }
    const QString prefix = basePath() + (site == Site::Moodle ? QStringLiteral("/blocks/ballotix/rest.php/")
                                                              : QStringLiteral("/ballotix/rest/"));
    const QString target = QString::fromUtf8(request.target);
    if (site == Site::Blackboard) {
        if (request.method == "POST")
            seen.operation = blackboardOperation(target);
        seen.courseId = seen.decoded(QStringLiteral("courseId"));
    } else if (request.method == "POST" && target.startsWith(prefix)) {
        // Split before decoding here too: "students/a%2Fb" is one course, "a/b", not a third path
        // piece.
        const QStringList page = target.mid(prefix.size()).split(QLatin1Char('/'));
        const QString operation = page.value(0);
        const bool withCourse =
            operation == QLatin1String("students") || operation == QLatin1String("gradebook");
        // The number of pieces must fit the operation. "courses/12" and "students" alone leave the
        // operation empty and end as 404.
        if ((operation == QLatin1String("authenticate") || operation == QLatin1String("courses")) &&
            page.size() == 1)
            seen.operation = operation;
        else if (withCourse && page.size() == 2 && !page.value(1).isEmpty()) {
            seen.operation = operation;
            seen.courseId = QUrl::fromPercentEncoding(page.value(1).toUtf8());
        }
    }

    LoopbackAnswer answer;
    // The plug-in reads its fields from a form post only.
    const bool form =
        request.headers.value("content-type").toLower().startsWith("application/x-www-form-urlencoded");
    if (!seen.operation.isEmpty() && !form) {
        seen.refusal = QStringLiteral("content type");
        answer = answerOf(415, "Unsupported Media Type", "", "text/plain");
    } else if (seen.operation.isEmpty()) {
        seen.refusal = QStringLiteral("page");
        answer = answerOf(404, "Not Found", "<html><title>404 - File or directory not found.</title></html>",
                          "text/html");
    } else if (site == Site::Blackboard) {
        seen.refusal = checkBlackboardCredentials(seen);
        if (seen.refusal.isEmpty() && seen.operation == QLatin1String("getRoster") && seen.courseId.isEmpty())
            seen.refusal = QStringLiteral("UnrecognizedCourseId");
        // The refusal is worked out even if a scripted answer is used, so the recorded request
        // still shows what was wrong with it.
        if (!scripted.value(seen.operation).isEmpty())
            answer = scripted[seen.operation].takeFirst();
        else if (!seen.refusal.isEmpty())
            answer = errorAnswer(seen.refusal.toLatin1());
        else if (seen.operation == QLatin1String("getCourses"))
            answer = base64Answer(coursesXml);
        else if (seen.operation == QLatin1String("getRoster"))
            answer = base64Answer(rosterXml);
        else if (seen.operation == QLatin1String("putGrades"))
            answer = base64Answer(takeGrades(seen.decoded(QStringLiteral("xml"))));
        else
            answer = base64Answer(verifyXml);
    } else {
        seen.refusal = checkCredentials(seen);
        if (!scripted.value(seen.operation).isEmpty())
            answer = scripted[seen.operation].takeFirst();
        else if (!seen.refusal.isEmpty())
            answer = refusedAnswer();
        else if (seen.operation == QLatin1String("authenticate"))
            answer = answerOf(200, "OK", "OK", "text/plain");
        else if (seen.operation == QLatin1String("courses"))
            answer = answerOf(200, "OK", coursesXml);
        else if (seen.operation == QLatin1String("students"))
            answer = answerOf(200, "OK", rosterXml);
        else
            answer = answerOf(200, "OK", takeGrades(seen.field(QStringLiteral("_xml"))));
    }
    // Recorded and signalled before the answer is returned, so a directly connected slot finds the
    // request in the list while the client is still waiting.
    requests_ << seen;
    emit requestRecorded();
    // Answers that already stall or are held keep that state and get no timer. The others are held
    // and released after the delay; with this as context, the timer does not fire once the peer is
    // gone.
    if (latencyMs > 0 && !answer.stall && !answer.held) {
        answer.held = true;
        QTimer::singleShot(latencyMs, this, [this] { server_.releaseHeld(1); });
    }
    return answer;
}
