/*
 * Edits the points given for taking part and for answering, with an optional cap on performance
 * points per session. Numbers are shown, checked and read in the default locale, so the field
 * texts, the validators and readNumber() have to agree on it; a language change therefore renews
 * the texts and the validators together. retrieveSettings() fills the form and save() writes it
 * back. showMax() keeps the cap's check box and its field in step, whether the change comes from
 * the user or from the settings.
 */
#include "shell/settings/scoringpage.h"

#include "core/ballotixsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {
// Returns a copy one point smaller. A font sized in pixels has a point size of -1 and comes back
// unchanged, as does one of 1 point or less, which could not shrink to a valid size.
QFont smallerFont(const QFont &font)
{
    QFont smaller = font;
    if (smaller.pointSizeF() > 1.0)
        smaller.setPointSizeF(smaller.pointSizeF() - 1.0);
    return smaller;
}

// Reads the text by the rules of the default locale, so with a German one "1,50" gives 1.5. An
// empty or unreadable text gives 0.
float readNumber(const QLineEdit *field)
{
    bool ok = false;
    const double value = QLocale().toDouble(field->text(), &ok);
    return ok ? static_cast<float>(value) : 0.0f;
}
} // namespace

ScoringPage::ScoringPage(BallotixSettings *settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_infoLabel->setWordWrap(true);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_participationLabel = new QLabel(m_groupBox);
    m_participationPoints = new QLineEdit(m_groupBox);
    m_participationPoints->setObjectName(QStringLiteral("ParticipationPoints"));
    m_labelParticipation = new QLabel(m_groupBox);
    m_labelParticipation->setObjectName(QStringLiteral("labelParticipation"));
    m_label3 = new QLabel(m_groupBox);
    m_label3->setObjectName(QStringLiteral("label_3"));
    m_minAnswer = new QComboBox(m_groupBox);
    m_minAnswer->setObjectName(QStringLiteral("MinAnswer"));
    auto *participation = new QGridLayout(m_groupBox);
    participation->addWidget(m_participationLabel, 0, 0);
    participation->addWidget(m_participationPoints, 0, 1);
    participation->addWidget(m_labelParticipation, 0, 2);
    participation->addWidget(m_label3, 1, 0);
    participation->addWidget(m_minAnswer, 1, 1, 1, 2);

    m_groupBox2 = new QGroupBox(this);
    m_groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    m_label4 = new QLabel(m_groupBox2);
    m_label4->setObjectName(QStringLiteral("label_4"));
    m_performanceParticipation = new QLineEdit(m_groupBox2);
    m_performanceParticipation->setObjectName(QStringLiteral("PerformanceParticipation"));
    m_label5 = new QLabel(m_groupBox2);
    m_label5->setObjectName(QStringLiteral("label_5"));
    m_performanceScore = new QLineEdit(m_groupBox2);
    m_performanceScore->setObjectName(QStringLiteral("PerformanceScore"));
    m_label7 = new QLabel(m_groupBox2);
    m_label7->setObjectName(QStringLiteral("label_7"));
    m_labelPerformance = new QLabel(m_groupBox2);
    m_labelPerformance->setObjectName(QStringLiteral("labelPerformance"));
    m_sessionPoints = new QCheckBox(m_groupBox2);
    m_sessionPoints->setObjectName(QStringLiteral("SessionPoints"));
    m_maxPoints = new QLineEdit(m_groupBox2);
    m_maxPoints->setObjectName(QStringLiteral("MaxPoints"));
    auto *performance = new QGridLayout(m_groupBox2);
    performance->addWidget(m_label4, 0, 0, 2, 1);
    performance->addWidget(m_performanceParticipation, 0, 1, 2, 1);
    performance->addWidget(m_label5, 2, 0);
    performance->addWidget(m_performanceScore, 2, 1);
    // The bracket and the hint span rows 0 to 2, beside both point fields, so the hint is seen to
    // apply to the two together.
    performance->addWidget(m_label7, 0, 2, 3, 1);
    performance->addWidget(m_labelPerformance, 0, 3, 3, 1);
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_sessionPoints);
    limitRow->addWidget(m_maxPoints);
    performance->addLayout(limitRow, 3, 0, 1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_groupBox2);
    layout->addStretch();

    const QFont hintFont = smallerFont(font());
    m_labelParticipation->setFont(hintFont);
    m_labelPerformance->setFont(hintFont);

    m_pointsValidator = new QDoubleValidator(0.0, 1000.0, 2, this);
    // The lower limit is 1, not 0. A smaller number counts as unfinished input, not as forbidden,
    // so it can still be in the field when save() runs.
    m_maxValidator = new QDoubleValidator(1.0, 1000.0, 2, this);
    // Needs both validators to exist already.
    applyLocale();
    m_participationPoints->setValidator(m_pointsValidator);
    m_performanceParticipation->setValidator(m_pointsValidator);
    m_performanceScore->setValidator(m_pointsValidator);
    m_maxPoints->setValidator(m_maxValidator);
    // Matches the check box, which starts unchecked; toggled() does not fire for that first state.
    m_maxPoints->setEnabled(false);

    retranslate();
    connect(m_sessionPoints, &QCheckBox::toggled, this, &ScoringPage::showMax);
}

