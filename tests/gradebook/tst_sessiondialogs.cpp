/*
 * Tests three dialogs against a course folder on disk: the one that shows, renames and deletes a
 * session, the one that edits its scoring rules, and the one that shows saved chart pictures. A
 * test builds its own ViewerRig, opens a dialog directly or through the viewer's action or button,
 * and compares the widgets, the session file and the loaded lectures with what is expected. A
 * modal dialog blocks its caller, so a helper set up beforehand has to press its buttons from
 * inside the dialog's event loop. The default locale is shared by the whole process; some tests
 * change it, and cleanup() puts it back.
 */
#include "gradebook/chart/demographicsresultschartpage.h"
#include "gradebook/chart/fittedpicture.h"
#include "gradebook/chart/gradebookresultschart.h"
#include "gradebook/gradebookwindow.h"
#include "gradebook/sessionsummary.h"
#include "gradebook/sessionviewscoring.h"
#include "sessionviewfixture.h"
#include "support/demographicsfixture.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace viewerfixture;

namespace {

// Runs the action once on the first visible dialog of the type, from the
// event loop of its modal run.
template <typename Dialog> class WhenShown : public QObject
{
public:
    // Must be constructed before the call that opens the dialog, because that call does not return
    // until the dialog closes. The object normally sits on the test's stack, so polling ends with
    // the test even when no dialog turned up.
    explicit WhenShown(std::function<void(Dialog *)> act) : act(std::move(act))
    {
        // The timer can tick only while an event loop runs, which is what lets the action run
        // inside the modal call and not before it.
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<Dialog *>(widget);
                // The cast gives null for widgets of another type. A dialog that is constructed
                // but not yet shown is passed over, and a later tick finds it once it is visible.
                if (!dialog || !dialog->isVisible() || done)
                    continue;
                // Marked done and stopped before the action runs: an action may spin an event loop
                // of its own, for instance while waiting for the window to be exposed, and another
                // tick there would run it a second time.
                done = true;
                timer.stop();
                // Written with this-> because the plain name would mean the constructor's
                // parameter, which has been moved from and is not captured.
                this->act(dialog);
                // Leaves the loop at once, since the action may have closed or destroyed widgets
                // that are still in the list.
                return;
            }
        });
        timer.start(5);
    }
    // Tests check this after the modal call returns. False means that no dialog of the type became
    // visible, so whatever follows would have passed without trying anything.
    bool done = false;

private:
    std::function<void(Dialog *)> act;
    QTimer timer;
};

// A file that cannot be opened gives an empty array, the same as an empty file; deleteSession()
// therefore checks separately that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the root element from disk on each call, so it shows what was really saved and not what
// the loaded lectures hold. A missing attribute and a file that does not parse both give an empty
// string.
QString sessionAttribute(const QString &path, const QString &name)
{
    QDomDocument document;
    document.setContent(fileBytes(path));
    return document.documentElement().attribute(name);
}

// A session of n multiple-choice questions, the last `deleted` of them
// marked deleted, with the session element's extra attributes.
QByteArray scoredSession(int n, int deleted, const QString &attributes)
{
    QString xml = QStringLiteral("<ssn ssnn=\"Rules\" %1 spp=\"false\">\n").arg(attributes);
    // Questions count from 1, so with n = 10 and deleted = 1 the test i > 9 marks just the tenth.
    // Remote #0000000A gives the right answer A to each question, worth 1.50, of which 0.50 is for
    // responding.
    for (int i = 1; i <= n; ++i)
        xml += QStringLiteral(" <p qn=\"Q%1\" idx=\"%1\" qType=\"MC\" sig=\"1\" isDel=\"%2\" cans=\"A\" "
                              "anspt=\"1\" anypt=\"0.5\" resp_a=\"1||1.50\" resp_b=\"0||0.50\">\n"
                              "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n </p>\n")
                   .arg(i)
                   .arg(i > n - deleted ? QStringLiteral("Y") : QStringLiteral("N"));
    return (xml + QStringLiteral("</ssn>\n")).toUtf8();
}

// JPEG moves a colour by a step or two.
bool near(const QColor &got, QRgb expected)
{
    // The limit of 8 must stay below the step of 10 in red between the pictures in chart(): a
    // picture with red 0 that drifts to 2 is still 8 away from its neighbour's 10 and does not
    // pass for it.
    return qAbs(got.red() - qRed(expected)) < 8 && qAbs(got.green() - qGreen(expected)) < 8 &&
           qAbs(got.blue() - qBlue(expected)) < 8;
}

// The local session's file replaced, and the course loaded again.
void rewrite(ViewerRig &rig, const QByteArray &bytes)
{
    // Call this before building a dialog or looking up an index. Dialogs are given the raw pointer
    // from rig.lectures, and the object behind it is replaced here.
    writeBytes(rig.sessionPath(localSession), bytes);
    rig.lectures = std::make_unique<clsLectures>(rig.course);
    rig.lectures->loadSessions(nullptr);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, initTestCase() runs once at the start, and cleanup()
// runs after each row, failed ones included.
class TestSessionDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void summaryFields_data();
    void summaryFields();
    void rename_data();
    void rename();
    void renameRefused();
    void deleteSession_data();
    void deleteSession();
    void deletedSessionLeavesTheGradebook();
    void deleteConfirmationKeepsTheSession_data();
    void deleteConfirmationKeepsTheSession();

    void requirement_data();
    void requirement();
    void storedRules_data();
    void storedRules();
    void capUncheckedSavesNoCap();
    void totalFollowsTheFields();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void languageChangeShowsStoredValues();
    void scoringRefused();
    void scoringReachesTheGradebook();

    void chart_data();
    void chart();
    void chartCloses_data();
    void chartCloses();
    void chartKeepsItsSize_data();
    void chartKeepsItsSize();

    void screenshots();
};

void TestSessionDialogs::initTestCase()
{
    // A folder given by the caller's environment wins; the default is filled in only when the
    // variable is unset or empty. It has to happen before the first screenshot is saved.
    if (qEnvironmentVariableIsEmpty("BALLOTIX_SCREENSHOT_DIR"))
        qputenv("BALLOTIX_SCREENSHOT_DIR", QFile::encodeName(screenshotFolder()));
}

