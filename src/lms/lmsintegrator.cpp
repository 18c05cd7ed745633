/*
 * Turns score tables into the XML grade documents sent to an LMS, turns the replies into rows of
 * upload errors, and passes remote IDs from a roster download to the gradebook. For an upload,
 * formatGradesForUpload builds one batch per call and moves the caller's row forward, naming
 * columns through fetchSessionName and fetchSessionPointsPossible. Scores without an LMS
 * identifier collect in unsentRows across the batches, and withHeldBack or reportHeldBack adds
 * them to the outcome. The tally therefore has to be reset between uploads, not between batches.
 * For a roster, prepareUnregisteredRemoteIDs fills the list that updateRemoteIDFile then shortens.
 */
#include "lms/lmsintegrator.h"

#include "core/clsglobalsettingsxml.h"
#include "core/guardedxml.h"
#include "core/logs.h"
#include "core/savefilewrite.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "remotes/carddata.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"

#include <QDomDocument>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

const QString LMSIntegrator::courseNameSeparator = QStringLiteral(" - ");
const QString LMSIntegrator::courseIdAttribute = QStringLiteral("id");
const QString LMSIntegrator::courseNameAttribute = QStringLiteral("name");
const QString LMSIntegrator::coursePublishedAttribute = QStringLiteral("published");
const QString LMSIntegrator::blackboardCourseElement = QStringLiteral("coursemembership");
const QString LMSIntegrator::passwordRequiredText =
    QStringLiteral("Password is required and cannot be blank");
const QString LMSIntegrator::ssoKeyRequiredText = QStringLiteral("SSO Key is required and cannot be blank");
const QString LMSIntegrator::userNameRequiredText =
    QStringLiteral("Username is required and cannot be blank");
const QString LMSIntegrator::noStudentEnrollmentText =
    QStringLiteral("No student enrollment found in the roster.");
const QString LMSIntegrator::rosterFailedText = QStringLiteral(
    "The roster could not be downloaded from the LMS; the course roster was not changed. Check "
    "your internet connection and try again.");
const QString LMSIntegrator::pointsPossibleLessText =
    QStringLiteral("Uploaded points possible less than existing points possible in LMS");
const QString LMSIntegrator::scoreLessText = QStringLiteral("Uploaded score less than existing score in LMS");
const QString LMSIntegrator::notEnrolledText = QStringLiteral("Student(s) not enrolled in LMS");
const QString LMSIntegrator::noLmsIdText = QStringLiteral("No LMS id in the roster");
const QString LMSIntegrator::existingAssignmentText =
    QStringLiteral("Error: upload score with exist assignment");
// Stands in when a session column has no points cell above 0, so a line item never goes out worth
// nothing.
const QString LMSIntegrator::defaultPointsPossible = QStringLiteral("100");
const QString LMSIntegrator::serverErrorPrefix = QStringLiteral("The server returned the following error: ");

