/*
 * Builds a fixed-size, window-modal dialog and moves its bar. displayProgressWindow resets the
 * count and starts a timer; the first timeout shows the window unless hideProgressWindow came
 * before it. From then on incrementProgress adds steps and lets pending events in. A click on Stop
 * closes the dialog and sets stopped but ends no work itself, so the code doing the work has to
 * read that flag between its steps.
 */
#include "reports/progress.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

Progress::Progress(BallotixSettings *settings, BallotixVariables *variables, QWidget *parent)
    : QDialog(parent), settings(settings), variables(variables), parentWidget(parent), timer(new QTimer(this))
{
    setObjectName(QStringLiteral("Progress"));
    resize(720, 100);
    setWindowTitle(tr("Progress Window"));
    auto *layout = new QVBoxLayout(this);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    auto *grid = new QGridLayout;
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    grid->addWidget(progressBar, 0, 0);
    stopButton = new QPushButton(tr("Stop"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    grid->addWidget(stopButton, 0, 1);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setFixedSize(720, 100);
    label->setText(tr("Generating Report..."));
    timer->setObjectName(QStringLiteral("showTimer"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    connect(timer, &QTimer::timeout, this, &Progress::timerTimeOut);
    connect(stopButton, &QPushButton::clicked, this, &Progress::stopButtonClicked);
}

void Progress::displayProgressWindow(int maxProgress)
{
    this->maxProgress = maxProgress;
    hidden = false;
    progressValue = 0;
    progressBar->setRange(0, maxProgress);
    progressBar->setValue(0);
    progressBar->setVisible(true);
    label->setVisible(true);
    stopped = false;
    timer->start(showDelay);
}

void Progress::hideProgressWindow()
{
    hidden = true;
    progressValue = 0;
    progressBar->setValue(0);
    hide();
    reject();
    QApplication::processEvents();
}

void Progress::timerTimeOut()
{
    // The timer is not single-shot: left running, it would show the window again after a click on
    // Stop had closed it.
    timer->stop();
    if (!hidden)
        show();
}

void Progress::downloadRegistrationDone(int status)
{
    if (status != 0)
        return;
    ++downloadsDone;
    progressBar->setValue(downloadsDone);
    QApplication::processEvents();
}

void Progress::stopButtonClicked()
{
    progressValue = 0;
    progressBar->setValue(0);
    stopped = true;
    reject();
    progressBar->setValue(0);
    QApplication::processEvents();
}

void Progress::incrementProgress(int n)
{
    // The sum may pass maxProgress, but QProgressBar ignores a value above its range, so the bar
    // gets the capped one. With a maximum of 10, steps of 6 and 7 show 6 and then 10.
    progressValue += n;
    progressBar->setValue(std::min(progressValue, maxProgress));
    QApplication::processEvents();
}
