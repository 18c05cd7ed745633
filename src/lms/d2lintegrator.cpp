/*
 * Connects the gradebook to a D2L learning platform: obtains a user id and key through a browser
 * sign-in, lists courses and sections, writes the class roster file and uploads session scores.
 * API addresses come from buildSignedUrl; reads go through getPages, which follows the paging,
 * while grade writes go out through the shared communication member and carry on in
 * requestFinished. The upload is a state machine held in requestMode, columnIndex and rowIndex:
 * read and compare first, then align grade objects column by column, then send one score per
 * uploadGrades call. A section roster needs downloadSectionEnrollment before
 * downloadSectionRoster, because the second checks the failure flag set by the first.
 */
#include "lms/d2lintegrator.h"

#include "core/clsglobalsettingsxml.h"
#include "core/csvfields.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "lms/peertext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

const QString D2LIntegrator::rosterFileName = lmsRosterFile(LMSD2L);
// formatCourseRoster builds its rows in this column order, ending each with "#" for the fifth
// column. Changing one side means changing the other.
const QString D2LIntegrator::rosterHeader =
    QStringLiteral("Username,Last Name,First Name,Identifier,End-of-Line Indicator");
const QString D2LIntegrator::pagingEndlessText =
    QStringLiteral("The LMS kept sending further pages of the same list.");
const QString D2LIntegrator::syncMessageHeader = QStringLiteral("Synchronising grade items");
const QString D2LIntegrator::rosterNotWrittenText =
    QStringLiteral("The roster file could not be written to the course folder.");

namespace {

// The API paths carry no leading slash, since buildUrlPath adds one when signing and joinedUrl
// adds one for the URL. Callers fill in the course, section and student marks; ":apiversion:" is
// left for buildUrlPath.
const QString courseListPath = QStringLiteral("d2l/api/lp/:apiversion:/enrollments/myenrollments/");
const QString sectionListPath = QStringLiteral("d2l/api/lp/:apiversion:/:courseid:/sections/");
const QString sectionPath = QStringLiteral("d2l/api/lp/:apiversion:/:courseid:/sections/:sectionid:");
const QString classListPath = QStringLiteral("d2l/api/le/:apiversion:/:courseid:/classlist/");
const QString tokenPagePath =
    QStringLiteral("/d2l/auth/api/token?x_a=:appid:&x_b=:hashvalue:&x_target=:targeturl:");
const QString closingPage = QStringLiteral("<script>window.open('','_self',''); window.close()</script>");

// Broken text, or JSON that is not an object, comes out as an empty object, so lookups on it yield
// undefined values and not an error. Callers that expect a bare array therefore wrap it in an
// object first, as with {"Roster":[...]}.
QJsonObject parsedObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A display-name part index of the set-up: taken when it is a number below 2.
int nameIndex(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // So "0" and "1" are taken as they are, while "2", "x" and an empty text give the fallback.
    return ok && value < 2 ? value : fallback;
}

} // namespace

// The clock is a stored function giving seconds since the epoch, which buildUrlPath uses as the
// time stamp of a signature. The server made here does not listen yet; verifyCredentials replaces
// it with a listening one.
D2LIntegrator::D2LIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                             QObject *parent)
    : LMSIntegrator(gradebook, std::move(config), lmsIndex, parent), callbackServer(new QTcpServer(this)),
      lmsConfig(QStringLiteral("./")), clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    uploadEnded = false;
    // The constructor's own config parameter was moved into the base class above, so the settings
    // must be read through this->config. Plain config would name the emptied parameter.
    if (this->config.D2LUseCustomKeys) {
        appId = this->config.D2LApplicationID;
        appKey = this->config.D2LApplicationKey;
    } else {
        appId = clsGlobalSettingsXml::getD2LApplicationId();
        appKey = clsGlobalSettingsXml::getD2LApplicationKey();
    }
}

D2LIntegrator::~D2LIntegrator() = default;

// ---- Signing ----

QByteArray D2LIntegrator::hmacSha256Bytes(const QByteArray &message, QByteArray key)
{
    // Standard HMAC over SHA-256, whose block is 64 bytes. A longer key is replaced by its 32-byte
    // digest, then the key is filled up with zero bytes to exactly 64, which lets the loop below
    // index key, inner and outer alike.
    const int blockSize = 64;
    if (key.size() > blockSize)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(blockSize, '\0', true);
    QByteArray inner(blockSize, 0x36);
    QByteArray outer(blockSize, 0x5C);
    for (int i = 0; i < blockSize; ++i) {
        inner[i] = char(inner[i] ^ key[i]);
        outer[i] = char(outer[i] ^ key[i]);
    }
    // The inner digest covers the message, the outer one covers the inner digest; swapping the
    // pads or the order gives a signature the service will not match. The result is 32 raw bytes,
    // not text.
    const QByteArray innerHash = QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256);
    return QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha256);
}

QString D2LIntegrator::hmacSha256(const QString &message, const QString &key)
{
    // A long key goes in as the digest of its UTF-8, a short one as Latin-1.
    const QByteArray keyBytes = key.length() > 64
                                    ? QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256)
                                    : key.toLatin1();
    // The 32 bytes become 44 Base64 characters, the last being "=". A digest made above is shorter
    // than a block, so hmacSha256Bytes does not hash it a second time.
    return QString::fromLatin1(hmacSha256Bytes(message.toUtf8(), keyBytes).toBase64());
}

// Turns Base64 into the form that can stand in a query without escaping: the padding goes, "+"
// becomes "-" and "/" becomes "_". A signature of 44 characters ends up with 43, so "ab+/c=" would
// read "ab-_c".
QString D2LIntegrator::urlSafe(QString base64)
{
    return base64.remove(QLatin1Char('='))
        .replace(QLatin1Char('+'), QLatin1Char('-'))
        .replace(QLatin1Char('/'), QLatin1Char('_'));
}

// A version set in the configuration wins; blank or white space counts as not set and gives 1.4.
QString D2LIntegrator::getApiVersion() const
{
    const QString forced = config.D2LForceAPIVersion.trimmed();
    return forced.isEmpty() ? QStringLiteral("1.4") : forced;
}

QString D2LIntegrator::joinedUrl(const QString &path) const
{
    QString base = lmsUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return base + QLatin1Char('/') + rest;
}

