/*
 * Speaks to a grade-book plug-in on an LMS server by posting form fields with the log-in data and
 * reading XML back. What differs between plug-ins (paths, roster file layout, refusal texts) sits
 * in the PluginSite value given at construction. The credential check and the course list wait on
 * a request object of their own, while roster and grade requests share `communication` and end in
 * the two reply slots, where requestMode tells which one is pending. A roster has to be read
 * before grades are sent, because formatCourseRoster fills the student id map that uploadGrades
 * passes on.
 */
#include "lms/moodleintegrator.h"

#include "core/csvfields.h"
#include "core/guardedxml.h"
#include "core/lmsconfig.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "lms/peertext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDomDocument>
#include <QLabel>
#include <QMessageBox>

const QString MoodleIntegrator::noDataToUploadText = QStringLiteral("No data found to upload.");
const QString MoodleIntegrator::rosterErrorTitle = QStringLiteral("Roster Download Error");
const QString MoodleIntegrator::noRosterText = QStringLiteral("No roster found");
const QString MoodleIntegrator::notRecognizedText = QStringLiteral(
    "The login credentials you entered were not recognized. Please check your entries and try again.");
const QString MoodleIntegrator::notRespondingText = QStringLiteral(
    "The server is not responding and has timed out. Please check your entries and try again.");

namespace {

const QString notDeployedText =
    QStringLiteral("The Ballotix integrate plug-in is not deployed on this LMS server.");
const QString singleSignOnText = QStringLiteral(
    "This LMS server is configured to use single sign-on. Please check your SSO settings and try "
    "again.");
const QString keyMismatchText = QStringLiteral(
    "The key entered does not match the shared key on the LMS. Please check your entry and try again.");
const QString invalidLoginText =
    QStringLiteral("The login credentials entered are not valid. Please check your entries and try again.");
const QString sslRequiredText = QStringLiteral(
    "The server you have specified requires SSL encryption. Please update the URL to use https or "
    "specify a different server.");
// Compared with the whole reply body, never searched for inside it.
const QString forbidden = QStringLiteral("Forbidden");
// Put after the HTTP status in place of a bare refusal. Status 403 gives "403 :
// ballotix_service.php:820", which processResponse turns into notRecognizedText: it calls
// pluginError with keyAt820 false, so only its own test for a leading "403" matches.
const QString forbiddenTail = QStringLiteral(" : ballotix_service.php:820");

} // namespace

MoodleIntegrator::PluginSite MoodleIntegrator::moodleSite()
{
    // The values are positional and must keep the order of the struct's members. The students and
    // gradebook paths end in a slash because the course id is appended to them. In a roster row,
    // :studentid: takes the login from the emailid attribute, and the LMS id follows in the "\t%1"
    // column.
    return {QStringLiteral("blocks/ballotix/rest.php/authenticate"),
            QStringLiteral("blocks/ballotix/rest.php/courses"),
            QStringLiteral("blocks/ballotix/rest.php/students/"),
            QStringLiteral("blocks/ballotix/rest.php/gradebook/"),
            lmsRosterFile(LMSMoodle),
            QStringLiteral("First name \t Surname \t Email address \t Internal ID"),
            QStringLiteral(":first:\t :last:\t :studentid:"),
            QStringLiteral("\t%1"),
            false,
            forbidden,
            forbiddenTail};
}

MoodleIntegrator::MoodleIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                                   QObject *parent)
    : MoodleIntegrator(gradebook, std::move(config), lmsIndex, parent, moodleSite())
{
}

MoodleIntegrator::MoodleIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                                   QObject *parent, PluginSite site)
    : LMSIntegrator(gradebook, std::move(config), lmsIndex, parent), site(std::move(site))
{
}

// Hashes "key:stamp" with SHA-1 and appends the stamp in clear, since the digest cannot be
// recomputed without it. For the key " abc " and t = 1000 the hashed text is "abc:1000", and the
// result is 40 hex digits followed by "|1000".
QString MoodleIntegrator::keyDigest(const QString &sharedKey, quint32 t)
{
    const QString stamp = QString::number(t);
    const QByteArray digest = QCryptographicHash::hash(
        (sharedKey.trimmed() + QLatin1Char(':') + stamp).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()) + QLatin1Char('|') + stamp;
}

