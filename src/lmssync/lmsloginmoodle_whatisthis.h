#pragma once

#include "lmssync/loginhelpform.h"

#include <QDialog>

// Where Moodle shows the instructor's single sign-on security key.
class LmsLoginMoodle_WhatIsThis : public QDialog
{
    Q_OBJECT
public:
    explicit LmsLoginMoodle_WhatIsThis(QWidget *parent = nullptr);
    ~LmsLoginMoodle_WhatIsThis() override;

private:
    Ui_LmsLoginMoodle_WhatIsThis *ui;
};
