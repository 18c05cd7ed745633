/*
 * Checks the dialog that lists unregistered remotes and the students who have no remote, and that
 * exports either list to a file. init() builds a fresh folder, settings and gradebook data for
 * each test function and data row, and makeDialog() then opens the dialog on them. The tests
 * change the Gradebook member in place and call loadData() to have the lists rebuilt. Exports run
 * by clicking the buttons: a replaced file chooser records the question and returns `answer`, and
 * the written file is compared byte for byte.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "shell/widgets/unregisteredremotes.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The gradebook window's loaded lists.
class Gradebook : public IUnregisteredRemotesSource
{
public:
    QStringList getUnregisteredRemoteIDs() const override { return remotes; }
    QMap<QString, RosterStudent> getRosterStudents() const override { return roster; }
    const QMap<QString, QStringList> &getStudentRemoteIDs() const override { return registered; }

    // Open to the tests, which edit them directly. The dialog was given a pointer to this object
    // and picks up the changes at the next loadData().
    QStringList remotes;
    QMap<QString, RosterStudent> roster;
    QMap<QString, QStringList> registered;
};

QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestUnregisteredRemotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // Declared before the settings, which are built with a pointer to it; members are destroyed in
    // reverse order, so it outlives them.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    QString course;
    Gradebook gradebook;
    // What the save dialog was asked and what it answers.
    QStringList asked;
    QString answer;

    std::unique_ptr<UnregisteredRemotes> makeDialog()
    {
        auto dialog = std::make_unique<UnregisteredRemotes>(settings.get(), variables.get(), &gradebook);
        // Replaces the real save dialog, which would block the test. Each question is kept as
        // caption|name|filter in one string, and an empty answer means Cancel.
        dialog->setFileNameChooser(
            [this](QWidget *, const QString &caption, const QString &name, const QString &filter) {
                asked << caption + QLatin1Char('|') + name + QLatin1Char('|') + filter;
                return answer;
            });
        dialog->loadData();
        return dialog;
    }
    template <typename T> static T *child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

private slots:
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        // Called on the class and so shared by the whole process; it has to happen before this
        // test's settings are made.
        clsGlobalSettingsXml::resetFirstRead();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(course);
        // Assigned in place, so edits made by the test before do not carry over.
        gradebook = Gradebook();
        gradebook.remotes = QStringList{"#0012AB34", "#00CD5678"};
        gradebook.roster.insert(QStringLiteral("s1"),
                                {QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("s1")});
        // The key has spaces around it while the registration below uses plain "s2", so the
        // student counts as registered only if the key is trimmed before the lookup.
        gradebook.roster.insert(QStringLiteral(" s2 "),
                                {QStringLiteral("Bo"), QStringLiteral("Ng"), QStringLiteral("s2")});
        // Has no remote and so is listed and exported. The first name begins like a formula and
        // the last name contains a quote, so this one student covers both CSV rules.
        gradebook.roster.insert(QStringLiteral("s3"), {QStringLiteral("=cmd|' /C calc'!A0"),
                                                       QStringLiteral("O\"Brien"), QStringLiteral("s3")});
        gradebook.registered.insert(QStringLiteral("s2"), {QStringLiteral("#11111111")});
        asked.clear();
        answer.clear();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the settings before the variables they point
        // to, and the folder last.
        settings.reset();
        variables.reset();
        folder.reset();
    }

    void listsAndButtons()
    {
        auto dialog = makeDialog();
        QCOMPARE(itemsOf(child<QListWidget>(*dialog, "clickerListWidget")), gradebook.remotes);
        // " s2 " is looked up trimmed: registered, so not listed.
        QCOMPARE(itemsOf(child<QListWidget>(*dialog, "studentListWidget")),
                 (QStringList{"Lee, Ann, s1", "O\"Brien, =cmd|' /C calc'!A0, s3"}));
        QVERIFY(child<QPushButton>(*dialog, "exportTxtButton")->isEnabled());
        QVERIFY(child<QPushButton>(*dialog, "exportCsvButton")->isEnabled());
        QCOMPARE(child<QTabWidget>(*dialog, "tabWidget")->currentIndex(), 0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        saveScreenshot(*dialog, QStringLiteral("unregisteredremotes-remotes"));
        child<QTabWidget>(*dialog, "tabWidget")->setCurrentIndex(1);
        saveScreenshot(*dialog, QStringLiteral("unregisteredremotes-students"));

        // Everyone registered and no stray remotes: nothing to export.
        gradebook.remotes.clear();
        // With s2 registered from the start, adding s1 and s3 leaves no student to list.
        gradebook.registered.insert(QStringLiteral("s1"), {QStringLiteral("#22222222")});
        gradebook.registered.insert(QStringLiteral("s3"), {QStringLiteral("#33333333")});
        // Has to replace the old entries and not add to them, and set both export buttons anew.
        dialog->loadData();
        QCOMPARE(child<QListWidget>(*dialog, "studentListWidget")->count(), 0);
        QVERIFY(!child<QPushButton>(*dialog, "exportTxtButton")->isEnabled());
        QVERIFY(!child<QPushButton>(*dialog, "exportCsvButton")->isEnabled());
    }

    void exports_data()
    {
        QTest::addColumn<bool>("csv");
        // %1 is replaced by the course path at run time, since that path differs from run to run.
        QTest::addColumn<QString>("asks");
        // In the csv row, O"Brien becomes "O""Brien" and =cmd gets a leading apostrophe, so a
        // spreadsheet reads it as text. s2 is absent because that student has a remote. The header
        // is not quoted.
        QTest::addColumn<QByteArray>("written");
        // Lines are joined by CR LF with none after the last, so two remotes of 9 characters give
        // 9 + 2 + 9 = 20 bytes.
        QTest::newRow("text") << false << "Save Export File|%1/UnregisteredRemoteList|Text files (*.txt)"
                              << QByteArray("#0012AB34\r\n#00CD5678");
        // Quotes doubled, a formula start neutralised, UTF-8 with BOM, no final line end.
        QTest::newRow("csv")
            << true << "Save Export File|%1/UnregisteredStudentList|Comma Seperated Values (*.csv)"
            << QByteArray("\xEF\xBB\xBFLast Name, First Name, Student ID\r\n\"Lee\",\"Ann\",\"s1\"\r\n"
                          "\"O\"\"Brien\",\"'=cmd|' /C calc'!A0\",\"s3\"");
    }
    void exports()
    {
        QFETCH(bool, csv);
        QFETCH(QString, asks);
        QFETCH(QByteArray, written);
        auto dialog = makeDialog();
        // The two trailing spaces must be cut off by the dialog; the file is then looked for under
        // the name without them.
        answer = folder->filePath(QStringLiteral("export.out")) + QStringLiteral("  ");
        child<QPushButton>(*dialog, csv ? "exportCsvButton" : "exportTxtButton")->click();
        // Comparing the whole list also proves that the question came only once.
        QCOMPARE(asked, QStringList{asks.arg(course)});
        QCOMPARE(readFile(folder->filePath(QStringLiteral("export.out"))), written);

        // Cancelled: nothing written, no message.
        QFile::remove(folder->filePath(QStringLiteral("export.out")));
        answer.clear();
        child<QPushButton>(*dialog, csv ? "exportCsvButton" : "exportTxtButton")->click();
        QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("export.out"))));
    }

    void aFailedExportIsReported()
    {
        auto dialog = makeDialog();
        // The parent folder does not exist, so the file cannot be opened for writing.
        answer = folder->filePath(QStringLiteral("missing/folder/list.csv"));
        // Must exist before the click, because the message appears while the click is being
        // handled.
        MessageBoxAnswerer boxes;
        child<QPushButton>(*dialog, "exportCsvButton")->click();
        QCOMPARE(boxes.seen.size(), 1);
        // Only the caption and the start of the text are compared, leaving the rest of the message
        // free.
        QVERIFY(boxes.seen.at(0).startsWith(QStringLiteral("Save Export File|The file ")));
    }
};

QTEST_MAIN(TestUnregisteredRemotes)
#include "tst_unregisteredremotes.moc"
