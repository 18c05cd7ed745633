/*
 * Builds three tables of session scores: a general one, one laid out for the course's LMS and one
 * for uploading scores. loadCourseData must run first, as it sets the sessions, roster and
 * registrations the builders read. Each builder stores its options in members, writes the header
 * row and then appends the data rows. columnsOf decides the score columns; headers and scoreCells
 * both go through them in ascending session index, which keeps captions and scores aligned. Points
 * come from the gradebook's counted rows where these fit the lectures in use, otherwise from
 * pointsData.
 */
#include "reports/dlexportdata.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/csvfields.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/dlpointsdata.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <algorithm>

namespace {

// One score column: its caption word, its upload key word, and which text of
// the session information holds its points possible.
struct Column
{
    QString word;
    QString uploadWord;
    // Index into the list getSessionPointsPossible fills: 0 total, 2 performance, 3 participation.
    // Places 1 and 4 hold the session's name and date.
    int info;
    int kind; // 0 total, 1 performance, 2 participation
};

// Turns the points mode into the score columns of one session, in output order. Mode 3 gives two,
// so three sessions make six columns; a mode outside 0 to 3 gives none, and header and rows then
// have no score cells.
QList<Column> columnsOf(int pointsMode)
{
    const Column total{QStringLiteral("Total"), QStringLiteral("Total"), 0, 0};
    const Column performance{QStringLiteral("Performance"), QStringLiteral("Performance"), 2, 1};
    const Column participation{QStringLiteral("Participation"), QStringLiteral("Participation"), 3, 2};
    switch (pointsMode) {
    case 0:
        return {total};
    case 1:
        return {performance};
    case 2:
        return {participation};
    case 3:
        // Side by side, the two kinds take short upload words: session 4 is keyed 4_Perf and
        // 4_Part here, but 4_Performance in mode 1.
        return {{performance.word, QStringLiteral("Perf"), 2, 1},
                {participation.word, QStringLiteral("Part"), 3, 2}};
    default:
        return {};
    }
}

QString nameCell(const QString &lastName, const QString &firstName)
{
    return csvFormulaGuarded(lastName + QStringLiteral(", ") + firstName);
}

} // namespace

DLExportData::DLExportData(BallotixSettings *settings, BallotixVariables *variables,
                           CourseGradebook *gradebook)
    : QObject(gradebook), settings(settings), variables(variables), gradebook(gradebook),
      pointsData(new DLPointsData(settings, variables, gradebook))
{
}

// When the parent gradebook deletes this object, its CourseGradebook part is already destroyed, so
// nothing here may use gradebook. pointsData goes first, while the member ownLectures still holds
// the lectures it may have been handed.
DLExportData::~DLExportData()
{
    delete pointsData;
}

// Borrows the gradebook's loaded sessions or loads a set of its own, and takes over the roster.
// Run it again when the gradebook loads other sessions, since lectures would otherwise still point
// at the earlier ones.
void DLExportData::loadCourseData()
{
    lectures = gradebook ? gradebook->loadedLectures() : nullptr;
    if (!lectures) {
        // Replacing ownLectures destroys the set of an earlier call, so lectures and pointsData
        // must both be pointed at the new one below.
        ownLectures = std::make_unique<clsLectures>(settings->getCurrentCoursePath());
        ownLectures->loadSessions(nullptr);
        lectures = ownLectures.get();
    }
    unregisteredRemoteIds.clear();
    roster.clear();
    registrations = nullptr;
    if (gradebook) {
        unregisteredRemoteIds = gradebook->getUnregisteredRemoteIDs() + gradebook->getUnregisteredAppIDs();
        roster = gradebook->getRosterEntries();
        registrations = gradebook->registrations();
    }
    pointsData->setCourseData(lectures, registrations);
}

int DLExportData::getSessionCount() const
{
    return lectures ? int(lectures->sessions.size()) : 0;
}

