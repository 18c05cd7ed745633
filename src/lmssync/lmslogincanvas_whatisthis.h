#pragma once

#include "lmssync/loginhelpform.h"

#include <QDialog>

// Where Sakai shows the instructor's single sign-on security key.
class LmsLoginCanvas_WhatIsThis : public QDialog
{
    Q_OBJECT
public:
    explicit LmsLoginCanvas_WhatIsThis(QWidget *parent = nullptr);
    ~LmsLoginCanvas_WhatIsThis() override;

private:
    Ui_LmsLoginCanvas_WhatIsThis *ui;
};
