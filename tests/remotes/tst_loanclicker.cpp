// The loan dialog over a real course folder, roster file and "RemoteID.csv",
// with the real Controller, session stack, capture model and vote bridge.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/capturebasecodemodel.h"
#include "engine/vote/capturebasecodesession.h"
#include "engine/vote/voteelement.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/toolbar/stylewhite.h"
#include "remotes/loans/loanclicker.h"
#include "sessions/votesessionstack.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>
#include <thread>

namespace {

// Remote IDs with a right check byte (the fourth is the XOR of the others).
const QString remoteA = QStringLiteral("1A2B3C0D");
// Worked check: 0A ^ 0B = 01, and 01 ^ 0C = 0D.
const QString remoteB = QStringLiteral("0A0B0C0D");
// 11 ^ 22 = 33 and 33 ^ 33 = 00, so loans of this remote also show that a zero check byte is
// accepted.
const QString remoteC = QStringLiteral("11223300");

// Expected boxes are written as title, text and further text joined by "|", the form in which
// MessageBoxAnswerer::seen is compared. It must stay above the texts below, which copy it during
// static initialisation in order of definition.
const QString title = QStringLiteral("Loan Clicker|");
// %1 is the holder with the remote, for example "John Smith (#1A2B3C0D)".
const QString noChange =
    title + QStringLiteral("The remote ID you entered is already assigned to the selected student:|%1\n\n"
                           "There are no changes to save.");
// %1 is the present holder with the remote, %2 the name of the student who is to get it.
const QString another =
    title + QStringLiteral("The remote ID you entered is already assigned to another student:|%1\n\n"
                           "Assigning this remote to %2 will delete the existing registration.");
// %1 is the student with the remote already held and %2 the new remote. %3 ends the sentence and
// brings its own full stop: "the term." for a permanent loan, "this session." for a temporary one.
const QString second =
    title + QStringLiteral("The student you selected already has a registered remote:|%1\n\n"
                           "Assigning remote #%2 will allow this student to use either "
                           "remote for %3");

// One record of the registration file: remoteA and "adoe" give "#1A2B3C0D","adoe" with the quotes,
// then CR LF. The tests compare the whole file with such records joined, so order, letter case and
// line ends all count.
QString line(const QString &remote, const QString &student)
{
    return QStringLiteral("\"#%1\",\"%2\"\r\n").arg(remote, student);
}

// A course with a general roster, the settings on it and a dialog over the
// real polling objects.
class LoanRig
{
public:
    // Builds the objects from the bottom up, because each later one is handed raw pointers to
    // earlier ones. Folders and roster are on disk before the settings are pointed at the course.
    LoanRig()
    {
        QDir().mkpath(QStringLiteral("Resources"));
        // Creates the course folder on the way down to SessionData, so writeFile() below has a
        // place to write to.
        QVERIFY(QDir().mkpath(course() + QStringLiteral("/SessionData")));
        // The names are deliberately out of alphabetical order, so that opening() can see the
        // sorting. Two of the IDs have capitals, so that registrations in lower case such as
        // "adoe" put the matching of IDs to the test.
        writeFile(QStringLiteral("roster.txt"), "! last name, first name, student ID\n"
                                                "Smith, John, JSmith\n"
                                                "Doe, Ann, ADoe\n"
                                                "Brown, Carl, cbrown\n");
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        QVERIFY(settings->setCurrentCoursePath(course()));
        settings->setCms(1);
        // Mode 3 lists a student as "Doe, Ann (ADoe)"; displayModesFindTheStudent() switches to
        // the other modes.
        settings->setClassRegistrationDetails(3);
        actions = std::make_unique<ActionList>(variables.get());
        capture = std::make_unique<CaptureBaseCodeModel>(&voteEvents);
        stack = std::make_unique<VoteSessionStack>(&voteEvents, settings.get(), nullptr, capture.get());
        controller = std::make_unique<Controller>(settings.get(), stack.get(), new SessionsParameters,
                                                  nullptr, nullptr, actions.get());
        // The dialog gets the same capture model and vote bridge as the session stack, so a
        // capture it starts shows up in stack->currentSession, where captureRuns() looks for it.
        dialog = std::make_unique<LoanClicker>(settings.get(), controller.get(), capture.get(), &voteEvents,
                                               &style, &loans);
    }
    // The dialog goes before the controller and the controller before the stack, as each holds
    // pointers to what is freed after it. The other members then die in reverse order of
    // declaration: capture before voteEvents, settings before variables, and the folder last.
    ~LoanRig()
    {
        dialog.reset();
        controller.reset();
        stack.reset();
    }