// Joins with exactly one added slash when lmsUrl lacks it, so users may enter the address either
// way; lmsUrl itself stays as entered.
QString MoodleIntegrator::requestUrl(const QString &path) const
{
    QString url = lmsUrl;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + path;
}

// Builds the log-in fields afresh for each request, because the key digest carries the current
// time. An empty method leaves _method out, as the credential check needs.
QMap<QString, QString> MoodleIntegrator::credentials(const QString &method) const
{
    QMap<QString, QString> fields{{QStringLiteral("_login"), userName}};
    if (!method.isEmpty())
        fields.insert(QStringLiteral("_method"), method);
    // A shared key of nothing but spaces counts as no key, in line with the trimming in keyDigest.
    // With a key, _password carries instSsoKey and the user's own password is not sent.
    if (ssoKey.trimmed().isEmpty()) {
        fields.insert(QStringLiteral("_password"), password);
    } else {
        fields.insert(QStringLiteral("_key"), keyDigest(ssoKey, quint32(QDateTime::currentSecsSinceEpoch())));
        fields.insert(QStringLiteral("_password"), instSsoKey);
    }
    return fields;
}

// 204 is a success without a body, so a caller that goes on to parse the reply must cope with
// empty text.
bool MoodleIntegrator::accepted(const HttpCommunication &http)
{
    return http.httpStatus == 200 || http.httpStatus == 204;
}

QString MoodleIntegrator::replyText(const HttpCommunication &http, const QString &rejected,
                                    const QString &tail)
{
    // The HTTP layer words a missing reply; the plug-in's tables see none.
    if (http.httpStatus == 0)
        return QString();
    // A bare refusal becomes a text with the status in front, so that processResponse can
    // recognize it; other bodies pass through unchanged.
    if (http.returnData == rejected)
        return QString::number(http.httpStatus) + tail;
    return http.returnData;
}

// Posts without a receiver, where the asynchronous callers pass `this`, and reads the outcome from
// http straight after the call. The caller owns http and can inspect its status and body
// afterwards.
bool MoodleIntegrator::postAndWait(const QString &path, const QString &method, HttpCommunication &http)
{
    // Must come before the post, or the request would run without the limits and TLS set-up of
    // `communication`.
    http.copySettingsFrom(communication);
    http.post(requestUrl(path), credentials(method), HttpCommunication::formContentType, nullptr, QString());
    // Logs only the last path part, such as "authenticate", with status and size; the form fields
    // hold credentials and stay out of the log.
    BXDEBUG << metaObject()->className() << "request" << path.section(QLatin1Char('/'), -1) << "status"
            << http.httpStatus << "reply bytes" << http.replyBody.size();
    return accepted(http);
}

// Maps known markers in a reply to user texts; the first match wins and an empty result means no
// marker was found. keyAt820 decides whether the 820 marker means a key mismatch or is left to the
// caller.
QString MoodleIntegrator::pluginError(const QString &reply, bool keyAt820)
{
    const QString lower = reply.toLower();
    if (lower.contains(QLatin1String("object not found!")))
        return notDeployedText;
    if (lower.contains(QLatin1String("ballotix_service.php:791")) ||
        lower.contains(QLatin1String("ballotix_service.php:789")))
        return singleSignOnText;
    // This one must be the whole reply apart from outer white space, and the tests from here on
    // respect case, unlike those above.
    if (reply.trimmed() == QLatin1String("title=\"Site Unavailable\""))
        return notRespondingText;
    if ((keyAt820 && reply.contains(QLatin1String("ballotix_service.php:820"))) ||
        reply.contains(QLatin1String("ballotix_service.php:822")))
        return keyMismatchText;
    if (reply.contains(QLatin1String("ballotix_service.php:289")))
        return invalidLoginText;
    if (reply.contains(QLatin1String("SSL_REQUIRED")))
        return sslRequiredText;
    return QString();
}

// Returns a user text for a known failure, otherwise the reply itself, so the server's own words
// can reach the user.
const QString MoodleIntegrator::processResponse(QString reply)
{
    if (reply.toLower().contains(QLatin1String("<title>404 - file or directory not found.</title>")))
        return notDeployedText;
    const QString message = pluginError(reply, false);
    if (!message.isEmpty())
        return message;
    if (reply.startsWith(QLatin1String("403")))
        return notRecognizedText;
    return reply;
}

