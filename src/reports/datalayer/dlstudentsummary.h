#pragma once

#include "core/lmsentry.h"
#include "gradebook/model/studentrowinfo.h"
#include "reports/datalayer/reportdata.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class BallotixSettings;
class BallotixVariables;
class clsLectures;
class CourseGradebook;
class Progress;

// The data builder of the student summary: one summary file with a row per
// gradebook student row, and a detail file per student and remote with that
// remote's sessions and answers.
class DLStudentSummary : public QObject
{
    Q_OBJECT
public:
    DLStudentSummary(BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                     QObject *parent = nullptr);
    ~DLStudentSummary() override;

    void setClock(ReportData::Clock clock) { this->clock = std::move(clock); }

    // 0 when the summary file was written (its base name is then appended to
    // reportNames), -1 when it could not be.
    int generateStudentSummaryReport(QStringList *reportNames, const QString &reportsFolder,
                                     const QString &courseName, const QString &studentAttributes,
                                     Progress *progress, int progressWeight);

    static const QString reportName;

private:
    struct Totals
    {
        double participation = 0;
        double performance = 0;
        double total = 0;
    };

    // The reference "./<detail folder>/<file>" of the detail file written.
    QString generateStudentDetail(const QString &studentKey, const QString &remote, const QString &name,
                                  const QDomElement &report, const QDomElement &totals,
                                  const QString &courseName, const QString &detailFolder);

    // A session's texts that are the same in every detail file, formatted
    // once a run: 500 students would otherwise redo them for each remote.
    struct QuestionTexts
    {
        QString type;
        QString typeText;
        QString name;
        QString correct;
        QString pointsPossible;
        QString classAverage;
    };
    struct SessionTexts
    {
        QString ppTotal, ppPerf, ppPart, avgPerf, avgPart, avgTotal;
        QMap<int, QuestionTexts> questions;
    };
    const SessionTexts &sessionTexts(int index);
    BallotixSettings *settings;
    CourseGradebook *gradebook;
    ReportData::Clock clock;
    clsLectures *lectures = nullptr;
    std::unique_ptr<clsLectures> ownLectures;
    bool showName = false;
    bool showStudentId = false;
    bool showRemoteId = false;
    QMap<int, StudentRowInfo> rowStudentMap;
    QList<LMSEntry> rosterEntries;
    QStringList unregisteredRemoteIds;
    QStringList unregisteredAppIds;
    QMap<QString, QStringList> studentRemoteIds;
    QMap<QString, QStringList> usedRemotes;
    QMap<int, QString> sessionLabels;
    QMap<QString, Totals> studentTotals;
    QMap<QString, QStringList> loanedRemotes;
    QVector<SessionTexts> sessionTextCache;
    QVector<bool> sessionTextReady;
    QDomDocument summaryDocument;
};
