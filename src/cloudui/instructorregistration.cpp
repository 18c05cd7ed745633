#include "cloudui/instructorregistration.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/operatingsysinfolinux.h"
#include "cloudui/sendinstructorregistrationinfothread.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "shell/startwindow/mainwindow.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

#include <mutex>

const QString InstructorRegistration::stateFilePath =
    QStringLiteral("./Resources/instructor_registration.json");

namespace {

const QString productName = QStringLiteral("BALLOTIX");
const QString typeName = QStringLiteral("INSTRUCTOR");

QJsonArray sortedArray(QStringList list)
{
    list.sort(Qt::CaseSensitive);
    return QJsonArray::fromStringList(list);
}

QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list << value.toString();
    return list;
}

QString newApplicationId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A UUID text in braces as the 36 characters between them.
void dropBraces(QString &uuid)
{
    if (uuid.contains(QLatin1Char('{')))
        uuid = uuid.mid(1, 36);
}

QJsonObject readStateFile(bool *opened)
{
    QFile file(InstructorRegistration::stateFilePath);
    *opened = file.open(QIODevice::ReadOnly);
    // Not JSON, or not an object: an empty object.
    return *opened ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The date of an ISO date-time text: what lies before the first "T".
QDate datePart(const QString &dateTime)
{
    return QDate::fromString(dateTime.section(QLatin1Char('T'), 0, 0), Qt::ISODate);
}

} // namespace

InstructorRegistration::InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                                               BallotixSettings *settings, BallotixVariables *variables,
                                               MainWindow *parent, bool registrationDialogSwitch,
                                               bool lmsExtrasSwitch)
    : QDialog(parent), nimbManager(nimbManager), controller(controller), settings(settings),
      variables(variables), mainWindow(parent), registrationDialogSwitch(registrationDialogSwitch),
      lmsExtrasSwitch(lmsExtrasSwitch)
{
    connect(this, &QDialog::finished, this, &InstructorRegistration::uiClosed);

    bool opened = false;
    const QJsonObject stored = readStateFile(&opened);
    if (opened)
        loadStoredRecord(stored);
    if (settings)
        settings->setInstructorRegistration(this, this);
    if (registrationDialogSwitch) {
        Completion flags;
        // Without a state file nothing is sent: the first form or "Remind
        // me later" makes the first request.
        if (completeStoredRecord(flags)) {
            if (sendSuccess && flags.complete)
                sendLaunchInfoInBackground(false, flags.noServerTime);
            else
                sendRegistrationInfoInBackground(false, flags.noServerTime);
        }
    }
    if (mainWindow)
        mainWindow->setInstructorRegistration(this);
}

InstructorRegistration::~InstructorRegistration()
{
    // Each waits for its run, bounded by the client's time-out per request,
    // before the record it writes goes.
    qDeleteAll(findChildren<SendInstructorRegistrationInfoThread *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---- Getters ----

QString InstructorRegistration::getId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return id;
}

QString InstructorRegistration::getApplicationId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return applicationId;
}

QString InstructorRegistration::getInstitutionId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return institutionId;
}

QString InstructorRegistration::getInstitutionName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return institutionName;
}

QString InstructorRegistration::getProduct() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return product;
}

QString InstructorRegistration::getType() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return type;
}

QString InstructorRegistration::getVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return version;
}

QString InstructorRegistration::getPlatform() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return platform;
}

QString InstructorRegistration::getPlatformVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return platformVersion;
}

QStringList InstructorRegistration::getLms() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return texts(lms);
}

QString InstructorRegistration::getEmail() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return email;
}

QString InstructorRegistration::getFirstName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return firstName;
}

QString InstructorRegistration::getLastName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return lastName;
}

QStringList InstructorRegistration::getCourses() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return texts(course);
}

QStringList InstructorRegistration::getInstructorRemotes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return texts(instructorRemote);
}

ErrResp InstructorRegistration::getErrResp() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_errResp;
}

