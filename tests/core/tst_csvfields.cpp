/*
 * Checks both directions of comma-separated text: splitCsvFields() cuts a line into cells, and
 * csvField() writes one value as a cell. The splitter is lenient, so a stray quote stays in the
 * text and an unclosed one runs to the end of the line. The writer quotes only where needed unless
 * told otherwise, and puts an apostrophe before text that a spreadsheet could take for a formula.
 */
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
        // Four commas always make five cells, so empty ones at the start, middle and end keep the
        // column positions.
        QTest::newRow("empty cells kept") << ",a,,b," << QStringList{"", "a", "", "b", ""};
        // An empty line gives one empty cell, not an empty list.
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("quoted comma")
            << "\"Doe, Jane\",101,\"A, B\"" << QStringList{"Doe, Jane", "101", "A, B"};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("empty quoted cells") << "\"\",\"\"" << QStringList{"", ""};
        // Blanks outside the quotes are dropped, whereas those of an unquoted cell belong to its
        // value.
        QTest::newRow("blanks around a quoted cell") << "a, \"b, c\" ,d" << QStringList{"a", "b, c", "d"};
        QTest::newRow("quote inside an unquoted cell") << "O\"Brien,x" << QStringList{"O\"Brien", "x"};
        // The quote before Brien does not end the cell, as neither a comma nor the line end
        // follows it. The comma after Brien is therefore still inside the cell.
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

    void writtenField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Smith Ann" << false << false << "Smith Ann";
        QTest::newRow("comma") << "a,b" << false << false << "\"a,b\"";
        QTest::newRow("quote doubled") << "say \"hi\"" << false << false << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "x\ny" << false << false << "\"x\ny\"";
        QTest::newRow("carriage return") << "x\ry" << false << false << "\"x\ry\"";
        QTest::newRow("formula") << "=1+2" << false << false << "'=1+2";
        QTest::newRow("plus") << "+1" << false << false << "'+1";
        QTest::newRow("at") << "@SUM(A1)" << false << false << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx" << false << false << "'\tx";
        // The apostrophe goes in first and the quotes go round the result, so the guard ends up
        // inside the cell.
        QTest::newRow("leading CR guarded and quoted") << "\rx" << false << false << "\"'\rx\"";
        QTest::newRow("formula with a comma") << "-1,2" << false << false << "\"'-1,2\"";
        // A value passed as a number gets no apostrophe, so its minus sign survives; the same sign
        // at the start of a text is guarded.
        QTest::newRow("negative number") << "-1.50" << true << false << "-1.50";
        QTest::newRow("always quoted") << "Doe" << false << true << "\"Doe\"";
        QTest::newRow("empty") << "" << false << false << "";
    }
    void writtenField()
    {
        QFETCH(QString, value);
        QFETCH(bool, number);
        QFETCH(bool, always);
        QFETCH(QString, field);
        QCOMPARE(csvField(value, number ? CsvCell::Number : CsvCell::Text,
                          always ? CsvQuoting::Always : CsvQuoting::WhenNeeded),
                 field);
    }
};

QTEST_GUILESS_MAIN(TestCsvFields)
#include "tst_csvfields.moc"
