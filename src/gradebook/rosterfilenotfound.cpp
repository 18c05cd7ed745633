/*
 * Shows a modal information box and returns once the user closes it. The texts are looked up in
 * the GradebookWindow translation context by name, since a free function has no tr() of its own.
 */
#include "gradebook/rosterfilenotfound.h"

#include <QCoreApplication>
#include <QMessageBox>

void showRosterFileNotFound(QWidget *parent)
{
    // The gradebook window's texts.
    auto tr = [](const char *text) { return QCoreApplication::translate("GradebookWindow", text); };
    QMessageBox box(QMessageBox::Information, tr("Roster File Not Found"), QString(), QMessageBox::Ok, parent,
                    Qt::WindowFlags(5));
    box.setInformativeText(
        tr("Your course roster will not appear in the gradebook until you sync it from your "
           "LMS or get the correct file in your course folder."));
    box.exec();
}
