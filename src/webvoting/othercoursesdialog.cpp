/*
 * Shows courses with check boxes and hands each checked name to the subclass's deleteCourse. The
 * constructor leaves the list empty; the subclass fills it afterwards through listCourses. The
 * accept button runs the deletions before the dialog closes, while Cancel closes it without any.
 */
#include "webvoting/othercoursesdialog.h"

#include "core/logs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

OtherCoursesDialog::OtherCoursesDialog(const QString &objectName, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    resize(400, 300);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Manage Ballotix Courses"));
    auto *layout = new QVBoxLayout(this);
    auto *detailLabel = new QLabel(tr("You can disable your other Ballotix Zu courses from this list. Other "
                                      "changes, including enabling Ballotix Zu, must be done from the Course "
                                      "Settings window for that course."),
                                   this);
    detailLabel->setObjectName(QStringLiteral("detailLabel"));
    detailLabel->setWordWrap(true);
    auto *label = new QLabel(tr("Other Ballotix Zu courses"), this);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    courseList = new QListWidget(this);
    courseList->setObjectName(QStringLiteral("listCourses"));
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    buttonBox->addButton(tr("Disable Course(s)"), QDialogButtonBox::AcceptRole);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &OtherCoursesDialog::deleteClicked);
    layout->addWidget(detailLabel);
    layout->addWidget(label);
    layout->addWidget(courseList, 1);
    layout->addSpacing(label->fontMetrics().height() / 2);
    layout->addWidget(buttonBox);
}

void OtherCoursesDialog::listCourses(const QStringList &names, const QString &currentCourse)
{
    for (const QString &name : names) {
        // The comparison is case-sensitive: with "Bio 1" as the current course, "bio 1" is still
        // listed.
        if (name == currentCourse)
            continue;
        // Passing the list as parent appends the item and gives the list ownership. Nothing clears
        // the list first, so a second call adds its names after the earlier ones.
        auto *item = new QListWidgetItem(name, courseList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The box appears only once the item has a check state; the flag alone would not show one.
        item->setCheckState(Qt::Unchecked);
    }
}

void OtherCoursesDialog::deleteClicked()
{
    for (int i = 0; i < courseList->count(); ++i) {
        const QListWidgetItem *item = courseList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        BXDEBUG << "course Selected:" << item->text();
        deleteCourse(item->text());
    }
    // Also reached when nothing was checked, so a caller that tests for Accepted goes on after an
    // empty choice too.
    accept();
}