QString D2LIntegrator::buildUrlPath(QString method, QString path, QString userId, QString userKey)
{
    // The version has to be in place before signing, because the signature covers the finished
    // path.
    path.replace(QStringLiteral(":apiversion:"), getApiVersion());
    // Logs the first four path segments, such as "d2l/api/lp/1.4". The query with the ids and
    // signatures is not built yet and stays out of the log.
    BXDEBUG << "D2L request path" << path.section(QLatin1Char('/'), 0, 3);
    // Read once and used twice: the same number goes into the signed text and into x_t. Two
    // readings could straddle a second and the signature would no longer fit its time stamp.
    const QString timeStamp = QString::number(clock());
    // The service checks the path decoded and in lower case; the URL keeps
    // its own spelling.
    const QString signedPath = QUrl::fromPercentEncoding(path.toUtf8()).toLower();
    // The text reads like "GET&/d2l/api/lp/1.4/enrollments/myenrollments/&1700000000". The slash
    // after the first "&" belongs to the path, which is why paths are passed without one. The
    // query is not part of it, so getPages can append a bookmark without signing again.
    const QString toSign =
        method.toUpper() + QStringLiteral("&/") + signedPath + QLatin1Char('&') + timeStamp;
    // Both signatures cover the same text, one under the application's key and one under the
    // user's, so a request proves both identities.
    const QString appSignature = urlSafe(hmacSha256(toSign, appKey));
    const QString userSignature = urlSafe(hmacSha256(toSign, userKey));
    const QString query = QStringLiteral("?x_a=") + appId + QStringLiteral("&x_b=") + userId +
                          QStringLiteral("&x_c=") + appSignature + QStringLiteral("&x_d=") + userSignature +
                          QStringLiteral("&x_t=") + timeStamp;
    return joinedUrl(path) + query;
}

QString D2LIntegrator::buildSignedUrl(QString method, QString path, QString userId, QString userKey,
                                      double &apiVersion)
{
    // The id and the key are replaced as a pair: a blank id takes the signed-in user's for both,
    // and a key passed with a blank id is ignored. This is how downloadRoster falls back from
    // configured credentials to those of the browser log-in.
    if (userId.trimmed().isEmpty()) {
        userId = d2lUserId;
        userKey = d2lUserKey;
    }
    bool ok = false;
    // The version goes back to the caller as a number, for tests such as the one in
    // downloadCourseList. Text that is no number gives 0, which counts as older than any minimum.
    apiVersion = getApiVersion().toDouble(&ok);
    if (!ok)
        apiVersion = 0;
    return buildUrlPath(method, path, userId, userKey);
}

// ---- Paged requests ----

D2LIntegrator::Pages D2LIntegrator::getPages(const QString &signedUrl, int flags)
{
    // Declared before the request because the error handler below writes into it by reference. The
    // request is destroyed first on return, and its connection goes with it.
    Pages pages;
    HttpCommunication request;
    prepareRequest(request);
    connect(&request, &HttpCommunication::onRequestFinishedWithErr, this,
            [&pages](QNetworkReply::NetworkError code, const QString &message) {
                pages.errorCode = code;
                pages.errorMessage = message;
            });
    QString url = signedUrl;
    // A server that repeats a bookmark, or never says the end, would be
    // fetched for ever.
    QSet<QString> bookmarks{QString()};
    int requests = 0;
    for (;;) {
        const QString result = request.get(url, QStringLiteral("application/json"), QString());
        // The stop request is looked at before the result, so a cancelled download is reported as
        // aborted and not as failed. The page just fetched is dropped; earlier ones stay in texts.
        if ((flags & StopOnAbort) && getFlag()) {
            pages.aborted = true;
            return pages;
        }
        // Pages read so far stay in texts after a failure. A caller that needs the full list must
        // check failed, as the roster and grade reads do; the course and section lists use what
        // arrived.
        if (result.trimmed().toUpper() != QLatin1String("OK")) {
            pages.failed = true;
            pages.failure = result;
            return pages;
        }
        if (flags & RosterStarted)
            emit on_startedRosterDownload();
        const QString text = request.replyBody;
        // Without SkipEmptyArrays an empty array is kept as a page of its own and so counts
        // towards the roster's page total.
        if (!((flags & SkipEmptyArrays) && text.trimmed() == QLatin1String("[]")))
            pages.texts << text;
        if (flags & RosterPageCount)
            emit on_processedStudentRoster(QStringLiteral("0"), QString::number(pages.texts.size()),
                                           QStringLiteral("0"), QStringLiteral("0"));
        // A reply that is a bare array has no PagingInfo, so it is taken as the one and last page.
        const QJsonObject paging = parsedObject(text).value(QStringLiteral("PagingInfo")).toObject();
        if (!paging.value(QStringLiteral("HasMoreItems")).toBool())
            return pages;
        const QString bookmark = paging.value(QStringLiteral("Bookmark")).toVariant().toString();
        // The set starts out with the empty string, so a missing bookmark counts as a repeated
        // one. The counter rises when a further page is announced, which means at most pageLimit
        // pages are fetched: with a limit of 3, a third page that ends the list is fine, while one
        // announcing a fourth is a failure.
        if (bookmarks.contains(bookmark) || ++requests >= pageLimit) {
            BXWARNING << "D2L paging stopped after" << requests << "pages: the list does not end";
            pages.failed = true;
            pages.failure = pagingEndlessText;
            pages.errorCode = QNetworkReply::UnknownContentError;
            pages.errorMessage = HttpCommunication::networkErrorMessage;
            return pages;
        }
        // The next address is built from signedUrl each time and not from the last url; otherwise
        // the bookmarks would pile up in the query.
        bookmarks.insert(bookmark);
        // The bookmark is the peer's text: one query value, whatever it holds.
        url =
            signedUrl + QStringLiteral("&Bookmark=") + QString::fromLatin1(QUrl::toPercentEncoding(bookmark));
    }
}

void D2LIntegrator::showApiVersion(const QString &message, const QString &label)
{
    // The gradebook may be null, so there is nowhere to show the message. With a blank label the
    // version text, such as "API v1.4", takes its place.
    if (!gradebook)
        return;
    gradebook->showStatusMessage(
        message, label.trimmed().isEmpty() ? QStringLiteral("API v") + getApiVersion() : label, 60000);
}

// ---- Browser log-in ----

QEventLoop &D2LIntegrator::callbackEventLoop()
{
    // One loop shared by all integrators: verifyCredentials runs it and finishLogin ends it. It is
    // created on the first call and not at program start.
    static QEventLoop loop;
    return loop;
}

QString D2LIntegrator::callbackTarget()
{
    // Used for signing, for the address handed to the LMS and, through its "/secret" path, for
    // recognising the call-back in on_readyRead. The three must stay in step, and the port must be
    // the one being listened on.
    return QStringLiteral("http://localhost:%1/secret").arg(callbackPort);
}

