/*
 * Builds one XML file per session, holding the session's averages, its questions and a student
 * element per row with the votes. generateSessionSummaryXMLsForCourse loads the lectures, sums the
 * course totals once and calls generateSessionSummaryReport for each session. That method first
 * runs gatherAllStudentData, which fills the member lists that writeQuestions and foreachS then
 * read, so it must come before both. foreachS takes the rows one by one, turning the stored
 * answers into entries with collectStudentAnswers and writing them with writeStudentAnswers. The
 * XML grows in memory and reaches the file only at the end, so a stop on the way writes none of
 * it.
 */
#include "reports/datalayer/dlsessionsummary.h"

#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/sessionpoints.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// Both read and written: stored answers may carry this text, and it is the vote and score put out
// for a question without a response.
const QString noResponse = QStringLiteral("(NR)");
// Reserved: sheetName treats it as taken, so a question of this name gets a numbered sheet name
// instead.
const QString summarySheet = QStringLiteral("Session - Summary");
// The longest file name the file systems take, in bytes.
constexpr int fileNameBytes = 255;
// The longest sheet name, in UTF-16 units, with any " (2)" suffix included.
constexpr int sheetNameLength = 31;
// Longer than this without "#": an app user's ID.
constexpr int remoteIdLength = 12;
// Student rows handled per progress step, and so also the rows between two looks at the stop flag.
constexpr int rowsPerStep = 10;
// How long foreachS runs with a hidden progress window before it calls timerTimeOut.
constexpr qint64 showAfterMs = 5000;

QString bareId(QString id)
{
    return id.remove(QLatin1Char('#'));
}

// A missing key and an empty list both give an empty string, so callers need no test of their own.
QString first(const QHash<QString, QStringList> &info, const QString &key)
{
    return info.value(key).value(0);
}

// The locale is fixed to US English so that the AM/PM text does not follow the user's settings:
// "13:05:00" with "hh:mm AP" gives "01:05 PM". Text that is not a valid hh:mm:ss time gives an
// empty string.
QString timeOfDay(const QString &text, const QString &format)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    return time.isValid() ? us.toString(time, format) : QString();
}

// Empty for an empty path, a missing file and a folder alike, so the attribute names a file only
// if it was there when the report was made.
QString existingFileName(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.fileName().trimmed() : QString();
}

// Cut to at most length UTF-16 units without splitting a pair.
QString cut(const QString &text, int length)
{
    QString out = text.left(length);
    if (!out.isEmpty() && out.at(out.size() - 1).isHighSurrogate())
        out.chop(1);
    return out;
}

bool isStopped(const Progress *progress)
{
    return progress && progress->stopped;
}

void advance(Progress *progress, int steps)
{
    if (progress)
        progress->incrementProgress(steps);
}

} // namespace

// Registrations are copied here as well as per course run, because generateSessionSummaryReport
// can be called by itself and does not copy them.
DLSessionSummary::DLSessionSummary(CourseGradebook *gradebook, QObject *parent)
    : QObject(parent), gradebook(gradebook)
{
    copyRegistrations();
}

DLSessionSummary::~DLSessionSummary() = default;

void DLSessionSummary::copyRegistrations()
{
    remoteToStudent = gradebook->getRemoteIDStudentMap();
    studentCards = gradebook->getRegisteredStudents();
    studentRemoteIds = gradebook->getStudentRemoteIDs();
}

// Null both for an index out of range and while no lectures are loaded; callers use it as their
// range check.
clsSession *DLSessionSummary::sessionAt(int sessionIndex) const
{
    return lectures && sessionIndex >= 0 && sessionIndex < lectures->sessions.size()
               ? lectures->sessions.at(sessionIndex)
               : nullptr;
}

// Joins prefix, cleaned session name, date and suffix. Only the session name is shortened, so the
// date and the suffix that tells two reports apart stay whole.
QString DLSessionSummary::baseName(const QString &sessionName, const QDate &date, const QString &suffix)
{
    static const QRegularExpression dropped(QStringLiteral("[^a-zA-_Z.\\d]"));
    const QString prefix = QStringLiteral("Session_Report_");
    QString name = sessionName;
    name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(dropped);
    QString tail = QLatin1Char('_') + date.toString(QStringLiteral("M.d.yy"));
    // The date text goes through the same filter as the name, so the length taken below is the one
    // that is used.
    tail.remove(dropped);
    // Only ASCII is left, one byte a character.
    const int room = fileNameBytes - int(prefix.size() + tail.size() + suffix.size()) - 4;
    // The 4 held back above is for the ".xml" the caller adds. With a prefix of 15, a tail of 7
    // and no suffix, 255 - 26 leaves 229 characters for the name; the suffix "_2" brings that to
    // 227.
    return prefix + name.left(std::max(room, 0)) + tail + suffix;
}

