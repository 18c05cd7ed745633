/*
 * Shows an instructor how to copy the single sign-on security key from Moodle into Ballotix: the
 * constructor hands the form its two texts and the picture, fixes the window's size and lets the
 * close button accept the dialog.
 */
#include "lmssync/lmsloginmoodle_whatisthis.h"

#include <QPushButton>

LmsLoginMoodle_WhatIsThis::LmsLoginMoodle_WhatIsThis(QWidget *parent)
    : QDialog(parent), ui(new Ui_LmsLoginMoodle_WhatIsThis)
{
    // QT_TRANSLATE_NOOP only marks the texts for translation, so the form receives the source
    // strings and this class's name as their context.
    ui->setupUi(
        this,
        {"LmsLoginMoodle_WhatIsThis",
         QT_TRANSLATE_NOOP(
             "LmsLoginMoodle_WhatIsThis",
             "<html><head/><body><p>To find your security key, log in to your campus Moodle server and look "
             "for the Ballotix block on your home page. Click the &quot;Single Sign-On Security Key&quot; "
             "link to navigate to the page with your key.</p></body></html>"),
         QStringLiteral(":/new/Moodle/resources/images/ballotixmoodle.png"),
         QT_TRANSLATE_NOOP(
             "LmsLoginMoodle_WhatIsThis",
             "<html><head/><body><p>Copy the key from Moodle and paste it into Ballotix.</p></body></html>"),
         40, 20});
    // The form's size, or more where a font needs it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

LmsLoginMoodle_WhatIsThis::~LmsLoginMoodle_WhatIsThis()
{
    delete ui;
}
