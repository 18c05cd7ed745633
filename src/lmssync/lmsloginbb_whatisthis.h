#pragma once

#include "lmssync/loginhelpform.h"

#include <QDialog>

// Where Blackboard shows the instructor's single sign-on security key.
class LmsLoginBB_WhatIsThis : public QDialog
{
    Q_OBJECT
public:
    explicit LmsLoginBB_WhatIsThis(QWidget *parent = nullptr);
    ~LmsLoginBB_WhatIsThis() override;

private:
    Ui_LmsLoginBB_WhatIsThis *ui;
};
