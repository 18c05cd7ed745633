/*
 * Drives the roster import dialog through its real buttons and checks which message boxes appear,
 * how the dialog ends and what lands in the course folder. Before each test a fresh working folder
 * gets a course folder and a separate folder for files to import. The file dialog is replaced by a
 * callback that returns the fixture's preset path, so a test sets up the settings and the file
 * first, then browses, then imports. The shared settings, paths and preset answer are rebuilt or
 * cleared between tests.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsmanagement.h"
#include "gradebook/rosterimport/rosterimport.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Turns every text it is asked for into upper case, so a re-applied text shows.
class UpperTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // The null string returned for other contexts makes Qt fall back to the source text, so
        // button box texts and other classes stay as they are.
        return QLatin1String(context) == QLatin1String("RosterImport") ? QString::fromUtf8(source).toUpper()
                                                                       : QString();
    }
    // QTranslator counts as empty until a file is loaded, and installing an empty one sends no
    // LanguageChange event; without this override the dialog would never be told to re-apply its
    // texts.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestRosterImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // Handed to settings as a raw pointer, so it has to outlive it: it is declared before
    // settings, and cleanup() drops settings before the next init() replaces this object.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    QString course;
    QString outside;
    // What the file dialog was asked, and the file it answers with.
    QStringList asked;
    // An empty string plays the part of a file dialog that was cancelled.
    QString answer;

    std::unique_ptr<RosterImport> makeDialog()
    {
        auto dialog = std::make_unique<RosterImport>(settings.get());
        // The callback reads answer when Browse is clicked, not when the dialog is made, so a test
        // can change the answer between two clicks on the same dialog.
        dialog->setFileChooser([this](QWidget *, const QString &caption, const QString &filter) {
            asked << caption + QLatin1Char('|') + filter;
            return answer;
        });
        return dialog;
    }
    static QPushButton *button(RosterImport &dialog, QDialogButtonBox::StandardButton which)
    {
        // Children are looked up by object name; renaming one in the dialog makes findChild return
        // null and the test crash here rather than fail a comparison.
        return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }
    static QString pathText(RosterImport &dialog)
    {
        return dialog.findChild<QTextEdit *>(QStringLiteral("txtPath"))->toPlainText();
    }
    // Browse to file, then Import; the boxes shown meanwhile.
    QStringList browseAndImport(RosterImport &dialog, const QString &file)
    {
        // Has to exist before the clicks so that seen holds the boxes of both Browse and Import,
        // in the order they appeared.
        MessageBoxAnswerer boxes;
        answer = file;
        // Uses show() rather than exec(), which would block; the clicks can follow at once and the
        // caller can still check visibility and result afterwards.
        dialog.show();
        dialog.findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
        button(dialog, QDialogButtonBox::Ok)->click();
        return boxes.seen;
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // files left by an earlier one.
    void init()
    {
        // Comes first because the paths below are built from the current directory, which lies
        // inside this folder from here on.
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Chem"));
        outside = QDir::current().absoluteFilePath(QStringLiteral("Downloads"));
        // Creates the course folder on the way. SessionData is a directory, so a listing of plain
        // files in the course is still empty at the start.
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        QVERIFY(QDir().mkpath(outside));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(course);
        // One test object serves all rows; a leftover entry would break the comparison of asked
        // with a one-element list in check().
        asked.clear();
        answer.clear();
    }
    void cleanup()
    {
        // Settings go before the folder they were working in and before the variables they were
        // built on.
        settings.reset();
        folder.reset();
    }

    void form()
    {
        auto dialog = makeDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Import LMS Roster"));
        QCOMPARE(dialog->size(), QSize(410, 175));
        // Equal minimum and maximum sizes mean the user can't resize the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("grpLocateFile"))->title(),
                 QStringLiteral("Select a LMS Roster file to import"));
        auto *browse = dialog->findChild<QPushButton *>(QStringLiteral("cmdBrowse"));
        QCOMPARE(browse->text(), QStringLiteral("Browse"));
        // Browse starts as the default button; check() expects Import to take over once a file has
        // been accepted.
        QVERIFY(browse->isDefault());
        QCOMPARE(button(*dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("Import"));
        // Read-only, and so it looks: the window's colour, no caret, no
        // tab stop; Browse fills it.
        auto *path = dialog->findChild<QTextEdit *>(QStringLiteral("txtPath"));
        QVERIFY(path->isReadOnly());
        QCOMPARE(path->viewport()->palette().color(QPalette::Base),
                 dialog->palette().color(QPalette::Window));
        QCOMPARE(path->focusPolicy(), Qt::NoFocus);
    }

    // A tiny file per LMS type, checked as the course's roster reader reads it.
    void check_data()
    {
        // The column type must match QFETCH exactly, which is why the rows write 1u and not 1.
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("passes");
        QTest::newRow("General: a student") << 1u << QByteArray("Doe, Jane, JD01\n") << true;
        // Both lines have three cells, enough for a General roster, so the failure shows that
        // lines starting with '!' don't count as students.
        QTest::newRow("General: '!' lines only") << 1u << QByteArray("! a,b,c\r\n!x,y,z\n") << false;
        QTest::newRow("General: two cells") << 1u << QByteArray("Doe,Jane\n") << false;
        QTest::newRow("Blackboard: header only")
            << 2u << QByteArray("\"Last Name\",\"First Name\",\"Username\"\r\n") << false;
        QTest::newRow("Blackboard: header and a line")
            << 2u << QByteArray("\"Last Name\",\"First Name\",\"Username\"\r\n\"Doe\",\"Jane\",\"jd01\"\r\n")
            << true;
        QTest::newRow("D2L: header and a student")
            << 3u << QByteArray("OrgDefinedId,Username,Last Name,First Name\nx,jd01,Doe,Jane\n") << true;
        QTest::newRow("D2L: no header") << 3u << QByteArray("a,b,c\nd,e,f\n") << false;
        QTest::newRow("Canvas: CR LF lines, no header") << 4u << QByteArray("a,b,c\r\nd,e,f\r\n") << false;
        QTest::newRow("Canvas: header and a line")
            << 4u << QByteArray("Student,ID,SIS User ID,SIS Login ID\r\n\"Doe, Jane\",1,s1,jd01\r\n") << true;
        QTest::newRow("Canvas: header and a line starting with a space")
            << 4u << QByteArray("Student,ID,SIS User ID,SIS Login ID\r\n \"Doe, Jane\",1,s1,jd01\r\n")
            << false;
        QTest::newRow("Moodle: tabs")
            << 5u << QByteArray("First name\tSurname\tEmail address\nJane\tDoe\tj@x\n") << true;
        QTest::newRow("Moodle: commas")
            << 5u << QByteArray("First name,Surname,Email address\nJane,Doe,j@x\n") << false;
        QTest::newRow("Sakai: CR LF lines, no header") << 6u << QByteArray("a,b,c\r\nd,e,f\r\n") << false;
        QTest::newRow("Sakai: header and a line")
            << 6u << QByteArray("Student ID,Student Name\r\njd01,\"Doe, Jane\"\r\n") << true;
        QTest::newRow("Angel: header and a line")
            << 7u << QByteArray("Name,Login Name\r\nDoe Jane,jd01\r\n") << true;
    }
    void check()
    {
        QFETCH(unsigned, cms);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, passes);
        settings->setCms(cms);
        const QString file = outside + QStringLiteral("/export.csv");
        writeFile(file, bytes);
        auto dialog = makeDialog();
        const QStringList boxes = browseAndImport(*dialog, file);
        // The filter is only compared, not applied: the Moodle rows still hand over export.csv
        // although the dialog asked for *.txt.
        const QString expectedFilter =
            cms == 5 ? QStringLiteral("Text Files (*.txt)") : QStringLiteral("Comma Seperated Files (*.csv)");
        QCOMPARE(asked, QStringList{QStringLiteral("Import LMS Roster|") + expectedFilter});
        if (passes) {
            QCOMPARE(pathText(*dialog), QStringLiteral("export.csv"));
            QVERIFY(button(*dialog, QDialogButtonBox::Ok)->isDefault());
        } else {
            QVERIFY(pathText(*dialog).isEmpty());
            // value() gives an empty string when a box is missing, so the comparison fails instead
            // of indexing past the end. The second box shows that a refused file isn't kept for
            // Import.
            QCOMPARE(boxes.value(0),
                     QStringLiteral("Incorrect Roster File Format|The roster file format chosen "
                                    "does not match the LMS selected in settings. Please check "
                                    "your file and try again.|"));
            QCOMPARE(boxes.value(1),
                     QStringLiteral("No file selected|Please select a valid roster file and try again.|"));
        }
        // Angel has no roster file of its own, so nothing is copied.
        if (passes && cms != 7) {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY(dialog->isHidden());
            // Compared byte for byte, so CR LF endings and quotes must survive the copy; the
            // target name depends on the LMS type.
            QCOMPARE(readFile(course + QLatin1Char('/') + LMSManagement::getFileName(cms)), bytes);
        } else {
            QVERIFY(dialog->isVisible());
            QCOMPARE(QDir(course).entryList(QDir::Files), QStringList());
        }
    }

    void ownRosterIsAcceptedUncopied()
    {
        const QString roster = course + QStringLiteral("/roster.txt");
        writeFile(roster, "Doe,Jane,JD01\n");
        // Taken before the import: choosing the course's own roster must succeed without a box and
        // leave this time unchanged, so a rewrite with the same content would show too.
        const QDateTime before = QFileInfo(roster).lastModified();
        QVERIFY(QFile(roster).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        auto dialog = makeDialog();
        QCOMPARE(browseAndImport(*dialog, roster), QStringList());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(QFileInfo(roster).lastModified(), before);
    }

    void failedCopyKeepsTheOldRoster_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only course folder") << 1u << true;
        QTest::newRow("Angel: no roster file name") << 7u << false;
    }
    void failedCopyKeepsTheOldRoster()
    {
        QFETCH(unsigned, cms);
        QFETCH(bool, readOnly);
        settings->setCms(cms);
        writeFile(course + QStringLiteral("/roster.txt"), "Old,Roster,OR1\n");
        const QString file = outside + QStringLiteral("/export.csv");
        // One content suits both rows: the header line serves Angel, and the three cells of the
        // second line serve General. The file is accepted and the copy is the step that fails.
        writeFile(file, "Name,Login Name\nNew,Roster,NR1\n");
        // Includes hidden entries and folders, so a temporary or backup file left behind by the
        // failed copy would show.
        const QStringList before =
            QDir(course).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        auto dialog = makeDialog();
        QStringList boxes;
        {
            // Stays null in the Angel row, where the folder is writable and the missing file name
            // causes the failure. The block ends the guard before the results are checked.
            std::unique_ptr<ReadOnlyFolder> guard;
            if (readOnly)
                guard = std::make_unique<ReadOnlyFolder>(
                    course, QStringList{folder->path(), folder->filePath("Classes")});
            boxes = browseAndImport(*dialog, file);
        }
        QCOMPARE(boxes, QStringList{QStringLiteral("Error|Error copying file.|")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(readFile(course + QStringLiteral("/roster.txt")), QByteArray("Old,Roster,OR1\n"));
        QCOMPARE(QDir(course).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void cancelledBrowseForgetsTheFile()
    {
        const QString file = outside + QStringLiteral("/export.csv");
        writeFile(file, "Doe,Jane,JD01\n");
        auto dialog = makeDialog();
        dialog->show();
        answer = file;
        dialog->browseButtonClicked();
        QCOMPARE(pathText(*dialog), QStringLiteral("export.csv"));
        // The second browse is cancelled; it must drop the file accepted by the first, so Import
        // then reports that no file is selected.
        answer.clear();
        dialog->browseButtonClicked();
        MessageBoxAnswerer boxes;
        dialog->okButtonClicked();
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("No file selected|Please select a valid roster file "
                                                        "and try again.|")});
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(course + QStringLiteral("/roster.txt")));
    }

    void cancelEndsRejected()
    {
        auto dialog = makeDialog();
        dialog->show();
        button(*dialog, QDialogButtonBox::Cancel)->click();
        // A new QDialog already has the result Rejected, so the hidden check below is what proves
        // that Cancel closed it.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->isHidden());
    }

    void missingFileFails()
    {
        auto dialog = makeDialog();
        // Calls the check directly with a path that was never created; it must return false rather
        // than accept the file.
        QVERIFY(!dialog->verifySourceFile(outside + QStringLiteral("/none.csv")));
    }

    void languageChangeReappliesTexts()
    {
        auto dialog = makeDialog();
        UpperTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Qt passes the language change on to windows through the event loop, so the title is
        // polled; once it has changed, the other texts are compared directly.
        QTRY_COMPARE(dialog->windowTitle(), QStringLiteral("IMPORT LMS ROSTER"));
        QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("grpLocateFile"))->title(),
                 QStringLiteral("SELECT A LMS ROSTER FILE TO IMPORT"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->text(),
                 QStringLiteral("BROWSE"));
        QCoreApplication::removeTranslator(&translator);
        // Removing the translator sends another language change, and the source texts must come
        // back.
        QTRY_COMPARE(dialog->windowTitle(), QStringLiteral("Import LMS Roster"));
    }
};

// Supplies the main() with the application object that widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestRosterImport)
#include "tst_rosterimport.moc"
