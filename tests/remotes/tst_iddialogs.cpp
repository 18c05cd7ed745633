/*
 * Drives the dialogs for entering a remote ID and for dealing with a remote that no student is
 * registered for, through their own fields and buttons. Each test gets a fresh working folder with
 * one course in it. The results are then checked in three places: what the dialog shows, the flags
 * or IDs it hands over, and the files it wrote. Message boxes are answered by a helper that also
 * records their text, and it has to exist before the action that opens a box.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "remotes/dialogs/addclickerid.h"
#include "remotes/dialogs/istudentremoteids.h"
#include "remotes/dialogs/unregisteredclicker.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"
#include "sessions/lecturefiles.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The student details dialog's side: the IDs listed and those in use.
class StudentDetails : public IStudentRemoteIDs
{
public:
    // An ID added through the dialog counts as in use too, not just those the test assigned
    // beforehand.
    bool isRemoteIDAssigned(const QString &id) override
    {
        return assigned.contains(id) || listed.contains(id);
    }
    void addRemoteIDToList(const QString &id) override { listed << id; }
    QStringList assigned;
    QStringList listed;
};

} // namespace

class TestIdDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // Settings are built on a raw pointer to the variables, so the variables have to be created
    // first and released last.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    QString course;

    QString sessionFile(const char *name) const
    {
        return course + QStringLiteral("/SessionData/") + QLatin1String(name);
    }

private slots:
    // Runs before every test and every data row, so no row sees files left by another.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(course);
    }
    void cleanup()
    {
        // Reverse order of creation: the settings go before the variables they point to, and the
        // folder goes last.
        settings.reset();
        variables.reset();
        folder.reset();
    }

    void addClickerId_data()
    {
        // "handed" is the ID the student details should receive, empty when the entry is refused.
        // In the 7 digits row the bytes are 01, 23, 45 and 67, and 01 ^ 23 ^ 45 = 67.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("assigned");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Invalid entry. Please try again.");
        QTest::newRow("valid") << "12345670" << QStringList() << "12345670" << QString();
        QTest::newRow("wrong check digit") << "12345671" << QStringList() << QString() << invalid;
        QTest::newRow("lower case handed upper") << "abcdef89" << QStringList() << "ABCDEF89" << QString();
        // Its hexadecimal bytes would pass the check: the length refuses it.
        QTest::newRow("7 digits") << "1234567" << QStringList() << QString() << invalid;
        // The field takes only 8 characters, so the trailing ff is never entered and a valid ID
        // remains.
        QTest::newRow("typing stops at 8") << "12345670ff" << QStringList() << "12345670" << QString();
        // The field does not accept these letters, so OK is pressed on an empty entry.
        QTest::newRow("no hex typed") << "ghij" << QStringList() << QString() << invalid;
        QTest::newRow("duplicate") << "12345670" << QStringList{"12345670"} << QString()
                                   << "Duplicate entry. Please try again.";
    }
    void addClickerId()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, assigned);
        QFETCH(QString, handed);
        QFETCH(QString, error);
        StudentDetails details;
        details.assigned = assigned;
        AddClickerID dialog(&details);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.errorLabel()->isHidden());
        // Sent as key presses rather than set as text, so that the field's own limits on typing
        // apply.
        QTest::keyClicks(dialog.clickerIdField(), typed);
        // Kept from before OK is pressed, to check below that a refusal leaves the entry in place
        // for correction.
        const QString shown = dialog.clickerIdField()->text();
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(details.listed, handed.isEmpty() ? QStringList() : QStringList{handed});
        // The dialog closes only when an ID was handed over; every refusal keeps it open.
        QCOMPARE(dialog.isVisible(), handed.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(dialog.errorLabel()->text(), error);
            QVERIFY(dialog.errorLabel()->isVisible());
            QCOMPARE(dialog.clickerIdField()->text(), shown);
            saveScreenshot(dialog,
                           QStringLiteral("addclickerid-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
            // Corrected, OK closes it.
            dialog.clickerIdField()->setText(QStringLiteral("abcdef89"));
            dialog.buttons()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(details.listed.last(), QStringLiteral("ABCDEF89"));
        }
    }

    void unregisteredClickerRegisters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QByteArray>("written");
        // Names and IDs are parallel lists, so index 2, "Ox, Cy", must be saved as s3. The label
        // shows the remote without its #, while the file keeps it.
        QTest::newRow("third student")
            << QStringList{"Lee, Ann", "Ng, Bo", "Ox, Cy"} << QStringList{"s1", "s2", "s3"} << 2
            << QByteArray("\"#0012AB34\",\"s3\"\r\n");
        // With nobody to choose, Save still closes the dialog, but nothing is written and m_saved
        // stays false.
        QTest::newRow("empty roster") << QStringList() << QStringList() << -1 << QByteArray();
    }
    void unregisteredClickerRegisters()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, ids);
        QFETCH(int, chosen);
        QFETCH(QByteArray, written);
        // The dialog is given pointers to these two objects, so they are declared before it and
        // outlive it.
        clsLectures lectures(course);
        RemoteIDFileHandler remoteIds;
        UnregisteredClicker dialog(QStringLiteral("#0012AB34"), names, ids, settings.get(), &lectures,
                                   &remoteIds);
        QCOMPARE(dialog.clickerIdLabel()->text(), QStringLiteral("0012AB34"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (chosen >= 0) {
            dialog.studentList()->setCurrentIndex(chosen);
            saveScreenshot(dialog, QStringLiteral("unregisteredclicker"));
        }
        dialog.buttons()->button(QDialogButtonBox::Save)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.m_saved, !written.isEmpty());
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(course)), written);
    }

    void unregisteredClickerReportsAFailedWrite()
    {
        // A folder where the file should be: nothing can be written.
        QVERIFY(QDir().mkpath(RemoteIDFileHandler::filePath(course)));
        clsLectures lectures(course);
        RemoteIDFileHandler remoteIds;
        UnregisteredClicker dialog(QStringLiteral("0012AB34"), {QStringLiteral("Lee, Ann")},
                                   {QStringLiteral("s1")}, settings.get(), &lectures, &remoteIds);
        // Created before Save is pressed, so that it is there to answer the error box.
        MessageBoxAnswerer boxes;
        dialog.show();
        dialog.buttons()->button(QDialogButtonBox::Save)->click();
        QTRY_COMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.at(0).contains(QStringLiteral("could not be registered")));
        QVERIFY(!dialog.m_saved);
    }

    void unregisteredClickerRemovesVotes()
    {
        const QString remote = QStringLiteral("#0012AB34");
        const QString other = QStringLiteral("#00CD5678");
        // The remote votes in both sessions and the other one only in the first, so the test can
        // tell removing one remote's votes from clearing a session.
        writeSessionFile(course, QStringLiteral("L2401011000.xml"),
                         lectureXml({{remote, "A", ""}, {other, "B", ""}}));
        writeSessionFile(course, QStringLiteral("L2401081000.xml"), lectureXml({{remote, "B", ""}}));
        const QByteArray firstBefore = readFile(sessionFile("L2401011000.xml"));
        clsLectures lectures(course);
        // Loaded after the files are written, because the removal works on the sessions known to
        // this object.
        QVERIFY(lectures.loadSessions(nullptr));
        RemoteIDFileHandler remoteIds;
        UnregisteredClicker dialog(remote, {QStringLiteral("Lee, Ann")}, {QStringLiteral("s1")},
                                   settings.get(), &lectures, &remoteIds);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        {
            // Cancel in the confirmation changes nothing.
            MessageBoxAnswerer boxes({QStringLiteral("Cancel")});
            // Called directly instead of through the button, to check the return value as well.
            // The block ends this answerer before the next one, with a different answer, takes
            // over.
            QVERIFY(!dialog.removeClickerID());
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY(boxes.seen.at(0).startsWith(QStringLiteral("Remove Ballotix ID|Are you sure")));
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.m_removed);
            QCOMPARE(readFile(sessionFile("L2401011000.xml")), firstBefore);
        }

        MessageBoxAnswerer boxes({QStringLiteral("Remove")});
        dialog.removeClickerButton()->click();
        QVERIFY(dialog.m_removed);
        QVERIFY(!dialog.isVisible());
        // Two boxes this time: the confirmation and then the report of success.
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen.at(1),
                 QStringLiteral(
                     "Remove Ballotix ID|The clicker ID has been successfully removed from your roster.|"));
        // Searched without the #, so the remote would be found in either form. Both sessions must
        // be free of it, not just the first.
        for (const char *name : {"L2401011000.xml", "L2401081000.xml"})
            QVERIFY2(!readFile(sessionFile(name)).contains("0012AB34"), name);
        // The other remote's vote in the same file has to survive the rewrite.
        QVERIFY(readFile(sessionFile("L2401011000.xml")).contains("00CD5678"));
    }
};

// The dialogs are widgets and need a full GUI application.
QTEST_MAIN(TestIdDialogs)
#include "tst_iddialogs.moc"
