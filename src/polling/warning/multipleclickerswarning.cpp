/*
 * Finds students who answered in one session with two or more of the remotes registered to them,
 * and lists them in a dialog. runCheck() loads sessions, registrations and roster and fills three
 * parallel lists, which fillTable() turns into rows and clearSessionData() empties again.
 * setDisplayWin(true) either shows the dialog or, with nothing found, goes straight to
 * emitInitiatorSignal(); closing the dialog ends in the same signal, so the flow that asked for
 * the check goes on either way. A caller can also wait in execLocalLoop() until
 * closeButtonClicked() quits the loop.
 */
#include "polling/warning/multipleclickerswarning.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "polling/warning/iregisteredstudents.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// One fixed address: the link shows it and opens it.
const char *const MultipleClickersWarning::supportPageUrl = "https://support.ballotix.example/";

namespace {

// The wait cursor for as long as the check runs.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it
    // on every return path of runCheck().
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Session files hold a vote element for every remote of the meeting, also
// for those that never answered; only a given answer counts.
bool answeredIn(const clsSession &session, const QString &clickerId)
{
    // The votes are keyed by the formatted ID, so the registered ID has to be converted before the
    // lookup.
    const QString longId = clsSession::formatClickerId(clickerId);
    for (auto question = session.questionVotes.cbegin(); question != session.questionVotes.cend();
         ++question) {
        // A vote element without a first entry yields an empty default from value(0) and so counts
        // as unanswered, like one whose entry is empty.
        const auto vote = question.value().constFind(longId);
        if (vote != question.value().cend() && !vote.value().value(0).isEmpty())
            return true;
    }
    return false;
}

} // namespace

// The check uses settings, registrations and roster without testing them, so all three must be set
// and must outlive the dialog's use.
MultipleClickersWarning::MultipleClickersWarning(BallotixSettings *settings,
                                                 IRemoteIDRegistrations *registrations, IRosterSource *roster,
                                                 QWidget *parent)
    : QDialog(parent), settings(settings), registrations(registrations), roster(roster)
{
    setObjectName(QStringLiteral("MultipleClickersWarning"));
    // CustomizeWindowHint keeps Qt from putting its default title-bar buttons back, which would
    // undo the removal of the maximize button.
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
    resize(686, 484);
    buildForm();
}

MultipleClickersWarning::~MultipleClickersWarning() = default;

void MultipleClickersWarning::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    warning = new QLabel(this);
    warning->setObjectName(QStringLiteral("warning"));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    layout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));

    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    info->setWordWrap(true);
    // As plain text the line feeds in the instructions show as line breaks; rich text would fold
    // them into spaces.
    info->setTextFormat(Qt::PlainText);
    layout->addWidget(info);
    layout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));

    hyperlinkLabel = new QLabel(this);
    hyperlinkLabel->setObjectName(QStringLiteral("hyperlinkLabel"));
    hyperlinkLabel->setWordWrap(true);
    hyperlinkLabel->setTextFormat(Qt::RichText);
    // With this off the label emits linkActivated instead of opening the address itself, so a
    // click passes through supportBallotixHyperlinkClicked().
    hyperlinkLabel->setOpenExternalLinks(false);
    connect(hyperlinkLabel, &QLabel::linkActivated, this,
            &MultipleClickersWarning::supportBallotixHyperlinkClicked);
    layout->addWidget(hyperlinkLabel);
    layout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setColumnCount(3);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setDefaultSectionSize(110);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table);

    closeButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    closeButtonBox->setObjectName(QStringLiteral("closeButtonBox"));
    connect(closeButtonBox, &QDialogButtonBox::clicked, this, &MultipleClickersWarning::closeButtonClicked);
    layout->addWidget(closeButtonBox);

    // Must come last, since it writes to the labels and the table created above.
    retranslate();
}