void InstructorRegistration::setId(const QString &newId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    id = newId;
}

// ---- The record ----

void InstructorRegistration::coursesInfo(QStringList &courses, QStringList &lmsList,
                                         QStringList &remotes) const
{
    courses.clear();
    lmsList.clear();
    remotes.clear();
    if (mainWindow)
        mainWindow->getCoursesInfo(courses, lmsList, remotes);
}

IOperatingSysInfo *InstructorRegistration::osInfo()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_osInfo)
        m_osInfo = std::make_unique<OperatingSysInfoLinux>();
    return m_osInfo.get();
}

QString InstructorRegistration::versionText() const
{
    return variables ? variables->versionFull + QLatin1Char('.') + variables->buildNumber : QString();
}

void InstructorRegistration::initDefaultRecord()
{
    QStringList courses, lmsList, remotes;
    coursesInfo(courses, lmsList, remotes);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    authentication = clsGlobalSettingsXml::getRegistrationAccessToken();
    id.clear();
    applicationId = newApplicationId();
    email.clear();
    firstName.clear();
    lastName.clear();
    institutionId.clear();
    institutionName.clear();
    instructorRemote = sortedArray(remotes);
    product = productName;
    type = typeName;
    version = versionText();
    platform = osInfo()->platform();
    platformVersion = osInfo()->platformVersion();
    lms = sortedArray(lmsList);
    course = sortedArray(courses);
}

void InstructorRegistration::initLocalState()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sendSuccess = false;
    serverTime.clear();
    localTime.clear();
}

void InstructorRegistration::loadStoredRecord(const QJsonObject &root)
{
    if (!root.contains(QStringLiteral("api")))
        return;
    const QJsonObject api = root.value(QStringLiteral("api")).toObject();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // "id" is not taken here: the start-up completion decides on it.
    const std::pair<const char *, QString *> textMembers[] = {{"authentication", &authentication},
                                                              {"applicationId", &applicationId},
                                                              {"email", &email},
                                                              {"firstName", &firstName},
                                                              {"lastName", &lastName},
                                                              {"institutionId", &institutionId},
                                                              {"institutionName", &institutionName},
                                                              {"product", &product},
                                                              {"type", &type},
                                                              {"version", &version},
                                                              {"platform", &platform},
                                                              {"platformVersion", &platformVersion}};
    for (const auto &member : textMembers) {
        const QString key = QLatin1String(member.first);
        if (api.contains(key))
            *member.second = api.value(key).toString();
    }
    const std::pair<const char *, QJsonArray *> arrayMembers[] = {
        {"instructorRemote", &instructorRemote}, {"lms", &lms}, {"course", &course}};
    for (const auto &member : arrayMembers) {
        const QString key = QLatin1String(member.first);
        if (api.contains(key))
            *member.second = api.value(key).toArray();
    }
}