const QString D2LIntegrator::verifyCredentials()
{
    // A user id and key from the configuration make the browser round trip unnecessary; if either
    // is blank the sign-in runs. The returned text is empty on every path, so the outcome shows in
    // d2lUserId and d2lUserKey.
    if (!config.D2L_Userid.trimmed().isEmpty() && !config.D2L_Userkey.trimmed().isEmpty())
        return QString();

    // The hash is taken over the plain target address, while the query carries it percent-encoded.
    // Signing the encoded form would give a different hash.
    const QString hash = urlSafe(hmacSha256(callbackTarget(), appKey));
    const QString target = QString::fromLatin1(QUrl::toPercentEncoding(callbackTarget()));
    QString host = lmsUrl;
    // The token page path starts with its own slash, so one at the end of the LMS address has to
    // go.
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QString loginUrl = host + tokenPagePath;
    loginUrl.replace(QStringLiteral(":appid:"), appId);
    loginUrl.replace(QStringLiteral(":hashvalue:"), hash);
    loginUrl.replace(QStringLiteral(":targeturl:"), target);

    // Closes the idle server from the constructor, or one left from an earlier log-in, so that the
    // port is free before listening again.
    stopListening();
    callbackServer = new QTcpServer(this);
    // Listening starts before the browser opens, as the call-back could otherwise arrive with
    // nobody there. If the port is taken, the method returns at once without opening the sign-in
    // page.
    if (!callbackServer->listen(QHostAddress::LocalHost, callbackPort)) {
        BXWARNING << "D2L log-in: the call-back port" << callbackPort << "is taken";
        stopListening();
        return QString();
    }
    connect(callbackServer, &QTcpServer::newConnection, this, &D2LIntegrator::on_newConnection);
    // The browser may take the host name to ::1: listen there too when it does.
    const QHostInfo names = QHostInfo::fromName(QStringLiteral("localhost"));
    if (names.addresses().contains(QHostAddress::LocalHostIPv6)) {
        // This second listener is optional: if it cannot take the port, the log-in goes on with
        // the IPv4 one. The pointer is kept either way and stopListening clears it.
        callbackServerV6 = new QTcpServer(this);
        if (callbackServerV6->listen(QHostAddress::LocalHostIPv6, callbackPort))
            connect(callbackServerV6, &QTcpServer::newConnection, this, &D2LIntegrator::on_newConnection);
    }

    BXDEBUG << "D2L log-in: opening the LMS sign-in page";
    if (!QDesktopServices::openUrl(QUrl(loginUrl)))
        BXWARNING << "D2L log-in: no browser opened; waiting for the call-back";

    // The timer is local, so it is gone once this method returns and cannot end a later log-in.
    // Without it, a user who closes the browser would leave the loop running.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [this] {
        BXWARNING << "D2L log-in: no call-back within" << loginTimeoutMs << "ms";
        finishLogin();
    });
    limit.start(loginTimeoutMs);
    // finishLogin clears callbackServer. If the log-in is already over at this point, its quit()
    // came before the loop ran and had no effect, so entering the loop now would mean waiting for
    // the time limit.
    if (callbackServer)
        callbackEventLoop().exec();
    return QString();
}

void D2LIntegrator::on_newConnection()
{
    // Both listeners share this slot, so the sender tells which one has connections waiting.
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // The listener goes once the call-back is read; its answer must not.
        socket->setParent(this);
        callbackSocket = socket;
        connect(socket, &QTcpSocket::readyRead, this, &D2LIntegrator::on_readyRead);
        // The socket frees itself once the connection closes, whether it was the call-back or
        // something else. This connection has the socket as receiver, so the later
        // socket->disconnect(this) leaves it in place.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void D2LIntegrator::on_readyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // The request may arrive in pieces. Until a full line is there nothing is read, and the next
    // readyRead tries again.
    if (!socket || !socket->canReadLine())
        return;
    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
    // The request target runs up to the blank before the protocol.
    const QStringList words = line.split(QLatin1Char(' '));
    // From "GET /secret?x_a=ID&x_b=KEY HTTP/1.1" this takes the middle word. value() gives an
    // empty text for a line with fewer words, which the test below then turns away.
    const QUrl target(words.value(1));
    const QList<QPair<QString, QString>> items =
        QUrlQuery(target.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyEncoded);
    // A browser may also ask for things like /favicon.ico. Such a connection is closed without
    // ending the loop, so the wait for the real call-back continues.
    if (words.value(0) != QLatin1String("GET") || target.path() != QLatin1String("/secret") ||
        items.size() < 2) {
        BXDEBUG << "D2L log-in: a connection that is no call-back is ignored";
        socket->disconnect(this);
        socket->close();
        return;
    }

    // The two values are taken by position and not by parameter name: the first is the user id,
    // the second the key. Further parameters are ignored.
    d2lUserId = items.at(0).second.trimmed();
    d2lUserKey = items.at(1).second.trimmed();
    const bool keep = lmsConfig.isAutoLogin();
    // The members above hold the credentials for this session in any case. Without auto log-in
    // empty values are stored, which also wipes any saved earlier for this LMS.
    lmsConfig.setD2LUserId(keep ? d2lUserId : QString(), lmsIndex);
    lmsConfig.setD2LUserKey(keep ? d2lUserKey : QString(), lmsIndex);
    BXDEBUG << "D2L log-in: call-back received, saved:" << keep;

    const QByteArray page = closingPage.toUtf8();
    QByteArray answer("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ");
    // The length counts the bytes of the UTF-8 page and must match what is sent, since the browser
    // uses it to tell when the page is complete.
    answer += QByteArray::number(page.size());
    answer += "\r\nConnection: close\r\n\r\n";
    answer += page;
    socket->write(answer);
    socket->flush();
    // No further readyRead should reach this object once the credentials are taken.
    // disconnectFromHost then closes after pending data is written, so the browser still gets its
    // page.
    socket->disconnect(this);
    socket->disconnectFromHost();
    finishLogin();
}

void D2LIntegrator::stopListening()
{
    // Goes over the addresses of the two pointers so that the members themselves become null;
    // verifyCredentials relies on that to see whether the log-in is over. Deletion is deferred, as
    // this can run while events of the connection are still being handled.
    for (QTcpServer **server : {&callbackServer, &callbackServerV6}) {
        if (!*server)
            continue;
        (*server)->disconnect(this);
        (*server)->close();
        (*server)->deleteLater();
        *server = nullptr;
    }
}

void D2LIntegrator::finishLogin()
{
    // Reached from the call-back and from the time limit. The listeners are cleared before the
    // loop is told to quit, so the waiting method resumes with the port already released.
    stopListening();
    callbackEventLoop().quit();
}

// ---- Course list ----

const QMap<QString, QString> D2LIntegrator::downloadCourseList()
{
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("GET"), courseListPath, d2lUserId, d2lUserKey, version);
    QMap<QString, QString> courses;
    // A page that fails ends the list without a message here; the courses of the pages before it
    // are still shown.
    for (const QString &page : getPages(url, PlainPaging).texts) {
        const QMap<QString, QString> some = processCourseList(page);
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            courses.insert(it.key(), it.value());
    }
    if (version >= 1.3) {
        // downloadSectionList adds entries to courses while this loop runs, so the loop walks a
        // copy. Walking the live map would also visit the new section entries and ask for sections
        // of sections. Each course costs at least one further request.
        const QMap<QString, QString> offerings = courses;
        for (auto it = offerings.constBegin(); it != offerings.constEnd(); ++it)
            downloadSectionList(it.key(), courses, it.value());
    }
    return courses;
}

