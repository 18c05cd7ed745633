#pragma once

// The two services the registration download asks besides the lookup
// service, as the subsystems above it answer: the web-voting manager for
// 12-character IDs and the Controller's cloud roster for 36-character ones.
// List this header in the test's SOURCES (it declares a Qt class).

#include "engine/qt/errresp.h"
#include "remotes/sync/iregistrationservices.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// "global_config.xml"'s cloud section: the lookup service's host and scheme,
// whether the cloud service is on and whether blocked students show.
inline QByteArray registrationGlobalConfig(const QString &host, bool secure, bool nimbEnabled = false,
                                           bool showBlocked = true)
{
    return "<NIMB>\n<enabled>" + QByteArray(nimbEnabled ? "true" : "false") +
           "</enabled>\n<registrationSecure>" + (secure ? "true" : "false") +
           "</registrationSecure>\n<registrationHost>" + host.toUtf8() +
           "</registrationHost>\n<showBlockedStudent>" + (showBlocked ? "true" : "false") +
           "</showBlockedStudent>\n</NIMB>\n";
}

// The web-voting manager's side, answering at once from a table of
// student ID, last name, first name per ID; the first `failures` calls fail.
class WebClickers : public IWebClickerRegistrations
{
public:
    bool getRegisteredForWebClickerId(const QString &id, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName) override
    {
        ++calls;
        asked << id;
        if (onCall)
            onCall(id);
        if (calls <= failures || !known.contains(id))
            return false;
        studentId = known[id].value(0);
        lastName = known[id].value(1);
        firstName = known[id].value(2);
        middleName = QStringLiteral("unused");
        return true;
    }
    QMap<QString, QStringList> known;
    int failures = 0;
    int calls = 0;
    QStringList asked;
    std::function<void(const QString &)> onCall;
};

// The cloud client's request object, as its roster reply signal goes out.
class CloudRequest : public QObject, public ICloudRosterSource
{
    Q_OBJECT
public:
    QObject *getNimbProtocolObject() override { return present ? this : nullptr; }
    QString askOneNimbCourseRoster(QStringList &, bool, ErrResp &) override
    {
        ++asks;
        if (onAsk)
            onAsk();
        // The reply comes later, from the event loop, like the real one.
        QTimer::singleShot(0, this, [this] {
            ErrResp e;
            e.bErr = replyError;
            emit on_courseRosterReceived(replyJson, e);
        });
        return QString();
    }

    bool present = true;
    int asks = 0;
    QString replyJson = QStringLiteral("[]");
    bool replyError = false;
    std::function<void()> onAsk;

signals:
    void on_courseRosterReceived(QString json, ErrResp error);
};
