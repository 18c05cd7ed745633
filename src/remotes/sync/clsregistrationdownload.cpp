/*
 * Looks up who has registered a remote ID, leaves the matches in parallel lists and emits
 * downloadRegistrationDone() with 0 or -1. The length of the ID picks the way: 36 characters
 * search the cloud roster, 12 ask the web clicker registrations, 1 to 8 send a web request. Its
 * reply arrives in downloadFinished(), which retries, follows or parses it. A cloud lookup without
 * a roster requests one first and starts over when it arrives. A result of 0 does not mean that an
 * entry was found: the lists may be empty.
 */
#include "remotes/sync/clsregistrationdownload.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "remotes/sync/iregistrationservices.h"
#include "sessions/clssession.h"

#include <QDate>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTime>
#include <QUrlQuery>

namespace {

// The date and time that end every error-log line of the lookup.
QString stamp()
{
    return QDate::currentDate().toString() + QLatin1Char(' ') +
           QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// QString::arg() replaces numbered markers only, so %D and %T come through it untouched and are
// filled in here, after the other values.
QString withStamp(QString text)
{
    // The last two placeholders of each line are the date and the time.
    return text.replace(QStringLiteral("at %D %T"), QStringLiteral("at ") + stamp());
}

// Puts a zero before a 7-character ID, so that 1A2B3C4 becomes 01A2B3C4 and can match an
// 8-character query; other lengths stay as they are.
QString padSeven(QString id)
{
    return id.size() == 7 ? QLatin1Char('0') + id : id;
}

// IDs stay out of the logs: only their length, which tells the kind.
QString idForLog(const QString &id)
{
    return QStringLiteral("<%1 characters>").arg(id.size());
}

bool sameId(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ClsRegistrationDownload::ClsRegistrationDownload(IWebClickerRegistrations *zuManager,
                                                 ICloudRosterSource *controller, BallotixSettings *settings,
                                                 BallotixVariables *variables, QObject *parent)
    : QObject(parent), zuManager(zuManager), controller(controller), settings(settings), variables(variables),
      network(new QNetworkAccessManager(this))
{
    m_connectToURL = settings->getWebCode();
    writeErrorLog(
        QtDebugMsg,
        withStamp(QStringLiteral("ClsRegistrationDownload::ClsRegistrationDownload(): m_connectToURL=%1, "
                                 "SSLConfig=%2 at %D %T")
                      .arg(loggableUrl(QUrl(m_connectToURL.trimmed(), QUrl::TolerantMode)),
                           QStringLiteral("default"))));
    buildUrlPrefix();
    // The manager reports the end of each of its requests here, which is why downloadFinished()
    // has to compare the reply with m_reply.
    connect(network, &QNetworkAccessManager::finished, this, &ClsRegistrationDownload::downloadFinished);

    m_hideBlockedStudents = !clsGlobalSettingsXml::getShowBlockedStudent();
    if (QObject *request = controller ? controller->getNimbProtocolObject() : nullptr) {
        // Both slots hear the same signal, and m_syncFromGradebook decides which of them acts on
        // it. The source is known only as a QObject, so the names are matched at run time: a
        // renamed signal or slot still compiles but no longer connects.
        connect(request, SIGNAL(on_courseRosterReceived(QString, ErrResp)), this,
                SLOT(courseRosterReceived(QString, ErrResp)));
        connect(request, SIGNAL(on_courseRosterReceived(QString, ErrResp)), this,
                SLOT(courseRosterReceivedForLMS(QString, ErrResp)));
    }
}

ClsRegistrationDownload::~ClsRegistrationDownload() = default;

QString ClsRegistrationDownload::loggableUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Decides both where to ask and how the answer is read: a web code from the settings is taken as
// the URL and answers in text, otherwise the registration host is asked and answers in JSON. It
// runs again at the start of each lookup, so changed settings take effect without a new object.
void ClsRegistrationDownload::buildUrlPrefix()
{
    const QString webCode = settings->getWebCode();
    if (!webCode.trimmed().isEmpty()) {
        m_useLookupService = false;
        m_connectToURL = webCode;
        if (m_connectToURL.startsWith(QLatin1String("SQL"), Qt::CaseInsensitive))
            m_connectToURL.remove(0, 3);
        return;
    }
    m_useLookupService = true;
    QString host = clsGlobalSettingsXml::getRegistrationHost();
    if (host.isEmpty())
        host = clsGlobalSettingsXml::defaultRegistrationHost();
    const QString scheme = clsGlobalSettingsXml::getRegistrationSecure() ? QStringLiteral("https://")
                                                                         : QStringLiteral("http://");
    // The prefix ends in an item without a value, which buildRequestUrl() fills with the ID.
    m_connectToURL = scheme + host + QStringLiteral("/registration/lookup?remoteId=");
}

QUrl ClsRegistrationDownload::buildRequestUrl(const QString &id) const
{
    // The ID goes in as a query item of its own, percent-encoded, so that no
    // character of it can change the path or add items.
    QUrl url(m_connectToURL.trimmed(), QUrl::TolerantMode);
    QUrlQuery query(url);
    auto items = query.queryItems(QUrl::FullyEncoded);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id));
    // A last item with an empty value is the slot for the ID: "?remoteId=" becomes
    // "?remoteId=01A2B3C4". Without such a slot an item is added, so "?course=5" becomes
    // "?course=5&remoteId=01A2B3C4".
    if (!items.isEmpty() && items.last().second.isEmpty())
        items.last().second = encoded;
    else
        items << qMakePair(QStringLiteral("remoteId"), encoded);
    // The ID is already percent-encoded and the other items were read fully encoded, so nothing
    // here is encoded a second time.
    query.setQueryItems(items);
    url.setQuery(query);
    return url;
}

bool ClsRegistrationDownload::isAllowedUrl(const QUrl &url)
{
    // A relative or broken web code has no host and is refused here.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain HTTP only to this machine.
    const QString host = url.host();
    // This covers localhost, 127.x.x.x and ::1. Another host name does not parse as an address,
    // and the null address that results is not loopback.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// The first four lists run in parallel: index i in each belongs to the same registration, so they
// must be cleared and filled together. Only the cloud search fills m_prefixedIds.
void ClsRegistrationDownload::clearLists()
{
    m_clickerIds.clear();
    m_studentIds.clear();
    m_lastNames.clear();
    m_firstNames.clear();
    m_prefixedIds.clear();
}

// Ends a lookup. The callers return straight after it, so a slot that starts the next lookup from
// within the signal finds no leftover step that would disturb it.
void ClsRegistrationDownload::finish(int result)
{
    BXDEBUG << "registration lookup done:" << result << "entries:" << m_clickerIds.size();
    emit downloadRegistrationDone(result);
}

void ClsRegistrationDownload::downloadRegistration(QString id)
{
    buildUrlPrefix();
    BXDEBUG << "registration lookup of" << idForLog(id);
    clearLists();
    // The length is taken without '#', so "#01A2B3C4" counts as 8 characters.
    QString queryID = id.remove(QLatin1Char('#'));
    m_redirectCount = 0;
    m_errorRetries = 0;

    const int length = queryID.size();
    if (length == 36) {
        lookUpCloudId(queryID);
        return;
    }
    if (length == 12) {
        lookUpWebClickerId(queryID);
        return;
    }
    if (length < 1 || length > 8) {
        // No kind of ID has this length: the lookup fails at once rather
        // than leaving its owner waiting for ever.
        writeErrorLog(
            QtWarningMsg,
            withStamp(QStringLiteral("ClsRegistrationDownload::downloadRegistration(): error=%1, length=%2 "
                                     "at %D %T")
                          .arg(QStringLiteral("Unsupported ID length"))
                          .arg(length)));
        finish(-1);
        return;
    }
    queryID = clsSession::formatClickerId(queryID).remove(QLatin1Char('#'));
    // Replies are matched against this form of the ID, so it has to be set before the request goes
    // out. Any '#' the formatting leaves in was removed above, as it would spoil that match.
    m_queryID = queryID;
    const QUrl url = buildRequestUrl(queryID.trimmed());
    BXDEBUG << "registration lookup request" << loggableUrl(url);
    if (!isAllowedUrl(url)) {
        writeErrorLog(
            QtWarningMsg,
            withStamp(QStringLiteral("ClsRegistrationDownload::downloadRegistration(): error=%1, "
                                     "requestUrl=%2 at %D %T")
                          .arg(QStringLiteral("Refused lookup URL (HTTPS only, HTTP to this machine only)"),
                               loggableUrl(url))));
        finish(-1);
        return;
    }
    sendRequest(url);
}

// Runs to its end within the call: up to four attempts directly after one another, each failure
// logged, then -1. With Nimb enabled nothing is asked and the lookup ends with 0 and empty lists.
// A null manager fails all four attempts.
void ClsRegistrationDownload::lookUpWebClickerId(const QString &queryId)
{
    if (clsGlobalSettingsXml::getNimbEnabled()) {
        finish(0);
        return;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        clearLists();
        QString studentId, lastName, firstName, middleName;
        if (zuManager &&
            zuManager->getRegisteredForWebClickerId(queryId, studentId, lastName, firstName, middleName)) {
            addEntry(queryId, studentId, lastName, firstName);
            finish(0);
            return;
        }
        writeErrorLog(QtWarningMsg,
                      withStamp(QStringLiteral("ClsRegistrationDownload::downloadRegistration(): error=%1, "
                                               "queryID=%2 at %D %T")
                                    .arg(QStringLiteral("Zu ID registration error"), idForLog(queryId))));
    }
    finish(-1);
}

void ClsRegistrationDownload::sendRequest(QUrl url)
{
    // Kept for the retries, for the log lines and as the base against which a follow-up address is
    // resolved.
    m_requestUrl = url;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", (QStringLiteral("ballotix ") + variables->versionFull).toLocal8Bit());
    // Qt follows HTTP redirects by itself under this policy, which refuses to go from HTTPS to
    // HTTP. Follow-ups announced in the body of a text reply are handled apart, in
    // processTextResponse().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    if (sslConfiguration)
        request.setSslConfiguration(*sslConfiguration);
    request.setTransferTimeout(transferTimeout);
    // Replacing m_reply makes an earlier request that is still running a superseded one: its end
    // is ignored in downloadFinished().
    m_reply = network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &ClsRegistrationDownload::downloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &ClsRegistrationDownload::error);
    connect(m_reply, &QNetworkReply::sslErrors, this, &ClsRegistrationDownload::sslErrors);
}

void ClsRegistrationDownload::abortDownload()
{
    // A cloud lookup waiting for the roster is forgotten as well.
    rosterRequested = false;
    if (!m_reply)
        return;
    BXDEBUG << "Abort download, reply exists";
    QNetworkReply *reply = m_reply;
    // Cleared before abort(), because abort() emits finished() at once: downloadFinished() then
    // sees a foreign reply and neither retries nor reports a result. An aborted lookup therefore
    // sends no downloadRegistrationDone(). The second deleteLater() on the same reply does no
    // harm, as Qt deletes the object once.
    m_reply = nullptr;
    reply->abort();
    reply->deleteLater();
}

void ClsRegistrationDownload::downloadProgress(qlonglong, qlonglong) {}

// Only logs. The finished() signal follows an error, and downloadFinished() decides there whether
// to try again.
void ClsRegistrationDownload::error(QNetworkReply::NetworkError networkError)
{
    BXDEBUG << "error in download:" << networkError;
    writeErrorLog(
        QtWarningMsg,
        withStamp(QStringLiteral("ClsRegistrationDownload::error(): error=%1, requestUrl=%2 at %D %T")
                      .arg(int(networkError))
                      .arg(loggableUrl(m_requestUrl))));
}

void ClsRegistrationDownload::sslErrors(const QList<QSslError> &errors)
{
    // Never accepted: the request fails like any other network error.
    for (const QSslError &e : errors) {
        BXDEBUG << "certificate error:" << e.errorString();
        writeErrorLog(
            QtWarningMsg,
            withStamp(QStringLiteral("ClsRegistrationDownload::ignoreSslErrors(): error=%1, requestUrl=%2 "
                                     "at %D %T")
                          .arg(e.errorString(), loggableUrl(m_requestUrl))));
    }
}

void ClsRegistrationDownload::downloadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Replies of aborted or superseded requests end nothing.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // HTTP error statuses such as 404 count as errors in Qt as well, so they take the same way as
    // a lost connection.
    if (reply->error() != QNetworkReply::NoError) {
        writeErrorLog(
            QtWarningMsg,
            withStamp(QStringLiteral("ClsRegistrationDownload::downloadFinised(): error=%1, requestUrl=%2, "
                                     "status=%3 at %D %T")
                          .arg(reply->errorString(), loggableUrl(m_requestUrl), QString::number(status))));
        // Our own abort only comes from the transfer time-out here.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            finish(-1);
            return;
        }
        // The same URL is sent again without a pause. With a limit of n, a URL that keeps failing
        // is requested n + 1 times before the lookup ends with -1.
        if (m_errorRetries < maximumErrorRetries) {
            ++m_errorRetries;
            sendRequest(m_requestUrl);
            return;
        }
        finish(-1);
        return;
    }

    // A good reply gives a follow-up request its full number of retries again.
    m_errorRetries = 0;
    const QByteArray bytes = reply->readAll();
    const QString body = QString::fromUtf8(bytes);
    clearLists();
    BXDEBUG << "registration reply" << loggableUrl(reply->url()) << "status" << status << "body length"
            << bytes.size();
    if (m_useLookupService) {
        processJsonResponse(body);
        finish(0);
        return;
    }
    processTextResponse(body, reply);
}