    QString course() const { return folder.filePath(QStringLiteral("Classes/Physics")); }
    QString remoteIdFile() const { return course() + QStringLiteral("/SessionData/RemoteID.csv"); }

    // Replaces the file at a path relative to the course folder. It is opened without text
    // translation, so CR LF reaches the disk as given, and the QFile destructor closes it before
    // the caller goes on.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(course() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    void writeRegistrations(const QString &content)
    {
        writeFile(QStringLiteral("SessionData/RemoteID.csv"), content.toUtf8());
    }
    // A file that is absent or cannot be opened reads as an empty string, so an expected value of
    // QString() also covers the case where nothing was ever saved.
    QString registrations() const
    {
        QFile file(remoteIdFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The list entry of a student ID, -1 when there is none.
    int rowOf(const QString &studentId) const
    {
        // Compares the ID stored with the entry and not its visible text, so the lookup works in
        // each display mode. The comparison is case-sensitive: "ADoe" finds a row, "adoe" does
        // not.
        QComboBox *list = dialog->studentList();
        for (int row = 0; row < list->count(); ++row)
            if (list->itemData(row, LoanClicker::StudentIDRole).toString() == studentId)
                return row;
        // As a combo box index, -1 means that nothing is selected.
        return -1;
    }

    // Opens the dialog, fills it and presses Save; the boxes are answered
    // with the given buttons in turn (OK or Cancel otherwise).
    QStringList save(const QString &remote, const QString &studentId, bool permanent,
                     const QStringList &answers = {})
    {
        // Opening empties the field and clears the selection, so it has to come before they are
        // filled. Callers that want a running session must have called setSessionActive() before
        // this.
        dialog->displayLoanClicker();
        dialog->remoteIDField()->setText(remote);
        // An empty ID stands for "no student chosen" and leaves the list without a selection.
        dialog->studentList()->setCurrentIndex(studentId.isEmpty() ? -1 : rowOf(studentId));
        (permanent ? dialog->permanentButton() : dialog->temporaryButton())->setChecked(true);
        // Has to exist before the click: click() runs the save handler at once, and the boxes open
        // and are answered before it returns.
        MessageBoxAnswerer answerer(answers);
        dialog->buttons()->button(QDialogButtonBox::Save)->click();
        return answerer.seen;
    }

    // Declared first and so destroyed last, after the objects that work on the files in it.
    WorkingFolder folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<ActionList> actions;
    // Held by value, so it exists before the constructor body hands its address to the capture
    // model, the stack and the dialog.
    VoteEventsQt voteEvents;
    std::unique_ptr<CaptureBaseCodeModel> capture;
    std::unique_ptr<VoteSessionStack> stack;
    std::unique_ptr<Controller> controller;
    StyleWhite style;
    // The dialog is given the address of this object and of the style above; both are declared
    // before it and therefore outlive it.
    SessionLoans loans;
    std::unique_ptr<LoanClicker> dialog;
};

// Tells whether the session on top is a capture session. A null currentSession also gives false,
// since dynamic_cast of a null pointer yields null.
bool captureRuns(VoteSessionStack &stack)
{
    return dynamic_cast<CaptureBaseCodeSession *>(stack.currentSession) != nullptr;
}

} // namespace

// Qt Test runs the private slots as test cases and calls a slot once for each row of the slot with
// the same name plus "_data". Each case builds its own LoanRig, so no registration, loan or
// running capture passes from one case or row to the next.
class TestLoanClicker : public QObject
{
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void inputChecks_data();
    void inputChecks();
    void permanentLoans_data();
    void permanentLoans();
    void temporaryLoans_data();
    void temporaryLoans();
    void loanedStudentPrefersTheDialogsLoans();
    void displayModesFindTheStudent_data();
    void displayModesFindTheStudent();
    void failedWriteIsReported();
    void captureFillsTheField_data();
    void captureFillsTheField();
    void formAsDesigned();
    void opensWholeOnItsScreen();
};

// The large-font row has a session running, since that is when both duration choices are enabled.
void TestLoanClicker::opening_data()
{
    QTest::addColumn<bool>("session");
    // 0: the system's font; otherwise a larger one, in pixels.
    QTest::addColumn<int>("fontPixels");
    QTest::newRow("outside a session") << false << 0;
    QTest::newRow("during a session") << true << 0;
    QTest::newRow("during a session, large font") << true << 17;
}

// Checks what the dialog offers on opening, with and without a session, and that Cancel undoes the
// capture.
void TestLoanClicker::opening()
{
    QFETCH(bool, session);
    QFETCH(int, fontPixels);
    const QFont systemFont = QApplication::font();
    // Runs on each way out, including the early return of a failed QVERIFY, so a large font cannot
    // leak into later cases. The font is captured by reference, which is fine because it is
    // declared before the guard.
    const auto restoreFont = qScopeGuard([&systemFont] { QApplication::setFont(systemFont); });
    if (fontPixels > 0) {
        QFont large = systemFont;
        large.setPixelSize(fontPixels);
        // Set before the rig is built, so that the dialog is constructed and laid out with this
        // font.
        QApplication::setFont(large);
    }
    LoanRig rig;
    // The session state is given before opening, because opening picks the preselected duration
    // and decides whether to capture.
    rig.dialog->setSessionActive(session);
    rig.dialog->displayLoanClicker();
    LoanClicker &d = *rig.dialog;
    QVERIFY(d.isVisible());
    QVERIFY(d.isModal());
    // The preselection follows the session: temporary while one runs, permanent otherwise.
    QCOMPARE(d.permanentButton()->isChecked(), !session);
    QCOMPARE(d.temporaryButton()->isChecked(), session);
    QCOMPARE(d.temporaryButton()->isEnabled(), session);
    QCOMPARE(d.temporaryReason()->isEnabled(), session);
    QCOMPARE(d.transmitButton()->isEnabled(), session);
    // The tooltip is present just when the button is enabled: with a session isEmpty() must be
    // false, without one true.
    QCOMPARE(d.transmitButton()->toolTip().isEmpty(), !session);
    QCOMPARE(d.isCapturing(), session);
    // The flag in the dialog and the session on the stack are checked separately, as they could
    // drift apart.
    QCOMPARE(captureRuns(*rig.stack), session);
    QCOMPARE(d.studentList()->currentIndex(), -1);
    // Sorted by last name: Brown, Doe, Smith, in the combined form.
    QCOMPARE(d.studentList()->itemText(0), QStringLiteral("Brown, Carl (cbrown)"));
    QCOMPARE(d.studentList()->itemText(2), QStringLiteral("Smith, John (JSmith)"));
    // The widths compared below are those of the laid-out window, so it must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Whatever the system's font, neither duration choice is cut off.
    for (QWidget *choice :
         {static_cast<QWidget *>(d.temporaryButton()), static_cast<QWidget *>(d.permanentButton())})
        QVERIFY2(choice->width() >= choice->sizeHint().width(), qPrintable(choice->objectName()));
    saveScreenshot(d, QStringLiteral("loanclicker_%1%2")
                          .arg(session ? QStringLiteral("session") : QStringLiteral("no_session"),
                               fontPixels > 0 ? QStringLiteral("_large_font") : QString()));

    // Cancel stops the capture and hides the dialog.
    d.buttons()->button(QDialogButtonBox::Cancel)->click();
    // The click is handled synchronously, so the state can be checked without waiting.
    QVERIFY(!d.isVisible());
    QVERIFY(!d.isCapturing());
    QVERIFY(!captureRuns(*rig.stack));
}

// An empty box means that the input is accepted without a question. The file column is the whole
// registration file afterwards, which stays empty for refused input.
void TestLoanClicker::inputChecks_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("file");

