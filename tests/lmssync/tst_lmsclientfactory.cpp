// The one place the log-in dialogs make their LMS client: the client and the
// LMS type number of each set-up type code, in any case and with blanks.
#include "core/lmstype.h"
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"

#include <QtTest>

#include <memory>
#include <optional>

class TestLmsClientFactory : public QObject
{
    Q_OBJECT
private slots:
    void clientOfEachType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("lmsType");
        QTest::newRow("MOODLE") << "MOODLE"
                                << "MoodleIntegrator" << 5;
        QTest::newRow("sakai, blanks") << " sakai "
                                       << "SakaiIntegrator" << 6;
        QTest::newRow("D2L") << "D2L"
                             << "D2LIntegrator" << 3;
        QTest::newRow("Canvas") << "Canvas"
                                << "CanvasIntegrator" << 4;
        QTest::newRow("BB") << "BB"
                            << "BBIntegrator" << 2;
        QTest::newRow("unknown") << "ANGEL"
                                 << "" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void clientOfEachType()
    {
        QFETCH(QString, type);
        QFETCH(QString, client);
        QFETCH(int, lmsType);
        AdminWizardConfig setup;
        setup.Type = type;
        setup.URL = QStringLiteral("https://lms.example/");
        const std::optional<LMSType> clientType = setup.clientType();
        QCOMPARE(clientType ? int(*clientType) : 0, lmsType);
        QObject parent;
        std::unique_ptr<LMSIntegrator> made(clientType ? makeLmsClient(*clientType, setup, 3, &parent)
                                                       : nullptr);
        QCOMPARE(made ? QString::fromLatin1(made->metaObject()->className()) : QString(), client);
        if (made) {
            // A log-in's client: no gradebook window, the set-up and its index.
            QCOMPARE(made->gradebook, nullptr);
            QCOMPARE(made->lmsIndex, 3);
            QCOMPARE(made->config.URL, setup.URL);
            QCOMPARE(made->parent(), &parent);
        }
    }

    // Every type of the table: a client exactly where the table says so.
    void clientWhereTheTableSays()
    {
        const AdminWizardConfig setup;
        QObject parent;
        for (const LMSTypeName &entry : lmsTypeNames) {
            std::unique_ptr<LMSIntegrator> made(makeLmsClient(entry.type, setup, 0, &parent));
            QVERIFY2(bool(made) == entry.client, entry.code);
        }
    }
};

QTEST_MAIN(TestLmsClientFactory)
#include "tst_lmsclientfactory.moc"
