/*
 * Shows a hint and a line telling whether the course is linked, or, when constructed with NoForm,
 * builds no widgets at all. The course line stays empty until retrieveSettings() is called. A
 * language change sets both texts again.
 */
#include "shell/settings/nimbpollingpagebase.h"

#include "core/ballotixsettings.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

NimbPollingPageBase::NimbPollingPageBase(BallotixSettings *settings, BallotixNimbManager *, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    m_info = new QLabel(this);
    m_info->setWordWrap(true);
    m_course = new QLabel(this);
    m_course->setObjectName(QStringLiteral("cloudCourse"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_course);
    layout->addStretch();
    retranslate();
}

// Leaves the settings and label pointers null. A language change still reaches such a page, so
// retranslate() and retrieveSettings() have to test the labels before using them.
NimbPollingPageBase::NimbPollingPageBase(NoForm, QWidget *parent) : QWidget(parent) {}

void NimbPollingPageBase::retranslate()
{
    if (m_info)
        m_info->setText(
            tr("Students can answer from their phones when mobile polling is enabled for this course."));
}

void NimbPollingPageBase::retrieveSettings()
{
    if (!m_course)
        return;
    const QString courseId = m_settings ? m_settings->getCourseId() : QString();
    m_course->setText(courseId.isEmpty() ? tr("This course is not linked to a mobile course.")
                                         : tr("Mobile course: %1").arg(courseId));
}

void NimbPollingPageBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