    // Shared by the rows for a wrong length and a wrong check byte, which the user sees as the
    // same error.
    const QString invalid =
        title + QStringLiteral("Invalid Remote ID|You must enter a valid remote ID to assign "
                               "a clicker. Remote IDs only contain characters A-F and 0-9.");
    QTest::newRow("blank") << QString() << "JSmith"
                           << title +
                                  "Remote ID cannot be blank|You must enter a remote ID to assign a clicker."
                           << QString();
    QTest::newRow("7 digits") << "1A2B3C0"
                              << "JSmith" << invalid << QString();
    // The first three bytes give 1A ^ 2B ^ 3C = 0D, so an ID ending in 4D is refused although it
    // has eight hexadecimal digits.
    QTest::newRow("wrong check byte") << "1A2B3C4D"
                                      << "JSmith" << invalid << QString();
    QTest::newRow("no student")
        << remoteA << QString()
        << title + "No Student selected\t\t|You must select a student to assign a clicker." << QString();
    // The accepted row: no box, and the record holds the ID in capitals.
    QTest::newRow("lower case saved upper") << "1a2b3c0d"
                                            << "JSmith" << QString() << line(remoteA, "JSmith");
}

// No session is set active here, so the accepted row also shows that a permanent loan needs none.
void TestLoanClicker::inputChecks()
{
    QFETCH(QString, remote);
    QFETCH(QString, student);
    QFETCH(QString, box);
    QFETCH(QString, file);
    LoanRig rig;
    const QStringList seen = rig.save(remote, student, true);
    QCOMPARE(seen, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(rig.registrations(), file);
    // A refused input keeps the dialog open with what was typed.
    QCOMPARE(rig.dialog->isVisible(), !box.isEmpty());
    // The field must hold the text exactly as typed, with no clean-up of a refused ID.
    if (!box.isEmpty())
        QCOMPARE(rig.dialog->remoteIDField()->text(), remote);
}

// Before and after are whole registration files. The answers are used up by the boxes in order,
// and "open" tells whether the dialog is still shown after Save.
void TestLoanClicker::permanentLoans_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("open");

    const QString ann = line(remoteA, "adoe");
    // The new record is appended and the existing one is left as it was.
    QTest::newRow("new loan") << ann << remoteB << "cbrown" << QStringList() << QStringList()
                              << ann + line(remoteB, "cbrown") << false;
    // "JSmith" from the roster matches "jsmith" in the file, so nothing is written and the record
    // keeps its lower case. The dialog still closes, as there is nothing left to correct.
    QTest::newRow("already the student's, capitalised roster ID")
        << line(remoteA, "jsmith") << remoteA << "JSmith" << QStringList()
        << QStringList{noChange.arg("John Smith (#" + remoteA + ")")} << line(remoteA, "jsmith") << false;
    // The old owner's record is removed and the new one goes to the end: A-adoe, B-cbrown becomes
    // B-cbrown, A-JSmith.
    QTest::newRow("another student's, Assign")
        << ann + line(remoteB, "cbrown") << remoteA << "JSmith" << QStringList{"Assign"}
        << QStringList{another.arg("Ann Doe (#" + remoteA + ")", "John Smith")}
        << line(remoteB, "cbrown") + line(remoteA, "JSmith") << false;
    // Cancel leaves the file untouched and the dialog open, so another remote or student can be
    // chosen.
    QTest::newRow("another student's, Cancel")
        << ann << remoteA << "JSmith" << QStringList{"Cancel"}
        << QStringList{another.arg("Ann Doe (#" + remoteA + ")", "John Smith")} << ann << true;
    // A student may hold two remotes: the record of the first stays and the second is added below
    // it.
    QTest::newRow("student holds a remote, Assign")
        << line(remoteB, "jsmith") << remoteA << "JSmith" << QStringList{"Assign"}
        << QStringList{second.arg("John Smith (#" + remoteB + ")", remoteA, "the term.")}
        << line(remoteB, "jsmith") + line(remoteA, "JSmith") << false;
    // Both conflicts apply, and the order of the boxes is fixed: first the one about the other
    // owner, then the one about the student's own remote. The save goes through after both are
    // answered with Assign.
    QTest::newRow("another's remote to a student who holds one")
        << ann + line(remoteB, "jsmith") << remoteA << "JSmith" << QStringList{"Assign", "Assign"}
        << QStringList{another.arg("Ann Doe (#" + remoteA + ")", "John Smith"),
                       second.arg("John Smith (#" + remoteB + ")", remoteA, "the term.")}
        << line(remoteB, "jsmith") + line(remoteA, "JSmith") << false;
}

void TestLoanClicker::permanentLoans()
{
    QFETCH(QString, before);
    QFETCH(QString, remote);
    QFETCH(QString, student);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QString, after);
    QFETCH(bool, open);
    LoanRig rig;
    rig.writeRegistrations(before);
    // With a session active the dialog captures while it is open, which gives the checks on the
    // capture below something to see.
    rig.dialog->setSessionActive(true);
    QCOMPARE(rig.save(remote, student, true, answers), boxes);
    QCOMPARE(rig.registrations(), after);
    QCOMPARE(rig.dialog->isVisible(), open);
    // A closed dialog has stopped the capture it started.
    QCOMPARE(rig.dialog->isCapturing(), open);
    QCOMPARE(captureRuns(*rig.stack), open);
    // Permanent loans go to the file and must not turn up among the loans of the session.
    QVERIFY(rig.dialog->temporaryLoans().isEmpty());
}

