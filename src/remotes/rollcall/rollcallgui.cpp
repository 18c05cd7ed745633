/*
 * Shows a roll call and counts its pages down. loadData empties the model, fills it with codes,
 * saved registrations and roster students, in that order, and hands each student to the QML scene,
 * whose functions are called by name through callScene. From then on the one-second timer turns
 * pages or ends the roll call, and the vote events refresh the counts and the cards. Ending takes
 * two steps: closeClicked sets closing and asks the controller to stop, and saveAndReset later
 * writes the file and leaves that state.
 */
#include "remotes/rollcall/rollcallgui.h"

#include "core/ballotixsettings.h"
#include "core/coursefolder.h"
#include "core/lmsentry.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "core/programmodule.h"
#include "core/windowplacement.h"
#include "engine/qt/voteeventsqt.h"
#include "polling/controller/controller.h"
#include "remotes/carddata.h"
#include "remotes/rollcall/rollcallmodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QUrl gridUrl(QStringLiteral("qrc:/rollcall/Grid.qml"));

} // namespace

RollCallGUI::RollCallGUI(BallotixSettings *settings, Controller *controller, RollCallModel *model,
                         VoteEventsQt *voteEvents, QWidget *parent)
    : QDialog(parent), settings(settings), controller(controller), model(model), voteEvents(voteEvents)
{
    setObjectName(QStringLiteral("RollCallGUI"));
    // The window flags before the children: changing them later re-parents
    // the window, which restyles every child.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The style sheet before the children: each is styled once as it is
    // made, not styled and then restyled.
    QFile style(QStringLiteral(":/rollcall/rollcallStyle.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
    resize(defaultWidth, defaultHeight);
    pageTimer.setInterval(1000);
    pageSeconds = remainingSeconds = settings ? settings->getClassRegistrationSeconds() : 0;
    setWindowTitle(tr("Roll Call Registration"));

    connect(&pageTimer, &QTimer::timeout, this, &RollCallGUI::timetick);
    if (voteEvents) {
        connect(voteEvents, &VoteEventsQt::registerRemoteSignal, this, &RollCallGUI::registerClickerCodeSlot);
        connect(voteEvents, &VoteEventsQt::unregisterRemoteSignal, this, &RollCallGUI::unRegisterClickerSlot);
    }
    // A plain reject would hide the dialog without stopping the roll call, so it is led to
    // closeClicked too, where the closing flag makes a repeat harmless.
    connect(this, &QDialog::rejected, this, &RollCallGUI::closeClicked);
    // The board's view takes the keys it has focus for: Escape ends the
    // roll call from anywhere in the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &RollCallGUI::closeClicked);
    buildForm();
}

void RollCallGUI::buildForm()
{
    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    info->setWordWrap(true);
    auto makeLabel = [this](const char *name, Qt::Alignment vertical) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignHCenter | vertical);
        return label;
    };
    groupLabel = makeLabel("groupLabel", Qt::AlignBottom);
    studentsLabel = makeLabel("studentsLabel", Qt::AlignBottom);
    timerLabel = makeLabel("rollcallTimerLabel", Qt::AlignBottom);
    group = makeLabel("group", Qt::AlignTop);
    registered = makeLabel("registered", Qt::AlignTop);
    timer = makeLabel("timer", Qt::AlignTop);
    group->setText(QStringLiteral("0/0"));
    registered->setText(QStringLiteral("0/0"));
    addTimeButton = new QPushButton(this);
    addTimeButton->setObjectName(QStringLiteral("rollcallAddTime"));
    subtractTimeButton = new QPushButton(this);
    subtractTimeButton->setObjectName(QStringLiteral("rollcallSubtractTime"));
    for (QPushButton *button : {addTimeButton, subtractTimeButton}) {
        button->setFixedSize(timeButtonSize, timeButtonSize);
        button->setFocusPolicy(Qt::NoFocus);
    }
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setAutoDefault(false);

    auto *counters = new QGridLayout;
    counters->addWidget(groupLabel, 0, 0);
    counters->addWidget(group, 1, 0);
    counters->addWidget(studentsLabel, 0, 1);
    counters->addWidget(registered, 1, 1);
    counters->addWidget(timerLabel, 0, 2);
    auto *timerRow = new QHBoxLayout;
    timerRow->addStretch();
    timerRow->addWidget(subtractTimeButton);
    timerRow->addWidget(timer);
    timerRow->addWidget(addTimeButton);
    timerRow->addStretch();
    counters->addLayout(timerRow, 1, 2);
    for (int column = 0; column < 3; ++column)
        counters->setColumnStretch(column, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closeButton);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("rollcallMainLayout"));
    mainLayout->addWidget(info);
    mainLayout->addLayout(counters);
    mainLayout->addLayout(closeRow);

    retranslate();
    showTimer();

    connect(closeButton, &QPushButton::clicked, this, &RollCallGUI::closeClicked);
    connect(addTimeButton, &QPushButton::clicked, this, &RollCallGUI::addTime);
    connect(subtractTimeButton, &QPushButton::clicked, this, &RollCallGUI::subtractTime);
}

