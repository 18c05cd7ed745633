// Answer-key files as the editor opens, imports and saves them: on
// connections of their own, beside another open connection.

#include "answerkeyfile.h"
#include "demographics/dbconnection.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QtTest>

namespace {

// A single answer, two answers joined by a comma with fractional points, and BLANK worth 0: saved
// keys are compared with this list, so order and numbers count too.
const QList<KeyRow> threeRows = {{1, "A", 1}, {2, "B,C", 2.5}, {3, "BLANK", 0}};

// Fills a fresh model with rows (the Question column unlocked as the
// editor does while it appends).
void fillModel(SqlTableModel *model, const QList<KeyRow> &rows)
{
    // setData refuses the Question column while it is locked, so the question numbers below would
    // be lost without this.
    model->enableQuestionEditing();
    const int first = model->rowCount();
    model->insertRows(first, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        model->setData(model->index(first + i, 1), rows.at(i).question);
        model->setData(model->index(first + i, 2), rows.at(i).answer);
        model->setData(model->index(first + i, 3), rows.at(i).points);
    }
    model->disableQuestionEditing();
}

} // namespace

// Each test works in a WorkingFolder of its own and reads the key back by path with readKey, so a
// result has to be in the file and not just in the model. Whatever dbConnection opens or closes
// must leave the connection in other alone, which cleanup checks.
class TestAnswerKeyFile : public QObject
{
    Q_OBJECT
    StoreConnection other;
    std::unique_ptr<QTemporaryDir> otherFolder;

private slots:
    // The demographics store's connection, open through every test.
    void init()
    {
        otherFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(other.open(otherFolder->filePath(QStringLiteral("Demographics.sqlite"))));
    }
    void cleanup()
    {
        QVERIFY(other.survivedAlone());
        other.close();
    }