// The borrower is the student ID that getLoanedStudent() has to report for the remote at the end.
// A temporary loan itself adds no record to the file.
void TestLoanClicker::temporaryLoans_data()
{
    QTest::addColumn<QString>("before");
    // Earlier temporary loans: remote, student ID.
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("borrower");

    const QString ann = line(remoteA, "adoe");
    QTest::newRow("free remote") << ann << QStringList() << remoteB << "JSmith" << QStringList()
                                 << QStringList() << ann << "JSmith";
    // As the dialog has always done: the owner's registration line goes.
    QTest::newRow("another student's registered remote, Assign")
        << ann + line(remoteB, "cbrown") << QStringList() << remoteA << "JSmith" << QStringList{"Assign"}
        << QStringList{another.arg("Ann Doe (#" + remoteA + ")", "John Smith")} << line(remoteB, "cbrown")
        << "JSmith";
    // There is no file record here, so the conflict comes from the earlier temporary loan alone.
    QTest::newRow("second loan of a remote replaces the first")
        << QString() << QStringList{remoteC, "JSmith"} << remoteC << "ADoe" << QStringList{"Assign"}
        << QStringList{another.arg("John Smith (#" + remoteC + ")", "Ann Doe")} << QString() << "ADoe";
    QTest::newRow("second loan, Cancel keeps the first")
        << QString() << QStringList{remoteC, "JSmith"} << remoteC << "ADoe" << QStringList{"Cancel"}
        << QStringList{another.arg("John Smith (#" + remoteC + ")", "Ann Doe")} << QString() << "JSmith";
    QTest::newRow("same loan again") << QString() << QStringList{remoteC, "JSmith"} << remoteC << "JSmith"
                                     << QStringList()
                                     << QStringList{noChange.arg("John Smith (#" + remoteC + ")")}
                                     << QString() << "JSmith";
}

