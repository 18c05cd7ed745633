#include "core/modalbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

bool ModalBox::unattended()
{
    return qEnvironmentVariable("BALLOTIX_NONINTERACTIVE") == QLatin1String("1");
}

int ModalBox::exec(QMessageBox *box)
{
    if (unattended()) {
        std::fprintf(stderr, "ModalBox: %s\n%s\n", qUtf8Printable(box->text()),
                     qUtf8Printable(box->informativeText()));
        std::fflush(stderr);
        QTimer::singleShot(0, box, [box]() {
            QAbstractButton *button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().constFirst();
            if (button)
                button->click();
            else
                box->done(0);
        });
    }
    return box->exec();
}
