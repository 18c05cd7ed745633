#pragma once

#include <QDialog>

class IStudentRemoteIDs;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Add Clicker ID": takes a remote ID of 8 hexadecimal digits with a right
// check digit that is in use nowhere, and hands it to the student details.
class AddClickerID : public QDialog
{
    Q_OBJECT
public:
    AddClickerID(IStudentRemoteIDs *studentDetails, QWidget *parent = nullptr);

    QLineEdit *clickerIdField() const { return clickerID; }
    QLabel *errorLabel() const { return errorText; }
    QDialogButtonBox *buttons() const { return buttonBox; }

public slots:
    void accept() override;

private:
    IStudentRemoteIDs *studentDetails;
    QLabel *label;
    QLineEdit *clickerID;
    QLabel *errorText;
    QDialogButtonBox *buttonBox;
};
