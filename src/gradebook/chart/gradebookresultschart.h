#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QList>
#include <QString>

class BallotixSettings;
class QDialogButtonBox;
class FittedPicture;
class QTabWidget;
class QWidget;

// The chart dialog's form, built in code.
struct Ui_GradebookResultsChart
{
    QTabWidget *tabWidget = nullptr;
    QWidget *tab = nullptr;
    QWidget *tab_2 = nullptr;
    FittedPicture *imageLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "View Chart": the picture of a question's results chart saved when it
// was polled and, for a multiple-choice question, its breakdowns by the
// course's demographic questions on further tabs. Pictures are shown only
// from the course's "Images" folder.
class GradebookResultsChart : public QDialog
{
    Q_OBJECT
public:
    GradebookResultsChart(const QString &imagePath, bool isMultipleChoice, BallotixSettings *settings,
                          QWidget *parent = nullptr);
    ~GradebookResultsChart() override;

    // The demographic question id a breakdown picture's name carries; empty
    // when it carries none.
    static QString questionIdFromImageName(const QString &name);

    Ui_GradebookResultsChart &form() { return *ui; }

private:
    // The picture's canonical path when it is a ".jpg" file in the course's
    // "Images" folder, else empty.
    QString coursePicture(const QString &path) const;
    // The breakdown pictures beside the chart picture, newest first.
    QList<QFileInfo> breakdownPictures(const QString &imagePath) const;

    Ui_GradebookResultsChart *ui;
    BallotixSettings *settings;
};