// Gives a question a sheet name that is not yet in taken and enters it there. The caller must pass
// the same SheetNames for all questions of one file, since uniqueness rests on it alone.
QString DLSessionSummary::sheetName(const QString &questionName, int questionIndex, SheetNames &taken)
{
    static const QRegularExpression refused(QStringLiteral("[:\\\\/?*\\[\\]]"));
    // A sheet name may neither begin nor end with an apostrophe, also once
    // it is cut.
    auto tidy = [](QString text) {
        text = text.trimmed();
        // Blanks are trimmed again after each apostrophe, as one may hide behind the other: "'
        // 'Quiz" ends as "Quiz".
        while (text.startsWith(QLatin1Char('\'')))
            text = text.mid(1).trimmed();
        while (text.endsWith(QLatin1Char('\'')))
            text = text.chopped(1).trimmed();
        return text;
    };
    QString name = tidy(QString(questionName).remove(refused));
    // A name made up only of refused characters, blanks or apostrophes is empty by now; question 5
    // then becomes "Question 5".
    if (name.isEmpty())
        name = QStringLiteral("Question %1").arg(questionIndex);
    // Tidied a second time because the cut can leave a blank or an apostrophe at the new end.
    name = tidy(cut(name, sheetNameLength));
    static const QString summaryKey = summarySheet.toCaseFolded();
    auto isTaken = [&taken](const QString &candidate) {
        // Case-folded, so "Quiz" and "QUIZ" count as the same name.
        const QString key = candidate.toCaseFolded();
        return key == summaryKey || taken.taken.contains(key);
    };
    // Names are never given back, so the numbers below a name's counter are
    // still taken: starting there gives what counting from 2 would.
    const QString nameKey = name.toCaseFolded();
    QString candidate = name;
    int n = taken.nextNumber.value(nameKey, 2);
    if (isTaken(candidate)) {
        // The second "Quiz" becomes "Quiz (2)" and stores 3 for the next one. Each number is still
        // tested, since a question may itself be called "Quiz (3)".
        for (;; ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            // The name is cut to make room for the suffix: " (2)" takes 4 units and leaves 27 of
            // 31.
            candidate = tidy(cut(name, sheetNameLength - suffix.size())) + suffix;
            if (!isTaken(candidate))
                break;
        }
        taken.nextNumber.insert(nameKey, n + 1);
    }
    taken.taken.insert(candidate.toCaseFolded());
    return candidate;
}

// Appends "base|index" to files for each report written. Returns -1 only when the run was stopped;
// a session that is unknown or whose file fails is left out and the result is still 0. Files
// written before a stop stay, with their entries in the list.
int DLSessionSummary::generateSessionSummaryXMLsForCourse(QStringList *files, const QString &xmlFolder,
                                                          const QString &courseName,
                                                          const QList<int> &sessions,
                                                          const QString &studentAttributes,
                                                          Progress *progress, int progressWeight)
{
    BXDEBUG << QStringLiteral("generateSessionSummaryXMLsForCourse(%1, %2) started...")
                   .arg(courseName)
                   .arg(sessions.size());
    // Must precede sumCourseTotals, which uses lectures without a null test.
    lectures = ReportData::courseLectures(gradebook, ownLectures);
    copyRegistrations();
    // The course's sums are the same for every file of the run: once, not
    // once per student row and file.
    sumCourseTotals();
    // Drops the sums on every way out, the stops included. Left behind, they would make a later
    // report believe they were still current.
    struct Forget
    {
        DLSessionSummary *builder;
        ~Forget() { builder->forgetCourseTotals(); }
    } forget{this};
    // Taken once, so the file names of one run carry the same date even if it passes midnight.
    const QDate today = ReportData::now(clock).date();
    QStringList bases;
    bool first = true;
    for (const int index : sessions) {
        if (isStopped(progress)) {
            BXDEBUG << "generateSessionSummaryXMLsForCourse() - generating session report has been canceled";
            return -1;
        }
        // Counted before the session is looked up, so a skipped index still moves the progress on.
        advance(progress, 1);
        clsSession *session = sessionAt(index);
        if (!session)
            continue;
        // A second report of one session name in the run gets a suffix of
        // its own instead of replacing the first.
        const QString sessionName = session->getSessionName();
        QString base = baseName(sessionName, today);
        // bases holds only the names of files that were written, so the name of a failed report is
        // free again. The second report of a name ends in "_2" after the date.
        for (int n = 2; bases.contains(base); ++n)
            base = baseName(sessionName, today, QStringLiteral("_%1").arg(n));
        // Makes gatherAllStudentData use getUniqueUnRegisteredList for the first session found and
        // getUnregisteredList for those after it.
        const bool reuse = !first;
        first = false;
        if (generateSessionSummaryReport(xmlFolder + base + QStringLiteral(".xml"), courseName, index,
                                         studentAttributes, progress, progressWeight, reuse) == 0) {
            bases << base;
            files->append(base + QLatin1Char('|') + QString::number(index));
        } else if (isStopped(progress)) {
            // Other failures do not end the run; the next session is tried.
            return -1;
        }
    }
    BXDEBUG << QStringLiteral("generateSessionSummaryXMLsForCourse(%1, %2) done")
                   .arg(courseName)
                   .arg(sessions.size());
    return 0;
}