void ClsRegistrationDownload::addEntry(const QString &id, const QString &studentId, const QString &lastName,
                                       const QString &firstName)
{
    m_clickerIds << id;
    m_studentIds << studentId;
    m_lastNames << lastName;
    m_firstNames << firstName;
}

void ClsRegistrationDownload::processJsonResponse(const QString &body)
{
    // A body that is no JSON array gives an empty array here, so the lookup ends with 0 and no
    // entries instead of failing.
    const QJsonArray array = QJsonDocument::fromJson(body.toUtf8()).array();
    BXDEBUG << "registration reply entries:" << array.size();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        const QString id = padSeven(object.value(QLatin1String("clickerId")).toString());
        m_redirectCount = 0;
        if (!sameId(id, m_queryID)) {
            // A registration of another remote is no answer to this lookup.
            BXDEBUG << withStamp(
                QStringLiteral("ClsRegistrationDownload::downloadRegistration(): error=%1, "
                               "m_queryID=%2, clickerID=%3 at %D %T")
                    .arg(QStringLiteral("Clicker ID registration error"), idForLog(m_queryID), idForLog(id)));
            continue;
        }
        addEntry(id, object.value(QLatin1String("studentId")).toString(),
                 object.value(QLatin1String("lastName")).toString(),
                 object.value(QLatin1String("firstName")).toString());
    }
}

