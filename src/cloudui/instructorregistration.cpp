/*
 * Keeps the instructor's registration record, mirrors it in a JSON state file, sends it to the
 * service and shows the form that fills it in. Construction loads the stored record and, with the
 * registration switch on, completes it and starts a background send. Register checks the form,
 * sends in the foreground and then saves; closing the visible form any other way goes through
 * reject() and a background sender. The record is shared with the sender threads, so its members
 * are guarded by a recursive mutex, which is released before calls to the service or the main
 * window.
 */
#include "cloudui/instructorregistration.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/cloudform.h"
#include "cloudui/instructorregistrationconfirm.h"
#include "cloudui/operatingsysinfolinux.h"
#include "cloudui/sendinstructorregistrationinfothread.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "shell/startwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSaveFile>
#include <QUuid>
#include <QVBoxLayout>

#include <mutex>

// A relative path, so the file is looked for under the process's current directory. Changing that
// directory while the program runs would make the stored record appear to be missing.
const QString InstructorRegistration::stateFilePath =
    QStringLiteral("./Resources/instructor_registration.json");

namespace {

const QSize builtSize(612, 370);
// Used both for starting a search and for accepting the form, so the two agree: "ab" starts no
// search and is refused, while "abc" can pass both length checks.
const int minimumSearchLength = 3;
const QString fieldStyle = QStringLiteral("QLineEdit { padding-left: 3px; }");
const QString refusedFieldStyle = QStringLiteral("QLineEdit { padding-left: 3px; border: 2px solid red; }");

const QString productName = QStringLiteral("BALLOTIX");
const QString typeName = QStringLiteral("INSTRUCTOR");

// A fixed order lets two lists be compared as arrays wherever their items came from. The sort is
// by character code, so "b", "a", "B" becomes "B", "a", "b"; duplicates are kept.
QJsonArray sortedArray(QStringList list)
{
    list.sort(Qt::CaseSensitive);
    return QJsonArray::fromStringList(list);
}

// An element that is not a string becomes an empty text, so the list keeps the array's length.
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

// An id in one pair of enclosing braces as the text between them; any
// other text keeps every character.
void dropBraces(QString &uuid)
{
    if (uuid.size() >= 2 && uuid.startsWith(QLatin1Char('{')) && uuid.endsWith(QLatin1Char('}')))
        uuid = uuid.mid(1, uuid.size() - 2);
}

// The opened flag separates two cases that both give an empty object. If the file cannot be
// opened, the start-up code sets defaults and sends nothing; if it opens but holds no usable
// object, the defaults are set and a registration is sent.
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
    // Text without a "T" is taken whole. Text that is no ISO date gives an invalid QDate, which
    // isShowInstructorRegistration() counts as zero days.
    return QDate::fromString(dateTime.section(QLatin1Char('T'), 0, 0), Qt::ISODate);
}

} // namespace

InstructorRegistration::InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                                               BallotixSettings *settings, BallotixVariables *variables,
                                               MainWindow *parent, bool registrationDialogSwitch,
                                               bool lmsExtrasSwitch)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      InstructorAccount(nimbManager), nimbManager(nimbManager), controller(controller), settings(settings),
      variables(variables), mainWindow(parent), registrationDialogSwitch(registrationDialogSwitch),
      lmsExtrasSwitch(lmsExtrasSwitch)
{
    // The one emission per close, whichever way it closed.
    connect(this, &QDialog::finished, this, &InstructorRegistration::uiClosed);
    // The form comes first because the later steps hand this object to others, and its widgets
    // must exist by then.
    buildForm();

    bool opened = false;
    const QJsonObject stored = readStateFile(&opened);
    // This load happens even with the registration switch off, so that the getters show the stored
    // data. With the switch on, completeStoredRecord() below reads the file again and also fills
    // the gaps.
    if (opened)
        loadStoredRecord(stored);
    if (settings)
        settings->setInstructorRegistration(this, this);
    if (registrationDialogSwitch) {
        Completion flags;
        // Without a state file nothing is sent: the first form or "Remind
        // me later" makes the first request.
        if (completeStoredRecord(flags)) {
            // A complete record whose last send succeeded needs just the launch notice, which
            // leaves out the instructor's data. If, say, the "email" key is missing or the last
            // send failed, the whole registration is sent again.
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
    // Like the other getters, this returns a copy made under the lock, so the caller's text stays
    // whole while a sender thread changes the record. Two getter calls in a row may still see
    // different states; formFields() reads the form's five values under one lock.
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
    // The lists are cleared first, so without a main window the caller gets empty lists and not
    // what they held before.
    courses.clear();
    lmsList.clear();
    remotes.clear();
    if (mainWindow)
        mainWindow->getCoursesInfo(courses, lmsList, remotes);
}

// Creates the object on first use and keeps ownership, so callers must not delete the pointer.
// Callers such as completeStoredRecord() already hold m_mutex when they get here, which is one
// reason why the mutex has to be recursive.
IOperatingSysInfo *InstructorRegistration::osInfo()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_osInfo)
        m_osInfo = std::make_unique<OperatingSysInfoLinux>();
    return m_osInfo.get();
}