void TestLoanClicker::temporaryLoans()
{
    QFETCH(QString, before);
    QFETCH(QStringList, earlier);
    QFETCH(QString, remote);
    QFETCH(QString, student);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QString, after);
    QFETCH(QString, borrower);
    LoanRig rig;
    rig.writeRegistrations(before);
    rig.dialog->setSessionActive(true);
    // The earlier loan is made through the dialog itself and must raise no box, which would
    // otherwise be mistaken for part of the case.
    if (!earlier.isEmpty())
        QCOMPARE(rig.save(earlier.at(0), earlier.at(1), false), QStringList());
    QCOMPARE(rig.save(remote, student, false, answers), boxes);
    QCOMPARE(rig.registrations(), after);
    QString loanedTo;
    QVERIFY(rig.dialog->getLoanedStudent(remote, loanedTo));
    QCOMPARE(loanedTo, borrower);
    // The count stays at one even after two loans of the same remote: the later one replaces the
    // earlier or is refused, and none is added beside it.
    QCOMPARE(rig.dialog->temporaryLoans().size(), 1);
}

// Loans come from two places, those restored for a resumed session and those made in the dialog.
// For the same remote the dialog's loan wins.
void TestLoanClicker::loanedStudentPrefersTheDialogsLoans()
{
    LoanRig rig;
    rig.dialog->restoreTemporaryRemoteIDs(true, {{remoteA, "resumed-a"}, {remoteB, "resumed-b"}});
    rig.dialog->setSessionActive(true);
    // Remote A has a restored loan to "resumed-a", yet lending it again raises no box.
    QCOMPARE(rig.save(remoteA, "cbrown", false), QStringList());

    // Starts with a leftover value so that the check further down can tell that a failed lookup
    // clears the output.
    QString student = QStringLiteral("stale");
    QVERIFY(rig.dialog->getLoanedStudent(remoteA, student));
    QCOMPARE(student, QStringLiteral("cbrown"));
    QVERIFY(rig.dialog->getLoanedStudent(remoteB, student));
    QCOMPARE(student, QStringLiteral("resumed-b"));
    // An unknown remote gives false and also empties the output argument.
    QVERIFY(!rig.dialog->getLoanedStudent(remoteC, student));
    QVERIFY(student.isEmpty());

    // The session start right after the resume keeps the loans; the next forgets them.
    rig.dialog->resetTemporaryRemoteIDs();
    // Both kinds of loan are looked up after each reset, since they must be kept and dropped
    // together.
    QVERIFY(rig.dialog->getLoanedStudent(remoteA, student));
    QVERIFY(rig.dialog->getLoanedStudent(remoteB, student));
    rig.dialog->resetTemporaryRemoteIDs();
    QVERIFY(!rig.dialog->getLoanedStudent(remoteA, student));
    QVERIFY(!rig.dialog->getLoanedStudent(remoteB, student));
}

