/*
 * Exchanges courses, rosters and grades with Blackboard by posting form fields to its pages and
 * reading Base64 replies that hold XML. A synchronous request goes through postAndWait, which uses
 * an HTTP object of its own and gives the result to the caller. An asynchronous one goes through
 * the shared communication object and ends in requestFinished or requestFinishedWithErr, where
 * requestMode (0 for a roster, 1 for an upload) decides how the reply is read. Both roster paths
 * meet in writeRoster, which relies on the coursePath that downloadCourseRoster stored beforehand.
 */
#include "lms/bbintegrator.h"

#include "core/csvfields.h"
#include "core/guardedxml.h"
#include "core/lmsconfig.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "lms/peertext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDomDocument>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

const QString BBIntegrator::coursesPage = QStringLiteral("getCourses.jsp");
const QString BBIntegrator::rosterPage = QStringLiteral("getRoster.jsp");
const QString BBIntegrator::uploadPage = QStringLiteral("putGrades.jsp");
const QString BBIntegrator::userCheckPage = QStringLiteral("getVerifyUser.jsp");
const QString BBIntegrator::keyCheckPage = QStringLiteral("getUser.jsp");
const QString BBIntegrator::defaultFolder = QStringLiteral("zor-ballotix-bb_bb60");
const QString BBIntegrator::defaultCustomFolder = QStringLiteral("zor-ballotix-bblearn");
const QString BBIntegrator::rosterFileName = lmsRosterFile(LMSBlackboard);
const QString BBIntegrator::rosterHeader = QStringLiteral("Last Name, First Name, Username");
const QString BBIntegrator::ssoInUseText = QStringLiteral(
    "Blackboard is configured to use SSO. Contact your Blackboard administrator for assistance.");
const QString BBIntegrator::notRecognizedText = QStringLiteral(
    "The Blackboard credentials you entered were not recognized. Please check your credentials and try "
    "again");
const QString BBIntegrator::unknownCourseText = QStringLiteral(
    "The Blackboard course id was not recognized. Please check your course exists in blackboard and try "
    "again");
const QString BBIntegrator::notVerifiedText = QStringLiteral(
    "The Blackboard credentials could not be verified. Please check your connection and try again.");
const QString BBIntegrator::noDataToUploadText = QStringLiteral("No data found to upload.");
const QString BBIntegrator::rosterErrorTitle = QStringLiteral("Roster Download Error");
const QString BBIntegrator::noRosterText = QStringLiteral("No roster found");
const QString BBIntegrator::idAttribute = QStringLiteral("id");

namespace {

// Stands in the path templates where pagePath puts the configured folder name.
const QString targetFolder = QStringLiteral(":targetfolder:");

// Trimmed first because an XML declaration is valid only at the very start of the text.
bool parsed(const QString &xml, QDomDocument *document)
{
    return GuardedXml::setContent(document, HttpCommunication::xmlForParser(xml.trimmed()));
}

// The first child of the document element's "code", trimmed; empty when none.
QString errorCode(const QDomDocument &document)
{
    // Needs no null checks: a missing element yields a null node, whose value is an empty string.
    return document.documentElement()
        .firstChildElement(QStringLiteral("code"))
        .firstChild()
        .nodeValue()
        .trimmed();
}

// Ignores case. An unknown code gives an empty string, just as no code does, so a caller that must
// tell the two apart has to look at the code itself and supply its own fallback text.
QString codeMessage(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("SSOINUSE"))
        return BBIntegrator::ssoInUseText;
    if (upper == QLatin1String("UNRECOGNIZEDKEY") || upper == QLatin1String("UNRECOGNIZEDUSERNAME") ||
        upper == QLatin1String("UNRECOGNIZEDPASSWORD"))
        return BBIntegrator::notRecognizedText;
    if (upper == QLatin1String("UNRECOGNIZEDCOURSEID"))
        return BBIntegrator::unknownCourseText;
    return QString();
}

bool accepted(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

BBIntegrator::BBIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                           QObject *parent)
    : LMSIntegrator(gradebook, std::move(config), lmsIndex, parent)
{
}

// The custom folder counts only when its switch is on; a blank name then falls back to
// defaultCustomFolder, not to the folder in defaultPath.
QString BBIntegrator::pagePath(const QString &defaultPath, const QString &customTemplate) const
{
    if (!config.BB_UseCustomFolderName)
        return defaultPath.trimmed();
    QString folder = config.BB_CustomFolderName.trimmed();
    if (folder.isEmpty())
        folder = defaultCustomFolder;
    // Works on a copy, as replace changes the string in place. With the folder "myfolder",
    // "webapps/:targetfolder:/rest/getRoster.jsp" becomes "webapps/myfolder/rest/getRoster.jsp".
    return QString(customTemplate).replace(targetFolder, folder).trimmed();
}

