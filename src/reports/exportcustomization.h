#pragma once

#include <QDialog>

class ActionList;
class ExportSessionData;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The export's second step: each session apart or all aggregated, and
// which points. Back returns to the session list without a second
// duplicate-remote check.
class ExportCustomization : public QDialog
{
    Q_OBJECT
public:
    ExportCustomization(ExportSessionData *wizard, ActionList *actions, int sessionMode, int pointsMode,
                        QWidget *parent);

    // Every column flag true; the modes as chosen. Always true.
    bool getSelection(bool &lastName, bool &firstName, bool &studentId, bool &remoteId, int &sessionMode,
                      int &pointsMode) const;

    bool backClicked = false;

    QLabel *label;
    QGroupBox *SessionGroupBox;
    QRadioButton *eachSession;
    QRadioButton *aggregateSession;
    QGroupBox *PointsGroupBox;
    QRadioButton *totalPoints;
    QRadioButton *performancePoints;
    QRadioButton *participationPoints;
    QRadioButton *both;
    QPushButton *backButton;
    QDialogButtonBox *buttonBox;

public slots:
    void eachSessionSelected() { sessionMode = 0; }
    void aggregateSessionSelected() { sessionMode = 1; }
    void totalPointsSelected() { pointsMode = 0; }
    void perfPointsOnlySelected() { pointsMode = 1; }
    void partPointsOnlySelected() { pointsMode = 2; }
    void bothPointsSelected() { pointsMode = 3; }
    void backButtonClicked();
    void exportButtonClicked() {}
    void cancelButtonClicked() {}

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ExportSessionData *wizard;
    ActionList *actions;
    int sessionMode;
    int pointsMode;
};
