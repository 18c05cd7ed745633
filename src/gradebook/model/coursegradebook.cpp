/*
 * Turns a course's roster, remote registrations and session files into score rows and summaries.
 * load() runs loadOnce, which reads the roster, lets a worker thread fill the lectures while a
 * nested event loop polls it, sorts out the unregistered remotes and then computes the rows.
 * Because events run during a load, other calls can arrive in the middle of it: loading, holds and
 * the two pending flags put them off, and keepLoading carries a cancel to the loops. The rows,
 * their indexes and the unregistered lists derive from the lectures and are dropped together with
 * them.
 */
#include "gradebook/model/coursegradebook.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "gradebook/model/loadsessionsthread.h"
#include "remotes/ballotixid/removedclickerid.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>

const QString CourseGradebook::absentText = QStringLiteral("Ab");
const QString CourseGradebook::typeMultipleChoice = QStringLiteral("MC");
const QString CourseGradebook::typeNumeric = QStringLiteral("NU");
const QString CourseGradebook::typeShortAnswer = QStringLiteral("AN");
const QString CourseGradebook::typeLongAnswer = QStringLiteral("LA");
const QString CourseGradebook::typeSelfPaced = QStringLiteral("AN_QUIZ");
// Static, so it is shared by all instances and outlives a change of course.
bool CourseGradebook::registrationsArchived = false;

namespace {

constexpr int pollMs = 200;
constexpr int progressEvery = 11;

// The gradebook's texts keep the window's translation context.
QString text(const char *source)
{
    return QCoreApplication::translate("GradebookWindow", source);
}

// Session scores are looked up with the '#', registrations without it. An ID that already has one
// is left alone, so "12AB" becomes "#12AB" and "#12AB" stays.
QString withHash(const QString &id)
{
    return id.contains(QLatin1Char('#')) ? id : QLatin1Char('#') + id;
}

// Takes a copy because remove() edits in place.
QString withoutHash(QString id)
{
    return id.remove(QLatin1Char('#'));
}

} // namespace

// The translation is taken at the first call and then kept, so a translator has to be installed
// before that.
QString CourseGradebook::unknownUserText()
{
    static const QString unknown = text("Unknown Ballotix user");
    return unknown;
}

QString CourseGradebook::appLabelText()
{
    return text("Ballotix app");
}

// Compares whole codes, so "AN_QUIZ" is not mistaken for "AN"; an unknown code gives a null
// string.
QString CourseGradebook::getQuestionTypeText(const QString &type)
{
    if (type == typeMultipleChoice)
        return text("Multiple Choice");
    if (type == typeNumeric)
        return text("Numeric");
    if (type == typeShortAnswer)
        return text("Short Answer");
    if (type == typeLongAnswer)
        return text("Long Answer");
    if (type == typeSelfPaced)
        return text("Self Paced Polling");
    return QString();
}

// settings is used without a null test and must be valid; variables and appSettings may be null.
// The handler is a QObject child and goes with this object, while the lectures are deleted by
// hand.
CourseGradebook::CourseGradebook(BallotixSettings *settings, BallotixVariables *variables,
                                 QSettings *appSettings, QObject *parent)
    : QObject(parent), settings(settings), variables(variables), appSettings(appSettings),
      remoteIdHandler(new RemoteIDFileHandler(this))
{
}

CourseGradebook::~CourseGradebook()
{
    // A load cannot be running here: it holds the event loop it was
    // called from.
    delete lectures;
}

// ---- holding

void CourseGradebook::hold()
{
    // A count, so holders can nest: with two holds the first release() changes nothing but the
    // count, and the second runs what was put off.
    ++holds;
}

void CourseGradebook::release()
{
    // A release without a matching hold is ignored instead of taking the count below zero.
    if (holds == 0 || --holds > 0)
        return;
    // A pending load outranks a pending release, since loading replaces the old data anyway.
    if (loadPending) {
        // Cleared before load(), whose own loop would otherwise see the flag and load a second
        // time.
        loadPending = false;
        releasePending = false;
        load();
    } else if (releasePending) {
        releasePending = false;
        clearLoadedData();
    }
}

// ---- loading