// Null without lectures or for an index that has no session. The header methods rely on getting a
// session, so the keys of the selection must be valid session indexes.
clsSession *DLExportData::getSession(int index) const
{
    return lectures ? lectures->sessions.value(index) : nullptr;
}

QString DLExportData::formatPoints(double value)
{
    return QString::number(value, 'f', 2);
}

void DLExportData::storeOptions(const QMap<int, QStringList> &selected, bool lastName, bool firstName,
                                bool studentId, bool remoteId, int sessionMode, int pointsMode)
{
    selectedSessions = selected;
    columnFlags[0] = lastName;
    columnFlags[1] = firstName;
    columnFlags[2] = studentId;
    columnFlags[3] = remoteId;
    this->sessionMode = sessionMode;
    this->pointsMode = pointsMode;
}

void DLExportData::appendRow(Table &table, const QStringList &row)
{
    table.insert(table.size(), row);
}

QStringList DLExportData::leadingCaptions() const
{
    static const char *const captions[] = {"Last Name", "First Name", "Student ID", "Remote ID"};
    QStringList header;
    for (int i = 0; i < 4; ++i)
        if (columnFlags[i])
            header << QLatin1String(captions[i]);
    return header;
}

QList<LMSEntry> DLExportData::sortedRoster() const
{
    QList<LMSEntry> sorted = roster;
    std::sort(sorted.begin(), sorted.end(), LMSEntry::lessThanCaseInsensitive);
    return sorted;
}

QStringList DLExportData::sortedUnregistered() const
{
    QStringList sorted = unregisteredRemoteIds;
    // Plain QString order compares character codes, so "10" comes before "9" and "B" before "a".
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The first remote listed for the student, or an empty text when there is none, which makes
// studentRow fall back on the remote used in the sessions.
QString DLExportData::registeredRemoteCell(const QString &studentId) const
{
    QStringList ids;
    if (!registrations || !registrations->getRemoteIDsOfStudent(studentId, ids) || ids.isEmpty())
        return QString();
    return QString(ids.first()).remove(QLatin1Char('#'));
}

// Gives the score cells of one row in the order of the header's columns. An empty name and student
// ID mark an unregistered remote, whose points are sought by remoteId; for a student the callers
// pass studentId in lower case. With sessions loaded, usedRemoteId gets the first remote found
// with points, and stays as it was for an unregistered row.
QStringList DLExportData::scoreCells(const QString &name, const QString &studentId, const QString &remoteId,
                                     const QString &empty, QString &usedRemoteId)
{
    const QList<Column> columns = columnsOf(pointsMode);
    auto orEmpty = [&empty](const QString &text) { return text == DLPointsData::absentText ? empty : text; };
    QStringList cells;
    double performanceSum = 0;
    double participationSum = 0;
    bool present = false;
    // Callers join the names with ", ", so a student whose names are both blank still counts as
    // registered.
    const bool unregistered = name.isEmpty() && studentId.isEmpty();
    const bool scored = lectures && !lectures->sessions.isEmpty();
    const QVector<SessionPoints> *computed =
        scored ? computedPoints(studentId, remoteId, unregistered) : nullptr;
    for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it) {
        if (!scored) {
            QString performance;
            QString participation;
            const QString total = pointsData->getStudentSessionPoints(
                name, studentId, remoteId, QString(), it.key(), performanceSum, participationSum, performance,
                participation, usedRemoteId);
            present = present || total != DLPointsData::absentText;
            if (sessionMode == 0) {
                const QString texts[] = {total, performance, participation};
                for (const Column &column : columns)
                    cells << orEmpty(texts[column.kind]);
            }
            continue;
        }
        // Only the cells the table shows are formatted: the aggregate needs
        // none of a session's own.
        const SessionPoints found = computed ? computed->value(it.key())
                                             : pointsData->sessionPoints(name, studentId, remoteId, it.key());
        // An absent session adds nothing to the sums but still takes its cells below, so later
        // sessions stay under their captions.
        if (found.present) {
            present = true;
            performanceSum += found.performance;
            participationSum += found.participation;
            // Only the first remote found counts: a student who used A and later B is shown with
            // A.
            if (!unregistered && usedRemoteId.isEmpty())
                usedRemoteId = QString(found.remote).remove(QLatin1Char('#'));
        }
        if (sessionMode == 0) {
            const double values[] = {found.total, found.performance, found.participation};
            for (const Column &column : columns)
                cells << (found.present ? formatPoints(values[column.kind]) : empty);
        }
    }
    if (sessionMode == 1) {
        // The sums are rounded only here. Sessions of 3 + 1 and 4 + 0.5 points give 8.50, 7.00 and
        // 1.50. present tells a student who earned 0.00 from one absent throughout, who gets the
        // empty text.
        const double sums[] = {performanceSum + participationSum, performanceSum, participationSum};
        for (const Column &column : columns)
            cells << (present ? formatPoints(sums[column.kind]) : empty);
    }
    return cells;
}

