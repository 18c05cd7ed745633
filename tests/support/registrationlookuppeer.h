#pragma once

// The registration lookup service on a loopback TLS server (test CA): each
// GET names one remote ID in its "remoteId" query item and is answered, as
// JSON, with the registrations the test listed for that ID (none when it
// listed none). Tests may put their own handler on `server`.

#include "support/loopbackhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

// One registration of a lookup reply: "student|first|last".
using Registrations = QStringList;
// The lookup service's registrations by remote ID.
using ReplyTable = QMap<QString, Registrations>;

inline QByteArray lookupReply(const QString &remoteId, const Registrations &registrations)
{
    QJsonArray array;
    for (const QString &r : registrations) {
        const QStringList f = r.split(QLatin1Char('|'));
        array.append(QJsonObject{{QStringLiteral("clickerId"), remoteId},
                                 {QStringLiteral("studentId"), f.value(0)},
                                 {QStringLiteral("firstName"), f.value(1)},
                                 {QStringLiteral("lastName"), f.value(2)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

inline QString queriedId(const LoopbackRequest &request)
{
    return QUrlQuery(QUrl(QString::fromLatin1(request.target)).query())
        .queryItemValue(QStringLiteral("remoteId"));
}

class RegistrationLookupPeer
{
public:
    bool start(const TestCertificateAuthority &ca)
    {
        server.setHandler([this](const LoopbackRequest &r) { return answer(r); });
        return server.startTls(ca.serverCertificate, ca.serverKey);
    }
    // The standard answer: the listed registrations of the asked ID.
    LoopbackAnswer answer(const LoopbackRequest &request) const
    {
        const QString id = queriedId(request);
        return LoopbackAnswer::ok(lookupReply(id, replies.value(id)), "application/json");
    }
    // The IDs asked, in order.
    QStringList requestedIds() const
    {
        QStringList ids;
        for (const LoopbackRequest &r : server.requests())
            ids << queriedId(r);
        return ids;
    }

    ReplyTable replies;
    LoopbackHttpServer server;
};
