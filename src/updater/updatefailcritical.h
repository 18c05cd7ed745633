#pragma once

#include <QDialog>

class BallotixVariables;
class QDialogButtonBox;
class QLabel;

// Tells that undoing a failed installation failed, so the previous version
// may not be intact. Accepted ("Try restore again") runs the undo again;
// rejected resets the update dialog.
class UpdateFailCritical : public QDialog
{
    Q_OBJECT
public:
    UpdateFailCritical(BallotixVariables *variables, QWidget *parent = nullptr);

public slots:
    void openBallotixSlot();

private:
    BallotixVariables *variables;
    QLabel *label_failBold;
    QLabel *label_fail;
    QDialogButtonBox *buttonBox;
};
