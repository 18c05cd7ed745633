/*
 * Shows the loss statistics of a single session in a read-only form. showCurrentSession() builds
 * the record file's path from the settings and hands it to setSession(), which analyses the file
 * and fills the form in the same call.
 */
#include "charts/diagnostics/activesessionstatistics.h"

#include "charts/diagnostics/parsesessionstatistics.h"
#include "charts/diagnostics/sessionstatistics.h"
#include "charts/diagnostics/sessionstatisticsform.h"
#include "core/ballotixsettings.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QVBoxLayout>

ActiveSessionStatistics::ActiveSessionStatistics(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    form = new SessionStatisticsForm(this);
    form->setReadOnly(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addStretch(1);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    resize(714, 462);
    retranslate();
}

// The constructor of ParseSessionStatistics does the whole analysis, so a local object is enough.
// It insists on a summary to append to, which is dropped here.
void ActiveSessionStatistics::setSession(const QString &name, const QString &path)
{
    QString summary;
    const ParseSessionStatistics statistics(name, path, summary, nullptr);
    form->showResults(statistics);
}

void ActiveSessionStatistics::showCurrentSession(BallotixSettings *settings)
{
    const QString coursePath = settings ? settings->getCurrentCoursePath() : QString();
    // Null settings and a missing course end up here alike, and the form keeps what it showed
    // before.
    if (coursePath.isEmpty())
        return;
    const QString name = settings->getSessionName();
    setSession(name, coursePath + QLatin1Char('/') + SessionStatistics::sessionDataFolder + QLatin1Char('/') +
                         name + SessionStatistics::recordExtension);
}

void ActiveSessionStatistics::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Also run at the end of the constructor, since it needs the form to exist.
void ActiveSessionStatistics::retranslate()
{
    setWindowTitle(tr("Active Session Statistics"));
    form->retranslate();
}
