#pragma once

#include <QString>
#include <QWidget>

class FittedPicture;

// One tab of the stored results chart: a single picture, nothing when it
// cannot be read.
class DemographicsResultsChartPage : public QWidget
{
    Q_OBJECT
public:
    explicit DemographicsResultsChartPage(const QString &imagePath, QWidget *parent = nullptr);

    FittedPicture *image = nullptr;
};
