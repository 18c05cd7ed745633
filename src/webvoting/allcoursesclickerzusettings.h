/*
 * Declares the course dialog backed by the web-voting manager, whose pointer is kept for deletions
 * and so must outlive the dialog.
 */
#pragma once

#include "webvoting/othercoursesdialog.h"

class BallotixSettings;
class BallotixZuManager;

// The instructor's other web-voting courses, to disable some.
class AllCoursesClickerZuSettings : public OtherCoursesDialog
{
    Q_OBJECT
public:
    AllCoursesClickerZuSettings(BallotixSettings *settings, BallotixZuManager *manager, QWidget *parent);

protected:
    void deleteCourse(const QString &name) override;

private:
    BallotixZuManager *manager;
};
