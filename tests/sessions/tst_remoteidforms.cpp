#include "sessions/clssession.h"

#include <QtTest>

// Both normal forms of a remote ID, as every table keyed by a remote uses them.
class TestRemoteIdForms : public QObject
{
    Q_OBJECT
private slots:
    void forms_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("longForm");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("short lower case") << "1a2b3"
                                          << "#0001a2b3"
                                          << "#1a2b3";
        QTest::newRow("double hash") << "##12345678"
                                     << "#12345678"
                                     << "#12345678";
        QTest::newRow("nine digits kept") << "#123456789"
                                          << "#123456789"
                                          << "#123456789";
        QTest::newRow("leading zeros") << "#000A1B2C"
                                       << "#000A1B2C"
                                       << "#A1B2C";
        QTest::newRow("all zeros") << "#00000000"
                                   << "#00000000"
                                   << "#";
        QTest::newRow("empty") << ""
                               << "#00000000"
                               << "#";
        QTest::newRow("36 characters")
            << QString(36, 'F') << "#" + QString(36, 'F') << "#" + QString(36, 'F');
    }
    void forms()
    {
        QFETCH(QString, id);
        QFETCH(QString, longForm);
        QFETCH(QString, shortForm);
        QCOMPARE(clsSession::formatClickerId(id), longForm);
        QCOMPARE(clsSession::formatClickerIdShort(id), shortForm);
        // Both forms are fixed points of their own function.
        QCOMPARE(clsSession::formatClickerId(longForm), longForm);
        QCOMPARE(clsSession::formatClickerIdShort(shortForm), shortForm);
    }
};

QTEST_GUILESS_MAIN(TestRemoteIdForms)
#include "tst_remoteidforms.moc"