bool CourseGradebook::load()
{
    // A call during a load or a hold is only noted, and its false means "not now" as well as
    // "failed". The running load() or the last release() picks it up.
    if (loading || holds > 0) {
        loadPending = true;
        return false;
    }
    bool result = runLoad();
    // Serves requests that came in while events ran; several of them collapse into one more load.
    // If a hold was taken meanwhile, the flag stays set for release(). The result returned is that
    // of the last run.
    while (loadPending && holds == 0) {
        loadPending = false;
        clearLoadedData();
        result = runLoad();
    }
    return result;
}

bool CourseGradebook::runLoad()
{
    loading = true;
    const bool result = loadOnce();
    // Reset before the signal, so a slot that calls load() or clearLoadedData() acts at once
    // instead of being put off.
    loading = false;
    emit loaded(result);
    return result;
}

// The worker must be done with the lectures before this runs. Roster and registrations stay; the
// unregistered lists and the rows came from the sessions and go too.
void CourseGradebook::releaseLectures()
{
    delete lectures;
    lectures = nullptr;
    unregisteredAppIDs.clear();
    unregisteredRemoteIDs.clear();
    clearRows();
}

// Common exit of a cancelled load: it tells the observer that the load ended and returns false so
// callers can return it directly. Without release, the lectures and what was gathered so far stay.
bool CourseGradebook::cancelLoad(bool release)
{
    if (observer)
        observer->loadEnded();
    if (release)
        releaseLectures();
    BXDEBUG << "CourseGradebook::load() done";
    return false;
}

void CourseGradebook::clearLoadedData()
{
    // The worker fills the lectures; a load in progress is stopped instead
    // and lets them go itself. A report run keeps them until it ends.
    if (loading) {
        keepLoading = false;
        return;
    }
    if (holds > 0) {
        releasePending = true;
        return;
    }
    releaseLectures();
}

// Reads the registrations before the roster, because the loop asks the handler for each student's
// remotes. On a cancel it returns false with the maps partly filled.
bool CourseGradebook::rosterPass()
{
    remoteIdHandler->clear();
    const QString course = settings->getCurrentCoursePath();
    remoteIdHandler->loadRegisteredStudents(course);
    LMSManagement::updateLoanClickerStudentList(course, settings->getCms());
    rosterEntries = LMSManagement::getLoanClickerStudentList();
    // Stable, so entries that compare equal keep the order the list gave them.
    std::stable_sort(rosterEntries.begin(), rosterEntries.end(), LMSEntry::lessThanCaseInsensitive);
    studentRemoteIDs.clear();
    studentLoanedRemoteIDs.clear();
    lmsStudentIdMap.clear();
    lmsStudentLoginMap.clear();
    rosterNameMap.clear();
    rosterFirstNames.clear();
    rosterLastNames.clear();
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        if (!keepLoading)
            return false;
        // Student IDs serve as keys in lower case; a lookup with the roster's own spelling can
        // miss.
        const QString id = entry.studentId.toLower();
        remoteIdHandler->addRosterStudent(CardData(entry.firstName, entry.lastName, entry.studentId));
        // The roster's fourth column is the LMS's own id of the student; a
        // student without one keeps an empty id, which no upload sends.
        const QString lmsId = entry.lmsUserId.trimmed();
        lmsStudentIdMap.insert(id, lmsId);
        if (!lmsId.isEmpty())
            lmsStudentLoginMap.insert(lmsId, id);
        // "Ann" and "Lee" give the key "ann lee"; without a first name the space stays, as in "
        // lee". The map keeps a list of IDs because students can share a name.
        const QString first = entry.firstName.trimmed().toLower();
        const QString last = entry.lastName.trimmed().toLower();
        // A student without a name is matched by ID only.
        if (!first.isEmpty() || !last.isEmpty())
            rosterNameMap[first + QLatin1Char(' ') + last].append(id);
        if (!first.isEmpty())
            rosterFirstNames.insert(first);
        if (!last.isEmpty())
            rosterLastNames.insert(last);
        // Students without a remote get no entry, so contains() on this map answers whether a
        // student is registered.
        QStringList ids;
        if (remoteIdHandler->getRemoteIDsOfStudent(id, ids) && !ids.isEmpty())
            studentRemoteIDs.insert(id, ids);
    }
    return true;
}

