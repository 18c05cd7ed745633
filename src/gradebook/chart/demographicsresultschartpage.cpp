/*
 * Builds one tab page whose whole content is a centred picture that rescales with the page.
 */
#include "gradebook/chart/demographicsresultschartpage.h"

#include "gradebook/chart/fittedpicture.h"

#include <QPixmap>
#include <QVBoxLayout>

DemographicsResultsChartPage::DemographicsResultsChartPage(const QString &imagePath, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DemographicsResultsChartPage"));
    setWindowTitle(tr("Form"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    image = new FittedPicture(this);
    image->setObjectName(QStringLiteral("image"));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(image);
    // An empty path leaves the label blank, and so does an unreadable file, which loads as a null
    // pixmap.
    if (!imagePath.isEmpty())
        image->setPicture(QPixmap(imagePath));
}
