/*
 * Shows which mobile course the current course is linked to, under a fixed hint, and hands out its
 * button through enableButton(). The constructor builds the widgets and sets the fixed texts; the
 * course line stays empty until retrieveSettings() is called. A language change runs both steps
 * again.
 */
#include "shell/settings/nimbpollingpage.h"

#include "core/ballotixsettings.h"
#include "core/buildswitches.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NimbPollingPage::NimbPollingPage(BallotixSettings *settings, BallotixNimbManager *, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    m_info = new QLabel(this);
    m_info->setWordWrap(true);
    m_course = new QLabel(this);
    m_course->setObjectName(QStringLiteral("cloudCourse"));
    m_enable = new QPushButton(this);
    m_enable->setObjectName(QStringLiteral("enable"));
    m_enable->setVisible(BuildSwitches::webAndCloudSources);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_course);
    layout->addWidget(m_enable, 0, Qt::AlignLeft);
    layout->addStretch();
    retranslate();
}

void NimbPollingPage::retranslate()
{
    m_info->setText(
        tr("Students can answer from their phones when mobile polling is enabled for this course."));
    m_enable->setText(tr("Enable"));
}

void NimbPollingPage::retrieveSettings()
{
    // A null settings object counts as an empty id, so both give the not-linked text.
    const QString courseId = m_settings ? m_settings->getCourseId() : QString();
    m_course->setText(courseId.isEmpty() ? tr("This course is not linked to a mobile course.")
                                         : tr("Mobile course: %1").arg(courseId));
}

void NimbPollingPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The course line is made with tr() too, so it has to be rebuilt in the new language.
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
