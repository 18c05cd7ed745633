/*
 * Reports one usage event, such as a polling session start, to the analytics service from a worker
 * thread. The constructor copies what the report needs out of the controller and its settings;
 * after start(), run() has buildBody() turn those copies into JSON and hands it to the manager.
 * The event type, 0 to 6, decides the log name and which extra members are added. The outcome is
 * only logged, so a failed beacon is not reported back.
 */
#include "cloudui/sendeventbeaconthread.h"

#include "cloud/ballotixnimbmanager.h"
#include "core/ballotixsettings.h"
#include "core/lmsmanagement.h"
#include "core/logs.h"
#include "polling/controller/controller.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString number(int value)
{
    return QString::number(value);
}

} // namespace

// Must run on the thread that owns the controller and settings, as it reads both. A null
// controller or null settings ends the copying early and leaves the remaining members at their
// defaults.
SendEventBeaconThread::SendEventBeaconThread(int eventType, int classSectionNumber, int identificationId,
                                             int questionType, int numberOfQuestions,
                                             int demographicsQuestionNumber, int unused,
                                             Controller *controller, QObject *parent)
    : QThread(parent), m_eventBeaconType(eventType), classSectionNumber(classSectionNumber),
      identificationId(identificationId), questionType(questionType), numberOfQuestions(numberOfQuestions),
      demographicsQuestionNumber(demographicsQuestionNumber), unusedNumber(unused), m_controller(controller)
{
    // Seconds since the epoch, taken at creation, so a slow thread start or send does not shift
    // the event's time.
    eventDate = QString::number(QDateTime::currentSecsSinceEpoch());
    if (!controller)
        return;
    // Gives null when the controller's manager is of another type; run() then logs a warning and
    // sends nothing.
    m_nimbManager = dynamic_cast<BallotixNimbManager *>(controller->getNimbManager());
    courseNimbEnabled = controller->isNimbEnabled();
    const BallotixSettings *settings = controller->getSettings();
    hasSettings = settings != nullptr;
    if (!settings)
        return;
    applicationId = settings->getApplicationId();
    userId = settings->getUserId();
    institutionId = settings->getInstitutionId();
    os = settings->getOs();
    osVersion = settings->getOsVersion();
    productVersion = settings->getProductVersion();
    courseName = settings->getCourseName();
    const unsigned cms = settings->getCms();
    lms = LMSManagement::convertToQString(cms);
}

void SendEventBeaconThread::setDemographicsQuestionTypes(const QList<DemographicsQuestion> &questions)
{
    demographicsQuestions = questions;
}

// Any code besides 1, 2 and 3 is reported as multiple choice, with a warning. The unused marker -1
// would end up there too, but buildBody() calls this for event type 1 only.
QString SendEventBeaconThread::getQuestionTypeString(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("multiple_choice");
    case 2:
        return QStringLiteral("numeric");
    case 3:
        return QStringLiteral("short_answer");
    default:
        BXWARNING << "unknown question type: " << code << ". Default MC will be used";
        return QStringLiteral("multiple_choice");
    }
}

// Adds as much as is known. Without a controller nothing is added; without settings only
// isCourseNimbEnabled is, and the event date is left out too.
void SendEventBeaconThread::prepareCommonRequestData(QJsonObject &data) const
{
    // The pointer is only compared with null here, not followed, so the worker thread does not
    // touch the controller.
    if (!m_controller) {
        BXWARNING << " encountered NULL pointer m_controller";
        return;
    }
    data.insert(QStringLiteral("isCourseNimbEnabled"), courseNimbEnabled);
    if (!hasSettings) {
        BXWARNING << "encountered NULL pointer ballotixSettings";
        return;
    }
    data.insert(QStringLiteral("applicationId"), applicationId);
    data.insert(QStringLiteral("userId"), userId);
    data.insert(QStringLiteral("institutionId"), institutionId);
    data.insert(QStringLiteral("os"), os);
    data.insert(QStringLiteral("osVersion"), osVersion);
    data.insert(QStringLiteral("productVersion"), productVersion);
    data.insert(QStringLiteral("courseName"), courseName);
    data.insert(QStringLiteral("lms"), lms);
    data.insert(QStringLiteral("eventDate"), eventDate);
}