// A borrowed pointer into the gradebook's row, or null when no row fits. Call it only with
// lectures set, since the last line reads its sessions, and don't keep the result beyond the row
// being built.
const QVector<SessionPoints> *DLExportData::computedPoints(const QString &studentId, const QString &remoteId,
                                                           bool unregistered) const
{
    // The gradebook's rows hold every session's points as its load counted
    // them; they serve while the lectures are the ones it counted.
    if (!gradebook || gradebook->loadedLectures() != lectures)
        return nullptr;
    const CourseGradebook::ScoreRow *row =
        unregistered ? gradebook->unregisteredScoreRow(remoteId) : gradebook->studentScoreRow(studentId);
    // Points are picked by session index, so both lists must be equally long: a row of 9 sessions
    // is not used when 10 are loaded.
    return row && row->sessions.size() == lectures->sessions.size() ? &row->sessions : nullptr;
}

QString DLExportData::getEmptyScoreCell(unsigned lmsType, bool zero)
{
    if (zero)
        return formatPoints(0);
    // A number that is no type writes as the general table does.
    switch (static_cast<LMSType>(lmsType)) {
    case LMSBlackboard:
    case LMSD2L:
    case LMSMoodle:
    case LMSSakai:
        return QString();
    case LMSCanvas:
        // A quoted empty field, which Canvas wants in place of a blank.
        return QStringLiteral("\"\"");
    case LMSAngel:
        return QStringLiteral("0");
    case LMSGeneral:
        break;
    }
    return QStringLiteral("NV");
}

// Fills five texts by fixed position: total, name, performance, participation, date. Column::info
// and the summing loop of the LMS header depend on this order.
void DLExportData::getSessionPointsPossible(clsSession *session, QStringList &info)
{
    info.clear();
    info << formatPoints(session->getTotalPointsPossible()) << session->getSessionName()
         << formatPoints(session->getPerformancePointsPossible())
         << formatPoints(session->getParticipationPoints()) << session->getSessionDateShort();
}

// ---- General table ----

bool DLExportData::buildExportTable(Table &table, const QMap<int, QStringList> &selected, bool lastName,
                                    bool firstName, bool studentId, bool remoteId, int sessionMode,
                                    int pointsMode)
{
    storeOptions(selected, lastName, firstName, studentId, remoteId, sessionMode, pointsMode);
    feedHeader(table);
    feedRows(table);
    BXDEBUG << "DLExportData: general table of" << table.size() << "rows";
    return true;
}

