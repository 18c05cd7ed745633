/*
 * Builds the student summary as XML: one summary document with an element per gradebook row, and a
 * detail document for each remote a row is linked to. The main method reads the chosen columns,
 * reloads the gradebook data into members, and builds the course-wide parts before it walks the
 * rows. For each row it stores the totals first and then calls the detail method, which reads them
 * back along with the session labels, the lectures and the column flags. Text that is the same for
 * every student of a session is worked out once and cached. The summary file is opened first and
 * committed last, after the details.
 */
#include "reports/datalayer/dlstudentsummary.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/sessionpoints.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSet>
#include <QStandardItemModel>

namespace {

// Stands in the v attribute of a question when the remote has no answers of its own in that
// session; the score beside it is then 0.
const QString noAnswers = QStringLiteral("(AB)");
// Offset between a position in scoreRows and the row number that keys rowStudentMap: the first
// score row, n = 0, is looked up as row 4.
constexpr int headerRows = 4;
// "#" and 31 characters or more: an app user's ID.
constexpr int appIdLength = 32;

// Legend given to dataDocument for the summary file. It is plain text with no tie to the code that
// sets the attributes, so an attribute renamed below has to be renamed here by hand.
const QStringList summaryComments = {
    QStringLiteral("Root : Xml data root node"),
    QStringLiteral("Course : Course node"),
    QStringLiteral("name : Course Name"),
    QStringLiteral("nStud : Total number of students in the course aka roster count"),
    QStringLiteral("Report : Report node name"),
    QStringLiteral("Title : Report Title"),
    QStringLiteral("genDt : Report generated date and time"),
    QStringLiteral("OverallTotals : Overall node name"),
    QStringLiteral("PP : Course Possible Points Node name"),
    QStringLiteral("total : Course Possible Points"),
    QStringLiteral("perf : Course Performance Points"),
    QStringLiteral("part : Course Participation Points"),
    QStringLiteral("CAP : Course Average Points"),
    QStringLiteral("Total : Course Average Total Points"),
    QStringLiteral("Perf : Course Average Performance total"),
    QStringLiteral("Part : Course Average Participation total"),
    QStringLiteral("CAPercent : Course Average Percentage node name"),
    QStringLiteral("Total : Course Average Percentage Total"),
    QStringLiteral("Perf : Course Average Performance Total"),
    QStringLiteral("Part : Course Average Participation Total"),
    QStringLiteral("Students : Student data group node name"),
    QStringLiteral("Student : Student data node name"),
    QStringLiteral("name : Student Name"),
    QStringLiteral("id : Student ID"),
    QStringLiteral("cid : Clicker ID"),
    QStringLiteral("percent : Student overall percentage"),
    QStringLiteral("total : Student total score for the course"),
    QStringLiteral("partic : Student participation total for the course"),
    QStringLiteral("perf : Student Performance total for the course"),
    QStringLiteral(
        "forCID : Clicker ID {user may choose to not export clicker id value, this is for debuging "
        "purpose only}"),
    QStringLiteral(
        "forSID : Student ID {user may choose to not export student id value, this is for debuging "
        "purpose only}"),
    QStringLiteral("Score : Student score"),
    QStringLiteral("Session : Session node name"),
    QStringLiteral(
        "idx : Session Index, this is the same index on which the session appears in the gradebook"),
    QStringLiteral("dtlFile : file name which contsins student voting and question details"),
    QStringLiteral("Avg : Session average points"),
    QStringLiteral("AvgPer : Session Average Percentage"),
    QStringLiteral("Sessions : Session Group Name"),
    QStringLiteral("PP : Session Points Possible")};

// Legend for the detail files, covering the points of the student and session and the Q elements
// that generateStudentDetail writes.
const QStringList detailComments = {
    QStringLiteral("sTotal : Student total score"),
    QStringLiteral("sPerf : Student total performance points"),
    QStringLiteral("sPart : Student total participation points"),
    QStringLiteral("ppTotal : Total points possible for session"),
    QStringLiteral("ppPerf : Total performance total for session"),
    QStringLiteral("ppPart : Total participation total for session"),
    QStringLiteral("avgTotal : Session Average"),
    QStringLiteral(
        "avgPerf : Session Performance Average(total number of performance points students received "
        "for the session divided by the total number of students)"),
    QStringLiteral("avgPart : Session Participation Average(total number of participation points students "
                   "received for the session divided by the total number of students)"),
    QStringLiteral("Q : Question information node name"),
    QStringLiteral("n : Question Name"),
    QStringLiteral("v : Final Vote recorded from the student"),
    QStringLiteral("c : Correct Answer for the question"),
    QStringLiteral("score : Student score for the question"),
    QStringLiteral("pp : Question Points Possible"),
    QStringLiteral(
        "cAvg : Question Class Average (total points earned by students for the question divide by "
        "total number of unique responses received for that session)")};

// Removes each '#' in the string, not just a leading one, and leaves spaces alone, so callers trim
// where it matters. The parameter is a copy; the caller's string stays as it was.
QString bareId(QString id)
{
    return id.remove(QLatin1Char('#'));
}

// Guards only against division by zero: 3 of 4 passes 75 on, and anything of 0 passes 0. A
// negative value keeps its sign.
QString percentOf(double value, double possible)
{
    return ReportData::wholePercent(possible != 0 ? value / possible * 100 : 0);
}

// Stricter than percentOf: a zero or negative value or maximum gives 0, so a student with negative
// points is shown at 0 percent, not below it.
QString percentOfPositive(double value, double possible)
{
    return ReportData::wholePercent(value > 0 && possible > 0 ? value / possible * 100 : 0);
}

// A session's points in the data file's form; the absent mark where the
// student has none.
QString sessionScore(const CourseGradebook::Points &points)
{
    // The present flag decides, not the total: a student who was there and earned nothing gets a
    // formatted zero, which stays distinct from the absent mark.
    return points.present ? ReportData::twoDecimals(points.total) : CourseGradebook::absentText;
}

// The element belongs to the document but has no place in its tree yet; the caller must append it
// or it is not written. A name given twice keeps the later value.
QDomElement element(QDomDocument &document, const QString &tag,
                    const QList<QPair<QString, QString>> &attributes = {})
{
    QDomElement e = document.createElement(tag);
    for (const auto &attribute : attributes)
        e.setAttribute(attribute.first, attribute.second);
    return e;
}

// The text goes in as a text node, so characters such as & and < are escaped when the document is
// written.
QDomElement textElement(QDomDocument &document, const QString &tag, const QString &text)
{
    QDomElement e = document.createElement(tag);
    e.appendChild(document.createTextNode(text));
    return e;
}

} // namespace

