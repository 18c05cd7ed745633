/*
 * Writes the overall summary of a course as an XML data file: a course header, one Session element
 * for each reported session that can be found, and totals and averages over them. sessionReports
 * drives the run and must be filled before generateXMLForCourse is called; each entry supplies a
 * session index and the names of that session's own report files. The figures come from the
 * session objects and are summed in the same loop that writes them, so the course attributes that
 * depend on them are set after it.
 */
#include "reports/datalayer/dloverallsummary.h"

#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QDomElement>

namespace {

// Descriptions of the document's tags and attributes, handed to dataDocument when the document is
// created. Two names occur twice because they mean different things by place: nSSN is a count on
// Sessions but a name inside Session, and nStud is the roster size on Course but the number of
// respondents inside Session. A tag added to or renamed in generateXMLForCourse needs its line
// here as well.
const QStringList overallComments = {
    QStringLiteral("Root : Root Node"),
    QStringLiteral("Course : Course opening and closing node"),
    QStringLiteral("name : Course Name"),
    QStringLiteral("nStud : Number of students in course"),
    QStringLiteral("Report : Report Opening and closing node"),
    QStringLiteral("Title : Report Title"),
    QStringLiteral("genDT : Report Generated Date and Time"),
    QStringLiteral("Sessions : Sessions opening and closing node"),
    QStringLiteral("nSSN : Total number of sessions exported"),
    QStringLiteral("Session : Session opening and closing node"),
    QStringLiteral("nSSN : Session Name"),
    QStringLiteral("cDT : Session Created Date"),
    QStringLiteral("nStud : Number of students responded in the session"),
    QStringLiteral("nQst : Total number of un-deleted question(s) in a session"),
    QStringLiteral("pp : Total Points Possible for the session"),
    QStringLiteral("avg : Session Averate points"),
    QStringLiteral("avgPercent : Session Averate points in percentage format"),
    QStringLiteral("fExcel : This has value only if the report was generated along with Session Summary, has "
                   "info on the particular session summary report"),
    QStringLiteral("fXml : This has value only if the report was generated along with Session Summary, has "
                   "info on the particular session summary report XML data file"),
    QStringLiteral("sTotal : Total number of students in course"),
    QStringLiteral("sAvg : Average number of students in session"),
    QStringLiteral("qTotal : Number of questions asked for the course"),
    QStringLiteral("qAvg : Average number of questions for the course"),
    QStringLiteral("ppTotal : Points Possible total for the course"),
    QStringLiteral("ppAvg : Points Possible average for the course"),
    QStringLiteral("sAvgTotal : Session Average total"),
    QStringLiteral("sAvgAvg : Session Average Average for course"),
    QStringLiteral("sAvgAvgPercent : Session Average Average for course in percentage format")};

} // namespace

// Only the gradebook is kept; the settings and variables arguments are ignored.
DLOverallSummary::DLOverallSummary(BallotixSettings *, BallotixVariables *, CourseGradebook *gradebook,
                                   QObject *parent)
    : QObject(parent), gradebook(gradebook)
{
}

DLOverallSummary::~DLOverallSummary() = default;

