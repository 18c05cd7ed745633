/*
 * Offers the roster sources in a combo box and keeps the live roster object in step with the
 * stored choice. loadSettings goes through updateLMSModel, which replaces the roster and selects
 * the stored source; saveSettings writes a changed choice to the model and raises its cmsChanged
 * flag. The second constructor builds no widgets, so the methods that use the combo box check for
 * it first.
 */
#include "shell/settings/lmsregistrationpagebase.h"

#include "core/ballotixsettings.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The roster sources the page offers: General to Sakai (Angel has no client).
constexpr int firstCms = LMSGeneral;
// saveSettings leaves the stored source alone if the chosen one lies outside these bounds.
constexpr int lastCms = LMSSakai;
} // namespace

LMSRegistrationPageBase::LMSRegistrationPageBase(BallotixNimbManager *, QObject *, BallotixSettings *settings,
                                                 BallotixVariables *, IInstructorRegistration *,
                                                 ICourseRenamer *, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    m_label = new QLabel(this);
    m_rosterSource = new QComboBox(this);
    m_rosterSource->setObjectName(QStringLiteral("rosterSource"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_rosterSource);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    retranslate();
    // Made at start-up, when no other roster lives.
    if (m_settings)
        LMSManagement::factory(LMSGeneral, m_settings->getCurrentCoursePath());
}

// Both widget pointers stay null, which turns retranslate, saveSettings and updateLMSModel into
// no-ops unless a derived page overrides the virtual ones.
LMSRegistrationPageBase::LMSRegistrationPageBase(BallotixSettings *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
}

void LMSRegistrationPageBase::retranslate()
{
    if (!m_rosterSource)
        return;
    m_label->setText(tr("Roster source:"));
    // The position is carried over the refill; at first it is -1 and becomes 0.
    const int current = m_rosterSource->currentIndex();
    m_rosterSource->clear();
    // Unlisted types are skipped, so a row number need not equal its type; the type is stored as
    // the row's data.
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (entry.listed)
            m_rosterSource->addItem(entry.type == LMSGeneral ? tr("General")
                                                             : QString::fromLatin1(entry.name),
                                    unsigned(entry.type));
    }
    m_rosterSource->setCurrentIndex(current < 0 ? 0 : current);
}

void LMSRegistrationPageBase::loadSettings()
{
    updateLMSModel();
}

bool LMSRegistrationPageBase::saveSettings(bool)
{
    if (!m_settings || !m_rosterSource)
        return true;
    const unsigned chosen = m_rosterSource->currentData().toUInt();
    if (chosen < firstCms || chosen > lastCms)
        return true;
    // An unchanged source leaves the flag untouched.
    if (chosen != m_settings->getCms()) {
        m_settings->setCms(chosen);
        m_settings->cmsChanged = true;
    }
    return true;
}

void LMSRegistrationPageBase::updateLMSModel()
{
    if (!m_settings || !m_rosterSource)
        return;
    // The live roster follows the course and its roster source.
    delete LMSManagement::getInstance();
    LMSManagement::factory(m_settings->getCms(), m_settings->getCurrentCoursePath());
    const int index = m_rosterSource->findData(m_settings->getCms());
    // A source this page does not offer (an older "ANGEL") stays as stored.
    if (index >= 0)
        m_rosterSource->setCurrentIndex(index);
}

void LMSRegistrationPageBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The entries are rebuilt first, so that loadSettings can find the stored source among
        // them. As loadSettings is virtual, a derived page's version runs here.
        retranslate();
        loadSettings();
    }
    QWidget::changeEvent(event);
}