// Tells three kinds of text reply apart, in this order: data lines with an HTML page behind them,
// a page containing "href" that points to another address, and plain data lines. The order
// matters, since a page with a doctype may contain links as well.
void ClsRegistrationDownload::processTextResponse(const QString &body, QNetworkReply *reply)
{
    const int doctype = body.indexOf(QLatin1String("!DOCTYPE"));
    if (doctype >= 1) {
        // The index points at the '!', so going back two drops the '<' and the character before
        // it. With 40 characters of data, "\r\n" and "<!DOCTYPE", the index is 43: 41 characters
        // are kept, and trimming removes the "\r". A page without data in front leaves one empty
        // line, which processLines() skips.
        const QString data = body.left(qMax(0, doctype - 2)).trimmed();
        processLines(data.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts), true, body.toUtf8().size());
        finish(0);
        return;
    }
    if (body.indexOf(QLatin1String("href")) >= 1) {
        const QString address = QString::fromUtf8(reply->rawHeader("Address")).trimmed();
        const QString location = QString::fromUtf8(reply->rawHeader("Location")).trimmed();
        // The two headers are joined and resolved against the current URL, so a bare path such as
        // "/next" stays on the same host. If both are missing, the target is the current URL
        // again, and the count below ends the repetition.
        const QUrl target = m_requestUrl.resolved(QUrl(address + location, QUrl::TolerantMode));
        ++m_redirectCount;
        BXDEBUG << "registration follow-up" << loggableUrl(target);
        // A follow-up stays on the same host and never drops from HTTPS.
        const bool downgrade =
            m_requestUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
        if (downgrade || target.host().compare(m_requestUrl.host(), Qt::CaseInsensitive) != 0 ||
            !isAllowedUrl(target)) {
            writeErrorLog(
                QtWarningMsg,
                withStamp(QStringLiteral("ClsRegistrationDownload::downloadFinised() href: error=%1, "
                                         "newRequestUrl=%2, requestUrl=%3 at %D %T")
                              .arg(QStringLiteral("Refused follow-up"), loggableUrl(target),
                                   loggableUrl(m_requestUrl))));
            finish(-1);
            return;
        }
        // The count was raised before this test, so a limit of n allows n - 1 follow-ups, and the
        // n-th reply of this kind ends the lookup with -1.
        if (m_redirectCount < maximumHrefReplies) {
            sendRequest(target);
            return;
        }
        writeErrorLog(
            QtDebugMsg,
            withStamp(QStringLiteral("ClsRegistrationDownload::downloadFinised() href: response length=%1, "
                                     "requestUrl=%2 at %D %T")
                          .arg(body.toUtf8().size())
                          .arg(loggableUrl(reply->url()))));
        finish(-1);
        return;
    }
    // When "\r\n\n" occurs it has to be the separator, because splitting at "\r\n" would leave a
    // line feed at the start of each following line.
    const QString separator =
        body.contains(QLatin1String("\r\n\n")) ? QStringLiteral("\r\n\n") : QStringLiteral("\r\n");
    processLines(body.split(separator, Qt::KeepEmptyParts), false, body.toUtf8().size());
    finish(0);
}

