/*
 * Fills a fixed-size help dialog with the Blackboard texts and picture through the shared help
 * form, and closes it with its button.
 */
#include "lmssync/lmsloginbb_whatisthis.h"

#include <QPushButton>

LmsLoginBB_WhatIsThis::LmsLoginBB_WhatIsThis(QWidget *parent)
    : QDialog(parent), ui(new Ui_LmsLoginBB_WhatIsThis)
{
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and yields it untranslated, so
    // its context must stay equal to the name given first.
    ui->setupUi(this,
                {"LmsLoginBB_WhatIsThis",
                 QT_TRANSLATE_NOOP("LmsLoginBB_WhatIsThis",
                                   "<html><head/><body><p>To find your security key, log into your campus "
                                   "Blackboard server and click the &quot;Ballotix Instructor Tools&quot; "
                                   "link in the &quot;Course Tools&quot; panel.</p></body></html>"),
                 QStringLiteral(":/new/bb/resources/images/Bb_SSOkey.png"),
                 QT_TRANSLATE_NOOP("LmsLoginBB_WhatIsThis",
                                   "Copy the key from Blackboard and paste it into Ballotix. "),
                 118, 13});
    // The form's size, or more where a font needs it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // Needs the button, so it comes after setupUi().
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

LmsLoginBB_WhatIsThis::~LmsLoginBB_WhatIsThis()
{
    delete ui;
}
