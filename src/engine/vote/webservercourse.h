#pragma once

#include <QString>
#include <QUuid>

#include <array>

// A course record of the web services, as the vote-source interface passes
// it in its course requests. The web and cloud clients give it its fields;
// the base-station source neither reads nor fills it. Times are milliseconds
// since 1970-01-01T00:00:00Z.
class WebServerCourse
{
public:
    WebServerCourse();
    virtual ~WebServerCourse();
    WebServerCourse(const WebServerCourse &) = default;
    WebServerCourse &operator=(const WebServerCourse &) = default;

    QString m_name;
    // Fields of the legacy web service.
    QString m_startTime;
    QString m_endTime;
    QString m_universityName;
    QString m_postalCode;
    // The course's id in the cloud service; null while the service does not
    // know it.
    QUuid m_id;
    QUuid m_institutionId;
    QString m_institutionName;
    QString m_instructorFirstName;
    QString m_instructorLastName;
    QString m_term;
    QString m_discipline;
    // The course's id as text.
    QString m_idText;
    // The instructor's own course code.
    QString m_courseId;
    qint64 m_endDate = 0;
    qint64 m_startDate = 0;
    // One slot per weekday row of the cloud course form: 0 for no meeting,
    // else the meeting's date and time.
    std::array<qint64, 7> m_meetingTimes{};
    bool m_doScreenCapture = true;
    bool m_sendScreenCapture = true;
    // "SHOW_ON_QUESTION_START", "SHOW_ON_QUESTION_END", "SHOW_ON_SESSION_END"
    // or "SHOW_NEVER"; empty until set.
    QString m_screenshotVisibility;
    int m_baseDisplayMode = 1;
    QString m_baseFrequencyCode1 = QStringLiteral("A");
    QString m_baseFrequencyCode2 = QStringLiteral("A");
    bool m_archived = false;
};