// Returns 0 when the file was committed and -1 otherwise. A failure to open or commit is shown in
// a message box; a stop and an unknown session are not.
int DLSessionSummary::generateSessionSummaryReport(const QString &filePath, const QString &courseName,
                                                   int sessionIndex, const QString &studentAttributes,
                                                   Progress *progress, int progressWeight,
                                                   bool reuseUnregistered)
{
    const QString title = QStringLiteral("generateSessionSummaryReport(%1, %2) creating xml fle ")
                              .arg(sessionIndex)
                              .arg(reuseUnregistered ? 1 : 0);
    BXDEBUG << title + QStringLiteral("started...");
    // Loads the lectures for a call outside a course run; within one they are already there.
    if (!lectures)
        lectures = ReportData::courseLectures(gradebook, ownLectures);
    clsSession *session = sessionAt(sessionIndex);
    QSaveFile file(filePath);
    ReportData::WriteError error;
    // Captures error by reference, so one lambda serves both the opening and the commit and
    // reports whichever filled it last.
    auto refuse = [&] {
        QMessageBox::warning(nullptr, QString(),
                             QStringLiteral("%1, Generate Session Summary Report = %2, %3\n")
                                 .arg(filePath, error.text)
                                 .arg(error.code));
        return -1;
    };
    // Opened before the data is gathered, so a target that cannot be written is refused without
    // that work.
    if (!ReportData::openDataFile(file, &error))
        return refuse();
    auto canceled = [] {
        BXDEBUG << "generateSessionSummaryReport() - generating session report has been canceled";
        return -1;
    };
    if (isStopped(progress) || !session)
        return isStopped(progress) ? canceled() : -1;

    // The writer fills this array through the buffer, and the file receives it in one piece at the
    // commit. Each cancelled return before that leaves the text unwritten.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ROOT"));
    w.writeAttribute(QStringLiteral("SSR"), QStringLiteral("makeThistheRootTag"));
    w.writeStartElement(QStringLiteral("SESSION"));

    // Sets questionCount, deletedQuestionCount and rosterEntries for the attributes below, and the
    // lists that writeQuestions and foreachS read.
    gatherAllStudentData(sessionIndex, reuseUnregistered);
    double averagePerformance = 0;
    double averageParticipation = 0;
    // Returns the average total and hands back the two parts through the pointers;
    // getAveragePercentages below works the same way.
    const double averageTotal = session->getAverageScores(&averagePerformance, &averageParticipation);
    double performancePercent = 0;
    double participationPercent = 0;
    const double totalPercent = session->getAveragePercentages(&performancePercent, &participationPercent);
    using namespace ReportData;
    const QString possible = twoDecimals(session->getTotalPointsPossible());
    // A list of pairs, so the attributes come out in this order. ap is the total percentage as a
    // fraction: 85 gives 0.85.
    const QList<QPair<QString, QString>> attributes = {
        {QStringLiteral("Partic"), twoDecimals(session->getStudentPartPoints(QString()))},
        {QStringLiteral("sppp"), possible},
        {QStringLiteral("pp"), possible},
        {QStringLiteral("ap"), twoDecimals(totalPercent / 100)},
        {QStringLiteral("avg"), twoDecimals(averageTotal)},
        {QStringLiteral("qcnt"), QString::number(questionCount)},
        {QStringLiteral("qdcnt"), QString::number(deletedQuestionCount)},
        {QStringLiteral("cCount"), QString::number(rosterEntries.size())},
        {QStringLiteral("sCount"), QString::number(session->getNumberOfStudents())},
        {QStringLiteral("perf"), plainTwoDecimals(session->getPerformancePointsPossible())},
        {QStringLiteral("part"), twoDecimals(session->getParticipationPoints())},
        {QStringLiteral("avgPart"), twoDecimals(averageParticipation)},
        {QStringLiteral("avgPerf"), twoDecimals(averagePerformance)},
        {QStringLiteral("avgTotal"), twoDecimals(averageTotal)},
        {QStringLiteral("avgPartPercentage"), wholePercent(participationPercent)},
        {QStringLiteral("avgPerfPercentage"), wholePercent(performancePercent)},
        {QStringLiteral("avgTotalPercentage"), wholePercent(totalPercent)}};
    // Has to happen before TITLE is started, as the writer takes attributes only directly after
    // the start of their element.
    for (const auto &attribute : attributes)
        w.writeAttribute(attribute.first, attribute.second);

    w.writeStartElement(QStringLiteral("TITLE"));
    w.writeAttribute(QStringLiteral("NAME"), session->getSessionName());
    w.writeTextElement(QStringLiteral("SESSION"), courseName);
    w.writeTextElement(QStringLiteral("sdate"),
                       QStringLiteral("Generated: ") +
                           now(clock).toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
    // Also sets anyStudentColumn, which decides below whether student rows are written.
    writeHeaderColumns(&w, studentAttributes);
    w.writeTextElement(QStringLiteral("DATE"),
                       session->getSessionDateShort() + QLatin1Char(' ') +
                           timeOfDay(session->getStartTime(), QStringLiteral("hh:mm AP")));
    w.writeTextElement(QStringLiteral("SESSIONID"), QStringLiteral("sessionIndex-%1").arg(sessionIndex));
    w.writeEndElement(); // TITLE
    if (isStopped(progress))
        return canceled();
    writeQuestions(&w, sessionIndex);
    if (isStopped(progress))
        return canceled();
    w.writeStartElement(QStringLiteral("STUDENTS"));
    double scratch = 0;
    // With no student column chosen, STUDENTS stays empty and foreachS is not called, so
    // progressWeight is not used up either. foreachS returns false only for a stop.
    if (anyStudentColumn && !foreachS(&w, sessionIndex, studentAttributes, progress, progressWeight,
                                      averageParticipation, averagePerformance, scratch))
        return canceled();
    w.writeEndElement(); // STUDENTS
    // Also closes SESSION and ROOT, which are still open here.
    w.writeEndDocument();
    if (!commitDataFile(file, bytes, &error))
        return refuse();
    BXDEBUG << title + QStringLiteral("done");
    return 0;
}

// Collects the session's rows as "key|#remote" in studentRows and the answers under the same pair
// in studentAnswers. The key is the student's lower-case ID, or the "#" remote itself if nobody
// registered it; foreachS tells the two apart by that "#".
void DLSessionSummary::gatherAllStudentData(int sessionIndex, bool reuseUnregistered)
{
    BXDEBUG << QStringLiteral("gatherAllStudentData(%1, %2) started...")
                   .arg(sessionIndex)
                   .arg(reuseUnregistered ? 1 : 0);
    if (!lectures)
        lectures = ReportData::courseLectures(gradebook, ownLectures);
    clsSession *session = sessionAt(sessionIndex);
    // Cleared before the session is tested, so an unknown session leaves no rows of the one
    // before.
    studentRows.clear();
    studentAnswers.clear();
    questionCount = 0;
    deletedQuestionCount = 0;
    if (!session)
        return;
    const QMap<QString, QMap<int, ClickerAnswer>> answers = session->clickerAnswers;
    const QMap<QString, QStringList> registered = gradebook->getStudentRemoteIDs();
    rosterEntries = gradebook->getRosterEntries();
    answerCounts = session->answeredCounts;
    deletedQuestions = session->deletedQuestions;
    loanedRemotesByStudent = gradebook->getStudentLoanedRemoteIDs();
    unregisteredRemotes =
        reuseUnregistered ? gradebook->getUnregisteredList() : gradebook->getUniqueUnRegisteredList();
    const QHash<QString, QString> loans = session->getLoanedClickers();
    // A remote lent for this session gets its row under the borrower, so it must not appear a
    // second time as unregistered. The loans are keyed with "#", this list without.
    for (auto it = loans.cbegin(); it != loans.cend(); ++it)
        unregisteredRemotes.removeOne(bareId(it.key()));
    // Counts all questions, deleted ones included: 10 questions of which 2 are deleted give 10
    // here and 2 below.
    questionCount = deletedQuestions.size();
    deletedQuestionCount = int(std::count(deletedQuestions.cbegin(), deletedQuestions.cend(), true));

    // Used for a remote that is absent from the session's answers, so that its row still has an
    // entry for each question not deleted.
    QMap<int, ClickerAnswer> unanswered;
    for (auto it = deletedQuestions.cbegin(); it != deletedQuestions.cend(); ++it)
        if (!it.value())
            unanswered.insert(it.key(), ClickerAnswer{});
    auto addRow = [&](const QString &rowKey, const QString &id) {
        const QString row = rowKey + QLatin1Char('|') + id;
        // The same remote can be reached twice, for instance through a registration and a loan; it
        // keeps one row, and the answers are stored again under the same pair.
        if (!studentRows.contains(row))
            studentRows << row;
        studentAnswers[{rowKey, id}] = answers.value(id, unanswered);
    };

    int loansSeen = 0;
    for (const LMSEntry &entry : qAsConst(rosterEntries)) {
        const QString id = entry.studentId.trimmed();
        const QString key = id.toLower();
        // The lower-case key is tried first, then the ID as the roster spells it.
        QStringList remotes = registered.contains(key) ? registered.value(key) : registered.value(id);
        const QStringList loaned = loanedRemotesByStudent.contains(id) ? loanedRemotesByStudent.value(id)
                                                                       : loanedRemotesByStudent.value(key);
        for (const QString &remote : loaned) {
            ++loansSeen;
            // Takes only borrowed remotes that nobody registered and that are lent in this
            // session. A registered one is reached through its owner and moved to the borrower
            // below; taking it here too would be double work.
            if (!remoteToStudent.contains(remote) && loans.contains(QLatin1Char('#') + bareId(remote)))
                remotes << remote;
        }
        for (const QString &remote : qAsConst(remotes)) {
            const QString hashed = QLatin1Char('#') + bareId(remote);
            QString rowKey = key;
            const auto loan = loans.constFind(hashed);
            // If a1's registered remote is lent to b2, the row is filed under b2 although the loop
            // is at a1. A loan to the owner changes nothing.
            if (loan != loans.cend() && loan.value().trimmed().toLower() != key)
                rowKey = loan.value().trimmed().toLower();
            addRow(rowKey, hashed);
        }
    }
    for (const QString &remote : qAsConst(unregisteredRemotes)) {
        const QString hashed = QLatin1Char('#') + bareId(remote);
        // The remote is its own key, which marks the row as having no student.
        addRow(hashed, hashed);
    }
    // Counts only: the remotes and students are not the log's business.
    BXDEBUG << QStringLiteral("gatherAllStudentData(%1, %2) done: %3 rows, %4 loaned remotes examined")
                   .arg(sessionIndex)
                   .arg(reuseUnregistered ? 1 : 0)
                   .arg(studentRows.size())
                   .arg(loansSeen);
}

// Writes a col element for each attribute found in the selector, whatever its case: "@name,
// @RemoteId, " gives Name and Clicker ID. anyStudentColumn is reset first, so it speaks for this
// file alone.
void DLSessionSummary::writeHeaderColumns(QXmlStreamWriter *w, const QString &studentAttributes)
{
    anyStudentColumn = false;
    w->writeStartElement(QStringLiteral("Hdr"));
    const QPair<QString, QString> columns[] = {{QStringLiteral("Name"), QStringLiteral("@name")},
                                               {QStringLiteral("Student ID"), QStringLiteral("@StudentId")},
                                               {QStringLiteral("Clicker ID"), QStringLiteral("@RemoteId")}};
    for (const auto &column : columns) {
        if (!studentAttributes.contains(column.second, Qt::CaseInsensitive))
            continue;
        w->writeEmptyElement(QStringLiteral("col"));
        w->writeAttribute(QStringLiteral("n"), column.first);
        w->writeAttribute(QStringLiteral("attrib"), column.second);
        anyStudentColumn = true;
    }
    w->writeEndElement();
}

// Adds up each remote's points over all sessions and formats the course's figures, both of which
// are the same for every student row. Needs lectures to be loaded.
void DLSessionSummary::sumCourseTotals()
{
    using namespace ReportData;
    courseTotals.clear();
    // One pass, session by session as clsLectures sums them, so the sums are
    // the same to the last bit.
    for (const clsSession *session : qAsConst(lectures->sessions)) {
        for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it) {
            // The first access creates the remote's entry, so a remote with scores in only some
            // sessions is summed over those.
            CourseTotals &sums = courseTotals[it.key()];
            sums.total += it.value().value(QStringLiteral("totalScore"));
            sums.participation += it.value().value(QStringLiteral("PartPoints"));
            sums.performance += it.value().value(QStringLiteral("PerfPoints"));
        }
    }
    // foreachS divides this list by position, the first three entries and the rest, so adding or
    // moving an entry there shifts what it writes.
    courseAttributes = {
        {QStringLiteral("PossiblePointsTotal"), twoDecimals(lectures->getPossiblePoints())},
        {QStringLiteral("StudentPointsPerformance"), twoDecimals(lectures->getPossiblePerfPoints())},
        {QStringLiteral("partipationtotal"), twoDecimals(lectures->getPossiblePartPoints())},
        {QStringLiteral("StudentPointsPerformancePercentage"), twoDecimals(lectures->getPerfPercentage())},
        {QStringLiteral("StudentPointsParticipation"), twoDecimals(lectures->getPartPercentage())},
        {QStringLiteral("ClassAveragePointsTotal"), twoDecimals(lectures->getAveragePercentage())},
        {QStringLiteral("ClassAveragePointsTotalPercentage"), twoDecimals(lectures->getAverageTotalPoints())},
        {QStringLiteral("ClassAveragePointsPerformance"), twoDecimals(lectures->getAveragePerfPoints())},
        {QStringLiteral("ClassAveragePerformancePercentage"), twoDecimals(lectures->getAveragePartPoints())}};
    // Tells foreachS that the sums belong to a course run: it then neither sums again nor drops
    // them.
    courseTotalsSummed = true;
}

