#pragma once

#include <QProgressDialog>

// The gradebook's loading dialog.
class MyQProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    using QProgressDialog::QProgressDialog;
};
