/*
 * Lets the user choose how votes are displayed for multiple choice, numeric and short answer
 * questions. The constructor builds the controls with defaults, retrieveSettings copies the stored
 * values into them, and save writes them back; until save is called, changes live only in the
 * widgets. The button group IDs double as the stored modes: 0 for the number, 1 for the percentage
 * and, for multiple choice, 2 for both in alternation. Stored list values are positions for the
 * numeric and short answer groups, but seconds for multiple choice.
 */
#include "shell/settings/basedisplaypage.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Preselects the second entry, so the list needs at least two: "5" for the periods and "2" for the
// top counts.
QComboBox *fixedList(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(50);
    box->setMaximumWidth(50);
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(1);
    return box;
}

QRadioButton *radio(QWidget *parent, const QString &name)
{
    auto *button = new QRadioButton(parent);
    button->setObjectName(name);
    return button;
}

const QStringList topItems{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")};
// The order matters. The numeric and short answer settings store the position itself, and
// retrieveSettings and save translate positions 0, 1 and 2 to 2, 5 and 10 seconds by hand for
// multiple choice, so a change here needs matching changes there.
const QStringList periodItems{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")};
} // namespace

BaseDisplayPage::BaseDisplayPage(BallotixSettings *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    resize(612, 438);
    m_mcGroup = new QGroupBox(this);
    m_mcPerc = radio(m_mcGroup, QStringLiteral("mc_perc"));
    m_mcNum = radio(m_mcGroup, QStringLiteral("mc_num"));
    m_mcBoth = radio(m_mcGroup, QStringLiteral("mc_both"));
    m_mc = new QButtonGroup(this);
    m_mc->setObjectName(QStringLiteral("Mc"));
    // The IDs are the stored mode values and do not follow the order on screen, where the
    // percentage comes first.
    m_mc->addButton(m_mcPerc, 1);
    m_mc->addButton(m_mcNum, 0);
    m_mc->addButton(m_mcBoth, 2);
    m_label = new QLabel(m_mcGroup);
    m_mcDetail = fixedList(m_mcGroup, QStringLiteral("mc_detail"), periodItems);
    m_label2 = new QLabel(m_mcGroup);
    auto *mcLayout = new QVBoxLayout(m_mcGroup);
    mcLayout->addWidget(m_mcPerc);
    mcLayout->addWidget(m_mcNum);
    mcLayout->addWidget(m_mcBoth);
    auto *periodRow = new QHBoxLayout;
    periodRow->addSpacing(20);
    periodRow->addWidget(m_label);
    periodRow->addWidget(m_mcDetail);
    periodRow->addWidget(m_label2);
    periodRow->addStretch();
    mcLayout->addLayout(periodRow);

    // Builds the numeric and the short answer group alike. The widget parameters are references to
    // the member pointers, so the assignments inside fill the members themselves; passed by value,
    // the members would stay unset.
    const auto responseGroup = [this](QGroupBox *&group, QLabel *&topLabel, QComboBox *&top,
                                      QLabel *&secLabel, QComboBox *&sec, QLabel *&unitLabel,
                                      QRadioButton *&perc, QRadioButton *&num, QButtonGroup *&buttons,
                                      const QString &prefix, const QString &groupName) {
        group = new QGroupBox(this);
        topLabel = new QLabel(group);
        top = fixedList(group, prefix + QStringLiteral("_top"), topItems);
        secLabel = new QLabel(group);
        sec = fixedList(group, prefix + QStringLiteral("_sec"), periodItems);
        unitLabel = new QLabel(group);
        perc = radio(group, prefix + QStringLiteral("_perc"));
        num = radio(group, prefix + QStringLiteral("_num"));
        buttons = new QButtonGroup(this);
        buttons->setObjectName(groupName);
        buttons->addButton(perc, 1);
        buttons->addButton(num, 0);
        auto *row = new QHBoxLayout;
        row->addWidget(topLabel);
        row->addWidget(top);
        row->addWidget(secLabel);
        row->addWidget(sec);
        row->addWidget(unitLabel);
        row->addStretch();
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->addLayout(row);
        groupLayout->addWidget(perc);
        groupLayout->addWidget(num);
    };
    responseGroup(m_numGroup, m_label3, m_numTop, m_label4, m_numSec, m_label5, m_numPerc, m_numNum,
                  m_numBtnGrp, QStringLiteral("num"), QStringLiteral("numBtnGrp"));
    // The label numbers are not in visual order here: 8 stands before the count, 6 before the
    // period and 7 after it. retranslate pairs them with the numeric labels accordingly.
    responseGroup(m_alphaGroup, m_label8, m_alphaTop, m_label6, m_alphaSec, m_label7, m_alphaPerc, m_alphaNum,
                  m_alphaBtnGrp, QStringLiteral("alpha"), QStringLiteral("alphaBtnGrp"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mcGroup);
    layout->addWidget(m_numGroup);
    layout->addWidget(m_alphaGroup);
    layout->addStretch();

    m_mcBoth->setChecked(true);
    m_numPerc->setChecked(true);
    m_alphaPerc->setChecked(true);
    retranslate();
    // Called by hand because the signal is connected only on the next line, after the defaults
    // have been checked.
    showMcDetail(m_mcBoth->isChecked());
    connect(m_mcBoth, &QRadioButton::toggled, this, &BaseDisplayPage::showMcDetail);
}

// Sets every visible text except the list entries, which are plain numbers. It changes no
// selection, so it can run again at any time after construction.
void BaseDisplayPage::retranslate()
{
    m_mcGroup->setTitle(tr("Multiple choice display"));
    m_mcPerc->setText(tr("Show the percentage of votes for each answer choice"));
    m_mcNum->setText(tr("Show the number of votes for each answer choice"));
    m_mcBoth->setText(tr("Show the percentage and number of votes for each answer choice (alternating)"));
    m_label->setText(tr("Alternate the display every"));
    m_label2->setText(tr("seconds"));
    m_numGroup->setTitle(tr("Numeric response display"));
    m_alphaGroup->setTitle(tr("Short answer display"));
    for (QLabel *label : {m_label3, m_label8})
        label->setText(tr("Show the top"));
    for (QLabel *label : {m_label4, m_label6})
        label->setText(tr("responses and update the display every"));
    for (QLabel *label : {m_label5, m_label7})
        label->setText(tr("seconds"));
    for (QRadioButton *button : {m_numPerc, m_alphaPerc})
        button->setText(tr("Show the percentage of votes for each response"));
    for (QRadioButton *button : {m_numNum, m_alphaNum})
        button->setText(tr("Show the number of votes for each response"));
}

// The period matters only while percentage and number alternate. The style sheet fixes the text
// colour for both states, so colour and enabled state have to be switched together.
void BaseDisplayPage::showMcDetail(bool flag)
{
    m_mcDetail->setStyleSheet(flag ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
    m_mcDetail->setEnabled(flag);
}

void BaseDisplayPage::retrieveSettings()
{
    // These fallbacks differ from the constructor's defaults: percentage instead of both for
    // multiple choice, and the number instead of the percentage for the other two groups.
    if (!m_settings) {
        BXDEBUG << "Warning: Settings not set! set default values";
        m_mcPerc->setChecked(true);
        m_mcDetail->setCurrentIndex(0);
        showMcDetail(false);
        for (QRadioButton *button : {m_numNum, m_alphaNum})
            button->setChecked(true);
        for (QComboBox *box : {m_numTop, m_alphaTop, m_numSec, m_alphaSec})
            box->setCurrentIndex(1);
        return;
    }
    const unsigned mode = m_settings->getBaseMcMode();
    // The stored period is not read in these modes, so the disabled list keeps its previous entry.
    // A mode above 2 leaves the whole group as it was.
    if (mode == 0 || mode == 1) {
        QRadioButton *button = mode == 0 ? m_mcNum : m_mcPerc;
        button->setChecked(true);
        button->setFocus(Qt::OtherFocusReason);
        // Needed even with the signal connected: toggled fires only on a change, so a button that
        // already had the right state would not update the list.
        showMcDetail(false);
    } else if (mode == 2) {
        m_mcBoth->setChecked(true);
        m_mcBoth->setFocus(Qt::OtherFocusReason);
        showMcDetail(true);
        const unsigned period = m_settings->getBaseMultiple();
        BXDEBUG << "Retrieve Settings detail BaseDisplay" << period;
        // Converts seconds to a position: 5 gives 1, 10 gives 2, and anything else, such as 7, is
        // shown as the first entry, "2".
        m_mcDetail->setCurrentIndex(period == 5 ? 1 : period == 10 ? 2 : 0);
    }
    (m_settings->getBaseNumMode() ? m_numPerc : m_numNum)->setChecked(true);
    // The stored positions go in unchecked; one beyond the end of the list leaves it without a
    // selection, which save writes back as 0.
    m_numSec->setCurrentIndex(static_cast<int>(m_settings->getBaseNum2Index()));
    m_numTop->setCurrentIndex(static_cast<int>(m_settings->getBaseNum1Index()));
    (m_settings->getBaseAlphaMode() ? m_alphaPerc : m_alphaNum)->setChecked(true);
    m_alphaSec->setCurrentIndex(static_cast<int>(m_settings->getBaseAlpha2Index()));
    m_alphaTop->setCurrentIndex(static_cast<int>(m_settings->getBaseAlpha1Index()));
    const bool mcOnly = m_settings->getMcOnly();
    // Hiding affects the display only. The hidden groups are still loaded above, and save still
    // writes their values.
    m_numGroup->setVisible(!mcOnly);
    m_alphaGroup->setVisible(!mcOnly);
}

// Writes all the controls to the settings, or does nothing without a settings object. Modes 0 and
// 1 store a period of 5 whatever the disabled list shows.
void BaseDisplayPage::save()
{
    if (!m_settings)
        return;
    const int id = m_mc->checkedId();
    const int index = m_mcDetail->currentIndex();
    int period = 5;
    unsigned mode = 0;
    if (id == 0 || id == 1) {
        mode = static_cast<unsigned>(id);
    } else if (id == 2) {
        mode = 2;
        // The reverse of the mapping in retrieveSettings: position 2 is stored as 10 seconds, and
        // position 0 or no selection as 2.
        period = index == 1 ? 5 : index == 2 ? 10 : 2;
    }
    m_settings->setBaseMcMode(mode);
    m_settings->setBaseMultiplePeriod(period);
    // checkedId and currentIndex return -1 when nothing is chosen; qMax turns that into 0, since
    // the cast to unsigned would otherwise make it a huge number.
    m_settings->setBaseNumMode(static_cast<unsigned>(qMax(0, m_numBtnGrp->checkedId())));
    m_settings->setBaseNum2Index(static_cast<unsigned>(qMax(0, m_numSec->currentIndex())));
    m_settings->setBaseNum1Index(static_cast<unsigned>(qMax(0, m_numTop->currentIndex())));
    m_settings->setBaseAlphaMode(static_cast<unsigned>(qMax(0, m_alphaBtnGrp->checkedId())));
    m_settings->setBaseAlpha2Index(static_cast<unsigned>(qMax(0, m_alphaSec->currentIndex())));
    m_settings->setBaseAlpha1Index(static_cast<unsigned>(qMax(0, m_alphaTop->currentIndex())));
}

void BaseDisplayPage::changeEvent(QEvent *event)
{
    // After the new texts are set, the controls return to the stored values, which replaces
    // choices not yet saved. The event is still passed on to the base class.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