// The flag is lowered together with the data, so the next foreachS outside a course run sums
// afresh.
void DLSessionSummary::forgetCourseTotals()
{
    courseTotalsSummed = false;
    courseTotals.clear();
    courseAttributes.clear();
}

// A remote without scores in the course gets a default CourseTotals.
DLSessionSummary::CourseTotals DLSessionSummary::courseTotalsOf(const QString &remote) const
{
    return courseTotals.value(remote);
}

// Counts registered remotes, not students, so someone with two silent remotes counts twice. With
// 30 registered, 4 absent from the session and 3 whose answer is "(NR)", the result is 7.
int DLSessionSummary::silentRegistrations(const clsSession *session, int questionIndex) const
{
    // Answers of unregistered remotes say nothing of who registered was silent.
    int silent = 0;
    for (auto it = remoteToStudent.cbegin(); it != remoteToStudent.cend(); ++it) {
        const auto answers = session->clickerAnswers.constFind(QLatin1Char('#') + bareId(it.key()));
        if (answers == session->clickerAnswers.cend()) {
            ++silent;
            continue;
        }
        const auto answer = answers->constFind(questionIndex);
        // No record, an empty answer and the "(NR)" text all count as silence.
        if (answer == answers->cend() || answer->answer.isEmpty() || answer->answer == noResponse)
            ++silent;
    }
    return silent;
}

