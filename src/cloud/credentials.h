#pragma once

#include "engine/qt/errresp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

class AsynchHttpRequest;
class IProtocolNimbClicker;

// The instructor's cloud account: names, e-mail, and the user id and secret
// key that sign every later request. It sends the account requests: creation,
// log-in, and the discipline and primary-role lists (each loaded once).
class Credentials : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString firstName READ getFirstName WRITE setFirstName)
    Q_PROPERTY(QString lastName READ getLastName WRITE setLastName)
    Q_PROPERTY(QString email READ getEmail WRITE setEmail)
    Q_PROPERTY(QUuid userId READ getUserId WRITE setUserId)
    Q_PROPERTY(QUuid secKey READ getSecKey WRITE setSecKey)
public:
    explicit Credentials(IProtocolNimbClicker *protocol, QObject *parent = nullptr);

    QString getFirstName() const { return firstName; }
    void setFirstName(const QString &value) { firstName = value; }
    QString getLastName() const { return lastName; }
    void setLastName(const QString &value) { lastName = value; }
    QString getEmail() const { return email; }
    void setEmail(const QString &value) { email = value; }
    QUuid getUserId() const { return userId; }
    void setUserId(const QUuid &value) { userId = value; }
    void setUserId(const QString &text) { userId = QUuid(text); }
    QUuid getSecKey() const { return secKey; }
    void setSecKey(const QUuid &value) { secKey = value; }

    // True when the reply object is an account: its "userid" and "seckey"
    // are both ids of the service's form (cloudIdOf). Nothing else signs in,
    // is stored or is kept.
    static bool isAccountReply(const QJsonObject &reply);
    // The same test of a reply's text (surrounding blanks allowed).
    static bool isAccountReply(const QString &reply);

    // Unsigned; the ids of a successful reply that is an account become the
    // account's (both or neither). The disciplines are loaded after a
    // success. Each returns the reply text.
    QString requestAccountCreation(const QUuid &institutionId, const QString &discipline,
                                   const QString &primaryRole, const QString &firstName,
                                   const QString &lastName, const QString &email, const QString &password,
                                   ErrResp &err);
    // A failed log-in is sent once more.
    QString requestLogin(const QString &email, const QString &password, ErrResp &err);
    // Sends nothing: the keep-alive timer causes no traffic.
    QString requestKeepConnectionAlive(const QString &email, const QString &password, ErrResp &err);
    // Cached after the first success; empty after a failure.
    QJsonArray requestCourseDisciplines(ErrResp &err);
    // The names in reply order; their ids are appended to roleIds.
    QJsonArray requestPrimaryRoles(QJsonArray &roleIds, ErrResp &err);

    AsynchHttpRequest *transport() const { return m_transport; }

private:
    void adoptAccount(const QString &reply, const ErrResp &err);

    QString firstName;
    QString lastName;
    QString email;
    QUuid userId;
    QUuid secKey;
    AsynchHttpRequest *m_transport;
    QJsonArray m_disciplines;
    QJsonArray m_primaryRoleIds;
    QJsonArray m_primaryRoleNames;
    IProtocolNimbClicker *m_protocol; // not owned
};