void TestSessionDialogs::cleanup()
{
    // Without this, the German locale from one row or from the language change test would reach
    // later tests, whose expected texts use a decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// ---- summary ---------------------------------------------------------------------

void TestSessionDialogs::summaryFields_data()
{
    // The rows differ only in the decimal sign, so a text built without the locale would fail the
    // second one.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("average");
    QTest::newRow("en_US") << "en_US"
                           << "1.50";
    QTest::newRow("de_DE") << "de_DE"
                           << "1,50";
}

void TestSessionDialogs::summaryFields()
{
    QFETCH(QString, locale);
    QFETCH(QString, average);
    // Set before the dialog is built, because the texts are checked right after construction, with
    // no language change event to refresh them.
    QLocale::setDefault(QLocale(locale));
    ViewerRig rig;
    // One remote scored 1.50 of 1.50 on the one question not deleted.
    SessionSummary summary(&rig.controller, QStringLiteral("Chem 101"), rig.folder.settings.get(),
                           rig.lectures.get(), rig.indexOf(localSession), false);
    // The dialog is never shown in this test: its constructor alone has to fill the fields.
    Ui_SessionSummary &ui = summary.form();
    QCOMPARE(summary.windowTitle(), QStringLiteral("Session Summary"));
    QCOMPARE(ui.courseTitle->text(), QStringLiteral("Chem 101"));
    QCOMPARE(ui.sessionName->text(), QStringLiteral("Lab"));
    QCOMPARE(ui.nmberOfStudents->text(), QStringLiteral("1"));
    QCOMPARE(ui.numberOfQuestions->text(), QStringLiteral("1"));
    // The short date format differs between the locales, so the expected text is made with the
    // current one. The time below reads the same in both rows and can be a fixed text.
    QCOMPARE(ui.sessionDate->text(), QLocale().toString(QDate(2013, 10, 1), QLocale::ShortFormat));
    QCOMPARE(ui.sessionTime->text(), QStringLiteral("14:15:00"));
    QCOMPARE(ui.classAverage->text(), average);
    // The one remote earned everything there was to earn, so the average and the points available
    // are the same number and share a column.
    QCOMPARE(ui.totalPointsAvail->text(), average);
    // The standard OK button carries another label. The tests press it by its standard role and so
    // do not depend on this text.
    QCOMPARE(ui.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Done"));

    // The cloud session: four remotes, seven questions besides the deleted one.
    SessionSummary cloud(&rig.controller, QString(), nullptr, rig.lectures.get(), rig.indexOf(cloudSession),
                         false);
    QCOMPARE(cloud.form().nmberOfStudents->text(), QStringLiteral("4"));
    QCOMPARE(cloud.form().numberOfQuestions->text(), QStringLiteral("7"));
}

void TestSessionDialogs::rename_data()
{
    // "typed" goes into the name field and "done" picks OK over Cancel. "written" says whether the
    // file may change, and "title" is how the viewer's title must begin afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("title");
    // Pressing OK with the name untouched must leave the file byte for byte as it was, not save
    // the same name again.
    QTest::newRow("done unchanged") << "Lab" << true << false << "Lab";
    QTest::newRow("cancel after an edit") << "Other" << false << false << "Lab";
    QTest::newRow("emptied") << "" << true << true << "";
    // The spaces at both ends are part of the test: neither the file nor the window title may trim
    // them.
    QTest::newRow("new name") << " Lab 2 " << true << true << " Lab 2 ";
}

void TestSessionDialogs::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, done);
    QFETCH(bool, written);
    QFETCH(QString, title);
    ViewerRig rig;
    rig.show(localSession);
    const QByteArray before = fileBytes(rig.sessionPath(localSession));
    // Set up ahead of the trigger below, which blocks while the summary is open. Capturing by
    // reference is fine because the action runs before the test function returns.
    WhenShown<SessionSummary> driver([&](SessionSummary *summary) {
        summary->form().sessionName->setText(typed);
        QDialogButtonBox *box = summary->form().buttonBox;
        box->button(done ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // Action 34 opens the summary for the session in the viewer. Control comes back after the
    // driver has pressed a button, so the file can be read straight away.
    rig.actions.actions.value(34)->trigger();
    QVERIFY(driver.done);
    const QString file = rig.sessionPath(localSession);
    if (!written) {
        QCOMPARE(fileBytes(file), before);
    } else {
        // Written as typed; an empty name is replaced by the default at the
        // next load.
        QCOMPARE(sessionAttribute(file, QStringLiteral("ssnn")), typed);
        if (typed.isEmpty()) {
            const QString name = rig.reread(localSession)->getSessionName();
            QVERIFY(!name.isEmpty() && name != QLatin1String("Lab"));
        }
    }
    // The row with the emptied name skips this check, because the default name that replaces it is
    // not spelled out in the test.
    if (!title.isEmpty())
        QVERIFY2(rig.window->windowTitle().startsWith(title + QStringLiteral(" - ")),
                 qPrintable(rig.window->windowTitle()));
    QVERIFY(rig.window->isVisible());
}

void TestSessionDialogs::renameRefused()
{
    ViewerRig rig;
    // Taken while the folder is still writable, to show later that the refused save left nothing
    // half written.
    const QByteArray before = fileBytes(rig.sessionPath(localSession));
    SessionSummary summary(&rig.controller, QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession),
                           false);
    summary.show();
    summary.form().sessionName->setText(QStringLiteral("Renamed"));
    MessageBoxAnswerer answerer;
    {
        // The inner block limits the lock to the click, so the folder is no longer held read-only
        // when the file is read again below.
        ReadOnlyFolder readOnly(
            rig.course + QStringLiteral("/SessionData"),
            {rig.folder.folder.path(), rig.folder.folder.filePath("Classes"), rig.course});
        // click() runs the whole save, including the error box, before it returns. The answerer
        // must therefore exist already, or the box would wait for a user.
        summary.form().buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().contains(QStringLiteral("Error writing to disk")));
    QVERIFY(answerer.seen.first().contains(rig.sessionPath(localSession)));
    // Still open with what was typed, nothing reported renamed.
    QVERIFY(summary.isVisible());
    // A QDialog starts out with the result Rejected, and accepting it would have changed that. The
    // caller therefore cannot take the refused rename for a finished one.
    QCOMPARE(summary.result(), int(QDialog::Rejected));
    QCOMPARE(summary.form().sessionName->text(), QStringLiteral("Renamed"));
    QCOMPARE(fileBytes(rig.sessionPath(localSession)), before);
}

void TestSessionDialogs::deleteSession_data()
{
    // The first five columns set the scene: which session, whether a cloud source is registered,
    // whether the service fails, whether an earlier deleted file is in the way, and whether the
    // folder is locked. The last two are the outcome: whether the session goes, and how many
    // deletion requests reach the cloud.
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("serviceError");
    QTest::addColumn<bool>("olderDeleted");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("sent");
    // A source is registered here, yet nothing is sent: a session without a UUID has nothing to be
    // deleted by in the cloud.
    QTest::newRow("no session UUID") << localSession << true << false << false << false << true << 0;
    QTest::newRow("cloud session deleted there")
        << cloudSession << true << false << false << false << true << 1;
    // With no source to ask, the cloud session is still deleted locally instead of being held
    // back.
    QTest::newRow("no source registered") << cloudSession << false << false << false << false << true << 0;
    // The request goes out but fails, and then the local file must stay, so the two sides do not
    // drift apart.
    QTest::newRow("the service answers an error")
        << cloudSession << true << true << false << false << false << 1;
    QTest::newRow("older deleted file replaced")
        << localSession << true << false << true << false << true << 0;
    QTest::newRow("rename refused") << localSession << true << false << false << true << false << 0;
}

void TestSessionDialogs::deleteSession()
{
    QFETCH(QString, session);
    QFETCH(bool, source);
    QFETCH(bool, serviceError);
    QFETCH(bool, olderDeleted);
    QFETCH(bool, readOnly);
    QFETCH(bool, deleted);
    QFETCH(int, sent);
    ViewerRig rig(source);
    rig.cloud.deleteSessionOutcome.bErr = serviceError;
    // This text is set in each row, but bErr decides whether the call failed. It does not reach
    // the user either: the message compared below is a fixed one.
    rig.cloud.deleteSessionOutcome.errStr = QStringLiteral("refused");
    const QString file = rig.sessionPath(session);
    // Deleting a session means renaming its file: it stays in the same folder with an x in front
    // of its name.
    const QString gone = rig.course + QStringLiteral("/SessionData/x") + session;
    const QByteArray bytes = fileBytes(file);
    // QFile::rename does not overwrite an existing file, so a target name that is already taken is
    // a case of its own.
    if (olderDeleted)
        writeBytes(gone, "older");
    const int index = rig.indexOf(session);
    QCOMPARE(rig.lectures->sessions.size(), 3);

    SessionSummary summary(&rig.controller, QString(), nullptr, rig.lectures.get(), index, false);
    summary.show();
    MessageBoxAnswerer answerer({QStringLiteral("Delete")});
    {
        // Held by a pointer so that the lock can depend on the row and still end with this block,
        // before the files are compared.
        std::unique_ptr<ReadOnlyFolder> locked;
        if (readOnly)
            locked = std::make_unique<ReadOnlyFolder>(
                rig.course + QStringLiteral("/SessionData"),
                QStringList{rig.folder.folder.path(), rig.folder.folder.filePath("Classes"), rig.course});
        summary.form().deleteSession->click();
    }
    // The confirmation comes first in every row; a later failure adds its own message after it,
    // which is why the checks below look at the last one.
    QVERIFY(answerer.seen.first().startsWith(
        QStringLiteral("Delete Session|Are you sure you want to delete this session?")));
    QCOMPARE(rig.cloud.sessionDeletionsSent.size(), sent);
    if (sent)
        QCOMPARE(rig.cloud.sessionDeletionsSent.first(), QUuid(sessionUuid));
    if (serviceError)
        QCOMPARE(
            answerer.seen.last(),
            QStringLiteral("Delete Session|Could not connect to NIMB. Please ensure you have an internet "
                           "connection and try again. Your session will not be deleted.|"));
    if (readOnly)
        QVERIFY(answerer.seen.last().contains(QStringLiteral("Error writing to disk")));

    // The dialog's flag, its visibility, the file and the loaded list must agree: either the
    // session is gone from all of them and the dialog has closed, or nothing has changed and it is
    // still open.
    QCOMPARE(summary.isSessionDeleted(), deleted);
    QCOMPARE(summary.isVisible(), !deleted);
    QCOMPARE(QFileInfo::exists(file), !deleted);
    QCOMPARE(rig.lectures->sessions.size(), deleted ? 2 : 3);
    if (deleted) {
        // The renamed file holds the session's own bytes, which in the row with an older deleted
        // file also proves that the old content was replaced.
        QCOMPARE(fileBytes(gone), bytes);
        QCOMPARE(rig.indexOf(session), -1);
        // The sessions after it move up one place.
        if (session == localSession)
            QCOMPARE(rig.indexOf(cloudSession), index);
    } else {
        // After a refusal neither the content nor the position in the list may have moved, since
        // the open dialog goes on using the same index.
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(rig.indexOf(session), index);
    }
}

void TestSessionDialogs::deletedSessionLeavesTheGradebook()
{
    ViewerRig rig;
    rig.folder.settings->setCms(1);
    writeBytes(rig.course + QStringLiteral("/roster.txt"),
               "! Lastname, Firstname, StudentID\r\nZeta, Ann, ZA01\r\n");
    GradebookWindow gradebook(nullptr, &rig.controller, nullptr, rig.folder.settings.get(), nullptr, {},
                              nullptr, nullptr, &rig.actions, nullptr, rig.folder.variables.get(), nullptr);
    SessionViewWindow *viewer = gradebook.sessionView();
    viewer->showSession(QStringLiteral("Chem"), rig.lectures.get(), rig.indexOf(localSession));
    viewer->setDisplayWin(true);
    MessageBoxAnswerer answerer({QStringLiteral("Delete")});
    // Two helpers nest here. The driver clicks Delete in the summary, and while that click is
    // still running the answerer deals with the confirmation it raised.
    WhenShown<SessionSummary> driver([](SessionSummary *summary) { summary->form().deleteSession->click(); });
    rig.actions.actions.value(34)->trigger();
    QVERIFY(driver.done);
    // The viewer has nothing left to show, so it must give way to the gradebook window.
    QVERIFY(!viewer->isVisible());
    QVERIFY(gradebook.isVisible());
    // Five leading columns, then one for each of the two sessions left of the rig's three.
    QCOMPARE(gradebook.tableModel()->columnCount(), 5 + 2);
}

void TestSessionDialogs::deleteConfirmationKeepsTheSession_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// Neither Return nor Escape deletes: Cancel is the confirmation's default.
void TestSessionDialogs::deleteConfirmationKeepsTheSession()
{
    QFETCH(int, key);
    ViewerRig rig;
    const QString file = rig.sessionPath(localSession);
    const int index = rig.indexOf(localSession);
    SessionSummary summary(&rig.controller, QString(), nullptr, rig.lectures.get(), index, false);
    summary.show();
    QString defaultText;
    // Works on the real box instead of using the answerer, because the point is what an actual key
    // press does to it.
    WhenShown<QMessageBox> answer([&](QMessageBox *box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Copied out now, as the box is closed by the time the test compares the text.
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The box looks the same in both rows, so one picture is enough.
        if (key == Qt::Key_Return)
            saveScreenshot(*box, QStringLiteral("sessionsummary-delete-confirmation"));
        QTest::keyClick(box, Qt::Key(key));
        // If the key left the box open, this closes it. Otherwise click() below would not return
        // and the test would hang instead of failing.
        if (box->isVisible())
            box->done(QMessageBox::Ok);
    });
    summary.form().deleteSession->click();
    QVERIFY(answer.done);
    QCOMPARE(defaultText, QStringLiteral("Cancel"));
    QVERIFY(!summary.isSessionDeleted());
    QVERIFY(summary.isVisible());
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(rig.lectures->sessions.size(), 3);
}

// ---- scoring ---------------------------------------------------------------------

void TestSessionDialogs::requirement_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("minrep");
    // The least number of answered questions expected for each choice, in the order of
    // SessionViewScoring::requirements. With 4 questions, choice 0 asks for 4, choice 1 for 3 and
    // choice 4 for 1. The second array starts at 9 and not 10, because the deleted question does
    // not count.
    const int four[] = {4, 3, 3, 2, 1};
    const int ten[] = {9, 8, 6, 4, 1};
    for (int c = 0; c < 5; ++c) {
        QTest::addRow("4 questions, %s", qPrintable(SessionViewScoring::requirements.at(c)))
            << 4 << 0 << c << four[c];
        QTest::addRow("10 questions, one deleted, %s", qPrintable(SessionViewScoring::requirements.at(c)))
            << 10 << 1 << c << ten[c];
    }
}

void TestSessionDialogs::requirement()
{
    QFETCH(int, questions);
    QFETCH(int, deleted);
    QFETCH(int, choice);
    QFETCH(int, minrep);
    ViewerRig rig;
    // The file starts with minrep 1 and no stored choice, so any other expected number can only
    // come from the dialog working it out on saving.
    rewrite(rig, scoredSession(questions, deleted, "perf=\"0\" part=\"2\" minrep=\"1\""));
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    scoring.show();
    scoring.form().cmbPartRequirement->setCurrentIndex(choice);
    scoring.form().buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(scoring.result(), int(QDialog::Accepted));
    const QString file = rig.sessionPath(localSession);
    QCOMPARE(sessionAttribute(file, QStringLiteral("minrep")), QString::number(minrep));
    // The text has to be stored beside the number, because the number alone does not lead back to
    // the choice: with 4 questions, choices 1 and 2 both give 3.
    QCOMPARE(sessionAttribute(file, QStringLiteral("MinPart_S")),
             SessionViewScoring::requirements.at(choice));
    // The file said "2"; points are written back with two decimals even when nobody touched them.
    QCOMPARE(sessionAttribute(file, QStringLiteral("part")), QStringLiteral("2.00"));
}

void TestSessionDialogs::storedRules_data()
{
    // "attributes" and "anypt" go into the session file; the other columns are what the dialog
    // must show for them, and what it writes back when saved unchanged.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("anypt");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("capped");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("responding");
    QTest::addColumn<QString>("total");
    // A perf above zero ticks the limit and fills its field, here with 3.00. The total is 0.50 for
    // responding plus 1.00 for being correct.
    QTest::newRow("capped") << "perf=\"3\" part=\"2\" minrep=\"1\" MinPart_S=\"at least one question\""
                            << "0.5"
                            << "2.00" << true << "3.00"
                            << "at least one question"
                            << "0.50"
                            << "1.50";
    // A perf of zero means no limit, not a limit of zero: the box is unticked and the disabled
    // field shows 1.00 instead of 0.00.
    QTest::newRow("no cap") << "perf=\"0\" part=\"2\" minrep=\"1\" MinPart_S=\"all but one question\""
                            << "0.5"
                            << "2.00" << false << "1.00"
                            << "all but one question"
                            << "0.50"
                            << "1.50";
    // Missing attributes read as zero, which gives no participation points and no limit.
    QTest::newRow("no part and perf") << "minrep=\"1\" MinPart_S=\"at least one question\""
                                      << "0.5"
                                      << "0.00" << false << "1.00"
                                      << "at least one question"
                                      << "0.50"
                                      << "1.50";
    // A stored text that is not among the choices falls back to "100% of questions", and saving
    // then writes that in its place.
    QTest::newRow("unknown requirement") << "perf=\"0\" part=\"1\" minrep=\"1\" MinPart_S=\"most questions\""
                                         << "0.5"
                                         << "1.00" << false << "1.00"
                                         << "100% of questions"
                                         << "0.50"
                                         << "1.50";
    // Negative points for responding are shown as 0.00, so the total is 1.00 and not 0.50, and an
    // unchanged save replaces the -0.5 in the file by 0.00.
    QTest::newRow("negative responding points")
        << "perf=\"0\" part=\"1\" minrep=\"1\" MinPart_S=\"100% of questions\""
        << "-0.5"
        << "1.00" << false << "1.00"
        << "100% of questions"
        << "0.00"
        << "1.00";
}

void TestSessionDialogs::storedRules()
{
    QFETCH(QString, attributes);
    QFETCH(QString, anypt);
    QFETCH(QString, part);
    QFETCH(bool, capped);
    QFETCH(QString, max);
    QFETCH(QString, choice);
    QFETCH(QString, responding);
    QFETCH(QString, total);
    ViewerRig rig;
    const QString file = rig.sessionPath(localSession);
    // Points for responding are the wrong answer's points; a correct one
    // earns one more.
    const QString wrong = anypt;
    // For "0.5" this gives "1.50" and for "-0.5" it gives "0.50". The distance of one is why the
    // correct answer's points read 1.00 in every row.
    const QString right = QString::number(anypt.toDouble() + 1, 'f', 2);
    // The three-text arg() fills the markers in one pass, so nothing inside the attributes, such
    // as the percent sign of "100% of questions", is taken for a marker.
    rewrite(rig, QStringLiteral(
                     "<ssn ssnn=\"Rules\" %1 spp=\"false\">\n"
                     " <p qn=\"Q1\" idx=\"1\" qType=\"MC\" sig=\"1\" isDel=\"N\" cans=\"A\" anspt=\"1\" "
                     "anypt=\"%2\" resp_a=\"1||%3\" resp_b=\"0||%2\">\n"
                     "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n </p>\n</ssn>\n")
                     .arg(attributes, wrong, right)
                     .toUtf8());
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    Ui_SessionViewScoring &ui = scoring.form();
    QCOMPARE(ui.partPoints->text(), part);
    QCOMPARE(ui.cmbPartRequirement->currentText(), choice);
    QCOMPARE(ui.pointsForResponding->text(), responding);
    QCOMPARE(ui.correctAnswerPoints->text(), QStringLiteral("1.00"));
    QCOMPARE(ui.totalPoints->text(), total);
    QCOMPARE(ui.limitTotal->isChecked(), capped);
    QCOMPARE(ui.maxPoints->isEnabled(), capped);
    // The colour is set by a style sheet, so it has to be switched together with the enabled
    // state.
    QCOMPARE(ui.maxPoints->styleSheet(),
             capped ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
    QCOMPARE(ui.maxPoints->text(), max);

    // Saved unchanged: what the dialog showed is what the file keeps.
    scoring.show();
    ui.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(scoring.result(), int(QDialog::Accepted));
    QCOMPARE(sessionAttribute(file, QStringLiteral("MinPart_S")), choice);
    // Without the limit the 1.00 in the disabled field must not be saved; the file gets 0.00,
    // which the next load reads as no limit.
    QCOMPARE(sessionAttribute(file, QStringLiteral("perf")), capped ? max : QStringLiteral("0.00"));
    QCOMPARE(sessionAttribute(file, QStringLiteral("part")), part);
    // The points for responding belong to the question element, which sessionAttribute() does not
    // reach, as it reads the root only.
    QDomDocument document;
    document.setContent(fileBytes(file));
    QCOMPARE(
        document.documentElement().firstChildElement(QStringLiteral("p")).attribute(QStringLiteral("anypt")),
        responding);
}

void TestSessionDialogs::capUncheckedSavesNoCap()
{
    ViewerRig rig;
    const QString file = rig.sessionPath(localSession);
    rewrite(rig, scoredSession(2, 0, "perf=\"4\" part=\"0\" minrep=\"1\""));
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    scoring.show();
    Ui_SessionViewScoring &ui = scoring.form();
    QVERIFY(ui.limitTotal->isChecked());
    // A value is typed while the limit is on, so the file would hold 7.00 if saving looked at the
    // field and not at the check box.
    ui.maxPoints->setText(QStringLiteral("7"));
    ui.limitTotal->click();
    QVERIFY(!ui.maxPoints->isEnabled());
    QCOMPARE(ui.maxPoints->text(), QStringLiteral("7"));
    ui.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(sessionAttribute(file, QStringLiteral("perf")), QStringLiteral("0.00"));
    // Loaded again from disk, zero is how the session itself says that it has no limit.
    QCOMPARE(rig.reread(localSession)->getPerformanceMaxPoints(), 0.0);
}

void TestSessionDialogs::totalFollowsTheFields()
{
    ViewerRig rig;
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    Ui_SessionViewScoring &ui = scoring.form();
    scoring.show();
    // The rig's question gives 0.50 for responding and 1.00 for a correct answer. An emptied field
    // counts as zero, which leaves 1.00.
    ui.pointsForResponding->clear();
    QCOMPARE(ui.totalPoints->text(), QStringLiteral("1.00"));
    // Typed key by key, because setText() would go past the validator. The total becomes 2.25 +
    // 1.00 = 3.25.
    QTest::keyClicks(ui.pointsForResponding, QStringLiteral("2.25"));
    QCOMPARE(ui.totalPoints->text(), QStringLiteral("3.25"));
    ui.correctAnswerPoints->clear();
    QCOMPARE(ui.totalPoints->text(), QStringLiteral("2.25"));
    // The validator takes no more than two decimals.
    QTest::keyClicks(ui.correctAnswerPoints, QStringLiteral("1.555"));
    QCOMPARE(ui.correctAnswerPoints->text(), QStringLiteral("1.55"));
    QCOMPARE(ui.totalPoints->text(), QStringLiteral("3.80"));
}

void TestSessionDialogs::cancelWritesNothing_data()
{
    // Both ways out have to count as giving up: the button, and closing the window from its title
    // bar.
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closed") << true;
}

void TestSessionDialogs::cancelWritesNothing()
{
    QFETCH(bool, titleBar);
    ViewerRig rig;
    rig.show(localSession);
    const QByteArray before = fileBytes(rig.sessionPath(localSession));
    QTableWidget *table = rig.table();
    {
        // Not an edit of the points: only a reload would replace it.
        const QSignalBlocker blocker(table);
        table->item(0, 5)->setText(QStringLiteral("marker"));
    }
    WhenShown<SessionViewScoring> driver([titleBar](SessionViewScoring *scoring) {
        // Real changes are made first, so an unwanted save would show up in the file.
        scoring->form().partPoints->setText(QStringLiteral("9"));
        scoring->form().limitTotal->setChecked(true);
        if (titleBar)
            scoring->close();
        else
            scoring->form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    // Action 35 opens the scoring dialog, and the call returns once the driver has closed it.
    rig.actions.actions.value(35)->trigger();
    QVERIFY(driver.done);
    QCOMPARE(fileBytes(rig.sessionPath(localSession)), before);
    // Not reloaded: the table keeps what it showed.
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("marker"));
}

void TestSessionDialogs::languageChangeShowsStoredValues()
{
    ViewerRig rig;
    rewrite(rig,
            scoredSession(2, 0, "perf=\"0\" part=\"0\" minrep=\"1\" MinPart_S=\"all but one question\""));
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    Ui_SessionViewScoring &ui = scoring.form();
    // These three edits are not saved and all differ from the file. The language change fills the
    // form from the session again, so they must be gone afterwards.
    ui.partPoints->setText(QStringLiteral("8"));
    ui.cmbPartRequirement->setCurrentIndex(4);
    ui.limitTotal->setChecked(true);
    // The locale has to change before the event is sent, as the texts built in answer to the event
    // are expected in the German form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the fields can be checked at once; the
    // dialog need not be visible for it.
    QApplication::sendEvent(&scoring, &change);
    QCOMPARE(ui.partPoints->text(), QStringLiteral("0,00"));
    QCOMPARE(ui.cmbPartRequirement->currentText(), QStringLiteral("all but one question"));
    QVERIFY(!ui.limitTotal->isChecked());
    QCOMPARE(ui.correctAnswerPoints->text(), QStringLiteral("1,00"));
    QCOMPARE(ui.maxPoints->text(), QStringLiteral("1,00"));
    // The validator follows the new locale.
    ui.pointsForResponding->clear();
    // Typed with a decimal comma: 0,75 for responding and 1,00 for a correct answer make 1,75.
    QTest::keyClicks(ui.pointsForResponding, QStringLiteral("0,75"));
    QCOMPARE(ui.totalPoints->text(), QStringLiteral("1,75"));
}

void TestSessionDialogs::scoringRefused()
{
    ViewerRig rig;
    rig.show(localSession);
    const QByteArray before = fileBytes(rig.sessionPath(localSession));
    SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(localSession), false);
    scoring.show();
    // Set without decimals on purpose: if the dialog had filled itself again after the failed
    // save, the field would no longer read "5" at the end.
    scoring.form().partPoints->setText(QStringLiteral("5"));
    MessageBoxAnswerer answerer;
    {
        ReadOnlyFolder readOnly(
            rig.course + QStringLiteral("/SessionData"),
            {rig.folder.folder.path(), rig.folder.folder.filePath("Classes"), rig.course});
        scoring.form().buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().contains(QStringLiteral("Error writing to disk")));
    // The dialog stays open so the user can try again without entering the rules a second time.
    QVERIFY(scoring.isVisible());
    QCOMPARE(scoring.form().partPoints->text(), QStringLiteral("5"));
    QCOMPARE(fileBytes(rig.sessionPath(localSession)), before);
}

void TestSessionDialogs::scoringReachesTheGradebook()
{
    ViewerRig rig;
    rig.folder.settings->setCms(1);
    writeBytes(rig.course + QStringLiteral("/roster.txt"),
               "! Lastname, Firstname, StudentID\r\nZeta, Ann, ZA01\r\n");
    GradebookWindow gradebook(nullptr, &rig.controller, nullptr, rig.folder.settings.get(), nullptr, {},
                              nullptr, nullptr, &rig.actions, nullptr, rig.folder.variables.get(), nullptr);
    SessionViewWindow *viewer = gradebook.sessionView();
    viewer->showSession(QStringLiteral("Chem"), rig.lectures.get(), rig.indexOf(localSession));
    viewer->setDisplayWin(true);
    // Saves through the dialog as a user would, so the new points have to travel from the scoring
    // dialog by way of the viewer to the gradebook's table.
    WhenShown<SessionViewScoring> driver([](SessionViewScoring *scoring) {
        scoring->form().partPoints->setText(QStringLiteral("3"));
        scoring->form().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    rig.actions.actions.value(35)->trigger();
    QVERIFY(driver.done);
    // Leaves the viewer before the table is read, because the gradebook is what must show the new
    // points.
    viewer->setDisplayWin(false);
    QVERIFY(gradebook.isVisible());
    // The local session is the second column, newest first: 1.50 for its
    // question and 3 for taking part.
    const QStandardItem *possible = gradebook.tableModel()->item(1, 6);
    // item() gives null for an empty cell, and QVERIFY leaves the test before the text would be
    // read through it.
    QVERIFY(possible);
    QCOMPARE(possible->text(), QStringLiteral("4.50"));
}

// ---- chart -----------------------------------------------------------------------

void TestSessionDialogs::chart_data()
{
    // A breakdown picture is named after the chart plus a suffix ending in _ID and the id of a
    // course question. Tabs follow the order of the course's questions, and pictures of the same
    // question run from newest to oldest.
    QTest::addColumn<QString>("chart");
    QTest::addColumn<bool>("multipleChoice");
    QTest::addColumn<QStringList>("pictures"); // name, newest last
    QTest::addColumn<QString>("courseIds");    // "-" for no course database
    QTest::addColumn<QStringList>("tabs");     // empty: the single picture
    QTest::addColumn<QStringList>("shown");    // the pictures of the tabs after "Responses"

    const QString c = QStringLiteral("L1309231102_Q1.jpg");
    const QStringList two = {"L1309231102_Q1_D1_ID3.jpg", "L1309231102_Q1_D1_ID1.jpg",
                             "L1309231102_Q1_D2_ID3.jpg"};
    // The breakdown pictures exist here, but a question that is not multiple choice must ignore
    // them and show the single chart.
    QTest::newRow("not multiple choice") << c << false << two << "1,3" << QStringList() << QStringList();
    QTest::newRow("no breakdowns") << c << true << QStringList() << "1,3" << QStringList() << QStringList();
    // Ids 7 and 8 match neither course question, so their tabs have no title. With nothing to rank
    // them by, the newer ID8 comes first.
    QTest::newRow("unknown ids") << c << true
                                 << QStringList{"L1309231102_Q1_D1_ID7.jpg", "L1309231102_Q1_D1_ID8.jpg"}
                                 << "1,3" << QStringList{"Responses", "", ""}
                                 << QStringList{"L1309231102_Q1_D1_ID8.jpg", "L1309231102_Q1_D1_ID7.jpg"};
    // ID1 leads because the course lists it first. The two ID3 pictures follow with D2 ahead of
    // D1, as D2 was written 20 seconds later.
    QTest::newRow("course order, newest first")
        << c << true << two << "1,3" << QStringList{"Responses", "Age", "Gender", "Gender"}
        << QStringList{"L1309231102_Q1_D1_ID1.jpg", "L1309231102_Q1_D2_ID3.jpg", "L1309231102_Q1_D1_ID3.jpg"};
    // chart_x.jpg carries no id, and no course question has an empty one, so it gets no tab.
    QTest::newRow("no id, no empty course id")
        << "chart.jpg" << true << QStringList{"chart_x.jpg", "chart_D_ID3.jpg"} << "1,3"
        << QStringList{"Responses", "Gender"} << QStringList{"chart_D_ID3.jpg"};
    // "3," splits into "3" and an empty id. The empty one takes in chart_x.jpg, and its tab stays
    // blank although the stored question has the title "Untitled".
    QTest::newRow("no id, an empty course id")
        << "chart.jpg" << true << QStringList{"chart_x.jpg", "chart_D_ID3.jpg"} << "3,"
        << QStringList{"Responses", "Gender", ""} << QStringList{"chart_D_ID3.jpg", "chart_x.jpg"};
    // Without course questions there is neither order nor title: the pictures stand newest first
    // under blank tabs.
    QTest::newRow("no course database")
        << c << true << two << "-" << QStringList{"Responses", "", "", ""}
        << QStringList{"L1309231102_Q1_D2_ID3.jpg", "L1309231102_Q1_D1_ID1.jpg", "L1309231102_Q1_D1_ID3.jpg"};
    // The second picture is a link to a file outside the Images folder, so it must be left out
    // although its name and id match.
    QTest::newRow("link out of Images")
        << c << true << QStringList{"L1309231102_Q1_D1_ID1.jpg", "link:L1309231102_Q1_D1_ID3.jpg"} << "1,3"
        << QStringList{"Responses", "Age"} << QStringList{"L1309231102_Q1_D1_ID1.jpg"};
}

void TestSessionDialogs::chart()
{
    QFETCH(QString, chart);
    QFETCH(bool, multipleChoice);
    QFETCH(QStringList, pictures);
    QFETCH(QString, courseIds);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, shown);
    ViewerRig rig;
    const QString images = rig.course + QStringLiteral("/Images/");
    writeJpeg(images + chart, qRgb(0, 0, 200));
    // The pictures are dated 10 seconds apart, starting 100 seconds ago. The order then does not
    // hang on how fast the files are written or how finely the disk keeps time, and no date lies
    // in the future.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-100);
    QHash<QString, QRgb> colours;
    for (int i = 0; i < pictures.size(); ++i) {
        QString name = pictures.at(i);
        // Each picture has its own shade of red, which is how the checks below tell which file a
        // tab shows.
        const QRgb colour = qRgb(10 * i, 100, 50);
        if (name.startsWith(QStringLiteral("link:"))) {
            name = name.mid(5);
            const QString outside = rig.folder.folder.filePath(QStringLiteral("elsewhere.jpg"));
            writeJpeg(outside, colour);
            QVERIFY(QFile::link(outside, images + name));
        } else {
            writeJpeg(images + name, colour);
            QFile touched(images + name);
            // setFileTime() works only on an open file, and the picture must be written before it,
            // or the writing would set a new date.
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(start.addSecs(i * 10), QFileDevice::FileModificationTime));
        }
        colours.insert(name, colour);
    }
    // A "-" leaves the store untouched, which stands for a course that never chose any questions.
    if (courseIds != QLatin1String("-")) {
        DemographicsSettings store(rig.folder.settings.get());
        QList<DemographicsQuestion> list;
        // The spaces around Age are deliberate: the tab is expected to read "Age", so the title
        // must be trimmed.
        const QHash<QString, QString> titles = {{"1", " Age "}, {"3", "Gender"}};
        for (const QString &id : courseIds.split(QLatin1Char(',')))
            list << DemographicsFixture::question(id, titles.value(id, QStringLiteral("Untitled")),
                                                  {"A", "B"});
        QVERIFY(DemographicsFixture::select(store, list));
    }

    // Built last, once the pictures, their dates and the course questions are in place, because
    // the tabs are checked right after it is shown.
    GradebookResultsChart dialog(images + chart, multipleChoice, rig.folder.settings.get());
    Ui_GradebookResultsChart &ui = dialog.form();
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("View Chart"));
    if (tabs.isEmpty()) {
        QVERIFY(ui.imageLabel->isVisible());
        QVERIFY(!ui.tabWidget->isVisible());
        QVERIFY(ui.imageLabel->pixmap() && !ui.imageLabel->pixmap()->isNull());
        // One pixel is enough, as each picture is filled with a single colour.
        QVERIFY(near(ui.imageLabel->pixmap()->toImage().pixelColor(0, 0), qRgb(0, 0, 200)));
        return;
    }
    QVERIFY(!ui.imageLabel->isVisible());
    QVERIFY(ui.tabWidget->isVisible());
    QStringList texts;
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        texts << ui.tabWidget->tabText(i);
    // Comparing the titles first also settles the number of tabs, which keeps the index into
    // "shown" below within range.
    QCOMPARE(texts, tabs);
    QCOMPARE(ui.tabWidget->currentIndex(), 0);
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        auto *page = qobject_cast<DemographicsResultsChartPage *>(ui.tabWidget->widget(i));
        QVERIFY(page);
        QVERIFY(page->image->pixmap() && !page->image->pixmap()->isNull());
        // The first tab holds the whole chart, so tab i shows the breakdown at i - 1.
        const QRgb expected = i == 0 ? qRgb(0, 0, 200) : colours.value(shown.at(i - 1));
        QVERIFY2(near(page->image->pixmap()->toImage().pixelColor(0, 0), expected),
                 qPrintable(QStringLiteral("tab %1").arg(i)));
    }
}

