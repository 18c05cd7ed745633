// The cloud client's small types: the attachment record, the JSON text of
// its log lines and the network-state monitor.
#include "cloud/attachment.h"
#include "cloud/jsonobjecttostring.h"
#include "cloud/onlinemonitor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkConfigurationManager>
#include <QSignalSpy>
#include <QtTest>

// Checks three independent pieces of the cloud client without a peer. The attachment tests set one
// property at a time and compare all four, jsonObjectToString is held to exact text and parsed
// back, and OnlineMonitor is driven by signals emitted from its own child object. Each test builds
// what it needs, so their order does not matter.
class TestSmallTypes : public QObject
{
    Q_OBJECT

private slots:
    void attachmentStartsEmpty()
    {
        Attachment attachment;
        QVERIFY(attachment.attachmentId().isNull());
        QCOMPARE(attachment.contentType(), QString());
        QCOMPARE(attachment.contentLength(), 0);
        QCOMPARE(attachment.content(), QByteArray());
    }

    void attachmentSettersLeaveTheOthers_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("attachmentId") << "attachmentId" << QVariant::fromValue(QUuid::createUuid());
        QTest::newRow("contentType") << "contentType" << QVariant(QStringLiteral("image/png"));
        QTest::newRow("contentLength") << "contentLength" << QVariant(12345);
        // Four bytes replace the seven, yet contentLength has to stay 7.
        QTest::newRow("content: length not derived")
            << "content" << QVariant(QByteArray("\xff\xd8\xff\xe0", 4));
    }

    void attachmentSettersLeaveTheOthers()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);

        Attachment attachment;
        const QUuid id = QUuid::createUuid();
        attachment.setAttachmentId(id);
        attachment.setContentType(QStringLiteral("image/jpeg"));
        attachment.setContentLength(7);
        attachment.setContent(QByteArray("JPEG!!!"));
        const QVariantMap before{{"attachmentId", QVariant::fromValue(id)},
                                 {"contentType", QStringLiteral("image/jpeg")},
                                 {"contentLength", 7},
                                 {"content", QByteArray("JPEG!!!")}};

        // Through the property system, as the protocol layer's readers see it.
        QVERIFY(attachment.setProperty(qPrintable(property), value));
        // In the contentType row, for example, contentType must read image/png while the other
        // three still match the values in before.
        for (auto i = before.cbegin(); i != before.cend(); ++i)
            QCOMPARE(attachment.property(qPrintable(i.key())), i.key() == property ? value : i.value());
    }

    void jsonText_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QJsonObject() << "{\n}\n";
        // QJsonObject keeps its keys sorted, so "a" is written first although "b" is inserted
        // first.
        QTest::newRow("indented, keys in order")
            << QJsonObject{{"b", 1}, {"a", QJsonArray{true}}}
            << "{\n    \"a\": [\n        true\n    ],\n    \"b\": 1\n}\n";
        QTest::newRow("UTF-8 text comes back") << QJsonObject{{"name", QString::fromUtf8("Zoë ✓")}}
                                               << QString::fromUtf8("{\n    \"name\": \"Zoë ✓\"\n}\n");
    }

    void jsonText()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, text);
        QCOMPARE(jsonObjectToString(object), text);
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), object);
    }

    void monitorFollowsTheSystemsReports()
    {
        OnlineMonitor monitor;
        QVERIFY(monitor.isOnline());

        // The reports come from the configuration manager the monitor made.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        auto *manager = monitor.findChild<QNetworkConfigurationManager *>();
        QVERIFY(manager);
        emit manager->onlineStateChanged(false);
        QVERIFY(!monitor.isOnline());
        emit manager->onlineStateChanged(true);
        QT_WARNING_POP
        QVERIFY(monitor.isOnline());
    }
};

QTEST_MAIN(TestSmallTypes)
#include "tst_smalltypes.moc"
