// The account forms' shared base: reading a search reply, the lookup of a
// name, the password rule, the completer's settings and the models read
// from files.
#include "lmssync/instructoraccount.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

namespace {

// Kept as text so that a test can splice them into raw JSON and also build the expected QUuid from
// the same value.
const QString idA = QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b");
const QString idB = QStringLiteral("0b9e8d7c-6a5f-4e3d-8c2b-1a0f9e8d7c6b");

// The base without a search: these tests feed it replies themselves.
class Account : public InstructorAccount
{
public:
    // The null argument leaves the base without a search. The using lines below widen the access
    // of two inherited members, so that tests can fill the map and inspect the completer directly.
    Account() : InstructorAccount(nullptr) {}
    using InstructorAccount::m_completer;
    using InstructorAccount::m_institutions;
};

// Takes the raw JSON of the "institutions" value, so a row can also pass an object or a text where
// an array belongs. Text that does not parse gives an empty object, so a typing slip in a row
// looks like a reply without institutions.
QJsonObject reply(const QByteArray &institutionsJson)
{
    const QByteArray text = QByteArray("{\"institutions\":") + institutionsJson + QByteArray("}");
    return QJsonDocument::fromJson(text).object();
}

} // namespace

using Institution = QPair<QUuid, bool>;
// QFETCH and addColumn need the map as a metatype. The macro has to stand at global scope, outside
// the unnamed namespace, and the alias keeps the commas of the template type out of its argument.
Q_DECLARE_METATYPE(InstructorAccount::InstitutionMap)

class TestInstructorAccount : public QObject
{
    Q_OBJECT

private slots:
    // The count column is the number of array elements, not the size of the map: two elements with
    // one name give 2 and a single entry. Each expected entry maps a name to its id and its terms
    // flag.
    void parseInstitutions_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<InstructorAccount::InstitutionMap>("expected");