const QString MoodleIntegrator::verifyCredentials()
{
    HttpCommunication http;
    if (postAndWait(site.authenticatePath, QString(), http))
        return QString();
    // Has to be caught before replyText, which gives an empty text for status 0, and an empty
    // return here means success.
    if (http.httpStatus == 0)
        return notRespondingText;
    return processResponse(replyText(http, site.verifyRejection, site.verifyRejectionTail));
}

const QMap<QString, QString> MoodleIntegrator::downloadCourseList()
{
    HttpCommunication http;
    if (postAndWait(site.coursesPath, QStringLiteral("get"), http))
        return processCourseList(http.replyBody);
    // The refusal text is not handed on: the caller gets an empty map, and only the text's size is
    // logged.
    const QString message = processResponse(replyText(http, forbidden, forbiddenTail));
    BXDEBUG << "course list refused, message bytes" << message.size();
    return {};
}

// Maps course id to display name; a reply that does not parse gives an empty map. Child elements
// of the root are taken whatever their tag.
const QMap<QString, QString> MoodleIntegrator::processCourseList(QString reply)
{
    LMSConfig lmsConfig(QStringLiteral("."), static_cast<BallotixSettings *>(nullptr));
    const bool publishedOnly = lmsConfig.isShowPublishedCoursesOnly();
    const bool showId = lmsConfig.isShowCourseID();
    const QString separator = showId ? lmsConfig.getCourseIDSeparator() : QString();

    QMap<QString, QString> courses;
    QDomDocument document;
    if (!GuardedXml::setContent(&document, HttpCommunication::xmlForParser(reply)))
        return courses;
    for (QDomElement course = document.documentElement().firstChildElement(); !course.isNull();
         course = course.nextSiblingElement()) {
        const QString id = course.attribute(courseIdAttribute);
        const QString name = course.attribute(courseNameAttribute);
        // A course without the published attribute counts as published, so a plug-in that does not
        // send it still gets its courses listed. Case and outer spaces are ignored: " true "
        // passes.
        if (publishedOnly &&
            course.attribute(coursePublishedAttribute, QStringLiteral("True")).trimmed().toUpper() !=
                QLatin1String("TRUE"))
            continue;
        // With ids shown and " - " as separator, id "12" and name "Biology" give "12 - Biology". A
        // repeated id keeps the last course.
        courses.insert(id, showId ? id + separator + name : name);
    }
    BXDEBUG << "courses listed:" << courses.size();
    return courses;
}

const QString MoodleIntegrator::downloadCourseRoster(QString coursePath, QString courseId, bool)
{
    // Always answered through the reply slot: the callers wait on signals.
    this->coursePath = coursePath;
    // Set before the post because both reply slots branch on it; a leftover 1 would send the
    // roster reply to the upload handling.
    requestMode = 0;
    // Must run before the request: it clears rosterFailed and fills the list that the completion
    // signal carries.
    prepareUnregisteredRemoteIDs();
    const QString url = requestUrl(site.studentsPath + courseId);
    emit on_startedRosterDownload();
    return communication.post(url, credentials(QStringLiteral("get")), HttpCommunication::formContentType,
                              this, QString());
}

// Makes no request and emits no signal, so a caller must not wait for a roster after it.
const QString MoodleIntegrator::downloadSectionRoster(QString, QString, QList<QVariant>, bool)
{
    return QString();
}

const QList<QVariant> MoodleIntegrator::downloadSectionEnrollment(QString, QString, QString, bool)
{
    return {};
}