QString BBIntegrator::pageUrl(const QString &page) const
{
    const QString rest = QStringLiteral("/rest/") + page;
    QString url = lmsUrl;
    // Makes a base address with and without a closing slash give the same result.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + pagePath(QStringLiteral("webapps/") + defaultFolder + rest,
                          QStringLiteral("webapps/") + targetFolder + rest);
}

// Builds one of two logins. Without an SSO key the password field carries the user's password;
// with one, it carries instSsoKey and a key field is added. A key of blanks only counts as none,
// here and in verifyCredentials, so the fields fit the page they are sent to.
QMap<QString, QString> BBIntegrator::credentialFields() const
{
    QMap<QString, QString> fields{{QStringLiteral("username"), LMSConfig::encodeBase64(userName)}};
    if (ssoKey.trimmed().isEmpty()) {
        fields.insert(QStringLiteral("password"), LMSConfig::encodeBase64(password));
    } else {
        // The key is trimmed before hashing, so stray blanks in the settings do not change the
        // digest. It is sent as 40 hex digits, without the Base64 step the other fields get.
        const QByteArray digest =
            QCryptographicHash::hash(ssoKey.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex();
        fields.insert(QStringLiteral("key"), QString::fromLatin1(digest));
        fields.insert(QStringLiteral("password"), LMSConfig::encodeBase64(instSsoKey));
    }
    return fields;
}

// Returns false and leaves xml untouched when the reply is not Base64, which also catches an HTML
// page sent in place of an answer.
bool BBIntegrator::decodeReply(const QString &reply, QString *xml)
{
    // Line breaks inside Base64 text are allowed; anything else outside the
    // alphabet means the reply is no building-block answer.
    QString text = reply;
    text.remove(QRegularExpression(QStringLiteral("[\\r\\n\\t ]")));
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    // Padded Base64 comes in groups of four: "QUJD" passes and decodes to "ABC", while "QUJ" is
    // refused for its length. An empty reply is refused as well.
    if (text.isEmpty() || text.size() % 4 != 0 || !base64.match(text).hasMatch())
        return false;
    *xml = LMSConfig::decodeBase64(text);
    return true;
}

// Uses its own HTTP object with the shared one's settings, so that the status and body read below
// belong to this request alone.
bool BBIntegrator::postAndWait(const QString &page, const QMap<QString, QString> &fields, QString *xml)
{
    HttpCommunication http;
    http.copySettingsFrom(communication);
    const QString returned =
        http.post(pageUrl(page), fields, HttpCommunication::formContentType, nullptr, QString());
    const QString trimmed = returned.trimmed().toUpper();
    // The return value of post is not always the reply: when it is "OK" or blank, the text is
    // taken from replyBody instead.
    const QString reply = trimmed == QLatin1String("OK") || trimmed.isEmpty() ? http.replyBody : returned;
    // Both tests are needed, since a login or error page can arrive with a 2xx status and an error
    // status can carry a body.
    const bool ok = accepted(http.httpStatus) && decodeReply(reply, xml);
    BXDEBUG << "Blackboard request" << page << "status" << http.httpStatus << "reply bytes"
            << http.replyBody.size() << (ok ? "read" : "not read");
    return ok;
}

// An empty result covers a reply that does not parse, one without a code and one with an unknown
// code. The roster methods call this only once they have seen an error element, so they turn an
// empty result into rosterFailedText.
const QString BBIntegrator::processResponse(QString reply)
{
    QDomDocument document;
    if (!parsed(reply, &document))
        return QString();
    return codeMessage(errorCode(document));
}

// Returns an empty string when the credentials are accepted, otherwise the text to show.
const QString BBIntegrator::verifyCredentials()
{
    const bool keyed = !ssoKey.trimmed().isEmpty();
    QString xml;
    QDomDocument document;
    // Only a readable answer without an error code accepts the credentials.
    if (!postAndWait(keyed ? keyCheckPage : userCheckPage, credentialFields(), &xml) ||
        !parsed(xml, &document))
        return notVerifiedText;
    const QString code = errorCode(document);
    if (code.isEmpty())
        return QString();
    // A code that codeMessage does not know is still a refusal and must not pass as success.
    const QString message = codeMessage(code);
    return message.isEmpty() ? notVerifiedText : message;
}

// An empty map can mean a failed request, a refusal or no courses; callers cannot tell these apart
// from the result.
const QMap<QString, QString> BBIntegrator::downloadCourseList()
{
    QString xml;
    if (!postAndWait(coursesPage, credentialFields(), &xml) || !xml.contains(blackboardCourseElement))
        return {};
    return processCourseList(xml);
}

const QMap<QString, QString> BBIntegrator::processCourseList(QString reply)
{
    LMSConfig lmsConfig(QStringLiteral("."), static_cast<BallotixSettings *>(nullptr));
    const bool publishedOnly = lmsConfig.isShowPublishedCoursesOnly();
    QMap<QString, QString> courses;
    QDomDocument document;
    if (!parsed(reply, &document))
        return courses;
    // Walks the direct children of the root whatever their names. The map is keyed by course ID,
    // so a repeated ID keeps its last name.
    for (QDomElement course = document.documentElement().firstChildElement(); !course.isNull();
         course = course.nextSiblingElement()) {
        // A course without the attribute counts as published, so a server that does not send it
        // still gets its courses listed.
        if (publishedOnly &&
            course.attribute(coursePublishedAttribute, QStringLiteral("True")).trimmed().toUpper() !=
                QLatin1String("TRUE"))
            continue;
        courses.insert(course.attribute(courseIdAttribute), course.attribute(courseNameAttribute));
    }
    BXDEBUG << "Blackboard courses listed:" << courses.size();
    return courses;
}

// A synchronous call returns an empty string on success or the message to show. An asynchronous
// one returns what post gives back, and its outcome comes later through requestFinished or
// requestFinishedWithErr.
const QString BBIntegrator::downloadCourseRoster(QString coursePath, QString courseId, bool synchronous)
{
    // Kept in the object because writeRoster needs the folder after an asynchronous call has long
    // returned.
    this->coursePath = coursePath;
    // Must be set before the request goes out, as the reply handlers choose their branch by it.
    requestMode = 0;
    prepareUnregisteredRemoteIDs();
    QMap<QString, QString> fields{{QStringLiteral("courseId"), LMSConfig::encodeBase64(courseId.trimmed())}};
    emit on_startedRosterDownload();
    const QMap<QString, QString> credentials = credentialFields();
    for (auto it = credentials.cbegin(); it != credentials.cend(); ++it)
        fields.insert(it.key(), it.value());

    if (!synchronous)
        return communication.post(pageUrl(rosterPage), fields, HttpCommunication::formContentType, this,
                                  QString());

    QString xml;
    if (!postAndWait(rosterPage, fields, &xml))
        return rosterFailedText;
    // Checked before the roster is read: an error document parses too, and as its code element has
    // no id, it would pass for a course without students.
    if (xml.contains(QLatin1String("<error>"), Qt::CaseInsensitive)) {
        const QString message = processResponse(xml);
        return message.isEmpty() ? rosterFailedText : message;
    }
    switch (writeRoster(xml)) {
    case RosterOutcome::Unreadable:
        return rosterFailedText;
    case RosterOutcome::Empty:
        return noStudentEnrollmentText;
    case RosterOutcome::Written:
        break;
    }
    // On this path the signal is sent only after success; a failure is told by the return value
    // alone. The asynchronous path sends it in either case.
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    return QString();
}

// Sections are not served here: this method and the next ignore their arguments, send nothing and
// return empty results.
const QString BBIntegrator::downloadSectionRoster(QString, QString, QList<QVariant>, bool)
{
    return QString();
}

const QList<QVariant> BBIntegrator::downloadSectionEnrollment(QString, QString, QString, bool)
{
    return {};
}

// Returns one roster line for each student, keyed by user name, so the lines come out sorted by
// that name and a repeated one keeps its last entry. It also fills remoteIdMap and sets
// rosterReadWhole, which writeRoster reads right after the call.
const QMap<QString, QString> BBIntegrator::formatCourseRoster(QString reply, QMap<QString, QStringList> &)
{
    // Cleared before parsing, so a broken reply does not leave the remote IDs of an earlier roster
    // behind.
    remoteIdMap.clear();
    QMap<QString, QString> lines;
    QDomDocument document;
    // A cut-off or broken reply lists only some students: no roster at all.
    rosterReadWhole = parsed(reply, &document);
    if (!rosterReadWhole) {
        BXWARNING << "Blackboard roster reply does not parse:" << reply.size() << "characters";
        return lines;
    }
    // An entry is known by its attributes, whatever its element is called
    // (a "user", a prefixed "bb:member"); one without an id would make a
    // row without a user name.
    QList<QDomElement> members;
    int withoutId = 0;
    for (QDomElement member = document.documentElement().firstChildElement(); !member.isNull();
         member = member.nextSiblingElement()) {
        if (member.hasAttribute(idAttribute))
            members << member;
        else
            ++withoutId;
    }
    if (withoutId > 0)
        BXWARNING << "Blackboard roster reply: skipped" << withoutId << "elements without an id";
    // The members are collected first because listeners get the total before the first progress
    // signal. It includes people who are not students: 30 students and 2 others give 32.
    const QString count = QString::number(members.size());
    emit on_receivedRosterData(count);

    int withoutUserName = 0;
    for (int i = 0; i < members.size(); ++i) {
        const QDomElement &member = members.at(i);
        // An entry without a userType counts as a student.
        const bool student =
            member.attribute(QStringLiteral("userType"), QStringLiteral("S")).toUpper().trimmed() ==
            QLatin1String("S");
        const QString id = PeerText::withoutControls(member.attribute(idAttribute));
        // Trimming serves only this blank test; the id is stored with any outer blanks it has.
        if (student && id.trimmed().isEmpty())
            ++withoutUserName;
        if (student && !id.trimmed().isEmpty()) {
            // Cells are quoted where they need it, so a comma in a name
            // stays in its cell when the roster is read back.
            const QStringList cells{
                csvQuoted(PeerText::withoutControls(member.attribute(QStringLiteral("lastname")))),
                csvQuoted(PeerText::withoutControls(member.attribute(QStringLiteral("firstname")))),
                csvQuoted(id)};
            // The cells follow the column order of rosterHeader: last name, first name, user name.
            lines.insert(id, cells.join(QStringLiteral(", ")));
            // One attribute may list several remotes: " 1a2b, ,3c4d" registers "1A2B" and "3C4D"
            // to this student and skips the blank part. A remote listed for two students goes to
            // the later one.
            const QStringList remotes = member.attribute(QStringLiteral("clickerid")).split(QLatin1Char(','));
            for (const QString &remote : remotes) {
                const QString cleaned = PeerText::withoutControls(remote).trimmed().toUpper();
                if (!cleaned.isEmpty())
                    remoteIdMap.insert(cleaned, id);
            }
        }
        // Sent for skipped entries too, so that the position reaches the announced total.
        emit on_processedStudentRoster(QStringLiteral("1"), QStringLiteral("1"), QString::number(i + 1),
                                       count);
        // The progress dialog repaints between entries.
        QCoreApplication::processEvents();
    }
    if (withoutUserName > 0)
        BXWARNING << "Blackboard roster reply: skipped" << withoutUserName << "students without a user name";
    BXDEBUG << "Blackboard roster reply: members" << members.size() << "students" << lines.size()
            << "remote IDs" << remoteIdMap.size();
    return lines;
}

// Holds the result of the latest formatCourseRoster call and is empty before the first.
QMap<QString, QString> BBIntegrator::getRemoteIDMap()
{
    return remoteIdMap;
}

// Shared by the synchronous and asynchronous roster paths. The roster file is replaced only when
// the reply parsed and named at least one student; the other two outcomes return before anything
// is written.
BBIntegrator::RosterOutcome BBIntegrator::writeRoster(const QString &xml)
{
    QMap<QString, QStringList> unused;
    const QMap<QString, QString> lines = formatCourseRoster(xml, unused);
    // Has to come before the test for empty lines, as a broken reply leaves lines empty too and
    // would be reported as a course without students.
    if (!rosterReadWhole)
        return RosterOutcome::Unreadable;
    if (lines.isEmpty())
        return RosterOutcome::Empty;
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    if (!text.trimmed().isEmpty())
        writeTextFile(coursePath + QLatin1Char('/') + rosterFileName,
                      rosterHeader + QLatin1Char('\n') + text);
    // With no remote IDs in the reply, the registration file is not touched.
    if (!remoteIdMap.isEmpty())
        updateRemoteIDFile(coursePath, remoteIdMap);
    return RosterOutcome::Written;
}

// Sends one batch of grades. A synchronous call returns the decoded reply on success and a message
// on failure; since both are plain text, the signal sent just before tells them apart.
const QString BBIntegrator::uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                                         QString courseId, int &row, int maxUsers, bool synchronous)
{
    requestMode = 1;
    QString document = formatGradesForUpload(scores, sessions, courseId, row, maxUsers, {});
    if (document.trimmed().isEmpty()) {
        // on_noScoresToUpload is left out when reportHeldBack returns true, but the caller gets
        // the same text either way.
        if (!reportHeldBack())
            emit on_noScoresToUpload();
        return noDataToUploadText;
    }
    // Judged after formatting, which is given row. With 120 scores, a row of 100 here means that
    // another batch follows, and 120 that this was the last.
    lastBatchSent = row >= scores.size();
    // The writer indents one blank per level, two levels deep.
    document.remove(QLatin1Char('\n'))
        .replace(QLatin1String("> <"), QLatin1String("><"))
        .replace(QLatin1String(">  <"), QLatin1String("><"));
    QMap<QString, QString> fields = credentialFields();
    // The HTTP layer percent-encodes every field, "+" and "/" of Base64 too.
    fields.insert(QStringLiteral("xml"), LMSConfig::encodeBase64(document));

    // The answer to this request reaches requestFinishedForUploadScores, because requestMode was
    // set to 1 above.
    if (!synchronous)
        return communication.post(pageUrl(uploadPage), fields, HttpCommunication::formContentType, this,
                                  QString());

    QString xml;
    // A failed request and a reply that is not Base64 get the same text; uploadFailure looks only
    // at replies that could be decoded.
    const QString failure =
        postAndWait(uploadPage, fields, &xml) ? uploadFailure(xml) : HttpCommunication::networkErrorMessage;
    if (!failure.isEmpty()) {
        emit on_errReturnedGradesUpload(QNetworkReply::UnknownContentError, failure);
        return failure;
    }
    emit on_completedGradesUpload(withHeldBack(parseUploadResponse(xml)));
    return xml;
}

