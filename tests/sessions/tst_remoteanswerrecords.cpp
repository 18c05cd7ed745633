#include "sessions/remoteanswerrecords.h"

#include <QtTest>

// A stored question's answers must read and change exactly as a map by
// remote ID would: the resume parser, the editing of stored questions and
// the writer rely on its order, its replacing inserts and its sharing.
class TestRemoteAnswerRecords : public QObject
{
    Q_OBJECT

private:
    static RemoteAnswerRecord record(const QString &remote, const QString &answer, unsigned attempts = 1)
    {
        RemoteAnswerRecord r;
        r.remoteId = remote;
        r.finalAnswer = answer;
        r.countedAnswer = answer;
        r.attempts = attempts;
        r.finalAnswerTime = float(attempts) / 4;
        return r;
    }

    // Both hold the same remotes in the same order with the same records,
    // read through every reader.
    static void compare(const RemoteAnswerRecords &records, const QMap<QString, RemoteAnswerRecord> &model)
    {
        QCOMPARE(records.size(), model.size());
        QCOMPARE(records.isEmpty(), model.isEmpty());
        QCOMPARE(records.keys(), model.keys());
        auto it = records.cbegin();
        for (auto expected = model.cbegin(); expected != model.cend(); ++expected, ++it) {
            QVERIFY(it != records.cend());
            QCOMPARE(it.key(), expected.key());
            QCOMPARE(it->finalAnswer, expected->finalAnswer);
            QCOMPARE(it->attempts, expected->attempts);
            QCOMPARE(records.value(expected.key()).finalAnswer, expected->finalAnswer);
            QVERIFY(records.contains(expected.key()));
            QCOMPARE(records.constFind(expected.key()).key(), expected.key());
        }
        QVERIFY(it == records.cend());
        const QMap<QString, RemoteAnswerRecord> asMap = records;
        QCOMPARE(asMap.keys(), model.keys());
    }

private slots:
    // Each step is an operation on a remote: "+" inserts (or replaces), "-"
    // removes, "[" changes the record operator[] gives (making it when
    // missing), "?" looks up a remote that may be missing.
    void sameAsMap_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("in order") << QStringList{"+1A", "+2B", "+3C"};
        QTest::newRow("out of order") << QStringList{"+3C", "+1A", "+2B", "+0D"};
        QTest::newRow("replace first, middle and last")
            << QStringList{"+1A", "+2B", "+3C", "+1X", "+2Y", "+3Z"};
        QTest::newRow("remove present and missing")
            << QStringList{"+1A", "+2B", "+3C", "-2", "-9", "-1", "-3", "-3"};
        QTest::newRow("operator[] changes and makes") << QStringList{"+2B", "[2Q", "[1R", "[4S", "+3C"};
        QTest::newRow("missing lookups") << QStringList{"?5", "+5A", "?4", "?6", "-5", "?5"};
        QTest::newRow("refilled after emptied") << QStringList{"+1A", "-1", "+2B", "+1C"};
    }
    void sameAsMap()
    {
        QFETCH(QStringList, steps);
        RemoteAnswerRecords records;
        QMap<QString, RemoteAnswerRecord> model;
        for (const QString &step : steps) {
            const QChar op = step.at(0);
            const QString remote = QStringLiteral("1A00000") + step.at(1);
            const QString answer = step.mid(2);
            if (op == QLatin1Char('+')) {
                const auto at = records.insert(remote, record(remote, answer, unsigned(step.size())));
                model.insert(remote, record(remote, answer, unsigned(step.size())));
                QCOMPARE(at.key(), remote);
            } else if (op == QLatin1Char('-')) {
                QCOMPARE(records.remove(remote), model.remove(remote));
            } else if (op == QLatin1Char('[')) {
                records[remote].finalAnswer = answer;
                model[remote].finalAnswer = answer;
            } else {
                QCOMPARE(records.contains(remote), model.contains(remote));
                QCOMPARE(records.find(remote) == records.end(), !model.contains(remote));
                QCOMPARE(records.value(remote, record(remote, "none")).finalAnswer,
                         model.value(remote, record(remote, "none")).finalAnswer);
            }
            compare(records, model);
        }
    }

    // Copies share their records until one of them changes; a change
    // through any writer leaves the other copy as it was.
    void copiesShareUntilChanged_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"insert", "remove", "operator[]", "iterator", "find", "append"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void copiesShareUntilChanged()
    {
        QFETCH(QString, change);
        RemoteAnswerRecords original{{"11111111", record("11111111", "A")},
                                     {"22222222", record("22222222", "B")}};
        const RemoteAnswerRecords kept = original;
        QVERIFY(kept.isSharedWith(original));
        if (change == QLatin1String("insert"))
            original.insert("33333333", record("33333333", "C"));
        else if (change == QLatin1String("remove"))
            original.remove("11111111");
        else if (change == QLatin1String("operator[]"))
            original["22222222"].finalAnswer = "Z";
        else if (change == QLatin1String("iterator"))
            original.begin()->finalAnswer = "Z";
        else if (change == QLatin1String("find"))
            original.find("11111111")->finalAnswer = "Z";
        else
            original.append("99999999").finalAnswer = "Z";
        QVERIFY(!kept.isSharedWith(original));
        QCOMPARE(kept.keys(), (QList<QString>{"11111111", "22222222"}));
        QCOMPARE(kept.value("11111111").finalAnswer, QString("A"));
        QCOMPARE(kept.value("22222222").finalAnswer, QString("B"));
        QVERIFY(original.size() != kept.size() || original.value("11111111").finalAnswer == "Z" ||
                original.value("22222222").finalAnswer == "Z");
    }

    // Built from a map, and given back as one, in ID order.
    void fromAndToMap()
    {
        QMap<QString, RemoteAnswerRecord> map;
        for (const char *remote : {"3", "1", "2"})
            map.insert(remote, record(remote, QString(remote) + "x"));
        const RemoteAnswerRecords records = map;
        compare(records, map);
        QVERIFY(RemoteAnswerRecords(QMap<QString, RemoteAnswerRecord>()).isEmpty());
        const QMap<QString, RemoteAnswerRecord> empty = RemoteAnswerRecords();
        QVERIFY(empty.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRemoteAnswerRecords)
#include "tst_remoteanswerrecords.moc"