// Returns the file rows keyed, and so sorted, by login, and fills idsByLogin, remoteIDMap and the
// two student maps. When the reply does not parse, remoteIDMap is already empty but the student
// maps keep the values of the previous roster.
const QMap<QString, QString> MoodleIntegrator::formatCourseRoster(QString reply,
                                                                  QMap<QString, QStringList> &idsByLogin)
{
    remoteIDMap.clear();
    QMap<QString, QString> lines;
    QMap<QString, QString> idByLogin;
    QMap<QString, QString> loginById;
    QDomDocument document;
    // A cut-off or broken reply lists only some students: no roster at all.
    rosterReadWhole = GuardedXml::setContent(&document, HttpCommunication::xmlForParser(reply.trimmed()));
    if (!rosterReadWhole) {
        BXWARNING << "roster reply does not parse:" << reply.size() << "characters";
        return lines;
    }
    // Counts all child nodes, not just students, so the total reported to the dialog can exceed
    // the number of rows.
    const QDomNodeList members = document.documentElement().childNodes();
    const QString count = QString::number(members.size());
    emit on_receivedRosterData(count);

    for (int i = 0; i < members.size(); ++i) {
        const QDomElement member = members.at(i).toElement();
        // A member without userType is taken for a student; a node that is not an element is
        // skipped.
        const bool student =
            !member.isNull() &&
            member.attribute(QStringLiteral("userType"), QStringLiteral("S")).trimmed().toUpper() ==
                QLatin1String("S");
        if (student) {
            // Rows are split by newlines and cells may be split by tabs, so the server's texts go
            // through withoutControls before they enter a row.
            const QString login = PeerText::withoutControls(member.attribute(QStringLiteral("emailid")));
            const QString id = PeerText::withoutControls(member.attribute(QStringLiteral("id")));
            QString first = PeerText::withoutControls(member.attribute(QStringLiteral("firstname")));
            QString last = PeerText::withoutControls(member.attribute(QStringLiteral("lastname")));
            QString loginCell = login;
            // Inner quotes are doubled as CSV requires: Ann "Bo" becomes Ann ""Bo"".
            if (site.csvCells) {
                // The template quotes the name cell; the login is a cell of its own.
                first.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                last.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                loginCell = csvQuoted(login);
            }
            QString line = site.rowTemplate;
            line.replace(QStringLiteral(":last:"), last)
                .replace(QStringLiteral(":first:"), first)
                .replace(QStringLiteral(":studentid:"), loginCell);
            lines.insert(login, line);
            // Ids are filed under the lower-case login while rows keep the spelling received, so
            // look-ups have to lower the login first.
            idsByLogin.insert(login.toLower(), QStringList{id});
            idByLogin.insert(login.toLower(), id);
            // No login goes under an empty id: an upload reply naming none
            // names nobody.
            if (!id.trimmed().isEmpty())
                loginById.insert(id, login.toLower());
            // One student may have several remotes: "a1b2, ,C3" files A1B2 and C3 under the same
            // login. A missing attribute splits into one empty piece, which is skipped below.
            const QStringList remotes = member.attribute(QStringLiteral("clickerid")).split(QLatin1Char(','));
            for (const QString &remote : remotes) {
                const QString cleaned = PeerText::withoutControls(remote).trimmed().toUpper();
                if (!cleaned.isEmpty())
                    remoteIDMap.insert(cleaned, login);
            }
        }
        // Sent for skipped nodes too, to stay in step with the total; i counts from 0, so the last
        // one reports total minus one.
        emit on_processedStudentRoster(QStringLiteral("1"), QStringLiteral("1"), QString::number(i), count);
    }
    // Replaced as a whole at the end, so students missing from the new roster lose their entries.
    lmsStudentIdMap = idByLogin;
    lmsStudentLoginMap = loginById;
    BXDEBUG << "roster reply: members" << members.size() << "students" << lines.size() << "remote IDs"
            << remoteIDMap.size();
    return lines;
}

QMap<QString, QString> MoodleIntegrator::getRemoteIDMap()
{
    return remoteIDMap;
}

// Sends one batch and moves row on through the reference; the caller passes the same row again for
// the next batch.
const QString MoodleIntegrator::uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                                             QString courseId, int &row, int maxUsers, bool)
{
    requestMode = 1;
    QString document = formatGradesForUpload(scores, sessions, courseId, row, maxUsers, lmsStudentIdMap);
    if (document.trimmed().isEmpty()) {
        // reportHeldBack already ends the upload when it has rows to report, so the other signal
        // goes out only when it returns false and the dialog gets one ending, not two.
        if (!reportHeldBack())
            emit on_noScoresToUpload();
        return noDataToUploadText;
    }
    // Needs the row already advanced by formatGradesForUpload, and must be set before the post
    // because the reply handling depends on it. A header and 50 students make a size of 51: row 50
    // leaves more to send, row 51 marks the last batch.
    lastBatchSent = row >= scores.size();
    QMap<QString, QString> fields = credentials(QStringLiteral("post"));
    fields.insert(QStringLiteral("_xml"), document.remove(QLatin1Char('\n')).trimmed());
    return communication.post(requestUrl(site.gradebookPath + courseId), fields,
                              HttpCommunication::formContentType, this, QString());
}