// The name and ID lists run in parallel: one index means the same student in each. With fill false
// they are just emptied, and computeRows refills them in step with the rows. The row map stays
// empty in both cases.
void CourseGradebook::fillRosterLists(bool fill)
{
    rowStudentMap.clear();
    usedRemoteIDs.clear();
    studentDisplayNames.clear();
    studentLastNames.clear();
    studentFirstNames.clear();
    studentIDs.clear();
    if (!fill)
        return;
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        const QString id = entry.studentId.toLower();
        studentLastNames << entry.lastName;
        studentFirstNames << entry.firstName;
        studentDisplayNames << entry.lastName + QStringLiteral(", ") + entry.firstName +
                                   QStringLiteral(" (") + id + QLatin1Char(')');
        studentIDs << id;
    }
}

bool CourseGradebook::loadRosterAndRegistration()
{
    // A load in progress walks the roster while events run.
    if (loading)
        return false;
    // Set here: a cancelled load leaves it clear.
    keepLoading = true;
    // Loaded sessions and score rows survive a successful refresh, but rosterPass empties the
    // loans and fillRosterLists the row map until the next full load.
    if (!rosterPass()) {
        if (observer)
            observer->loadEnded();
        clearLoadedData();
        return false;
    }
    fillRosterLists(true);
    return true;
}

// Polls the worker from the event loop, so the progress repaints and a
// cancel is seen meanwhile; true when the load was not cancelled.
bool CourseGradebook::waitForSessions(float step, QThread *worker)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Tested before the cancel: even a cancelled load waits for the done flag, as the lectures
        // must not be deleted while the worker fills them.
        if (lectures->isLoadFinished()) {
            loop.quit();
            return;
        }
        if (!keepLoading)
            return;
        if (observer) {
            // With 20 files a step is 2.5, so file 8 shows as 20.
            observer->loadProgress(int(float(lectures->currentFile()) * step));
            if (observer->loadCancelled())
                keepLoading = false;
        }
    });
    // The worker's end ends the wait at once; the progress keeps the poll's
    // cadence.
    if (worker)
        QObject::connect(worker, &QThread::finished, &loop, [&] {
            // The loop is the context object, so this runs in the loop's thread, not in the
            // worker. If the flag is not set yet, polling goes on.
            if (lectures->isLoadFinished())
                loop.quit();
        });
    // Only the done flag (acquire) makes what the worker built visible here.
    if (!worker || !worker->isFinished() || !lectures->isLoadFinished()) {
        poll.start();
        // The worker may delete itself while this runs, so the pointer is not used afterwards.
        loop.exec();
    }
    // A cancel between two polls counts too.
    if (observer && observer->loadCancelled())
        keepLoading = false;
    return keepLoading;
}