void TestSessionDialogs::chartCloses_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("Close") << false;
    QTest::newRow("title bar") << true;
}

void TestSessionDialogs::chartCloses()
{
    QFETCH(bool, titleBar);
    ViewerRig rig;
    writeJpeg(rig.course + QStringLiteral("/Images/L1309231102_Q1.jpg"), qRgb(0, 0, 200));
    rig.show(cloudSession, 1);
    WhenShown<GradebookResultsChart> driver([titleBar](GradebookResultsChart *chart) {
        if (titleBar)
            chart->close();
        else
            chart->form().buttonBox->button(QDialogButtonBox::Close)->click();
    });
    // The click blocks while the chart is open, so getting to the next line is itself the proof
    // that the dialog closed.
    rig.window->form().viewChart->click();
    QVERIFY(driver.done);
}

void TestSessionDialogs::chartKeepsItsSize_data()
{
    QTest::addColumn<bool>("multipleChoice");
    QTest::addColumn<QSize>("picture");
    // Two pictures are larger than the dialog and must shrink; the third is smaller and must not
    // be stretched.
    QTest::newRow("screen-sized picture") << false << QSize(1280, 1024);
    QTest::newRow("wide picture, tabs") << true << QSize(1920, 600);
    QTest::newRow("small picture, tabs") << true << QSize(200, 150);
}