bool InstructorRegistration::completeStoredRecord(Completion &flags)
{
    bool opened = false;
    const QJsonObject root = readStateFile(&opened);
    if (!opened) {
        initDefaultRecord();
        initLocalState();
        return false;
    }
    flags.complete = true;
    if (root.contains(QStringLiteral("api"))) {
        const QJsonObject api = root.value(QStringLiteral("api")).toObject();
        QStringList courses, lmsList, remotes;
        coursesInfo(courses, lmsList, remotes);
        const auto has = [&api](const char *key) { return api.contains(QLatin1String(key)); };
        const auto text = [&api](const char *key) { return api.value(QLatin1String(key)).toString(); };
        // A stored list is used sorted; a missing one comes from the courses.
        const auto list = [&](const char *key, const QStringList &fallback) {
            if (has(key))
                return sortedArray(texts(api.value(QLatin1String(key)).toArray()));
            flags.complete = false;
            return sortedArray(fallback);
        };
        const auto textOr = [&](const char *key, const QString &fallback) {
            if (has(key))
                return text(key);
            flags.complete = false;
            return fallback;
        };

        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        authentication = clsGlobalSettingsXml::getRegistrationAccessToken();
        if (!has("authentication"))
            flags.complete = false;
        id = text("id");
        if (id.isEmpty())
            flags.complete = false;
        applicationId =
            has("applicationId") ? text("applicationId") : textOr("applicationId", newApplicationId());
        email = textOr("email", QString());
        firstName = textOr("firstName", QString());
        lastName = textOr("lastName", QString());
        institutionId = textOr("institutionId", QString());
        institutionName = textOr("institutionName", QString());
        instructorRemote = list("instructorRemote", remotes);
        product = textOr("product", productName);
        type = textOr("type", typeName);
        version = textOr("version", versionText());
        IOperatingSysInfo *os = osInfo();
        platform = textOr("platform", os->platform());
        platformVersion = textOr("platformVersion", os->platformVersion());
        lms = list("lms", lmsList);
        course = list("course", courses);
    } else {
        initDefaultRecord();
        flags.complete = false;
    }

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (root.contains(QStringLiteral("local"))) {
        const QJsonObject local = root.value(QStringLiteral("local")).toObject();
        if (local.contains(QStringLiteral("sendSuccess"))) {
            sendSuccess = local.value(QStringLiteral("sendSuccess")).toBool(false);
        } else {
            sendSuccess = false;
            flags.complete = false;
        }
        serverTime = local.value(QStringLiteral("serverTime")).toString();
        flags.noServerTime = serverTime.isEmpty();
        if (serverTime.isEmpty())
            flags.complete = false;
        localTime = local.value(QStringLiteral("localTime")).toString();
        if (!local.contains(QStringLiteral("localTime")))
            flags.complete = false;
    } else {
        sendSuccess = false;
        serverTime.clear();
        localTime.clear();
        flags.complete = false;
        flags.noServerTime = true;
    }
    return true;
}

void InstructorRegistration::fillRecord(QJsonObject &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    dropBraces(applicationId);
    dropBraces(institutionId);
    out = QJsonObject{{QStringLiteral("authentication"), authentication},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("applicationId"), applicationId},
                      {QStringLiteral("email"), email},
                      {QStringLiteral("firstName"), firstName},
                      {QStringLiteral("lastName"), lastName},
                      {QStringLiteral("institutionId"), institutionId},
                      {QStringLiteral("institutionName"), institutionName},
                      {QStringLiteral("instructorRemote"), instructorRemote},
                      {QStringLiteral("product"), product},
                      {QStringLiteral("type"), type},
                      {QStringLiteral("version"), version},
                      {QStringLiteral("platform"), platform},
                      {QStringLiteral("platformVersion"), platformVersion},
                      {QStringLiteral("lms"), lms},
                      {QStringLiteral("course"), course}};
}

void InstructorRegistration::buildStateObject(QJsonObject &root, bool setSendSuccess, bool setServerTime,
                                              bool newSendSuccess, const QString &newServerTime)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QJsonObject api;
    fillRecord(api);
    root.insert(QStringLiteral("api"), api);
    if (setSendSuccess)
        sendSuccess = newSendSuccess;
    if (setServerTime) {
        serverTime = newServerTime;
        localTime = QDate::currentDate().toString(Qt::ISODate);
    }
    root.insert(QStringLiteral("local"), QJsonObject{{QStringLiteral("sendSuccess"), sendSuccess},
                                                     {QStringLiteral("serverTime"), serverTime},
                                                     {QStringLiteral("localTime"), localTime}});
}

