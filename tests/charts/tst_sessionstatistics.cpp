// Both statistics dialogs over a course folder with vote-record files; the
// same program runs offscreen and under X11, where the screenshots are real
// window grabs.
#include "charts/diagnostics/activesessionstatistics.h"
#include "charts/diagnostics/sessionstatistics.h"
#include "charts/diagnostics/sessionstatisticsform.h"
#include "charts/voterecords.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace voterecords;

namespace {

// shownResults() reads the fields in this order and the tests compare by position, so reordering
// the list breaks the expected values. Each entry must match a widget's object name exactly, its
// spelling included, because findChild looks the field up by it.
const QStringList resultNames{QStringLiteral("sessionName"),
                              QStringLiteral("totalLossesOfVotes"),
                              QStringLiteral("seqNumOfLosVotes"),
                              QStringLiteral("totalCountedVotes"),
                              QStringLiteral("totalCountedVotesAfterPollingStopped"),
                              QStringLiteral("totalRxVotes"),
                              QStringLiteral("sessionRxHostoryFile")};

// One entry for each name in resultNames; the two lists have to grow together, since lists of
// different length never compare equal.
const QStringList blank{"", "", "", "", "", "", ""};

// Works on either dialog because it searches by object name. A missing field yields "<no name>" in
// its place, so the comparison fails and names the field instead of dereferencing null.
QStringList shownResults(const QWidget &dialog)
{
    QStringList texts;
    for (const QString &name : resultNames) {
        const auto *edit = dialog.findChild<QTextEdit *>(name);
        texts << (edit ? edit->toPlainText() : QStringLiteral("<no %1>").arg(name));
    }
    return texts;
}

// Two polling periods with one loss each and two records after the stop.
const QList<QByteArray> meeting{start(),
                                votes({{0x111111, 1}, {0x222222, 2}}),
                                votes({{0x333333, 4}}),
                                stop(),
                                votes({{0x111111, 5}}),
                                start(),
                                votes({{0x111111, 9}}),
                                votes({{0x222222, 10}})};

// More than a blank window: labels and fields have been drawn.
bool drawn(const QImage &image)
{
    // Samples every seventh pixel in both directions, which is enough to tell a drawn window from
    // a plain one. A null image has height 0, so nothing is sampled and the answer is false.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() >= 3;
}

} // namespace

// Each test function gets its own course folder from init(), writes vote-record files with chosen
// ages through writeRecords(), opens a dialog on them and compares all its fields at once through
// shownResults(). Only the screenshot folder outlives a single test.
class TestSessionStatistics : public QObject
{
    Q_OBJECT

private:
    // settings is built on a raw pointer to variables, so variables has to be created before it
    // and released after it.
    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    QString course;
    QString shots;

    // Needs course, which init() sets. It only builds the path, so tests also use it for files
    // that were removed or never written.
    QString dataFile(const QString &file) const { return course + QStringLiteral("/SessionData/") + file; }

    // A larger minutesAgo means an older file. A failing QVERIFY in here returns from this helper
    // only: the test is marked as failed, but its remaining lines still run.
    void writeRecords(const QString &file, const QList<QByteArray> &lines, int minutesAgo)
    {
        QVERIFY(writeLines(dataFile(file), lines));
        // The time is set after the content, as writing would renew it. setFileTime needs an open
        // file, and ReadWrite opens it without truncating the records.
        QFile written(dataFile(file));
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                    QFileDevice::FileModificationTime));
    }

    void screenshot(QWidget &dialog, const QString &name)
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QImage image;
        // An exposed window may not be painted yet, and grabWindow copies what the screen holds.
        // The comma expression therefore takes a new grab on each retry until drawn() accepts it.
        // The other branch has the widget render itself, so it needs no retry.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Through the X server, as the instructor would see it, once drawn.
            QTRY_VERIFY((image = dialog.screen()->grabWindow(dialog.winId()).toImage(), drawn(image)));
        } else {
            image = dialog.grab().toImage();
        }
        // The platform name in front keeps the offscreen and X11 runs from overwriting each
        // other's pictures.
        QVERIFY(image.save(QDir(shots).filePath(QGuiApplication::platformName() + QLatin1Char('-') + name)));
        dialog.hide();
    }

