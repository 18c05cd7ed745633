/*
 * Lays the form's widgets out in a dialog the caller supplies and returns pointers to those the
 * caller goes on to fill. The dialog is the widgets' parent and deletes them, so the returned
 * struct owns nothing and its pointers must not be used after the dialog is gone.
 */
#include "gradebook/progressform.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressForm ProgressForm::build(QDialog *dialog, const char *dialogName, const char *headingName,
                                 const char *detailName)
{
    ProgressForm form;
    dialog->setObjectName(QLatin1String(dialogName));
    dialog->resize(720, 215);
    auto *layout = new QVBoxLayout(dialog);
    layout->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Fixed));
    form.heading = new QLabel(dialog);
    form.heading->setObjectName(QLatin1String(headingName));
    layout->addWidget(form.heading);
    form.bar = new QProgressBar(dialog);
    form.bar->setObjectName(QStringLiteral("progressBar"));
    layout->addWidget(form.bar);
    form.detail = new QLabel(dialog);
    form.detail->setObjectName(QLatin1String(detailName));
    form.detail->setAlignment(Qt::AlignCenter);
    layout->addWidget(form.detail);
    layout->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // Made without a parent: addLayout below hands it over to the dialog's layout.
    auto *row = new QHBoxLayout;
    form.buttonBox = new QDialogButtonBox(dialog);
    form.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    form.buttonBox->setOrientation(Qt::Horizontal);
    form.buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    row->addWidget(form.buttonBox);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addLayout(row);
    layout->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // Cancel carries the reject role, so with this one button it is the rejected signal that
    // closes the dialog.
    QObject::connect(form.buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(form.buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return form;
}
