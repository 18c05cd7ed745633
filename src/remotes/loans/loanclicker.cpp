/*
 * Fills the dialog from the course roster, checks what the user entered and carries out the loan.
 * displayLoanClicker loads the student list and, in a session, starts the capture. On Save,
 * checkInput copies the entry into the m_ members, and checkAssignment compares them with the
 * registrations read afresh from the course file. Its Assignment result and the chosen duration
 * decide between appending to the file, rewriting it and recording a session loan. Since the later
 * steps read the m_ members, checkInput has to come first. A finished or cancelled dialog ends in
 * reject, which stops the capture; a failed step shows the dialog again.
 */
#include "remotes/loans/loanclicker.h"

#include "core/ballotixsettings.h"
#include "core/lmsentry.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "engine/qt/ballotixidvalidator.h"
#include "engine/qt/voteeventsqt.h"
#include "polling/controller/controller.h"
#include "polling/toolbar/idesignstyle.h"
#include "remotes/carddata.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QSize designedSize(470, 178);

// Works on its own copy, so the label's font changes only when the result is set on it.
QFont smallFont(QFont font)
{
    font.setPointSize(7);
    return font;
}

} // namespace

// Settings, controller, vote events and style may be null, and their uses here check for it. The
// loans pointer is used without a check, so it must be valid for as long as the dialog is used.
LoanClicker::LoanClicker(BallotixSettings *settings, Controller *controller,
                         CaptureBaseCodeModel *captureModel, VoteEventsQtSignals *voteEvents,
                         IDesignStyle *style, SessionLoans *loans, QWidget *parent)
    : QDialog(parent), settings(settings), controller(controller), captureModel(captureModel), style(style),
      loans(loans), idChecker(new BallotixIdValidator(this, nullptr, nullptr))
{
    // The window flags before the children: changing them later re-parents
    // the window, which restyles every child.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
    // The style sheet before the form: each child is styled once as it is
    // made, not styled and then restyled.
    if (style)
        setStyleSheet(style->getLoanClickerStyleSheet());
    setObjectName(QStringLiteral("LoanClicker"));
    setModal(true);
    setWindowTitle(tr("Loan Clicker"));

    // The connection lasts as long as the dialog; whether remotes are being captured is governed
    // by the start and stop calls to the controller.
    if (voteEvents)
        connect(voteEvents, &VoteEventsQtSignals::captureRemoteIDSignal, this,
                &LoanClicker::captureRemoteIDSlot);

    // The form comes before the texts and the connections, because retranslate and the connect
    // calls below use widgets that are null until buildForm has run.
    buildForm();
    retranslate();
    setFixedSize(designedSize);
    // Save hides the dialog as accepted first; a save that does not go
    // through shows it again.
    connect(cancelSaveBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Slots run in the order they were connected. With these two swapped, accept would hide the
    // dialog just after showAgain had brought it back.
    connect(cancelSaveBox, &QDialogButtonBox::accepted, this, &LoanClicker::saveClicked);
    connect(cancelSaveBox, &QDialogButtonBox::rejected, this, &LoanClicker::reject);
}

LoanClicker::~LoanClicker() = default;

// Makes the widgets without texts, which retranslate sets, so that a language change goes through
// the same code. The object names let style sheet selectors and findChild reach the widgets.
void LoanClicker::buildForm()
{
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    remoteIDLineEdit = new QLineEdit(this);
    remoteIDLineEdit->setObjectName(QStringLiteral("remoteIDLineEdit"));
    // While typing, up to eight hex digits of either case are let through, and a shorter text
    // counts as unfinished, not as wrong. So a short ID can still be in the field on Save, and
    // validateRemoteID has to test the length again.
    remoteIDLineEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[0-9A-Fa-f]{8,8}"), Qt::CaseSensitive, QRegExp::RegExp), remoteIDLineEdit));
    transmitToolButton = new QToolButton(this);
    transmitToolButton->setObjectName(QStringLiteral("transmitToolButton"));
    // Without focus the button cannot take the keyboard away from the ID field beside it.
    transmitToolButton->setFocusPolicy(Qt::NoFocus);
    transmitToolButton->setIconSize(QSize(16, 16));
    // Stays off until displayLoanClicker finds a session active.
    transmitToolButton->setEnabled(false);
    characterCode = new QLabel(this);
    characterCode->setObjectName(QStringLiteral("characterCode"));
    characterCode->setFont(smallFont(characterCode->font()));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    studentComboBox = new QComboBox(this);
    studentComboBox->setObjectName(QStringLiteral("studentComboBox"));
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    temporaryRadioButton = new QRadioButton(this);
    temporaryRadioButton->setObjectName(QStringLiteral("temporaryRadioButton"));
    permanentRadioButton = new QRadioButton(this);
    permanentRadioButton->setObjectName(QStringLiteral("permanentRadioButton"));
    reasonTemporaryDisabled = new QLabel(this);
    reasonTemporaryDisabled->setObjectName(QStringLiteral("reasonTemporaryDisabled"));
    reasonTemporaryDisabled->setFont(smallFont(reasonTemporaryDisabled->font()));
    helpToolButton = new QToolButton(this);
    helpToolButton->setObjectName(QStringLiteral("helpToolButton"));
    helpToolButton->setIconSize(QSize(16, 16));
    helpToolButton->setEnabled(false);
    cancelSaveBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    cancelSaveBox->setObjectName(QStringLiteral("cancelSaveBox"));

    // The inner layouts are made without a parent; addLayout hands them to the layout they are put
    // in, and the outermost one belongs to the dialog.
    auto *grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(remoteIDLineEdit);
    idRow->addWidget(transmitToolButton);
    idRow->addWidget(characterCode);
    grid->addLayout(idRow, 0, 1);
    grid->addWidget(label_2, 1, 0);
    grid->addWidget(studentComboBox, 1, 1);
    grid->addWidget(label_3, 2, 0);
    auto *durationRow = new QGridLayout;
    durationRow->addWidget(temporaryRadioButton, 0, 0);
    durationRow->addWidget(permanentRadioButton, 0, 1);
    // Sits under the temporary choice, as it gives the reason why that choice is disabled.
    durationRow->addWidget(reasonTemporaryDisabled, 1, 0);
    // Column 2 is empty and takes the spare width, which keeps the two choices together on the
    // left.
    durationRow->setColumnStretch(2, 1);
    grid->addLayout(durationRow, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(helpToolButton);
    bottom->addStretch();
    bottom->addWidget(cancelSaveBox);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);
}

// Runs once from the constructor and again on a language change. It sets texts and button defaults
// only, so the entry and the chosen student stay as they are.
void LoanClicker::retranslate()
{
    setWindowTitle(tr("Loan Clicker"));
    label->setText(tr("Remote ID:"));
    characterCode->setText(tr("8-character code"));
    label_2->setText(tr("Student:"));
    label_3->setText(tr("Duration:"));
    temporaryRadioButton->setText(tr("Temporary (session)"));
    permanentRadioButton->setText(tr("Permanent (term)"));
    reasonTemporaryDisabled->setText(tr("Session must be active."));
    // The Save button alone is the default one.
    for (QAbstractButton *button : cancelSaveBox->buttons()) {
        auto *push = qobject_cast<QPushButton *>(button);
        if (!push)
            continue;
        const bool save = cancelSaveBox->standardButton(button) == QDialogButtonBox::Save;
        // Push buttons in a dialog are auto-default from the start, so Cancel would answer the
        // Enter key once it had the focus. Both properties are therefore set on both buttons.
        push->setDefault(save);
        push->setAutoDefault(save);
    }
    // The tool tip goes with the enabled state, as in displayLoanClicker, so a language change
    // must not bring it back on a disabled button.
    transmitToolButton->setToolTip(transmitToolButton->isEnabled() ? transmitToolTip() : QString());
}

QString LoanClicker::transmitToolTip() const
{
    // Three strings with a translation each. Their spaces and line breaks are part of the lookup
    // keys, so changing them loses the translations.
    return tr(" Set the frequency code on the \n") + tr(" remote to transmit the remote \n") +
           tr(" ID directly to this field.");
}

void LoanClicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Spontaneous events come from the window system, for example when a minimised window is restored;
// they leave the size and position alone.
void LoanClicker::showEvent(QShowEvent *event)
{
    // The designed size, or wider where the font needs it: the two duration
    // choices side by side are otherwise cut off. Measured here, not when
    // made: measuring styles every child, which the start need not wait for.
    if (!event->spontaneous()) {
        // The larger value is taken for width and height separately: a hint of 512 x 170 gives 512
        // x 178.
        setFixedSize(designedSize.expandedTo(sizeHint()));
        // Whole on its screen, centred on its parent, at any scale.
        WindowPlacement::place(this);
    }
    QDialog::showEvent(event);
    // Every show puts the cursor in the ID field, also after a failed save.
    remoteIDLineEdit->setFocus();
}

QString LoanClicker::coursePath() const
{
    return settings ? settings->getCurrentCoursePath() : QString();
}

void LoanClicker::setSessionActive(bool active)
{
    // Only the loans object is told; displayLoanClicker reads the state back from it when it sets
    // up the buttons.
    loans->setSessionActive(active);
}

void LoanClicker::resetTemporaryRemoteIDs()
{
    loans->reset();
}

void LoanClicker::restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &resumed)
{
    loans->restore(keep, resumed);
}