bool CourseGradebook::loadOnce()
{
    BXDEBUG << "CourseGradebook::load() entered";
    // Forgets the cancel of an earlier load.
    keepLoading = true;
    clearRows();
    if (observer)
        observer->loadStarted();

    // The roster comes first because the set of registered remotes below is built from its result.
    if (!rosterPass())
        return cancelLoad(true);
    QStringList registered;
    for (const QStringList &ids : qAsConst(studentRemoteIDs))
        registered += ids;
    registered.removeDuplicates();
    const QSet<QString> registeredSet(registered.cbegin(), registered.cend());

    // The worker gets fresh lectures; the previous ones and everything derived from them go before
    // the new object takes the pointer.
    releaseLectures();
    const QString course = settings->getCurrentCoursePath();
    lectures = new clsLectures(course);
    const int files = lectures->countSessionFiles();
    // Session files fill the first half of the progress. Without files the step is 0, which later
    // gives the rows the full range.
    const float step = files > 0 ? 50.0f / float(files) : 0.0f;

    // Deletes itself when done, maybe while the wait below runs events.
    QPointer<LoadSessionsThread> worker = new LoadSessionsThread(loadControl ? loadControl : this, lectures);
    // The QPointer turns null once the thread object is deleted, which is why it is tested before
    // each wait().
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // From here until the done flag is set the lectures belong to the worker.
    worker->start(QThread::InheritPriority);
    if (observer)
        observer->loadProgress(0);
    if (!waitForSessions(step, worker)) {
        // The worker has set the done flag; it touches the lectures no more.
        if (worker)
            worker->wait();
        return cancelLoad(true);
    }
    if (worker)
        worker->wait();
    // Read again because the last poll may lag behind the end. With 8 files the step is 6.25 and 8
    // of them give 50, where the rows take over.
    int value = int(float(lectures->currentFile()) * step);
    if (observer)
        observer->loadProgress(value);

    const QHash<QString, QString> loans = lectures->getLoanedClickers();
    const QStringList sessionIds = getSessionRemoteIDs();
    RemovedClickerID removedFile;
    const QMap<QString, QString> removed = removedFile.loadRemovedClickerID(course);
    for (const QString &id : sessionIds) {
        if (!keepLoading)
            return cancelLoad(false);
        // The removed list is asked with the ID as the sessions store it, the registered set with
        // the bare ID.
        if (removed.contains(id) || registeredSet.contains(withoutHash(id)))
            continue;
        // The length decides which list the ID joins, and it counts the '#' when there is one.
        if (lectures->containsClicker(id))
            (id.size() >= appIdLength ? unregisteredAppIDs : unregisteredRemoteIDs).append(id);
    }
    for (auto it = loans.cbegin(); it != loans.cend(); ++it) {
        if (!keepLoading)
            return cancelLoad(false);
        // The loans map a clicker to its student; turned round here, one student can collect
        // several clickers.
        studentLoanedRemoteIDs[it.value()].append(withoutHash(it.key()));
    }

    computeSummaries();
    // Has to precede computeRows, which stores row positions by ID. App IDs are not sorted and
    // keep the order in which the sessions brought them up.
    std::sort(unregisteredRemoteIDs.begin(), unregisteredRemoteIDs.end());
    const int rowCount = int(rosterEntries.size()) + unregisteredAppIDs.size() + unregisteredRemoteIDs.size();
    // With session files and 50 rows a row is worth 1, without files 2. The lower bound of 1
    // avoids a division by zero for an empty course.
    const float rowStep = (step == 0 ? 100.0f : 50.0f) / float(std::max(rowCount, 1));
    // value goes in twice: by value as the fixed starting point, and by reference as the running
    // progress.
    if (!computeRows(rowStep, value, value))
        return cancelLoad(true);
    if (observer)
        observer->loadEnded();
    BXDEBUG << "CourseGradebook::load() done";
    return true;
}

// In the table's order: a session's possible points are read before its
// averages rescore it.
void CourseGradebook::computeSummaries()
{
    possible = Summary{lectures->getPossiblePoints(),
                       lectures->getPossiblePerfPoints(),
                       lectures->getPossiblePartPoints(),
                       {}};
    // Appended in the order of lectures->sessions, so an index means the same session here, in the
    // averages and in a row.
    for (clsSession *session : qAsConst(lectures->sessions))
        possible.sessions << session->getTotalPointsPossible();
    average = Summary{lectures->getAverageTotalPoints(),
                      lectures->getAveragePerfPoints(),
                      lectures->getAveragePartPoints(),
                      {}};
    for (clsSession *session : qAsConst(lectures->sessions)) {
        // The call wants both out arguments, but only the returned value is kept.
        double performance = 0;
        double participation = 0;
        average.sessions << session->getAverageScores(&performance, &participation);
    }
    averagePercentage = Summary{
        lectures->getAveragePercentage(), lectures->getPerfPercentage(), lectures->getPartPercentage(), {}};
    for (clsSession *session : qAsConst(lectures->sessions)) {
        double performance = 0;
        double participation = 0;
        averagePercentage.sessions << session->getAveragePercentages(&performance, &participation);
    }
}

