#pragma once

#include <QDialog>
#include <QString>

class BallotixSettings;
class QDialogButtonBox;
class SessionStatisticsForm;

// The vote-loss analysis of the current session's vote-record file, shown at
// once; read-only and kept on top.
class ActiveSessionStatistics : public QDialog
{
    Q_OBJECT
public:
    explicit ActiveSessionStatistics(QWidget *parent = nullptr);

    void setSession(const QString &name, const QString &path);
    // The current session's file in the current course; nothing without a course.
    void showCurrentSession(BallotixSettings *settings);

    QDialogButtonBox *buttonBox;
    SessionStatisticsForm *form;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
};
