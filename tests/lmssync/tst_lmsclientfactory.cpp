// The one place the log-in dialogs make their LMS client: the client and the
// LMS type number of each set-up type code, in any case and with blanks.
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"

#include <QtTest>

#include <memory>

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
        setup.URL = QStringLiteral("https://lms.example/");
        QObject parent;
        std::unique_ptr<LMSIntegrator> made(makeLmsClient(type, setup, 3, &parent));
        QCOMPARE(made ? QString::fromLatin1(made->metaObject()->className()) : QString(), client);
        if (made) {
            // A log-in's client: no gradebook window, the set-up and its index.
            QCOMPARE(made->gradebook, nullptr);
            QCOMPARE(made->lmsIndex, 3);
            QCOMPARE(made->config.URL, setup.URL);
            QCOMPARE(made->parent(), &parent);
        }
        QCOMPARE(lmsTypeOf(type), lmsType);
    }
};

QTEST_MAIN(TestLmsClientFactory)
#include "tst_lmsclientfactory.moc"