bool LoanClicker::getLoanedStudent(const QString &remoteID, QString &studentID) const
{
    return loans->loanedStudent(remoteID, &studentID);
}

// Sets the dialog up for the current session state and shows it. Without a session there is no
// capture and the permanent duration is the one choice.
void LoanClicker::displayLoanClicker()
{
    loadData();
    if (loans->isSessionActive()) {
        transmitToolButton->setEnabled(true);
        transmitToolButton->setToolTip(transmitToolTip());
        // The flag pairs one start with one stop: calling this again while the dialog is open does
        // not start a second capture. It is set only if there is a controller to start.
        if (!m_capturing && controller) {
            m_capturing = true;
            controller->startCaptureBaseCode();
        }
        temporaryRadioButton->setEnabled(true);
        reasonTemporaryDisabled->setEnabled(true);
        temporaryRadioButton->setChecked(true);
    } else {
        transmitToolButton->setEnabled(false);
        transmitToolButton->setToolTip(QString());
        // Radio buttons with the same parent exclude each other, so this also clears the temporary
        // choice, which would otherwise stay checked while disabled. The save code asks only the
        // permanent button.
        permanentRadioButton->setChecked(true);
        temporaryRadioButton->setEnabled(false);
        reasonTemporaryDisabled->setEnabled(false);
    }
    show();
    activateWindow();
}

