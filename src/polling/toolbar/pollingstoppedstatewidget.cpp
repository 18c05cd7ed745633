/*
 * Builds a one-line message that starts hidden. Nothing here shows it, so its owner must; the stop
 * slot hides it and puts the standard text back, undoing what the text setter wrote before.
 */
#include "polling/toolbar/pollingstoppedstatewidget.h"

#include <QHBoxLayout>
#include <QLabel>

PollingStoppedStateWidget::PollingStoppedStateWidget(QWidget *parent) : QWidget(parent)
{
    layout = new QHBoxLayout(this);
    label = new QLabel(tr("Polling stopped"), this);
    layout->addWidget(label, 0, Qt::AlignCenter);
    hide();
    label->setObjectName(QStringLiteral("statusStoppedLabel"));
    label->setAlignment(Qt::AlignCenter);
}

QString PollingStoppedStateWidget::statusStoppedLabel() const
{
    return label->text();
}

void PollingStoppedStateWidget::setStatusStoppedLabel(const QString &text)
{
    label->setText(text);
}

void PollingStoppedStateWidget::refreshUiOnStopVotes()
{
    hide();
    label->setText(tr("Polling stopped"));
}
