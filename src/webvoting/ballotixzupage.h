#pragma once

#include "shell/settings/iwebvotingsettingspage.h"

#include <QWidget>

class BallotixZuManager;
class QLabel;
class QPushButton;

// The web-voting settings page: whether the current course takes part, the
// instructor's name and institution, and the button to the settings dialog
// (while a class runs, to the notice that polling must be closed first).
class BallotixZuPage : public QWidget, public IWebVotingSettingsPage
{
    Q_OBJECT
public:
    explicit BallotixZuPage(BallotixZuManager *manager, QWidget *parent = nullptr);

    // Editable at construction, as no class runs then.
    void setSettingsEditable(bool editable) override;
    void updateStatus();

public slots:
    void showAlert();
    void showBallotixZuSettings();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BallotixZuManager *manager;
    QLabel *statusCaption;
    QLabel *nameCaption;
    QLabel *postalCodeCaption;
    QLabel *institutionCaption;
    QLabel *statusLabel;
    QLabel *nameLabel;
    QLabel *postalCodeLabel;
    QLabel *institutionLabel;
    QPushButton *settingsButton;
};