QString InstructorRegistration::versionText() const
{
    // A full version of "2.1" with build number "35" gives "2.1.35"; without variables the text is
    // empty.
    return variables ? variables->versionFull + QLatin1Char('.') + variables->buildNumber : QString();
}

// Starts a new record: personal fields and the service's id are empty, the application id is
// freshly made, and the lists come from the current courses. With an empty id, the next foreground
// send creates a record and does not update one.
void InstructorRegistration::initDefaultRecord()
{
    QStringList courses, lmsList, remotes;
    // Fetched before the lock is taken, so m_mutex is not held while the main window's code runs.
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

// Resets what is known about earlier sends. The record itself is left alone.
void InstructorRegistration::initLocalState()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sendSuccess = false;
    serverTime.clear();
    localTime.clear();
}

// Copies the stored members that are present and leaves the others as they were, so a file without
// "email" does not clear the e-mail. A value of the wrong JSON type becomes an empty text or an
// empty array.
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

// Rebuilds the record from the state file, fills its gaps and reports through flags how much was
// there. Returns false just when the file cannot be opened, and then leaves flags untouched; a
// file with unusable content returns true with complete set to false. Completeness mostly means
// that a key exists, so "email": "" still counts as complete, whereas id and serverTime must also
// have text.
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
            // A missing key does two things at once: it supplies the fallback and marks the record
            // incomplete, which makes the constructor send the full registration.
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
        // The token is taken from the settings because saveRegistrationState() writes an empty one
        // into the file. For completeness, just the presence of the key is checked.
        authentication = clsGlobalSettingsXml::getRegistrationAccessToken();
        if (!has("authentication"))
            flags.complete = false;
        // An empty id means that the service has not yet given this installation a record, so the
        // registration is incomplete even if the key is there.
        id = text("id");
        if (id.isEmpty())
            flags.complete = false;
        // The key is tested before textOr() is called because a function's arguments are evaluated
        // in any case; this way a new id is made just when the file has none.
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

    // The lock taken in the branch above has ended with its block, so the local part takes it
    // again.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The local part tells how the last send went. With sendSuccess true but no serverTime,
    // complete becomes false and noServerTime true, so the constructor sends the full registration
    // and tells the sender that the time is lacking.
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

// Writes the record as the service and the state file expect it. This is not a pure read, because
// the braces are removed from the members themselves.
void InstructorRegistration::fillRecord(QJsonObject &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    dropBraces(applicationId);
    // The form stores QUuid::toString(), which puts braces around the id. They are dropped here,
    // so requests and the state file carry the bare id.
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

// Builds the whole state and, where a flag asks for it, first changes the members it describes.
// With both flags false the send status and the times stay as they are, which is how
// registrationRequest() uses it.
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
        // The local date moves together with the service's time, so both describe the same moment
        // when isShowInstructorRegistration() measures the days since then.
        localTime = QDate::currentDate().toString(Qt::ISODate);
    }
    root.insert(QStringLiteral("local"), QJsonObject{{QStringLiteral("sendSuccess"), sendSuccess},
                                                     {QStringLiteral("serverTime"), serverTime},
                                                     {QStringLiteral("localTime"), localTime}});
}

