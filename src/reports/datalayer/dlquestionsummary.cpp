/*
 * Writes one CSV file per chosen session, with rows for student remotes and a cell for each
 * question that was not deleted. generateQuestionSummaryCSVsForCourse drives the run: refresh
 * copies the registrations and loads the lectures, then for each valid index the working lists are
 * cleared, generateQuestionSummaryReport fills the question headers and rows, and joinCells turns
 * them into the lines that writeCsvFile stores. The lists hold one session at a time, so clearing,
 * filling and writing must keep this order. Header and rows are built apart and agree because both
 * test the same selector parts in the same order.
 */
#include "reports/datalayer/dlquestionsummary.h"

#include "core/csvfields.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/sessionpoints.h"
#include "reports/datalayer/reportdata.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QMessageBox>

namespace {

// The "#" form of a remote: one "#", no zero-filling.
QString hashForm(QString id)
{
    // Stripping first makes "1A2B" and "#1A2B" both come out as "#1A2B", so the two spellings
    // compare as one remote.
    id.remove(QLatin1Char('#'));
    return QLatin1Char('#') + id;
}

// A cell beyond the end of kinds counts as text, so kinds may be shorter than the row.
QString joinCells(const QStringList &cells, const QList<CsvCell> &kinds)
{
    QStringList fields;
    fields.reserve(cells.size());
    for (int i = 0; i < cells.size(); ++i)
        fields.append(csvField(cells.at(i), kinds.value(i, CsvCell::Text)));
    return fields.join(QLatin1Char(','));
}

bool holds(const QString &selector, const char *attribute)
{
    return selector.contains(QLatin1String(attribute), Qt::CaseInsensitive);
}

} // namespace

DLQuestionSummary::DLQuestionSummary(CourseGradebook *gradebook, QObject *parent)
    : QObject(parent), gradebook(gradebook)
{
    registrations = gradebook->getStudentRemoteIDs();
    cards = gradebook->getRegisteredStudents();
}

DLQuestionSummary::~DLQuestionSummary() = default;

// Run at the start of each course run, so registrations changed since the constructor are seen. It
// also sets lectures, which is null until then and which generateQuestionSummaryReport uses
// unchecked.
void DLQuestionSummary::refresh()
{
    registrations = gradebook->getStudentRemoteIDs();
    unregisteredRemotes = gradebook->getUnregisteredRemoteIDs();
    unregisteredApps = gradebook->getUnregisteredAppIDs();
    cards = gradebook->getRegisteredStudents();
    lectures = ReportData::courseLectures(gradebook, ownLectures);
}

