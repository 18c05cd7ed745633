#pragma once

#include "core/lmsentry.h"
#include "remotes/carddata.h"
#include "reports/datalayer/reportdata.h"
#include "sessions/clssession.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class clsLectures;
class CourseGradebook;
class Progress;
class QXmlStreamWriter;

// The data builder of the session summary: one data file per chosen session
// with its questions and one row per student and remote, read from what the
// gradebook window has loaded.
class DLSessionSummary : public QObject
{
    Q_OBJECT
public:
    // One q element of a row: id, score, vote, Response, icr.
    struct AnswerEntry
    {
        QString id;
        QString score;
        QString vote;
        QString response;
        QString icr;
    };
    using RowKey = QPair<QString, QString>;

    DLSessionSummary(CourseGradebook *gradebook, QObject *parent = nullptr);
    ~DLSessionSummary() override;

    void setClock(ReportData::Clock clock) { this->clock = std::move(clock); }

    // 0 when every session was done (a file that failed is reported and
    // left out of files), -1 when the run was stopped.
    int generateSessionSummaryXMLsForCourse(QStringList *files, const QString &xmlFolder,
                                            const QString &courseName, const QList<int> &sessions,
                                            const QString &studentAttributes, Progress *progress,
                                            int progressWeight);
    // 0 when the file was written, -1 when it could not be or the run was
    // stopped; then nothing of it is on disk.
    int generateSessionSummaryReport(const QString &filePath, const QString &courseName, int sessionIndex,
                                     const QString &studentAttributes, Progress *progress, int progressWeight,
                                     bool reuseUnregistered);
    void gatherAllStudentData(int sessionIndex, bool reuseUnregistered);
    void writeHeaderColumns(QXmlStreamWriter *writer, const QString &studentAttributes);
    void writeQuestions(QXmlStreamWriter *writer, int sessionIndex);
    // False when the run was stopped between rows.
    bool foreachS(QXmlStreamWriter *writer, int sessionIndex, const QString &studentAttributes,
                  Progress *progress, int progressWeight, double &averageParticipation,
                  double &averagePerformance, double &scratch);
    void collectStudentAnswers(const QString &studentKey, const QString &remote, int sessionIndex,
                               double &performance, QMap<int, AnswerEntry> &entries);
    void writeStudentAnswers(QXmlStreamWriter *writer, const QMap<int, AnswerEntry> &entries);
    bool countSessionsAndQuestions(int &sessionCount, int &questionTotal);

    // "Session_Report_<name>_<M.d.yy>" with only the kept characters, its
    // name part cut so that the base, suffix and ".xml" fit a file name.
    static QString baseName(const QString &sessionName, const QDate &date, const QString &suffix = QString());
    // The sheet names one workbook has given, case-folded, and for each name
    // the number its next " (n)" tries: a workbook of many questions of one
    // name then costs one look-up per name, not a search of every name given.
    struct SheetNames
    {
        QSet<QString> taken;
        QHash<QString, int> nextNumber;
    };
    // A valid, unique workbook sheet name for a question; taken holds the
    // names given so far and receives this one.
    static QString sheetName(const QString &questionName, int questionIndex, SheetNames &taken);

    // What one session's rows were built from; public for the tests.
    QMap<QString, QString> remoteToStudent;
    QMap<QString, CardData> studentCards;
    QMap<QString, QStringList> studentRemoteIds;
    QMap<QString, QStringList> loanedRemotesByStudent;
    QList<LMSEntry> rosterEntries;
    QStringList unregisteredRemotes;
    QMap<int, bool> deletedQuestions;
    QMap<int, int> answerCounts;
    int questionCount = 0;
    int deletedQuestionCount = 0;
    QStringList studentRows;
    QMap<RowKey, QMap<int, ClickerAnswer>> studentAnswers;

private:
    void copyRegistrations();
    clsSession *sessionAt(int sessionIndex) const;
    // Registered remotes without an answer to the question.
    int silentRegistrations(const clsSession *session, int questionIndex) const;
    // A remote's points over the whole course: performance, participation,
    // total, as clsLectures sums them. Summed once for all files of a run of
    // generateSessionSummaryXMLsForCourse, else once for the file.
    struct CourseTotals
    {
        double performance = 0;
        double participation = 0;
        double total = 0;
    };
    CourseTotals courseTotalsOf(const QString &remote) const;
    void sumCourseTotals();
    void forgetCourseTotals();

    CourseGradebook *gradebook;
    clsLectures *lectures = nullptr;
    std::unique_ptr<clsLectures> ownLectures;
    ReportData::Clock clock;
    bool anyStudentColumn = false;
    bool courseTotalsSummed = false;
    QHash<QString, CourseTotals> courseTotals;
    // The course-wide attributes every student element repeats.
    QList<QPair<QString, QString>> courseAttributes;
};