CourseGradebook::ScoreRow CourseGradebook::scoreRow(RowKind kind, const QString &name,
                                                    const QString &studentId, const QString &remoteId,
                                                    bool registered) const
{
    // For a student row this also records the remotes used, through studentSessionPoints.
    ScoreRow row;
    row.kind = kind;
    row.name = name;
    row.studentId = studentId;
    row.remoteId = remoteId;
    row.registered = registered;
    const int sessions = lectures->sessions.size();
    row.sessions.reserve(sessions);
    for (int i = 0; i < sessions; ++i) {
        // A student's points are found through the registered remotes, those of the other kinds
        // directly by remote ID.
        const Points p =
            kind == RowKind::Student ? studentSessionPoints(studentId, i) : remoteSessionPoints(remoteId, i);
        if (p.present) {
            row.performance += p.performance;
            row.participation += p.participation;
        }
        // A missed session gets an entry too, though it adds nothing to the sums; otherwise later
        // sessions would slip into the wrong column.
        row.sessions << p;
    }
    row.total = row.performance + row.participation;
    if (kind == RowKind::AppId) {
        // An app ID keeps the course average of its remote's own percentage.
        row.courseAverage = studentCourseAverage(QString(), remoteId);
    } else {
        // 30 points out of 40 possible give 75; a course without possible points gives 0 instead
        // of a division by zero.
        const double coursePossible = lectures->getPossiblePoints();
        row.courseAverage = coursePossible > 0 ? row.total / coursePossible * 100 : 0;
    }
    return row;
}

// Every 11th row of a group the progress moves on and events run; false
// when the user cancelled meanwhile.
bool CourseGradebook::reportRows(int done, int rowBase, float rowStep, int &value)
{
    if (done % progressEvery != 0)
        return true;
    // Computed from the base each time, so rounding does not add up: base 50, 22 rows and a step
    // of 1.5 give 83.
    value = int(float(rowBase) + float(done) * rowStep);
    if (observer)
        observer->loadProgress(value);
    // Slots may run here and ask for a load or a clear; with loading set, these only leave flags
    // behind.
    QCoreApplication::processEvents();
    if (observer && observer->loadCancelled()) {
        keepLoading = false;
        return false;
    }
    // May have turned false during the events, when clearLoadedData was called.
    return keepLoading;
}

bool CourseGradebook::computeUnregisteredRows(float rowStep, int base, int &value)
{
    // App IDs come before remote IDs. Walking pointers avoids copies and lets the address tell the
    // kind.
    for (const QStringList *group : {&unregisteredAppIDs, &unregisteredRemoteIDs}) {
        const RowKind kind = group == &unregisteredAppIDs ? RowKind::AppId : RowKind::RemoteId;
        int done = 0;
        // Events run while this list is walked; clearLoadedData leaves it untouched as long as
        // loading is set.
        for (const QString &id : *group) {
            if (!keepLoading)
                return false;
            rows << scoreRow(kind, QString(), QString(), id, false);
            // The position in rows, not the table row, which is higher by headerRows.
            unregisteredRowIndex.insert(id, rows.size() - 1);
            if (!reportRows(++done, base, rowStep, value))
                return false;
        }
    }
    return true;
}

bool CourseGradebook::computeRows(float rowStep, int base, int &value)
{
    // Read once: the setting may change while events run.
    unregisteredFirst = settings->getUnregisteredShow();
    const int unregisteredRows = unregisteredAppIDs.size() + unregisteredRemoteIDs.size();
    // With 3 unregistered rows in front, the first student sits at headerRows + 3; otherwise right
    // at headerRows.
    const int firstStudentRow = headerRows + (unregisteredFirst ? unregisteredRows : 0);
    if (unregisteredFirst && !computeUnregisteredRows(rowStep, base, value))
        return false;

    // Also empties the used remotes, which the student rows below collect anew.
    fillRosterLists(false);
    const int studentBase = value;
    int done = 0;
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        if (!keepLoading)
            return false;
        const int row = firstStudentRow + done;
        const QString id = entry.studentId.toLower();
        studentLastNames << entry.lastName;
        studentFirstNames << entry.firstName;
        // Keyed by table row, header included, and so tied to the order in which rows is filled.
        rowStudentMap.insert(row, StudentRowInfo{id.trimmed(), entry.firstName.toLower().trimmed(),
                                                 entry.lastName.toLower().trimmed(), QString(), QString(),
                                                 entry.sisId.trimmed()});
        studentDisplayNames << entry.lastName + QStringLiteral(", ") + entry.firstName +
                                   QStringLiteral(" (") + id + QLatin1Char(')');
        studentIDs << id;
        rows << scoreRow(RowKind::Student, entry.lastName + QStringLiteral(", ") + entry.firstName, id,
                         QString(), studentRemoteIDs.contains(id));
        // If an ID occurs twice, both rows exist and the index leads to the later one.
        studentRowIndex.insert(id, rows.size() - 1);
        if (!reportRows(++done, studentBase, rowStep, value))
            return false;
    }
    // Unregistered rows placed in front are already done; otherwise they follow the students here.
    return unregisteredFirst || computeUnregisteredRows(rowStep, base, value);
}