void InstructorRegistration::saveRegistrationState(bool updateMainWindow, bool setSendSuccess,
                                                   bool setServerTime, bool newSendSuccess,
                                                   const QString &newServerTime)
{
    QString mail, first, last, institution, institutionUuid;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Written whole into a temporary file and renamed over the old one,
        // so a failed write never leaves half a record behind.
        QSaveFile file(stateFilePath);
        if (!file.open(QIODevice::WriteOnly)) {
            BXDEBUG << "InstructorRegistration: the state file cannot be written";
            return;
        }
        const bool keptSendSuccess = sendSuccess;
        const QString keptServerTime = serverTime;
        const QString keptLocalTime = localTime;
        QJsonObject root;
        buildStateObject(root, setSendSuccess, setServerTime, newSendSuccess, newServerTime);
        QJsonObject api = root.value(QStringLiteral("api")).toObject();
        // The token is an installation setting, never stored with the record.
        api.insert(QStringLiteral("authentication"), QString());
        root.insert(QStringLiteral("api"), api);
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        if (!file.commit()) {
            BXDEBUG << "InstructorRegistration: the state file cannot be written";
            sendSuccess = keptSendSuccess;
            serverTime = keptServerTime;
            localTime = keptLocalTime;
            return;
        }
        mail = email;
        first = firstName;
        last = lastName;
        institution = institutionName;
        institutionUuid = institutionId;
    }
    if (updateMainWindow && mainWindow)
        mainWindow->setInstructorInfo(mail, first, last, institution, institutionUuid);
}

bool InstructorRegistration::isInstructorRegistrationInfoChanged(QStringList courses, QStringList lmsList,
                                                                 QStringList remotes, QJsonObject &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool changed = false;
    const auto update = [&changed](auto &member, const auto &value) {
        if (member != value) {
            member = value;
            changed = true;
        }
    };
    update(instructorRemote, sortedArray(remotes));
    update(product, productName);
    update(type, typeName);
    update(version, versionText());
    IOperatingSysInfo *os = osInfo();
    update(platform, os->platform());
    update(platformVersion, os->platformVersion());
    update(lms, sortedArray(lmsList));
    update(course, sortedArray(courses));
    if (changed)
        fillRecord(out);
    return changed;
}

bool InstructorRegistration::isShowInstructorRegistration()
{
    if (!QFile::exists(stateFilePath))
        return true;
    QString storedServerTime;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!email.isEmpty() && !institutionName.isEmpty() && !institutionId.isEmpty())
            return false;
        const QDate stored = QDate::fromString(localTime, Qt::ISODate);
        const qint64 localDays = stored.isValid() ? stored.daysTo(QDate::currentDate()) : 0;
        if (localDays <= 7)
            return false;
        storedServerTime = serverTime;
    }
    QJsonObject serverTimeData;
    ErrResp err;
    const QString reply =
        nimbManager ? nimbManager->getInstructorRegistrationServerTime(serverTimeData, true, err, false)
                    : QString();
    BXDEBUG << "serverTimeData=" << serverTimeData;
    if (err.bErr)
        return false;
    const QDate service = datePart(
        QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("serverTime")).toString());
    const QDate stored = datePart(storedServerTime);
    const qint64 days = service.isValid() && stored.isValid() ? stored.daysTo(service) : 0;
    return days > 7;
}

// ---- Sending ----

QJsonObject InstructorRegistration::registrationRequest()
{
    QJsonObject root;
    buildStateObject(root, false, false, false, QString());
    QJsonObject request = root.value(QStringLiteral("api")).toObject();
    request.remove(QStringLiteral("institutionName"));
    return request;
}

QJsonObject InstructorRegistration::launchRequest()
{
    QJsonObject request = registrationRequest();
    // Nothing that names the instructor.
    for (const char *key :
         {"id", "email", "firstName", "lastName", "institutionId", "instructorRemote", "lms", "course"})
        request.remove(QLatin1String(key));
    request.insert(QStringLiteral("authentication"), clsGlobalSettingsXml::getLaunchAccessToken());
    return request;
}

