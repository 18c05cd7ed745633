/*
 * Signs an instructor in or creates an account, and loads the discipline and primary-role lists.
 * Both account requests go out without an account, then pass through adoptAccount, which takes the
 * user id and secret key only as a pair. The disciplines are asked for after that, because their
 * request is given this object and the new ids must already be in it. Each list stays in its
 * members once loaded, so later calls send nothing while it holds entries.
 */
#include "cloud/credentials.h"

#include "cloud/asynchhttprequest.h"
#include "cloud/cloudid.h"
#include "cloud/serverpath.h"
#include "core/logs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QNetworkRequest requestTo(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

void logOutcome(const char *request, const ErrResp &err)
{
    BXDEBUG << "Credentials:" << request << "failed" << err.bErr << "status" << err.httpStatus << "error"
            << err.errCode << err.errStr;
}

} // namespace

// The transport is built from the parameter, not from m_protocol: m_transport is declared first in
// the class, so it is initialised while m_protocol is still unset.
Credentials::Credentials(IProtocolNimbClicker *protocol, QObject *parent)
    : QObject(parent), m_transport(new AsynchHttpRequest(protocol, this)), m_protocol(protocol)
{
}

bool Credentials::isAccountReply(const QJsonObject &reply)
{
    // A null id from either field fails the test, so a reply with a good "userid" but no usable
    // "seckey" is no account.
    return !cloudIdOf(reply.value(QStringLiteral("userid"))).isNull() &&
           !cloudIdOf(reply.value(QStringLiteral("seckey"))).isNull();
}

bool Credentials::isAccountReply(const QString &reply)
{
    // Text that does not parse, or whose top level is an array, becomes an empty object and so
    // gives false.
    return isAccountReply(QJsonDocument::fromJson(reply.trimmed().toUtf8()).object());
}

void Credentials::adoptAccount(const QString &reply, const ErrResp &err)
{
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    // A failed request, or a reply of another shape, leaves the account as it was.
    if (err.bErr || !isAccountReply(object)) {
        BXDEBUG << "Credentials: the reply holds no account";
        return;
    }
    userId = cloudIdOf(object.value(QStringLiteral("userid")));
    secKey = cloudIdOf(object.value(QStringLiteral("seckey")));
}

QString Credentials::requestAccountCreation(const QUuid &institutionId, const QString &discipline,
                                            const QString &primaryRole, const QString &first,
                                            const QString &last, const QString &mail, const QString &password,
                                            ErrResp &err)
{
    QJsonObject body{{QStringLiteral("firstName"), first},
                     {QStringLiteral("lastName"), last},
                     {QStringLiteral("email"), mail},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("institutionId"), institutionId.toString(QUuid::WithoutBraces)}};
    // An empty discipline or role is left out of the body altogether. institutionId has no such
    // test and goes into each body.
    if (!discipline.isEmpty())
        body.insert(QStringLiteral("discipline"), discipline);
    if (!primaryRole.isEmpty())
        body.insert(QStringLiteral("primaryRole"), primaryRole);

    QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV3() + QStringLiteral("/account/create/facilitator"));
    request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    BXDEBUG << "Credentials: account creation at" << request.url().toDisplayString(QUrl::RemoveQuery);
    const QString reply = m_transport->putRequest(request, nullptr, &body, err);
    logOutcome("account creation", err);
    adoptAccount(reply, err);
    if (!err.bErr) {
        // The list load gets its own ErrResp, so that its failure does not turn a successful
        // account creation into a failed one for the caller.
        ErrResp listErr;
        requestCourseDisciplines(listErr);
    }
    return reply;
}

QString Credentials::requestLogin(const QString &mail, const QString &password, ErrResp &err)
{
    QJsonObject body{{QStringLiteral("email"), mail}, {QStringLiteral("password"), password}};
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/account/login"));
    BXDEBUG << "Credentials: log-in at" << request.url().toDisplayString(QUrl::RemoveQuery);
    QString reply = m_transport->putRequest(request, nullptr, &body, err);
    // The test is bErr alone, whatever the status. The first reply is dropped and its error logged
    // here, before the same err goes into the second request.
    if (err.bErr) {
        logOutcome("log-in, sent once more", err);
        reply = m_transport->putRequest(request, nullptr, &body, err);
    }
    logOutcome("log-in", err);
    adoptAccount(reply, err);
    if (!err.bErr) {
        ErrResp listErr;
        requestCourseDisciplines(listErr);
    }
    return reply;
}

QString Credentials::requestKeepConnectionAlive(const QString &, const QString &, ErrResp &)
{
    return QString();
}

QJsonArray Credentials::requestCourseDisciplines(ErrResp &err)
{
    // A cached list returns with err untouched. An empty list counts as not loaded, so the next
    // call asks again.
    if (!m_disciplines.isEmpty())
        return m_disciplines;
    QJsonObject body;
    const QString reply = m_transport->getRequest(
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/course/disciplines")), this, &body, err);
    logOutcome("disciplines", err);
    const QJsonValue list =
        QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("disciplineList"));
    if (list.isArray())
        m_disciplines = list.toArray();
    return m_disciplines;
}

QJsonArray Credentials::requestPrimaryRoles(QJsonArray &roleIds, ErrResp &err)
{
    if (!m_primaryRoleNames.isEmpty()) {
        // The ids are appended and roleIds is not cleared first, so the caller should pass an
        // empty array if id i is to belong to name i.
        for (const QJsonValue &id : qAsConst(m_primaryRoleIds))
            roleIds.append(id);
        return m_primaryRoleNames;
    }
    QJsonObject body;
    const QString reply = m_transport->getRequest(
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/data/primaryRoles")), this, &body, err);
    logOutcome("primary roles", err);
    const QJsonValue list = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("list"));
    if (list.isArray()) {
        for (const QJsonValue &role : list.toArray()) {
            const QJsonObject entry = role.toObject();
            // toString gives empty text for a missing or non-text value, so an entry still adds
            // one id and one name: 3 entries give 3 of each, and the positions stay matched.
            m_primaryRoleIds.append(entry.value(QStringLiteral("id")).toString());
            m_primaryRoleNames.append(entry.value(QStringLiteral("name")).toString());
        }
        for (const QJsonValue &id : qAsConst(m_primaryRoleIds))
            roleIds.append(id);
    }
    return m_primaryRoleNames;
}
