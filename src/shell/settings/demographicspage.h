#pragma once

#include <QWidget>

class BallotixSettings;
class IDemographicsSettings;
class QLabel;
class QListWidget;
class QPushButton;

// The "Demographics" tab as the settings dialog sees it: the course's
// demographic questions, the selected ones checked.
class DemographicsPage : public QWidget
{
    Q_OBJECT
public:
    DemographicsPage(BallotixSettings *settings, IDemographicsSettings *demographics,
                     QWidget *parent = nullptr);

    void retrieveSettings();
    void saveSettings();
    // Widens the two buttons to an even width; the dialog calls it once, on
    // the tab's first showing.
    void adjustButtonWidths();
    int adjustCount() const { return m_adjustCount; }
    QStringList checkedSeedIds() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BallotixSettings *m_settings;
    IDemographicsSettings *m_demographics;
    QLabel *m_info;
    QListWidget *m_questions;
    QPushButton *m_selectAll;
    QPushButton *m_clearAll;
    QStringList m_savedSelection;
    int m_adjustCount = 0;
};