// Reads tab-separated lines: field 1 is the ID, 2 the first name, 3 the last name and 4, if
// present, the student ID; field 0 is not used. For 01A2B3C4, the line "x, 1A2B3C4, First, Last,
// s01" (tabs for commas) gives an entry with the ID padded to 01A2B3C4 and the student ID s01.
void ClsRegistrationDownload::processLines(const QStringList &lines, bool beforeDoctype, int bodyLength)
{
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        m_redirectCount = 0;
        // Empty parts are kept by the split, so a separator at the end of the body yields a last
        // line with one field, which is logged and skipped here.
        if (fields.size() < 4) {
            writeErrorLog(
                QtDebugMsg,
                withStamp((beforeDoctype
                               ? QStringLiteral("ClsRegistrationDownload::downloadFinised() !DOCTYPE: "
                                                "response length=%1, requestUrl=%2 at %D %T")
                               : QStringLiteral("ClsRegistrationDownload::downloadFinised(): response "
                                                "length=%1, requestUrl=%2 at %D %T"))
                              .arg(bodyLength)
                              .arg(loggableUrl(m_requestUrl))));
            continue;
        }
        const QString id = padSeven(fields.at(1));
        if (!sameId(id, m_queryID)) {
            writeErrorLog(
                QtWarningMsg,
                withStamp(QStringLiteral("ClsRegistrationDownload::downloadRegistration(): error=%1, "
                                         "m_queryID=%2, clickerID=%3 at %D %T")
                              .arg(QStringLiteral("Clicker ID registration error"), idForLog(m_queryID),
                                   idForLog(id))));
            continue;
        }
        addEntry(id, fields.size() > 4 ? fields.at(4) : QString(), fields.at(3), fields.at(2));
    }
}

