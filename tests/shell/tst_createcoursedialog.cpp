/*
 * Runs the create-course dialog against a real Classes folder and checks both what the dialog
 * shows and what it leaves on disk. Before each test, init() builds a fresh working folder with
 * one existing course, Chem, and shows a new dialog on it; cleanup() takes both down again. Names
 * reach the field by typing, by pasting or by setText, which skips the input filter, so the filter
 * and the check made on Create are tested separately.
 */
#include "shell/startwindow/createcoursedialog.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestCreateCourseDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // The dialog is given a pointer to this member, so it must outlive the dialog. init() assigns
    // a new path to it before building the next dialog, and its address stays the same.
    QDir classes;
    std::unique_ptr<CreateCourseDialog> dialog;
    QString screenshots;

    void shoot(const QString &name)
    {
        QVERIFY(dialog->grab().save(screenshots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        screenshots = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() +
                                                                          QStringLiteral("/screenshots"));
        QVERIFY(QDir().mkpath(screenshots));
    }

    void init()
    {
        // Comes first, because the relative path in the next line lands in the working folder only
        // once that folder is the current directory.
        folder = std::make_unique<WorkingFolder>();
        QVERIFY(QDir().mkpath(QStringLiteral("Classes/Chem")));
        classes = QDir(folder->filePath(QStringLiteral("Classes")));
        dialog = std::make_unique<CreateCourseDialog>(&classes);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void cleanup()
    {
        // The dialog goes first, as it works on a path inside the folder that is removed next.
        dialog.reset();
        folder.reset();
    }

    void newCourseFolder()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Create a New Course"));
        shoot(QStringLiteral("create-course-empty"));
        dialog->nameField()->setText(QStringLiteral("  Bio 101  "));
        dialog->createButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->getCourseName(), QStringLiteral("Bio 101"));
        // Accepting empties the field for the next use, so the created name has to be taken from
        // getCourseName(), which keeps it with the outer blanks removed.
        QVERIFY(dialog->nameField()->text().isEmpty());

        const QDir course(classes.filePath(QStringLiteral("Bio 101")));
        // Hidden entries are included, so a stray file of that kind would fail the comparison too.
        // The order is case-sensitive, which puts roster.txt after the capitalised folders.
        QCOMPARE(course.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 (QStringList{"Html", "Images", "SessionData", "roster.txt"}));
        QCOMPARE(QDir(course.filePath("SessionData")).entryList(QDir::Files), QStringList{"RemoteID.csv"});
        QCOMPARE(QFileInfo(course.filePath("SessionData/RemoteID.csv")).size(), 0);
        QVERIFY(QDir(course.filePath("Images")).isEmpty());
        QVERIFY(QDir(course.filePath("Html")).isEmpty());

        const QByteArray roster = readFile(course.filePath("roster.txt"));
        QVERIFY(roster.endsWith("Marwick, Lena, lmarwick\r\n"));
        // Both counts being 12 means that each line feed belongs to a CR LF pair. That is also why
        // the lines split at the line feed below still end in a carriage return.
        QCOMPARE(roster.count("\r\n"), 12);
        QCOMPARE(roster.count('\n'), 12);
        const QList<QByteArray> lines = roster.split('\n');
        QCOMPARE(lines.at(2),
                 QByteArray("! If you are using Angel, Blackboard or another LMS see instructions\r"));
        QCOMPARE(lines.at(0), QByteArray("!\r"));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::newRow("colon refused") << "Bio: 101"
                                       << "Bio 101";
        // A refused key is dropped alone and typing goes on. The letter s appears twice in the
        // result because it was typed on both sides of the apostrophe.
        QTest::newRow("every refused character") << "a%b/c!d{e}f@g#h=i.j:k+l]m^n[o(p)q&r\"s's*t$u"
                                                 << "abcdefghijklmnopqrsstu";
        QTest::newRow("blanks and other signs kept") << "Lab - 2, A;_~"
                                                     << "Lab - 2, A;_~";
    }

    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QTest::keyClicks(dialog->nameField(), typed);
        QCOMPARE(dialog->nameField()->text(), field);
    }

    // A paste is taken or refused as a whole: one colon in it leaves the field at Bio, whereas
    // typing the same text would lose only the colon.
    void pasteWithRefusedCharacter()
    {
        dialog->nameField()->setText(QStringLiteral("Bio"));
        QApplication::clipboard()->setText(QStringLiteral(" 101: Lab"));
        dialog->nameField()->paste();
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Bio"));
        QApplication::clipboard()->setText(QStringLiteral(" 101 Lab"));
        dialog->nameField()->paste();
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Bio 101 Lab"));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "    "
                                << "Course name cannot be blank.";
        QTest::newRow("256 characters")
            << QString(256, QLatin1Char('a')) << "Course name is too long (max 255 characters).";
        QTest::newRow("existing, other case") << "chem"
                                              << "Course already exists.";
        QTest::newRow("existing, trimmed") << " Chem "
                                           << "Course already exists.";
        const QString notUsable = QStringLiteral("This name cannot be used for a course folder.");
        QTest::newRow("backslash") << "A\\B" << notUsable;
        QTest::newRow("slash") << "A/B" << notUsable;
        QTest::newRow("dot dot") << ".." << notUsable;
        QTest::newRow("leading dot") << ".hidden" << notUsable;
        QTest::newRow("trailing dot") << "Bio." << notUsable;
        // The literal is split because a hex escape takes in all hex digits that follow; written
        // as one string, the digits 101 would become part of the escape.
        QTest::newRow("control character") << QStringLiteral("Bio\x01") + "101" << notUsable;
        QTest::newRow("device name") << "con" << notUsable;
        QTest::newRow("device name with extension") << "LPT1.txt" << notUsable;
        // 200 characters pass the limit of 255, but each of these letters takes two bytes in
        // UTF-8. The folder name would need 400 bytes, more than the 255 that common file systems
        // allow, hence the different message.
        QTest::newRow("200 two-byte letters")
            << QString(200, QChar(0x00E9)) << "Course name is too long for a course folder.";
    }

    // Names set or pasted past the validator are checked again before they
    // become a path; nothing is created and the dialog stays open.
    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Hidden entries are listed as well, since a folder made for the row .hidden would
        // otherwise go unnoticed.
        const QStringList before = classes.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        dialog->nameField()->setText(name);
        dialog->createButton()->click();
        QVERIFY(dialog->isVisible());
        // Rejected is also the result of a dialog that has not been closed yet, so the visibility
        // check above is what shows that it stayed open.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), message);
        QCOMPARE(dialog->nameField()->styleSheet(), QStringLiteral("border: 2px solid red"));
        QCOMPARE(dialog->nameField()->text(), name.trimmed());
        QCOMPARE(classes.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(dialog->getCourseName().isEmpty());
        if (QByteArray(QTest::currentDataTag()) == "256 characters")
            shoot(QStringLiteral("create-course-too-long"));

        // Editing turns the border grey and hides the message.
        QTest::keyClick(dialog->nameField(), Qt::Key_X);
        QCOMPARE(dialog->nameField()->styleSheet(), QStringLiteral("border: 2px solid grey"));
        QVERIFY(!dialog->errorLabel()->isVisible());
    }

    void longestNameAccepted()
    {
        // With plain ASCII letters 255 characters are also 255 bytes, so this name sits exactly on
        // both limits; the refused row has one more.
        dialog->nameField()->setText(QString(255, QLatin1Char('z')));
        dialog->createButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(classes.exists(QString(255, QLatin1Char('z'))));
    }

    void folderNotCreatedIsAnInputError()
    {
        {
            // The inner block limits the read-only state to the click. It ends before the checks
            // and before cleanup() has to remove the folder.
            ReadOnlyFolder readOnly(classes.path(), {folder->path()});
            dialog->nameField()->setText(QStringLiteral("Physics"));
            dialog->createButton()->click();
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Unable to create course folder."));
        QVERIFY(!classes.exists(QStringLiteral("Physics")));
    }

    void cancelClears()
    {
        // The name clashes with Chem, which brings up the message and the red border, so that
        // Cancel has something to clear.
        dialog->nameField()->setText(QStringLiteral("chem"));
        dialog->createButton()->click();
        QVERIFY(dialog->errorLabel()->isVisible());
        dialog->cancelButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->nameField()->text().isEmpty());
        QVERIFY(!dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->nameField()->styleSheet(), QStringLiteral("border: 2px solid grey"));
    }
};

QTEST_MAIN(TestCreateCourseDialog)
#include "tst_createcoursedialog.moc"