private slots:
    void initTestCase()
    {
        // The environment variable wins; without it the pictures go below the directory the test
        // was started in.
        shots =
            qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR",
                                 QDir::current().absoluteFilePath(QStringLiteral("statistics-screenshots")));
        QVERIFY(QDir().mkpath(shots));
    }

    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        WorkingFolder::writeGlobalConfig(QByteArray());
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        course = folder->filePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        QVERIFY(settings->setCurrentCoursePath(course));
    }

    void cleanup()
    {
        // Reverse of the order in init(), so settings never outlives the variables it points to.
        settings.reset();
        variables.reset();
        folder.reset();
    }

    void listsNewestFirstAndShowsTheSelected()
    {
        // The ages of 30, 10 and 20 minutes are chosen so that the expected order matches neither
        // ascending nor descending names; only sorting by modification time passes.
        writeRecords(QStringLiteral("L2401011000.hex"), {votes({{0x111111, 7}})}, 30);
        writeRecords(QStringLiteral("L2401081000.hex"), meeting, 10);
        writeRecords(QStringLiteral("a.hex.hex"), {votes({{0x111111, 3}}), votes({{0x111111, 4}})}, 20);
        // This file and the next are the newest, so either would head the list if the filter let
        // it in. The suffix has to be lower-case ".hex", and a directory with that suffix does not
        // count either.
        writeRecords(QStringLiteral("notes.txt"), {votes({{0x111111, 3}})}, 5);
        writeRecords(QStringLiteral("L2401151000.HEX"), {votes({{0x111111, 3}})}, 5);
        QVERIFY(QDir(course + QStringLiteral("/SessionData")).mkdir(QStringLiteral("folder.hex")));

        SessionStatistics dialog;
        dialog.listCourseSessions(settings.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Session Statistics"));
        QCOMPARE(dialog.size(), QSize(720, 645));
        QStringList listed;
        for (int i = 0; i < dialog.listSessionWidget->count(); ++i)
            listed << dialog.listSessionWidget->item(i)->text();
        QCOMPARE(listed, (QStringList{"L2401081000", "a.hex", "L2401011000"}));
        QCOMPARE(shownResults(dialog), blank);

        // Changing the current row is enough to fill the fields. In meeting the numbers run 1, 2,
        // 4, 5, 9, 10: the gaps 2 to 4 and 5 to 9 are the two losses. Number 5 arrives between
        // stop and start, so it counts as after the stop, leaving 5 counted votes of 6 received.
        dialog.listSessionWidget->setCurrentRow(0);
        QCOMPARE(shownResults(dialog), (QStringList{"L2401081000", "2", " (2,4), (5,9),", "5", "1", "6",
                                                    dataFile("L2401081000.hex")}));

        // The one ".hex" left in the listed name finds its file again.
        dialog.listSessionWidget->setCurrentRow(1);
        // This file has no start record, so both votes fall under "after polling stopped" and none
        // is counted. Beginning at number 3 is not a loss.
        QCOMPARE(shownResults(dialog), (QStringList{"a", "0", "", "0", "2", "2", dataFile("a.hex.hex")}));

        // What is typed into a result is not kept.
        dialog.form->totalRxVotes->setPlainText(QStringLiteral("99"));
        QVERIFY(!dialog.form->totalRxVotes->isReadOnly());
        dialog.listSessionWidget->setCurrentRow(0);
        QCOMPARE(dialog.form->totalRxVotes->toPlainText(), QStringLiteral("6"));

        // Gone since the list was built: zeros, the name and the path.
        QVERIFY(QFile::remove(dataFile(QStringLiteral("L2401011000.hex"))));
        // This row was not selected before, and its file held one vote when the list was built.
        // Zeros show that records are read on selection, not while listing.
        dialog.listSessionWidget->setCurrentRow(2);
        QCOMPARE(shownResults(dialog),
                 (QStringList{"L2401011000", "0", "", "0", "0", "0", dataFile("L2401011000.hex")}));

        // The spy has to exist before the click, because the signal is emitted during it.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(accepted.count(), 1);
    }

    void emptyCourseAndNoCourse()
    {
        SessionStatistics dialog;
        dialog.listCourseSessions(settings.get());
        QCOMPARE(dialog.listSessionWidget->count(), 0);
        QCOMPARE(shownResults(dialog), blank);

        // Without a course path nothing is listed and the files are not looked for.
        writeRecords(QStringLiteral("L2401081000.hex"), meeting, 10);
        // Shares variables but is never given a course path. The record file written above makes
        // sure the empty list comes from the missing path and not from an empty folder.
        BallotixSettings noCourse(variables.get());
        SessionStatistics without;
        without.listCourseSessions(&noCourse);
        QCOMPARE(without.listSessionWidget->count(), 0);
        // Fills the list directly, bypassing the folder, so there is a row to select even without
        // a course.
        without.setSessions({QStringLiteral("L2401081000")}, &noCourse);
        without.listSessionWidget->setCurrentRow(0);
        QCOMPARE(shownResults(without), (QStringList{"L2401081000", "0", "", "0", "0", "0", ""}));
    }

    void setSessionsReplacesTheList()
    {
        SessionStatistics dialog;
        dialog.setSessions({QStringLiteral("x"), QStringLiteral("y")}, settings.get());
        // Appending instead of replacing would leave three rows here.
        dialog.setSessions({QStringLiteral("z")}, settings.get());
        QCOMPARE(dialog.listSessionWidget->count(), 1);
        QCOMPARE(dialog.listSessionWidget->item(0)->text(), QStringLiteral("z"));
    }

    void activeSessionShowsAtOnce()
    {
        // This dialog has no list to choose from; it takes the session from the settings, so the
        // name must be set before showCurrentSession().
        settings->setSessionName(QStringLiteral("L2401081000"));
        writeRecords(QStringLiteral("L2401081000.hex"), meeting, 1);
        ActiveSessionStatistics dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Active Session Statistics"));
        QCOMPARE(dialog.size(), QSize(714, 462));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        dialog.showCurrentSession(settings.get());
        QCOMPARE(shownResults(dialog), (QStringList{"L2401081000", "2", " (2,4), (5,9),", "5", "1", "6",
                                                    dataFile("L2401081000.hex")}));
        // Unlike the fields of the course dialog, these cannot be edited. The pointer needs no
        // check, since a missing field would already have ended the test at the comparison above.
        for (const QString &name : resultNames)
            QVERIFY2(dialog.findChild<QTextEdit *>(name)->isReadOnly(), qPrintable(name));

        // A session without a vote-record file: its name, zeros and the path.
        settings->setSessionName(QStringLiteral("L2401091000"));
        ActiveSessionStatistics missing;
        missing.showCurrentSession(settings.get());
        QCOMPARE(shownResults(missing),
                 (QStringList{"L2401091000", "0", "", "0", "0", "0", dataFile("L2401091000.hex")}));

        BallotixSettings noCourse(variables.get());
        ActiveSessionStatistics without;
        // Without a course this dialog stays blank, whereas the course dialog still shows the name
        // and zeros for a selected row.
        without.showCurrentSession(&noCourse);
        QCOMPARE(shownResults(without), blank);
    }

    // Names come from files; markup in them is shown as it is.
    void markupShownLiterally()
    {
        ActiveSessionStatistics dialog;
        // Were the name taken as rich text, toPlainText() would return just "L1". No such file is
        // written; only the name is compared.
        dialog.setSession(QStringLiteral("<b>L1</b>"), dataFile(QStringLiteral("<b>L1</b>.hex")));
        QCOMPARE(dialog.form->sessionName->toPlainText(), QStringLiteral("<b>L1</b>"));
    }

    void screenshots()
    {
        writeRecords(QStringLiteral("L2401011000.hex"), {votes({{0x111111, 7}})}, 30);
        writeRecords(QStringLiteral("L2401081000.hex"), meeting, 10);
        SessionStatistics sessions;
        sessions.listCourseSessions(settings.get());
        // Row 0 is the newer file, the one with losses and late votes, so the picture shows filled
        // fields.
        sessions.listSessionWidget->setCurrentRow(0);
        screenshot(sessions, QStringLiteral("session-statistics.png"));

        settings->setSessionName(QStringLiteral("L2401081000"));
        ActiveSessionStatistics active;
        active.showCurrentSession(settings.get());
        screenshot(active, QStringLiteral("active-session-statistics.png"));
    }
};

// Supplies the QApplication that widgets need and runs the private slots. The moc include below it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSessionStatistics)
#include "tst_sessionstatistics.moc"