const QMap<QString, QString> D2LIntegrator::processCourseList(QString reply)
{
    QMap<QString, QString> courses;
    const QJsonObject page = parsedObject(reply);
    if (page.value(QStringLiteral("PagingInfo")).isNull())
        return courses;
    const QString caption = lmsConfig.getCourseOfferingCaption().trimmed().toUpper();
    const bool showId = lmsConfig.isShowCourseID();
    const QString separator = lmsConfig.getCourseIDSeparator();
    for (const QJsonValue &value : page.value(QStringLiteral("Items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonObject access = item.value(QStringLiteral("Access")).toObject();
        // Both flags must be true; a missing one reads as false and leaves the course out.
        if (!access.value(QStringLiteral("CanAccess")).toBool() ||
            !access.value(QStringLiteral("IsActive")).toBool())
            continue;
        const QJsonObject unit = item.value(QStringLiteral("OrgUnit")).toObject();
        const QString type =
            unit.value(QStringLiteral("Type")).toObject().value(QStringLiteral("Code")).toString();
        // Enrolments also cover other kinds of unit. Those whose type code differs from the
        // configured caption, ignoring case and outer blanks, are skipped.
        if (type.trimmed().toUpper() != caption)
            continue;
        // Going through a whole number keeps long ids intact: 1234567 stays "1234567", where
        // printing the JSON double directly would give "1.23457e+06". An id sent as text works as
        // well.
        const QString id = QString::number(unit.value(QStringLiteral("Id")).toVariant().toLongLong());
        QString code = unit.value(QStringLiteral("Code")).toString().trimmed();
        if (code.isEmpty())
            code = id;
        const QString name = unit.value(QStringLiteral("Name")).toString().trimmed();
        // With ids shown and "-" as separator this reads "BIO101 - Biology", otherwise just
        // "Biology". A unit without a code shows its id in that place.
        courses.insert(id, showId ? code + QLatin1Char(' ') + separator + QLatin1Char(' ') + name : name);
    }
    return courses;
}

QMap<QString, QString> D2LIntegrator::downloadSectionList(const QString &courseKey,
                                                          QMap<QString, QString> &courseList,
                                                          const QString &courseText)
{
    double version = 0;
    QString path = sectionListPath;
    path.replace(QStringLiteral(":courseid:"), courseKey);
    const QString url = buildSignedUrl(QStringLiteral("GET"), path, d2lUserId, d2lUserKey, version);
    QMap<QString, QString> sections;
    for (const QString &page : getPages(url, PlainPaging).texts) {
        const QMap<QString, QString> some = processSectionList(page);
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            sections.insert(it.key(), it.value());
    }
    // Sections join the caller's list under a combined key and text: section 45 of course 123
    // becomes "123 - 45", with a text like "Biology - Group A". The returned map keeps the plain
    // section ids.
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it)
        courseList.insert(courseKey + QStringLiteral(" - ") + it.key(),
                          courseText + QStringLiteral(" - ") + it.value());
    return sections;
}

QMap<QString, QString> D2LIntegrator::processSectionList(const QString &page)
{
    QMap<QString, QString> sections;
    // One page is the bare array; a paged list holds its page in "Items".
    const QJsonDocument document = QJsonDocument::fromJson(page.toUtf8());
    const QJsonArray items =
        document.isArray() ? document.array() : document.object().value(QStringLiteral("Items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject section = value.toObject();
        const QString id =
            QString::number(section.value(QStringLiteral("SectionId")).toVariant().toLongLong());
        sections.insert(id, section.value(QStringLiteral("Name")).toString());
    }
    return sections;
}

const QString D2LIntegrator::processResponse(QString)
{
    return QString();
}

QMap<QString, QString> D2LIntegrator::getRemoteIDMap()
{
    return remoteIDMap;
}

// ---- Roster ----

const QString D2LIntegrator::downloadCourseRoster(QString coursePath, QString courseId, bool)
{
    // The null pointer asks downloadRoster for the whole class; the section variant passes a list
    // to filter by.
    return downloadRoster(coursePath, courseId, nullptr);
}

const QString D2LIntegrator::downloadSectionRoster(QString coursePath, QString courseId,
                                                   QList<QVariant> sections, bool)
{
    // Despite its name, the list holds user ids, as returned by downloadSectionEnrollment; they
    // are compared with each user's Identifier.
    return downloadRoster(coursePath, courseId, &sections);
}

QString D2LIntegrator::downloadRoster(const QString &folder, const QString &courseKey,
                                      const QList<QVariant> *userIds)
{
    coursePath = folder;
    prepareUnregisteredRemoteIDs();
    QString path = classListPath;
    path.replace(QStringLiteral(":courseid:"), courseKey);
    double version = 0;
    const QString url =
        buildSignedUrl(QStringLiteral("GET"), path, config.D2L_Userid, config.D2L_Userkey, version);
    showApiVersion(QString(), QString());
    // Clears a stop request left from an earlier run, which would otherwise end this download
    // after its first page.
    setFlag(false);

    const Pages pages =
        getPages(url, StopOnAbort | (userIds ? RosterStarted : RosterStarted | RosterPageCount));
    // formatCourseRoster reads these counters for its progress signals. They run on across the
    // pages, so they are reset here and not per page.
    pageCount = pages.texts.size();
    currentPage = 0;
    currentStudent = 0;
    totalStudents = 0;
    // After a stop nothing is written and on_processRosterCompleted is not sent; the empty result
    // carries no error text.
    if (pages.aborted || getFlag())
        return QString();
    // The enrolment flag matters for a section roster alone. An incomplete id list would filter
    // out students who do belong to the section, so it counts like a failed page.
    if (pages.failed || (userIds && sectionEnrollmentFailed)) {
        // A roster cut short would drop students: keep the old file.
        BXWARNING << "D2L class list: a page failed after" << pageCount << "pages; nothing written";
        emit on_processRosterCompleted(unregisteredRemoteIDs);
        return rosterFailedText;
    }

    // Keyed by Identifier, so a user who appears on two pages gives one row, the later one. The
    // file follows the map's text order, in which "10" comes before "9".
    QMap<QString, QString> lines;
    QMap<QString, QStringList> unused;
    for (const QString &page : pages.texts) {
        ++currentPage;
        const QMap<QString, QString> some =
            formatCourseRoster(QStringLiteral("{\"Roster\":") + page + QLatin1Char('}'), unused);
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            lines.insert(it.key(), it.value());
    }

    QString body;
    bool write = false;
    if (!userIds) {
        for (const QString &line : lines)
            body += QLatin1Char('\n') + line;
        // A class list without users leaves the existing file untouched.
        write = !body.trimmed().isEmpty();
    } else {
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
            for (const QVariant &id : *userIds) {
                // The ids come from JSON and may be numbers, while the key is text, so the text
                // form is compared too. Leaving the inner loop at the first match keeps an id
                // listed twice from giving two rows.
                if (QVariant(it.key()) == id || it.key() == id.toString()) {
                    body += QLatin1Char('\n') + it.value();
                    break;
                }
            }
        }
        // An empty section is a valid result and writes a file with the header alone. Ids that
        // match no user in the class list write nothing.
        write = !body.trimmed().isEmpty() || userIds->isEmpty();
    }
    // An empty result means success. The remote IDs below are saved only after the roster itself
    // was written.
    QString result = lines.isEmpty() ? noStudentEnrollmentText : QString();
    if (write) {
        if (!writeTextFile(coursePath + QLatin1Char('/') + rosterFileName, rosterHeader + body)) {
            BXWARNING << "D2L class list: the roster file could not be written";
            result = rosterNotWrittenText;
        } else if (!remoteIDMap.isEmpty()) {
            updateRemoteIDFile(coursePath, remoteIDMap);
        }
    }
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    return result;
}

const QList<QVariant> D2LIntegrator::downloadSectionEnrollment(QString folder, QString courseId,
                                                               QString sectionId, bool)
{
    coursePath = folder;
    QString path = sectionPath;
    path.replace(QStringLiteral(":courseid:"), courseId);
    path.replace(QStringLiteral(":sectionid:"), sectionId);
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("GET"), path, d2lUserId, d2lUserKey, version);
    showApiVersion(QString(), QString());
    setFlag(false);
    QList<QVariant> ids;
    const Pages pages = getPages(url, StopOnAbort);
    // A part of the list would make the section roster drop students.
    sectionEnrollmentFailed = pages.failed;
    // After a failure the ids read so far are still returned; the flag above is what marks them as
    // incomplete.
    for (const QString &page : pages.texts)
        for (const QJsonValue &id : parsedObject(page).value(QStringLiteral("Enrollments")).toArray())
            ids << id.toVariant();
    return ids;
}

