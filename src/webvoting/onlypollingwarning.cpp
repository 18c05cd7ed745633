/*
 * Builds a small window-modal notice whose OK button closes it. The title and message are set in
 * one helper, which runs at construction and again on a language change, so an open notice
 * switches language in place.
 */
#include "webvoting/onlypollingwarning.h"

#include "cloudui/cloudform.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

OnlyPollingWarning::OnlyPollingWarning(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OnlyPollingWarning"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    text = new QLabel(this);
    text->setObjectName(QStringLiteral("text"));
    text->setWordWrap(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(text);
    layout->addWidget(buttonBox);
    // Needs the label created above, since it writes the message into it.
    retranslate();
    CloudForm::fixSize(this, QSize(300, 117));
}

void OnlyPollingWarning::retranslate()
{
    setWindowTitle(tr("Close Polling"));
    text->setText(tr("Please, first close session (toolbar) before editing Ballotix Zu settings."));
}

void OnlyPollingWarning::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // Passed on for every event type, so that QDialog still does its own handling.
    QDialog::changeEvent(event);
}