void TestLoanClicker::displayModesFindTheStudent_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("names") << 1 << "Doe, Ann";
    QTest::newRow("student ID") << 2 << "ADoe";
    QTest::newRow("both") << 3 << "Doe, Ann (ADoe)";
}

void TestLoanClicker::displayModesFindTheStudent()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    LoanRig rig;
    // Changed after the rig is built but before save() opens the dialog, which reads the roster
    // afresh each time it opens.
    rig.settings->setClassRegistrationDetails(mode);
    rig.writeRegistrations(line(remoteB, "adoe"));
    rig.dialog->setSessionActive(true);

    // A second remote for Ann: the box names her and her first remote.
    QCOMPARE(rig.save(remoteA, "ADoe", true, {"Assign"}),
             QStringList{second.arg("Ann Doe (#" + remoteB + ")", remoteA, "the term.")});
    QCOMPARE(rig.dialog->studentList()->itemText(rig.rowOf("ADoe")), text);
    // The list text differs between the modes, but the file gets the plain student ID in all of
    // them.
    QCOMPARE(rig.registrations(), line(remoteB, "adoe") + line(remoteA, "ADoe"));
    // Her own remote again: nothing to change.
    QCOMPARE(rig.save(remoteB, "ADoe", true), QStringList{noChange.arg("Ann Doe (#" + remoteB + ")")});
    // Lent for the session, the loan names her ID and names.
    QCOMPARE(rig.save(remoteC, "ADoe", false, {"Assign"}),
             QStringList{second.arg("Ann Doe (#" + remoteB + ")", remoteC, "this session.")});
    // Loans are keyed by remote ID. She now holds B and A in the file, and the box above named B,
    // whose record comes first.
    const LoanClicker::TemporaryLoan loan = rig.dialog->temporaryLoans().value(remoteC);
    QCOMPARE(loan.studentID, QStringLiteral("ADoe"));
    QCOMPARE(loan.firstName + " " + loan.lastName, QStringLiteral("Ann Doe"));
    // The loan also keeps the list text in the current display mode, so this value changes with
    // the row.
    QCOMPARE(loan.student, text);
}