namespace {

// Only a cell with exactly this text, untrimmed, follows the absent-as-zero setting; every other
// cell follows the zero-as-zero one.
const QString notAvailable = QStringLiteral("NV");
const QString scoreType = QStringLiteral("ballotix polling scores");

// Upload tables are written in the C form whatever the user's locale.
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    // A text that is no number, an empty one included, leaves value at 0 and returns false, so
    // callers must test the result to tell it from a real 0.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

QString twoDecimals(double value)
{
    // QString::number ignores the user's locale, so the decimal sign is always a point: 7.5
    // becomes "7.50".
    return QString::number(value, 'f', 2);
}

// The student's identifier for the LMS: the id without "#", or the LMS
// user id the roster download recorded for it.
QString lmsIdentifier(const QString &studentId, const QMap<QString, QString> &lmsIds)
{
    QString id = studentId.trimmed();
    id.remove(QLatin1Char('#'));
    if (lmsIds.isEmpty())
        return id;
    // The lookup uses the lower-case id, so the keys of lmsIds must be lower-case and without "#":
    // "#AB12" finds the entry "ab12".
    id = id.toLower();
    const auto it = lmsIds.constFind(id);
    if (it == lmsIds.constEnd())
        return id;
    QString value = it.value();
    // Recorded ids may still carry the quotes of their source, which must not reach the LMS: "u42"
    // in quotes becomes u42. The size test leaves a bare pair of quotes as it is.
    if (value.size() > 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// One score of one student, with its numbers already formatted as the text that goes into the XML
// attributes.
struct LineItem
{
    QString name;
    QString pointsPossible;
    QString score;
};

// An empty items list means there is nothing to send for the student; the batch loop and its
// look-ahead both test that, not the id.
struct UploadUser
{
    QString id;
    QList<LineItem> items;
};

// The writer escapes the attribute values, so names and ids are passed plain. No XML declaration
// is written, as writeStartDocument is not called.
QString gradeDocument(const QString &courseId, const QList<UploadUser> &users)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartElement(QStringLiteral("coursegradebook"));
    writer.writeAttribute(QStringLiteral("courseid"), courseId);
    for (const UploadUser &user : users) {
        writer.writeStartElement(QStringLiteral("user"));
        writer.writeAttribute(QStringLiteral("id"), user.id);
        writer.writeAttribute(QStringLiteral("usertype"), QStringLiteral("S"));
        for (const LineItem &item : user.items) {
            writer.writeEmptyElement(QStringLiteral("lineitem"));
            writer.writeAttribute(QStringLiteral("name"), item.name);
            writer.writeAttribute(QStringLiteral("pointspossible"), item.pointsPossible);
            writer.writeAttribute(QStringLiteral("type"), scoreType);
            writer.writeAttribute(QStringLiteral("score"), item.score);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

// Gives the login to show for an id from a reply. The map may hold its keys with or without
// quotes, so both forms are tried; an id found in neither is shown itself.
QString studentLogin(const QString &student, const QMap<QString, QString> &logins)
{
    if (student.isEmpty())
        return student;
    auto it = logins.constFind(student);
    if (it != logins.constEnd())
        return it.value();
    it = logins.constFind(QLatin1Char('"') + student + QLatin1Char('"'));
    return it != logins.constEnd() ? it.value() : student;
}

} // namespace

// The gradebook may be null: the methods that use it test it first and then do without its
// settings and lists.
LMSIntegrator::LMSIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                             QObject *parent)
    : QObject(parent), config(std::move(config)), lmsIndex(lmsIndex), gradebook(gradebook)
{
}

// Belongs before the first batch of an upload; between batches it would lose the rows held back so
// far and the count of scores.
void LMSIntegrator::resetUploadTally()
{
    clearHeldBack();
    scoresSent = 0;
}

void LMSIntegrator::clearHeldBack()
{
    // Both are cleared together: a key left behind would make holdBack drop the same score in the
    // next upload without a row.
    unsentRows.clear();
    unsentKeys.clear();
}

void LMSIntegrator::holdBack(const QString &session, const QString &student, const QString &score)
{
    // A batch's look-ahead meets the next batch's rows too: each is kept once,
    // found by a key, as a course without LMS ids holds back every score.
    const QString key = session + QChar(0x1f) + student + QChar(0x1f) + score;
    // The 0x1f in the key keeps the three parts apart, so that "ab" with "c" does not match "a"
    // with "bc".
    if (unsentKeys.contains(key))
        return;
    unsentKeys.insert(key);
    // The six cells are in the order parseUploadResponse uses: number, message, detail, session,
    // student, score. The number stays "1" on each held-back row.
    unsentRows << QStringList{QStringLiteral("1"), notEnrolledText, noLmsIdText, session, student, score};
}

// Returns true when it has emitted the held-back rows as the upload's result, false when there are
// none. The rows are kept, so a second call would emit them again.
bool LMSIntegrator::reportHeldBack()
{
    if (unsentRows.isEmpty())
        return false;
    BXDEBUG << "upload:" << scoresSent << "scores sent," << unsentRows.size()
            << "held back without an LMS id";
    emit on_completedGradesUpload(unsentRows);
    return true;
}

QList<QStringList> LMSIntegrator::withHeldBack(QList<QStringList> rows) const
{
    // After a batch that is not the last and brought no errors, the list stays empty; the
    // held-back rows then wait for the last batch or the first one with errors.
    if (lastBatchSent || !rows.isEmpty())
        rows << unsentRows;
    return rows;
}

bool LMSIntegrator::setFlag(bool value)
{
    // The flag only records the request; work in progress has to ask getFlag to notice it. The
    // return value is always true and does not give the old state.
    abortRequested = value;
    return true;
}

bool LMSIntegrator::getFlag()
{
    return abortRequested;
}

void LMSIntegrator::requestFinished(QString) {}

void LMSIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError, QString) {}

// Starts a roster download with a fresh list of the IDs still without a student. Without a
// gradebook the list stays empty.
void LMSIntegrator::prepareUnregisteredRemoteIDs()
{
    rosterFailed = false;
    unregisteredRemoteIDs.clear();
    if (!gradebook)
        return;
    if (!gradebook->getClearPreviousRegistrationsOnSync()) {
        unregisteredRemoteIDs = gradebook->getUnregisteredRemoteIDs() + gradebook->getUnregisteredAppIDs();
        return;
    }
    // When a sync clears earlier registrations, every ID seen in a session counts as unregistered
    // again, not just those without a student now.
    unregisteredRemoteIDs = gradebook->getAllSessionRemoteIDs();
    const clsLectures *lectures = gradebook->loadedLectures();
    if (!lectures)
        return;
    // IDs that the loaded lectures do not contain are taken out. remove_if only moves the kept
    // ones forward; erase then cuts off the rest. With no lectures loaded, the list stays
    // unfiltered.
    unregisteredRemoteIDs.erase(
        std::remove_if(unregisteredRemoteIDs.begin(), unregisteredRemoteIDs.end(),
                       [lectures](const QString &id) { return !lectures->containsClicker(id); }),
        unregisteredRemoteIDs.end());
}

// Works on its own copy of remoteIds, so the pairs dropped here stay in the caller's map.
bool LMSIntegrator::updateRemoteIDFile(QString coursePath, QMap<QString, QString> remoteIds)
{
    Q_UNUSED(coursePath) // the gradebook's current course is the download's
    if (remoteIds.isEmpty())
        return true;
    // One refused pair would make the gradebook refuse the whole batch.
    int dropped = 0;
    for (auto it = remoteIds.begin(); it != remoteIds.end();) {
        if (RemoteIDFileHandler::isWritableId(it.key()) && RemoteIDFileHandler::isWritableId(it.value())) {
            ++it;
            continue;
        }
        // erase returns the next entry, so the iterator is not advanced again here; using the old
        // one after the erase would be invalid.
        it = remoteIds.erase(it);
        ++dropped;
    }
    if (dropped > 0)
        BXWARNING << "remote IDs from the LMS dropped, unwritable:" << dropped;
    // The list holds IDs with a leading "#", while a key may come without: "1A2B" removes "#1A2B".
    // This runs after the filter, so an ID whose pair was dropped stays listed as unregistered.
    for (auto it = remoteIds.cbegin(); it != remoteIds.cend(); ++it)
        unregisteredRemoteIDs.removeAll(it.key().contains(QLatin1Char('#')) ? it.key()
                                                                            : QLatin1Char('#') + it.key());
    if (gradebook && !remoteIds.isEmpty())
        gradebook->appendNewRegistrations(remoteIds);
    return true;
}

bool LMSIntegrator::writeTextFile(QString path, QString text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing roster file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        BXWARNING << "cannot write roster file" << path << file.errorString();
        return false;
    }
    if (!writeAndCommit(file, text.toUtf8())) {
        BXWARNING << "roster file not written" << path << file.errorString();
        return false;
    }
    return true;
}

// Builds the column name shown in the LMS from a key such as "3_Perf": the session number, then
// the kind of score. The grade upload tails setting chooses between long and short endings. A key
// whose session is unknown gives an empty name.
const QString LMSIntegrator::fetchSessionName(QString columnKey, QMap<int, QStringList> sessions)
{
    const QStringList parts = columnKey.split(QLatin1Char('_'));
    const bool tails = clsGlobalSettingsXml::getGradeUploadTails();
    // Aggregate columns belong to no session and are named from the key alone: "Aggregate_Total"
    // stays so with tails and becomes "Aggregate Total" without.
    if (parts.at(0) == QLatin1String("Aggregate") && parts.size() > 1) {
        const QString &kind = parts.at(1);
        const QString spaced = parts.at(0) + QLatin1Char(' ') + kind;
        if (kind == QLatin1String("Total") || kind == QLatin1String("Performance") ||
            kind == QLatin1String("Participation"))
            return tails ? columnKey : spaced;
        if (kind == QLatin1String("Perf"))
            return tails ? QStringLiteral("Aggregate_Performance") : QStringLiteral("Total_PF");
        if (kind == QLatin1String("Part"))
            return tails ? QStringLiteral("Aggregate_Participation") : QStringLiteral("Total_PR");
    }
    // A first part that is no number becomes 0, and so finds a session only if the map has the key
    // 0.
    const int number = parts.at(0).toInt();
    const auto session = sessions.constFind(number);
    if (session == sessions.constEnd())
        return QString();

    QStringList restParts;
    // Blank parts are skipped only before the first real one: "3__Perf" gives "Perf", while a
    // blank part further on keeps its underscore.
    for (int i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (restParts.isEmpty() && part.isEmpty())
            continue;
        restParts << part;
    }
    const QString rest = restParts.join(QLatin1Char('_'));
    const bool performance = rest.endsWith(QLatin1String("Perf"), Qt::CaseInsensitive);
    const bool participation = rest.endsWith(QLatin1String("Part"), Qt::CaseInsensitive);
    QString suffix;
    // For "3_Perf" the ending is "_PF" without tails and "_Performance" with them. Another kind
    // gets no ending without tails, and its own text with them.
    if (!tails)
        suffix = performance ? QStringLiteral("_PF") : participation ? QStringLiteral("_PR") : QString();
    else
        suffix = performance     ? QStringLiteral("_Performance")
                 : participation ? QStringLiteral("_Participation")
                                 : QLatin1Char('_') + rest;

    // Cell 1 is the base of the name; unless the setting asks for the name alone, cell 4 follows
    // after a space, with its slashes turned to dashes.
    QString name = session->value(1).trimmed();
    if (!clsGlobalSettingsXml::getGradeUploadUseSessionNameOnly())
        name += QLatin1Char(' ') + session->value(4).trimmed().replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + suffix;
}

const QString LMSIntegrator::fetchSessionPointsPossible(QString columnKey, QMap<int, QStringList> sessions)
{
    const QStringList parts = columnKey.split(QLatin1Char('_'));
    const QString kind = parts.value(1);
    // Cell 0 serves every kind that is neither performance nor participation.
    int cell = 0;
    if (kind == QLatin1String("Performance") || kind.toUpper() == QLatin1String("PERF"))
        cell = 2;
    else if (kind == QLatin1String("Participation") || kind.toUpper() == QLatin1String("PART"))
        cell = 3;

    // An aggregate is worth the sum over all sessions, skipping cells that are no numbers: "10",
    // "" and "5.5" give "15.50".
    if (parts.at(0) == QLatin1String("Aggregate")) {
        double sum = 0;
        for (const QStringList &session : qAsConst(sessions)) {
            double value = 0;
            if (readNumber(session.value(cell), value))
                sum += value;
        }
        return twoDecimals(sum);
    }
    const auto session = sessions.constFind(parts.at(0).toInt());
    double value = 0;
    // A session's own points go out as the cell's text, not reformatted: "50" stays "50", where an
    // aggregate would give "50.00".
    if (session != sessions.constEnd() && readNumber(session->value(cell), value) && value > 0)
        return session->value(cell);
    return defaultPointsPossible;
}

// Builds the document of one batch and moves row to where the next call goes on; a row past the
// end means the upload is done. Row 0 holds the column keys and is not skipped here, so a caller
// starts after it. Keys must run from 0 without gaps, as the last row is taken from the size.
// maxUsers must be above 0, or no row is ever taken.
const QString LMSIntegrator::formatGradesForUpload(QMap<int, QStringList> scores,
                                                   QMap<int, QStringList> sessions, QString courseId,
                                                   int &row, int maxUsers,
                                                   const QMap<QString, QString> &lmsIds)
{
    const int last = scores.size() - 1;
    const bool absent = gradebook && gradebook->getUploadAbsentAsZero();
    const bool zero = gradebook && gradebook->getUploadZeroAsZero();
    const QStringList header = scores.value(0);

    // A row counts only with at least four cells, no "#" at the start of cells 0 and 2, and text
    // in cell 3.
    const auto eligible = [](const QStringList &cells) {
        return cells.size() > 3 && !cells.at(0).startsWith(QLatin1Char('#')) &&
               !cells.at(2).startsWith(QLatin1Char('#')) && !cells.at(3).trimmed().isEmpty();
    };
    // Decides whether a cell is sent at all. "7.5" always goes; "0" goes only with the
    // zero-as-zero setting or UploadUnAvailableScoresAsZero, and "NV" only with the absent-as-zero
    // setting or that same option.
    const auto uploaded = [this, absent, zero](const QString &cell) {
        if (cell == notAvailable ? absent : zero)
            return true;
        double value = 0;
        return (readNumber(cell, value) && value > 0) || config.UploadUnAvailableScoresAsZero;
    };

    // The user of a row with what it would send; held back, and no user,
    // when the row's student has no LMS id.
    const auto userOf = [&](const QStringList &cells) {
        UploadUser user;
        if (!eligible(cells))
            return user;
        // Scores start at column 4, and the header cell of the same column holds the key that
        // names the session.
        for (int c = 4; c < cells.size(); ++c) {
            if (!uploaded(cells.at(c)))
                continue;
            const QString key = header.value(c).trimmed();
            LineItem item;
            item.name = fetchSessionName(key, sessions);
            item.pointsPossible = fetchSessionPointsPossible(key, sessions);
            double value = 0;
            // A cell let through by a setting but without a number, such as "NV", is sent as
            // "0.00".
            item.score = twoDecimals(readNumber(cells.at(c), value) ? value : 0);
            user.items << item;
        }
        if (user.items.isEmpty())
            return user;
        user.id = lmsIdentifier(cells.at(2), lmsIds);
        // Tested only after the items are built, so a student with nothing to send causes no
        // held-back row, and one with three scores causes three.
        if (user.id.isEmpty()) {
            for (const LineItem &item : qAsConst(user.items))
                holdBack(item.name, cells.at(2).trimmed(), item.score);
            user.items.clear();
        }
        return user;
    };

    QList<UploadUser> users;
    // Collects the columns this batch really sends, each name once, for the zeros of unregistered
    // students below.
    QMap<QString, QString> sessionPointsByName;
    while (row <= last && users.size() < maxUsers) {
        const UploadUser user = userOf(scores.value(row));
        if (!user.items.isEmpty()) {
            for (const LineItem &item : user.items)
                sessionPointsByName.insert(item.name, item.pointsPossible);
            users << user;
        }
        ++row;
    }

    // The caller stops when nothing further would be sent.
    bool more = false;
    // Stops at the first row with something to send and leaves row alone, so the next batch starts
    // with the rows passed over. Without such a row, each remaining one has gone through userOf
    // and been held back where needed, so jumping to the end loses none.
    for (int r = row; r <= last && !more; ++r)
        more = !userOf(scores.value(r)).items.isEmpty();
    // With rows 0 to 5 and nothing to send after row 2, row goes from 3 to 6 and the caller is
    // spared an empty batch.
    if (!more)
        row = scores.size();
    if (users.isEmpty())
        return QString();

    // These students come on top of maxUsers and are added to each batch that has users, with
    // zeros only for the columns of that batch.
    if (config.UploadUnRegisteredStudentsAsZero && gradebook) {
        const QMap<QString, CardData> unregistered = gradebook->getUnregisteredStudentInfo();
        for (const CardData &card : unregistered) {
            UploadUser user;
            user.id = lmsIdentifier(card.getStudentID(), lmsIds);
            // Zeros of nobody are no zeros at all.
            if (user.id.isEmpty())
                continue;
            for (auto it = sessionPointsByName.cbegin(); it != sessionPointsByName.cend(); ++it)
                user.items << LineItem{it.key(), it.value(), twoDecimals(0)};
            users << user;
        }
    }
    // Counts scores when the document is built, zeros of unregistered students included, whether
    // or not the LMS accepts them later.
    for (const UploadUser &user : qAsConst(users))
        scoresSent += user.items.size();
    return gradeDocument(courseId, users);
}

// An empty result means the server reported no error, which is also how a blank reply is read.
// Each row has six cells: number, message, detail, session, student, value.
QList<QStringList> LMSIntegrator::parseUploadResponse(QString reply)
{
    QList<QStringList> rows;
    if (reply.trimmed().isEmpty())
        return rows;
    QDomDocument document;
    if (!GuardedXml::setContent(&document, HttpCommunication::xmlForParser(reply))) {
        // An HTML page or a status text is a failure, never "all accepted".
        rows << QStringList{
            QStringLiteral("1"), serverErrorPrefix + reply, QString(), QString(), QString(), QString()};
        return rows;
    }
    const QMap<QString, QString> logins = lmsStudentLoginMap;
    for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        // Group names are compared in upper case, so the server's spelling may vary in case;
        // groups with other names add no rows.
        const QString name = group.tagName().trimmed().toUpper();
        enum { Unknown, NotEnrolled, Generic, Score, Points } kind = Unknown;
        if (name == QLatin1String("USERDOESNOTEXISTERRORS"))
            kind = NotEnrolled;
        else if (name == QLatin1String("GENERICERRORS"))
            kind = Generic;
        else if (name == QLatin1String("SCOREUPDATEERRORS"))
            kind = Score;
        else if (name == QLatin1String("POINTSPOSSIBLEUPDATEERRORS") ||
                 name == QLatin1String("POINTSPOSSIBLEPOSTERRORS"))
            kind = Points;
        if (kind == Unknown)
            continue;
        const QDomNodeList errors = group.childNodes();
        // Goes through all child nodes, not just elements, because a generic error is read from a
        // node's own text.
        for (int i = 0; i < errors.size(); ++i) {
            const QDomNode error = errors.at(i);
            const QDomElement element = error.toElement();
            // For score and points errors the line item is the first child of the user. If that is
            // no element, the session stays blank and the value falls back to "0".
            const QDomElement first = error.firstChild().toElement();
            QString message, session, student, value;
            switch (kind) {
            case NotEnrolled:
                message = notEnrolledText;
                student = element.attribute(QStringLiteral("id"));
                break;
            case Generic:
                message = QStringLiteral("Generic Error");
                student = error.nodeValue();
                break;
            case Score:
                message = scoreLessText;
                session = first.attribute(QStringLiteral("name"));
                student = element.attribute(QStringLiteral("id"));
                value = first.attribute(QStringLiteral("score"), QStringLiteral("0"));
                break;
            default:
                message = pointsPossibleLessText;
                session = first.attribute(QStringLiteral("name"));
                student = element.attribute(QStringLiteral("id"));
                value = first.attribute(QStringLiteral("pointspossible"), QStringLiteral("0"));
                break;
            }
            // The number runs on across groups: two students not enrolled and then one score error
            // give 1, 2 and 3.
            rows << QStringList{QString::number(rows.size() + 1), message, QString(), session,
                                studentLogin(student, logins),    value};
        }
    }
    return rows;
}