        const QUuid a(idA);
        const QUuid b(idB);
        using Map = InstructorAccount::InstitutionMap;
        QTest::newRow("flag missing or null asks for the terms")
            << reply(R"([{"id":")" + idA.toLatin1() + R"(","name":"North"},
                         {"id":")" +
                     idB.toLatin1() + R"(","name":"South","customPolicyRequired":null}])")
            << 2 << Map{{"North", {a, true}}, {"South", {b, true}}};
        // Only a missing or null flag falls back to true. Any other value must be the JSON boolean
        // true to count, so 1 and "true" both give false. B, C and D carry no id and get the null
        // QUuid.
        QTest::newRow("false, a number or a text asks for none")
            << reply(R"([{"id":")" + idA.toLatin1() + R"(","name":"A","customPolicyRequired":false},
                         {"name":"B","customPolicyRequired":1},
                         {"name":"C","customPolicyRequired":"true"},
                         {"name":"D","customPolicyRequired":true}])")
            << 4 << Map{{"A", {a, false}}, {"B", {{}, false}}, {"C", {{}, false}}, {"D", {{}, true}}};
        // QUuid reads braces and either letter case, so the first id equals the plain one. The
        // third starts with 36 valid characters, but the text after them makes the whole id null.
        // An entry with a null id is still kept under its name.
        QTest::newRow("ids braced, upper case, or no UUID")
            << reply(R"([{"id":"{)" + idA.toUpper().toLatin1() + R"(}","name":"Braced"},
                         {"id":"not-a-uuid","name":"Junk"},
                         {"id":")" +
                     idB.toLatin1() + R"(/../x","name":"Tail"},
                         {"id":42,"name":"Number"},
                         {"id":null,"name":"Null"}])")
            << 5
            << Map{{"Braced", {a, true}},
                   {"Junk", {{}, true}},
                   {"Tail", {{}, true}},
                   {"Number", {{}, true}},
                   {"Null", {{}, true}}};
        // Both elements count, so the result is 2, but the second overwrites id and flag together:
        // the entry ends with the second id and false.
        QTest::newRow("the same name twice: the later wins")
            << reply(R"([{"id":")" + idA.toLatin1() + R"(","name":"Twin","customPolicyRequired":true},
                         {"id":")" +
                     idB.toLatin1() + R"(","name":"Twin","customPolicyRequired":false}])")
            << 2 << Map{{"Twin", {b, false}}};
        // The map's keys are case-sensitive although the lookup by name is not, which is why the
        // lookup tests need a rule for choosing between two such entries.
        QTest::newRow("names differing in case both kept")
            << reply(R"([{"id":")" + idA.toLatin1() + R"(","name":"abc","customPolicyRequired":false},
                         {"id":")" +
                     idB.toLatin1() + R"(","name":"ABC","customPolicyRequired":true}])")
            << 2 << Map{{"abc", {a, false}}, {"ABC", {b, true}}};
        // The number 7 reads as an empty object: its name is empty, its id null and its missing
        // flag true. It still adds 1 to the count.
        QTest::newRow("elements that are no objects count, as empty entries")
            << reply(R"([7, {"name":"Only"}])") << 2 << Map{{"", {{}, true}}, {"Only", {{}, true}}};
        QTest::newRow("empty array") << reply("[]") << 0 << Map{};
        QTest::newRow("institutions an object") << reply(R"({"name":"x"})") << 0 << Map{};
        QTest::newRow("institutions a text") << reply(R"("x")") << 0 << Map{};
        // An error reply has no "institutions" key and is treated like an empty list: count 0 and
        // an empty map.
        QTest::newRow("no institutions") << QJsonObject{{"error", QJsonObject{{"code", 500}}}} << 0 << Map{};
    }

    void parseInstitutions()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, count);
        QFETCH(InstructorAccount::InstitutionMap, expected);

        Account account;
        // What the map held before is gone.
        InstructorAccount::InstitutionMap names{{"Stale", {QUuid::createUuid(), false}}};
        // The map is filled through the argument and the count comes back as the result. The rows
        // that expect an empty map show that the stale entry goes even when the reply brings
        // nothing new.
        QCOMPARE(account.parseInstitutions(names, reply), count);
        QCOMPARE(names, expected);
    }

    // preset is the terms flag before the call and policyAfter the flag after it, so a row can
    // tell a flag that was overwritten from one left alone.
    void lookup_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<bool>("policyAfter");

        const QJsonObject twoCases =
            reply(R"([{"id":")" + idA.toLatin1() + R"(","name":"abc","customPolicyRequired":true},
                      {"id":")" +
                  idB.toLatin1() + R"(","name":"ABC","customPolicyRequired":false}])");
        // Capital A is 65 and small a is 97, so "ABC" sorts before "abc" and is met first. The
        // caller's "Abc" becomes "ABC", and the flag goes from true to that entry's false.
        QTest::newRow("a third case finds the first by code unit")
            << twoCases << "Abc" << true << idB << "ABC" << false;
        // An exact spelling gets no preference: "abc" is in the map with its own id, yet the first
        // entry equal without regard to case is taken.
        QTest::newRow("the exact lower-case name still gets the first")
            << twoCases << "abc" << true << idB << "ABC" << false;
        // The whole name has to match. "abcd" begins with a known name but finds nothing, so the
        // id is null and both arguments stay as they were.
        QTest::newRow("no match leaves name and flag")
            << twoCases << "abcd" << false << QString() << "abcd" << false;
        QTest::newRow("empty result keeps the preset flag")
            << QJsonObject() << "North" << true << QString() << "North" << true;
        // A null id does not by itself mean that no name matched. Here the name takes the stored
        // spelling and the flag turns from true to false, although the stored id is null.
        QTest::newRow("a name matched with an id that is no UUID")
            << reply(R"([{"id":"12345","name":"Junk College","customPolicyRequired":false}])")
            << "junk college" << true << QString() << "Junk College" << false;
    }

    void lookup()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, name);
        QFETCH(bool, preset);
        QFETCH(QString, id);
        QFETCH(QString, nameAfter);
        QFETCH(bool, policyAfter);

        Account account;
        // The lookup searches the account's own map, so the reply must be parsed into that map
        // first.
        account.parseInstitutions(account.m_institutions, reply);
        bool policy = preset;
        // Both arguments are in and out: a match rewrites the name and the flag. The expected id
        // is null for rows whose id column is a null string.
        QCOMPARE(account.helperLookupInstitutionId(name, policy), QUuid(id));
        QCOMPARE(name, nameAfter);
        QCOMPARE(policy, policyAfter);
    }

    // Taken together the rows ask for at least 8 characters, a letter from A to Z, a letter from a
    // to z, and a character that is neither. Accented letters belong to the last group.
    void password_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");

        QTest::newRow("upper, lower, digit, 8") << "Abcdefg1" << true;
        QTest::newRow("no upper-case letter") << "abcdefg1" << false;
        QTest::newRow("no lower-case letter") << "ABCDEFG1" << false;
        QTest::newRow("letters only") << "Abcdefgh" << false;
        QTest::newRow("7 characters") << "Abcdef1" << false;
        // Seven plain letters and é make 8 characters, and é serves as the non-letter, so no digit
        // is needed.
        QTest::newRow("accented letter counts as non-letter") << QString::fromUtf8("Abcdefgé") << true;
        QTest::newRow("accented capital is no upper-case letter") << QString::fromUtf8("Ébcdefg1") << false;
        QTest::newRow("punctuation") << "Abc-defg" << true;
        // Seven letters and a blank: the blank both brings the length to 8 and counts as the
        // non-letter. Trimming the text first would leave 7 letters and fail it.
        QTest::newRow("trailing blank kept: 8 with it") << "Abcdefg " << true;
        QTest::newRow("blanks not trimmed: 7 letters and a blank") << " Abcdefg" << true;
        QTest::newRow("empty") << "" << false;
    }

    void password()
    {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        Account account;
        QCOMPARE(account.isPasswordValid(password), valid);
    }

    // The expected enum values are stored as int, which spares the columns a metatype of their
    // own.
    void completion_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("sensitive");
        QTest::addColumn<int>("completionMode");
        QTest::addColumn<int>("caseSensitivity");

        QTest::newRow("0 inline") << 0 << 0 << int(QCompleter::InlineCompletion) << int(Qt::CaseInsensitive);
        QTest::newRow("1 filtered popup, sensitive")
            << 1 << 1 << int(QCompleter::PopupCompletion) << int(Qt::CaseSensitive);
        QTest::newRow("3 unfiltered popup")
            << 3 << 0 << int(QCompleter::UnfilteredPopupCompletion) << int(Qt::CaseInsensitive);
        // 7 stands for any index other than 0 and 1, and -2 shows that the test for case
        // sensitivity is against zero, not for a positive number.
        QTest::newRow("any other index unfiltered, any non-zero sensitive")
            << 7 << -2 << int(QCompleter::UnfilteredPopupCompletion) << int(Qt::CaseSensitive);
    }

    void completion()
    {
        QFETCH(int, mode);
        QFETCH(int, sensitive);
        QFETCH(int, completionMode);
        QFETCH(int, caseSensitivity);

        Account account;
        // Start from the other setting, so that each call must change it.
        account.m_completer->setCompletionMode(completionMode == QCompleter::InlineCompletion
                                                   ? QCompleter::PopupCompletion
                                                   : QCompleter::InlineCompletion);
        // Qt::CaseInsensitive is 0 and Qt::CaseSensitive is 1, so the expected value can be used
        // as a condition to choose the opposite start.
        account.m_completer->setCaseSensitivity(caseSensitivity ? Qt::CaseInsensitive : Qt::CaseSensitive);
        account.setCompletionMode(mode);
        account.setCaseSensitivity(sensitive);
        QCOMPARE(int(account.m_completer->completionMode()), completionMode);
        QCOMPARE(int(account.m_completer->caseSensitivity()), caseSensitivity);
    }

    // A file name containing "countries.txt" gives a table of name and code; any other name gives
    // a list with one column.
    void loadModelFromFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("columns");
        // Rows joined by "|", columns by ",".
        QTest::addColumn<QStringList>("rows");

        // Line ends and outer blanks are dropped. A blank line stays as a row of two empty cells,
        // shown as ",", and a line with a single word puts it in the code column with an empty
        // name. The last line needs no line end.
        QTest::newRow("countries: name and code")
            << "countries.txt" << QByteArray("France FR\r\n  Côte d'Ivoire   CI \n\nX\nDE") << 2
            << QStringList{"France,FR", QString::fromUtf8("Côte d'Ivoire,CI"), ",", ",X", ",DE"};
        QTest::newRow("a name holding countries.txt")
            << "old-countries.txt.bak" << QByteArray("Peru PE\n") << 2 << QStringList{"Peru,PE"};
        // Blank lines keep their place as empty rows, so row numbers follow the lines of the file.
        // The bytes c3 a9 are é in UTF-8, which shows how the file is decoded.
        QTest::newRow("another file: a list, blank lines empty")
            << "wordlist.txt" << QByteArray("  alpha \n\n   \r\nbeta\xc3\xa9") << 1
            << QStringList{"alpha", "", "", QString::fromUtf8("betaé")};
        QTest::newRow("case counts in the name")
            << "Countries.txt" << QByteArray("France FR\n") << 1 << QStringList{"France FR"};
        // With no lines at all the model still has its two columns, unlike the one for a file that
        // is missing.
        QTest::newRow("empty file") << "countries.txt" << QByteArray() << 2 << QStringList{};
    }

    void loadModelFromFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);

        WorkingFolder folder;
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes what QFile has buffered, so the loader, which opens the file by name,
        // sees the whole content.
        file.close();

        Account account;
        QAbstractItemModel *model = account.loadModelFromFile(fileName);
        // The completer is the model's parent and so owns it; the caller must not delete it.
        QCOMPARE(model->parent(), account.m_completer);
        QCOMPARE(model->columnCount(), columns);
        QStringList read;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            read << cells.join(',');
        }
        QCOMPARE(read, rows);
        // overrideCursor() is null only when each cursor set during loading has been restored.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The name would call for the two-column table if the file existed. Without the file the
    // result is an empty QStringListModel and not a null pointer, so callers can use it unchecked.
    void missingFileGivesAnEmptyModel()
    {
        WorkingFolder folder;
        Account account;
        QAbstractItemModel *model = account.loadModelFromFile(QStringLiteral("Resources/countries.txt"));
        QVERIFY(qobject_cast<QStringListModel *>(model));
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->parent(), account.m_completer);
        QVERIFY(!QApplication::overrideCursor());
    }

    // QPointer turns null when its object is deleted, so it can be asked after the inner block has
    // destroyed the account and, with it, the completer and the model. A missing file is enough,
    // since a model is returned for it too.
    void modelsGoWithTheCompleter()
    {
        QPointer<QAbstractItemModel> model;
        {
            Account account;
            model = account.loadModelFromFile(QStringLiteral("no such file"));
        }
        QVERIFY(model.isNull());
    }
};

QTEST_MAIN(TestInstructorAccount)
#include "tst_instructoraccount.moc"
