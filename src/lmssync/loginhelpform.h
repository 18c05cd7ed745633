#pragma once

#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;

// The form the three single sign-on help dialogs share: a heading, the
// instructions, a picture of where the LMS shows the key, a closing sentence
// and "OK". Texts are translated in the dialog's own context.
struct Ui_LoginHelp
{
    struct Texts
    {
        const char *context;
        const char *instructions;
        QString picture;
        const char *closing;
        // The spacer before "OK".
        int closeSpacerWidth;
        int closeSpacerHeight;
    };

    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *lblBBImage = nullptr;
    QLabel *label_3 = nullptr;
    QFrame *line = nullptr;
    QPushButton *cmdClose = nullptr;

    void setupUi(QDialog *dialog, const Texts &texts);
    void retranslateUi(QDialog *dialog);

private:
    Texts texts{};
};

struct Ui_LmsLoginBB_WhatIsThis : Ui_LoginHelp
{
};
struct Ui_LmsLoginMoodle_WhatIsThis : Ui_LoginHelp
{
};
struct Ui_LmsLoginCanvas_WhatIsThis : Ui_LoginHelp
{
};
