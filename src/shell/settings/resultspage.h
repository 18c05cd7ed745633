/*
 * Declares a form that stands between the user and the settings object: edits stay in the widgets
 * until save() copies them over, and retrieveSettings() puts the stored values back in their
 * place.
 */
#pragma once

#include <QWidget>

class BallotixSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// The "Results" tab: how the results window draws multiple-choice, numeric
// and short-answer results.
class ResultsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ResultsPage(BallotixSettings *settings, QWidget *parent = nullptr);

    void retrieveSettings();
    void save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    // May be null; loading and saving then do nothing.
    BallotixSettings *m_settings;
    QLabel *m_infoLabel;
    QGroupBox *m_mcGroup;
    QRadioButton *m_color;
    QRadioButton *m_monochrome;
    QGroupBox *m_numGroup;
    QRadioButton *m_barChart;
    QRadioButton *m_histo;
    QRadioButton *m_numSortByPopular;
    QRadioButton *m_numSortInNumeric;
    // Button ids equal the stored sort order.
    QButtonGroup *m_numSortGroup;
    QLabel *m_nSignificantFigLabel;
    // Index 0 stands for 1.
    QComboBox *m_barDetail;
    QLabel *m_nBinsLabel;
    // Index 0 stands for 3.
    QComboBox *m_histoDetail;
    QCheckBox *m_meanStd;
    QGroupBox *m_alphaGroup;
    QLabel *m_label3;
    QComboBox *m_alphaPrecision;
    QGroupBox *m_displayGroup;
    QCheckBox *m_showRegisteredRemoteOnly;
    QLabel *m_affectResultsLabel;
};