const QMap<QString, QString> D2LIntegrator::formatCourseRoster(QString reply, QMap<QString, QStringList> &)
{
    QMap<QString, QString> lines;
    // Accepts the page as downloadRoster wrapped it. Broken JSON in the page spoils the wrapper
    // too, and the method then returns no rows.
    const QJsonValue roster = parsedObject(reply).value(QStringLiteral("Roster"));
    if (roster.isNull() || roster.isUndefined())
        return lines;
    // A paged class list holds its users in "Items".
    const QJsonArray users =
        roster.isArray() ? roster.toArray() : roster.toObject().value(QStringLiteral("Items")).toArray();
    emit on_receivedRosterData(QString::number(users.size()));

    // By default the first part is the first name and the second the last: "Ann Lee" gives Ann and
    // Lee. For names shown as "Lee,Ann" the set-up has to give 1 for the first name and 0 for the
    // last.
    const int firstIndex = nameIndex(config.D2LDisplayNameFirstIndex, 0);
    const int lastIndex = nameIndex(config.D2LDisplayNameLastIndex, 1);
    QStringList searchList;
    QMap<QString, QString> identifierByUserName;
    for (const QJsonValue &value : users) {
        const QJsonObject user = value.toObject();
        ++currentStudent;
        const QString displayName =
            PeerText::withoutControls(user.value(QStringLiteral("DisplayName")).toString());
        const QStringList parts =
            displayName.split(displayName.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(' '));
        // An index past the parts leaves that name empty.
        const QString first = PeerText::withoutControls(parts.value(firstIndex));
        const QString last = PeerText::withoutControls(parts.value(lastIndex));
        // An estimate for the progress display, made once per download from the first page with
        // users: 100 users on it and 3 pages give 300, even if the last page holds 40.
        if (totalStudents < 1)
            totalStudents = users.size() * pageCount;
        const QString identifier = PeerText::withoutControls(
            user.value(QStringLiteral("Identifier")).toVariant().toString().trimmed());
        const QString userName =
            PeerText::withoutControls(user.value(QStringLiteral("Username")).toString().trimmed());
        // The first column holds the login when the set-up asks for it and there is one, otherwise
        // the Identifier. The fourth column holds the Identifier in both cases, so the section
        // filter and the rows stay linked.
        const QString studentKey =
            config.D2L_SaveStudentUsername && !userName.isEmpty() ? userName : identifier;
        // Each cell as CSV: a comma or quote in a name must not shift the row.
        const QString line = csvQuoted(studentKey) + QLatin1Char(',') + csvQuoted(last) + QLatin1Char(',') +
                             csvQuoted(first) + QLatin1Char(',') + csvQuoted(identifier) +
                             QStringLiteral(",#");
        lines.insert(identifier, line);
        searchList << userName;
        identifierByUserName.insert(userName, identifier);
        emit on_processedStudentRoster(QString::number(currentPage), QString::number(pageCount),
                                       QString::number(currentStudent), QString::number(totalStudents));
    }
    // One search per page of users. What it finds gathers in remoteIDMap, which downloadRoster
    // saves at the end.
    if (!searchList.isEmpty())
        searchRegistrations(searchList, identifierByUserName);
    return lines;
}

void D2LIntegrator::searchRegistrations(const QStringList &userNames,
                                        const QMap<QString, QString> &identifierByUserName)
{
    HttpCommunication request;
    prepareRequest(request);
    const QString result = request.post(lmsUrl.toLower(), userNames,
                                        gradebook ? gradebook->getVersionText() : QString(), nullptr);
    // A blank status with a reply body is accepted like "OK". Failing here just leaves remoteIDMap
    // as it was; the roster is still written.
    const QString status = result.trimmed().toUpper();
    if ((status != QLatin1String("OK") && !status.isEmpty()) || request.replyBody.trimmed().isEmpty()) {
        BXDEBUG << "D2L registration search: no remote IDs";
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
        const QString remoteId = remote.value(QStringLiteral("clickerId")).toString().trimmed();
        QString student = remote.value(QStringLiteral("studentId")).toString().trimmed();
        // The search answers with logins. Where the roster is keyed by Identifier, the login is
        // translated so that both files name the student alike; a login not on this page is kept
        // unchanged.
        if (!config.D2L_SaveStudentUsername)
            student = identifierByUserName.value(student, student);
        // The device id is the key: one student may have several devices, while a device that
        // turns up again goes to the later student.
        remoteIDMap.insert(remoteId, student);
    }
}

// ---- Grade upload ----