// Stores the record and then, if asked, tells the main window about the instructor. The two set
// flags choose which status values change: (true, true, false, true, QString()) marks the send as
// successful but keeps both times. If the file cannot be written, the main window is not told.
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
        // buildStateObject() changes these members before the file is safely in place, so their
        // old values are kept for a failed commit.
        const bool keptSendSuccess = sendSuccess;
        const QString keptServerTime = serverTime;
        const QString keptLocalTime = localTime;
        QJsonObject root;
        buildStateObject(root, setSendSuccess, setServerTime, newSendSuccess, newServerTime);
        QJsonObject api = root.value(QStringLiteral("api")).toObject();
        // The token is an installation setting, never stored with the record.
        api.insert(QStringLiteral("authentication"), QString());
        // QJsonObject::value() returned a copy, so the object with the emptied token has to be put
        // back into root. The token in memory is not affected.
        root.insert(QStringLiteral("api"), api);
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        if (!file.commit()) {
            BXDEBUG << "InstructorRegistration: the state file cannot be written";
            // Memory goes back to what the old file still says. Otherwise a send could count as
            // recorded in this run and be unknown after the next start.
            sendSuccess = keptSendSuccess;
            serverTime = keptServerTime;
            localTime = keptLocalTime;
            return;
        }
        // Copied under the lock so that the main window can be called after it is released, with
        // five values that belong together.
        mail = email;
        first = firstName;
        last = lastName;
        institution = institutionName;
        institutionUuid = institutionId;
    }
    if (updateMainWindow && mainWindow)
        mainWindow->setInstructorInfo(mail, first, last, institution, institutionUuid);
}

// Brings the members that come from the program and its surroundings up to date and reports
// whether one of them differed. The names, the e-mail and the institution are not compared. The
// record is written to out just on a change; otherwise out keeps its content.
bool InstructorRegistration::isInstructorRegistrationInfoChanged(QStringList courses, QStringList lmsList,
                                                                 QStringList remotes, QJsonObject &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool changed = false;
    // Generic so that one comparison serves both texts and arrays. It sets the flag and never
    // resets it, so one difference among the eight updates is enough.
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
    // Both sides are sorted, so courses delivered as "B", "A" equal a stored "A", "B" and do not
    // count as a change.
    update(course, sortedArray(courses));
    if (changed)
        fillRecord(out);
    return changed;
}

// Decides whether to ask for registration. A missing state file means yes; a filled-in e-mail and
// institution mean no. In between, more than seven days must have passed by the local clock and
// then also by the service's clock, so a local clock set 30 days ahead does not bring the form
// back when the service counts two days.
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
        // A missing or unreadable local date counts as zero days and so does not ask. Exactly
        // seven days is still too early; the eighth day is the first that goes on to the service.
        const qint64 localDays = stored.isValid() ? stored.daysTo(QDate::currentDate()) : 0;
        if (localDays <= 7)
            return false;
        // Copied so that the lock can end here; the request below may take long, and other threads
        // need the record meanwhile.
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
    // If the reply or the stored text has no usable date, the difference is zero and the form is
    // not shown.
    const qint64 days = service.isValid() && stored.isValid() ? stored.daysTo(service) : 0;
    return days > 7;
}

// ---- Sending ----

QJsonObject InstructorRegistration::registrationRequest()
{
    // The request is the "api" part of the state, taken with both set flags false so that building
    // it does not alter the send status. The institution's name is removed and its id stays.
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
    // Replaces the registration token that registrationRequest() put there. Beside it the request
    // keeps the application id, product, type, version and the two platform values.
    request.insert(QStringLiteral("authentication"), clsGlobalSettingsXml::getLaunchAccessToken());
    return request;
}

// Sends the current record and waits for the answer. A record with an id is updated, one without
// is created. The error is stored for getErrResp(), from which validateAndSend() takes its
// message. Nothing is saved to the state file here; that is left to the caller.
bool InstructorRegistration::foregroundSend()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QJsonObject request = registrationRequest();
    // One copy of the id decides the whole branch, and getId() has released the lock before the
    // request goes out.
    const QString recordId = getId();
    ErrResp err;
    if (!recordId.isEmpty()) {
        request.remove(QStringLiteral("authentication"));
        if (nimbManager)
            nimbManager->updateInstructorRegistrationRecord(request, QString(), true, err, false);
    } else {
        // The member is empty in this branch, so it is left out of the creation request.
        request.remove(QStringLiteral("id"));
        const QString reply =
            nimbManager
                ? nimbManager->createInstructorRegistrationRecord(request, QString(), true, err, false)
                : QString();
        const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
        // Taken over just from a successful answer that has an id, so a failure cannot overwrite
        // the member. From then on the next send takes the update branch.
        if (!err.bErr && answer.contains(QStringLiteral("id")))
            setId(answer.value(QStringLiteral("id")).toString());
    }
    QApplication::restoreOverrideCursor();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_errResp = err;
    return !err.bErr;
}