// Rebuilds the student list and the roster cards in registrations from the course roster. If the
// roster file is missing, the user is told and false is returned before the list is touched. The
// registrations themselves are not read here but in checkAssignment, at each save.
bool LoanClicker::loadData()
{
    remoteIDLineEdit->clear();
    // 1 shows "Last, First", 2 the student ID alone, and other values "Last, First (ID)". That
    // includes the 3 used without settings.
    const int display = settings ? settings->getClassRegistrationDetails() : 3;
    const unsigned type = settings ? settings->getCms() : unsigned(LMSGeneral);
    const QString course = coursePath();
    if (type != LMSGeneral && LMSManagement::isRosterFileMissing(type, course)) {
        QMessageBox box(QMessageBox::Information, QString(),
                        tr("File %1 not found").arg(LMSManagement::getFileName(type)), QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    // The getter takes neither course nor type, so the update for this course has to come first.
    LMSManagement::updateLoanClickerStudentList(course, type);
    QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
    std::sort(entries.begin(), entries.end(), LMSEntry::lessThanCaseInsensitive);

    // Drops the cards of the earlier roster too, so an owner's name cannot come from another
    // course.
    registrations.clear();
    studentComboBox->clear();
    for (const LMSEntry &entry : qAsConst(entries)) {
        QString text;
        if (display == 1)
            text = entry.lastName + QStringLiteral(", ") + entry.firstName;
        else if (display == 2)
            text = entry.studentId;
        else
            text = entry.lastName + QStringLiteral(", ") + entry.firstName + QStringLiteral(" (") +
                   entry.studentId + QLatin1Char(')');
        // Every display names the owner of a remote in the boxes below.
        registrations.addRosterStudent(CardData(entry.firstName, entry.lastName, entry.studentId));
        studentComboBox->addItem(text);
        // addItem puts the new entry last, so its row is the count less one.
        const int row = studentComboBox->count() - 1;
        studentComboBox->setItemData(row, entry.studentId, StudentIDRole);
        studentComboBox->setItemData(row, entry.firstName, FirstNameRole);
        studentComboBox->setItemData(row, entry.lastName, LastNameRole);
    }
    // Filling the list would leave its first student selected. With no selection the user has to
    // choose, and checkInput reports it if they do not.
    studentComboBox->setCurrentIndex(-1);
    return true;
}

// Takes names and ID out of a list text, for a row without item data. "Last, First (77)" splits at
// the comma, then " First (77)" at the bracket, giving "Last", "First" and "77". A text without a
// comma goes into the last name as a whole, and the other two stay empty.
void LoanClicker::updateStudentInfo(const QString &student)
{
    m_firstName.clear();
    m_lastName.clear();
    m_studentID.clear();
    const QStringList byComma = student.split(QLatin1Char(','));
    m_lastName = byComma.value(0);
    if (byComma.size() < 2)
        return;
    const QStringList byParen = byComma.at(1).split(QLatin1Char('('));
    m_firstName = byParen.value(0).trimmed();
    if (byParen.size() < 2)
        return;
    m_studentID = byParen.at(1).split(QLatin1Char(')')).value(0);
}

bool LoanClicker::validateRemoteID(const QString &text) const
{
    // The length is tested first, so checkSum is not asked about a shorter text.
    return text.size() >= 8 && idChecker->checkSum(text);
}

void LoanClicker::captureRemoteIDSlot(QString code, QString clickerID)
{
    Q_UNUSED(code)
    remoteIDLineEdit->setText(clickerID);
}

// The box has the dialog as parent, but callers hold it in a unique_ptr and so delete it after
// use. Otherwise every message shown would live on until the dialog is destroyed.
QMessageBox *LoanClicker::makeBox(const QString &text, const QString &informative)
{
    auto *box = new QMessageBox(this);
    box->setWindowTitle(tr("Loan Clicker"));
    box->setIcon(QMessageBox::Warning);
    // The window type is one value spread over several bits, not a set of separate flags, so the
    // old type is masked out before Sheet is set.
    box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Sheet);
    box->setText(text);
    box->setInformativeText(informative);
    // Names and IDs come from the roster: never read as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

// Copies the entry into the m_ members, then reports the first problem found. The members are
// filled even when it returns false, so they count only after a true result.
bool LoanClicker::checkInput()
{
    // Capitals give a remote a single spelling, as the lookups in the file and among the loans
    // depend on case: "1a2b3c4d" becomes "1A2B3C4D".
    m_remoteID = remoteIDLineEdit->text().toUpper();
    const int row = studentComboBox->currentIndex();
    m_student = row >= 0 ? studentComboBox->itemText(row) : QString();
    // The item data is preferred to the text, which may lack the names or the ID, and in which a
    // name with a comma or bracket would be split wrongly.
    if (row >= 0 && studentComboBox->itemData(row, StudentIDRole).isValid()) {
        m_firstName = studentComboBox->itemData(row, FirstNameRole).toString();
        m_lastName = studentComboBox->itemData(row, LastNameRole).toString();
        m_studentID = studentComboBox->itemData(row, StudentIDRole).toString();
    } else {
        updateStudentInfo(m_student);
    }
    m_studentName = m_firstName + QLatin1Char(' ') + m_lastName;

    QString text;
    QString informative;
    // Blank is tested before invalid, since a blank ID would also fail validateRemoteID and get
    // the less fitting message.
    if (m_remoteID.isEmpty()) {
        text = tr("Remote ID cannot be blank");
        informative = tr("You must enter a remote ID to assign a clicker.");
    } else if (!validateRemoteID(m_remoteID)) {
        text = tr("Invalid Remote ID");
        informative = tr("You must enter a valid remote ID to assign a clicker. Remote IDs only contain "
                         "characters A-F and 0-9.");
    } else if (m_student.isEmpty()) {
        text = tr("No Student selected\t\t");
        informative = tr("You must select a student to assign a clicker.");
    } else {
        return true;
    }
    std::unique_ptr<QMessageBox> box(makeBox(text, informative));
    box->exec();
    return false;
}

void LoanClicker::noChangeBox()
{
    // Both values go in through one arg call, so a percent sign and digit inside a name are not
    // taken for a place marker.
    std::unique_ptr<QMessageBox> box(
        makeBox(tr("The remote ID you entered is already assigned to the selected student:"),
                QStringLiteral("%1\n\n%2")
                    .arg(m_studentName + QStringLiteral(" (#") + m_remoteID + QLatin1Char(')'),
                         tr("There are no changes to save."))));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

bool LoanClicker::confirmTakeover(const QString &ownerName)
{
    std::unique_ptr<QMessageBox> box(
        makeBox(tr("The remote ID you entered is already assigned to another student:"),
                QStringLiteral("%1\n\n%2")
                    .arg(ownerName + QStringLiteral(" (#") + m_remoteID + QLatin1Char(')'),
                         tr("Assigning this remote to %1 will delete the existing registration.")
                             .arg(m_studentName))));
    QPushButton *assign = box->addButton(tr("Assign"), QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->exec();
    // Anything but the Assign button counts as a refusal, including closing the box with Escape.
    return box->clickedButton() == assign;
}

// The caller passes in the result that Assign stands for, so one box serves both a free remote and
// one taken from another student.
int LoanClicker::secondRemoteBox(int onAssign, const QString &firstRemote, const QString &duration)
{
    std::unique_ptr<QMessageBox> box(
        makeBox(tr("The student you selected already has a registered remote:"),
                QStringLiteral("%1\n\n%2")
                    .arg(m_studentName + QStringLiteral(" (#") + firstRemote + QLatin1Char(')'),
                         tr("Assigning remote #%1 will allow this student to use either remote for %2")
                             .arg(m_remoteID, duration))));
    QPushButton *assign = box->addButton(tr("Assign"), QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->exec();
    return box->clickedButton() == assign ? onAssign : Cancelled;
}

// Decides what saving means for the registration file. The student's own remote gives NoChange,
// and another student's needs a confirmed takeover and gives AssignAfterDelete. A student who
// already has a remote is asked about the second one too, so taking over a remote for such a
// student shows two boxes. A free remote for a student without one gives Assign with no question.
int LoanClicker::checkAssignment()
{
    // Loading adds to what is held, so the old registrations go first. The roster cards stay,
    // because the owner's name is looked up in them.
    registrations.clearRegistrations();
    registrations.loadRegisteredStudents(coursePath());
    const QString duration = permanentRadioButton->isChecked() ? tr("the term.") : tr("this session.");

    // The store keeps student IDs in lower case; a roster ID with capitals
    // is the same student.
    const QString student = m_studentID.toLower();
    bool isOwner = false;
    CardData owner;
    const bool registered = registrations.findRemoteIDOwner(m_remoteID, student, isOwner, owner);
    if (registered && isOwner) {
        noChangeBox();
        return NoChange;
    }
    QStringList studentRemotes;
    const bool hasRemotes = registrations.getRemoteIDsOfStudent(student, studentRemotes);
    if (registered) {
        if (!confirmTakeover(owner.getName() + QLatin1Char(' ') + owner.getSurname()))
            return Cancelled;
        return hasRemotes ? secondRemoteBox(AssignAfterDelete, studentRemotes.value(0), duration)
                          : AssignAfterDelete;
    }
    return hasRemotes ? secondRemoteBox(Assign, studentRemotes.value(0), duration) : Assign;
}

// Looks for the remote among the session's loans, once checkAssignment has found no registration
// for it. saveClicked treats Assign and AssignAfterDelete alike here, as no line of the file has
// to go.
int LoanClicker::checkTemporaryAssignment()
{
    const auto loan = loans->loans().constFind(m_remoteID);
    if (loan == loans->loans().constEnd())
        return Assign;
    if (loan->studentID.compare(m_studentID, Qt::CaseInsensitive) == 0) {
        noChangeBox();
        return NoChange;
    }
    return confirmTakeover(loan->firstName + QLatin1Char(' ') + loan->lastName) ? AssignAfterDelete
                                                                                : Cancelled;
}

void LoanClicker::writeFailedBox()
{
    std::unique_ptr<QMessageBox> box(
        makeBox(tr("The loan could not be saved."),
                tr("The file %1 of the course could not be written.").arg(RemoteIDFileHandler::fileName)));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

// Brings the dialog back after accept has hidden it. accept does not go through reject, so the
// entry is kept and a running capture goes on.
void LoanClicker::showAgain()
{
    show();
    activateWindow();
}

// Runs with the dialog already hidden, so each way out must either show it again or end in reject.
void LoanClicker::saveClicked()
{
    if (!checkInput()) {
        showAgain();
        return;
    }
    const QString course = coursePath();
    const int result = checkAssignment();
    if (result == Cancelled) {
        showAgain();
        return;
    }
    if (result == NoChange) {
        // Nothing is left to do, and reject is also the normal end: it stops the capture and hides
        // the dialog.
        reject();
        return;
    }
    bool written = true;
    if (permanentRadioButton->isChecked()) {
        // A remote without a registration gets a line added. One taken over has its old line
        // replaced in a single rewrite of the file.
        written =
            result == Assign
                ? registrations.appendRemoteID(course, m_remoteID, m_studentID)
                : registrations.deleteExistingRemoteIDAndAppendNewRemoteID(course, m_remoteID, m_studentID);
    } else if (result == Assign) {
        const int temporary = checkTemporaryAssignment();
        if (temporary == Cancelled) {
            showAgain();
            return;
        }
        // With NoChange the loan already stands and its box has been shown, so the code falls
        // through to the closing reject.
        if (temporary != NoChange)
            updateTemporaryRemoteID();
    } else {
        // Lending another student's remote for the session drops its
        // registration line.
        written = registrations.deleteExistingRemoteID(course, m_remoteID, m_studentID);
        // The loan is recorded only once the registration line is gone, so a failed write leaves
        // both the file and the loans unchanged.
        if (written)
            updateTemporaryRemoteID();
    }
    if (!written) {
        BXDEBUG << "Loan Clicker: the remote-ID file could not be written";
        writeFailedBox();
        showAgain();
        return;
    }
    reject();
}

void LoanClicker::updateTemporaryRemoteID()
{
    // The fields are set by position: list text, first name, last name, student ID. They and the
    // remote ID come from the last checkInput.
    loans->lend(m_remoteID, TemporaryLoan{m_student, m_firstName, m_lastName, m_studentID});
}

// Used for Cancel, Escape and the end of a save. It hides the dialog without calling
// QDialog::reject, so the rejected and finished signals are not sent from here.
void LoanClicker::reject()
{
    if (m_capturing) {
        // Cleared before the controller is called, so a further reject does not stop the capture
        // twice.
        m_capturing = false;
        if (controller)
            controller->stopCaptureBaseCode();
    }
    hide();
}