// Returns 0 once the file is written and -1 when writing fails. The gradebook must not be null,
// while progress may be. An empty sessionReports still gives a complete document, with zero counts
// and averages.
int DLOverallSummary::generateXMLForCourse(const QString &filePath, const QString &courseName,
                                           Progress *progress)
{
    using namespace ReportData;
    // Has to come first, since the loop below takes its sessions from here.
    lectures = courseLectures(gradebook, ownLectures);
    const QString course = courseName.trimmed();
    BXDEBUG << "DLOverallSummary::generateXMLForCourse():" << course;

    QDomDocument doc = dataDocument(overallComments);
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    QDomElement courseElement = doc.createElement(QStringLiteral("Course"));
    courseElement.setAttribute(QStringLiteral("name"), course);
    courseElement.setAttribute(QStringLiteral("nStud"),
                               QString::number(gradebook->getRosterEntries().size()));
    QDomElement report = doc.createElement(QStringLiteral("Report"));
    // Adds a child element holding plain text. The value goes in as a text node, so characters
    // such as & or < in a session name are escaped when the document is written out.
    auto text = [&doc](QDomElement &parent, const QString &tag, const QString &value) {
        QDomElement e = doc.createElement(tag);
        e.appendChild(doc.createTextNode(value));
        parent.appendChild(e);
    };
    text(report, QStringLiteral("Title"), QStringLiteral("Overall Summary Report"));
    // Fixed month-first format with a 24-hour clock, whatever the locale; the session dates below
    // use the short format instead.
    text(report, QStringLiteral("genDT"),
         QStringLiteral("Generated: ") + now(clock).toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
    // A QDomElement is a handle to a shared node, so courseElement can still be given attributes
    // and children after parts of the tree are joined.
    courseElement.appendChild(report);
    const int count = sessionReports.size();
    QDomElement sessions = doc.createElement(QStringLiteral("Sessions"));
    sessions.setAttribute(QStringLiteral("nSSN"), QString::number(count));

    int students = 0;
    int questions = 0;
    double possible = 0;
    double averages = 0;
    for (const SessionReportEntry &entry : qAsConst(sessionReports)) {
        // Advances before the session is looked up, so an entry without a session still moves the
        // bar by its step.
        if (progress)
            progress->incrementProgress(1);
        clsSession *session = lectures->sessions.value(entry.sessionIndex);
        if (!session)
            continue;
        double perf = 0;
        double part = 0;
        // A percentage, such as 85. It is written twice, as the fraction 0.85 in avg and as a
        // percentage in avgPercent.
        const double average = session->getAveragePercentages(&perf, &part);
        const int remotes = session->getNumberOfStudents();
        const int asked = session->getQuestionCount();
        const double points = session->getTotalPointsPossible();
        QDomElement s = doc.createElement(QStringLiteral("Session"));
        text(s, QStringLiteral("nSSN"), session->getSessionName().trimmed());
        text(s, QStringLiteral("cDT"),
             clsSession::formatDate(session->getSessionDate(), QLocale::ShortFormat));
        text(s, QStringLiteral("nStud"), QString::number(remotes));
        text(s, QStringLiteral("nQst"), QString::number(asked));
        text(s, QStringLiteral("avg"), twoDecimals(average / 100));
        text(s, QStringLiteral("avgPercent"), wholePercent(average));
        text(s, QStringLiteral("pp"), twoDecimals(points));
        text(s, QStringLiteral("fExcel"), entry.reportFileName);
        text(s, QStringLiteral("fXml"), entry.dataFileName);
        sessions.appendChild(s);
        // Adds up attendances, not distinct people: a student who responded in two sessions counts
        // twice.
        students += remotes;
        questions += asked;
        possible += points;
        // Summed as fractions, so the mean has to be multiplied by 100 again for sAvgAvgPercent.
        // Two sessions at 80 and 90 percent add up to 1.7, which gives a mean of 0.85 and 85
        // percent.
        averages += average / 100;
    }
    // The check on count here and below avoids a division by zero when no session was reported.
    const double meanAverage = count > 0 ? averages / count : 0;
    // Integer division drops the remainder: 7 students over 2 sessions give 3. qAvg works the same
    // way, whereas ppAvg divides doubles, so 25 points over 2 sessions give 12.5.
    courseElement.setAttribute(QStringLiteral("sAvg"), whole(count > 0 ? students / count : 0));
    courseElement.setAttribute(QStringLiteral("qTotal"), QString::number(questions));
    courseElement.setAttribute(QStringLiteral("qAvg"), whole(count > 0 ? questions / count : 0));
    courseElement.setAttribute(QStringLiteral("ppTotal"), twoDecimals(possible));
    courseElement.setAttribute(QStringLiteral("ppAvg"), twoDecimals(count > 0 ? possible / count : 0));
    // sAvgTotal and sTotal hold a dash instead of a number, so whatever reads the file must not
    // parse them as numeric.
    courseElement.setAttribute(QStringLiteral("sAvgTotal"), QStringLiteral("-"));
    courseElement.setAttribute(QStringLiteral("sAvgAvg"), twoDecimals(meanAverage));
    courseElement.setAttribute(QStringLiteral("sAvgAvgPercent"), wholePercent(meanAverage * 100));
    courseElement.setAttribute(QStringLiteral("sTotal"), QStringLiteral("-"));
    courseElement.appendChild(sessions);
    root.appendChild(courseElement);
    doc.appendChild(root);
    return writeDataFile(filePath, documentBytes(doc, 4)) ? 0 : -1;
}
