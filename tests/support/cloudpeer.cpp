/*
 * Plays the cloud service in memory: a request is parsed, its signature is checked, and then under
 * one lock it is recorded and answered, by a matching script or else by route, which picks a
 * handler by path. Login, account creation, registration and log events need no signature; other
 * paths need an account whose signature held. State builds up in order: a session needs a known
 * course, a question a known session, and answers and attachments a known question.
 * CloudPeerThread runs the peer in an event loop on its own thread and returns from start once
 * listening has succeeded or failed.
 */
#include "support/cloudpeer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

namespace {

// Lower-case hex without braces. Ids in this form are map keys and are compared as plain text, so
// each id sent or stored has to go through the same form.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Tells route which requests to answer without an account. Login and account creation are picked
// out by route before it asks here, so of these paths just the registration and log-event ones
// reach registrationService.
bool isUnsignedPath(const QByteArray &method, const QString &path)
{
    return (method == "PUT" && path == QLatin1String("/sarvon/v1/account/login")) ||
           (method == "PUT" && path == QLatin1String("/sarvon/v3/account/create/facilitator")) ||
           path.startsWith(QLatin1String("/v1/instructor/registration/")) ||
           path == QLatin1String("/log-event/");
}

// The rest of the path after prefix, when it is one canonical id.
QString idAfter(const QString &path, const QString &prefix)
{
    // An empty result means "no match", which lets callers test the prefix and fetch the id in one
    // condition.
    if (!path.startsWith(prefix))
        return QString();
    const QString rest = path.mid(prefix.size());
    const QUuid id(rest);
    // The round trip through QUuid refuses braces, upper case and trailing text. It also keeps
    // overlapping prefixes apart: after "/sarvon/v7/question/", the path
    // "/sarvon/v7/question/end/<id>" leaves "end/<id>", which is no id, so the order of the
    // branches does not matter.
    return !id.isNull() && rest == id.toString(QUuid::WithoutBraces) ? rest : QString();
}

// The usual reply to a change: the id of the thing changed and nothing else.
LoopbackAnswer idReply(const QString &id)
{
    return cloudJson(QJsonObject{{QStringLiteral("id"), id}});
}

} // namespace

LoopbackAnswer cloudJson(const QJsonValue &value, int status)
{
    // A value that is neither an array nor an object becomes an empty object, so the body is a
    // JSON document in each case.
    LoopbackAnswer a = LoopbackAnswer::ok(value.isArray() ? QJsonDocument(value.toArray()).toJson()
                                                          : QJsonDocument(value.toObject()).toJson(),
                                          "application/json;charset=UTF-8");
    a.status = status;
    a.reason = status < 300 ? "OK" : "Refused";
    return a;
}

// The HTTP status and the service's own code are separate numbers: (422, 2001, text) is sent as
// status 422 with the body {"error": {"code": 2001, "desc": text}}.
LoopbackAnswer cloudError(int status, int code, const QString &desc)
{
    return cloudJson(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                                       {QStringLiteral("desc"), desc}}}},
                     status);
}

// A body that does not parse, or that holds an array, gives an empty object; the handlers then see
// missing fields and need no parse check of their own.
QJsonObject CloudPeerRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

CloudPeer::CloudPeer(QObject *parent) : QObject(parent)
{
    server.setHandler([this](const LoopbackRequest &request) { return handle(request); });
    // The server is the context object, so with the queued connection the release runs in the
    // server's thread, from its event loop, whichever thread emitted the signal.
    connect(
        this, &CloudPeer::releaseHeldAsked, &server, [this] { server.releaseHeld(); }, Qt::QueuedConnection);
    disciplines = fixture(QStringLiteral("disciplines.json")).toArray();
    primaryRoles = fixture(QStringLiteral("primaryroles.json")).toArray();
    institutions = fixture(QStringLiteral("institutions.json")).toArray();
    roster = fixture(QStringLiteral("roster.json")).toArray();
    answers = fixture(QStringLiteral("answers.json")).toArray();
    privacy = fixture(QStringLiteral("privacy.json")).toObject();
    // Keyed by the course's own "id"; if two fixture courses shared an id, the later one would
    // replace the earlier.
    for (const QJsonValue &course :
         fixture(QStringLiteral("courses.json")).toObject().value("courses").toArray())
        courses.insert(course.toObject().value("id").toString(), course.toObject());
}

