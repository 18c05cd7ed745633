#pragma once

#include "engine/vote/webservercourse.h"

#include <QWidget>

class QLabel;

// The course panel's form, built in code: captions in grey beside values,
// the dates and up to seven meeting times in the right-hand columns.
struct Ui_CourseDetails
{
    QLabel *lblForInstitution = nullptr;
    QLabel *lblInstitution = nullptr;
    QLabel *lblForCourseName = nullptr;
    QLabel *lblCourseName = nullptr;
    QLabel *lblForCourseDiscipline = nullptr;
    QLabel *lblCourseDiscipline = nullptr;
    QLabel *lblForCourseId = nullptr;
    QLabel *lblCourseID = nullptr;
    QLabel *lblForTerm = nullptr;
    QLabel *lblTerm = nullptr;
    QLabel *lblForStartDate = nullptr;
    QLabel *lblStartDate = nullptr;
    QLabel *lblForEndDate = nullptr;
    QLabel *lblEndDate = nullptr;
    QLabel *lblForDay[7] = {};
    QLabel *lblDay[7] = {};

    void setupUi(QWidget *widget);
};

// The read-only panel of the linked cloud course: institution, name,
// discipline, course code, term, dates and meeting times, in local time.
class CourseDetails : public QWidget
{
    Q_OBJECT
public:
    explicit CourseDetails(const WebServerCourse &course, QWidget *parent = nullptr);
    ~CourseDetails() override;

    // Shows the record; always true.
    bool setCourse(const WebServerCourse &course);
    const WebServerCourse &course() const { return m_course; }

private:
    Ui_CourseDetails *ui;
    WebServerCourse m_course;
};
