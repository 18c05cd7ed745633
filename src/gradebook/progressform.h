#pragma once

class QDialog;
class QDialogButtonBox;
class QLabel;
class QProgressBar;

// The 720 x 215 progress form the registration sync and the LMS sync share:
// a heading, a bar, a centred detail line and a Cancel box whose accept and
// reject close the dialog. The callers keep their own object names.
struct ProgressForm
{
    QLabel *heading = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *detail = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    static ProgressForm build(QDialog *dialog, const char *dialogName, const char *headingName,
                              const char *detailName);
};
