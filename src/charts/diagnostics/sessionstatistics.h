#pragma once

#include "core/coursefolder.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class BallotixSettings;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class SessionStatisticsForm;

// Lists the course's vote-record files and shows the vote-loss analysis of
// the one selected. The start window builds it without a parent, calls
// listCourseSessions and runs it with exec().
class SessionStatistics : public QDialog
{
    Q_OBJECT
public:
    static inline const QString sessionDataFolder = QLatin1String(CourseFolder::sessionData);
    static inline const QString recordExtension = QStringLiteral(".hex");

    explicit SessionStatistics(QWidget *parent = nullptr);

    void setSessions(const QStringList &names, BallotixSettings *settings);
    // Lists the current course's vote-record files; nothing without a course.
    void listCourseSessions(BallotixSettings *settings);
    // The vote-record files of a course folder, newest first, without ".hex".
    static QStringList courseSessionNames(const QString &coursePath);

    QListWidget *listSessionWidget;
    QDialogButtonBox *buttonBox;
    SessionStatisticsForm *form;

public slots:
    void sessionChanged(QListWidgetItem *current, QListWidgetItem *previous);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *selectLabel;
    BallotixSettings *settings = nullptr;
};
