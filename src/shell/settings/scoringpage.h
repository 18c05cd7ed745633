/*
 * Declares a settings page driven by SettingsWidget, which calls retrieveSettings() each time it
 * opens the dialog and save() when the user presses Save.
 */
#pragma once

#include <QWidget>

class BallotixSettings;
class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QGroupBox;
class QLabel;
class QLineEdit;

// The "Scoring" tab: participation points and their requirement, performance
// points, and the optional cap on a session's performance points.
class ScoringPage : public QWidget
{
    Q_OBJECT
public:
    explicit ScoringPage(BallotixSettings *settings, QWidget *parent = nullptr);

    void retrieveSettings();
    // Returns nothing, so this page cannot stop a Save as the General and Gradebook pages can.
    // SettingsWidget::saveClicked() calls it only after those pages have accepted their own
    // values.
    void save();

public slots:
    void showMax(bool flag);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyLocale();

    BallotixSettings *m_settings;
    QLabel *m_infoLabel;
    QGroupBox *m_groupBox;
    QLabel *m_participationLabel;
    QLineEdit *m_participationPoints;
    QLabel *m_labelParticipation;
    QLabel *m_label3;
    QComboBox *m_minAnswer;
    QGroupBox *m_groupBox2;
    QLabel *m_label4;
    QLineEdit *m_performanceParticipation;
    QLabel *m_label5;
    QLineEdit *m_performanceScore;
    QLabel *m_label7;
    QLabel *m_labelPerformance;
    QCheckBox *m_sessionPoints;
    QLineEdit *m_maxPoints;
    QDoubleValidator *m_pointsValidator;
    QDoubleValidator *m_maxValidator;
};