// Sends the account's data if it differs from the record. When nothing changed it returns true and
// does not touch sent, so the caller must initialise that flag.
bool InstructorRegistration::sendAndSave(const QUuid &newInstitutionId, const QString &newInstitutionName,
                                         const QString &newEmail, const QString &newFirstName,
                                         const QString &newLastName, bool &sent)
{
    const FormFields kept = formFields();
    // The institution is compared by name. An id that differs under an unchanged name causes no
    // send, and the stored id is then kept in the next step too.
    if (kept.firstName == newFirstName && kept.lastName == newLastName && kept.email == newEmail &&
        kept.institutionName == newInstitutionName)
        return true;
    setFormFields(FormFields{newFirstName, newLastName, newEmail,
                             kept.institutionName != newInstitutionName ? newInstitutionId.toString()
                                                                        : kept.institutionId,
                             newInstitutionName});
    // Set before the attempt, so it tells that a send was tried; whether it worked is the return
    // value.
    sent = true;
    if (!foregroundSend()) {
        // foregroundSend() reads the members, so they had to be changed in advance. A failed send
        // puts the old values back, and the record again holds what it held before.
        setFormFields(kept);
        return false;
    }
    if (registrationDialogSwitch) {
        updateCourseAndLmsLists(false);
        // Marks the send as successful and leaves the two times alone, since no new service time
        // was fetched here.
        saveRegistrationState(true, true, false, true, QString());
    }
    return true;
}