void TestLoanClicker::failedWriteIsReported()
{
    // The path is occupied before the dialog first opens, so both reading and writing the
    // registrations meet the obstacle.
    LoanRig rig;
    // A folder where the file should be: it can be neither read nor written.
    QVERIFY(QDir().mkpath(rig.remoteIdFile()));
    const QStringList seen = rig.save(remoteA, "JSmith", true);
    QCOMPARE(seen.size(), 1);
    // Just the start is compared, so the text after the first sentence is free to change.
    QVERIFY2(seen.at(0).startsWith(title + QStringLiteral("The loan could not be saved.")),
             qPrintable(seen.at(0)));
    // After a failure the dialog stays open with the ID in place, so that Save can be tried again.
    QVERIFY(rig.dialog->isVisible());
    QCOMPARE(rig.dialog->remoteIDField()->text(), remoteA);
}

void TestLoanClicker::captureFillsTheField_data()
{
    QTest::addColumn<QStringList>("presses"); // remote:key, in order
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("shown");
    // Of three presses from three remotes one is a log-in, so remote A is the single ID that may
    // appear.
    QTest::newRow("log-in fills, answer keys do not")
        << QStringList{remoteB + ":A", remoteA + ":LOGIN", remoteC + ":C"} << false << QStringList{remoteA};
    QTest::newRow("two remotes: the second ID")
        << QStringList{remoteA + ":LOGIN", remoteB + ":LOGIN"} << false << QStringList{remoteA, remoteB};
    // The finished status is set before the press, and the ID must still get through.
    QTest::newRow("after the capture session finished")
        << QStringList{remoteC + ":LOGIN"} << true << QStringList{remoteC};
}

// Feeds key presses to the capture session from another thread and compares each change of the
// field, in order, with the expected IDs.
void TestLoanClicker::captureFillsTheField()
{
    QFETCH(QStringList, presses);
    QFETCH(bool, finished);
    QFETCH(QStringList, shown);
    LoanRig rig;
    rig.dialog->setSessionActive(true);
    rig.dialog->displayLoanClicker();
    QVERIFY(captureRuns(*rig.stack));
    IVoteSession *session = rig.stack->currentSession;
    if (finished)
        session->setVoteStatus(IVoteSessionMutators::Finished);
    // Attached after opening, so that emptying the field on opening is not recorded as an edit.
    QSignalSpy edits(rig.dialog->remoteIDField(), &QLineEdit::textChanged);

    // Key presses arrive on the engine's parser thread; a closing press
    // from a known remote tells when all before it have been delivered.
    const QString closing = QStringLiteral("99887766");
    // Captures by reference; join() below ends the thread before any of the locals goes away.
    std::thread parser([&] {
        for (const QString &press : presses) {
            const QStringList parts = press.split(QLatin1Char(':'));
            session->addVote(new VoteElement(boost::posix_time::microsec_clock::universal_time(),
                                             parts.at(0).toStdString(), parts.at(1).toStdString(),
                                             IVoteConstants::MC, 0, true, parts.at(1) == "LOGIN"));
        }
        session->addVote(new VoteElement(boost::posix_time::microsec_clock::universal_time(),
                                         closing.toStdString(), "LOGIN", IVoteConstants::MC, 0, true, true));
    });
    parser.join();
    // Keeps the event loop running until the closing ID shows, so presses handed over to this
    // thread get processed.
    QTRY_COMPARE(rig.dialog->remoteIDField()->text(), closing);
    QStringList texts;
    for (const QList<QVariant> &edit : qAsConst(edits))
        texts << edit.at(0).toString();
    // Comparing the full list of edits catches an ID that appeared briefly and was replaced, which
    // the final text alone would not show.
    QCOMPARE(texts, shown + QStringList{closing});
}

