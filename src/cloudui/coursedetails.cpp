/*
 * Lays out and fills a read-only panel for one course. setupUi creates the labels in a grid with
 * placeholder texts, and setCourse replaces these with the record's values, so it must be called
 * after construction: the constructor only keeps its copy of the course. A panel can be reused for
 * another course, which is why setCourse hides or clears what the new record lacks.
 */
#include "cloudui/coursedetails.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps names that contain markup characters readable as they are, instead of
    // having them interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text = QString())
{
    QLabel *label = makeLabel(parent, name, text);
    label->setStyleSheet(QStringLiteral("color: \"gray\""));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Converts milliseconds since the epoch to local time and formats them in the default locale. For
// example, 1700000000000 is 22:13 UTC on 14 November 2023, so a start date reads "November 14,
// 2023" in UTC but "November 15, 2023" two hours further east.
QString localText(qint64 msecs, const QString &format)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime), format);
}

} // namespace

void Ui_CourseDetails::setupUi(QWidget *widget)
{
    widget->setObjectName(QStringLiteral("CourseDetails"));
    auto *grid = new QGridLayout(widget);
    lblForInstitution =
        makeCaption(widget, QStringLiteral("lblForInstitution"), CourseDetails::tr("Institution:"));
    lblInstitution = makeLabel(widget, QStringLiteral("lblInstitution"), QStringLiteral("TextLabel"));
    lblForCourseName =
        makeCaption(widget, QStringLiteral("lblForCourseName"), CourseDetails::tr("Course Name:"));
    lblForCourseName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCourseName = makeLabel(widget, QStringLiteral("lblCourseName"), QStringLiteral("Two"));
    lblForCourseDiscipline = makeCaption(widget, QStringLiteral("lblForCourseDiscipline"),
                                         CourseDetails::tr("Course Discipline:"));
    lblCourseDiscipline = makeLabel(widget, QStringLiteral("lblCourseDiscipline"), QStringLiteral("Four"));
    lblForCourseId = makeCaption(widget, QStringLiteral("lblForCourseId"), CourseDetails::tr("Course ID:"));
    lblCourseID = makeLabel(widget, QStringLiteral("lblCourseID"), QStringLiteral("TextLabel"));
    lblForTerm = makeCaption(widget, QStringLiteral("lblForTerm"), CourseDetails::tr("Term:"));
    lblTerm = makeLabel(widget, QStringLiteral("lblTerm"), QStringLiteral("TextLabel"));
    lblForStartDate =
        makeCaption(widget, QStringLiteral("lblForStartDate"), CourseDetails::tr("Start Date:"));
    lblStartDate = makeLabel(widget, QStringLiteral("lblStartDate"), QStringLiteral("TextLabel"));
    lblForEndDate = makeCaption(widget, QStringLiteral("lblForEndDate"), CourseDetails::tr("End Date:"));
    lblForEndDate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEndDate = makeLabel(widget, QStringLiteral("lblEndDate"), QStringLiteral("TextLabel"));
    for (int i = 0; i < 7; ++i) {
        lblForDay[i] = makeCaption(widget, QStringLiteral("lblForDay%1").arg(i + 1));
        lblDay[i] = makeLabel(widget, QStringLiteral("lblDay%1").arg(i + 1), QStringLiteral("TextLabel"));
    }
    // Only the first of the seven rows carries the caption; the others stay blank so that the
    // times read as one list below it.
    lblForDay[0]->setText(CourseDetails::tr("Meeting Times:"));

    // The two arrays run in parallel: the caption and the value at the same index share a grid
    // row, so an entry added to one needs its partner in the other and a higher loop limit.
    QLabel *captions[] = {lblForInstitution, lblForCourseName, lblForCourseDiscipline, lblForCourseId,
                          lblForTerm};
    QLabel *values[] = {lblInstitution, lblCourseName, lblCourseDiscipline, lblCourseID, lblTerm};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(captions[row], row, 0);
        grid->addWidget(values[row], row, 1);
        // The empty labels fill column 2, which separates the two halves of the panel and gets its
        // minimum width below.
        grid->addWidget(
            makeLabel(widget, row == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(row + 1)),
            row, 2);
    }
    grid->addWidget(lblForStartDate, 0, 3);
    grid->addWidget(lblStartDate, 0, 4);
    grid->addWidget(lblForEndDate, 1, 3);
    grid->addWidget(lblEndDate, 1, 4);
    for (int i = 0; i < 7; ++i) {
        // Rows 0 and 1 hold the dates, so the meeting times take rows 2 to 8. Row 9 is empty and
        // gets the vertical stretch, which keeps the rows above together at the top.
        grid->addWidget(lblForDay[i], i + 2, 3);
        grid->addWidget(lblDay[i], i + 2, 4);
    }
    // Long names and dates wrap rather than run past the panel's edge.
    for (QLabel *value :
         {lblInstitution, lblCourseName, lblCourseDiscipline, lblCourseID, lblTerm, lblStartDate, lblEndDate})
        value->setWordWrap(true);
    for (QLabel *day : lblDay)
        day->setWordWrap(true);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 12);
    grid->setRowStretch(9, 1);
}

CourseDetails::CourseDetails(const WebServerCourse &course, QWidget *parent)
    : QWidget(parent), ui(new Ui_CourseDetails), m_course(course)
{
    ui->setupUi(this);
}

CourseDetails::~CourseDetails()
{
    delete ui;
}

bool CourseDetails::setCourse(const WebServerCourse &course)
{
    m_course = course;

    // A code made of blanks counts as missing. Caption and value are hidden together so that no
    // caption stands without its value.
    const bool hasCode = !course.m_courseId.trimmed().isEmpty();
    ui->lblForCourseId->setVisible(hasCode);
    ui->lblCourseID->setVisible(hasCode);
    ui->lblCourseID->setText(hasCode ? course.m_courseId : QString());

    ui->lblCourseName->setWordWrap(true);
    ui->lblCourseName->setText(course.m_name.trimmed());
    ui->lblCourseDiscipline->setWordWrap(true);
    ui->lblCourseDiscipline->setText(course.m_discipline);
    ui->lblInstitution->setText(course.m_institutionName);

    const bool hasTerm = !course.m_term.trimmed().isEmpty();
    ui->lblForTerm->setVisible(hasTerm);
    ui->lblTerm->setVisible(hasTerm);
    // Without a term the label keeps its old text, which does no harm because it has just been
    // hidden.
    if (hasTerm)
        ui->lblTerm->setText(course.m_term);

    const QString dateFormat = QStringLiteral("MMMM d, yyyy");
    ui->lblStartDate->setText(localText(course.m_startDate, dateFormat));
    ui->lblEndDate->setText(localText(course.m_endDate, dateFormat));

    // All seven rows are emptied first; otherwise a course with fewer meetings would still show
    // the last times of the previous one.
    for (int i = 0; i < 7; ++i) {
        ui->lblForDay[i]->clear();
        ui->lblDay[i]->clear();
    }
    // Counts the filled rows rather than the entries read, so zero entries leave no gaps: 0, A, 0,
    // B puts A in the first row and B in the second. The caption comes back only when there is a
    // time to show.
    int shown = 0;
    for (qint64 meeting : course.m_meetingTimes) {
        if (meeting == 0)
            continue;
        if (shown == 0)
            ui->lblForDay[0]->setText(tr("Meeting Times:"));
        ui->lblDay[shown++]->setText(localText(meeting, QStringLiteral("ddd h:mm AP")));
    }
    return true;
}
