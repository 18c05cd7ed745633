// The comma-separated files: the reader's line ends, blank lines and dropped
// empty fields; the writers' quoting, separators, encoding and their
// refusal of a folder they cannot write.

#include "demographics/csvfilehandler.h"
#include "support/readonlyfolder.h"
#include "support/rfc4180.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QtTest>

using Table = QMap<int, QStringList>;
// QFETCH needs Table as a metatype. The macro gets the alias because the comma in QMap<int,
// QStringList> would split its argument in two.
Q_DECLARE_METATYPE(Table)

class TestCsvFileHandler : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;

private slots:
    void init() { folder = std::make_unique<WorkingFolder>(); }
    void cleanup() { folder.reset(); }

    void readerCutsLinesAndFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Table>("rows");
        // Expected by three inputs below: blank lines take no row number, so c is row 1 however
        // many stand before it, and a last line needs no line end.
        const Table two{{0, {"a", "b"}}, {1, {"c"}}};
        QTest::newRow("LF") << QByteArray("a,b\nc\n") << two;
        QTest::newRow("CR LF and blank lines") << QByteArray("a,b\r\n\r\n\r\nc\r\n") << two;
        QTest::newRow("old Mac CR") << QByteArray("a,b\r\rc") << two;
        // A line of commas is not a blank line: its fields drop but it keeps row 1 with an empty
        // list, and c becomes row 2.
        QTest::newRow("empty field drops")
            << QByteArray("a,,b\n,,\nc") << Table{{0, {"a", "b"}}, {1, {}}, {2, {"c"}}};
        // Quotes have no meaning to this reader, so the comma between x and y cuts the field and
        // both quotes stay in the text.
        QTest::newRow("quotes are plain") << QByteArray("\"x,y\",z") << Table{{0, {"\"x", "y\"", "z"}}};
        QTest::newRow("blanks kept") << QByteArray("  \n ,a") << Table{{0, {"  "}}, {1, {" ", "a"}}};
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFJos\xC3\xA9,1")
                                    << Table{{0, {"Jos\u00e9", "1"}}};
        // The length is given because the bytes contain NULs: two for the mark and two for each of
        // four characters make 10. The literal is cut before 1, as \01 would read as one octal
        // escape.
        QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFEJ\0o\0,\0"
                                                   "1\0",
                                                   10)
                                     << Table{{0, {"Jo", "1"}}};
        QTest::newRow("empty file") << QByteArray() << Table{};
    }
    void readerCutsLinesAndFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Table, rows);
        QVERIFY(TestFiles::makeFile(QStringLiteral("in.csv"), bytes));
        // Row 7 is there beforehand to show that a successful read replaces the table instead of
        // adding to it.
        Table read{{7, {"old"}}};
        QVERIFY(CsvFileHandler::readData(QStringLiteral("in.csv"), read));
        QCOMPARE(read, rows);
    }

    void readerOfAMissingFileKeepsTheTable()
    {
        Table read{{0, {"kept"}}};
        QVERIFY(!CsvFileHandler::readData(QStringLiteral("missing.csv"), read));
        QCOMPARE(read, (Table{{0, {"kept"}}}));
    }

    void writersQuoteWhereNeeded_data()
    {
        QTest::addColumn<bool>("quoteAll");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("bytes");
        // Inner quotes are doubled, so the name ends in three quotes, two for the one after Jr and
        // one that closes the field. An empty cell becomes a pair of quotes.
        QTest::newRow("all quoted") << true << QString()
                                    << QByteArray("\"a\",\"Smith, \"\"Jr\"\"\",\"\"\n"
                                                  "\"1.50\",\"\",\"\"\n"
                                                  "\"x\"\n");
        // This writer quotes a cell where its content calls for it; an empty cell stays bare, so
        // 1.50 is followed by two commas.
        QTest::newRow("comma") << false << QStringLiteral(",")
                               << QByteArray("a,\"Smith, \"\"Jr\"\"\",\"\"\n1.50,,\"\"\nx\n");
        QTest::newRow("empty separator is a comma")
            << false << QString() << QByteArray("a,\"Smith, \"\"Jr\"\"\",\"\"\n1.50,,\"\"\nx\n");
        // The name is quoted here for the quotes in it: its comma is no longer the separator.
        QTest::newRow("semicolon") << false << QStringLiteral(";")
                                   << QByteArray("a;\"Smith, \"\"Jr\"\"\";\"\"\n1.50;;\"\"\nx\n");
    }
    // Rows 0, 1 and 5 give three lines; a cell of two quotes stays a quoted
    // empty field in both writers.
    void writersQuoteWhereNeeded()
    {
        QFETCH(bool, quoteAll);
        QFETCH(QString, separator);
        QFETCH(QByteArray, bytes);
        const Table table{{0, {"a", "Smith, \"Jr\"", "\"\""}}, {1, {"1.50", "", "\"\""}}, {5, {"x"}}};
        const bool written =
            quoteAll
                ? CsvFileHandler::writeOutData(QStringLiteral("out.csv"), table)
                : CsvFileHandler::writeOutDataWithoutDoubleQuote(QStringLiteral("out.csv"), table, separator);
        QVERIFY(written);
        QCOMPARE(TestFiles::readAll(QStringLiteral("out.csv")), bytes);
    }

    // Every hostile cell comes back whole from a strict reader, one record
    // per row, UTF-8 without a byte-order mark.
    void strictReaderGetsTheCellsBack_data()
    {
        QTest::addColumn<bool>("quoteAll");
        QTest::addColumn<QString>("separator");
        QTest::newRow("all quoted") << true << QStringLiteral(",");
        QTest::newRow("comma") << false << QStringLiteral(",");
    }
    void strictReaderGetsTheCellsBack()
    {
        QFETCH(bool, quoteAll);
        QFETCH(QString, separator);
        // A cell of just two quotes is left out, since the writers turn it into an empty field and
        // it could not come back as it was.
        const Table table{{0, {"Jos\u00e9 \u00d8ster", "a,b", "say \"hi\"", "two\nlines", "cr\r", "\"", ""}},
                          {1, {"1234.50", "=cmd|' /C x'!A0", "+1", "@x", "-2.00", "tab\there", "z"}}};
        QVERIFY(quoteAll ? CsvFileHandler::writeOutData(QStringLiteral("out.csv"), table)
                         : CsvFileHandler::writeOutDataWithoutDoubleQuote(QStringLiteral("out.csv"), table,
                                                                          separator));
        const QByteArray bytes = TestFiles::readAll(QStringLiteral("out.csv"));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        bool ok = false;
        // The parser uses separator in the all-quoted case as well, so no data row here may leave
        // it empty: at(0) needs a character.
        const QList<QStringList> records = Rfc4180::parse(bytes, separator.at(0), &ok);
        QVERIFY(ok);
        QCOMPARE(records, (QList<QStringList>{table.value(0), table.value(1)}));
    }

    // The tab file blanks tabs and line breaks, so every record is one line
    // of seven cells.
    void tabFileBlanksTabsAndBreaks()
    {
        const Table table{{0, {"a\tb", "two\r\nlines", "cr\rlf\n", "say \"hi\"", "\"\"", "", "1.00"}}};
        QVERIFY(CsvFileHandler::writeOutDataWithoutDoubleQuote(QStringLiteral("out.txt"), table,
                                                               QStringLiteral("\t")));
        // CR LF counts as one break and gives one blank, while a lone CR and a lone LF give one
        // each. Quotes are still doubled and their field quoted; a tab left in the data would add
        // a cell.
        QCOMPARE(TestFiles::readAll(QStringLiteral("out.txt")),
                 QByteArray("a b\ttwo lines\tcr lf \t\"say \"\"hi\"\"\"\t\"\"\t\t1.00\n"));
    }

    void unwritableFolderKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("quoteAll");
        QTest::newRow("all quoted") << true;
        QTest::newRow("unquoted") << false;
    }
    void unwritableFolderKeepsTheOldFile()
    {
        QFETCH(bool, quoteAll);
        QVERIFY(QDir().mkpath(QStringLiteral("locked")));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("locked/UploadFile.csv"));
        QVERIFY(TestFiles::makeFile(path, "old\n"));
        const Table table{{0, {"new"}}};
        {
            // The folder is read-only within this block alone; the old content is read back after
            // it ends.
            ReadOnlyFolder locked(QDir::current().absoluteFilePath(QStringLiteral("locked")),
                                  {QDir::currentPath()});
            QVERIFY(!(quoteAll ? CsvFileHandler::writeOutData(path, table)
                               : CsvFileHandler::writeOutDataWithoutDoubleQuote(path, table, QString())));
        }
        QCOMPARE(TestFiles::readAll(path), QByteArray("old\n"));
        // An empty path is refused as well.
        QVERIFY(!CsvFileHandler::writeOutData(QString(), table));
    }
};

QTEST_MAIN(TestCsvFileHandler)
#include "tst_csvfilehandler.moc"