// Cloud IDs: the roster of the course's cloud course, asked once per run.

void ClsRegistrationDownload::lookUpCloudId(const QString &queryId)
{
    // With the mobile tab off the lookup ends with 0 and empty lists, and no roster is requested.
    if (!settings->getMobileTab()) {
        finish(0);
        return;
    }
    if (m_rosterUnavailable) {
        // The roster could not be had this run: not looked up is no "not found".
        finish(-1);
        return;
    }
    m_queryID = queryId;
    // An empty roster means "not fetched yet". The lookup then stays open without a result until
    // processReturnData() gets the reply and starts it again.
    if (m_nimbRoster.isEmpty()) {
        if (!controller || !controller->getNimbProtocolObject()) {
            finish(0);
            return;
        }
        getEnrollmentsForClass();
        return;
    }
    checkForNimbStudent(m_queryID);
    finish(0);
}

// Forgets the roster and a failed attempt to get it, so that the next cloud lookup asks again. The
// entries of the last lookup stay.
void ClsRegistrationDownload::clearRegistrations()
{
    m_nimbRoster.clear();
    m_rosterUnavailable = false;
}

void ClsRegistrationDownload::getEnrollmentsForClass()
{
    m_rosterUnavailable = false;
    m_nimbRoster.clear();
    // Set before the call, so that a reply signalled while the call is still running already
    // counts as asked for.
    rosterRequested = true;
    BXDEBUG << "cloud roster request for course" << settings->getCourseId();
    QStringList details;
    ErrResp err;
    controller->askOneNimbCourseRoster(details, true, err);
}

