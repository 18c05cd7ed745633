/*
 * Lays out caption and value labels with one button below, and fills the values from the manager.
 * retranslate sets the fixed texts and then calls updateStatus, so construction and a language
 * change take the same path. The page keeps no copy of the account: what it shows is as old as the
 * last updateStatus. setSettingsEditable decides whether the button opens the settings dialog or
 * the warning.
 */
#include "webvoting/ballotixzupage.h"

#include "webvoting/ballotixzumanager.h"
#include "webvoting/onlypollingwarning.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes a value label: the object name lets it be found with findChild, and the selectable text
// lets the user copy it.
QLabel *named(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

BallotixZuPage::BallotixZuPage(BallotixZuManager *manager, QWidget *parent)
    : QWidget(parent), manager(manager)
{
    setObjectName(QStringLiteral("BallotixZuPage"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    statusCaption = new QLabel(this);
    nameCaption = new QLabel(this);
    postalCodeCaption = new QLabel(this);
    institutionCaption = new QLabel(this);
    statusLabel = named(this, "statusLabel");
    nameLabel = named(this, "nameLabel");
    postalCodeLabel = named(this, "postalCodeLabel");
    institutionLabel = named(this, "institutionLabel");
    institutionLabel->setWordWrap(true);
    form->addRow(statusCaption, statusLabel);
    form->addRow(nameCaption, nameLabel);
    form->addRow(postalCodeCaption, postalCodeLabel);
    form->addRow(institutionCaption, institutionLabel);
    settingsButton = new QPushButton(this);
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    layout->addLayout(form);
    layout->addWidget(settingsButton, 0, Qt::AlignLeft);
    layout->addStretch();
    // Has to follow the creation of all labels and the button, because it writes to each of them,
    // the value labels through updateStatus.
    retranslate();
    setSettingsEditable(true);
}

void BallotixZuPage::retranslate()
{
    statusCaption->setText(tr("Ballotix Zu participation in this course:"));
    nameCaption->setText(tr("Instructor:"));
    postalCodeCaption->setText(tr("School ZIP/Postal Code:"));
    institutionCaption->setText(tr("University Name:"));
    settingsButton->setText(tr("Ballotix Zu Settings..."));
    updateStatus();
}

void BallotixZuPage::setSettingsEditable(bool editable)
{
    // Drops the earlier target first, since connections add up: a call with true and then one with
    // false would otherwise make one click open both the settings and the warning.
    disconnect(settingsButton, &QPushButton::clicked, nullptr, nullptr);
    if (editable)
        connect(settingsButton, &QPushButton::clicked, this, &BallotixZuPage::showBallotixZuSettings);
    else
        connect(settingsButton, &QPushButton::clicked, this, &BallotixZuPage::showAlert);
}

void BallotixZuPage::showAlert()
{
    OnlyPollingWarning warning(this);
    warning.exec();
}

void BallotixZuPage::showBallotixZuSettings()
{
    if (manager->showSettings(this))
        updateStatus();
}

void BallotixZuPage::updateStatus()
{
    QString first, middle, last, postalCode, institution;
    manager->getInstructorName(first, middle, last);
    manager->getSchoolInfo(postalCode, institution);
    // The manager can still hold names and a school from earlier while the course is not enabled,
    // so the flag, not empty texts, decides between values and placeholders.
    if (manager->isCourseEnabled()) {
        statusLabel->setText(tr("Allowed"));
        nameLabel->setText(first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last);
        postalCodeLabel->setText(postalCode);
        institutionLabel->setText(institution);
    } else {
        statusLabel->setText(tr("Not Allowed"));
        for (QLabel *label : {nameLabel, postalCodeLabel, institutionLabel})
            label->setText(tr("[Not Yet Registered]"));
    }
}

void BallotixZuPage::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed. The value labels need it too,
    // as the status and the placeholders are translated texts.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