namespace {

const QString gradesPath = QStringLiteral("d2l/api/le/:apiversion:/:courseid:/grades/");
const QString studentValuesPath =
    QStringLiteral("d2l/api/le/:apiversion:/:courseid:/grades/values/:studentid:/");
const QString gradeValuePath =
    QStringLiteral("d2l/api/le/:apiversion:/:courseid:/grades/:assignmentid:/values/:studentid:");

// The tables are written in the C form ("7.50"), whatever the locale.
double tableNumber(const QString &text)
{
    // Text that is no number gives 0, and that includes blank cells and "NV".
    return QLocale::c().toDouble(text.trimmed());
}

QString fixed2(double value)
{
    return QLocale::c().toString(value, 'f', 2);
}

QString shortest(double value)
{
    return QString::number(value, 'g', 6);
}

QString jsonString(const QString &text)
{
    // QJsonDocument writes arrays and objects but no lone string, so the text is put in a
    // one-element array and the brackets are cut off. The quotes stay, and quotes or backslashes
    // inside come out escaped.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString gradeObjectBody(const QString &name, const QString &points)
{
    // The three values go in through a single arg() call, which fills the marks in one pass. With
    // chained calls, a session named "%3" would be taken for a mark itself.
    return QStringLiteral("{\"MaxPoints\": %1,\"CanExceedMaxPoints\": true,\"IsBonus\": false,"
                          "\"ExcludeFromFinalGradeCalculation\": false,\"GradeSchemeId\": null,\"Name\": %2,"
                          "\"ShortName\": \"\",\"GradeType\": \"Numeric\",\"CategoryId\": 0,"
                          "\"Description\": {\"Content\": %3,\"Type\": \"text\"}}")
        .arg(shortest(tableNumber(points)), jsonString(name),
             jsonString(QStringLiteral("ballotix polling scores")));
}

QString segment(const QString &text)
{
    // Encodes slashes too, so an id cannot add a path level of its own. buildUrlPath decodes the
    // path again for the signed text.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<QStringList> D2LIntegrator::parseUploadResponse(QString)
{
    return {};
}

bool D2LIntegrator::isCountingRow(int row) const
{
    // Row 0 holds the captions. From column 4 on come the sessions; column 2 identifies the
    // student. A "#" at the start of column 0 or 2, or a blank column 3, takes the row out of the
    // upload.
    const QStringList cells = uploadTable.value(row);
    return row >= 1 && !cells.value(0).trimmed().startsWith(QLatin1Char('#')) &&
           !cells.value(2).trimmed().startsWith(QLatin1Char('#')) && !cells.value(3).trimmed().isEmpty();
}

QString D2LIntegrator::studentKeyOf(int row) const
{
    // The table holds the D2L user id, or the login where the roster gave
    // none there (SIS ids on, or no Identifier): the roster's then.
    const QString cell = uploadTable.value(row).value(2).trimmed();
    // The map's keys are looked up in lower case. A login that maps to an empty id yields an empty
    // key, which callers read as a student who cannot be sent; a cell not in the map is used as it
    // stands.
    const auto login = lmsStudentIdMap.constFind(cell.toLower());
    return login == lmsStudentIdMap.constEnd() ? cell : login.value().trimmed();
}

bool D2LIntegrator::cellCounts(const QString &cell) const
{
    const bool absentAsZero = gradebook && gradebook->getUploadAbsentAsZero();
    const bool zeroAsZero = gradebook && gradebook->getUploadZeroAsZero();
    // "NV" is decided by the absent setting alone. Other cells count when above 0, or whatever
    // they hold if zeros are to be uploaded: "7.50" counts either way, "0.00" just with that
    // setting. Without a gradebook both settings are off.
    if (cell.trimmed() == QLatin1String("NV"))
        return absentAsZero;
    return zeroAsZero || tableNumber(cell) > 0;
}

const QString D2LIntegrator::uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                                          QString courseId, int &row, int, bool)
{
    // Set after a conflict or an unreadable answer. The next call then closes the upload and moves
    // row to the table's size, so nothing more is sent.
    if (uploadEnded) {
        row = scores.size();
        emit on_completedGradesUpload({});
        return QString();
    }
    // Mode 1 means the grade objects are ready: each call sends one value and returns, and its
    // answer arrives in requestFinished.
    if (requestMode == 1) {
        if (rowIndex < gradeValueRows.size()) {
            const QStringList value = gradeValueRows.at(rowIndex);
            uploadGradeValue(value.value(0).trimmed(), value.value(1).trimmed(), value.value(2).trimmed());
            ++scoresSent;
            // Spreads the values over the table's rows for the caller's progress: 4 rows and 8
            // values give a step of 0.5, so row goes 0, 1, 1, 2 and reaches 4 with the last value.
            if (progressStep > 0) {
                progressValue += progressStep;
                row = int(progressValue);
            } else {
                ++row;
            }
            ++rowIndex;
        } else {
            // All values are out. row is put past the end of the table, and the students held back
            // for want of an id are reported.
            row = uploadTable.size() + 1;
            emit on_completedGradesUpload(unsentRows);
        }
        return QString();
    }

    // First call: copies of the tables are kept, because the later steps run from requestFinished,
    // which has no access to these arguments.
    row = 0;
    existingGradeValues.clear();
    gradeObjectsByName.clear();
    gradeObjectNamesById.clear();
    gradeValueRows.clear();
    uploadTable = scores;
    sessionInfoTable = sessions;
    uploadCourseId = courseId;
    if (checkScoresToUpload() != 0) {
        emit on_noScoresToUpload();
        return QString();
    }
    // Nothing is written unless both reads held: a partial picture would
    // create duplicate grade objects or overwrite higher scores.
    if (!downloadGradeObjects())
        return QString();
    QList<QStringList> rows = checkPointsPossible();
    if (rows.isEmpty()) {
        // This costs at least one request per student, so it comes after the cheaper check on
        // possible points has found nothing. A failed read has already been reported through
        // failedRead.
        if (!getAllSubmissions())
            return QString();
        rows = checkExistingScores();
    }
    if (rows.isEmpty()) {
        // Column 4 is the first session. From here the work goes on through the answers in
        // requestFinished, and this call returns before the uploads are done.
        columnIndex = 4;
        syncGradeObjects();
        return QString();
    }
    // Conflicts stop the upload before anything is written; the rows tell the user which items or
    // scores clash.
    uploadEnded = true;
    emit on_completedGradesUpload(rows);
    return existingAssignmentText;
}

int D2LIntegrator::checkScoresToUpload() const
{
    // Returns 0 as soon as one cell is worth sending and 2 when there is none.
    for (auto it = uploadTable.constBegin(); it != uploadTable.constEnd(); ++it) {
        if (!isCountingRow(it.key()))
            continue;
        for (int c = 4; c < it.value().size(); ++c)
            if (cellCounts(it.value().at(c)))
                return 0;
    }
    return 2;
}

bool D2LIntegrator::failedRead(const Pages &pages)
{
    if (!pages.failed)
        return false;
    // Reports the error here, so callers need only stop and must not report it a second time.
    emit on_errReturnedGradesUpload(pages.errorCode, pages.errorMessage);
    return true;
}

bool D2LIntegrator::downloadGradeObjects()
{
    QString path = gradesPath;
    path.replace(QStringLiteral(":courseid:"), segment(uploadCourseId));
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("GET"), path, d2lUserId, d2lUserKey, version);
    showApiVersion(QString(), QString());
    const Pages pages = getPages(url, PlainPaging);
    if (failedRead(pages))
        return false;
    gradeObjectsByName.clear();
    for (const QString &page : pages.texts) {
        // A course without grade objects is no failure: the map stays empty and syncGradeObjects
        // creates what is needed.
        const QString text = page.trimmed();
        if (!text.isEmpty() && text != QLatin1String("[]"))
            processGradeObjects(QStringLiteral("{\"Assignments\":") + page + QLatin1Char('}'));
    }
    return true;
}

void D2LIntegrator::processGradeObjects(const QString &text)
{
    const QJsonValue assignments = parsedObject(text).value(QStringLiteral("Assignments"));
    if (assignments.isNull() || assignments.isUndefined())
        return;
    // The list read gives an array, the answer to a create or update a single object; both end up
    // as a list here.
    QJsonArray objects;
    if (assignments.isArray() && !assignments.toArray().isEmpty())
        objects = assignments.toArray();
    else if (assignments.isObject())
        objects.append(assignments);
    for (const QJsonValue &value : objects) {
        const QJsonObject object = value.toObject();
        QHash<QString, QString> record;
        record.insert(QStringLiteral("id"),
                      QString::number(object.value(QStringLiteral("Id")).toVariant().toLongLong()));
        record.insert(QStringLiteral("name"), object.value(QStringLiteral("Name")).toString().trimmed());
        record.insert(QStringLiteral("points_possible"),
                      fixed2(object.value(QStringLiteral("MaxPoints")).toDouble()));
        // Names are the keys, so of two objects with the same name the later one is kept.
        gradeObjectsByName.insert(record.value(QStringLiteral("name")), record);
        // While objects are being created or updated, the answer also supplies the id under which
        // buildGradeValueRows will send the scores.
        if (requestMode == 2)
            gradeObjectNamesById.insert(record.value(QStringLiteral("id")),
                                        record.value(QStringLiteral("name")));
    }
}

QList<QStringList> D2LIntegrator::checkPointsPossible()
{
    QList<QStringList> rows;
    const QStringList captions = uploadTable.value(0);
    for (int c = 4; c < captions.size(); ++c) {
        const QString caption = captions.at(c).trimmed();
        const QString name = fetchSessionName(caption, sessionInfoTable).trimmed();
        const double points = tableNumber(fetchSessionPointsPossible(caption, sessionInfoTable));
        for (const auto &record : qAsConst(gradeObjectsByName)) {
            if (!sameName(record.value(QStringLiteral("name")), name))
                continue;
            // Conflict means the LMS item is worth more than the session: 20.00 against 10 gives a
            // row. An item worth 5 is none, as syncGradeObjects raises it to 10 later.
            if (tableNumber(record.value(QStringLiteral("points_possible"))) <= points)
                break;
            rows << QStringList{QStringLiteral("1"),
                                pointsPossibleLessText,
                                QStringLiteral("Possible Points in LMS:") +
                                    record.value(QStringLiteral("points_possible")) +
                                    QStringLiteral(", Possible points uploaded: ") + fixed2(points),
                                name,
                                QString(),
                                QString()};
        }
    }
    return rows;
}

bool D2LIntegrator::getAllSubmissions()
{
    for (auto it = uploadTable.constBegin(); it != uploadTable.constEnd(); ++it) {
        if (!isCountingRow(it.key()))
            continue;
        // A student without a D2L id gets nothing sent; nothing to read.
        const QString student = studentKeyOf(it.key());
        if (student.isEmpty())
            continue;
        QString path = studentValuesPath;
        path.replace(QStringLiteral(":courseid:"), segment(uploadCourseId));
        path.replace(QStringLiteral(":studentid:"), segment(student));
        double version = 0;
        const Pages pages = getPages(
            buildSignedUrl(QStringLiteral("GET"), path, d2lUserId, d2lUserKey, version), SkipEmptyArrays);
        if (failedRead(pages))
            return false;
        formatSubmissions(pages.texts, student);
    }
    return true;
}

void D2LIntegrator::formatSubmissions(const QStringList &pages, const QString &studentKey)
{
    for (const QString &page : pages) {
        const QJsonValue values = parsedObject(QStringLiteral("{\"Submission\":") + page + QLatin1Char('}'))
                                      .value(QStringLiteral("Submission"));
        for (const QJsonValue &value : values.toArray()) {
            const QJsonObject grade = value.toObject();
            // Filed by grade object first and student second, the order in which
            // checkExistingScores looks them up. A grade without points counts as 0.
            existingGradeValues[grade.value(QStringLiteral("GradeObjectIdentifier")).toVariant().toString()]
                               [studentKey] = grade.value(QStringLiteral("PointsNumerator")).toDouble();
        }
    }
}

QList<QStringList> D2LIntegrator::checkExistingScores()
{
    QList<QStringList> rows;
    if (gradeObjectsByName.isEmpty() || uploadTable.isEmpty())
        return rows;
    const QStringList captions = uploadTable.value(0);
    for (int c = 4; c < captions.size(); ++c) {
        const QString name = fetchSessionName(captions.at(c), sessionInfoTable).trimmed();
        const QString id = gradeObjectsByName.value(name).value(QStringLiteral("id"));
        if (id.trimmed().isEmpty() || !existingGradeValues.contains(id))
            continue;
        for (auto it = uploadTable.constBegin(); it != uploadTable.constEnd(); ++it) {
            if (it.key() < 1)
                continue;
            const QString student = studentKeyOf(it.key());
            const QString score = it.value().value(c).trimmed();
            // No value in the LMS counts as 0 and so raises no conflict. A score of 7.50 against 9
            // in the LMS gives a row, while equal scores pass.
            const double lmsPoints = existingGradeValues.value(id).value(student, 0);
            if (tableNumber(score) < lmsPoints)
                rows << QStringList{QStringLiteral("1"),
                                    scoreLessText,
                                    QStringLiteral("LMS Score: ") + shortest(lmsPoints),
                                    name,
                                    student,
                                    QStringLiteral("Ballotix score: ") + score};
        }
    }
    return rows;
}

void D2LIntegrator::syncGradeObjects()
{
    // Mode 2 makes requestFinished treat the answers as grade objects. Columns that already fit
    // are settled within this loop; the first that needs a create or update sends it and returns.
    // The answer moves columnIndex on and calls this method again, so one request is under way at
    // a time.
    requestMode = 2;
    const QStringList captions = uploadTable.value(0);
    do {
        emit on_CustomMessage(syncMessageHeader, QString::number(columnIndex) + QStringLiteral(" Of ") +
                                                     QString::number(gradeObjectsByName.size()));
        const QString caption = captions.value(columnIndex);
        const QString name = fetchSessionName(caption, sessionInfoTable);
        const double points = tableNumber(fetchSessionPointsPossible(caption.trimmed(), sessionInfoTable));
        // Points into gradeObjectsByName, which does not change within the loop. qAsConst keeps
        // the map from copying itself, so the address stays that of the stored record.
        const QHash<QString, QString> *found = nullptr;
        for (const auto &record : qAsConst(gradeObjectsByName)) {
            if (sameName(record.value(QStringLiteral("name")), name)) {
                found = &record;
                break;
            }
        }
        if (!found) {
            createGradeObject(name.trimmed(), uploadCourseId, fixed2(points));
            return;
        }
        // An item worth too little is raised before scores are sent. An item worth more has
        // already stopped the upload in checkPointsPossible.
        if (tableNumber(found->value(QStringLiteral("points_possible"))) < points) {
            updateGradeObject(name.trimmed(), fixed2(points), found->value(QStringLiteral("id")).trimmed());
            return;
        }
        gradeObjectNamesById.insert(found->value(QStringLiteral("id")).trimmed(),
                                    found->value(QStringLiteral("name")).trimmed());
        ++columnIndex;
    } while (columnIndex < captions.size());
    startGradeValues();
}

void D2LIntegrator::startGradeValues()
{
    // All columns are settled, so the ids are known and the value list can be built. The empty
    // report at the end does not mean the upload is finished: the values go out with the following
    // uploadGrades calls.
    requestMode = 1;
    buildGradeValueRows();
    if (gradeValueRows.isEmpty()) {
        if (!reportHeldBack())
            emit on_noScoresToUpload();
        return;
    }
    rowIndex = 0;
    emit on_completedGradesUpload({});
}

void D2LIntegrator::createGradeObject(const QString &name, const QString &courseId, const QString &points)
{
    QString path = gradesPath;
    path.replace(QStringLiteral(":courseid:"), segment(courseId));
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("POST"), path, d2lUserId, d2lUserKey, version);
    // Sent through the member and not a local object, since the answer comes after this method has
    // returned.
    communication.post(url, {}, HttpCommunication::jsonContentType, this,
                       gradeObjectBody(name, points).trimmed());
}