// Writes a question element for each question not deleted. deletedQuestions and answerCounts come
// from gatherAllStudentData, which must have run for this same session.
void DLSessionSummary::writeQuestions(QXmlStreamWriter *w, int sessionIndex)
{
    using namespace ReportData;
    clsSession *session = sessionAt(sessionIndex);
    w->writeStartElement(QStringLiteral("QUESTIONS"));
    QList<int> indexes = session->questionInfo.keys();
    // Puts the elements in question order, which also fixes which of two questions of one name
    // gets the numbered sheet.
    std::sort(indexes.begin(), indexes.end());
    // Lives for one call, so sheet names are unique within a file and start anew in the next.
    SheetNames sheets;
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const int index : qAsConst(indexes)) {
        if (deletedQuestions.value(index))
            continue;
        const QHash<QString, QStringList> &info = session->questionInfo[index];
        const QString pointsText = first(info, QStringLiteral("PointsPossible"));
        // Text that is no number gives 0, and the percentages below then become 0 instead of
        // dividing by it.
        const double possible = us.toDouble(pointsText);
        const int answered = answerCounts.value(index, 0);
        // The average is over the answers given, not over the class: 12 points from 8 answers make
        // 1.5, which is 75 percent of 2 possible points.
        const double averagePoints = answered > 0 ? session->questionPerfPoints.value(index) / answered : 0;
        const double average = first(info, QStringLiteral("Average")).toDouble();
        const float percentage = possible > 0 ? float(averagePoints / possible * 100) : 0.0f;
        const QString desktopImage = first(info, QStringLiteral("desktopImage"));
        const QString chartImage = first(info, QStringLiteral("chartImage"));
        const QString name = first(info, QStringLiteral("Name"));
        w->writeEmptyElement(QStringLiteral("question"));
        // Several correct answers are stored with bars between them and shown with commas, "A|C"
        // as "A,C". The id "q3" is the one the students' q elements use for question 3.
        const QList<QPair<QString, QString>> attributes = {
            {QStringLiteral("possiblePoints"), pointsText},
            {QStringLiteral("pp"), pointsText},
            {QStringLiteral("file"), existingFileName(desktopImage)},
            {QStringLiteral("CorrectAnswer"),
             first(info, QStringLiteral("CorrectAnswer")).replace(QLatin1Char('|'), QLatin1Char(','))},
            {QStringLiteral("NoResponses"), info.contains(QStringLiteral("Not Responded"))
                                                ? first(info, QStringLiteral("Not Responded"))
                                                : QStringLiteral("0")},
            {QStringLiteral("IncorrectResponses"), first(info, QStringLiteral("InCorrectResponseCount"))},
            {QStringLiteral("Responses"), first(info, QStringLiteral("ResponseCount"))},
            {QStringLiteral("CorrectResponses"), first(info, QStringLiteral("CorrectResponseCount"))},
            {QStringLiteral("AveragePoints"), twoDecimals(averagePoints)},
            {QStringLiteral("tresp"), QString::number(answered)},
            {QStringLiteral("mresp"), QString::number(silentRegistrations(session, index))},
            {QStringLiteral("AveragePercent"), twoDecimals(possible > 0 ? average / possible / 100 : 0)},
            {QStringLiteral("AveragePercentage"),
             possible > 0 ? wholePercent(double(std::round(percentage))) : QStringLiteral("0%")},
            {QStringLiteral("id"), QStringLiteral("q%1").arg(index)},
            {QStringLiteral("desktopImage"), desktopImage},
            {QStringLiteral("name"), name},
            {QStringLiteral("strtTime"),
             timeOfDay(first(info, QStringLiteral("StartTime")), QStringLiteral("hh:mm:ss AP"))},
            {QStringLiteral("stopTime"),
             timeOfDay(first(info, QStringLiteral("StopTime")), QStringLiteral("hh:mm:ss AP"))},
            {QStringLiteral("cFile"), existingFileName(chartImage)},
            {QStringLiteral("chartImage"), chartImage},
            {QStringLiteral("qType"),
             CourseGradebook::getQuestionTypeText(first(info, QStringLiteral("Type")))},
            {QStringLiteral("sheet"), sheetName(name, index, sheets)}};
        for (const auto &attribute : attributes)
            w->writeAttribute(attribute.first, attribute.second);
    }
    w->writeEndElement();
}

