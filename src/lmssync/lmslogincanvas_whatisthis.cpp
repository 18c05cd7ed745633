/*
 * Fills a fixed-size help dialog that, despite the class name, leads to the security key in Sakai,
 * and closes it with its button.
 */
#include "lmssync/lmslogincanvas_whatisthis.h"

#include <QPushButton>

LmsLoginCanvas_WhatIsThis::LmsLoginCanvas_WhatIsThis(QWidget *parent)
    : QDialog(parent), ui(new Ui_LmsLoginCanvas_WhatIsThis)
{
    // The name given first equals the context in both QT_TRANSLATE_NOOP calls; keep the three in
    // step, as the macro only marks a text and yields it untranslated.
    ui->setupUi(
        this,
        {"LmsLoginCanvas_WhatIsThis",
         QT_TRANSLATE_NOOP(
             "LmsLoginCanvas_WhatIsThis",
             "<html><head/><body><p>To find your security key, log into your campus Sakai server and go to "
             "the Ballotix section for your course. Click the &quot;SSO Security Key&quot; link in the page "
             "header to navigate to the page with your key.</p></body></html>"),
         QStringLiteral(":/new/Sakai/resources/images/sakai_sso_link.png"),
         QT_TRANSLATE_NOOP(
             "LmsLoginCanvas_WhatIsThis",
             "<html><head/><body><p>Copy the key from Sakai and paste it into Ballotix.</p></body></html>"),
         40, 20});
    // The form's size, or more where a font needs it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

LmsLoginCanvas_WhatIsThis::~LmsLoginCanvas_WhatIsThis()
{
    delete ui;
}