// The session loop encloses the column loop, as in scoreCells; swapping them in one place only
// would put scores under the wrong captions.
void DLExportData::feedHeader(Table &table)
{
    QStringList header = leadingCaptions();
    const QList<Column> columns = columnsOf(pointsMode);
    if (sessionMode == 0) {
        for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it) {
            clsSession *session = getSession(it.key());
            for (const Column &column : columns)
                header << csvFormulaGuarded(session->getSessionName() + QLatin1Char(' ') + column.word +
                                            QLatin1Char(' ') + session->getSessionDateShort());
        }
    } else {
        for (const Column &column : columns)
            header << QStringLiteral("Aggregate ") + column.word;
    }
    if (!header.isEmpty())
        appendRow(table, header);
}

void DLExportData::feedRows(Table &table)
{
    const QString empty = getEmptyScoreCell(settings->getCms(), settings->getUploadAbsentAsZero());
    for (const QString &id : sortedUnregistered())
        appendRow(table, unregisteredRow(id, empty, true));
    for (const LMSEntry &student : sortedRoster())
        appendRow(table, studentRow(student, student.studentId, empty, true));
}

// The ID fills all four leading cells, as there is no name or student ID to show. The empty name
// and student ID passed on make scoreCells treat the row as an unregistered remote.
QStringList DLExportData::unregisteredRow(const QString &id, const QString &empty, bool guard)
{
    QString used;
    const QString cell = guard ? csvFormulaGuarded(id) : id;
    return QStringList{cell, cell, cell, cell} + scoreCells(QString(), QString(), id, empty, used);
}

// idCell is only shown. Points and registrations are found by the student's own ID in lower case,
// so the upload can put an LMS user ID in the cell without losing the scores.
QStringList DLExportData::studentRow(const LMSEntry &student, const QString &idCell, const QString &empty,
                                     bool guard)
{
    const QString idKey = student.studentId.toLower();
    QString used;
    // Must run before the remote cell is settled, because it also fills used, the fallback for a
    // student without a registered remote.
    const QStringList scores = scoreCells(student.lastName + QStringLiteral(", ") + student.firstName, idKey,
                                          QString(), empty, used);
    QString remote = registeredRemoteCell(idKey);
    if (remote.isEmpty())
        remote = used;
    QStringList row{student.lastName, student.firstName, idCell, remote};
    if (guard)
        for (QString &cell : row)
            cell = csvFormulaGuarded(cell);
    return row + scores;
}

// ---- LMS tables ----