// This slot and the next share one signal and test the flag in opposite ways, so a reply is
// processed once per downloader, not twice.
void ClsRegistrationDownload::courseRosterReceived(QString json, ErrResp eResp)
{
    if (m_syncFromGradebook)
        processReturnData(json, eResp);
}

void ClsRegistrationDownload::courseRosterReceivedForLMS(QString json, ErrResp eResp)
{
    if (!m_syncFromGradebook)
        processReturnData(json, eResp);
}

void ClsRegistrationDownload::processReturnData(QString json, ErrResp eResp)
{
    // Every downloader hears every roster reply; only the one that asked
    // completes a lookup with it.
    if (!rosterRequested) {
        BXDEBUG << "cloud roster reply not asked for by this downloader";
        return;
    }
    rosterRequested = false;
    // Assumed until the reply proves good. After an error the flag stays set, so the restarted
    // lookup below ends with -1 instead of requesting the roster again and again.
    m_rosterUnavailable = true;
    BXDEBUG << "cloud roster reply for course" << settings->getCourseId();
    if (eResp.bErr) {
        m_nimbRoster.clear();
    } else {
        m_rosterUnavailable = false;
        const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
        const bool empty = array.isEmpty();
        for (const QJsonValue &value : array) {
            const QJsonObject o = value.toObject();
            auto text = [&o](const char *name) { return o.value(QLatin1String(name)).toString().trimmed(); };
            QStringList details;
            // A hidden blocked student keeps an entry with an empty list: checkForNimbStudent()
            // takes it as not found, while the roster still counts as fetched.
            if (!(m_hideBlockedStudents && o.value(QLatin1String("blockedUser")).toBool(false))) {
                const QString studentId = text("studentId");
                details << text("firstName") << text("lastName")
                        << (studentId.isEmpty() ? text("email") : studentId);
            }
            m_nimbRoster.insert(text("id").toUpper(), details);
        }
        // An empty roster would look like one never fetched, and the restarted lookup would
        // request it endlessly. The placeholder prevents that; its three empty strings make the
        // queried ID come out as an entry with blank names and student ID.
        if (empty && m_nimbRoster.isEmpty())
            m_nimbRoster.insert(m_queryID.toUpper(), QStringList{QString(), QString(), QString()});
        BXDEBUG << "cloud roster students:" << array.size();
    }
    if (!m_queryID.isEmpty())
        downloadRegistration(m_queryID);
}

void ClsRegistrationDownload::checkForNimbStudent(QString id)
{
    clearLists();
    id = id.toUpper();
    BXDEBUG << "cloud roster search" << idForLog(id);
    auto it = m_nimbRoster.constFind(id);
    if (it == m_nimbRoster.constEnd())
        it = m_nimbRoster.constFind(id.toLower());
    // Unknown and hidden blocked students both leave the lists empty; the caller ends with 0
    // either way.
    if (it == m_nimbRoster.constEnd() || it->isEmpty())
        return;
    // The details were stored as first name, last name, student ID, hence the indexes 2, 1 and 0
    // here. The entry's ID is in upper case, while the prefixed one keeps the spelling of the
    // query.
    m_clickerIds << id.trimmed();
    m_studentIds << it->value(2).trimmed();
    m_lastNames << it->value(1).trimmed();
    m_firstNames << it->value(0).trimmed();
    m_prefixedIds << QLatin1Char('#') + m_queryID;
}

// Its own meta-object code here, not in the library's shared moc object:
// a program that never downloads registrations then links none of it, nor
// the network library.
#include "moc_clsregistrationdownload.cpp"
