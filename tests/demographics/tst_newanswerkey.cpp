// The answer-key editor on real key files, shown on an X server, with
// screenshots of its main states.

#include "answerkeyfile.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "demographics/spp/newanswerkey.h"
#include "demographics/spp/selfpaceddialogs.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers the save-file dialog with a path.
class SaveDialogAnswerer : public QObject
{
public:
    // The dialog's own event loop blocks the code that opened it, so the answer comes from a timer
    // that keeps firing inside that loop. Create the answerer before the click that opens the
    // dialog, and keep it in scope until the click returns.
    explicit SaveDialogAnswerer(const QString &path)
    {
        connect(&timer, &QTimer::timeout, this, [this, path] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The title is noted before the dialog is accepted, so a test can check which
                // dialog came up, or that none did when the list stays empty.
                titles << dialog->windowTitle();
                dialog->selectFile(path);
                // QDialog's accept is public and runs the file dialog's own.
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        timer.start(5);
    }
    QStringList titles;

private:
    // As a member, the timer stops with the answerer, so leaving the scope ends the polling.
    QTimer timer;
};

} // namespace

// Each test function runs between init() and cleanup(), with its own folder, course and settings.
// The tests drive the editor through its child widgets and then read the key files back from disk,
// so both the visible state and the stored rows are checked.
class TestNewAnswerKey : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    // The settings are constructed with a raw pointer to this object. It is declared before them
    // so that it is destroyed after them.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    // A second database connection that stays open while editors open, save and close their own.
    // cleanup() checks that it came through.
    StoreConnection other;
    QString course;

    // The lookup goes by object name, so the names in these helpers must match those the editor
    // gives its widgets.
    QSpinBox *spin(NewAnswerKey &editor)
    {
        return editor.findChild<QSpinBox *>(QStringLiteral("numQSpinBox"));
    }
    QTableView *table(NewAnswerKey &editor)
    {
        return editor.findChild<QTableView *>(QStringLiteral("tableView"));
    }
    QAbstractItemModel *model(NewAnswerKey &editor) { return table(editor)->model(); }
    QPushButton *button(NewAnswerKey &editor, QDialogButtonBox::StandardButton which)
    {
        return editor.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }
    // Rows count from 0: question 3 is row 2. Column 1 shows the question number, column 2 the
    // answer and column 3 the points.
    QString cell(NewAnswerKey &editor, int row, int column)
    {
        return model(editor)->index(row, column).data().toString();
    }
    void show(NewAnswerKey &editor)
    {
        editor.show();
        // No window manager activates it.
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
    }
    // Types a count into the spin box and ends it with Return.
    void setCount(NewAnswerKey &editor, int count)
    {
        // The focus must have arrived before the keys are sent. Selecting the old text makes the
        // digits replace it: typing 12 over 10 gives 12 rather than digits added to the old
        // number.
        spin(editor)->setFocus();
        QTRY_VERIFY(spin(editor)->hasFocus());
        spin(editor)->selectAll();
        QTest::keyClicks(spin(editor), QString::number(count));
        QTest::keyClick(spin(editor), Qt::Key_Return);
    }

