/*
 * Lets the user choose the toolbar size and how polls are timed, and carries both between the form
 * and the settings object. retrieveSettings() fills the widgets; save() writes them back and also
 * switches the style of the toolbar, if there is one. In the settings a single number holds the
 * timer choice: 0 is counting up, another value is the seconds to count down from. durationText()
 * and durationSeconds() convert between that number and the text of the field. A language change
 * sets the texts again and then reloads the stored values.
 */
#include "shell/settings/pollingpage.h"

#include "core/ballotixsettings.h"
#include "polling/toolbar/ipollingtoolbar.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

PollingPage::PollingPage(BallotixSettings *settings, IPollingToolbar *toolbar, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_toolbar(toolbar)
{
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_toolbarSizeLabel = new QLabel(m_groupBox);
    m_toolbarSizeLabel->setObjectName(QStringLiteral("toolbarSizeLabel"));
    m_toolbarSize = new QComboBox(m_groupBox);
    m_toolbarSize->setObjectName(QStringLiteral("toolbar"));
    m_label2 = new QLabel(m_groupBox);
    m_label2->setObjectName(QStringLiteral("label_2"));
    m_reset = new QPushButton(m_groupBox);
    m_reset->setObjectName(QStringLiteral("reset"));
    auto *top = new QGridLayout(m_groupBox);
    top->addWidget(m_toolbarSizeLabel, 0, 0);
    top->addWidget(m_toolbarSize, 0, 1);
    top->addWidget(m_label2, 1, 0);
    top->addWidget(m_reset, 1, 1);

    m_groupBox2 = new QGroupBox(this);
    m_groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    m_countUp = new QRadioButton(m_groupBox2);
    m_countUp->setObjectName(QStringLiteral("countUp"));
    m_pollingNotEndLabel = new QLabel(m_groupBox2);
    m_pollingNotEndLabel->setObjectName(QStringLiteral("pollingNotEndLabel"));
    m_countDown = new QRadioButton(m_groupBox2);
    m_countDown->setObjectName(QStringLiteral("countDown"));
    m_timerComboBox = new QComboBox(m_groupBox2);
    m_timerComboBox->setObjectName(QStringLiteral("timerComboBox"));
    m_timerComboBox->setEditable(true);
    // A typed duration is used as it stands but does not become a list entry.
    m_timerComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Gives sixteen entries, from 00:15 to 04:00; index 1, selected below, is 00:30.
    for (unsigned seconds = 15; seconds <= 240; seconds += 15)
        m_timerComboBox->addItem(durationText(seconds));
    m_timerComboBox->setCurrentIndex(1);
    m_minSecLabel = new QLabel(m_groupBox2);
    m_minSecLabel->setObjectName(QStringLiteral("minSecLabel"));
    m_pollingEndLabel = new QLabel(m_groupBox2);
    m_pollingEndLabel->setObjectName(QStringLiteral("pollingEndLabel"));
    auto *downRow = new QHBoxLayout;
    downRow->addWidget(m_countDown);
    downRow->addWidget(m_timerComboBox);
    downRow->addWidget(m_minSecLabel);
    downRow->addStretch();
    auto *timerLayout = new QVBoxLayout(m_groupBox2);
    timerLayout->addWidget(m_countUp);
    timerLayout->addWidget(m_pollingNotEndLabel);
    timerLayout->addLayout(downRow);
    timerLayout->addWidget(m_pollingEndLabel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_groupBox2);
    layout->addStretch();

    const QFont labelFont = m_toolbarSizeLabel->font();
    for (QLabel *label : {m_pollingNotEndLabel, m_minSecLabel, m_pollingEndLabel})
        label->setFont(labelFont);

    m_countDown->setChecked(true);
    // The pattern takes 0:05 and 12:30 but not 0:00, because zero is kept for counting up.
    m_durationValidator = new QRegExpValidator(QRegExp(durationPattern), this);
    m_timerComboBox->lineEdit()->setValidator(m_durationValidator);
    retranslate();
    m_toolbarSize->setCurrentIndex(1);

    // Both radio buttons have m_groupBox2 as parent, so checking one unchecks the other, and
    // following m_countDown alone is enough to enable or disable the field.
    connect(m_countDown, &QRadioButton::toggled, m_timerComboBox, &QComboBox::setEnabled);
    connect(m_reset, &QPushButton::clicked, this, &PollingPage::resetClicked);
}

void PollingPage::retranslate()
{
    m_groupBox->setTitle(tr("Customize toolbar"));
    m_toolbarSizeLabel->setText(tr("Toolbar size:"));
    // clear() drops the selection, so the index is carried over the refill. On the first call the
    // list is empty and the index is -1, which becomes 1, Normal. The order of the two items is
    // fixed by retrieveSettings() and save(), which take index 1 as the normal size.
    const int size = m_toolbarSize->currentIndex();
    m_toolbarSize->clear();
    m_toolbarSize->addItems({tr("Small"), tr("Normal")});
    m_toolbarSize->setCurrentIndex(size < 0 ? 1 : size);
    m_label2->setText(tr("The toolbar remembers its last location on the screen."));
    m_reset->setText(tr("Reset location"));
    m_groupBox2->setTitle(tr("Polling timer"));
    m_pollingNotEndLabel->setText(tr("Polling does not end until manually stopped."));
    m_countUp->setText(tr("Count up from 0 seconds"));
    m_countDown->setText(tr("Count down from "));
    m_minSecLabel->setText(tr("  (min:sec)"));
    m_pollingEndLabel->setText(tr("Polling ends automatically when time expires or when manually stopped."));
}

QString PollingPage::durationText(unsigned seconds)
{
    // There is no hours part, so minutes just go on growing: 90 gives 01:30 and 5 gives 00:05.
    const auto twoDigits = [](unsigned value) {
        return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    };
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

unsigned PollingPage::durationSeconds(const QString &text)
{
    // Reads leniently, because an editable field can hold unfinished text when save() runs: a part
    // that is missing, not a number or negative counts as 0. So "1:30" gives 90, "2" gives 120 and
    // ":45" gives 45.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    const int minutesRead = parts.value(0).toInt(&ok, 10);
    const unsigned minutes = ok && minutesRead > 0 ? static_cast<unsigned>(minutesRead) : 0;
    unsigned duration = minutes * 60;
    if (parts.size() > 1) {
        const int secondsRead = parts.at(1).toInt(&ok, 10);
        duration += ok && secondsRead > 0 ? static_cast<unsigned>(secondsRead) : 0;
    }
    // Zero would mean counting up: an unfinished zero duration is one second.
    return duration == 0 ? 1 : duration;
}

void PollingPage::retrieveSettings()
{
    if (!m_settings)
        return;
    const unsigned timer = m_settings->getTimer();
    if (timer != 0) {
        m_countDown->setChecked(true);
        m_countDown->setFocus(Qt::OtherFocusReason);
        m_timerComboBox->setEditText(durationText(timer));
    } else {
        // The text of the duration field is left as it was, ready for a switch back to counting
        // down.
        m_countUp->setChecked(true);
        m_countUp->setFocus(Qt::OtherFocusReason);
    }
    // toggled() fires only when a button changes state, so the field is set here from the final
    // state, whatever was checked before.
    m_timerComboBox->setEnabled(!m_countUp->isChecked());
    m_toolbarSize->setCurrentIndex(m_settings->getCommandBarSize() ? 1 : 0);
}

void PollingPage::save()
{
    if (!m_settings)
        return;
    if (m_countUp->isChecked())
        m_settings->setTimer(0);
    else if (m_countDown->isChecked())
        m_settings->setTimer(durationSeconds(m_timerComboBox->currentText()));

    const bool normal = m_toolbarSize->currentIndex() == 1;
    // Without a toolbar the chosen size is just stored.
    if (m_toolbar) {
        if (normal)
            m_toolbar->switchNormalStyle();
        else
            m_toolbar->switchSmallStyle();
    }
    m_settings->setCommandBarSize(normal);
}

void PollingPage::resetClicked()
{
    // Goes out through the settings object at once and does not wait for save().
    if (m_settings)
        m_settings->emitResetLocation();
}

void PollingPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