// A chart saved from a large screen shows whole in the dialog's own size.
void TestSessionDialogs::chartKeepsItsSize()
{
    QFETCH(bool, multipleChoice);
    QFETCH(QSize, picture);
    ViewerRig rig;
    const QString images = rig.course + QStringLiteral("/Images/");
    // Two flat colours, one for the chart and one for the breakdown, make the saved screenshots
    // easy to tell apart.
    QImage image(picture, QImage::Format_RGB32);
    image.fill(qRgb(23, 151, 221));
    QVERIFY(image.save(images + QStringLiteral("L1309231102_Q1.jpg")));
    image.fill(qRgb(197, 53, 104));
    QVERIFY(image.save(images + QStringLiteral("L1309231102_Q1_D1_ID1.jpg")));
    DemographicsSettings store(rig.folder.settings.get());
    QVERIFY(DemographicsFixture::select(store, {DemographicsFixture::question("1", "Age", {"A", "B"})}));

    GradebookResultsChart chart(images + QStringLiteral("L1309231102_Q1.jpg"), multipleChoice,
                                rig.folder.settings.get());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Size, minimum and maximum are the same, so neither a large picture nor the user can resize
    // the dialog.
    QCOMPARE(chart.size(), QSize(420, 424));
    QCOMPARE(chart.minimumSize(), QSize(420, 424));
    QCOMPARE(chart.maximumSize(), QSize(420, 424));
    // Each picture as it shows: the single one, or each tab's in turn.
    QList<QPair<int, QLabel *>> shown;
    if (multipleChoice) {
        QCOMPARE(chart.form().tabWidget->count(), 2);
        for (int i = 0; i < chart.form().tabWidget->count(); ++i)
            shown << qMakePair(
                i,
                static_cast<QLabel *>(
                    qobject_cast<DemographicsResultsChartPage *>(chart.form().tabWidget->widget(i))->image));
    } else {
        shown << qMakePair(-1, static_cast<QLabel *>(chart.form().imageLabel));
    }
    for (const auto &entry : qAsConst(shown)) {
        QLabel *label = entry.second;
        // A tab's label is visible only while its page is the current one, so each page is brought
        // to the front before it is measured.
        if (entry.first >= 0)
            chart.form().tabWidget->setCurrentIndex(entry.first);
        // These checks wait and retry, because the layout and the scaling to it may take a few
        // turns of the event loop after the page changes.
        QTRY_VERIFY(label->isVisible());
        QTRY_VERIFY(label->pixmap() && !label->pixmap()->isNull());
        // Within the label, the picture's shape kept, never enlarged.
        QTRY_VERIFY(label->pixmap()->width() <= label->contentsRect().width() &&
                    label->pixmap()->height() <= label->contentsRect().height());
        const QSize drawn = label->pixmap()->size();
        QVERIFY(drawn.width() <= picture.width() && drawn.height() <= picture.height());
        // The allowance covers rounding to whole pixels. A picture of 1920 by 600 has the ratio
        // 3.2, and drawn 400 wide it would be 125 high.
        QVERIFY(qAbs(double(drawn.width()) / drawn.height() - double(picture.width()) / picture.height()) <
                0.05);
        // A picture wider than the dialog has to reach the label's edge in at least one direction,
        // less a pixel for rounding; otherwise a tiny drawing would pass the checks above. The 200
        // pixel picture is exempt, as it is not enlarged.
        if (picture.width() > 420)
            QVERIFY(drawn.width() >= label->contentsRect().width() - 1 ||
                    drawn.height() >= label->contentsRect().height() - 1);
        // The last number is 0 for the single picture and 1 or 2 for the tabs, so the files do not
        // overwrite each other.
        saveScreenshot(chart, QStringLiteral("view-chart-%1x%2-%3")
                                  .arg(picture.width())
                                  .arg(picture.height())
                                  .arg(entry.first + 1));
    }
}

