#pragma once

#include <QDialog>

class BallotixVariables;
class QLabel;
class QPushButton;

// The thank-you dialog after a registration; "Get Started" closes it.
class InstructorRegistrationConfirm : public QDialog
{
    Q_OBJECT
public:
    explicit InstructorRegistrationConfirm(BallotixVariables *variables, QWidget *parent = nullptr);

public slots:
    void buttonClicked();

private:
    QLabel *headLabel = nullptr;
    QLabel *descLabel = nullptr;
    QPushButton *pushButton = nullptr;
};
