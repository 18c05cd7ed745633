#pragma once

#include <QDialog>
#include <QUrl>

class BallotixVariables;
class QDialogButtonBox;
class QLabel;

// Tells that a failed installation was undone completely. Accepted ("Try
// Again") restarts the download; rejected resets the update dialog.
class UpdateFailWarning : public QDialog
{
    Q_OBJECT
public:
    UpdateFailWarning(BallotixVariables *variables, QWidget *parent = nullptr);

    // The page "Download Manually" opens.
    QUrl siteUrl() const { return site; }

public slots:
    void openBallotixSlot();

private:
    BallotixVariables *variables;
    QUrl site;
    QLabel *label_warnBold;
    QLabel *label_warn;
    QDialogButtonBox *buttonBox;
};
