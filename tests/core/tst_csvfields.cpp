#include "core/csvfields.h"

#include <QtTest>

// The field splitter of the comma-separated roster layouts.
class TestCsvFields : public QObject
{
    Q_OBJECT

private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain, blanks kept") << "Doe, Jane ,JD01" << QStringList{"Doe", " Jane ", "JD01"};
        QTest::newRow("empty cells kept") << ",a,,b," << QStringList{"", "a", "", "b", ""};
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("quoted comma")
            << "\"Doe, Jane\",101,\"A, B\"" << QStringList{"Doe, Jane", "101", "A, B"};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("empty quoted cells") << "\"\",\"\"" << QStringList{"", ""};
        QTest::newRow("blanks around a quoted cell") << "a, \"b, c\" ,d" << QStringList{"a", "b, c", "d"};
        QTest::newRow("quote inside an unquoted cell") << "O\"Brien,x" << QStringList{"O\"Brien", "x"};
        QTest::newRow("lone quote inside a quoted cell")
            << "\"O\"Brien, Pat\",x" << QStringList{"O\"Brien, Pat", "x"};
        QTest::newRow("quote left open") << "a,\"b,c" << QStringList{"a", "b,c"};
        QTest::newRow("quoted, then a trailing comma") << "\"a\"," << QStringList{"a", ""};
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(splitCsvFields(line), fields);
    }
};

QTEST_GUILESS_MAIN(TestCsvFields)
#include "tst_csvfields.moc"