int DLQuestionSummary::generateQuestionSummaryCSVsForCourse(QString csvFolder, const QList<int> &sessions,
                                                            QString selector, Progress *progress)
{
    refresh();
    // Two sessions whose names clean to the same text get files of their own.
    QSet<QString> written;
    for (int index : sessions) {
        // generateQuestionSummaryReport takes its session with at() and makes no range check of
        // its own, so bad indexes are dropped here.
        if (index < 0 || index >= lectures->sessions.size())
            continue;
        // The builders only append; without clearing, a file would repeat the headers and rows of
        // the sessions before it.
        outputLines.clear();
        headerColumns.clear();
        studentRows.clear();
        questionHeaders.clear();
        // A stop ends the loop before this session's file; the files already written stay.
        if (generateQuestionSummaryReport(QString(), index, progress, false, selector) == -1)
            break;
        const QString base = sanitizeFileName(lectures->sessions.at(index)->getSessionName());
        QString name = base;
        // Three sessions that all clean to "Quiz" become "Quiz", "Quiz_2" and "Quiz_3".
        for (int n = 2; written.contains(name); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        written.insert(name);

        buildHeaderColumns(selector);
        QList<CsvCell> kinds;
        for (int i = 0; i < headerColumns.size() + questionHeaders.size(); ++i)
            kinds.append(CsvCell::Text);
        outputLines.append(joinCells(headerColumns + questionHeaders, kinds));
        // Total and percentage follow the identity cells.
        const int identity = headerColumns.size() - 2;
        // With all three selector parts the header has 5 cells, so identity is 3 and cells 3 and 4
        // are numbers; with none it is 0. The header line is joined before this change, so its own
        // captions stay text.
        kinds[identity] = CsvCell::Number;
        kinds[identity + 1] = CsvCell::Number;
        for (const QStringList &row : qAsConst(studentRows))
            outputLines.append(joinCells(row, kinds));
        writeCsvFile(csvFolder + name + QStringLiteral(".csv"));
    }
    return 0;
}

// The order Name, Student ID, Clicker ID must match the order in which the rows add their identity
// cells. Total and Percentage come last, because the caller finds them by counting back two from
// the end.
void DLQuestionSummary::buildHeaderColumns(QString selector)
{
    if (holds(selector, "@name"))
        headerColumns.append(QStringLiteral("Name"));
    if (holds(selector, "@StudentId"))
        headerColumns.append(QStringLiteral("Student ID"));
    if (holds(selector, "@RemoteId"))
        headerColumns.append(QStringLiteral("Clicker ID"));
    headerColumns.append(QStringLiteral("Total"));
    headerColumns.append(QStringLiteral("Percentage"));
}

// Expects the "#" form, so the limit of 12 includes the "#": 11 characters after it are still
// shown, 12 give the app label.
QString DLQuestionSummary::displayForm(const QString &remote) const
{
    return remote.size() <= 12 ? remote : tr("Ballotix app");
}

QStringList DLQuestionSummary::scoreCells(clsSession *session, const QString &remote) const
{
    // 7.5 of 10 points gives "7.50" and "75%". A session with no possible points gives "0%"
    // instead of dividing by zero.
    const double total = session->getStudentTotalScore(remote);
    const double possible = session->getTotalPointsPossible();
    const double percentage = possible > 0 ? total / possible : 0;
    // Without grouping: a "," would be the file's cell separator.
    return {QString::number(total, 'f', 2), QString::number(percentage * 100, 'f', 0) + QLatin1Char('%')};
}

// Appends to questionHeaders and studentRows, which the caller must have cleared, and needs
// refresh to have run. The stop flag is read on entry only, so a session once begun is completed.
int DLQuestionSummary::generateQuestionSummaryReport(QString, int sessionIndex, Progress *progress, bool flag,
                                                     QString selector)
{
    BXDEBUG << QStringLiteral("generateQuestionSummaryReport(%1, %2) creating xml fle started...")
                   .arg(sessionIndex)
                   .arg(flag ? 1 : 0);
    if (progress && progress->stopped) {
        BXDEBUG << "generateSessionSummaryReport() - generating session report has been canceled";
        return -1;
    }
    clsSession *session = lectures->sessions.at(sessionIndex);
    session->parseQuestionInfo();

    answerColumns.clear();
    answered.clear();
    const int questions = session->questionInfo.size();
    // Headers and answer columns skip the same deleted questions and grow together, so the n-th
    // answer of a row stands under the n-th question header.
    for (int q = 1; q <= questions; ++q) {
        if (session->isQuestionDeleted(uint(q)))
            continue;
        answerColumns.append(session->getFinalAnswers(uint(q)));
        const QHash<QString, QStringList> info = session->questionInfo.value(session->findQuestion(q));
        // A question named Q1 with the correct answer B is headed "Q1{B}"; a missing entry leaves
        // its part empty.
        questionHeaders.append(info.value(QStringLiteral("Name")).value(0) + QLatin1Char('{') +
                               info.value(QStringLiteral("CorrectAnswer")).value(0) + QLatin1Char('}'));
    }

    const bool withName = holds(selector, "@name");
    const bool withId = holds(selector, "@StudentId");
    const bool withRemote = holds(selector, "@RemoteId");
    // The identity's parts are cells of their own, under the header's Name,
    // Student ID and Clicker ID.
    // A remote lent away for the session answered for its borrower: its
    // owner's row shows no vote and no points.
    auto appendRow = [&](const QStringList &identity, const QString &remote, bool marksAnswered,
                         bool lentAway = false) {
        QStringList row = identity;
        // Two cells in either case, as scoreCells returns, so the answers stay under their
        // questions.
        row += lentAway ? QStringList{QString::number(0.0, 'f', 2), QStringLiteral("0%")}
                        : scoreCells(session, remote);
        // The session keys its answers zero-filled and in capitals.
        const QString key = clsSession::formatClickerId(remote.toUpper());
        for (const QHash<QString, QString> &column : qAsConst(answerColumns)) {
            const QString answer = lentAway ? QString() : column.value(key);
            if (answer.trimmed().isEmpty()) {
                row.append(QStringLiteral("NV"));
            } else {
                // The remote is noted in the "#" form the rows carry, not as the zero-filled key,
                // because the loop over unregistered remotes looks it up in that form.
                row.append(answer);
                if (marksAnswered)
                    answered.insert(remote);
            }
        }
        studentRows.append(row);
    };

    // Roster rows: one per registered remote, then per remote lent in this
    // session, of each student.
    const QList<LMSEntry> &roster = gradebook->getRosterEntries();
    const QMap<QString, QStringList> &loans = session->getLoanedClickersByBorrower();
    for (const LMSEntry &entry : roster) {
        const QString studentId = entry.studentId.trimmed();
        // Registrations, loans and cards are looked up by the lower-case ID; the cell shows the
        // roster's spelling.
        const QString key = studentId.toLower();
        // The loans come from a hash: sorted, so a file reads the same each run.
        QStringList lent = loans.value(key);
        lent.sort();
        const QStringList own = registrations.value(key);
        // Own remotes come first, so i < own.size() below tells them from borrowed ones. A student
        // with neither gets no row.
        const QStringList remotes = own + lent;
        for (int i = 0; i < remotes.size(); ++i) {
            const QString &id = remotes.at(i);
            const QString remote = hashForm(id);
            QStringList identity;
            if (withName) {
                const CardData card = cards.value(key);
                const QString name =
                    card.getSurname().trimmed() + QLatin1Char(' ') + card.getName().trimmed();
                // Without a card both parts are empty and only the joining blank is left, hence
                // the trim before the test.
                identity << (name.trimmed().isEmpty() ? tr("Unknown Ballotix user") : name);
            }
            if (withId)
                identity << studentId;
            if (withRemote)
                identity << displayForm(remote);
            appendRow(identity, remote, true,
                      i < own.size() && SessionPoints::isLentToAnother(session, id, key));
        }
    }

    // Remotes nobody registered, unless they answered under a student.
    for (const QStringList *group : {&unregisteredRemotes, &unregisteredApps}) {
        // Must follow the roster loop, since answered is complete only then.
        for (const QString &id : *group) {
            const QString remote = hashForm(id);
            if (answered.contains(remote))
                continue;
            const QString display = displayForm(remote);
            QStringList identity;
            // An unregistered remote fills the places of surname and name alike: "#1A2B #1A2B".
            if (withName)
                identity << (remote.size() <= 12 ? display + QLatin1Char(' ') + display
                                                 : tr("Unknown Ballotix user"));
            if (withId)
                identity << display;
            if (withRemote)
                identity << display;
            appendRow(identity, remote, false);
        }
    }
    return 0;
}

QString DLQuestionSummary::sanitizeFileName(QString name)
{
    // The detail files' rule: "<", ">", '"', ":" and "|" are refused by
    // shared folders.
    return ReportData::fileNamePart(name);
}

// A failure is logged and shown in a box that waits for the user. Nothing is returned, so the
// caller goes on with the next session.
void DLQuestionSummary::writeCsvFile(QString path)
{
    QByteArray bytes;
    for (const QString &line : qAsConst(outputLines))
        bytes += line.trimmed().toUtf8() + '\n';
    ReportData::WriteError error;
    if (ReportData::writeDataFile(path, bytes, &error))
        return;
    const QString text = QStringLiteral("%1, Generate Question Summary Report = %2, %3\n")
                             .arg(path, error.text)
                             .arg(error.code);
    BXWARNING << "question detail not written:" << error.text;
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok);
    box.exec();
}