bool InstructorRegistration::sendAndSave(const QUuid &newInstitutionId, const QString &newInstitutionName)
{
    // The LMS page registers an institution only with its extra items.
    if (!lmsExtrasSwitch)
        return true;
    // Unlike the longer overload, this one sends without comparing first. The names and the e-mail
    // are carried over from the record, and the whole set is restored on failure.
    const FormFields kept = formFields();
    FormFields changed = kept;
    changed.institutionId = newInstitutionId.toString();
    changed.institutionName = newInstitutionName;
    setFormFields(changed);
    if (!foregroundSend()) {
        setFormFields(kept);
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
    // The lists are gathered here, in the calling thread, and handed over, so the sender gets them
    // as they are now.
    coursesInfo(courses, lmsList, remotes);
    // The senders must stay direct children of this dialog, because the destructor finds them that
    // way and deletes them before the members they use are gone.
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
    // The changed course is not needed by name, as the lists are read again as a whole.
    Q_UNUSED(courseName)
    updateCourseAndLmsLists(true);
}

// Reads the lists again and, with send true, also saves and sends them. With send false it is just
// a refresh for callers that have sent already and will save themselves. It does nothing when the
// registration switch is off.
void InstructorRegistration::updateCourseAndLmsLists(bool send)
{
    if (!registrationDialogSwitch)
        return;
    refreshLists();
    if (send) {
        // Saved before the sender starts, so the new lists are handed to the file whatever becomes
        // of the request. All flags are false, which keeps the earlier send status and times.
        saveRegistrationState(false, false, false, false, QString());
        sendRegistrationInfoInBackground(false, false);
    }
}

// ---- The dialog ----

void InstructorRegistration::buildForm()
{
    setObjectName(QStringLiteral("InstructorRegistration"));
    setModal(true);
    // The product name is known just at run time, so it is looked up as a translation key; without
    // an entry tr() returns the name itself.
    setWindowTitle(variables ? tr(qPrintable(variables->productName)) : tr("Ballotix Vintaro"));

    registerImageLabel = new QLabel(this);
    registerImageLabel->setObjectName(QStringLiteral("registerImageLabel"));
    registerImageLabel->setTextFormat(Qt::RichText);
    registerImageLabel->setText(
        QStringLiteral("<img src=\":/Styles/startScreen/register-ballotix_logo.svg\">"));
    registerImageLabel->setAlignment(Qt::AlignCenter);
    registerImageLabel->setMinimumHeight(66);

    whyRegisterLabel = new QLabel(
        tr("Registering will make it easier for our support team to help you with any troubleshooting, as "
           "well as supply you with important product update information."),
        this);
    whyRegisterLabel->setObjectName(QStringLiteral("whyRegisterLabel"));
    whyRegisterLabel->setAlignment(Qt::AlignCenter);
    whyRegisterLabel->setWordWrap(true);

    const auto field = [this](const char *name, const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(placeholder);
        edit->setStyleSheet(fieldStyle);
        edit->setMinimumHeight(31);
        return edit;
    };
    firstNameLineEdit = field("firstNameLineEdit", tr("First Name"));
    lastNameLineEdit = field("lastNameLineEdit", tr("Last Name"));
    emailLineEdit = field("emailLineEdit", tr("Email*"));
    institutionLineEdit = field("institutionLineEdit", tr("Primary Institution*"));
    firstNameLineEdit->setMinimumWidth(202);
    lastNameLineEdit->setMinimumWidth(202);
    CloudForm::limitNames(firstNameLineEdit, lastNameLineEdit, this);
    m_emailValidator = CloudForm::emailValidator(this);
    emailLineEdit->setValidator(m_emailValidator);

    RequiredLabel = new QLabel(tr("*Required"), this);
    RequiredLabel->setObjectName(QStringLiteral("RequiredLabel"));
    RequiredLabel->setEnabled(false);
    RequiredLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    institutionHyperlinkLabel = new QLabel(this);
    institutionHyperlinkLabel->setObjectName(QStringLiteral("institutionHyperlinkLabel"));
    institutionHyperlinkLabel->setText(
        CloudForm::link(CloudForm::institutionRequestPage(), tr("Can't find your institution?")));
    institutionHyperlinkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);

    remindButton = new QPushButton(tr("Remind me later"), this);
    remindButton->setObjectName(QStringLiteral("remindButton"));
    registerButton = new QPushButton(tr("Register"), this);
    registerButton->setObjectName(QStringLiteral("registerButton"));
    for (QPushButton *button : {remindButton, registerButton}) {
        button->setMinimumSize(170, 34);
        // QDialog lets Enter press an auto-default button. Turning that off means that Enter in a
        // text field neither registers nor postpones.
        button->setAutoDefault(false);
    }

    warningLabel = new QLabel(this);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setWordWrap(true);
    hyperlinkLabel = new QLabel(this);
    hyperlinkLabel->setObjectName(QStringLiteral("hyperlinkLabel"));
    hyperlinkLabel->setText(CloudForm::link(clsGlobalSettingsXml::getLearnMoreHyperlink(), tr("Learn more")));
    for (QLabel *link : {institutionHyperlinkLabel, hyperlinkLabel}) {
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
    }

    // The fields' column, 420 pixels or what the fonts need, centred.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(9);
    grid->addWidget(firstNameLineEdit, 0, 0);
    grid->addWidget(lastNameLineEdit, 0, 1);
    grid->addWidget(emailLineEdit, 1, 0, 1, 2);
    grid->addWidget(institutionLineEdit, 2, 0, 1, 2);
    grid->addWidget(RequiredLabel, 3, 0);
    grid->addWidget(institutionHyperlinkLabel, 3, 1);
    auto *fields = new QHBoxLayout;
    fields->addStretch();
    fields->addLayout(grid);
    fields->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remindButton);
    buttons->addSpacing(22);
    buttons->addWidget(registerButton);
    buttons->addStretch();

    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addWidget(warningLabel);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->addSpacing(139);
    horizontalLayout->addWidget(hyperlinkLabel);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);
    auto *bottom = new QHBoxLayout;
    bottom->addSpacing(109);
    bottom->addLayout(verticalLayout);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(21, 10, 21, 4);
    layout->setSpacing(6);
    layout->addWidget(registerImageLabel);
    layout->addWidget(whyRegisterLabel);
    layout->addSpacing(6);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    layout->addStretch();

    setTabOrder(firstNameLineEdit, lastNameLineEdit);
    setTabOrder(lastNameLineEdit, emailLineEdit);
    setTabOrder(emailLineEdit, institutionLineEdit);
    setTabOrder(institutionLineEdit, remindButton);
    setTabOrder(remindButton, registerButton);

    connect(firstNameLineEdit, &QLineEdit::textChanged, this, &InstructorRegistration::firstNameTextChanged);
    connect(lastNameLineEdit, &QLineEdit::textChanged, this, &InstructorRegistration::lastNameTextChanged);
    connect(emailLineEdit, &QLineEdit::textChanged, this, &InstructorRegistration::emailTextChanged);
    // textEdited follows the user's edits and is not emitted for setText(), so text set by the
    // program starts no search.
    connect(institutionLineEdit, &QLineEdit::textEdited, this,
            &InstructorRegistration::institutionTextChanged);
    registerButton->setEnabled(false);
    warningLabel->hide();
    connect(remindButton, &QPushButton::clicked, this, &InstructorRegistration::remindButtonClicked);
    connect(registerButton, &QPushButton::clicked, this, &InstructorRegistration::registerButtonClicked);
    // Comes last, when the layout and the hidden warning are in place for the size to be worked
    // out.
    CloudForm::fixSize(this, builtSize);
}