// Type 4 lists every title in the queue. Otherwise a single title is picked by a number that
// counts from 1: with three questions, 2 gives the element at index 1, while 0, -1 and 4 give an
// empty array.
QJsonArray SendEventBeaconThread::demographicsTitles() const
{
    QJsonArray titles;
    if (m_eventBeaconType == 4) {
        for (const DemographicsQuestion &question : demographicsQuestions)
            titles.append(question.title);
    } else if (demographicsQuestionNumber >= 1 &&
               demographicsQuestionNumber <= demographicsQuestions.size()) {
        titles.append(demographicsQuestions.at(demographicsQuestionNumber - 1).title);
    }
    return titles;
}

QJsonObject SendEventBeaconThread::buildBody() const
{
    // Indexed by event type, so its order and length must match the range check below and the
    // switch. Types 3 and 4 share a name and are told apart by demographicsType.
    static const char *const logTypes[] = {
        "activity_vintaro_class_section_start", "activity_vintaro_polling_session_start",
        "activity_vintaro_spp_start",           "activity_vintaro_demographics_start",
        "activity_vintaro_demographics_start",  "activity_vintaro_course_create",
        "activity_vintaro_roll_call_start"};
    // Guards the table lookup. For a type outside the range the body is an empty object, which
    // run() still passes on.
    if (m_eventBeaconType < 0 || m_eventBeaconType > 6)
        return QJsonObject();

    QJsonObject data;
    data.insert(QStringLiteral("log_type"), QLatin1String(logTypes[m_eventBeaconType]));
    prepareCommonRequestData(data);
    switch (m_eventBeaconType) {
    case 0:
        // Numbers travel as strings: section 12 is sent as "12". In this event the section is
        // itself the thing identified.
        data.insert(QStringLiteral("identificationId"), number(classSectionNumber));
        break;
    case 1:
        data.insert(QStringLiteral("identificationId"), number(identificationId));
        data.insert(QStringLiteral("classSectionId"), number(classSectionNumber));
        data.insert(QStringLiteral("questionType"), getQuestionTypeString(questionType));
        break;
    case 2:
        data.insert(QStringLiteral("identificationId"), number(classSectionNumber));
        data.insert(QStringLiteral("classSectionId"), number(classSectionNumber));
        data.insert(QStringLiteral("noOfQuestions"), number(numberOfQuestions));
        break;
    case 3:
    case 4:
        data.insert(QStringLiteral("identificationId"), number(classSectionNumber));
        data.insert(QStringLiteral("classSectionId"), number(classSectionNumber));
        data.insert(QStringLiteral("demographicsType"),
                    m_eventBeaconType == 3 ? QStringLiteral("run_selected_one") : QStringLiteral("run_all"));
        data.insert(QStringLiteral("demographicsQuestionType"), demographicsTitles());
        break;
    case 6:
        data.insert(QStringLiteral("identificationId"), number(classSectionNumber));
        data.insert(QStringLiteral("classSectionId"), number(classSectionNumber));
        break;
    // Type 5, the course creation event, needs nothing beyond the common members.
    default:
        break;
    }
    return QJsonObject{{QStringLiteral("log_event"), QJsonObject{{QStringLiteral("ANALYTIC_LOG"), data}}}};
}

// Clears the error fields before the send, then builds the body on this thread from the copied
// values. The queue of demographics questions must not be changed from outside while this runs.
void SendEventBeaconThread::run()
{
    BXDEBUG << "m_eventBeaconType=" << m_eventBeaconType;
    m_errResp.bErr = false;
    m_errResp.appErrCode = 0;
    m_errResp.appErrDesc.clear();
    m_json = buildBody();

    if (!m_nimbManager)
        BXWARNING << "encountered NULL pointer m_nimbManager";
    else
        m_nimbManager->sendEventBeacon(m_json, QString(), true, m_errResp, true);

    // The body names no person: ids, course name and counts only.
    BXDEBUG << "m_json=" << QJsonDocument(m_json).toJson(QJsonDocument::Compact);
    BXDEBUG << "m_errResp.bErr=" << m_errResp.bErr;
    BXDEBUG << "m_errResp.errStr=" << m_errResp.errStr;
    BXDEBUG << "m_errResp.appErrDesc=" << m_errResp.appErrDesc;
}