void MoodleIntegrator::requestFinished(QString body)
{
    if (requestMode == 1) {
        requestFinishedForUploadScores(body);
        return;
    }
    // Stays empty on success; below, a non-blank message both marks the roster as failed and opens
    // the message box.
    QString message;
    if (accepted(communication)) {
        QMap<QString, QStringList> idsByLogin;
        const QMap<QString, QString> lines = formatCourseRoster(body, idsByLogin);
        // Tested first because an unparsable reply also yields no rows and would otherwise be
        // reported as an empty roster.
        if (!rosterReadWhole) {
            message = rosterFailedText;
        } else if (lines.isEmpty()) {
            message = noRosterText;
        } else {
            QString text;
            for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
                text += it.value();
                // Tries the login as received, then lower, then upper case, and stops at the first
                // hit. "Ann@x" is found at the second try, since formatCourseRoster files ids in
                // lower case.
                for (const QString &login : {it.key(), it.key().toLower(), it.key().toUpper()}) {
                    const auto ids = idsByLogin.constFind(login);
                    if (ids != idsByLogin.constEnd() && !ids->isEmpty()) {
                        const QString id = ids->first();
                        text += site.idColumn.arg(
                            site.csvCells ? QString(id).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                          : id);
                        break;
                    }
                }
                text += QLatin1Char('\n');
            }
            if (!text.trimmed().isEmpty()) {
                // Reached only with a whole reply and at least one row, so a failed download
                // leaves the old file in place.
                writeTextFile(coursePath + QLatin1Char('/') + site.rosterFileName,
                              site.rosterHeader + QLatin1Char('\n') + text);
                if (!remoteIDMap.isEmpty())
                    updateRemoteIDFile(coursePath, remoteIDMap);
            }
        }
    } else {
        message = processResponse(
            body == forbidden ? QString::number(communication.httpStatus) + forbiddenTail : body);
    }
    // Set before the signal, as the sync dialog consults it when the signal arrives.
    rosterFailed = !message.trimmed().isEmpty();
    // Goes out before the message box, so the waiting dialog is not held up until the user closes
    // the box.
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    if (!message.trimmed().isEmpty())
        showRosterError(message);
}

void MoodleIntegrator::showRosterError(const QString &message)
{
    QMessageBox box(QMessageBox::Information,
                    QCoreApplication::translate("MoodleIntegrator", "Roster Download Error"), QString());
    // The message itself is the translation key; a server text without a translation comes back
    // unchanged.
    box.setInformativeText(QCoreApplication::translate("MoodleIntegrator", message.toUtf8().constData()));
    // A peer's text is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which exists only after setInformativeText, so
    // this loop must stay below that call.
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    ModalBox::exec(&box);
}

void MoodleIntegrator::requestFinishedForUploadScores(QString reply)
{
    // Only a refused request whose body is the bare refusal word is reworded; other refusals go to
    // the parser as they came and can still yield error rows.
    const QString text = accepted(communication) || reply != forbidden
                             ? reply
                             : QString::number(communication.httpStatus) + forbiddenTail;
    const QList<QStringList> rows = withHeldBack(parseUploadResponse(text));
    BXDEBUG << "upload reply: status" << communication.httpStatus << "bytes" << reply.size() << "rows"
            << rows.size();
    // Emitted for the reply to each batch, not just the last; withHeldBack decides when the
    // held-back scores join the rows.
    emit on_completedGradesUpload(rows);
}

// Ends a request that failed in the HTTP layer. An upload passes code and message on untouched,
// while a roster download gets a user text and the usual completion signal.
void MoodleIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message)
{
    BXDEBUG << metaObject()->className() << "request failed, mode" << requestMode << "code" << errorCode;
    if (requestMode == 1) {
        emit on_errReturnedGradesUpload(errorCode, message);
        return;
    }
    // A roster that never came ends like any failed roster, so that the
    // sync dialog waiting on it goes on; the old roster file stays.
    QString text;
    // A timeout is judged first, then a refusal with a status; whatever leaves the text blank,
    // such as a lost connection with status 0, falls back to rosterFailedText.
    if (errorCode == QNetworkReply::TimeoutError)
        text = notRespondingText;
    else if (communication.httpStatus > 0)
        text = processResponse(replyText(communication, forbidden, forbiddenTail));
    if (text.trimmed().isEmpty())
        text = rosterFailedText;
    rosterFailed = true;
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    showRosterError(text);
}