bool InstructorRegistration::isFormComplete() const
{
    // Just the two required fields count, and blanks alone do not fill them. Whether their content
    // is valid is left to checkForm().
    return !institutionLineEdit->text().trimmed().isEmpty() && !emailLineEdit->text().trimmed().isEmpty();
}

void InstructorRegistration::updateRegisterButton()
{
    registerButton->setEnabled(isFormComplete());
}

void InstructorRegistration::firstNameTextChanged(const QString &)
{
    updateRegisterButton();
}

void InstructorRegistration::lastNameTextChanged(const QString &)
{
    updateRegisterButton();
}

void InstructorRegistration::emailTextChanged(const QString &)
{
    updateRegisterButton();
}

void InstructorRegistration::institutionTextChanged(const QString &src)
{
    // The field's signals are held back while the search works on it, so changes made meanwhile do
    // not come back into this slot. The earlier blocking state is restored at the end, not simply
    // switched off.
    const bool wasBlocked = institutionLineEdit->blockSignals(true);
    const QString trimmed = src.trimmed();
    updateRegisterButton();
    // Institution names are the user's words: the length only.
    BXDEBUG << "src = " << trimmed.size() << "characters";
    // Searches on three or more characters that differ from the last search apart from case. After
    // "Oak", typing "oak " starts none, because it is trimmed and compared without case; "Oakl"
    // does.
    if (trimmed.size() >= minimumSearchLength && trimmed.compare(m_lastSearch, Qt::CaseInsensitive) != 0) {
        m_lastSearch = trimmed;
        // Cleared before the search so that checkForm() later judges the latest search and not an
        // earlier failure.
        m_searchErrResp.reset();
        changeMode(institutionSearchMode, m_lastSearch, m_searchErrResp);
    }
    institutionLineEdit->blockSignals(wasBlocked);
}

void InstructorRegistration::changeMode(int mode, QString text, ErrResp &error)
{
    // Filled by changeCompletions(); this form makes no use of it.
    bool empty = true;
    changeCompletions(mode, text, institutionLineEdit, empty, error);
}

void InstructorRegistration::clearWarning()
{
    emailLineEdit->setStyleSheet(fieldStyle);
    institutionLineEdit->setStyleSheet(fieldStyle);
    warningLabel->clear();
    warningLabel->hide();
}

void InstructorRegistration::showWarning(QLineEdit *field, const QString &message)
{
    field->setStyleSheet(refusedFieldStyle);
    field->setFocus();
    CloudForm::showWarning(this, warningLabel, message, builtSize);
}

InstructorRegistration::FormFields InstructorRegistration::formFields() const
{
    // The five values are read under one lock, so they belong together. Callers keep this copy to
    // restore the record if a send fails.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return FormFields{firstName, lastName, email, institutionId, institutionName};
}

void InstructorRegistration::setFormFields(const FormFields &fields)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    firstName = fields.firstName;
    lastName = fields.lastName;
    email = fields.email;
    institutionId = fields.institutionId;
    institutionName = fields.institutionName;
}

QString InstructorRegistration::connectionMessage()
{
    return tr("Could not connect to Ballotix. Please try again.");
}