RollCallGUI::~RollCallGUI()
{
    // Override cursors form an application-wide stack: a window destroyed while closing would
    // leave the wait cursor on for the whole program.
    if (cursorSet)
        QApplication::restoreOverrideCursor();
    // The board is held by a plain pointer and has to be deleted here. Its view, a child of this
    // window, goes with it and so leaves the child list before the base class deletes what remains
    // there.
    delete board;
}

// Runs from buildForm and again at each language change. The explanation is set only while its
// label is empty, so the text with the code length that loadData wrote is not overwritten.
void RollCallGUI::retranslate()
{
    setWindowTitle(tr("Roll Call Registration"));
    if (info->text().isEmpty())
        info->setText(tr("Explanation text"));
    groupLabel->setText(tr("Group:"));
    studentsLabel->setText(tr("Registered:"));
    timerLabel->setText(tr("Time remaining:"));
    closeButton->setText(closing ? tr("Closing...") : tr("Close"));
}

void RollCallGUI::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Makes the board once. On failure board stays null, callScene then logs and returns false, and
// the next loadData tries again.
void RollCallGUI::ensureScene()
{
    if (board)
        return;
    ProgramModule &module = rollCallBoardModule();
    QObject *root = module.instance();
    auto *factory = qobject_cast<IRollCallBoardFactory *>(root);
    if (!factory) {
        if (root)
            BXCRITICAL << "roll-call board module offers no board:" << module.fileName();
        return;
    }
    board = factory->createBoard(
        this, QStringLiteral("rollcallGUIcallback"), this,
        [this](IRollCallBoard::Status status) { handleViewStatusChanged(status); },
        [](const QString &message) { BXWARNING << "roll-call scene" << message; });
    QWidget *view = board->widget();
    view->setObjectName(QStringLiteral("rollcallScene"));
    // Ignored makes the layout disregard the scene's own size hint, so a large scene cannot push
    // the window wider; the minimum set next keeps it from shrinking away.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view->setMinimumSize(200, 120);
    // Index 1 puts the view between the explanation and the counters. It is the only item here
    // with a stretch factor, so spare height goes to it.
    mainLayout->insertWidget(1, view, 1);
    // The view sizes the board's root item; the board lays its cards out
    // for that size.
    board->loadScene(gridUrl);
    view->show();
}

// Untyped QML functions take and return QVariant, so the arguments are passed as such. An invalid
// a or b means that the argument is left out, so b needs a as well; an empty string is still valid
// and counts. The scene's result is dropped: the return value only tells whether the call went
// through.
bool RollCallGUI::callScene(const char *function, const QVariant &a, const QVariant &b)
{
    QObject *root = board ? board->rootObject() : nullptr;
    if (!root) {
        BXWARNING << "roll-call board not loaded:" << function;
        return false;
    }
    QVariant result;
    bool ok;
    if (!b.isValid() && !a.isValid())
        ok = QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result));
    else if (!b.isValid())
        ok = QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
    else
        ok = QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                       Q_ARG(QVariant, b));
    if (!ok)
        BXWARNING << "roll-call board has no function" << function;
    return ok;
}