// The indexes hold positions in rows, so the three are emptied together.
void CourseGradebook::clearRows()
{
    rows.clear();
    studentRowIndex.clear();
    unregisteredRowIndex.clear();
}

// Expects the ID in lower case, as computeRows stores it. The pointer leads into rows and is good
// only until rows changes; an unknown ID gives null.
const CourseGradebook::ScoreRow *CourseGradebook::studentScoreRow(const QString &studentId) const
{
    const auto found = studentRowIndex.constFind(studentId);
    return found == studentRowIndex.cend() ? nullptr : &rows.at(found.value());
}

// Expects the ID exactly as the sessions carry it, '#' included; the pointer has the same short
// life as that of studentScoreRow.
const CourseGradebook::ScoreRow *CourseGradebook::unregisteredScoreRow(const QString &remoteId) const
{
    const auto found = unregisteredRowIndex.constFind(remoteId);
    return found == unregisteredRowIndex.cend() ? nullptr : &rows.at(found.value());
}

const CourseGradebook::ScoreRow *CourseGradebook::scoreRowAt(int tableRow) const
{
    // Table row headerRows is index 0; header rows turn negative and give null, as do rows past
    // the end.
    const int index = tableRow - headerRows;
    return index >= 0 && index < rows.size() ? &rows.at(index) : nullptr;
}

// Falls back from name to student ID to bare remote ID. A bare ID of exactly appIdLength
// characters is replaced by the unknown-user text.
QString CourseGradebook::rowName(const ScoreRow &row)
{
    if (!row.name.isEmpty())
        return row.name;
    if (!row.studentId.isEmpty())
        return row.studentId;
    const QString bare = withoutHash(row.remoteId);
    return bare.size() == appIdLength ? unknownUserText() : bare;
}

// ---- scores

CourseGradebook::Points CourseGradebook::remoteSessionPoints(const QString &remoteId, int session) const
{
    // Can be asked before a load or with a stale column; both give a default Points.
    if (!lectures || session < 0 || session >= lectures->sessions.size())
        return Points();
    return SessionPoints::ofUnregistered(lectures->sessions.at(session), remoteId);
}

CourseGradebook::Points CourseGradebook::studentSessionPoints(const QString &studentId, int session) const
{
    if (!lectures || session < 0 || session >= lectures->sessions.size())
        return Points();
    const Points out = SessionPoints::ofStudent(lectures->sessions.at(session), remoteIdHandler, studentId);
    // Notes which remote the points came from, without '#' and once per student, even though the
    // method is const.
    if (out.present) {
        const QString bare = withoutHash(out.remote);
        QStringList &used = usedRemoteIDs[studentId];
        if (!used.contains(bare))
            used << bare;
    }
    return out;
}

// An empty studentId selects the remote's own percentage, which is asked for only if some session
// has scores for it. Otherwise the percentages of the student's registered remotes are added up:
// 40 and 20 give 60.
double CourseGradebook::studentCourseAverage(const QString &studentId, const QString &remoteId) const
{
    double total = 0;
    if (!lectures || lectures->sessions.isEmpty())
        return total;
    if (studentId.isEmpty()) {
        const bool met =
            std::any_of(lectures->sessions.cbegin(), lectures->sessions.cend(),
                        [&remoteId](const clsSession *s) { return s->studentScores.contains(remoteId); });
        if (met)
            total = lectures->getStudentPercentage(remoteId);
        return total;
    }
    QStringList ids;
    if (remoteIdHandler->getRemoteIDsOfStudent(studentId, ids))
        for (const QString &id : qAsConst(ids))
            total += lectures->getStudentPercentage(withHash(id));
    return total;
}