// Writes a student element for each row gathered and returns false only when stopped. The three
// unnamed references are not used.
bool DLSessionSummary::foreachS(QXmlStreamWriter *w, int sessionIndex, const QString &studentAttributes,
                                Progress *progress, int progressWeight, double &, double &, double &)
{
    using namespace ReportData;
    BXDEBUG << "foreachS():" << studentAttributes;
    clsSession *session = sessionAt(sessionIndex);
    const double possible = lectures->getPossiblePoints();
    // clsLectures::getStudentPercentage of a total.
    auto studentPercentage = [possible](double total) {
        // Zero for a course without possible points, and also for a total that is zero or
        // negative.
        return total > 0 && possible > 0 ? total / possible * 100 : 0;
    };
    const QString appText = CourseGradebook::appLabelText();
    const QString unknownText = CourseGradebook::unknownUserText();
    const bool withName = studentAttributes.contains(QStringLiteral("@name"), Qt::CaseInsensitive);
    // True only if the remote ID is the whole selector, as in "@RemoteId, " once trimmed; one more
    // attribute makes it false.
    const bool remoteOnly =
        studentAttributes.trimmed().compare(QStringLiteral("@RemoteId,"), Qt::CaseInsensitive) == 0;
    // Outside a course run the sums serve this file only.
    struct Forget
    {
        DLSessionSummary *builder;
        ~Forget()
        {
            if (builder)
                builder->forgetCourseTotals();
        }
    } forget{courseTotalsSummed ? nullptr : this};
    // Comes after the guard on purpose. The guard reads courseTotalsSummed when it is made, and
    // this call sets it; the other way round the sums would outlive the file.
    if (!courseTotalsSummed)
        sumCourseTotals();
    // PossiblePointsTotal, StudentPointsPerformance, partipationtotal, then
    // the class averages.
    const QList<QPair<QString, QString>> course = courseAttributes.mid(0, 3);
    const QList<QPair<QString, QString>> classAverages = courseAttributes.mid(3);

    // From the lower-case ID used for matching to the roster's own spelling used for display.
    QHash<QString, QString> rosterIds;
    for (const LMSEntry &entry : qAsConst(rosterEntries))
        rosterIds.insert(entry.studentId.trimmed().toLower(), entry.studentId.trimmed());

    QElapsedTimer shown;
    const bool wasHidden = progress && !progress->isVisible();
    // The clock runs only if the window was hidden at the start; one already visible is left
    // alone.
    if (wasHidden)
        shown.start();
    int counter = 0;
    int steps = 0;
    for (int idx = 0; idx < studentRows.size(); ++idx) {
        if (wasHidden && shown.isValid() && shown.elapsed() > showAfterMs) {
            // Invalidated so that timerTimeOut is called once and not again for each later row.
            shown.invalidate();
            progress->timerTimeOut();
        }
        // Reached before the rows with idx 10, 20 and so on, so 25 rows make 2 steps. The stop
        // flag is read only here, so up to ten more rows may be handled after a stop.
        if (counter == rowsPerStep) {
            counter = 0;
            advance(progress, 1);
            ++steps;
            if (isStopped(progress))
                return false;
        }
        ++counter;
        const QString row = studentRows.at(idx);
        const int bar = row.indexOf(QLatin1Char('|'));
        const QString key = row.left(bar).trimmed();
        const QString remote = row.mid(bar + 1).trimmed();

        const QString bare = bareId(remote);
        const QString hashed = QLatin1Char('#') + bare;
        // The remote is the starting value for each field, and the steps below replace what is
        // known better. Their order matters: card, roster spelling, app label, then the limits set
        // by the selector.
        QString sid = remote;
        QString firstName = remote;
        QString lastName = remote;
        QString rid = remote;
        QString display = lastName + QStringLiteral(", ") + firstName;
        bool known = false;
        // Either the remote is registered or the key is a student ID, as with a borrowed remote
        // nobody registered.
        if (remoteToStudent.contains(bare) || !key.startsWith(QLatin1Char('#'))) {
            known = true;
            sid = key;
        }
        // Found by the lower-case ID, so this has to come before sid takes the roster's spelling.
        const auto card = studentCards.constFind(sid.trimmed());
        if (card != studentCards.cend()) {
            firstName = card->getName();
            lastName = card->getSurname();
            display = lastName.trimmed() + QStringLiteral(", ") + firstName.trimmed();
        }
        // Matched in lower case; shown as the roster spells it.
        if (known) {
            const auto spelled = rosterIds.constFind(sid.trimmed().toLower());
            if (spelled != rosterIds.cend())
                sid = spelled.value();
        }
        // An app user's long ID is replaced by the label. The student ID is replaced too if no
        // student is known, since sid still holds the same long ID.
        if (bare.size() > remoteIdLength) {
            rid = appText;
            if (!known)
                sid = appText;
            // The first name still equals the remote only if no card was found.
            if (firstName.trimmed().compare(hashed, Qt::CaseInsensitive) == 0)
                display = unknownText;
        }
        // Without "@name" the name attribute shows the student ID, unless it already holds the
        // unknown-user text.
        if (!withName && !display.contains(unknownText))
            display = sid;
        // With only remotes asked for, the student ID and the name give way to the remote as well,
        // so neither appears in the file. The unknown-user text is kept.
        if (remoteOnly) {
            if (!sid.contains(unknownText, Qt::CaseInsensitive))
                sid = rid;
            if (!display.contains(unknownText, Qt::CaseInsensitive))
                display = rid;
        }

        double answerPoints = 0;
        QMap<int, AnswerEntry> entries;
        // key and remote must be the pair gatherAllStudentData stored; another spelling would find
        // no answers.
        collectStudentAnswers(key, remote, sessionIndex, answerPoints, entries);
        // The row's points as the gradebook counts them: the answers' sum
        // may pass the session's cap.
        const SessionPoints points = SessionPoints::ofRemote(session, remote);
        const double performance = points.performance;
        const double participation = points.participation;
        const CourseTotals overCourse = courseTotalsOf(remote);
        const QString studentPerformance = twoDecimals(overCourse.performance);
        w->writeStartElement(QStringLiteral("student"));
        QList<QPair<QString, QString>> attributes = {
            {QStringLiteral("idx"), QString::number(idx)},
            {QStringLiteral("n"), QStringLiteral("look up name")},
            {QStringLiteral("rid"), QString()},
            {QStringLiteral("sid"), sid},
            {QStringLiteral("StudentId"), sid},
            {QStringLiteral("name"), display},
            {QStringLiteral("RemoteId"), rid},
            {QStringLiteral("Total"), twoDecimals(points.total)},
            {QStringLiteral("Perform"), twoDecimals(performance)},
            {QStringLiteral("Partic"), twoDecimals(participation)},
            {QStringLiteral("scorepercent"), QStringLiteral("999.99")},
            {QStringLiteral("studentperf"), studentPerformance},
            {QStringLiteral("studentperfpercent"), twoDecimals(studentPercentage(overCourse.total))},
            course.at(0),
            {QStringLiteral("PossiblePointsPerformance"), studentPerformance},
            {QStringLiteral("PossiblePointsParticipation"), twoDecimals(overCourse.participation)},
            course.at(1),
            course.at(2),
            {QStringLiteral("StudentPointsTotalPercentage"), twoDecimals(overCourse.total)}};
        // The class averages follow the row's own attributes, the same values in each student
        // element.
        attributes += classAverages;
        for (const auto &attribute : qAsConst(attributes))
            w->writeAttribute(attribute.first, attribute.second);
        writeStudentAnswers(w, entries);
        w->writeEndElement(); // student
    }
    // Uses up the rest of the weight, so the bar ends in the same place however few rows there
    // were: with a weight of 5 and 2 steps made, 3 are added.
    if (progressWeight > steps)
        advance(progress, progressWeight - steps);
    return true;
}