// Returns false only for a missing roster file; the model is already emptied by then and the timer
// is not started.
bool RollCallGUI::loadData()
{
    ensureScene();
    if (notice) {
        // A new roll call reads the file afresh: what was not saved is gone.
        notice->close();
        notice = nullptr;
    }
    model->clear();
    total = registeredCount = 0;
    const int details = settings->getClassRegistrationDetails();
    const unsigned cms = settings->getCms();
    const QString course = settings->getCurrentCoursePath();

    if (cms != LMSGeneral && LMSManagement::isRosterFileMissing(cms, course)) {
        QMessageBox box(QMessageBox::Information, QString(),
                        tr("File %1 not found").arg(LMSManagement::getFileName(cms)), QMessageBox::Ok, this);
        ModalBox::exec(&box);
        return false;
    }

    LMSManagement *roster = LMSManagement::getInstance();
    if (!roster) {
        QMessageBox box(QMessageBox::Information, QString(), tr("Pointer to LMS is NULL"), QMessageBox::Ok,
                        this);
        ModalBox::exec(&box);
    } else {
        QList<LMSEntry> entries = roster->getStudentList();
        std::stable_sort(entries.begin(), entries.end(), LMSEntry::lessThanCaseInsensitive);
        model->initialize(unsigned(entries.size()));
        // Saving goes to the course this roll call began with, even if the settings move to
        // another one meanwhile.
        savedCourse = course;
        if (!model->loadRegisteredStudents(course))
            BXWARNING << "roll call keeps RemoteID.csv as it is: it could not be read";
        callScene("setDisplayAllStudents", !settings->getClassRegistrationStudents());
        for (const LMSEntry &entry : qAsConst(entries)) {
            CardData card(entry.firstName, entry.lastName, entry.studentId);
            bool alreadyRegistered = false;
            const QString code = model->insertStudent(card, alreadyRegistered);
            QVariantMap student;
            int height;
            // With 2 the ID travels in the surname field and the other fields are empty; a value
            // other than 1 and 2 sends names and ID.
            if (details == 1) {
                student = {{"name", entry.firstName}, {"surname", entry.lastName}, {"id", QString()}};
                height = 90;
            } else if (details == 2) {
                student = {{"name", QString()}, {"surname", entry.studentId}, {"id", QString()}};
                height = 70;
            } else {
                student = {{"name", entry.firstName}, {"surname", entry.lastName}, {"id", entry.studentId}};
                height = 120;
            }
            callScene("setCardDimension", height);
            student.insert(QStringLiteral("code"), code);
            callScene("loadData", student);
        }
        codeLength = model->getCodeLength();
        info->setText(tr("Register by pressing the %1-letter code shown in your box: unregister by pressing "
                         "code \"DD\"")
                          .arg(codeLength));
        showCounts();
        // Only now, with the cards handed to the scene: the model raises the same registerRemote
        // event as for a keyed code.
        model->notifyRegisteredStudents();
        // The board is laid out for the view as the window shows it, not for
        // the desktop: scaled down into the window its cards could not be
        // read. The view sizes the board again when the window is resized.
        resize(defaultWidth, defaultHeight);
        // The layout is worked out at once; otherwise the view could still have its former size
        // when it is read below.
        mainLayout->activate();
        if (board) {
            const QSize size = board->widget()->size();
            callScene("prepareGrid", size.width(), size.height());
        }
        callScene("showData");
        pageTimer.start();
    }
    // The timer was started above but ticks only from the event loop, so no tick can see the old
    // seconds.
    pageSeconds = remainingSeconds = settings->getClassRegistrationSeconds();
    showTimer();
    return true;
}

void RollCallGUI::showWindow(const QWidget *toolbar)
{
    if (!isVisible()) {
        WindowPlacement::place(this);
        // The toolbar stays on top: neither the title bar nor a card under it.
        WindowPlacement::keepClearOf(this, toolbar);
    }
    show();
}

// Reads both numbers anew from the model instead of counting events. timetick compares the same
// two fields to choose between the next page and the end.
void RollCallGUI::showCounts()
{
    total = model->getRosterCount();
    registeredCount = model->getRegisteredRosterCount();
    registered->setText(QStringLiteral("%1/%2").arg(registeredCount).arg(total));
}

void RollCallGUI::showTimer()
{
    timer->setText(QString::number(remainingSeconds).rightJustified(2, QLatin1Char('0')));
}

void RollCallGUI::registerClickerCodeSlot(QString code, QString clickerID)
{
    showCounts();
    callScene("registerRemote", code, clickerID);
}

void RollCallGUI::unRegisterClickerSlot(QString clickerID)
{
    showCounts();
    callScene("unRegisterRemote", clickerID);
}

void RollCallGUI::getPageInfo(int lastStudentIndex, int totalToVisualizeStudents, int totalStudents,
                              int tableLenght)
{
    BXDEBUG << "page info" << lastStudentIndex << totalToVisualizeStudents << totalStudents << tableLenght;
    if (tableLenght <= 0 || totalStudents <= 0) {
        // A board without a cell, or without a student, has no pages.
        group->setText(QStringLiteral("0/0"));
        return;
    }
    // The index starts at 0 and the page count rounds up: with 45 students and 20 cells, index 39
    // gives 39 / 20 + 1 = 2 and the count is (45 + 19) / 20 = 3, shown as "2/3".
    const int page = lastStudentIndex / tableLenght + 1;
    const int pages = (totalStudents + tableLenght - 1) / tableLenght;
    group->setText(QStringLiteral("%1/%2").arg(page).arg(pages));
}

// The page turns on the tick after 0, so a setting of 10 shows 10 down to 0 and takes 11 ticks. At
// that point the roll call ends if nobody is left to register, which includes an empty roster.
void RollCallGUI::timetick()
{
    if (remainingSeconds >= 1) {
        --remainingSeconds;
    } else if (registeredCount < total) {
        remainingSeconds = pageSeconds;
        callScene("changePage");
    } else {
        remainingSeconds = 0;
        closeClicked();
    }
    showTimer();
}

