/*
 * Builds the help dialog about the single sign-on key from texts and a picture that the caller
 * supplies. setupUi stores those texts first, because retranslateUi reads them from the member,
 * both at the end of the set-up and on later calls. The closing button is only created here;
 * connecting it is left to the dialog.
 */
#include "lmssync/loginhelpform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_LoginHelp::setupUi(QDialog *dialog, const Texts &given)
{
    // This copies the pointers, not the characters, so the strings behind them must live as long
    // as the form can be retranslated.
    texts = given;
    dialog->resize(543, 396);
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_2->setWordWrap(true);
    lblBBImage = new QLabel(dialog);
    lblBBImage->setObjectName(QStringLiteral("lblBBImage"));
    lblBBImage->setAlignment(Qt::AlignCenter);
    // A path that cannot be loaded gives a null pixmap, and the label then shows no picture.
    lblBBImage->setPixmap(QPixmap(texts.picture));
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_3->setWordWrap(true);
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdClose = new QPushButton(dialog);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    layout->addWidget(label);
    layout->addWidget(label_2);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(lblBBImage);
    layout->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(label_3);
    layout->addStretch();
    layout->addWidget(line);
    auto *bottom = new QHBoxLayout;
    // The expanding spacer takes the row's free width and so pushes the button to the right edge.
    bottom->addItem(new QSpacerItem(texts.closeSpacerWidth, texts.closeSpacerHeight, QSizePolicy::Expanding,
                                    QSizePolicy::Minimum));
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    retranslateUi(dialog);
}

void Ui_LoginHelp::retranslateUi(QDialog *dialog)
{
    // Looks the texts up under the caller's context, so each dialog keeps its own translations of
    // the shared form.
    const auto tr = [this](const char *text) { return QCoreApplication::translate(texts.context, text); };
    dialog->setWindowTitle(tr("Learning Management System"));
    label->setText(
        tr("<html><head/><body><p><span style=\" font-size:16pt; color:#004080;\">How to find your "
           "Single Sign-On security key</span></p></body></html>"));
    label_2->setText(tr(texts.instructions));
    label_3->setText(tr(texts.closing));
    cmdClose->setText(tr("OK"));
}