// Stem of the summary file, the detail folder and each detail file, and also the entry handed back
// in reportNames, so a change here alters all four.
const QString DLStudentSummary::reportName = QStringLiteral("Student_Summary_Report");

DLStudentSummary::DLStudentSummary(BallotixSettings *settings, BallotixVariables *,
                                   CourseGradebook *gradebook, QObject *parent)
    : QObject(parent), settings(settings), gradebook(gradebook)
{
}

DLStudentSummary::~DLStudentSummary() = default;

// Returns 0 once the summary is committed, and only then adds to reportNames. Returns -1 after a
// message box when the summary cannot be opened or committed, so it has to run on the GUI thread.
// Progress moves by progressWeight once per row, and not at all when the weight is 0 or progress
// is null.
int DLStudentSummary::generateStudentSummaryReport(QStringList *reportNames, const QString &reportsFolder,
                                                   const QString &courseName,
                                                   const QString &studentAttributes, Progress *progress,
                                                   int progressWeight)
{
    using namespace ReportData;
    // Reset first so that columns chosen in an earlier run do not carry over. Tokens match without
    // regard to case or surrounding spaces: "@Name, @remoteid" turns on the name and remote
    // columns, and an unknown token changes nothing.
    showName = showStudentId = showRemoteId = false;
    for (const QString &part : studentAttributes.split(QLatin1Char(','))) {
        const QString token = part.trimmed().toUpper();
        showName = showName || token == QStringLiteral("@NAME");
        showStudentId = showStudentId || token == QStringLiteral("@STUDENTID");
        showRemoteId = showRemoteId || token == QStringLiteral("@REMOTEID");
    }
    // Read once and used for both the folder stamp and the "Generated" line, so the two agree
    // however long the run takes.
    const QDateTime started = now(clock);
    const QString stamp = started.toString(QStringLiteral("_MMddyyyy_hhmmss"));
    const QDir folder(reportsFolder);
    const QString path = folder.filePath(reportName + QStringLiteral(".xml"));
    // QSaveFile collects the output aside and replaces the target only on commit, so an earlier
    // summary at this path survives a run that returns early.
    QSaveFile file(path);
    WriteError error;
    // Captures error by reference, so it reports whatever the latest failing call stored there. It
    // serves both the open and the commit.
    auto refuse = [&] {
        const QString text = QStringLiteral("%1, Generate Student Summary Report = %2, %3\n")
                                 .arg(path, error.text)
                                 .arg(error.code);
        BXDEBUG << text;
        QMessageBox::warning(nullptr, QString(), text);
        return -1;
    };
    // Opening comes before the detail folder is made, so a folder that cannot be written to is
    // reported before anything else is created.
    if (!openDataFile(file, &error))
        return refuse();
    // The stamp keeps the details of separate runs in separate folders, while the summary has the
    // same name each time. mkdir creates only the last level, so reportsFolder itself must already
    // exist.
    const QString detailFolder = folder.filePath(reportName + QStringLiteral("_detail") + stamp);
    QDir().mkdir(detailFolder);

    const QString course = courseName.trimmed();
    // Must be set before the first call of generateStudentDetail or sessionTexts, since both read
    // the sessions through this member.
    lectures = courseLectures(gradebook, ownLectures);
    rowStudentMap = gradebook->getRowStudentMap();
    rosterEntries = gradebook->getRosterEntries();
    unregisteredRemoteIds = gradebook->getUnregisteredRemoteIDs();
    unregisteredAppIds = gradebook->getUnregisteredAppIDs();
    studentRemoteIds = gradebook->getStudentRemoteIDs();
    usedRemotes = gradebook->getUsedRemoteIDs();
    sessionLabels.clear();
    studentTotals.clear();
    // sessionTexts rebuilds its cache only when the number of sessions differs. Without this
    // clearing, a second run with changed points but as many sessions would print the old texts.
    sessionTextCache.clear();
    sessionTextReady.clear();
    loanedRemotes.clear();

    summaryDocument = dataDocument(summaryComments);
    QDomDocument &doc = summaryDocument;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    // nStud counts roster entries alone. Unregistered remotes get Student elements further down
    // but are not part of this number.
    QDomElement courseElement = element(
        doc, QStringLiteral("Course"),
        {{QStringLiteral("name"), course}, {QStringLiteral("nStud"), QString::number(rosterEntries.size())}});
    QDomElement report = doc.createElement(QStringLiteral("Report"));
    report.appendChild(textElement(doc, QStringLiteral("Title"), QStringLiteral("Student Summary")));
    report.appendChild(
        textElement(doc, QStringLiteral("genDt"),
                    QStringLiteral("Generated: ") + started.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
    QDomElement header = doc.createElement(QStringLiteral("Hdr"));
    // The order of the columns is fixed here and does not follow studentAttributes:
    // "@REMOTEID,@NAME" still lists Name before Clicker ID.
    const struct
    {
        bool shown;
        const char *caption;
        const char *attribute;
    } columns[] = {{showName, "Name", "@name"},
                   {showStudentId, "Student ID", "@StudentId"},
                   {showRemoteId, "Clicker ID", "@RemoteId"}};
    for (const auto &column : columns)
        if (column.shown)
            header.appendChild(element(doc, QStringLiteral("col"),
                                       {{QStringLiteral("n"), QLatin1String(column.caption)},
                                        {QStringLiteral("attrib"), QLatin1String(column.attribute)}}));
    report.appendChild(header);

    const double possible = lectures->getPossiblePoints();
    const double possiblePerf = lectures->getPossiblePerfPoints();
    const double possiblePart = lectures->getPossiblePartPoints();
    const double averageTotal = lectures->getAverageTotalPoints();
    const double averagePerf = lectures->getAveragePerfPoints();
    const double averagePart = lectures->getAveragePartPoints();
    QDomElement totals = doc.createElement(QStringLiteral("OverallTotals"));
    auto triple = [&doc](const QString &tag, const QString &total, const QString &perf, const QString &part) {
        return element(doc, tag,
                       {{QStringLiteral("Total"), total},
                        {QStringLiteral("Perf"), perf},
                        {QStringLiteral("Part"), part}});
    };
    totals.appendChild(triple(QStringLiteral("PP"), twoDecimals(possible), twoDecimals(possiblePerf),
                              twoDecimals(possiblePart)));
    totals.appendChild(triple(QStringLiteral("CAP"), twoDecimals(averageTotal), twoDecimals(averagePerf),
                              twoDecimals(averagePart)));
    // Each average is divided by its own maximum, not by the overall one: an average performance
    // of 15 with 20 performance points possible gives 75, whatever the participation points are.
    totals.appendChild(triple(QStringLiteral("CAPercent"), percentOf(averageTotal, possible),
                              percentOf(averagePerf, possiblePerf), percentOf(averagePart, possiblePart)));

    QDomElement sessions = doc.createElement(QStringLiteral("Sessions"));
    for (int i = 0; i < lectures->sessions.size(); ++i) {
        clsSession *session = lectures->sessions.at(i);
        const QString label = QString(session->getSessionName() + QStringLiteral(" - ") +
                                      clsSession::formatDate(session->getSessionDate(), QLocale::ShortFormat))
                                  .trimmed();
        // The index i ties the parts together: it is the idx written here, the key of the label,
        // and the idx of the same session under each student. The detail files take their label
        // from this map too, so it must be filled before the rows are walked.
        sessionLabels.insert(i, label);
        // These only receive the split that the two average calls hand out; the file takes just
        // the returned values.
        double perf = 0;
        double part = 0;
        QDomElement s =
            element(doc, QStringLiteral("Session"),
                    {{QStringLiteral("idx"), QString::number(i)},
                     {QStringLiteral("AvgPer"), wholePercent(session->getAveragePercentages(&perf, &part))},
                     {QStringLiteral("Avg"), twoDecimals(session->getAverageScores(&perf, &part))},
                     {QStringLiteral("PP"), twoDecimals(session->getTotalPointsPossible())}});
        s.appendChild(doc.createTextNode(label));
        sessions.appendChild(s);
        // Borrowers as the gradebook matches them: "BBeta" is bbeta's loan.
        const QHash<QString, QString> loans = session->getLoanedClickers();
        // Turns each session's remote-to-borrower map round into borrower-to-remotes, gathered
        // over all sessions. The key is trimmed and in lower case, which is why the look-up below
        // also tries the lower-case key.
        for (auto it = loans.cbegin(); it != loans.cend(); ++it)
            loanedRemotes[it.value().trimmed().toLower()].append(it.key());
    }

    QDomElement students = doc.createElement(QStringLiteral("Students"));
    const QString unknownText = CourseGradebook::unknownUserText();
    const QString appText = CourseGradebook::appLabelText();
    const QList<CourseGradebook::ScoreRow> &scoreRows = gradebook->scoreRows();
    const bool unregisteredFirst = gradebook->unregisteredShownFirst();
    const int unregisteredRows =
        int(gradebook->getUnregisteredAppIDs().size() + gradebook->getUnregisteredRemoteIDs().size());
    for (int n = 0; n < scoreRows.size(); ++n) {
        // rowStudentMap is keyed by row number including the header rows, so the position in
        // scoreRows has to be shifted before it is used there.
        const int r = headerRows + n;
        const CourseGradebook::ScoreRow &row = scoreRows.at(n);
        const bool unregistered = row.kind != CourseGradebook::RowKind::Student;
        QString name;
        QString studentId;
        QString remoteText;
        QString key;
        QString remoteList;
        if (unregistered) {
            // Trimmed before the '#' is removed, because bareId keeps spaces.
            const QString t = bareId(row.remoteId.trimmed());
            // An app user is shown by the two general texts only, while key and remoteList below
            // still take the real ID, so the detail file finds the right answers.
            if (CourseGradebook::rowName(row) == unknownText) {
                name = unknownText;
                studentId = appText;
                remoteText = appText;
            } else {
                // Both places take the same ID, in the "last, first" form of a student's name:
                // 1A2B becomes "#1A2B, #1A2B".
                name = QStringLiteral("#%1, #%1").arg(t);
                studentId = remoteText = QLatin1Char('#') + t;
            }
            // An unregistered row has no student ID, so its remote serves as the key for its
            // totals and its used remotes, as well as for its single default detail file.
            key = remoteList = QLatin1Char('#') + t;
        } else {
            const StudentRowInfo info = rowStudentMap.value(r);
            key = info.studentId.trimmed();
            // The row's keys are in lower case for matching; what is shown
            // is the roster's own spelling.
            const LMSEntry entry =
                rosterEntries.value(r - headerRows - (unregisteredFirst ? unregisteredRows : 0));
            // The roster position is worked out by counting, so it is checked against the row's
            // own ID. With 3 unregistered rows on top, n = 3 gives r = 7 and roster entry 7 - 4 -
            // 3 = 0. If the IDs differ, the names and ID fall back to the row's own data, so one
            // student is never shown under another's name.
            const bool sameStudent = entry.studentId.trimmed().toLower() == key.toLower();
            if (showName)
                name = sameStudent
                           ? entry.lastName.trimmed() + QStringLiteral(", ") + entry.firstName.trimmed()
                           : info.lastName.trimmed() + QStringLiteral(", ") + info.firstName.trimmed();
            if (showStudentId)
                studentId = sameStudent ? entry.studentId.trimmed() : key.toLower();
            // Tries the key as spelled and then in lower case, since studentRemoteIds and
            // loanedRemotes need not spell it alike. A student in neither gives an empty list.
            auto lookUp = [&key](const QMap<QString, QStringList> &map) {
                return map.contains(key) ? map.value(key) : map.value(key.toLower());
            };
            QStringList shown;
            QStringList all;
            // Own remotes come first, then borrowed ones. Two lists are built: shown is for the
            // reader and hides app IDs behind the general text, all keeps the real IDs for forCID
            // and the detail files. The '#' counts towards the length, so 31 characters after it
            // make an app ID and 30 do not.
            for (const QString &entry : lookUp(studentRemoteIds) + lookUp(loanedRemotes)) {
                if (entry.trimmed().isEmpty())
                    continue;
                const QString x = QLatin1Char('#') + bareId(entry.trimmed());
                shown << (x.size() >= appIdLength ? appText : x);
                all << x;
            }
            if (showRemoteId)
                remoteText = shown.join(QStringLiteral(", "));
            remoteList = all.join(QStringLiteral(", "));
        }

        QDomElement student = doc.createElement(QStringLiteral("Student"));
        if (showName)
            student.setAttribute(QStringLiteral("name"), name);
        if (showStudentId)
            student.setAttribute(QStringLiteral("id"), studentId);
        if (showRemoteId)
            student.setAttribute(QStringLiteral("cid"), remoteText);
        // Written whichever columns were chosen, so a row can still be matched to its student and
        // remotes when those columns are hidden.
        student.setAttribute(QStringLiteral("forSID"), key);
        student.setAttribute(QStringLiteral("forCID"), remoteList);
        student.setAttribute(QStringLiteral("percent"), wholePercent(row.courseAverage));
        student.setAttribute(QStringLiteral("total"), twoDecimals(row.total));
        student.setAttribute(QStringLiteral("perf"), twoDecimals(row.performance));
        student.setAttribute(QStringLiteral("partic"), twoDecimals(row.participation));
        // Must come before generateStudentDetail is called for this row, which looks the totals up
        // by the same key. The values go in the order participation, performance, total.
        studentTotals.insert(key, Totals{row.participation, row.performance, row.total});

        // One element per course session, even where the student has no points, so the sessions
        // line up by idx across students. dtlFile stays empty at this level; the references go on
        // the Student element.
        QDomElement studentSessions = doc.createElement(QStringLiteral("Sessions"));
        for (int k = 0; k < lectures->sessions.size(); ++k) {
            QDomElement s = element(doc, QStringLiteral("Session"),
                                    {{QStringLiteral("Score"), sessionScore(row.sessions.value(k))},
                                     {QStringLiteral("dtlFile"), QString()},
                                     {QStringLiteral("idx"), QString::number(k)}});
            s.appendChild(doc.createTextNode(sessionLabels.value(k)));
            studentSessions.appendChild(s);
        }
        student.appendChild(studentSessions);
        if (progressWeight > 0 && progress)
            progress->incrementProgress(progressWeight);

        // When the gradebook lists the remotes this key has used, they replace the assigned ones
        // as the source of detail files. forCID was set above and keeps the assigned list.
        const auto used = usedRemotes.constFind(key);
        if (used != usedRemotes.cend()) {
            QStringList list;
            for (const QString &entry : used.value())
                if (!entry.trimmed().isEmpty())
                    list << QLatin1Char('#') + bareId(entry);
            remoteList = list.join(QStringLiteral(", "));
        }
        QStringList references;
        // Splitting an empty list still gives one empty part, which is skipped here, so a student
        // without remotes gets no detail file and an empty dtlFile. "#1A, #2B" gives two files,
        // their references joined by '|'.
        for (const QString &part : remoteList.split(QLatin1Char(','))) {
            if (bareId(part).trimmed().isEmpty())
                continue;
            // A QDomElement is a handle on shared data, so deep copies are passed: nothing a
            // detail file does to them can reach the report and totals that go into the summary at
            // the end.
            references << generateStudentDetail(key, part.trimmed(), name, report.cloneNode(true).toElement(),
                                                totals.cloneNode(true).toElement(), course, detailFolder);
        }
        student.setAttribute(QStringLiteral("dtlFile"), references.join(QLatin1Char('|')));
        students.appendChild(student);
    }

    courseElement.appendChild(report);
    courseElement.appendChild(totals);
    courseElement.appendChild(sessions);
    courseElement.appendChild(students);
    root.appendChild(courseElement);
    doc.appendChild(root);
    // Committed last, when each dtlFile reference is known. If this fails the earlier summary
    // stays in place, and the detail files of this run are already on disk.
    if (!commitDataFile(file, documentBytes(doc, 4), &error))
        return refuse();
    reportNames->append(reportName);
    return 0;
}

// Relies on the caller having set the column flags, lectures, sessionLabels and this student's
// totals. It returns the path of the detail file relative to the summary, for the dtlFile
// attribute.
QString DLStudentSummary::generateStudentDetail(const QString &studentKey, const QString &remote,
                                                const QString &name, const QDomElement &report,
                                                const QDomElement &totals, const QString &courseName,
                                                const QString &detailFolder)
{
    using namespace ReportData;
    const QString bare = bareId(remote.trimmed());
    // The sessions' answers are looked up with exactly one leading '#', so "1A" and "#1A" both
    // become "#1A".
    const QString remoteKey = QLatin1Char('#') + bare;
    const QString key = studentKey.trimmed();
    QDomDocument doc = dataDocument(detailComments);
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    QDomElement course = element(doc, QStringLiteral("Course"), {{QStringLiteral("name"), courseName}});
    // A node of another QDomDocument has to be imported before it is appended. The true asks for
    // the whole subtree.
    course.appendChild(doc.importNode(report, true));
    QDomElement ownTotals = doc.importNode(totals, true).toElement();
    const Totals t = studentTotals.value(key);
    // sScore and sPercent are added to the imported copy only, so they show up in this student's
    // file and not in the course totals of the summary.
    ownTotals.appendChild(element(doc, QStringLiteral("sScore"),
                                  {{QStringLiteral("Total"), twoDecimals(t.total)},
                                   {QStringLiteral("Perf"), twoDecimals(t.performance)},
                                   {QStringLiteral("Part"), twoDecimals(t.participation)}}));
    ownTotals.appendChild(element(
        doc, QStringLiteral("sPercent"),
        {{QStringLiteral("Total"), percentOfPositive(t.total, lectures->getPossiblePoints())},
         {QStringLiteral("Perf"), percentOfPositive(t.performance, lectures->getPossiblePerfPoints())},
         {QStringLiteral("Part"), percentOfPositive(t.participation, lectures->getPossiblePartPoints())}}));
    course.appendChild(ownTotals);

    QDomElement student = doc.createElement(QStringLiteral("Student"));
    if (showName)
        student.setAttribute(QStringLiteral("name"), name);
    if (showStudentId)
        student.setAttribute(QStringLiteral("id"), key);
    if (showRemoteId)
        student.setAttribute(QStringLiteral("cid"), remoteKey);
    student.setAttribute(QStringLiteral("forSID"), key);
    student.setAttribute(QStringLiteral("forCID"), remoteKey);

    for (int i = 0; i < lectures->sessions.size(); ++i) {
        clsSession *session = lectures->sessions.at(i);
        // Shared by all detail files. The reference stays valid because the cache is resized only
        // when the number of sessions changes.
        const SessionTexts &texts = sessionTexts(i);
        const auto found = session->clickerAnswers.constFind(remoteKey);
        // Lent to someone else that day: the answers are the borrower's.
        const bool answered = found != session->clickerAnswers.cend() &&
                              !SessionPoints::isLentToAnother(session, remoteKey, key);
        QDomElement s =
            element(doc, QStringLiteral("Session"),
                    {{QStringLiteral("sTotal"),
                      answered ? twoDecimals(session->getStudentTotalScore(remoteKey)) : twoDecimals(0)},
                     {QStringLiteral("sPerf"),
                      answered ? twoDecimals(session->getStudentPerfPoints(remoteKey)) : twoDecimals(0)},
                     {QStringLiteral("sPart"),
                      answered ? twoDecimals(session->getStudentPartPoints(remoteKey)) : twoDecimals(0)},
                     {QStringLiteral("ppTotal"), texts.ppTotal},
                     {QStringLiteral("ppPerf"), texts.ppPerf},
                     {QStringLiteral("ppPart"), texts.ppPart},
                     {QStringLiteral("avgPerf"), texts.avgPerf},
                     {QStringLiteral("avgPart"), texts.avgPart},
                     {QStringLiteral("avgTotal"), texts.avgTotal}});
        s.appendChild(doc.createTextNode(sessionLabels.value(i)));
        // Sorts the questions by number and holds pointers into the session's own answers, so the
        // session must not change while this loop runs. A null pointer means there is no answer to
        // show.
        QMap<int, const ClickerAnswer *> questions;
        if (answered) {
            for (auto it = found->cbegin(); it != found->cend(); ++it)
                questions.insert(it.key(), &it.value());
        } else {
            // A remote without answers of its own lists the questions whose deleted flag is false,
            // each with the no-answer mark and 0 points. A remote with answers lists exactly the
            // questions in its own entry.
            for (auto it = session->deletedQuestions.cbegin(); it != session->deletedQuestions.cend(); ++it)
                if (!it.value())
                    questions.insert(it.key(), nullptr);
        }
        for (auto it = questions.cbegin(); it != questions.cend(); ++it) {
            // Each number is found here, because sessionTexts gathers its questions from the same
            // two containers this map was filled from.
            const QuestionTexts &q = texts.questions[it.key()];
            const ClickerAnswer *answer = it.value();
            s.appendChild(element(doc, QStringLiteral("Q"),
                                  {{QStringLiteral("qTypeID"), q.type},
                                   {QStringLiteral("qTypeDesc"), q.typeText},
                                   {QStringLiteral("n"), q.name},
                                   {QStringLiteral("v"), answer ? answer->answer : noAnswers},
                                   {QStringLiteral("c"), q.correct},
                                   {QStringLiteral("score"), twoDecimals(answer ? answer->points : 0)},
                                   {QStringLiteral("pp"), q.pointsPossible},
                                   {QStringLiteral("cAvg"), q.classAverage}}));
        }
        student.appendChild(s);
    }
    course.appendChild(student);
    root.appendChild(course);
    doc.appendChild(root);

    // For key s42 and remote #1a2b, the parts handed to fileNamePart are S42 and 1A2B. With both
    // in the name, a student with several remotes gets one file for each.
    const QString fileName = reportName + QLatin1Char('_') + ReportData::fileNamePart(bareId(key).toUpper()) +
                             QLatin1Char('_') + ReportData::fileNamePart(bare.toUpper()) +
                             QStringLiteral(".xml");
    const QFileInfo target(QDir(detailFolder).filePath(fileName));
    // The name is made of outside text: it must not lead out of the folder.
    if (QDir::cleanPath(target.absolutePath()) == QDir::cleanPath(QFileInfo(detailFolder).absoluteFilePath()))
        writeDataFile(target.filePath(), documentBytes(doc, 1));
    // Only the folder's last name is used, so the link still works when the summary and its detail
    // folder are moved together.
    return QStringLiteral("./") + QFileInfo(detailFolder).fileName() + QLatin1Char('/') + fileName;
}

// Fills a session's entry on first use and returns the stored one after that. The index must be a
// valid position in lectures->sessions.
const DLStudentSummary::SessionTexts &DLStudentSummary::sessionTexts(int index)
{
    using namespace ReportData;
    if (sessionTextCache.size() != lectures->sessions.size()) {
        sessionTextCache = QVector<SessionTexts>(lectures->sessions.size());
        sessionTextReady = QVector<bool>(lectures->sessions.size(), false);
    }
    SessionTexts &texts = sessionTextCache[index];
    if (sessionTextReady.at(index))
        return texts;
    sessionTextReady[index] = true;
    clsSession *session = lectures->sessions.at(index);
    const int remotes = session->getNumberOfStudents();
    const double perfSum = session->sumPerfPoints;
    const double partSum = session->sumPartPoints;
    // The divisor is the session's number of students: a sum of 45 over 30 gives 1.5. No students,
    // or a sum of zero or less, gives 0 and avoids the division.
    const double averagePerf = perfSum > 0 && remotes >= 1 ? perfSum / remotes : 0;
    const double averagePart = partSum > 0 && remotes >= 1 ? partSum / remotes : 0;
    texts.ppTotal = twoDecimals(session->getTotalPointsPossible());
    texts.ppPerf = twoDecimals(session->getPerformancePointsPossible());
    texts.ppPart = twoDecimals(session->getParticipationPoints());
    texts.avgPerf = twoDecimals(averagePerf);
    texts.avgPart = twoDecimals(averagePart);
    // Adds the unrounded averages, so the total can differ in the last digit from the two printed
    // parts: 1.004 and 1.004 pass 2.008 on.
    texts.avgTotal = twoDecimals(averagePart + averagePerf);
    // Every question a detail file can list: answered ones and the kept ones
    // an absent remote shows.
    QSet<int> numbers;
    for (auto answers = session->clickerAnswers.cbegin(); answers != session->clickerAnswers.cend();
         ++answers)
        for (auto it = answers->cbegin(); it != answers->cend(); ++it)
            numbers.insert(it.key());
    // The flags are not checked, so deleted questions get texts as well; they appear in a detail
    // file only if the remote has an answer to them. The set keeps a question answered by many
    // remotes down to one entry.
    for (auto it = session->deletedQuestions.cbegin(); it != session->deletedQuestions.cend(); ++it)
        numbers.insert(it.key());
    for (int number : qAsConst(numbers)) {
        const QHash<QString, QStringList> info = session->questionInfo.value(number);
        // Takes the first string of a field and gives an empty one when the question or field is
        // unknown, so gaps in questionInfo lead to empty attributes.
        auto value = [&info](const char *k) { return info.value(QLatin1String(k)).value(0); };
        QuestionTexts q;
        q.type = value("Type");
        q.typeText = CourseGradebook::getQuestionTypeText(q.type);
        q.name = value("Name").trimmed();
        // Added after the trim, so the suffix keeps its trailing space.
        if (value("isAnonymous").trimmed().toUpper() == QStringLiteral("TRUE"))
            q.name += QStringLiteral(" (AP) ");
        q.correct = value("CorrectAnswer").trimmed();
        q.pointsPossible = value("PointsPossible");
        const double pointSum = session->questionPerfPoints.value(number);
        // Divided by all students of the session, not just those who answered this question: 12
        // points over 30 students give 0.4 even if only 12 answered.
        q.classAverage = twoDecimals(pointSum > 0 && remotes > 0 ? pointSum / remotes : 0);
        texts.questions.insert(number, q);
    }
    return texts;
}
