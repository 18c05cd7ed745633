#pragma once

#include "remotes/carddata.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class clsLectures;
class clsSession;
class CourseGradebook;
class Progress;

// The Question Detail Report: one CSV file per chosen session in the
// course's CSV folder, a row per student remote (roster students first, then
// remotes nobody registered) with the session's total and percentage and
// each question's final answer. It reads what the gradebook window loaded.
class DLQuestionSummary : public QObject
{
    Q_OBJECT
public:
    explicit DLQuestionSummary(CourseGradebook *gradebook, QObject *parent = nullptr);
    ~DLQuestionSummary() override;

    // csvFolder ends in "/"; selector is the report dialog's student
    // information ("@name, @StudentId, @RemoteId, "). Always 0.
    int generateQuestionSummaryCSVsForCourse(QString csvFolder, const QList<int> &sessions, QString selector,
                                             Progress *progress);
    // The header and rows of one session into the working lists; -1 when
    // the run was stopped.
    int generateQuestionSummaryReport(QString unused, int sessionIndex, Progress *progress, bool flag,
                                      QString selector);
    void buildHeaderColumns(QString selector);
    static QString sanitizeFileName(QString name);
    // Replaces the file only once the whole text is written.
    void writeCsvFile(QString path);

    // The working lists of the last session.
    QStringList questionHeaders;
    QStringList headerColumns;
    QList<QStringList> studentRows;
    QStringList outputLines;

private:
    void refresh();
    QString displayForm(const QString &remote) const;
    QStringList scoreCells(clsSession *session, const QString &remote) const;

    CourseGradebook *gradebook;
    clsLectures *lectures = nullptr;
    std::unique_ptr<clsLectures> ownLectures;
    QMap<QString, QStringList> registrations;
    QMap<QString, CardData> cards;
    QStringList unregisteredRemotes;
    QStringList unregisteredApps;
    // The session's answer columns: remote ID ("#" form) to final answer.
    QList<QHash<QString, QString>> answerColumns;
    QSet<QString> answered;
};
