#pragma once

#include <QDialog>

class ActionList;
class SessionChooser;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The export's second step: each session apart or all aggregated, and
// which points. Back returns to the session list without a second
// duplicate-remote check. The upload's options step is this form with its
// own texts and session list (`UploadCustomization`).
class ExportCustomization : public QDialog
{
    Q_OBJECT
public:
    // The export's session list action.
    static const int exportActionId = 32;

    // backActionId: the action that shows the owner's session list again.
    ExportCustomization(SessionChooser *wizard, ActionList *actions, int sessionMode, int pointsMode,
                        QWidget *parent, int backActionId = exportActionId);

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
    // The texts; a subclass calls its own once more after construction.
    virtual void retranslate();
    // The form's fixed sizes clip the texts in larger fonts: grow to fit.
    void fitTexts();

private:
    SessionChooser *wizard;
    ActionList *actions;
    int sessionMode;
    int pointsMode;
    int backActionId;
};