private slots:
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        // This relative path is made in the process's current directory, while the course path
        // below is built from the folder object.
        QDir().mkpath(QStringLiteral("Resources"));
        course = folder->filePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        QVERIFY(settings->setCurrentCoursePath(course));
        // New questions take this value as their points, which is why column 3 of a new key reads
        // 3.
        settings->setPerformanceCorrectChoice(3);
        // The demographics store's connection stays open through it all.
        QVERIFY(other.open(course + QStringLiteral("/Demographics.sqlite")));
    }
    void cleanup()
    {
        // The connection is checked while it is still open, then closed before the folder that
        // holds its file is released.
        QVERIFY(other.survivedAlone());
        other.close();
        settings.reset();
        folder.reset();
    }

    void newKeyGrowsShrinksAndSaves()
    {
        {
            // An empty path starts a new key, here with ten unanswered questions. The enclosing
            // block destroys the editor before the saved file is read.
            NewAnswerKey editor(settings.get(), QString());
            show(editor);
            QCOMPARE(editor.windowTitle(), QStringLiteral("Answer Key"));
            QCOMPARE(editor.size(), QSize(602, 503));
            QCOMPARE(model(editor)->rowCount(), 10);
            for (int r = 0; r < 10; ++r) {
                QCOMPARE(cell(editor, r, 1), QString::number(r + 1));
                QCOMPARE(cell(editor, r, 2), QString());
                QCOMPARE(cell(editor, r, 3), QStringLiteral("3"));
            }
            saveScreenshot(editor, QStringLiteral("answerkey_new"));

            // The default changes while the editor is open. Only rows added afterwards take it:
            // question 12 gets 2 points, while the first ten keep 3.
            settings->setPerformanceCorrectChoice(2);
            setCount(editor, 12);
            QVERIFY(editor.isVisible()); // Return in the spin box does not save
            QCOMPARE(model(editor)->rowCount(), 12);
            QCOMPARE(cell(editor, 10, 1), QStringLiteral("11"));
            QCOMPARE(cell(editor, 11, 1), QStringLiteral("12"));
            QCOMPARE(cell(editor, 11, 3), QStringLiteral("2"));

            // The current row, 11, is among those removed by shrinking to 8, so the selection has
            // to move to the last row left, 7.
            table(editor)->setCurrentIndex(model(editor)->index(11, 2));
            setCount(editor, 8);
            QCOMPARE(model(editor)->rowCount(), 8);
            QCOMPARE(table(editor)->currentIndex().row(), 7);

            // Escape normally rejects a QDialog; this editor must stay open instead.
            QTest::keyClick(&editor, Qt::Key_Escape);
            QVERIFY(editor.isVisible());

            // Moving question 3 up exchanges its answer and points with 2.
            model(editor)->setData(model(editor)->index(1, 2), QStringLiteral("B"));
            model(editor)->setData(model(editor)->index(2, 2), QStringLiteral("C,D"));
            model(editor)->setData(model(editor)->index(2, 3), 5);
            table(editor)->setCurrentIndex(model(editor)->index(2, 2));
            QTest::mouseClick(editor.findChild<QToolButton *>(QStringLiteral("upArrowToolButton")),
                              Qt::LeftButton);
            // The question numbers stay in place while the contents trade rows: row 1 now holds
            // C,D with 5 points, row 2 holds B with 3. The selection follows the moved question to
            // row 1.
            QCOMPARE(cell(editor, 1, 1), QStringLiteral("2"));
            QCOMPARE(cell(editor, 1, 2), QStringLiteral("C,D"));
            QCOMPARE(cell(editor, 1, 3), QStringLiteral("5"));
            QCOMPARE(cell(editor, 2, 1), QStringLiteral("3"));
            QCOMPARE(cell(editor, 2, 2), QStringLiteral("B"));
            QCOMPARE(cell(editor, 2, 3), QStringLiteral("3"));
            QCOMPARE(table(editor)->currentIndex().row(), 1);
            saveScreenshot(editor, QStringLiteral("answerkey_edited"));

            // Return outside the spin box presses Save; an empty answer is
            // refused with the BLANK message.
            const QString target = course + QStringLiteral("/quiz.sqlite");
            {
                // Both answerers are armed, so the empty title list proves that the refusal comes
                // before the save dialog is ever opened.
                MessageBoxAnswerer boxes;
                SaveDialogAnswerer files(target);
                table(editor)->setFocus();
                QTRY_VERIFY(table(editor)->hasFocus());
                QTest::keyClick(table(editor), Qt::Key_Return);
                QCOMPARE(boxes.seen, QStringList{QStringLiteral(
                                         "Answer Key|To save an incomplete answer key, the text "
                                         "\"BLANK\" must be typed in the Correct Answer field.|")});
                QVERIFY(files.titles.isEmpty());
                QVERIFY(editor.isVisible());
            }
            // Fills the six rows without an answer, 0 and 3 to 7. Lower case is used on purpose of
            // the check below: the editor accepts it and stores it as typed.
            for (int r = 0; r < 8; ++r)
                if (cell(editor, r, 2).isEmpty())
                    model(editor)->setData(model(editor)->index(r, 2), QStringLiteral("blank"));
            SaveDialogAnswerer files(target);
            button(editor, QDialogButtonBox::Save)->click();
            QCOMPARE(files.titles, QStringList{QStringLiteral("Save Answer Key File")});
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        }
        // Read only after the editor is gone, so this is the file's final state. Its working
        // database, ballotixsqldb.sqlite, must not be left in the course folder either.
        const QList<KeyRow> saved = readKey(course + QStringLiteral("/quiz.sqlite"));
        QCOMPARE(saved.size(), 8);
        QCOMPARE(saved.at(1), (KeyRow{2, "C,D", 5}));
        QCOMPARE(saved.at(2), (KeyRow{3, "B", 3}));
        QCOMPARE(saved.at(7), (KeyRow{8, "blank", 3}));
        QVERIFY(!QFileInfo::exists(course + QStringLiteral("/ballotixsqldb.sqlite")));
    }

    void largeKeyIsRenumbered()
    {
        const QString key = course + QStringLiteral("/big.sqlite");
        QList<KeyRow> rows;
        // The stored numbers run down from 500 to 381, so they disagree with the row order. The
        // editor must keep the stored order and number it afresh: A0, stored as 500, becomes
        // question 1.
        for (int i = 0; i < 120; ++i)
            rows.append({500 - i, QStringLiteral("A%1").arg(i), 1});
        QVERIFY(writeKey(key, rows));
        NewAnswerKey editor(settings.get(), key);
        show(editor);
        // The spin box shows 99 although the model has 120 rows. Opening a long key must not cut
        // it to the count the box can show.
        QCOMPARE(spin(editor)->value(), 99);
        QCOMPARE(model(editor)->rowCount(), 120);
        for (int r = 0; r < 120; ++r) {
            QCOMPARE(cell(editor, r, 1), QString::number(r + 1));
            QCOMPARE(cell(editor, r, 2), QStringLiteral("A%1").arg(r));
        }
        saveScreenshot(editor, QStringLiteral("answerkey_opened"));
        button(editor, QDialogButtonBox::Cancel)->click();
        QVERIFY(!editor.isVisible());
    }

    void olderKeyIsImportedAndSavedAsSqlite()
    {
        const QString spp = course + QStringLiteral("/old.spp");
        // The older format is text: a header line, then number, answer and points separated by
        // commas. The semicolon in B;C belongs to the answer and must survive both import and
        // saving.
        writeFile(spp, "AKCSV,x\r\n1,A,2\r\n2,B;C,1\r\n");
        const QString target = course + QStringLiteral("/old.sqlite");
        {
            NewAnswerKey editor(settings.get(), spp);
            show(editor);
            QCOMPARE(spin(editor)->value(), 2);
            QCOMPARE(cell(editor, 1, 2), QStringLiteral("B;C"));
            saveScreenshot(editor, QStringLiteral("answerkey_imported"));
            SaveDialogAnswerer files(target);
            button(editor, QDialogButtonBox::Save)->click();
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        }
        QCOMPARE(readKey(target), (QList<KeyRow>{{1, "A", 2}, {2, "B;C", 1}}));
        // Importing leaves the older file where it was; the save only adds the new one.
        QVERIFY(QFileInfo::exists(spp));
        QVERIFY(!QFileInfo::exists(course + QStringLiteral("/ballotixsqldb.sqlite")));
    }

    void cancelGivesBackTheKeyAsOpened()
    {
        const QString key = course + QStringLiteral("/key.sqlite");
        QList<KeyRow> rows;
        // Answer and points differ in each row, so a restored row that is wrong or out of place
        // shows up in the comparison.
        for (int i = 1; i <= 10; ++i)
            rows.append({i, QStringLiteral("A%1").arg(i), double(i)});
        QVERIFY(writeKey(key, rows));
        NewAnswerKey editor(settings.get(), key);
        show(editor);
        setCount(editor, 8);
        // Shrinking is written to the opened file at once, before any Save. Cancel therefore has
        // to bring back the rows as they were at opening, all ten, and not the eight of the step
        // before.
        QCOMPARE(readKey(key).size(), 8);
        setCount(editor, 6);
        QCOMPARE(readKey(key).size(), 6);
        saveScreenshot(editor, QStringLiteral("answerkey_reduced"));
        button(editor, QDialogButtonBox::Cancel)->click();
        QVERIFY(!editor.isVisible());
        QCOMPARE(readKey(key), rows);
    }

    void refusedSaveKeepsTheEditor_data()
    {
        QTest::addColumn<bool>("retry"); // else close the window
        QTest::newRow("second Save works") << true;
        QTest::newRow("closing restores") << false;
    }
    void refusedSaveKeepsTheEditor()
    {
        QFETCH(bool, retry);
        const QString key = course + QStringLiteral("/key.sqlite");
        const QList<KeyRow> rows = {{1, "A", 1}, {2, "B", 1}, {3, "C", 1}, {4, "D", 1}, {5, "E", 1}};
        // With refuseAnswerZ passed in, the key is set up so that saving the answer Z fails, which
        // forces the error path below.
        QVERIFY(writeKey(key, rows, {refuseAnswerZ}));
        NewAnswerKey editor(settings.get(), key);
        show(editor);
        setCount(editor, 3);
        model(editor)->setData(model(editor)->index(0, 2), QStringLiteral("Z"));
        {
            MessageBoxAnswerer boxes;
            SaveDialogAnswerer files(course + QStringLiteral("/copy.sqlite"));
            button(editor, QDialogButtonBox::Save)->click();
            QCOMPARE(boxes.seen,
                     QStringList{QStringLiteral("Answer Key|Unable to save records to the database.|")});
        }
        QVERIFY(editor.isVisible());
        // The earlier reduction to three rows is on disk, but the Z is not: the first answer is
        // still A. No copy may appear under the chosen name.
        QCOMPARE(readKey(key), rows.mid(0, 3));
        QVERIFY(!QFileInfo::exists(course + QStringLiteral("/copy.sqlite")));
        if (!retry) {
            // Closing the window after a failed save acts like Cancel: all five original rows
            // return, including the two removed by the reduction.
            editor.close();
            QVERIFY(!editor.isVisible());
            QCOMPARE(readKey(key), rows);
            return;
        }
        // The connection stays open: a second Save works.
        model(editor)->setData(model(editor)->index(0, 2), QStringLiteral("Y"));
        {
            SaveDialogAnswerer files(course + QStringLiteral("/second.sqlite"));
            button(editor, QDialogButtonBox::Save)->click();
        }
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(readKey(course + QStringLiteral("/second.sqlite")),
                 (QList<KeyRow>{{1, "Y", 1}, {2, "B", 1}, {3, "C", 1}}));
        // Saving an opened key under another name leaves only the new file, unlike the import of
        // an older key, where the source stays.
        QVERIFY(!QFileInfo::exists(key));
    }

    // The start window's Open Answer Key: a database that is no answer key
    // (the course's demographics store, an empty file) is refused with a
    // box and left as it was; a key opens in the editor.
    void openingRefusesWhatIsNoKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("demographics store") << "store" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("answer key") << "key" << true;
    }
    void openingRefusesWhatIsNoKey()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QString path;
        if (kind == QLatin1String("store")) {
            path = course + QStringLiteral("/Demographics.sqlite");
            {
                // The connection object and its query must be gone before removeDatabase() is
                // called, since Qt warns about a connection that is still in use. Hence the inner
                // block.
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QVERIFY(
                    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS BX_DEMOGRAPHICS_QUESTIONS"
                                                      "(SeedId text, Title text)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        } else if (kind == QLatin1String("empty")) {
            path = course + QStringLiteral("/empty.sqlite");
            // SQLite opens a file of zero bytes as a valid, empty database, so a successful open
            // alone does not show that the file is a key.
            writeFile(path, QByteArray());
        } else {
            path = course + QStringLiteral("/quiz.sqlite");
            QVERIFY(writeKey(path, {{1, "A", 2}, {2, "B", 1}}));
        }
        // Taken before the editor runs, so that the checks at the end can show a refused file was
        // not changed.
        const QStringList tablesBefore = keyTables(path);
        const QByteArray bytesBefore = readFile(path);

        QStringList boxes;
        bool editorShown = false;
        bool shot = false;
        QTimer answer;
        // runAnswerKeyEditor() blocks while a window is up, so this timer answers from within it.
        // It handles whichever modal window appears: a message box is recorded and dismissed, an
        // editor is noted and cancelled.
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // A zero wait only asks whether the box is on screen yet. If not, the next tick
                // tries again, so the picture is taken of a box that is really shown.
                if (!QTest::qWaitForWindowExposed(box, 0))
                    return;
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                shot = box->grab().save(screenshotFolder() + QStringLiteral("/answerkey_refused_") + kind +
                                        QStringLiteral(".png"));
                box->button(QMessageBox::Ok)->click();
            } else if (auto *editor = qobject_cast<NewAnswerKey *>(modal)) {
                editorShown = true;
                button(*editor, QDialogButtonBox::Cancel)->click();
            }
        });
        answer.start(10);
        SelfPacedDialogs dialogs(settings.get(), nullptr);
        dialogs.runAnswerKeyEditor(path);
        answer.stop();

        QCOMPARE(editorShown, opens);
        if (opens) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        // Exactly one box: the refusal must not be followed by a second message.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first(), QStringLiteral("Answer Key|The file \"%1\" is not an answer key. Choose an "
                                               "answer key file saved by the answer-key editor.")
                                    .arg(QFileInfo(path).fileName()));
        QVERIFY(shot);
        QCOMPARE(keyTables(path), tablesBefore);
        QVERIFY(!keyTables(path).contains(QStringLiteral("BX_SPP_ANSWER_KEY")));
        // Comparing the bytes catches changes that leave the list of tables the same.
        QCOMPARE(readFile(path), bytesBefore);
        QVERIFY(!QFileInfo::exists(course + QStringLiteral("/ballotixsqldb.sqlite")));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestNewAnswerKey)
#include "tst_newanswerkey.moc"