// An empty result means the upload was accepted. A reply that does not parse and an unknown code
// both count as failures, with the general network text.
QString BBIntegrator::uploadFailure(const QString &xml) const
{
    QDomDocument document;
    if (!parsed(xml, &document))
        return HttpCommunication::networkErrorMessage;
    const QString code = errorCode(document);
    if (code.isEmpty())
        return QString();
    const QString message = codeMessage(code);
    return message.isEmpty() ? HttpCommunication::networkErrorMessage : message;
}

// Ends an asynchronous upload with the same two signals that uploadGrades sends when it waits for
// the reply.
void BBIntegrator::requestFinishedForUploadScores(QString reply)
{
    QString xml;
    const QString failure =
        decodeReply(reply, &xml) ? uploadFailure(xml) : HttpCommunication::networkErrorMessage;
    BXDEBUG << "Blackboard upload reply: bytes" << reply.size() << (failure.isEmpty() ? "read" : "refused");
    // A reply that does not read is no "nothing rejected".
    if (!failure.isEmpty()) {
        emit on_errReturnedGradesUpload(QNetworkReply::UnknownContentError, failure);
        return;
    }
    emit on_completedGradesUpload(withHeldBack(parseUploadResponse(xml)));
}

// requestMode belongs to the request started last, so a new one must not be started while a reply
// is still due, or that reply would be read as the wrong kind.
void BBIntegrator::requestFinished(QString body)
{
    if (requestMode == 1) {
        requestFinishedForUploadScores(body);
        return;
    }
    QString message;
    QString xml;
    if (!decodeReply(body, &xml)) {
        message = rosterFailedText;
    } else if (xml.contains(QLatin1String("<error>"), Qt::CaseInsensitive)) {
        message = processResponse(xml);
        if (message.isEmpty())
            message = rosterFailedText;
    } else {
        // The outcomes are those of the synchronous path, but an empty roster is reported here
        // with noRosterText instead of noStudentEnrollmentText.
        switch (writeRoster(xml)) {
        case RosterOutcome::Unreadable:
            message = rosterFailedText;
            break;
        case RosterOutcome::Empty:
            message = noRosterText;
            break;
        case RosterOutcome::Written:
            break;
        }
    }
    // Every roster request ends with this signal, so the sync dialog goes on.
    rosterFailed = !message.isEmpty();
    // Sent after rosterFailed is set, so that listeners can read it, and before the message box,
    // so that they need not wait for it to be closed.
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    if (!message.isEmpty())
        showRosterError(message);
}

void BBIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message)
{
    BXDEBUG << "Blackboard request failed, mode" << requestMode << "code" << errorCode;
    // An upload passes the network error on unchanged and leaves showing it to the listeners.
    if (requestMode == 1) {
        emit on_errReturnedGradesUpload(errorCode, message);
        return;
    }
    // The network error text speaks of grades; a roster that never came is a failed roster.
    rosterFailed = true;
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    showRosterError(rosterFailedText);
}

void BBIntegrator::showRosterError(const QString &message)
{
    QMessageBox box(QMessageBox::Information,
                    QCoreApplication::translate("BBIntegrator", "Roster Download Error"), QString());
    box.setInformativeText(message);
    // A peer's text is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    // The message sits in a label of its own, which setInformativeText creates and the box's text
    // format does not cover. The loop must therefore come after that call.
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    ModalBox::exec(&box);
}