bool CloudPeer::start(const TestCertificateAuthority &ca)
{
    return server.startTls(ca.serverCertificate, ca.serverKey);
}

QByteArray CloudPeer::globalConfig() const
{
    QByteArray nimb = "<NIMB>\n";
    for (const char *service : {"ws", "search", "instructorRegistration", "eventBeacon"}) {
        nimb += QByteArray("<") + service + "Secure>true</" + service + "Secure>\n";
        nimb += QByteArray("<") + service + "Host>" + host().toLatin1() + "</" + service + "Host>\n";
    }
    return nimb + "</NIMB>\n";
}

QJsonValue CloudPeer::fixture(const QString &name)
{
    QFile file(QStringLiteral(CLOUD_PEER_FIXTURES "/") + name);
    // A missing fixture ends the whole test process at once, so that no test runs on against empty
    // data.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cloud peer fixture %s missing", qPrintable(name));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Takes no lock, because createAccount calls it while handle holds guard and locking that mutex
// again would hang. The reference points into the accounts list, so use it before the list changes
// again. Both ids are drawn at random by the Account defaults, and a duplicate e-mail is not
// looked for here.
CloudPeer::Account &CloudPeer::addAccount(const QString &email, const QString &password,
                                          const QString &firstName, const QString &lastName)
{
    Account account;
    account.email = email;
    account.password = password;
    account.firstName = firstName;
    account.lastName = lastName;
    accounts << account;
    return accounts.last();
}

void CloudPeer::script(const QByteArray &method, const QString &pathStart, const Script &answer)
{
    std::lock_guard<std::mutex> lock(guard);
    // Put in front, so the newest matching script wins. A script with times 1 laid over a lasting
    // one answers a single request, after which the older one shows again.
    scripts.prepend({method, pathStart, answer});
}

void CloudPeer::setAnswers(const QJsonArray &value)
{
    std::lock_guard<std::mutex> lock(guard);
    answers = value;
    answersChangeAtEnd = false;
}

void CloudPeer::setAnswersAtEnd(const QJsonArray &value)
{
    std::lock_guard<std::mutex> lock(guard);
    answersAtEnd = value;
    answersChangeAtEnd = true;
}

void CloudPeer::releaseHeldSoon()
{
    // A queued signal, not a queued functor: the functor's last reference
    // would be dropped on the calling thread, inside Qt, out of the
    // sanitizer's sight.
    emit releaseHeldAsked();
}

QByteArray CloudPeer::signature(const QByteArray &text, const QUuid &secKey)
{
    return QMessageAuthenticationCode::hash(text, secKey.toRfc4122(), QCryptographicHash::Sha1).toBase64();
}

// Returns copies made under the lock, so the caller can read them while the peer goes on
// recording. An empty pathStart matches each path.
QList<CloudPeerRequest> CloudPeer::requestsTo(const QByteArray &method, const QString &pathStart) const
{
    std::lock_guard<std::mutex> lock(guard);
    QList<CloudPeerRequest> found;
    for (const CloudPeerRequest &r : requests)
        if ((method.isEmpty() || r.method == method) && r.path.startsWith(pathStart))
            found << r;
    return found;
}

// The pointer leads into the accounts list and holds just until that list changes; null means the
// user id is unknown.
const CloudPeer::Account *CloudPeer::accountOf(const QUuid &userId) const
{
    for (const Account &a : accounts)
        if (a.userId == userId)
            return &a;
    return nullptr;
}

// Checks step by step and stops at the first failure, leaving its name in problem and signatureOk
// false. Without an Authorization header nothing is set at all, so an unsigned request has an
// empty problem too: tell the two apart by isSigned.
void CloudPeer::checkSignature(CloudPeerRequest &r) const
{
    const QByteArray authorization = r.header("authorization");
    if (authorization.isEmpty())
        return;
    r.isSigned = true;
    if (!authorization.startsWith("SRVN ")) {
        r.problem = QStringLiteral("scheme word");
        return;
    }
    // Skips the five characters of "SRVN ". What remains is the Base64 user id, a colon and the
    // Base64 signature; Base64 has no colon, so the first one is the divider.
    const QByteArray credentials = authorization.mid(5);
    const int colon = credentials.indexOf(':');
    const QByteArray idBytes = QByteArray::fromBase64(credentials.left(colon));
    const QByteArray given = credentials.mid(colon + 1);
    // The pieces above are cut before the colon is known to exist; this test rejects them before
    // they are used. An id must decode to exactly 16 bytes, as fromRfc4122 expects.
    if (colon < 0 || idBytes.size() != 16) {
        r.problem = QStringLiteral("user id");
        return;
    }
    r.userId = QUuid::fromRfc4122(idBytes);
    const Account *account = accountOf(r.userId);
    if (!account) {
        r.problem = QStringLiteral("unknown user");
        return;
    }

    // Kept as the raw header text, because the signature covers these very bytes; the parsed time
    // serves just for the clock check. The C locale reads the English day and month names whatever
    // the system language.
    const QByteArray date = r.header("date");
    QDateTime sent =
        QLocale::c().toDateTime(QString::fromLatin1(date), QStringLiteral("ddd MMM d hh:mm:ss yyyy 'GMT'"));
    // The text was parsed as local time. This relabels the same clock reading as UTC without
    // shifting it; otherwise the difference below would be off by the machine's time zone.
    sent.setTimeSpec(Qt::UTC);
    // Early and late are treated alike, and the limit itself still passes: with the default of
    // 300, a date 300 seconds away is accepted and one 301 seconds away is not.
    if (!sent.isValid() || qAbs(sent.secsTo(QDateTime::currentDateTimeUtc())) > dateToleranceSecs) {
        r.problem = QStringLiteral("date");
        return;
    }

    // The digest is the Base64 of the 16 raw MD5 bytes, not of their hex text. A body without the
    // header fails here as well.
    const QByteArray digest = r.header("content-md5");
    const int length = r.body.size();
    if (length > 0 && digest != QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toBase64()) {
        r.problem = QStringLiteral("digest");
        return;
    }
    if (length == 0 && !digest.isEmpty() && r.method != "GET" && r.method != "DELETE") {
        r.problem = QStringLiteral("digest without a body");
        return;
    }
    const QByteArray type = r.header("content-type");
    // Just a PUT without a body may leave the type out, which matches the empty type signed for it
    // below.
    if ((length > 0 || r.method != "PUT") && type.isEmpty()) {
        r.problem = QStringLiteral("content type");
        return;
    }

    // Builds the signed text from method, digest, type, length and date, joined by commas, and
    // compares the result with the signature received. A PUT without a body is signed as
    // "PUT,,,0,<date>".
    auto signs = [&](const QByteArray &c, const QByteArray &t, const QByteArray &n) {
        return signature(r.method + ',' + c + ',' + t + ',' + n + ',' + date, account->secKey) == given;
    };
    // Three cases: with a body, its real digest, type and length; with neither body nor digest, a
    // PUT signs no type and length "0", while other methods sign their type and an empty length;
    // with a digest but no body, lengths 1 to 65536 are tried. In that last case a wrong signature
    // costs the full 65536 hashes, and a longer signed object is refused.
    bool ok = false;
    if (length > 0)
        ok = signs(digest, type, QByteArray::number(length));
    else if (digest.isEmpty())
        ok = signs(QByteArray(), r.method == "PUT" ? QByteArray() : type, r.method == "PUT" ? "0" : "");
    else
        // get and deleteResource send no body, yet the client signs the body
        // object's digest and length; the length is not on the wire, so the
        // peer tries each.
        for (int n = 1; n <= 65536 && !ok; ++n)
            ok = signs(digest, type, QByteArray::number(n));
    r.signatureOk = ok;
    if (!ok)
        r.problem = QStringLiteral("signature");
}

// Runs for each request the server receives. A failed signature does not end it: the request is
// still counted, recorded and open to a scripted answer, and the refusal comes from route.
LoopbackAnswer CloudPeer::handle(const LoopbackRequest &raw)
{
    CloudPeerRequest r;
    r.method = raw.method;
    r.target = raw.target;
    r.headers = raw.headers;
    r.body = raw.body;
    // The target is just a path and query; the made-up scheme and host let QUrl split and decode
    // it.
    const QUrl url(QStringLiteral("https://peer") + QString::fromLatin1(raw.target));
    r.path = url.path();
    r.query = QUrlQuery(url);
    checkSignature(r);
    std::unique_lock<std::mutex> lock(guard);
    if (r.isSigned && !r.signatureOk)
        ++badSignatures;
    // Recorded before an answer is chosen, so requests that get a silent, held or refused answer
    // show up in requestsTo too.
    requests << r;

    LoopbackAnswer answer;
    bool scripted = false;
    for (Scripted &s : scripts) {
        // A used-up script stays in the list with times 0 and is passed over. An empty method is
        // no wildcard here, unlike in requestsTo.
        if (s.method != r.method || !r.path.startsWith(s.pathStart) || s.answer.times == 0)
            continue;
        // A negative count is left alone, which is what makes -1 last until clearScripts.
        if (s.answer.times > 0)
            --s.answer.times;
        answer = LoopbackAnswer::ok(s.answer.body, "application/json;charset=UTF-8");
        answer.status = s.answer.status;
        // The whole 3xx range gets the reason "Found"; the target of a redirect has to come from
        // the script's own headers.
        answer.reason = s.answer.status < 300 ? "OK" : s.answer.status < 400 ? "Found" : "Refused";
        answer.stall = s.answer.silent;
        answer.held = s.answer.held;
        answer.headers << s.answer.headers;
        answer.withoutLength = s.answer.withoutLength;
        // A delay is a held answer plus a timer. The timer fires from the event loop, after this
        // method has returned the answer to the server, and it is dropped if the peer is destroyed
        // first.
        if (s.answer.delayMs > 0) {
            answer.held = true;
            QTimer::singleShot(s.answer.delayMs, this, [this] { server.releaseHeld(1); });
        }
        scripted = true;
        break;
    }
    if (!scripted)
        answer = route(r);
    // Unlocked before the signal, since a directly connected slot may call requestsTo or script,
    // which take the same lock. The signal comes before the answer is returned, so a slot must not
    // expect the client to have it yet.
    lock.unlock();
    emit requestHandled();
    return answer;
}

// Called with guard held, as are the handlers below it, so none of them may call a method that
// locks it.
LoopbackAnswer CloudPeer::route(const CloudPeerRequest &r)
{
    if (r.method == "PUT" && r.path == QLatin1String("/sarvon/v1/account/login"))
        return login(r);
    if (r.method == "PUT" && r.path == QLatin1String("/sarvon/v3/account/create/facilitator"))
        return createAccount(r);
    if (isUnsignedPath(r.method, r.path))
        return registrationService(r);
    // A request with a wrong signature carries a user id too, so the id alone must not select an
    // account.
    const Account *account = r.signatureOk ? accountOf(r.userId) : nullptr;
    if (!account)
        return cloudError(401, 401, QStringLiteral("Unauthorized"));

    if (r.method == "GET" && r.path == QLatin1String("/sarvon/v1/course/disciplines"))
        return cloudJson(QJsonObject{{QStringLiteral("disciplineList"), disciplines}});
    if (r.method == "GET" && r.path == QLatin1String("/sarvon/v1/data/primaryRoles"))
        return cloudJson(QJsonObject{{QStringLiteral("list"), primaryRoles}});
    // Tested before the course paths, because "/sarvon/v2/session/course/create/" names a course
    // as well but belongs to the sessions.
    if (r.path.contains(QLatin1String("/session/")) || r.path.contains(QLatin1String("/question/")) ||
        r.path.startsWith(QLatin1String("/sarvon/v1/attachment/")))
        return sessionResource(r);
    return courseResource(r, *account);
}

// Each branch tests method and path together, so a known path with the wrong method ends in the
// final 404. Courses are not tied to an account: each signed-in user sees and changes the same
// set.
LoopbackAnswer CloudPeer::courseResource(const CloudPeerRequest &r, const Account &account)
{
    const QString path = r.path;
    QString id;
    if (r.method == "GET" && path == QLatin1String("/sarvon/v9/account/course/")) {
        if (r.query.queryItemValue(QStringLiteral("userId")) != idText(account.userId))
            return cloudError(403, 403, QStringLiteral("Not your courses"));
        QJsonArray list;
        for (const QJsonObject &course : qAsConst(courses))
            list.append(course);
        return cloudJson(QJsonObject{{QStringLiteral("courses"), list}});
    }
    if (r.method == "GET" && path == QLatin1String("/sarvon/v6/course/info")) {
        const QString wanted = r.query.queryItemValue(QStringLiteral("id"));
        if (!courses.contains(wanted))
            return cloudError(404, 404, QStringLiteral("No such course"));
        // Works on a copy: the info reply leaves out the archive date, while the stored course
        // keeps it and the course list still shows it.
        QJsonObject course = courses.value(wanted);
        course.remove(QStringLiteral("dateArchived"));
        return cloudJson(course);
    }
    // The id is assigned inside the condition, and empty means the path did not match. Each known
    // course has the same roster.
    if (r.method == "GET" && !(id = idAfter(path, QStringLiteral("/sarvon/v1/roster/course/"))).isEmpty())
        return courses.contains(id) ? cloudJson(roster)
                                    : cloudError(404, 404, QStringLiteral("No such course"));
    if (r.method == "GET" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v1/institution/privacy/info/"))).isEmpty())
        return cloudJson(privacy);
    if (r.method == "PUT" && path == QLatin1String("/sarvon/v10/account/course/create")) {
        if (r.header("content-type") != "application/json;charset=UTF-8")
            return cloudError(415, 415, QStringLiteral("Unsupported content type"));
        QJsonObject course = r.json();
        if (course.value(QStringLiteral("name")).toString().isEmpty())
            return cloudError(422, 2001, QStringLiteral("A course needs a name"));
        // An id sent by the client is kept, so creating with an id already in use replaces the
        // stored course whole, its archive date included.
        if (!course.contains(QStringLiteral("id")))
            course.insert(QStringLiteral("id"), idText(QUuid::createUuid()));
        courses.insert(course.value(QStringLiteral("id")).toString(), course);
        return cloudJson(course);
    }
    if (r.method == "PUT" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v7/account/course/archive/"))).isEmpty()) {
        if (!courses.contains(id))
            return cloudError(404, 404, QStringLiteral("No such course"));
        // Archiving just adds the time in milliseconds; the course stays in the map and can still
        // be fetched or deleted.
        courses[id].insert(QStringLiteral("dateArchived"), double(QDateTime::currentMSecsSinceEpoch()));
        return idReply(id);
    }
    // remove returns the number of entries taken out, so deleting the same course twice gives the
    // id first and then 404.
    if (r.method == "DELETE" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v1/account/course/delete/"))).isEmpty())
        return courses.remove(id) ? idReply(id) : cloudError(404, 404, QStringLiteral("No such course"));
    if (r.method == "POST" && path == QLatin1String("/sarvon/v1/search")) {
        const QJsonObject body = r.json();
        if (body.value(QStringLiteral("type")).toString() != QLatin1String("institute") ||
            !body.value(QStringLiteral("value")).isString())
            return cloudError(422, 2002, QStringLiteral("Unknown search"));
        const QString value = body.value(QStringLiteral("value")).toString();
        QJsonArray found;
        // A match anywhere in the name, ignoring case: "state" finds "North State College". An
        // empty value is contained in each name and so finds them all.
        for (const QJsonValue &i : qAsConst(institutions))
            if (i.toObject().value(QStringLiteral("name")).toString().contains(value, Qt::CaseInsensitive))
                found.append(i);
        return cloudJson(QJsonObject{{QStringLiteral("institutions"), found}});
    }
    if (r.method == "GET" && path == QLatin1String("/sarvon/v4/profile"))
        return cloudJson(QJsonObject{{QStringLiteral("id"), idText(account.userId)},
                                     {QStringLiteral("firstName"), account.firstName},
                                     {QStringLiteral("lastName"), account.lastName},
                                     {QStringLiteral("email"), account.email}});
    if (r.method == "PUT" && path == QLatin1String("/sarvon/v3/profile")) {
        const QJsonObject body = r.json();
        // account is a const view of the list's entry, so the entry is looked up again to be
        // changed. A field that is missing or not a string keeps its old value; an empty string
        // overwrites it.
        for (Account &a : accounts)
            if (a.userId == account.userId) {
                a.firstName = body.value(QStringLiteral("firstName")).toString(a.firstName);
                a.lastName = body.value(QStringLiteral("lastName")).toString(a.lastName);
            }
        return idReply(idText(account.userId));
    }
    if (r.method == "PUT" && path == QLatin1String("/sarvon/v1/password")) {
        const QJsonObject body = r.json();
        // This refusal has its own form, a message under the name of the rejected field, in place
        // of the "error" object of cloudError.
        if (body.value(QStringLiteral("old")).toString() != account.password)
            return cloudJson(
                QJsonObject{{QStringLiteral("old"), QStringLiteral("The current password is wrong")}}, 422);
        for (Account &a : accounts)
            if (a.userId == account.userId)
                a.password = body.value(QStringLiteral("new")).toString();
        return idReply(idText(account.userId));
    }
    if (r.method == "PUT" && path == QLatin1String("/sarvon/v1/account/password/reset"))
        return cloudJson(QJsonObject());
    return cloudError(404, 404, QStringLiteral("No such resource"));
}

LoopbackAnswer CloudPeer::sessionResource(const CloudPeerRequest &r)
{
    const QString path = r.path;
    QString id;
    // The client chooses the session id and sends it in the path, although the request is a GET.
    // The offset is checked for presence, not for its value.
    if (r.method == "GET" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v2/session/course/create/"))).isEmpty()) {
        const QString course = r.query.queryItemValue(QStringLiteral("courseId"));
        if (!courses.contains(course))
            return cloudError(422, 3001, QStringLiteral("No such course"));
        if (r.query.queryItemValue(QStringLiteral("utcOffset"), QUrl::FullyDecoded).isEmpty())
            return cloudError(422, 3002, QStringLiteral("No UTC offset"));
        sessions << id;
        return idReply(id);
    }
    // The id in the body must repeat the one in the path. Ending leaves the session in the list,
    // so it can still be deleted afterwards.
    if (r.method == "PUT" && !(id = idAfter(path, QStringLiteral("/sarvon/v1/session/end/"))).isEmpty())
        return sessions.contains(id) && r.json().value(QStringLiteral("id")).toString() == id
                   ? idReply(id)
                   : cloudError(404, 404, QStringLiteral("No such session"));
    // removeAll also clears an id that was created more than once. Questions of the session are
    // left in place.
    if (r.method == "DELETE" && !(id = idAfter(path, QStringLiteral("/sarvon/v1/session/delete/"))).isEmpty())
        return sessions.removeAll(id) ? idReply(id)
                                      : cloudError(404, 3003, QStringLiteral("No such session"));
    if (r.method == "PUT" && !(id = idAfter(path, QStringLiteral("/sarvon/v7/question/"))).isEmpty()) {
        const QJsonObject question = r.json();
        if (!sessions.contains(question.value(QStringLiteral("sessionId")).toString()))
            return cloudError(422, 3004, QStringLiteral("No such session"));
        questions.insert(id, question);
        return idReply(id);
    }
    if (r.method == "POST" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v7/question/update/"))).isEmpty()) {
        if (!questions.contains(id))
            return cloudError(404, 3005, QStringLiteral("No such question"));
        // Changes this one field and leaves the rest of the question as stored. If the body lacks
        // it, the inserted value is undefined, and QJsonObject then removes the key.
        questions[id].insert(QStringLiteral("correctAnswerData"),
                             r.json().value(QStringLiteral("correctAnswerData")));
        return idReply(id);
    }
    if (r.method == "PUT" && !(id = idAfter(path, QStringLiteral("/sarvon/v7/question/end/"))).isEmpty()) {
        if (!questions.contains(id))
            return cloudError(404, 3005, QStringLiteral("No such question"));
        // The swap happens once, at the first end of a known question; later ends leave the
        // answers as they are.
        if (answersChangeAtEnd) {
            answers = answersAtEnd;
            answersChangeAtEnd = false;
        }
        return idReply(id);
    }
    if (r.method == "DELETE" &&
        !(id = idAfter(path, QStringLiteral("/sarvon/v7/question/delete/"))).isEmpty())
        return questions.remove(id) ? idReply(id) : cloudError(404, 3005, QStringLiteral("No such question"));
    // The same answers are returned for each known question; the id serves just to refuse unknown
    // ones.
    if (r.method == "GET" && path == QLatin1String("/sarvon/v1/question/answer"))
        return questions.contains(r.query.queryItemValue(QStringLiteral("questionId")))
                   ? cloudJson(answers)
                   : cloudError(404, 3005, QStringLiteral("No such question"));
    if (r.method == "PUT" && !(id = idAfter(path, QStringLiteral("/sarvon/v1/attachment/"))).isEmpty()) {
        if (r.header("content-type") != "image/jpeg" || r.body.isEmpty())
            return cloudError(415, 415, QStringLiteral("A JPEG picture is expected"));
        if (!questions.contains(r.query.queryItemValue(QStringLiteral("questionId"))))
            return cloudError(404, 3005, QStringLiteral("No such question"));
        // The signature check compared the body with its Content-MD5.
        attachments.insert(id, qMakePair(r.header("content-type"), r.body));
        return idReply(id);
    }
    return cloudError(404, 404, QStringLiteral("No such resource"));
}

// Answers without looking at the signature result. The content type is tested first, so even the
// GET for the server time needs it, and a wrong type gives 415 before an unknown path could give
// 404.
LoopbackAnswer CloudPeer::registrationService(const CloudPeerRequest &r)
{
    if (r.header("content-type") != "text/json;charset=UTF-8")
        return cloudError(415, 415, QStringLiteral("Unsupported content type"));
    const QString base = QStringLiteral("/v1/instructor/registration/");
    if (r.method == "GET" && r.path == base + QLatin1String("server/time"))
        return cloudJson(QJsonObject{
            {QStringLiteral("serverTime"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    if ((r.method == "PUT" && r.path == base + QLatin1String("application/insert")) ||
        (r.method == "PUT" && r.path == base + QLatin1String("analytics/launch")) ||
        (r.method == "POST" && r.path == base + QLatin1String("application/update"))) {
        if (r.json().isEmpty())
            return cloudError(422, 4001, QStringLiteral("Empty record"));
        // A fresh id for each record; the record itself is kept nowhere but in the list of
        // requests.
        return idReply(idText(QUuid::createUuid()));
    }
    if (r.method == "POST" && r.path == QLatin1String("/log-event/"))
        return r.json().isEmpty() ? cloudError(422, 4002, QStringLiteral("Empty beacon"))
                                  : cloudJson(QJsonObject());
    return cloudError(404, 404, QStringLiteral("No such resource"));
}

namespace {

// Hands out the user id and secret key with which the client signs its later requests;
// checkSignature looks up the same pair.
QJsonObject accountReply(const CloudPeer::Account &a)
{
    return QJsonObject{{QStringLiteral("userid"), idText(a.userId)},
                       {QStringLiteral("seckey"), idText(a.secKey)},
                       {QStringLiteral("email"), a.email},
                       {QStringLiteral("firstName"), a.firstName},
                       {QStringLiteral("lastName"), a.lastName},
                       {QStringLiteral("middleName"), QString()},
                       {QStringLiteral("active"), true}};
}

} // namespace

// The e-mail is compared without regard to case, the password exactly. An unknown e-mail and a
// wrong password get the same answer.
LoopbackAnswer CloudPeer::login(const CloudPeerRequest &r)
{
    const QJsonObject body = r.json();
    for (const Account &a : qAsConst(accounts))
        if (a.email.compare(body.value(QStringLiteral("email")).toString(), Qt::CaseInsensitive) == 0 &&
            a.password == body.value(QStringLiteral("password")).toString())
            return cloudJson(accountReply(a));
    return cloudError(401, 1001, QStringLiteral("Invalid e-mail or password"));
}

LoopbackAnswer CloudPeer::createAccount(const CloudPeerRequest &r)
{
    if (r.header("content-type") != "application/json;charset=UTF-8")
        return cloudError(415, 415, QStringLiteral("Unsupported content type"));
    const QJsonObject body = r.json();
    for (const char *key : {"firstName", "lastName", "email", "password"})
        if (body.value(QLatin1String(key)).toString().isEmpty())
            return cloudError(422, 1002, QStringLiteral("Missing ") + QLatin1String(key));
    // QUuid gives the null id both for unreadable text and for the null id itself. The second test
    // lets the latter through when it is written out in full, so "abc" or a missing field is
    // refused while the written null id is accepted.
    if (QUuid(body.value(QStringLiteral("institutionId")).toString()).isNull() &&
        body.value(QStringLiteral("institutionId")).toString() != idText(QUuid()))
        return cloudError(422, 1003, QStringLiteral("Invalid institution"));
    for (const Account &a : qAsConst(accounts))
        if (a.email.compare(body.value(QStringLiteral("email")).toString(), Qt::CaseInsensitive) == 0)
            return cloudError(409, 1004, QStringLiteral("Account exists"));
    // The reference into the list is used for the reply straight away, before anything else can be
    // added.
    const Account &created = addAccount(body.value(QStringLiteral("email")).toString(),
                                        body.value(QStringLiteral("password")).toString(),
                                        body.value(QStringLiteral("firstName")).toString(),
                                        body.value(QStringLiteral("lastName")).toString());
    return cloudJson(accountReply(created));
}

// Asks the loop to quit and waits for the thread; if start was never called there is nothing to
// join.
CloudPeerThread::~CloudPeerThread()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The lock keeps the loop alive during the call, since the thread clears this pointer
        // under the same mutex before its loop is destroyed. The queued call also covers a loop
        // that is not running yet: it waits for exec, where a direct quit beforehand would be
        // lost.
        if (loop)
            QMetaObject::invokeMethod(loop, "quit", Qt::QueuedConnection);
    }
    // Joined after the lock is released, because the thread needs the mutex for its last step and
    // would otherwise never finish.
    thread.join();
}

// Call it once per object: assigning to a std::thread that is still joinable ends the program. ca
// may be captured by reference because this method waits until the thread has finished using it;
// setUp is copied.
bool CloudPeerThread::start(const TestCertificateAuthority &ca, std::function<void(CloudPeer &)> setUp)
{
    thread = std::thread([this, &ca, setUp] {
        QEventLoop events;
        CloudPeer own;
        if (setUp)
            setUp(own);
        const bool ok = own.start(ca);
        {
            // Published together under the lock, after setUp and the attempt to listen, so whoever
            // sees started also sees the matching peer, loop and listening.
            std::lock_guard<std::mutex> lock(mutex);
            peer = &own;
            loop = &events;
            listening = ok;
            started = true;
        }
        ready.notify_all();
        // If listening failed, the loop is skipped and the thread runs straight to its end, so
        // peer goes back to null and start returns false.
        if (ok)
            events.exec();
        // The peer and its loop live on this thread's stack, so both pointers are cleared before
        // the objects go. After that, peer must not be used.
        std::lock_guard<std::mutex> lock(mutex);
        loop = nullptr;
        peer = nullptr;
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The condition covers a thread that was ready before the wait began as well as a spurious
    // wake-up.
    ready.wait(lock, [this] { return started; });
    return listening;
}