void ScoringPage::applyLocale()
{
    for (QDoubleValidator *validator : {m_pointsValidator, m_maxValidator}) {
        // Standard notation keeps out exponents such as 1e3.
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale());
    }
}

void ScoringPage::retranslate()
{
    m_infoLabel->setText(
        tr("Changes to Scoring settings do not apply to sessions you\u2019ve held in the past. "
           "You can make scoring adjustments to past sessions in the Gradebook."));
    m_groupBox->setTitle(tr("Participation points"));
    m_participationLabel->setText(tr("Session participation points:"));
    m_labelParticipation->setText(tr("Points are awarded all-or-nothing for the session."));
    m_label3->setText(tr("To earn participation points students must respond to:"));
    // The index is kept because clear() loses it; on the first call it is -1 and becomes 0. The
    // order of the items is the stored requirement level, from 0 for all questions to 4 for at
    // least one, so new wording must not move an entry.
    const int item = m_minAnswer->currentIndex();
    m_minAnswer->clear();
    m_minAnswer->addItems({tr("100% of questions"), tr("all but one question"),
                           tr("at least 75% of the questions"), tr("at least 50% of the questions"),
                           tr("at least one question")});
    m_minAnswer->setCurrentIndex(item < 0 ? 0 : item);
    m_groupBox2->setTitle(tr("Performance points"));
    m_label4->setText(tr("Points for responding:"));
    m_label5->setText(tr("Points for correct response:"));
    // Drawn as a bracket rather than read as text, so it is not translated.
    m_label7->setText(QStringLiteral("]"));
    m_labelPerformance->setText(tr("Each question is worth the total of the point values."));
    m_sessionPoints->setText(tr("Limit the total performance points earned in a session to a maximum of:"));
}

void ScoringPage::retrieveSettings()
{
    if (!m_settings)
        return;
    const QLocale locale;
    // Two decimals, as the validators allow: 1.5 appears as 1.50, or as 1,50 where the locale has
    // a decimal comma.
    m_participationPoints->setText(locale.toString(m_settings->getParticipationPoints(), 'f', 2));
    m_performanceParticipation->setText(locale.toString(m_settings->getPerformanceAnyChoice(), 'f', 2));
    m_performanceScore->setText(locale.toString(m_settings->getPerformanceCorrectChoice(), 'f', 2));
    m_maxPoints->setText(locale.toString(m_settings->getPerformanceMaxPoints(), 'f', 2));
    m_minAnswer->setCurrentIndex(static_cast<int>(m_settings->getParticipationRequirementLevel()));
    // Sets the check box and the state of the maximum field in one go, even if the box already had
    // the stored value.
    showMax(m_settings->getSessionPoints());
}

void ScoringPage::save()
{
    if (!m_settings)
        return;
    m_settings->setParticipationPoints(readNumber(m_participationPoints));
    // The index is -1 when nothing is selected, as after loading a level that has no entry; qMax()
    // turns that into 0 before the cast to unsigned.
    m_settings->setParticipationRequirementLevel(static_cast<unsigned>(qMax(0, m_minAnswer->currentIndex())));
    m_settings->setPerformanceAnyChoice(readNumber(m_performanceParticipation));
    m_settings->setPerformanceCorrectChoice(readNumber(m_performanceScore));
    m_settings->setSessionPoints(m_sessionPoints->isChecked());
    // A cap below one point would take every performance point away: an
    // empty or too small maximum keeps the stored one while the cap is on.
    const float maximum = readNumber(m_maxPoints);
    // With the cap on, 0.5 or an empty field is skipped and 20 is stored. With the cap off the
    // number is written as read.
    if (!m_sessionPoints->isChecked() || maximum >= 1.0f)
        m_settings->setPerformanceMaxPoints(maximum);
}

void ScoringPage::showMax(bool flag)
{
    // When this changes the box, toggled() calls showMax() again with the same flag. That inner
    // call finds the box already set, so no further signal follows and the recursion ends.
    m_sessionPoints->setChecked(flag);
    m_maxPoints->setEnabled(flag);
    // A style sheet color applies to the disabled state as well, so the grey has to be set
    // explicitly.
    m_maxPoints->setStyleSheet(flag ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
}

void ScoringPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retrieveSettings();
        // The texts have just been rewritten with the current default locale; the validators must
        // follow, or they would go on checking by the previous decimal sign.
        applyLocale();
    }
    QWidget::changeEvent(event);
}