// Checks a form through the widgets and the account it is given, without using this dialog's own
// fields. The first failed check wins: e-mail, then length of the name, then search error, then
// unknown institution. With a bad e-mail and the institution "ab", just the e-mail is reported.
InstructorRegistration::FormCheck InstructorRegistration::checkForm(InstructorAccount &account,
                                                                    const QRegExpValidator *emailRule,
                                                                    QLineEdit *email, QLineEdit *institution,
                                                                    const ErrResp &search)
{
    FormCheck check;
    const QString name = institution->text().trimmed();
    QString lookedUp = name;
    bool customPolicy = true;
    // The lookup runs before the checks, so check.id is set even when another field is refused. It
    // gets its own copy of the name, and the length check below still judges the typed text.
    check.id = account.helperLookupInstitutionId(lookedUp, customPolicy);
    QString typed = email->text();
    int at = 0;
    const QString invalidInstitution = tr("Please enter a valid institution.");
    if (emailRule->validate(typed, at) != QValidator::Acceptable) {
        check.refused = email;
        check.message = tr("Please enter a valid e-mail address.");
    } else if (name.size() < minimumSearchLength) {
        check.refused = institution;
        check.message = invalidInstitution;
    } else if (search.bErr) {
        // A search the service refused as a request says the text is no name.
        check.refused = institution;
        // Status 400 blames the name; another failure, such as status 500 or no answer, is shown
        // as a connection problem, since the name may well be right.
        check.message = search.httpStatus == 400 ? invalidInstitution : connectionMessage();
    } else if (check.id.isNull()) {
        check.refused = institution;
        check.message = invalidInstitution;
    }
    return check;
}

// Checks the form, moves its content into the record and sends it. On false the warning is already
// on screen and the record is as it was before. The id is set from the lookup in both cases and
// may be null after a refusal.
bool InstructorRegistration::validateAndSend(QUuid &id)
{
    const FormCheck check =
        checkForm(*this, m_emailValidator, emailLineEdit, institutionLineEdit, m_searchErrResp);
    id = check.id;
    // Old marks are cleared after the check and before a new one is set, so at most one field is
    // marked at a time.
    clearWarning();
    if (check.refused) {
        showWarning(check.refused, check.message);
        return false;
    }

    const FormFields kept = formFields();
    setFormFields(FormFields{firstNameLineEdit->text(), lastNameLineEdit->text(), emailLineEdit->text(),
                             id.toString(), institutionLineEdit->text().trimmed()});
    if (!foregroundSend()) {
        // The fields on screen keep the user's input; just the record goes back, so a later save
        // does not store data that failed to send.
        setFormFields(kept);
        const QString desc = getErrResp().appErrDesc;
        // The service's own description is preferred, with the connection message as the fallback
        // when it gave none.
        showWarning(institutionLineEdit, desc.isEmpty() ? connectionMessage() : desc);
        return false;
    }
    return true;
}

void InstructorRegistration::refreshLists()
{
    // Gathered before the lock, then stored under it in one go, so another thread does not see new
    // courses beside old remotes.
    QStringList courses, lmsList, remotes;
    coursesInfo(courses, lmsList, remotes);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    course = sortedArray(courses);
    lms = sortedArray(lmsList);
    instructorRemote = sortedArray(remotes);
}

// Triggers the main window's own action, so the check runs as if chosen there. Without a main
// window or that action nothing happens.
void InstructorRegistration::checkForUpdate()
{
    if (QAction *check = mainWindow ? mainWindow->getAction(MainWindow::CheckForUpdate) : nullptr)
        check->trigger();
}

void InstructorRegistration::registerButtonClicked()
{
    // Must come before the send, because the request is built from the members and would otherwise
    // carry older lists.
    refreshLists();
    QUuid id;
    if (!validateAndSend(id))
        return;
    // With the switch off the record is sent and stays in memory but is not written to the state
    // file.
    if (registrationDialogSwitch) {
        updateCourseAndLmsLists(false);
        saveRegistrationState(true, true, false, true, QString());
    }
    {
        // The inner block destroys the confirmation before this dialog, its parent, is closed.
        InstructorRegistrationConfirm confirm(variables, this);
        confirm.exec();
    }
    // Closed already while it sent (Escape): it ended then, once, and ran
    // the check then.
    if (!isVisible())
        return;
    // Emits finished(), which the constructor connected to uiClosed. The update check follows the
    // close, as it does in reject().
    accept();
    checkForUpdate();
}

void InstructorRegistration::remindButtonClicked()
{
    // Shares the path of Escape, which QDialog also turns into reject(), so both ways of
    // postponing do the same.
    reject();
}

void InstructorRegistration::reject()
{
    // Closed while hidden (never shown): no answer was given.
    if (!isVisible()) {
        // Still ends the dialog in the normal way, but sends nothing and starts no update check.
        QDialog::reject();
        return;
    }
    // The background request is built from the members right after this, so the lists have to be
    // current first.
    refreshLists();
    // The service's time and today's date start the week until the next ask.
    sendRegistrationInfoInBackground(true, false);
    QDialog::reject();
    // Runs after the dialog has closed, so whatever the action opens does not compete with a modal
    // form.
    checkForUpdate();
}
