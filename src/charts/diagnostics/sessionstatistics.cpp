/*
 * Lets the user pick a session of the current course and shows its vote statistics below the list.
 * listCourseSessions() collects the names from the record files in the course folder, and
 * setSessions() puts them in the list. Each change of the current row then runs a fresh analysis
 * of that session's file and passes the result to the form.
 */
#include "charts/diagnostics/sessionstatistics.h"

#include "charts/diagnostics/parsesessionstatistics.h"
#include "charts/diagnostics/sessionstatisticsform.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

SessionStatistics::SessionStatistics(QWidget *parent) : QDialog(parent)
{
    selectLabel = new QLabel(this);
    listSessionWidget = new QListWidget(this);
    listSessionWidget->setObjectName(QStringLiteral("listSessionWidget"));
    form = new SessionStatisticsForm(this);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(selectLabel);
    layout->addWidget(listSessionWidget, 1);
    layout->addWidget(form);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(listSessionWidget, &QListWidget::currentItemChanged, this, &SessionStatistics::sessionChanged);
    resize(720, 645);
    retranslate();
}

// The settings are kept as a plain pointer and read on later selections, so they must outlive the
// use of the list.
void SessionStatistics::setSessions(const QStringList &names, BallotixSettings *settings)
{
    listSessionWidget->clear();
    listSessionWidget->addItems(names);
    this->settings = settings;
}

void SessionStatistics::listCourseSessions(BallotixSettings *settings)
{
    const QString coursePath = settings ? settings->getCurrentCoursePath() : QString();
    if (coursePath.isEmpty())
        return;
    setSessions(courseSessionNames(coursePath), settings);
}

// Returns the names without their extension, most recently modified file first. sessionChanged()
// adds the extension again to find the file.
QStringList SessionStatistics::courseSessionNames(const QString &coursePath)
{
    if (coursePath.isEmpty())
        return {};
    QDir folder(coursePath + QLatin1Char('/') + sessionDataFolder);
    folder.setNameFilters({QLatin1Char('*') + recordExtension});
    // File names are case-sensitive here: "L1.HEX" is not a vote-record file.
    folder.setFilter(QDir::Files | QDir::CaseSensitive);
    folder.setSorting(QDir::Time);
    QStringList names;
    for (const QString &file : folder.entryList())
        names << file.chopped(recordExtension.size());
    return names;
}

void SessionStatistics::sessionChanged(QListWidgetItem *current, QListWidgetItem *)
{
    // The current item becomes null when the list loses its last row, as on clear(); the form then
    // keeps the previous results.
    if (!current)
        return;
    const QString name = current->text();
    if (name.isEmpty())
        return;
    // The course is asked for at each selection, not remembered from when the list was filled.
    // Without one the path stays empty, and the analysis reports zeros under the chosen name.
    const QString coursePath = settings ? settings->getCurrentCoursePath() : QString();
    const QString path = coursePath.isEmpty() ? QString()
                                              : coursePath + QLatin1Char('/') + sessionDataFolder +
                                                    QLatin1Char('/') + name + recordExtension;
    QString summary;
    const ParseSessionStatistics statistics(name, path, summary, nullptr);
    form->showResults(statistics);
    BXDEBUG << "Session selected:" << name;
}

void SessionStatistics::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The constructor calls this last, as the label and the form must exist by then.
void SessionStatistics::retranslate()
{
    setWindowTitle(tr("Session Statistics"));
    selectLabel->setText(tr("Select a Session"));
    form->retranslate();
}
