#include "demographics/demographicssettings.h"

#include <QtTest>

// What polling control reads of the store: the selected questions in the
// store's order, and the stored settings filled into the asked keys.
class TestDemographicsSettings : public QObject
{
    Q_OBJECT
private:
    static QList<DemographicsQuestion> questions()
    {
        QList<DemographicsQuestion> list;
        for (const char *id : {"11", "12", "13"}) {
            DemographicsQuestion question;
            question.seedId = QLatin1String(id);
            question.title = QStringLiteral("Q") + question.seedId;
            list << question;
        }
        return list;
    }

private slots:
    void selectedQuestions_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none stored") << QString() << QStringList();
        QTest::newRow("store order kept") << "13,11" << QStringList{"11", "13"};
        QTest::newRow("blanks around ids") << " 12 , ,13" << QStringList{"12", "13"};
        QTest::newRow("unknown id ignored") << "99,12" << QStringList{"12"};
    }
    void selectedQuestions()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, expected);
        DemographicsSettings store(nullptr);
        store.setQuestions(questions());
        store.setSettings({{"Selected", selected}, {"EnableAutoAdvance", " TRUE "}});

        QMap<QString, QString> values{{"EnableAutoAdvance", "FALSE"}, {"AutoAdvanceTimer", "00:30"}};
        QStringList ids;
        for (const DemographicsQuestion &question : store.getSelectedQuestions(values))
            ids << question.seedId;
        QCOMPARE(ids, expected);
        // Stored values are trimmed; keys the course never stored become empty.
        QCOMPARE(values.value("EnableAutoAdvance"), QString("TRUE"));
        QCOMPARE(values.value("AutoAdvanceTimer"), QString(""));
        QCOMPARE(store.getAllQuestions().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDemographicsSettings)
#include "tst_demographicssettings.moc"
