// What the cloud client's tests share: the cloud peer over TLS with the test
// CA trusted by the process's default TLS set-up (certificate checks stay
// on), an application folder whose NIMB settings send every cloud service
// to the peer, the service paths read from it, and a protocol that hands the
// transports a client tag.
#pragma once

#include "cloud/iprotocolnimbclicker.h"
#include "cloud/serverpath.h"
#include "core/clsglobalsettingsxml.h"
#include "support/cloudpeer.h"
#include "support/workingfolder.h"

#include <QSslConfiguration>
#include <QtTest>

#include <memory>

class TagProtocol : public IProtocolNimbClicker
{
public:
    QString getClientTag() override { return tag; }
    QString tag;
};

class CloudRig
{
public:
    // Call from initTestCase (QVERIFY inside).
    void setUp()
    {
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        QSslConfiguration::setDefaultConfiguration(tls);
        QVERIFY(peer.start(ca));
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(peer.globalConfig());
        paths = std::make_unique<ServerPath>(nullptr);
        QCOMPARE(ServerPath::getRestUrlV1(), QStringLiteral("https://%1/sarvon/v1").arg(peer.host()));
    }

    // The peer's URL of a path.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://%1%2").arg(peer.host(), path));
    }

    TestCertificateAuthority ca;
    CloudPeer peer;
    TagProtocol protocol;
    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<ServerPath> paths;
};
