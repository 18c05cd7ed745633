#pragma once

#include <QDialog>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The form of the message, built in code.
struct Ui_OnTopMessage
{
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *msgIcon = nullptr;
    QVBoxLayout *textLayout = nullptr;
    QLabel *msgHeading = nullptr;
    QLabel *msgContent = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// A non-modal warning that stays above the windows of a presentation: an
// icon, a bold heading, a wrapped text and OK. OK and closing only hide it,
// so its owner fills and shows the same object again.
class OnTopMessage : public QDialog
{
    Q_OBJECT
public:
    explicit OnTopMessage(QWidget *parent = nullptr);

    // Fills the title, heading, text and warning icon; the caller shows it.
    void showMessage(const QString &title, const QString &heading, const QString &text);

    Ui_OnTopMessage &form() { return ui; }

private:
    Ui_OnTopMessage ui;
};