// Turns the stored answers of one row into entries ready to write and adds their points to
// performance, which the caller must have set to a start value. Deleted questions are left out.
void DLSessionSummary::collectStudentAnswers(const QString &studentKey, const QString &remote, int,
                                             double &performance, QMap<int, AnswerEntry> &entries)
{
    const QMap<int, ClickerAnswer> answers = studentAnswers.value({studentKey, remote});
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (deletedQuestions.value(it.key()))
            continue;
        const ClickerAnswer &record = it.value();
        AnswerEntry entry;
        // Negative points mean that there is no score; zero is a score and is written as one.
        if (record.points >= 0) {
            entry.score = ReportData::twoDecimals(record.points);
            // Rounded one by one, so the sum follows the scores as rounded: three times 0.333 adds
            // 0.99, not 1.00.
            performance += std::round(record.points * 100) / 100;
        } else {
            entry.score = noResponse;
        }
        entry.vote = record.answer.isEmpty() || record.answer == noResponse ? noResponse : record.answer;
        entry.response = entry.vote;
        const QString correct = record.correctAnswer.trimmed();
        // Without a correct answer there is nothing to compare with, and icr is "-1".
        if (correct.isEmpty()) {
            entry.icr = QStringLiteral("-1");
        } else {
            // The answer must equal one whole item of the list, whatever its case: with "A|C", "c"
            // gives "1" and "B" gives "0". If there is a formatted answer, it is compared in place
            // of the raw one.
            const QStringList list = correct.split(QLatin1Char('|'));
            const QString numeric = record.formattedAnswer.trimmed();
            if (record.answer.trimmed() == noResponse)
                entry.icr = QStringLiteral("1");
            else if (!numeric.isEmpty())
                entry.icr =
                    list.contains(numeric, Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
            else
                entry.icr = list.contains(record.answer.trimmed(), Qt::CaseInsensitive) ? QStringLiteral("1")
                                                                                        : QStringLiteral("0");
        }
        // Comes after the score was set, so that a question without a vote shows "(NR)" even where
        // the record has points of zero or more.
        if (entry.vote.trimmed().toUpper() == noResponse)
            entry.score = noResponse;
        entry.id = QStringLiteral("q%1").arg(it.key());
        // The map is ordered by question number, which gives writeStudentAnswers its order.
        entries.insert(it.key(), entry);
    }
}

