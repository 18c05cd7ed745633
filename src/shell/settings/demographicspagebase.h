#pragma once

#include <QWidget>

// The "Demographics" tab as the settings dialog calls it. The page that
// edits the course's questions and the question bank lives with the
// demographics store, above the shell; start-up hands it to the dialog
// (SettingsWidget::setDemographicsPage). Until then the tab is empty.
class DemographicsPageBase : public QWidget
{
    Q_OBJECT
public:
    explicit DemographicsPageBase(QWidget *parent = nullptr);

    virtual void retrieveSettings() {}
    // False when the store did not take the changes; the dialog then stays
    // open with them.
    virtual bool saveSettings() { return true; }
    // The dialog calls it once, on the tab's first showing.
    virtual void adjustButtonWidths() { ++m_adjustCount; }
    int adjustCount() const { return m_adjustCount; }

protected:
    int m_adjustCount = 0;
};