void D2LIntegrator::updateGradeObject(const QString &name, const QString &points,
                                      const QString &gradeObjectId)
{
    QString path = gradesPath;
    path.replace(QStringLiteral(":courseid:"), segment(uploadCourseId));
    // gradesPath ends in a slash, so the id follows directly. The body is the full description,
    // the same as for creating.
    path += segment(gradeObjectId);
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("PUT"), path, d2lUserId, d2lUserKey, version);
    communication.put(url, QString(), {}, HttpCommunication::jsonContentType, this,
                      gradeObjectBody(name, points).trimmed());
}

void D2LIntegrator::buildGradeValueRows()
{
    gradeValueRows.clear();
    clearHeldBack();
    progressValue = 0;
    const QStringList captions = uploadTable.value(0);
    for (auto it = uploadTable.constBegin(); it != uploadTable.constEnd(); ++it) {
        if (!isCountingRow(it.key()))
            continue;
        for (int c = 4; c < captions.size(); ++c) {
            const QString name = fetchSessionName(captions.at(c), sessionInfoTable);
            QString id;
            // Matches by name without regard to case, as syncGradeObjects did. A session without a
            // known id is left out.
            for (auto g = gradeObjectNamesById.constBegin(); g != gradeObjectNamesById.constEnd(); ++g) {
                if (sameName(g.value(), name)) {
                    id = g.key().trimmed();
                    break;
                }
            }
            if (id.isEmpty())
                continue;
            const QString cell = it.value().value(c);
            QString score;
            // A cell that does not count is skipped unless the set-up wants unavailable scores as
            // 0. An "NV" that does count is passed on as text and becomes 0 in uploadGradeValue.
            if (cellCounts(cell))
                score = cell;
            else if (config.UploadUnAvailableScoresAsZero)
                score = QStringLiteral("0");
            else
                continue;
            const QString student = studentKeyOf(it.key());
            // Without an id there is no address to send to, so the score is noted for the closing
            // report and not lost silently.
            if (student.isEmpty())
                holdBack(name.trimmed(), it.value().value(2).trimmed(), score);
            else
                gradeValueRows << QStringList{id, student, score};
        }
    }
    // With no values the step is 0, which avoids a division by zero and makes uploadGrades count
    // rows one by one.
    progressStep = gradeValueRows.isEmpty() ? 0 : double(uploadTable.size()) / gradeValueRows.size();
}