QString CourseGradebook::findLastUsedRemoteIDs(const QStringList &order, const QStringList &candidates,
                                               clsSession *session)
{
    QString bestShort;
    QString bestLong;
    int shortPosition = -1;
    int longPosition = -1;
    // Considers candidates with scores in this session and takes the one standing last in order:
    // with A, B, A the last A at 2 beats B at 1. A candidate missing from order has position -1
    // and is not chosen.
    for (const QString &candidate : candidates) {
        if (!session->studentScores.contains(withHash(candidate)))
            continue;
        const int position = order.lastIndexOf(candidate);
        if (candidate.size() <= 9) {
            if (position > shortPosition) {
                bestShort = candidate;
                shortPosition = position;
            }
        } else if (position > longPosition) {
            bestLong = candidate;
            longPosition = position;
        }
    }
    // A candidate of up to 9 characters wins over a longer one, whatever their positions; with no
    // match the result is empty.
    return bestShort.isEmpty() ? bestLong : bestShort;
}

QStringList CourseGradebook::getSessionRemoteIDs() const
{
    QStringList out;
    if (!lectures)
        return out;
    // The set answers the lookups, the list keeps the order of first appearance.
    QSet<QString> seen;
    for (clsSession *session : lectures->sessions) {
        for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it) {
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                out << it.key();
            }
        }
    }
    return out;
}

// ---- registrations and settings

AdminWizardConfig CourseGradebook::getCurrentAdminWizardConfig(int &index) const
{
    LMSConfig config(QStringLiteral("./"));
    QList<AdminWizardConfig> setups;
    // The saved credentials of the current set-up alone: a log-in needs them.
    config.getAdminWizardConfig(setups, false);
    if (setups.isEmpty()) {
        // Tells the caller that there is no set-up; the returned configuration is then a default
        // one.
        index = -1;
        return AdminWizardConfig();
    }
    const unsigned wanted = settings->getLmsAdminWizardIndex();
    // A saved index past the end falls back to the first set-up: with 3 set-ups, 5 becomes 0.
    index = wanted < unsigned(setups.size()) ? int(wanted) : 0;
    AdminWizardConfig setup = setups.at(index);
    config.readCredentials(setup, index);
    return setup;
}

bool CourseGradebook::isRosterFileMissing() const
{
    const unsigned cms = settings->getCms();
    // For LMSGeneral the answer is false without looking for a file.
    return cms != LMSGeneral && LMSManagement::isRosterFileMissing(cms, settings->getCurrentCoursePath());
}

void CourseGradebook::clearPreviousRegistrations()
{
    if (!settings->getClearPreviousRegistrationsOnSync())
        return;
    // The flag takes the result of the call, so after a failure the next sync passes true again;
    // after a success later ones pass false.
    const QString course = settings->getCurrentCoursePath();
    if (!registrationsArchived)
        registrationsArchived = remoteIdHandler->clearRemoteIDs(course, true);
    else
        remoteIdHandler->clearRemoteIDs(course, false);
}

void CourseGradebook::replaceRemoteIDRegistration(const QString &remoteId, const QString &studentId)
{
    const QString course = settings->getCurrentCoursePath();
    // The old entry goes first; the other way round, the deletion could hit the one just written.
    remoteIdHandler->deleteExistingRemoteID(course, remoteId, studentId);
    remoteIdHandler->appendRemoteID(course, remoteId, studentId);
}

