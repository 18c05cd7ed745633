#include "lms/canvasintegrator.h"

#include "core/clsglobalsettingsxml.h"
#include "core/csvfields.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "lms/peertext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

const QString CanvasIntegrator::rosterFileName = QStringLiteral("roster_canvas.csv");
const QString CanvasIntegrator::rosterHeader = QStringLiteral("Student,ID,SIS User ID,SIS Login ID,Section ");
const QString CanvasIntegrator::rosterPointsLine =
    QStringLiteral(" \tPoints Possible,\"\",\"\",\"\",\"\",\"\" ");
const QString CanvasIntegrator::tokenErrorText =
    QStringLiteral("There was an error validating the Authentication token, Please verify that the token is "
                   "still valid and you are enrolled as a Teacher in at least one course in Canvas.");
const QString CanvasIntegrator::rosterNotWrittenText =
    QStringLiteral("The roster file could not be written to the course folder.");
const QString CanvasIntegrator::uploadMissingText =
    QStringLiteral("Uploading grades to Canvas is not available in this version.");

namespace {

const QString teacherRole = QStringLiteral("TeacherEnrollment");
const QString studentRole = QStringLiteral("StudentEnrollment");
const QString sectionText = QStringLiteral("My Course");

QJsonObject parsedObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The HTTP layer's status text of a request that succeeded.
bool succeeded(const QString &status)
{
    const QString text = status.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

// Peer text for one roster cell: no control character may start a line.
QString cellText(const QJsonValue &value)
{
    return PeerText::withoutControls(value.toVariant().toString()).trimmed();
}

// The URL of each rel of a Link header ("<url>; rel="next", <url>; ...").
QMap<QString, QString> linksByRel(const QString &header)
{
    QMap<QString, QString> links;
    int at = 0;
    for (;;) {
        const int open = header.indexOf(QLatin1Char('<'), at);
        const int close = open < 0 ? -1 : header.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return links;
        const QString url = header.mid(open + 1, close - open - 1).trimmed();
        const int next = header.indexOf(QLatin1Char('<'), close);
        const QString params = header.mid(close + 1, next < 0 ? -1 : next - close - 1);
        for (const QString &param : params.split(QLatin1Char(';'))) {
            if (param.section(QLatin1Char('='), 0, 0)
                    .trimmed()
                    .compare(QLatin1String("rel"), Qt::CaseInsensitive) != 0)
                continue;
            QString value = param.section(QLatin1Char('='), 1).trimmed();
            if (value.endsWith(QLatin1Char(',')))
                value.chop(1);
            value.remove(QLatin1Char('"'));
            for (const QString &rel : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (!links.contains(rel.toLower()))
                    links.insert(rel.toLower(), url);
        }
        at = close + 1;
    }
}

// The page number a link names; 0 for a bookmark or none.
int pageNumber(const QString &link)
{
    bool ok = false;
    const int number = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("page")).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

} // namespace

CanvasIntegrator::CanvasIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                                   QObject *parent)
    : LMSIntegrator(gradebook, std::move(config), lmsIndex, parent), lmsConfig(QStringLiteral("./"))
{
}

CanvasIntegrator::~CanvasIntegrator() = default;

void CanvasIntegrator::setSslConfiguration(const QSslConfiguration &configuration)
{
    sslConfiguration = configuration;
    ownSslConfiguration = true;
    communication.setSslConfiguration(configuration);
}

void CanvasIntegrator::prepareRequest(HttpCommunication &request) const
{
    request.copySettingsFrom(communication);
    if (ownSslConfiguration)
        request.setSslConfiguration(sslConfiguration);
}

QString CanvasIntegrator::idText(const QJsonValue &value)
{
    const QVariant id = value.toVariant();
    if (id.type() == QVariant::LongLong || id.type() == QVariant::Int)
        return QString::number(id.toLongLong());
    const QString text = value.toString().trimmed();
    bool ok = false;
    text.toLongLong(&ok);
    return ok && isDigits(text) ? text : QString();
}

bool CanvasIntegrator::isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString CanvasIntegrator::apiUrl(const QString &path) const
{
    // One slash between the site and the path, whether the set-up ends in one or not.
    QString base = lmsUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return base + rest;
}

bool CanvasIntegrator::onLmsHost(const QUrl &url) const
{
    const QUrl site(lmsUrl.trimmed());
    const QString scheme = site.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return url.isValid() && url.scheme().toLower() == scheme &&
           url.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == site.port(defaultPort);
}

// ---- Paged lists ----

CanvasIntegrator::Pages CanvasIntegrator::getPages(const QString &firstUrl, bool cancellable,
                                                   const std::function<void(const Pages &)> &afterPage)
{
    Pages pages;
    HttpCommunication request;
    prepareRequest(request);
    QString url = firstUrl;
    for (;;) {
        const QString status = request.get(url, QString(), QStringLiteral("link"), token);
        if (cancellable && getFlag()) {
            pages.cancelled = true;
            return pages;
        }
        if (!succeeded(status)) {
            BXWARNING << "Canvas list: page" << pages.bodies.size() + 1 << "failed";
            pages.failed = true;
            return pages;
        }
        pages.bodies << request.replyBody;
        // The header was cut at its commas; a URL may hold some.
        const QMap<QString, QString> links = linksByRel(request.headerValues.join(QLatin1Char(',')));
        const int last = pageNumber(links.value(QStringLiteral("last")));
        pages.count = qMax(last, int(pages.bodies.size()));
        if (afterPage)
            afterPage(pages);

        // Whatever names the next page (a number or a bookmark), its link leads there.
        const QString next = links.value(QStringLiteral("next"));
        if (next.isEmpty())
            return pages;
        if (pages.bodies.size() >= pageLimit) {
            BXWARNING << "Canvas list: stopped after" << pages.bodies.size()
                      << "pages; the list does not end";
            pages.failed = true;
            return pages;
        }
        const QUrl nextUrl = QUrl(url).resolved(QUrl(next));
        // The token goes to the LMS only, whatever a reply names.
        if (!onLmsHost(nextUrl)) {
            BXWARNING << "Canvas list: a next page off the LMS's address was refused";
            pages.failed = true;
            return pages;
        }
        if (cancellable && getFlag()) {
            pages.cancelled = true;
            return pages;
        }
        url = nextUrl.toString(QUrl::FullyEncoded);
    }
}

// ---- Token and course list ----

const QString CanvasIntegrator::verifyCredentials()
{
    HttpCommunication request;
    prepareRequest(request);
    QString text = request.get(apiUrl(QStringLiteral("api/v1/courses")), QString(), QString(), token);
    if (succeeded(text))
        text = request.replyBody;
    const QJsonValue list = parsedObject(QStringLiteral("{\"CourseList\":") + text + QLatin1Char('}'))
                                .value(QStringLiteral("CourseList"));
    return list.isNull() || list.isUndefined() ? tokenErrorText : QString();
}

const QMap<QString, QString> CanvasIntegrator::downloadCourseList()
{
    courseNames.clear();
    const Pages pages =
        getPages(apiUrl(QStringLiteral("api/v1/courses?include[]=sections&include[]=term")), false, {});
    QMap<QString, QString> courses;
    // Part of the list would look like the whole of it.
    if (pages.failed)
        return courses;
    for (const QString &body : pages.bodies) {
        const QMap<QString, QString> some =
            processCourseList(QStringLiteral("{\"CourseList\":") + body + QLatin1Char('}'));
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            courses.insert(it.key(), it.value());
    }
    BXDEBUG << "Canvas course list:" << courses.size() << "entries from" << pages.bodies.size() << "pages";
    return courses;
}

bool CanvasIntegrator::matchesRole(const QString &role, const QStringList &altRoles) const
{
    const QString wanted = role.trimmed();
    if (wanted.isEmpty())
        return false;
    if (wanted.compare(teacherRole, Qt::CaseInsensitive) == 0)
        return true;
    // The set-up's items as written: " TaEnrollment" names no role.
    for (const QString &alt : altRoles)
        if (alt.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QMap<QString, QString> CanvasIntegrator::processCourseList(QString reply)
{
    QMap<QString, QString> courses;
    const QJsonValue list = parsedObject(reply).value(QStringLiteral("CourseList"));
    if (!list.isArray())
        return courses;
    const bool showId = lmsConfig.isShowCourseID();
    const QString separator = lmsConfig.getCourseIDSeparator();
    const QStringList altRoles = lmsConfig.getCanvasAltCourseRoles().split(QLatin1Char(','));
    const bool includeTerm = config.Canvas_DownloadTermForCourseInfo;

    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject course = value.toObject();
        const QString id = idText(course.value(QStringLiteral("id")));
        if (id.isEmpty())
            continue;
        const QString name = course.value(QStringLiteral("name")).toString().trimmed();
        courseNames.insert(id, name);
        QString display = showId ? course.value(QStringLiteral("course_code")).toString() + QLatin1Char(' ') +
                                       separator + QLatin1Char(' ') + name
                                 : name;
        if (includeTerm)
            display = QLatin1Char('{') +
                      course.value(QStringLiteral("term"))
                          .toObject()
                          .value(QStringLiteral("name"))
                          .toString()
                          .trimmed() +
                      QStringLiteral("} - ") + display.trimmed();

        for (const QJsonValue &enrollment : course.value(QStringLiteral("enrollments")).toArray()) {
            if (matchesRole(enrollment.toObject().value(QStringLiteral("role")).toString(), altRoles)) {
                courses.insert(id, display);
                break;
            }
        }
        for (const QJsonValue &entry : course.value(QStringLiteral("sections")).toArray()) {
            const QJsonObject section = entry.toObject();
            if (section.isEmpty())
                continue;
            const QString sectionName = section.value(QStringLiteral("name")).toString().trimmed();
            // The default section carries the course's name.
            if (sectionName.compare(name, Qt::CaseInsensitive) == 0)
                continue;
            const QString sectionId = idText(section.value(QStringLiteral("id")));
            if (sectionId.isEmpty() ||
                !matchesRole(section.value(QStringLiteral("enrollment_role")).toString(), altRoles))
                continue;
            courses.insert(id + courseNameSeparator + sectionId, display + courseNameSeparator + sectionName);
        }
    }
    return courses;
}

const QString CanvasIntegrator::processResponse(QString reply)
{
    return reply;
}

QList<QStringList> CanvasIntegrator::parseUploadResponse(QString)
{
    return {};
}

QMap<QString, QString> CanvasIntegrator::getRemoteIDMap()
{
    return remoteIdMap;
}

// ---- Roster ----

const QString CanvasIntegrator::downloadCourseRoster(QString folder, QString courseId, bool)
{
    const QString id = courseId.trimmed();
    if (!isDigits(id)) {
        BXWARNING << "Canvas roster: the course id is no number; nothing was asked";
        return noStudentEnrollmentText;
    }
    return downloadRoster(
        folder,
        QStringLiteral("api/v1/courses/:courseid:/enrollments").replace(QStringLiteral(":courseid:"), id),
        true);
}

const QString CanvasIntegrator::downloadSectionRoster(QString folder, QString sectionId, QList<QVariant>,
                                                      bool)
{
    const QString id = sectionId.trimmed();
    if (!isDigits(id)) {
        BXWARNING << "Canvas roster: the section id is no number; nothing was asked";
        return noStudentEnrollmentText;
    }
    return downloadRoster(
        folder, QStringLiteral("api/v1/sections/{0}/enrollments").replace(QStringLiteral("{0}"), id), false);
}

const QList<QVariant> CanvasIntegrator::downloadSectionEnrollment(QString, QString, QString, bool)
{
    return {};
}

QString CanvasIntegrator::downloadRoster(const QString &folder, const QString &path, bool pageProgress)
{
    coursePath = folder;
    requestMode = 0;
    setFlag(false);
    prepareUnregisteredRemoteIDs();
    pageCount = 0;
    pagesProcessed = 0;
    enrollmentsProcessed = 0;
    usernameMap.clear();

    const Pages pages = getPages(apiUrl(path), true, [this, pageProgress](const Pages &held) {
        pageCount = held.count;
        if (held.bodies.size() == 1)
            emit on_startedRosterDownload();
        if (pageProgress)
            emit on_processedStudentRoster(QString::number(held.bodies.size()), QString::number(pageCount),
                                           QStringLiteral("0"), QString::number(pageCount * 10));
    });
    if (pages.cancelled || getFlag())
        return QString();
    if (pages.failed) {
        // A roster cut short would drop students: the old file stays.
        BXWARNING << "Canvas roster: a page failed after" << pages.bodies.size() << "pages; nothing written";
        return noStudentEnrollmentText;
    }
    pageCount = pages.count;

    QMap<QString, QString> students;
    QMap<QString, QStringList> unused;
    for (const QString &body : pages.bodies) {
        ++pagesProcessed;
        const QMap<QString, QString> some =
            formatCourseRoster(QStringLiteral("{\"Roster\":") + body + QLatin1Char('}'), unused);
        for (auto it = some.constBegin(); it != some.constEnd(); ++it)
            students.insert(it.key(), it.value());
    }
    // The registration searches wait too: a cancel may come meanwhile.
    if (getFlag())
        return QString();
    if (students.isEmpty())
        return noStudentEnrollmentText;

    QString rows;
    for (const QString &line : qAsConst(students))
        rows += line.trimmed() + QLatin1Char('\n');
    QString result;
    if (!rows.trimmed().isEmpty()) {
        if (!writeTextFile(coursePath + QLatin1Char('/') + rosterFileName,
                           rosterHeader + QLatin1Char('\n') + rosterPointsLine + QLatin1Char('\n') + rows)) {
            BXWARNING << "Canvas roster: the roster file could not be written";
            result = rosterNotWrittenText;
        } else if (!remoteIdMap.isEmpty()) {
            updateRemoteIDFile(coursePath, remoteIdMap);
        }
    }
    BXDEBUG << "Canvas roster:" << students.size() << "students from" << pages.bodies.size() << "pages";
    emit on_processRosterCompleted(unregisteredRemoteIDs);
    return result;
}

const QMap<QString, QString> CanvasIntegrator::formatCourseRoster(QString reply, QMap<QString, QStringList> &)
{
    QMap<QString, QString> lines;
    const QJsonValue roster = parsedObject(reply).value(QStringLiteral("Roster"));
    if (roster.isArray()) {
        const QJsonArray enrollments = roster.toArray();
        emit on_receivedRosterData(QString::number(enrollments.size()));
        const bool fillSisId = clsGlobalSettingsXml::getFillSISID();
        QString loginProperty = config.Canvas_LoginPropertyName.trimmed();
        if (loginProperty.isEmpty())
            loginProperty = QStringLiteral("login_id");
        QStringList userIds;
        for (const QJsonValue &value : enrollments) {
            const QJsonObject enrollment = value.toObject();
            const QJsonObject user = enrollment.value(QStringLiteral("user")).toObject();
            const QString uid = idText(user.value(QStringLiteral("id")));
            if (enrollment.value(QStringLiteral("role"))
                        .toString()
                        .compare(studentRole, Qt::CaseInsensitive) == 0 &&
                !uid.isEmpty()) {
                userIds << uid;
                QString sisUser = uid;
                QString sisLogin = uid;
                if (fillSisId) {
                    sisUser = cellText(user.value(QStringLiteral("sis_user_id")));
                    sisLogin = cellText(user.value(QStringLiteral("sis_login_id")));
                    if (sisUser.isEmpty())
                        sisUser = uid;
                    if (sisLogin.isEmpty())
                        sisLogin = uid;
                } else {
                    if (config.Canvas_SaveStudentUsername) {
                        sisLogin = cellText(user.value(loginProperty)).toLower();
                        if (sisLogin.isEmpty())
                            sisLogin = uid;
                    }
                    usernameMap.insert(uid, sisLogin);
                }
                // Each cell as CSV: a comma or a quote in a name must not shift the row.
                const QString line =
                    csvQuoted(cellText(user.value(QStringLiteral("sortable_name"))), CsvQuoting::Always) +
                    QLatin1Char(',') + uid + QLatin1Char(',') + csvQuoted(sisUser) + QLatin1Char(',') +
                    csvQuoted(sisLogin) + QLatin1Char(',') + sectionText;
                if (!config.Canvas_DownloadActiveStudentsOnly ||
                    enrollment.value(QStringLiteral("enrollment_state")).toString().toLower() ==
                        QLatin1String("active"))
                    lines.insert(uid, line);
            }
            ++enrollmentsProcessed;
            emit on_processedStudentRoster(QString::number(pagesProcessed), QString::number(pageCount),
                                           QString::number(enrollmentsProcessed),
                                           QString::number(pageCount * 10));
        }
        if (!userIds.isEmpty())
            searchRegistrations(userIds);
    }
    emit on_CustomMessage(QString(), QString());
    return lines;
}

void CanvasIntegrator::searchRegistrations(const QStringList &userIds)
{
    HttpCommunication request;
    prepareRequest(request);
    const QString status =
        request.post(lmsUrl.toLower(), userIds, gradebook ? gradebook->getVersionText() : QString(), nullptr);
    if (!succeeded(status) || request.replyBody.trimmed().isEmpty()) {
        BXDEBUG << "Canvas registration search: no remote IDs";
        return;
    }
    const QJsonArray remotes =
        parsedObject(QStringLiteral("{\"Remotes\":") + request.replyBody + QLatin1Char('}'))
            .value(QStringLiteral("Remotes"))
            .toArray();
    for (const QJsonValue &value : remotes) {
        const QJsonObject remote = value.toObject();
        if (remote.value(QStringLiteral("disableFlag")).toBool())
            continue;
        const QString remoteId = remote.value(QStringLiteral("clickerId")).toVariant().toString().trimmed();
        const QString student = remote.value(QStringLiteral("studentId")).toVariant().toString().trimmed();
        if (remoteId.isEmpty() || student.isEmpty())
            continue;
        remoteIdMap.insert(remoteId, usernameMap.value(student, student));
    }
}

// ---- Grade upload ----

const QString CanvasIntegrator::uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList>, QString,
                                             int &row, int, bool)
{
    // Not built yet: the driver stops at once instead of waiting for replies.
    row = scores.size();
    emit on_errReturnedGradesUpload(QNetworkReply::OperationNotImplementedError, uploadMissingText);
    return uploadMissingText;
}