QStringList DLExportData::getLmsSpecificHeader(unsigned lmsType)
{
    // For an LMS with captions here, getLmsStudentCells must give cells in the same number and
    // order: five for Canvas, one for D2L. Sakai has the ID before the name, Angel the name before
    // the ID.
    switch (static_cast<LMSType>(lmsType)) {
    case LMSBlackboard:
    case LMSMoodle:
        return {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Username")};
    case LMSD2L:
        return {QStringLiteral("Username")};
    case LMSCanvas:
        return {QStringLiteral("Student"), QStringLiteral("ID"), QStringLiteral("SIS User ID"),
                QStringLiteral("SIS Login ID"), QStringLiteral("Section")};
    case LMSSakai:
        return {QStringLiteral("Student ID"), QStringLiteral("Student Name")};
    case LMSAngel:
        return {QStringLiteral("Name"), QStringLiteral("User ID")};
    case LMSGeneral:
        break;
    }
    return {};
}

QString DLExportData::getLmsSpecificHeaderPostFix(unsigned lmsType, const QString &points)
{
    if (lmsType == LMSD2L)
        return QStringLiteral(" Points Grade");
    if (lmsType == LMSSakai)
        return QStringLiteral(" [%1]").arg(points);
    return QString();
}

// Only D2L gets its slashes and colons replaced: a/b:c becomes a_b_c.
QString DLExportData::getLmsSessionDate(unsigned lmsType, const QString &date)
{
    if (lmsType != LMSD2L)
        return date;
    QString text = date;
    return text.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
}

// Name cells pass the formula guard and ID cells do not. Apart from the trimming for Canvas and
// the # removed for D2L, an ID goes out as the roster holds it.
QStringList DLExportData::getLmsStudentCells(unsigned lmsType, const QString &firstName,
                                             const QString &lastName, const QString &studentId,
                                             const QString &lmsUserId, const QString &sisId) const
{
    switch (static_cast<LMSType>(lmsType)) {
    case LMSBlackboard:
    case LMSMoodle:
        return {csvFormulaGuarded(lastName), csvFormulaGuarded(firstName), studentId};
    case LMSD2L:
        return {QString(studentId).remove(QLatin1Char('#'))};
    case LMSCanvas:
        // As Canvas's own gradebook file: "ID" its user ID, which it matches
        // students on, "SIS User ID" the SIS ID where the roster keeps it.
        return {nameCell(lastName, firstName), lmsUserId.trimmed(),
                clsGlobalSettingsXml::getFillSISID() ? sisId.trimmed() : QString(), studentId,
                QStringLiteral("My Course")};
    case LMSSakai:
        return {studentId, nameCell(lastName, firstName)};
    case LMSAngel:
        return {nameCell(lastName, firstName), studentId};
    case LMSGeneral:
        break;
    }
    return {csvFormulaGuarded(lastName), csvFormulaGuarded(firstName), studentId};
}

bool DLExportData::buildLmsExportTable(Table &table, Table &sessionInfoTable,
                                       const QMap<int, QStringList> &selected, bool lastName, bool firstName,
                                       bool studentId, bool remoteId, int sessionMode, int pointsMode)
{
    storeOptions(selected, lastName, firstName, studentId, remoteId, sessionMode, pointsMode);
    const unsigned lmsType = settings->getCms();
    feedHeaderForLMSExport(lmsType, table, sessionInfoTable);
    feedRowsForLMSExport(lmsType, table, sessionInfoTable);
    BXDEBUG << "DLExportData: LMS table of type" << lmsType << "with" << table.size() << "rows";
    return true;
}

// Besides the header row this fills sessionInfoTable, keyed by session index and not by row
// number, whether the columns are per session or aggregate.
void DLExportData::feedHeaderForLMSExport(unsigned lmsType, Table &table, Table &sessionInfoTable)
{
    QStringList header = getLmsSpecificHeader(lmsType);
    // Canvas's second row: a tab-led caption, then a quoted empty field under
    // each of the other leading columns.
    QStringList pointsPossible{QStringLiteral("\tPoints Possible")};
    // Four fields and the caption match Canvas's five leading columns. The row is built for every
    // LMS but added only for Canvas.
    for (int i = 0; i < 4; ++i)
        pointsPossible << QStringLiteral("\"\"");
    const QList<Column> columns = columnsOf(pointsMode);
    if (sessionMode == 0) {
        for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it) {
            clsSession *session = getSession(it.key());
            QStringList info;
            getSessionPointsPossible(session, info);
            sessionInfoTable.insert(it.key(), info);
            for (const Column &column : columns) {
                const QString points = info.at(column.info);
                header << session->getSessionName() + QLatin1Char(' ') + column.word + QLatin1Char(' ') +
                              getLmsSessionDate(lmsType, info.at(4)) +
                              getLmsSpecificHeaderPostFix(lmsType, points);
                pointsPossible << points;
            }
        }
    } else {
        double sums[4] = {0, 0, 0, 0};
        for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it) {
            QStringList info;
            getSessionPointsPossible(getSession(it.key()), info);
            sessionInfoTable.insert(it.key(), info);
            // Adds up the two-decimal texts, so three sessions of 3.333 points count as 3.33 each
            // and give 9.99. The sums share the places of info, which is why place 1, the name, is
            // left out.
            for (int i : {0, 2, 3})
                sums[i] += info.at(i).toDouble();
        }
        for (const Column &column : columns) {
            const QString points = formatPoints(sums[column.info]);
            header << QStringLiteral("Aggregate ") + column.word +
                          getLmsSpecificHeaderPostFix(lmsType, points);
            pointsPossible << points;
        }
    }
    if (!header.isEmpty()) {
        // Comes after the score columns so that the indicator is the last caption, above the #
        // that ends each D2L row.
        if (lmsType == LMSD2L)
            header << QStringLiteral("End-of-Line Indicator");
        else if (lmsType == LMSCanvas)
            header << QStringLiteral("Current Score") << QStringLiteral("Final Score");
        appendRow(table, header);
        if (lmsType == LMSCanvas)
            appendRow(table,
                      pointsPossible << QStringLiteral("(read only)") << QStringLiteral("(read only)"));
    }
}