    // Of the four rows, the empty answer and the one of two spaces go; the word blank in lower
    // case is an answer and stays with its 2 points. The connection lives in an inner block, so
    // the last comparison reads the file after it has closed.
    void openingDropsRowsWithoutAnswer()
    {
        WorkingFolder folder;
        const QString path = folder.filePath(QStringLiteral("key.sqlite"));
        QVERIFY(writeKey(path, {{1, "A", 1}, {2, "", 1}, {3, "  ", 1}, {4, "blank", 2}}));
        {
            dbConnection connection(path, true);
            QCOMPARE(connection.fileName(), path);
            SqlTableModel *model = connection.model();
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("CorrectAnswer"));
            // The Question column is written only while unlocked.
            model->disableQuestionEditing();
            QVERIFY(!model->setData(model->index(0, 1), 7));
            model->enableQuestionEditing();
            // The model accepts 7, but nothing saves it: the connection ends with the edit
            // pending, and the file still has question 1 below.
            QVERIFY(model->setData(model->index(0, 1), 7));
        }
        const QList<KeyRow> expected = {{1, "A", 1}, {4, "blank", 2}};
        QCOMPARE(readKey(path), expected);
    }

    void importSpp_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<KeyRow>>("expected");
        // The header matches in lower case and in quotes. CR LF, a lone CR and LF all end a line,
        // the empty line takes no question number, and the blanks round B are trimmed.
        QTest::newRow("AKCSV any case, quoted")
            << QByteArray("\"akcsv\",7\r\n1,A,2\r\n\r\n2, B ,1\r3,C,1.5\n")
            << QList<KeyRow>{{1, "A", 2}, {2, "B", 1}, {3, "C", 1.5}};
        // Without AKCSV as the first field nothing is imported, though the connection still names
        // the working file and its model has no rows.
        QTest::newRow("another first field") << QByteArray("KEY,1\n1,A,2\n") << QList<KeyRow>{};
        QTest::newRow("empty file") << QByteArray() << QList<KeyRow>{};
        // Unlike an empty line, three commas make a line with fields: it becomes question 2 with
        // BLANK and 0 points, and C stays question 3.
        QTest::newRow("line of commas keeps its number")
            << QByteArray("AKCSV\n1,A,1\n,,,\n3,C,2\n")
            << QList<KeyRow>{{1, "A", 1}, {2, "BLANK", 0}, {3, "C", 2}};
        // Read as stored, either would be dropped on opening and shift
        // every later question onto the next one's answer.
        QTest::newRow("byte-order mark or control characters only")
            << QByteArrayLiteral("AKCSV\n1,A,1\n2,\xEF\xBB\xBF,1\n3,\0\t,2\n4,C,1\n")
            << QList<KeyRow>{{1, "A", 1}, {2, "BLANK", 1}, {3, "BLANK", 2}, {4, "C", 1}};
        // The literal is cut after \xBF and \x01 because a hex escape takes in all hex digits that
        // follow, and A, B and 2 are such digits. QByteArrayLiteral takes its length from the
        // array, so the NUL before A does not end the data.
        QTest::newRow("byte-order mark or NUL before an answer")
            << QByteArrayLiteral("\xEF\xBB\xBF"
                                 "AKCSV\n1,\0A,1\n2,\xEF\xBB\xBF"
                                 "B,\x01"
                                 "2\n3,C,1\n")
            << QList<KeyRow>{{1, "A", 1}, {2, "B", 2}, {3, "C", 1}};
    }
    void importSpp()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<KeyRow>, expected);
        WorkingFolder folder;
        const QString spp = folder.filePath(QStringLiteral("old.spp"));
        writeFile(spp, content);
        // Opening a .spp file imports it into ballotixsqldb.sqlite in the same folder, and the
        // connection then works on that file; the .spp itself must stay byte for byte as it was.
        dbConnection connection(spp, true);
        const QString working = QDir(folder.path()).absoluteFilePath(QStringLiteral("ballotixsqldb.sqlite"));
        QCOMPARE(connection.fileName(), working);
        QCOMPARE(connection.model()->rowCount(), expected.size());
        QCOMPARE(readKey(working), expected);
        QCOMPARE(readFile(spp), content);
        // Question n of a run is scored against line n of the file.
        dbConnection::KeyMap map;
        // The returned size counts all rows, BLANK ones included, while the map leaves BLANK
        // questions out; the loop below checks both sides of that.
        QCOMPARE(dbConnection::loadAnswerKey(working, true, &map).size(), expected.size());
        for (int n = 1; n <= expected.size(); ++n) {
            const KeyRow &row = expected.at(n - 1);
            const bool blank = row.answer == QLatin1String("BLANK");
            QCOMPARE(map.contains(n), !blank);
            if (!blank)
                QCOMPARE(map.value(n).first, row.answer.toUpper().split(','));
        }
    }

    // The earlier import stays under a dated name (the month abbreviation
    // of the system locale, "déc." here in December, must be quoted).
    void twoImportsKeepTheEarlierOneApart()
    {
        WorkingFolder folder;
        const QString first = folder.filePath(QStringLiteral("first.spp"));
        const QString second = folder.filePath(QStringLiteral("second.spp"));
        writeFile(first, "AKCSV\n1,A,1\n2,B,1\n");
        writeFile(second, "AKCSV\n1,X,3\n");
        const QString working = folder.filePath(QStringLiteral("ballotixsqldb.sqlite"));
        // The connection ends with each pass, so the second import meets the finished table of the
        // first in the shared working file and has to move it aside.
        for (const QString &spp : {first, second}) {
            dbConnection connection(spp, true);
            QVERIFY(connection.isOpen());
        }
        const QStringList tables = keyTables(working);
        QCOMPARE(tables.size(), 2);
        QCOMPARE(tables.at(0), QStringLiteral("BX_SPP_ANSWER_KEY"));
        const QString dated = QStringLiteral("BX_SPP_ANSWER_KEY_") +
                              QLocale::system().monthName(QDate::currentDate().month(), QLocale::ShortFormat);
        QVERIFY2(tables.at(1).startsWith(dated), qPrintable(tables.at(1)));
        QCOMPARE(readKey(working), (QList<KeyRow>{{1, "X", 3}}));
        QCOMPARE(readKey(working, tables.at(1)), (QList<KeyRow>{{1, "A", 1}, {2, "B", 1}}));
    }

    void save_data()
    {
        QTest::addColumn<bool>("existing");       // an opened key, else a new one
        QTest::addColumn<QString>("destination"); // in the folder
        QTest::addColumn<bool>("destinationExists");
        QTest::addColumn<bool>("sourceRemains");
        QTest::newRow("new key") << false << "answerkey.sqlite" << false << false;
        QTest::newRow("existing destination replaced") << false << "answerkey.sqlite" << true << false;
        QTest::newRow("new name moves the file") << true << "renamed.sqlite" << false << false;
        QTest::newRow("Key.sqlite beside key.sqlite") << true << "Key.sqlite" << true << false;
        // The leading ./ spells the source's own path in another way. The save has to recognise
        // it, or the key would be removed as the source of a move.
        QTest::newRow("same path in place") << true << "./key.sqlite" << true << true;
    }
    void save()
    {
        QFETCH(bool, existing);
        QFETCH(QString, destination);
        QFETCH(bool, destinationExists);
        QFETCH(bool, sourceRemains);
        WorkingFolder folder;
        const QString key = folder.filePath(QStringLiteral("key.sqlite"));
        const QString target = folder.filePath(destination);
        if (existing)
            QVERIFY(writeKey(key, {{5, "D", 1}, {6, "E", 1}}));
        // A target that exists by now is the key itself under another spelling and keeps its rows.
        // Otherwise it gets four rows, one more than will be saved, so a leftover row would show.
        if (destinationExists && !QFileInfo::exists(target))
            QVERIFY(writeKey(target, {{9, "Z", 9}, {8, "Y", 8}, {7, "X", 7}, {6, "W", 6}}));
        dbConnection connection(existing ? key : folder.path(), existing);
        const QString source = connection.fileName();
        SqlTableModel *model = connection.model();
        // Removed rows still pending stay out of the saved key.
        if (existing)
            QVERIFY(model->removeRows(0, model->rowCount()));
        fillModel(model, threeRows);
        QCOMPARE(connection.save(target), dbConnection::SaveOk);
        QVERIFY(!connection.isOpen());
        QCOMPARE(readKey(target), threeRows);
        QCOMPARE(keyTables(target), QStringList{QStringLiteral("BX_SPP_ANSWER_KEY")});
        QCOMPARE(QFileInfo::exists(source), sourceRemains);
    }

    // A save that fails at moving the file has already written the rows to the working file. The
    // connection must stay usable, so the same object can save to another place afterwards.
    void saveIntoReadOnlyFolderCanBeRetried()
    {
        WorkingFolder folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("locked")));
        const QString locked = folder.filePath(QStringLiteral("locked"));
        dbConnection connection(folder.path(), false);
        const QString source = connection.fileName();
        fillModel(connection.model(), threeRows);
        // The working file stays writable for the dropped user; the
        // destination's folder does not.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777)));
        // The flags have one hex digit each for owner, user, group and other; 7 is read, write and
        // execute, 6 is read and write.
        QVERIFY(QFile::setPermissions(source, QFileDevice::Permissions(0x6666)));
        {
            ReadOnlyFolder readOnly(locked, {folder.path()});
            QCOMPARE(connection.save(locked + QStringLiteral("/key.sqlite")), dbConnection::RenameFailed);
        }
        QVERIFY(connection.isOpen());
        QVERIFY(!QFileInfo::exists(locked + QStringLiteral("/key.sqlite")));
        QCOMPARE(readKey(source), threeRows);
        QCOMPARE(connection.model()->rowCount(), 3);
        const QString target = folder.filePath(QStringLiteral("key.sqlite"));
        QCOMPARE(connection.save(target), dbConnection::SaveOk);
        QCOMPARE(readKey(target), threeRows);
        QVERIFY(!QFileInfo::exists(source));
    }

    void destinationThatCannotBeReplaced()
    {
        WorkingFolder folder;
        const QString key = folder.filePath(QStringLiteral("key.sqlite"));
        QVERIFY(writeKey(key, {{1, "A", 1}}));
        const QString target = folder.filePath(QStringLiteral("taken.sqlite"));
        // A folder with something in it stands at the destination, so it cannot be removed as a
        // file could. The save reports OverwriteFailed and must leave both the key and the folder
        // as they were.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        dbConnection connection(key, true);
        QCOMPARE(connection.save(target), dbConnection::OverwriteFailed);
        QVERIFY(connection.isOpen());
        QCOMPARE(readKey(key), (QList<KeyRow>{{1, "A", 1}}));
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    }

    // The file is set up with refuseAnswerZ, so changing the second answer from B to Z makes the
    // save fail. The old rows must still be there in full, no destination may appear, and
    // restoreAnswerKey needs the backup table, which it then drops.
    void refusedInsertLeavesTheKeyAndItsBackup()
    {
        WorkingFolder folder;
        const QString key = folder.filePath(QStringLiteral("key.sqlite"));
        const QList<KeyRow> original = {{1, "A", 1}, {2, "B", 1}};
        QVERIFY(writeKey(key, original, {refuseAnswerZ}));
        dbConnection connection(key, true);
        SqlTableModel *model = connection.model();
        connection.backupAnswerKey();
        QVERIFY(model->setData(model->index(1, 2), QStringLiteral("Z")));
        QCOMPARE(connection.save(folder.filePath(QStringLiteral("other.sqlite"))),
                 dbConnection::SaveRecordsFailed);
        QVERIFY(connection.isOpen());
        QCOMPARE(readKey(key), original);
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("other.sqlite"))));
        // The backup survived the refused save.
        QVERIFY(keyTables(key).contains(QStringLiteral("BX_SPP_ANSWER_KEY_BACKUP")));
        connection.restoreAnswerKey();
        QCOMPARE(readKey(key), original);
        QVERIFY(!keyTables(key).contains(QStringLiteral("BX_SPP_ANSWER_KEY_BACKUP")));
    }
};

int main(int argc, char *argv[])
{
    // Dated table names take the system locale's month abbreviation.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    // A main of its own is needed because LC_ALL has to be set before the application object and
    // the first use of QLocale::system(). A QCoreApplication will do, as no widget is created.
    QCoreApplication app(argc, argv);
    WorkingFolder::quietDebugLog();
    TestAnswerKeyFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_answerkeyfile.moc"