bool InstructorRegistration::foregroundSend()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QJsonObject request = registrationRequest();
    const QString recordId = getId();
    ErrResp err;
    if (!recordId.isEmpty()) {
        request.remove(QStringLiteral("authentication"));
        if (nimbManager)
            nimbManager->updateInstructorRegistrationRecord(request, QString(), true, err, false);
    } else {
        request.remove(QStringLiteral("id"));
        const QString reply =
            nimbManager
                ? nimbManager->createInstructorRegistrationRecord(request, QString(), true, err, false)
                : QString();
        const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
        if (!err.bErr && answer.contains(QStringLiteral("id")))
            setId(answer.value(QStringLiteral("id")).toString());
    }
    QApplication::restoreOverrideCursor();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_errResp = err;
    return !err.bErr;
}

bool InstructorRegistration::sendAndSave(const QUuid &newInstitutionId, const QString &newInstitutionName,
                                         const QString &newEmail, const QString &newFirstName,
                                         const QString &newLastName, bool &sent)
{
    QString keptFirst, keptLast, keptEmail, keptInstitutionId, keptInstitutionName;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (firstName == newFirstName && lastName == newLastName && email == newEmail &&
            institutionName == newInstitutionName)
            return true;
        keptFirst = firstName;
        keptLast = lastName;
        keptEmail = email;
        keptInstitutionId = institutionId;
        keptInstitutionName = institutionName;
        firstName = newFirstName;
        lastName = newLastName;
        email = newEmail;
        if (institutionName != newInstitutionName)
            institutionId = newInstitutionId.toString();
        institutionName = newInstitutionName;
    }
    sent = true;
    if (!foregroundSend()) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        firstName = keptFirst;
        lastName = keptLast;
        email = keptEmail;
        institutionId = keptInstitutionId;
        institutionName = keptInstitutionName;
        return false;
    }
    if (registrationDialogSwitch) {
        updateCourseAndLmsLists(false);
        saveRegistrationState(true, true, false, true, QString());
    }
    return true;
}

bool InstructorRegistration::sendAndSave(const QUuid &newInstitutionId, const QString &newInstitutionName)
{
    // The LMS page registers an institution only with its extra items.
    if (!lmsExtrasSwitch)
        return true;
    QString keptInstitutionId, keptInstitutionName;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        keptInstitutionId = institutionId;
        keptInstitutionName = institutionName;
        institutionId = newInstitutionId.toString();
        institutionName = newInstitutionName;
    }
    if (!foregroundSend()) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        institutionId = keptInstitutionId;
        institutionName = keptInstitutionName;
        return false;
    }
    if (registrationDialogSwitch) {
        updateCourseAndLmsLists(false);
        saveRegistrationState(true, true, false, true, QString());
    }
    return true;
}

void InstructorRegistration::startSender(const QJsonObject &request, bool remind, bool noServerTime,
                                         bool launch)
{
    QStringList courses, lmsList, remotes;
    coursesInfo(courses, lmsList, remotes);
    auto *sender = new SendInstructorRegistrationInfoThread(remind, noServerTime, false, nimbManager, courses,
                                                            lmsList, remotes, request, QString(), true,
                                                            ErrResp(), true, this, launch, this);
    connect(sender, &QThread::finished, sender, &QObject::deleteLater);
    sender->start(QThread::InheritPriority);
}

void InstructorRegistration::sendRegistrationInfoInBackground(bool remind, bool noServerTime)
{
    startSender(registrationRequest(), remind, noServerTime, false);
}

void InstructorRegistration::sendLaunchInfoInBackground(bool remind, bool noServerTime)
{
    startSender(launchRequest(), remind, noServerTime, true);
}

void InstructorRegistration::onCourseListChanged(QString courseName)
{
    Q_UNUSED(courseName)
    updateCourseAndLmsLists(true);
}

void InstructorRegistration::updateCourseAndLmsLists(bool send)
{
    if (!registrationDialogSwitch)
        return;
    QStringList courses, lmsList, remotes;
    coursesInfo(courses, lmsList, remotes);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        course = sortedArray(courses);
        lms = sortedArray(lmsList);
        instructorRemote = sortedArray(remotes);
    }
    if (send) {
        saveRegistrationState(false, false, false, false, QString());
        sendRegistrationInfoInBackground(false, false);
    }
}