void D2LIntegrator::uploadGradeValue(const QString &gradeObjectId, const QString &studentKey,
                                     const QString &score)
{
    QString path = gradeValuePath;
    path.replace(QStringLiteral(":courseid:"), segment(uploadCourseId));
    path.replace(QStringLiteral(":assignmentid:"), segment(gradeObjectId));
    path.replace(QStringLiteral(":studentid:"), segment(studentKey));
    double version = 0;
    const QString url = buildSignedUrl(QStringLiteral("PUT"), path, d2lUserId, d2lUserKey, version);
    // The table's "7.50" goes out as 7.5, with a point whatever the locale, as JSON requires.
    const QString body =
        QStringLiteral("{\"GradeObjectType\": 1,\"PointsNumerator\": %1}").arg(shortest(tableNumber(score)));
    communication.put(url, token, {}, HttpCommunication::jsonContentType, this, body);
}

void D2LIntegrator::requestFinished(QString body)
{
    if (requestMode != 1 && requestMode != 2)
        return;
    const QString text = body.trimmed();
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    // Empty answers, "OK" and valid JSON pass. Anything else, such as an HTML error page, ends the
    // upload: uploadEnded makes the next uploadGrades call close it.
    if (!text.isEmpty() && text.toUpper() != QLatin1String("OK") && error.error != QJsonParseError::NoError) {
        BXWARNING << "D2L grade upload: the LMS answered with no JSON; the upload ends";
        uploadEnded = true;
        emit on_completedGradesUpload({QStringList{QStringLiteral("1"), serverErrorPrefix + body, QString(),
                                                   QString(), QString(), QString()}});
        return;
    }
    if (requestMode == 1) {
        // After the last value, the students without a D2L id.
        emit on_completedGradesUpload(rowIndex >= gradeValueRows.size() ? unsentRows : QList<QStringList>());
        return;
    }
    // The answer is recorded before the column moves on, so the new object's id is there when
    // startGradeValues builds its rows.
    processGradeObjects(QStringLiteral("{\"Assignments\":") + body + QLatin1Char('}'));
    ++columnIndex;
    if (columnIndex < uploadTable.value(0).size())
        syncGradeObjects();
    else
        startGradeValues();
}

void D2LIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message)
{
    if (requestMode != 1 && requestMode != 2)
        return;
    // Qt puts the request address in front of this phrase, and that address carries the ids and
    // signatures. Cutting there leaves, for example, "server replied: Not Found"; a message
    // without the phrase is passed on whole.
    const int at = message.indexOf(QLatin1String("server replied"));
    emit on_errReturnedGradesUpload(errorCode, at < 0 ? message : message.mid(at));
}
