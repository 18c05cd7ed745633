// The service URLs from the NIMB settings of "global_config.xml".
#include "cloud/serverpath.h"
#include "core/clsglobalsettingsxml.h"
#include "support/workingfolder.h"

#include <QtTest>

// Each test writes a global configuration into a working folder of its own and compares the URLs
// built from it. The getters are static, but constructing a ServerPath is what reads the REST
// hosts, so the tests create one they don't otherwise use. The registration and beacon hosts are
// looked up at each call instead.
class TestServerPath : public QObject
{
    Q_OBJECT

    static QByteArray nimb(const QByteArray &elements) { return "<NIMB>\n" + elements + "</NIMB>\n"; }

    // The settings remember that they were read, so without the reset a second configuration in
    // the same process would go unnoticed. Both steps have to come before the next lookup.
    static void configure(const QByteArray &elements)
    {
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(nimb(elements));
    }

private slots:
    void restAndSearchBases_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("search");
        // Taken from the settings class and not written out here, so the rows hold whatever the
        // built-in hosts are.
        const QString builtInRest = clsGlobalSettingsXml::defaultWsHost();
        const QString builtInSearch = clsGlobalSettingsXml::defaultSearchHost();
        QTest::newRow("empty hosts, secure false: built-in over https")
            << QByteArray("<wsHost></wsHost><wsSecure>false</wsSecure><searchHost></searchHost>"
                          "<searchSecure>false</searchSecure>")
            << QStringLiteral("https://") + builtInRest << QStringLiteral("https://") + builtInSearch;
        // "secure false" is not honoured for a host on the network: the URL is https all the same.
        QTest::newRow("host, secure false: still https")
            << QByteArray("<wsHost>rest.example.edu</wsHost><wsSecure>false</wsSecure>"
                          "<searchHost>find.example.edu</searchHost><searchSecure>false</searchSecure>")
            << QStringLiteral("https://rest.example.edu") << QStringLiteral("https://find.example.edu");
        // Plain http needs both a host on this machine and "secure false". The port is part of the
        // host setting and is carried over.
        QTest::newRow("this machine, secure false: http")
            << QByteArray("<wsHost>127.0.0.1:8080</wsHost><wsSecure>false</wsSecure>"
                          "<searchHost>localhost:81</searchHost><searchSecure>false</searchSecure>")
            << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://localhost:81");
        QTest::newRow("this machine, secure: https")
            << QByteArray("<wsHost>127.0.0.1:8443</wsHost><wsSecure>true</wsSecure>"
                          "<searchHost>127.0.0.1:9443</searchHost><searchSecure>true</searchSecure>")
            << QStringLiteral("https://127.0.0.1:8443") << QStringLiteral("https://127.0.0.1:9443");
        // These names merely begin like this machine's. A test of the beginning alone would give
        // them http, so the host has to match as a whole, apart from its port.
        QTest::newRow("a look-alike of this machine: https")
            << QByteArray("<wsHost>127.0.0.1.example.edu</wsHost><wsSecure>false</wsSecure>"
                          "<searchHost>localhost.example.edu</searchHost><searchSecure>false</searchSecure>")
            << QStringLiteral("https://127.0.0.1.example.edu")
            << QStringLiteral("https://localhost.example.edu");
    }

    void restAndSearchBases()
    {
        QFETCH(QByteArray, elements);
        QFETCH(QString, rest);
        QFETCH(QString, search);
        // Has to exist before configure(), which writes the file the settings are read from.
        WorkingFolder folder;
        configure(elements);
        // Has to follow configure(), because the REST base is fixed at construction. Built
        // earlier, it would give the hosts of another configuration.
        ServerPath paths(nullptr);
        QCOMPARE(ServerPath::getRestUrlV1(), rest + "/sarvon/v1");
        QCOMPARE(ServerPath::getRestUrlV2(), rest + "/sarvon/v2");
        QCOMPARE(ServerPath::getRestUrlV3(), rest + "/sarvon/v3");
        QCOMPARE(ServerPath::getRestUrlV4(), rest + "/sarvon/v4");
        QCOMPARE(ServerPath::getRestUrlV6(), rest + "/sarvon/v6");
        QCOMPARE(ServerPath::getRestUrlV7(), rest + "/sarvon/v7");
        QCOMPARE(ServerPath::getRestUrlV9(), rest + "/sarvon/v9");
        QCOMPARE(ServerPath::getRestUrlV10(), rest + "/sarvon/v10");
        // The search has a host of its own, so it is compared with the other column even though
        // its path also ends in v1.
        QCOMPARE(ServerPath::getSearchUrl(), search + "/sarvon/v1");
    }

    void restHostIsReadOnceAtConstruction()
    {
        WorkingFolder folder;
        configure("<wsHost>first.example.edu</wsHost>");
        ServerPath paths(nullptr);
        // Written after the construction, and no new ServerPath follows.
        configure("<wsHost>second.example.edu</wsHost>");
        // Makes sure the new host has really reached the settings. Without this, the old host in
        // the next check might just mean that the file wasn't read again.
        QCOMPARE(clsGlobalSettingsXml::getWsHost(), QStringLiteral("second.example.edu"));
        QCOMPARE(ServerPath::getRestUrlV7(), QStringLiteral("https://first.example.edu/sarvon/v7"));
    }

    void registrationAndBeaconHostsAreReadAtEachCall()
    {
        WorkingFolder folder;
        // Empty hosts with "secure false" give the built-in hosts, still over https, by the same
        // rule as for the REST hosts.
        configure("<instructorRegistrationHost></instructorRegistrationHost>"
                  "<instructorRegistrationSecure>false</instructorRegistrationSecure>"
                  "<eventBeaconHost></eventBeaconHost><eventBeaconSecure>false</eventBeaconSecure>");
        ServerPath paths(nullptr);
        QCOMPARE(ServerPath::getInstructorRegistrationUrl(),
                 QStringLiteral("https://") + clsGlobalSettingsXml::defaultRegistrationHost());
        QCOMPARE(ServerPath::getEventBeaconUrl(),
                 QStringLiteral("https://") + clsGlobalSettingsXml::defaultEventBeaconHost());

        // The same ServerPath stays in use, so new URLs after this point prove a lookup at each
        // call. One host is on this machine and one isn't, so http and https are both covered with
        // "secure false".
        configure("<instructorRegistrationHost>127.0.0.1:7001</instructorRegistrationHost>"
                  "<instructorRegistrationSecure>false</instructorRegistrationSecure>"
                  "<eventBeaconHost>beacon.example.edu</eventBeaconHost><eventBeaconSecure>false</"
                  "eventBeaconSecure>");
        QCOMPARE(ServerPath::getInstructorRegistrationUrl(), QStringLiteral("http://127.0.0.1:7001"));
        QCOMPARE(ServerPath::getEventBeaconUrl(), QStringLiteral("https://beacon.example.edu"));
    }
};

// Builds strings and reads files, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestServerPath)
#include "tst_serverpath.moc"