// Writes roster students only, without the unregistered remotes of the other two tables. The
// remote that scoreCells reports in used has no column here.
void DLExportData::feedRowsForLMSExport(unsigned lmsType, Table &table, Table &)
{
    const QString empty = getEmptyScoreCell(lmsType, settings->getUploadAbsentAsZero());
    for (const LMSEntry &student : sortedRoster()) {
        QString used;
        QStringList row = getLmsStudentCells(lmsType, student.firstName, student.lastName, student.studentId,
                                             student.lmsUserId, student.sisId) +
                          scoreCells(student.lastName + QStringLiteral(", ") + student.firstName,
                                     student.studentId.toLower(), QString(), empty, used);
        if (lmsType == LMSD2L)
            row << QStringLiteral("#");
        appendRow(table, row);
    }
}

// ---- Upload table ----

bool DLExportData::buildUploadScoresTable(Table &table, Table &sessionInfoTable,
                                          const QMap<int, QStringList> &selected, bool lastName,
                                          bool firstName, bool studentId, bool remoteId, int sessionMode,
                                          int pointsMode)
{
    storeOptions(selected, lastName, firstName, studentId, remoteId, sessionMode, pointsMode);
    feedUploadHeader(table, sessionInfoTable);
    feedUploadScoresRows(table);
    BXDEBUG << "DLExportData: upload table of" << table.size() << "rows";
    return true;
}

// The score cells of this header are keys: with points mode 0, session 4 gives 4_Total and the
// aggregate gives Aggregate_Total. Session information is stored in either case, as a key carries
// neither the session's name nor its points possible.
void DLExportData::feedUploadHeader(Table &table, Table &sessionInfoTable)
{
    QStringList header = leadingCaptions();
    const QList<Column> columns = columnsOf(pointsMode);
    for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it) {
        QStringList info;
        getSessionPointsPossible(getSession(it.key()), info);
        sessionInfoTable.insert(it.key(), info);
        if (sessionMode == 0)
            for (const Column &column : columns)
                header << QString::number(it.key()) + QLatin1Char('_') + column.uploadWord;
    }
    if (sessionMode != 0)
        for (const Column &column : columns)
            header << QStringLiteral("Aggregate_") + column.uploadWord;
    if (!header.isEmpty())
        appendRow(table, header);
}

// Absence is NV in this table whatever the LMS; the setting that turns it into zero is not
// consulted.
void DLExportData::feedUploadScoresRows(Table &table)
{
    // The LMS clients match by these cells: no formula guard here.
    const QString empty = QStringLiteral("NV");
    for (const QString &id : sortedUnregistered())
        appendRow(table, unregisteredRow(id, empty, false));
    const unsigned cms = settings->getCms();
    // D2L and Canvas rows carry the LMS user ID unless the SIS ID setting is on; a student whose
    // LMS user ID is blank falls back on the student ID, so one column can hold both kinds.
    const bool byLmsUserId = (cms == LMSD2L || cms == LMSCanvas) && !clsGlobalSettingsXml::getFillSISID();
    for (const LMSEntry &student : sortedRoster()) {
        const QString idCell =
            byLmsUserId && !student.lmsUserId.trimmed().isEmpty() ? student.lmsUserId : student.studentId;
        appendRow(table, studentRow(student, idCell, empty, false));
    }
}
