#pragma once

#include "reports/datalayer/reportdata.h"
#include "reports/datalayer/sessionreportentry.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class BallotixSettings;
class BallotixVariables;
class clsLectures;
class CourseGradebook;
class Progress;

// The data builder of the overall summary: one element per session entry
// with the course's counts, sums and averages over them.
class DLOverallSummary : public QObject
{
    Q_OBJECT
public:
    DLOverallSummary(BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                     QObject *parent = nullptr);
    ~DLOverallSummary() override;

    void setClock(ReportData::Clock clock) { this->clock = std::move(clock); }
    void setSessionReports(const QList<SessionReportEntry> &entries) { sessionReports = entries; }

    // 0 when the file was written, -1 when it could not be (nothing of it
    // is then on disk). Every entry's index must be a session of the course.
    int generateXMLForCourse(const QString &filePath, const QString &courseName, Progress *progress);

private:
    CourseGradebook *gradebook;
    ReportData::Clock clock;
    clsLectures *lectures = nullptr;
    std::unique_ptr<clsLectures> ownLectures;
    QList<SessionReportEntry> sessionReports;
};