// Compares no pictures: it saves the dialogs for a person to look at, and fails only if a window
// does not appear or a picture or course question cannot be set up.
void TestSessionDialogs::screenshots()
{
    ViewerRig rig;
    {
        SessionSummary summary(&rig.controller, QStringLiteral("Chem 101"), nullptr, rig.lectures.get(),
                               rig.indexOf(cloudSession), false);
        summary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        saveScreenshot(summary, QStringLiteral("session-summary"));
    }
    {
        SessionViewScoring scoring(QString(), nullptr, rig.lectures.get(), rig.indexOf(cloudSession), false);
        scoring.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scoring));
        saveScreenshot(scoring, QStringLiteral("session-scoring"));
        // The same dialog again with the limit on, to catch the maximum field in its enabled look.
        scoring.form().limitTotal->setChecked(true);
        saveScreenshot(scoring, QStringLiteral("session-scoring-capped"));
    }
    {
        const QString images = rig.course + QStringLiteral("/Images/");
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(qRgb(23, 151, 221));
        QVERIFY(picture.save(images + QStringLiteral("L1309231102_Q1.jpg")));
        picture.fill(qRgb(197, 53, 104));
        QVERIFY(picture.save(images + QStringLiteral("L1309231102_Q1_D1_ID1.jpg")));
        DemographicsSettings store(rig.folder.settings.get());
        QVERIFY(DemographicsFixture::select(store, {DemographicsFixture::question("1", "Age", {"A", "B"})}));
        GradebookResultsChart chart(images + QStringLiteral("L1309231102_Q1.jpg"), true,
                                    rig.folder.settings.get());
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        saveScreenshot(chart, QStringLiteral("results-chart-tabs"));
        GradebookResultsChart single(images + QStringLiteral("L1309231102_Q1.jpg"), false,
                                     rig.folder.settings.get());
        single.show();
        QVERIFY(QTest::qWaitForWindowExposed(&single));
        saveScreenshot(single, QStringLiteral("results-chart-single"));
    }
}

int main(int argc, char **argv)
{
    // cleanup() runs only after a test, so the first one needs the locale set here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    TestSessionDialogs test;
    // qExec() returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessiondialogs.moc"