// Existing registrations win: a remote that is already registered is skipped, not reassigned.
// False means the write failed; having nothing new to write counts as success.
bool CourseGradebook::appendNewRegistrations(const QMap<QString, QString> &registrations)
{
    QMap<QString, QString> fresh;
    for (auto it = registrations.cbegin(); it != registrations.cend(); ++it) {
        if (remoteIdHandler->isRemoteIDRegistered(it.key()) || fresh.contains(it.key()))
            continue;
        // Lower case, to match the student keys rosterPass builds.
        fresh.insert(it.key(), it.value().toLower());
    }
    if (fresh.isEmpty())
        return true;
    const bool written = remoteIdHandler->appendRemoteID(settings->getCurrentCoursePath(), fresh);
    BXDEBUG << "new registrations:" << fresh.size() << (written ? "written" : "not written");
    return written;
}

void CourseGradebook::saveLmsProgressIdentifier(const QString &value)
{
    settings->setLmsProgressIdentifier(value);
    settings->saveToDisk();
}

void CourseGradebook::showStatusMessage(const QString &message, const QString &labelText, int timeoutMs)
{
    emit statusMessage(message, labelText, timeoutMs);
    // Lets the message paint before the caller goes on, but also lets other slots run inside this
    // call.
    QCoreApplication::processEvents();
}

QMap<QString, RosterStudent> CourseGradebook::getRosterStudents() const
{
    QMap<QString, RosterStudent> out;
    // Keys are in lower case while the value keeps the roster's spelling; for a repeated ID the
    // later entry replaces the earlier.
    for (const LMSEntry &entry : rosterEntries)
        out.insert(entry.studentId.toLower(),
                   RosterStudent{entry.firstName, entry.lastName, entry.studentId});
    return out;
}

QString CourseGradebook::getLmsProgressIdentifier() const
{
    return settings->getLmsProgressIdentifier();
}

bool CourseGradebook::getClearPreviousRegistrationsOnSync() const
{
    return settings->getClearPreviousRegistrationsOnSync();
}

// The map belongs to the handler, which rosterPass clears and refills, so copy it to keep a state
// across a load.
const QMap<QString, QString> &CourseGradebook::getRemoteIDStudentMap() const
{
    return remoteIdHandler->getRegisteredStudents();
}

QString CourseGradebook::getLastCourseUsed() const
{
    return appSettings ? appSettings->value(QStringLiteral("lastCourseUsed")).toString() : QString();
}

QString CourseGradebook::getCurrentCoursePath() const
{
    return settings->getCurrentCoursePath();
}

// Hands out the roster cards, the same set that getUnregisteredStudentInfo filters for students
// without a remote.
const QMap<QString, CardData> &CourseGradebook::getRegisteredStudents() const
{
    return remoteIdHandler->getRosterCards();
}

const QStringList &CourseGradebook::getAllSessionRemoteIDs() const
{
    // Gives the reference something to bind to without lectures. With them it leads into the
    // lectures and dies in releaseLectures.
    static const QStringList none;
    return lectures ? lectures->sessionClickerIds : none;
}

bool CourseGradebook::getUploadAbsentAsZero() const
{
    return settings->getUploadAbsentAsZero();
}

bool CourseGradebook::getUploadZeroAsZero() const
{
    return settings->getUploadZeroAsZero();
}

QString CourseGradebook::getVersionText() const
{
    return variables ? variables->versionFull : QString();
}

const QStringList &CourseGradebook::getUniqueUnRegisteredList()
{
    // The list is a member rebuilt on each call, so a reference from an earlier call sees the new
    // content. Remotes come before app IDs, stored without '#'.
    uniqueUnregisteredList.clear();
    for (const QStringList *group : {&unregisteredRemoteIDs, &unregisteredAppIDs}) {
        for (const QString &id : *group) {
            const QString bare = withoutHash(id);
            if (uniqueUnregisteredList.contains(id) ||
                uniqueUnregisteredList.contains(QLatin1Char('#') + bare))
                continue;
            uniqueUnregisteredList << bare;
        }
    }
    return uniqueUnregisteredList;
}

QMap<QString, CardData> CourseGradebook::getUnregisteredStudentInfo() const
{
    QMap<QString, CardData> out;
    const QMap<QString, CardData> &cards = remoteIdHandler->getRosterCards();
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        if (!studentRemoteIDs.contains(it.key().trimmed()))
            out.insert(it.key(), it.value());
    BXDEBUG << "unregistered students:" << out.size();
    return out;
}