// Ends in a tick so that the label and the page logic follow at once: 5 becomes 25 and then 24.
void RollCallGUI::addTime()
{
    remainingSeconds += secondsStep;
    timetick();
}

// 30 becomes 10 and then 9. 15 would fall below zero, so it is set to 0 and the tick turns the
// page or closes at once.
void RollCallGUI::subtractTime()
{
    remainingSeconds -= secondsStep;
    if (remainingSeconds >= 1) {
        timetick();
        return;
    }
    remainingSeconds = 0;
    timetick();
}

// Starts the end of the roll call but does not itself save or hide anything. closing is set before
// the controller is called, so further requests return at once until saveAndReset lifts it.
void RollCallGUI::closeClicked()
{
    if (closing)
        return;
    closing = true;
    if (!cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
    }
    if (controller)
        controller->stopRollCall();
    closeButton->setText(tr("Closing..."));
    closeButton->setEnabled(false);
    pageTimer.stop();
}

// The close is refused and turned into a request to stop; hiding the window is left to
// acceptWindow.
void RollCallGUI::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (!closing)
        closeClicked();
}

// QDialog's handler is not called: its Escape would hide the window while the roll call still
// runs. Keys other than Escape and Return are swallowed.
void RollCallGUI::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return)
        return;
    event->ignore();
    if (!closing)
        closeClicked();
}

// The model is emptied only after a successful write, so a failed one leaves everything in place
// for a retry.
bool RollCallGUI::saveRegistrations()
{
    if (!model->writeOutData(savedCourse))
        return false;
    model->clear();
    return true;
}

void RollCallGUI::saveAndReset()
{
    // The lines are built before saving, because a successful save empties the model of its
    // takeovers and cards.
    QStringList lines;
    for (const RollCallModel::Takeover &t : model->getTakeovers()) {
        const CardData card = model->getCard(t.studentId);
        const QString who =
            card.getSurname().isEmpty() && card.getName().isEmpty()
                ? t.studentId
                : QStringLiteral("%1, %2 (%3)").arg(card.getSurname(), card.getName(), t.studentId);
        lines << tr("%1: remote %2 was replaced by remote %3").arg(who, t.previousRemote, t.newRemote);
    }
    const bool saved = saveRegistrations();
    if (!saved)
        BXWARNING << "roll call registrations not saved to" << savedCourse;
    QString text;
    if (!lines.isEmpty())
        text = tr("Another remote keyed the code of a student who was already registered:") +
               QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    if (!saved) {
        const QString failure = tr("The registrations of this roll call could not be saved to %1.")
                                    .arg(QLatin1String(CourseFolder::remoteIdFile));
        text = text.isEmpty() ? failure : failure + QStringLiteral("\n\n") + text;
    }
    if (!text.isEmpty())
        showNotice(saved ? tr("Roll Call Registration") : tr("Error writing to disk"), text);

    remainingSeconds = pageSeconds;
    showTimer();
    closing = false;
    closeButton->setText(tr("Close"));
    closeButton->setEnabled(true);
    callScene("clearData");
    if (cursorSet) {
        QApplication::restoreOverrideCursor();
        cursorSet = false;
    }
}

// Serves takeovers and failed saves alike. registrationsLoaded tells them apart: a successful save
// has cleared the model, so registrations still loaded here were not written, and the box offers
// Retry and Discard instead of OK.
void RollCallGUI::showNotice(const QString &title, const QString &text)
{
    // Not modal: the roll-call state is being left while it shows.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::NoButton, parentWidget());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The text holds names from the roster; as plain text, an angle bracket in one is shown and
    // not read as markup.
    box->setTextFormat(Qt::PlainText);
    if (model->registrationsLoaded()) {
        box->setIcon(QMessageBox::Warning);
        QPushButton *retry = box->addButton(tr("Retry"), QMessageBox::AcceptRole);
        box->addButton(tr("Discard"), QMessageBox::DestructiveRole);
        connect(box, &QMessageBox::buttonClicked, this, [this, retry, title, text](QAbstractButton *button) {
            if (button != retry) {
                model->clear();
                return;
            }
            // The next box is queued, so it is made only after this click handler has returned.
            if (!saveRegistrations())
                QMetaObject::invokeMethod(
                    this, [this, title, text] { showNotice(title, text); }, Qt::QueuedConnection);
        });
    } else {
        box->addButton(QMessageBox::Ok);
    }
    notice = box;
    box->show();
}

// Only errors need more than a log line. A status may arrive while createBoard is still running
// and board is not yet set, hence the test for it.
void RollCallGUI::handleViewStatusChanged(IRollCallBoard::Status status)
{
    BXDEBUG << "roll-call board status" << int(status);
    if (status == IRollCallBoard::Error && board) {
        for (const QString &error : board->errors())
            BXWARNING << error;
    }
}
