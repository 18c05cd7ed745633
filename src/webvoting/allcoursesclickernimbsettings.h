#pragma once

#include "webvoting/othercoursesdialog.h"

class BallotixNimbManager;
class BallotixSettings;

// The older cloud settings' list of the instructor's other courses, to
// disable some.
class AllCoursesClickerNimbSettings : public OtherCoursesDialog
{
    Q_OBJECT
public:
    AllCoursesClickerNimbSettings(BallotixSettings *settings, BallotixNimbManager *manager, QWidget *parent);

protected:
    void deleteCourse(const QString &name) override;

private:
    BallotixNimbManager *manager;
};
