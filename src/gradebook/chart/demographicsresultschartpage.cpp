#include "gradebook/chart/demographicsresultschartpage.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

DemographicsResultsChartPage::DemographicsResultsChartPage(const QString &imagePath, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DemographicsResultsChartPage"));
    setWindowTitle(tr("Form"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    image = new QLabel(this);
    image->setObjectName(QStringLiteral("image"));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(image);
    if (!imagePath.isEmpty())
        image->setPixmap(QPixmap(imagePath));
}
