/*
 * Shows a question's saved results chart, either alone or as the first tab before its demographic
 * breakdowns. The constructor does nearly all the work: it builds the form, resolves the chart,
 * lists the breakdown pictures beside it, puts them in the order of the course's question ids,
 * fetches their titles and then chooses between the single label and the tabs. Both the chart and
 * the breakdowns pass through coursePicture before they are loaded.
 */
#include "gradebook/chart/gradebookresultschart.h"

#include "core/ballotixsettings.h"
#include "demographics/demographicssettings.h"
#include "gradebook/chart/demographicsresultschartpage.h"
#include "gradebook/chart/fittedpicture.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The id parser, the folder check and the listing pattern all use this suffix, and all compare
// case, so a picture named ".JPG" is not shown.
const QString pictureSuffix = QStringLiteral(".jpg");

} // namespace

void Ui_GradebookResultsChart::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("GradebookResultsChart"));
    dialog->resize(420, 424);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dialog->setMaximumHeight(424);
    auto *layout = new QVBoxLayout(dialog);

    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setElideMode(Qt::ElideNone);
    tabWidget->setUsesScrollButtons(true);
    tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    tabWidget->addTab(tab, QString());
    tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tabWidget->addTab(tab_2, QString());
    layout->addWidget(tabWidget);

    imageLabel = new FittedPicture(dialog);
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    imageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    imageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(imageLabel);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setMaximumHeight(32);
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    layout->addWidget(buttonBox);

    retranslateUi(dialog);
}

void Ui_GradebookResultsChart::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("GradebookResultsChart", text); };
    dialog->setWindowTitle(tr("View Chart"));
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("Tab 1"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), tr("Tab 2"));
}

GradebookResultsChart::GradebookResultsChart(const QString &imagePath, bool isMultipleChoice,
                                             BallotixSettings *settings, QWidget *parent)
    : QDialog(parent), ui(new Ui_GradebookResultsChart), settings(settings)
{
    ui->setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
    // The form's size whatever the picture's: the pictures scale to fit it.
    setFixedSize(420, 424);
    // The Close button has the reject role, so it arrives through rejected.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::close);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::close);

    const QString chart = coursePicture(imagePath);
    if (!chart.isEmpty())
        ui->imageLabel->setPicture(QPixmap(chart));

    // Without a course database the store gives the empty text: one empty id.
    QStringList courseIds{QString()};
    if (settings) {
        DemographicsSettings store(settings);
        courseIds = store.getSeedIds().split(QLatin1Char(','), Qt::KeepEmptyParts);
    }

    const QList<QFileInfo> listed = breakdownPictures(imagePath);
    QList<QPair<QFileInfo, QString>> ordered;
    // Indexes into listed that the course's ids have placed, so the second pass does not add them
    // again.
    QList<int> taken;
    // The tabs follow the order of the course's ids; pictures sharing an id stay newest first. An
    // empty course id matches the pictures whose names carry no id.
    for (const QString &courseId : courseIds) {
        for (int i = 0; i < listed.size(); ++i) {
            if (questionIdFromImageName(listed.at(i).fileName()).trimmed() == courseId.trimmed()) {
                ordered << qMakePair(listed.at(i), questionIdFromImageName(listed.at(i).fileName()));
                taken << i;
            }
        }
    }
    // Pictures whose id the course does not list come after the others, but those without an id
    // are dropped here.
    for (int i = 0; i < listed.size(); ++i) {
        const QString id = questionIdFromImageName(listed.at(i).fileName());
        if (!taken.contains(i) && !id.trimmed().isEmpty())
            ordered << qMakePair(listed.at(i), id);
    }

    QMap<QString, QString> titles;
    if (settings && !ordered.isEmpty()) {
        QStringList ids;
        for (const auto &picture : ordered)
            ids << picture.second;
        DemographicsSettings store(settings);
        titles = store.getQuestionTitle(ids);
    }

    // The listing decides, not the ordered list: if pictures exist but none was placed, the tabs
    // still appear with "Responses" alone.
    if (!isMultipleChoice || listed.isEmpty()) {
        ui->imageLabel->show();
        ui->tabWidget->hide();
        return;
    }
    ui->imageLabel->hide();
    ui->tabWidget->show();
    // removeTab only detaches a page, so the form's two placeholder pages are deleted by hand. The
    // form's tab and tab_2 must not be dereferenced after this.
    while (ui->tabWidget->count() > 0) {
        QWidget *page = ui->tabWidget->widget(0);
        ui->tabWidget->removeTab(0);
        delete page;
    }
    ui->tabWidget->insertTab(0, new DemographicsResultsChartPage(chart, this), tr("Responses"));
    for (const auto &picture : ordered)
        ui->tabWidget->addTab(new DemographicsResultsChartPage(picture.first.canonicalFilePath(), this),
                              titles.value(picture.second).trimmed());
    for (QWidget *widget : ui->tabWidget->findChildren<QWidget *>())
        widget->setAutoFillBackground(true);
    ui->tabWidget->setCurrentIndex(0);
}

GradebookResultsChart::~GradebookResultsChart()
{
    delete ui;
}

// Takes the id from the last part of a name with at least three parts: "7_chart_ID12.jpg" gives
// "12", while "7_chart.jpg" has two parts and gives the empty text.
QString GradebookResultsChart::questionIdFromImageName(const QString &name)
{
    QString stem = name;
    stem.remove(pictureSuffix);
    const QStringList parts = stem.split(QLatin1Char('_'));
    if (parts.size() <= 2)
        return QString();
    return QString(parts.last()).remove(QStringLiteral("ID"));
}

QString GradebookResultsChart::coursePicture(const QString &path) const
{
    if (!settings || path.isEmpty())
        return QString();
    // Canonical paths have links and ".." resolved, so a link inside the folder that leads
    // elsewhere fails the prefix test below. A path that does not exist gives an empty text and is
    // refused too.
    const QString images =
        QFileInfo(QDir(settings->getCurrentCoursePath()).absoluteFilePath(QStringLiteral("Images")))
            .canonicalFilePath();
    const QFileInfo info(path);
    const QString picture = info.canonicalFilePath();
    // The added slash keeps a sibling folder such as "Images2" from passing as "Images".
    if (images.isEmpty() || picture.isEmpty() || !QFileInfo(picture).isFile() ||
        !picture.startsWith(images + QLatin1Char('/')) || !picture.endsWith(pictureSuffix))
        return QString();
    return picture;
}

QList<QFileInfo> GradebookResultsChart::breakdownPictures(const QString &imagePath) const
{
    QList<QFileInfo> pictures;
    if (imagePath.isEmpty())
        return pictures;
    const QFileInfo chart(imagePath);
    // Only the name up to its first dot counts: "7.jpg" gives the base "7", whose pattern takes
    // "7_chart_ID12.jpg" but not "17_chart_ID12.jpg". The base is escaped so that its characters
    // match literally.
    const QString base = chart.fileName().section(QLatin1Char('.'), 0, 0).trimmed();
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(base) +
                                     QStringLiteral("_.*") + QRegularExpression::escape(pictureSuffix) +
                                     QLatin1Char('$'));
    const QFileInfoList entries = chart.absoluteDir().entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &entry : entries) {
        // A picture that resolves out of the course's Images folder is not
        // listed at all.
        if (pattern.match(entry.fileName()).hasMatch() && !coursePicture(entry.filePath()).isEmpty())
            pictures << entry;
    }
    return pictures;
}
