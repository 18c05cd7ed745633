#pragma once

#include "engine/qt/errresp.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>

class AsynchHttpRequest;
class Credentials;
class IProtocolNimbClicker;

// The cloud service's course resources and every instructor-side request that
// is not about a session: course list, details, roster, creation, archive and
// deletion, the institution search and privacy text, profile and password,
// the instructor-registration records with their server's clock, and the
// analytics beacon. It also holds the course record a create sends. Each
// operation sends one request and returns the reply's body; failures are in
// the caller's ErrResp. Only the create reads its reply (the new "id").
class Course : public QObject
{
    Q_OBJECT
public:
    // analyticsBeacons: the build switch; while off, sendEventBeacon sends
    // nothing.
    Course(IProtocolNimbClicker *owner, bool analyticsBeacons, QObject *parent = nullptr);
    ~Course() override;

    QUuid getId() const { return m_id; }
    void setId(const QUuid &id) { m_id = id; }
    void setInstitutionId(const QUuid &id) { m_institutionId = id; }
    void setInstitutionName(const QString &name) { m_institutionName = name; }
    void setCourseId(const QString &courseId) { m_courseId = courseId; }
    void setName(const QString &name) { m_name = name; }
    void setTerm(const QString &term) { m_term = term; }
    void setDiscipline(const QString &discipline) { m_discipline = discipline; }
    void setDoScreenCapture(bool on) { m_doScreenCapture = on; }
    void setSendScreenCapture(bool on) { m_sendScreenCapture = on; }
    void setScreenshotVisibility(const QString &visibility) { m_screenshotVisibility = visibility; }
    void setBaseDisplayMode(int mode) { m_baseDisplayMode = mode; }
    void setBaseFrequencyCodes(const QString &code1, const QString &code2)
    {
        m_baseFrequencyCode1 = code1;
        m_baseFrequencyCode2 = code2;
    }

    // Milliseconds since 1970-01-01T00:00:00Z; a meeting slot of 0 is no meeting.
    double m_endDate = 0;
    double m_startDate = 0;
    std::array<double, 7> m_meetingTimes{};

    // Ids given as text go into the path or query only as canonical UUID
    // text; anything else makes no request and sets "Invalid identifier".
    QString requestAllCourses(Credentials *account, ErrResp &err);
    QString requestOneCourse(Credentials *account, const QString &courseId, ErrResp &err);
    // Asynchronous: returns an empty text; the reply comes through the main
    // transport's on_courseRosterReceived.
    QString requestOneCourseRoster(Credentials *account, const QString &courseId, bool asynchronous,
                                   ErrResp &err);
    QString requestOneInstitutionPrivacyInfo(Credentials *account, const QString &institutionId,
                                             bool asynchronous, ErrResp &err);
    // A null id of the record is the service's to give: the reply's "id"
    // becomes the record's.
    QString requestCourseCreation(Credentials *account, Course *record, ErrResp &err);
    QString requestArchiveCourse(Credentials *account, const QString &courseId, ErrResp &err);
    QString requestDeleteCourse(Credentials *account, const QString &courseId, ErrResp &err);
    QString requestAutoComplete(Credentials *account, const QString &input, ErrResp &err);
    QString requestGetInstructorProfile(Credentials *account, const QJsonObject &input, ErrResp &err);
    QString requestUpdateInstructorProfile(Credentials *account, const QJsonObject &input, ErrResp &err);
    QString requestUpdatePassword(Credentials *account, const QJsonObject &input, ErrResp &err);
    QString requestPasswordReset(Credentials *account, const QJsonObject &input, ErrResp &err);
    // freshTransport: through a transport made for this request (the
    // previous one released), so that a worker thread may ask.
    QString requestGetInstructorRegistrationServerTime(Credentials *account, bool freshTransport,
                                                       ErrResp &err);
    QString requestInstructorRegistrationCreation(Credentials *account, const QJsonObject &record,
                                                  bool asynchronous, bool freshTransport, ErrResp &err);
    QString requestInstructorRegistrationLaunch(Credentials *account, const QJsonObject &record,
                                                bool asynchronous, bool freshTransport, ErrResp &err);
    QString requestInstructorRegistrationUpdate(Credentials *account, const QJsonObject &record,
                                                bool asynchronous, bool freshTransport, ErrResp &err);
    QString sendEventBeacon(Credentials *account, const QJsonObject &beacon, bool asynchronous,
                            bool freshTransport, ErrResp &err);

    // The course object a create sends.
    QJsonObject courseObject() const;

    AsynchHttpRequest *getHttpRequest() const { return m_asynchHttpReq; }
    AsynchHttpRequest *getRegistrationHttpRequest() const { return m_registrationAsynchHttpReq; }
    // Bounds of every wait (10 s); the course delete uses the same.
    void setWaitLimit(int milliseconds);

private:
    AsynchHttpRequest *registrationTransport(bool freshTransport);

    AsynchHttpRequest *m_asynchHttpReq;
    AsynchHttpRequest *m_registrationAsynchHttpReq = nullptr;
    QUuid m_id = QUuid::createUuid();
    QUuid m_institutionId;
    QString m_institutionName;
    QString m_courseId;
    QString m_name;
    QString m_term;
    QString m_discipline;
    bool m_doScreenCapture = true;
    bool m_sendScreenCapture = true;
    QString m_screenshotVisibility;
    int m_baseDisplayMode = 1;
    QString m_baseFrequencyCode1 = QStringLiteral("A");
    QString m_baseFrequencyCode2 = QStringLiteral("A");
    IProtocolNimbClicker *m_owner; // not owned
    bool analyticsBeacons;
    int waitLimit;
};