// Shown by the loan action: a captured ID arriving first reaches the field,
// and the form opened then is the designed one.
void TestLoanClicker::formAsDesigned()
{
    LoanRig rig;
    LoanClicker &d = *rig.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Loan Clicker"));
    QVERIFY(d.isModal());
    // Emitted on the dialog's own thread, so the field is already filled when the next line reads
    // it. The dialog must take the ID while still hidden and must not open itself.
    emit rig.voteEvents.captureRemoteIDSignal(QStringLiteral("LOGIN"), remoteA);
    QCOMPARE(d.remoteIDField()->text(), remoteA);
    QVERIFY(!d.isVisible());

    d.displayLoanClicker();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Opening reads the roster afresh and empties the field.
    QVERIFY(d.remoteIDField()->text().isEmpty());
    // Four lines in the roster file, but the one starting with "!" is a heading and not a student.
    QCOMPARE(d.studentList()->count(), 3);
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Remote ID:"));
    QCOMPARE(d.permanentButton()->text(), QStringLiteral("Permanent (term)"));
    QVERIFY(d.buttons()->button(QDialogButtonBox::Save)->isDefault());
    QVERIFY(!d.buttons()->button(QDialogButtonBox::Cancel)->isDefault());
    // Equal minimum and maximum mean that the window cannot be resized.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    // expandedTo() takes the larger value per dimension: a size hint of 490 x 170 would give 490 x
    // 178. The designed size is thus a lower bound that larger fonts can exceed.
    QCOMPARE(d.size(), QSize(470, 178).expandedTo(d.sizeHint()));
    // Focus arrives with the window's activation, which may come after it is exposed, hence the
    // retry.
    QTRY_VERIFY(d.remoteIDField()->hasFocus());
}

// Whole on its screen and centred there, at the scale the suite runs it
// with (once at 1, once at 2).
void TestLoanClicker::opensWholeOnItsScreen()
{
    LoanRig rig;
    rig.dialog->displayLoanClicker();
    LoanClicker &d = *rig.dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The frame includes the title bar and borders, so a title bar pushed off the screen fails the
    // test too.
    const QRect frame = d.frameGeometry();
    const QRect available = d.screen()->availableGeometry();
    const QString where = QStringLiteral("dialog %1,%2 %3x%4 on %5x%6")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height());
    QVERIFY2(available.contains(frame), qPrintable(where));
    const QPoint off = frame.center() - available.center();
    // The window system may add a title bar the placement allowed for.
    QVERIFY2(qAbs(off.x()) <= 32 && qAbs(off.y()) <= 32, qPrintable(where));
    // The scale is part of the name, so the runs at different scales do not overwrite each other's
    // picture.
    saveScreenshot(d, QStringLiteral("loanclicker_on_screen_x") +
                          qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
    d.buttons()->button(QDialogButtonBox::Cancel)->click();
}

// Creates a full QApplication, which the widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLoanClicker)
#include "tst_loanclicker.moc"