// Writes the qr element even if there are no entries. Each id matches the id of a question element
// from writeQuestions, which skips the same deleted questions.
void DLSessionSummary::writeStudentAnswers(QXmlStreamWriter *w, const QMap<int, AnswerEntry> &entries)
{
    w->writeStartElement(QStringLiteral("qr"));
    for (const AnswerEntry &entry : entries) {
        w->writeEmptyElement(QStringLiteral("q"));
        w->writeAttribute(QStringLiteral("id"), entry.id);
        w->writeAttribute(QStringLiteral("score"), entry.score);
        w->writeAttribute(QStringLiteral("vote"), entry.vote);
        w->writeAttribute(QStringLiteral("Response"), entry.response);
        w->writeAttribute(QStringLiteral("icr"), entry.icr);
    }
    w->writeEndElement();
}

// Loads the lectures anew, so the counts follow the gradebook as it is now. The result is true in
// every case, and questions are counted by questionInfo without regard to deletion.
bool DLSessionSummary::countSessionsAndQuestions(int &sessionCount, int &questionTotal)
{
    lectures = ReportData::courseLectures(gradebook, ownLectures);
    sessionCount = lectures->sessions.size();
    questionTotal = 0;
    for (const clsSession *session : qAsConst(lectures->sessions))
        questionTotal += session->questionInfo.size();
    return true;
}