void MultipleClickersWarning::retranslate()
{
    setWindowTitle(tr("Duplicate Clicker Warning"));
    warning->setText(
        tr("Warning! The student(s) below appear to be registered to multiple remotes used in the "
           "following session (also listed)."));
    info->setText(tr("Often, this occurs when a student is inadvertently registered to the wrong clicker. ") +
                  QStringLiteral("\n\n") + tr("To resolve this problem, ") + QLatin1Char('\n') +
                  tr("1. Find the student from the main view of gradebook.") + QLatin1Char('\n') +
                  tr("2. Select the student's name to view all clickers registered to that student.") +
                  QLatin1Char('\n') +
                  tr("3. Confirm the correct ID with the student, and remove the incorrect clicker ID."));
    const QString url = QString::fromLatin1(supportPageUrl);
    // arg() replaces both %1 marks at once, so the target and the visible text of the link are the
    // same escaped address.
    hyperlinkLabel->setText(tr("If you have questions or are unsure about how to proceed, contact ") +
                            QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()) +
                            tr(" for additional assistance.") + QStringLiteral("<br><br>"));
    table->setHorizontalHeaderLabels({tr("Student ID"), tr("Clicker ID"), tr("Session Name")});
}

void MultipleClickersWarning::changeEvent(QEvent *event)
{
    // Texts set from code do not follow a language switch by themselves; they are translated again
    // here, and the event still goes on to QDialog.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

bool MultipleClickersWarning::isMultipleClickersInSession()
{
    WaitCursor cursor;
    return runCheck();
}

bool MultipleClickersWarning::runCheck()
{
    const QString course = settings->getCurrentCoursePath();
    lectures = std::make_unique<clsLectures>(course);
    // This return and the next leave the found lists as they were; setDisplayWin() clears them
    // after a false result.
    if (lectures->countSessionFiles() == 0)
        return false;
    // Leaving the toolbar without a polled question has nothing new to check.
    if (initiator == 0 && !polling)
        return false;
    lectures->loadSessions(nullptr);
    table->setRowCount(0);

    students.clear();
    registrations->clear();
    registrations->loadRegisteredStudents(course);
    QList<RosterStudent> entries = roster->rosterStudents(course, settings->getCms());
    // Orders by last name, then first name, ignoring case. The stable sort leaves students with
    // equal names in roster order, which is also the order in which they are added to the
    // registrations.
    std::stable_sort(entries.begin(), entries.end(), [](const RosterStudent &a, const RosterStudent &b) {
        const int last = a.lastName.compare(b.lastName, Qt::CaseInsensitive);
        return last != 0 ? last < 0 : a.firstName.compare(b.firstName, Qt::CaseInsensitive) < 0;
    });
    for (const RosterStudent &entry : qAsConst(entries)) {
        registrations->addRosterStudent(entry.firstName, entry.lastName, entry.studentId);
        // getRemoteIDsOfStudent() expects the ID in lower case, and the same form becomes the key
        // in students and later the text in the table.
        const QString id = entry.studentId.toLower();
        QStringList remotes;
        if (registrations->getRemoteIDsOfStudent(id, &remotes) && !remotes.isEmpty())
            students.insert(id, remotes);
    }

    foundStudents.clear();
    foundClickers.clear();
    foundSessions.clear();
    bool found = false;
    for (auto it = students.cbegin(); it != students.cend(); ++it) {
        // One remote cannot be a duplicate, so such students are skipped before any session is
        // searched.
        if (it.value().size() < 2)
            continue;
        for (clsSession *session : qAsConst(lectures->sessions)) {
            QStringList responding;
            session->getResponseCountsForClickers(it.value(), &responding);
            // Drops the remotes that are in the session without a given answer. If A and B remain
            // from the call above and B never answered, only A is left and the student is not
            // reported.
            responding.erase(
                std::remove_if(responding.begin(), responding.end(),
                               [session](const QString &id) { return !answeredIn(*session, id); }),
                responding.end());
            // The three lists grow together, so one index describes one finding. A student with
            // two remotes in two sessions gets two entries, one for each session.
            if (responding.size() >= 2) {
                foundStudents << it.key();
                foundClickers << responding;
                foundSessions << QStringList{session->getSessionName()};
                found = true;
            }
            // For initiator 0 only the first entry of lectures->sessions is examined for each
            // student; the other initiators go through them all.
            if (initiator == 0)
                break;
        }
    }
    return found;
}

bool MultipleClickersWarning::fillTable()
{
    // Starting from no rows keeps a repeated call from appending the same findings again.
    table->setRowCount(0);
    table->setColumnCount(3);
    for (int row = 0; row < foundStudents.size(); ++row) {
        table->insertRow(row);
        // One finding becomes one row: remotes A and B of student s1 read "s1", "A,B" and the
        // session name. value(0) gives an empty cell if no name was stored.
        const QStringList cells{foundStudents.at(row), foundClickers.at(row).join(QLatin1Char(',')),
                                foundSessions.at(row).value(0)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // The table takes ownership of the item, and removing the rows later deletes it.
            table->setItem(row, column, item);
            item->setSelected(false);
        }
        table->setRowHeight(row, 30);
    }
    table->horizontalHeader()->setStretchLastSection(true);
    return true;
}

// Used after a check without findings and after closing. It empties the registrations object too,
// so whoever shares that object finds nothing in it until the next load.
bool MultipleClickersWarning::clearSessionData()
{
    lectures.reset();
    table->setRowCount(0);
    registrations->clear();
    students.clear();
    foundStudents.clear();
    foundClickers.clear();
    foundSessions.clear();
    return true;
}

void MultipleClickersWarning::execLocalLoop()
{
    // Blocks the caller while events are still handled. The quit comes from closeButtonClicked(),
    // so enter the loop only while the warning is on screen.
    localLoop.exec();
}

void MultipleClickersWarning::setVisible(bool visible)
{
    // show() and hide() both pass through here, so display follows the visibility whichever of
    // them is called.
    display = visible;
    QDialog::setVisible(visible);
}

void MultipleClickersWarning::setDisplayWin(bool wanted)
{
    // Hiding on request neither clears the findings nor emits the initiator's signal, unlike
    // closing the dialog.
    if (!wanted) {
        hide();
        return;
    }
    // The rows are filled before the dialog appears. A true result leaves the signal to
    // closeButtonClicked(), so it is not sent while the user is still reading.
    if (isMultipleClickersInSession()) {
        fillTable();
        show();
        return;
    }
    // With nothing to show this does what closing would do: clear first, then signal.
    clearSessionData();
    display = false;
    hide();
    emitInitiatorSignal();
}

void MultipleClickersWarning::emitInitiatorSignal()
{
    // Whoever started the check is answered with the matching signal; a value outside 0 to 2 emits
    // nothing.
    switch (initiator) {
    case 0:
        emit on_mainWinShown();
        break;
    case 1:
        emit on_openGradebook();
        break;
    case 2:
        emit on_closeGradebook();
        break;
    default:
        break;
    }
}

void MultipleClickersWarning::closeButtonClicked()
{
    display = false;
    hide();
    // Whoever waits in the loop (the export, the report dialog) goes on,
    // whether or not the warning has a parent window.
    if (localLoop.isRunning())
        localLoop.quit();
    // quit() only tells the loop to end; exec() returns after this handler has finished, so the
    // data is cleared and the signal sent before the waiting caller goes on.
    clearSessionData();
    emitInitiatorSignal();
}

void MultipleClickersWarning::reject()
{
    // Escape arrives here; without this override it would hide the dialog but leave a waiting loop
    // running and send no signal.
    closeButtonClicked();
}

void MultipleClickersWarning::closeEvent(QCloseEvent *event)
{
    // Ignoring the event leaves the hiding to closeButtonClicked(), so the title-bar button takes
    // the same path as Close.
    event->ignore();
    closeButtonClicked();
}

void MultipleClickersWarning::supportBallotixHyperlinkClicked(const QString &link)
{
    BXDEBUG << "MultipleClickersWarning: support link" << link;
    // The clicked link is only logged; the address opened is the constant, whatever a translated
    // text may contain.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(supportPageUrl)));
}
