/*
 * Shows a blocking error box for a failed disk write, with the title as bold text inside the box;
 * it returns once the box is closed and leaves ending the program to the caller.
 */
#include "core/showdiskwritefailure.h"

#include "core/modalbox.h"

#include <QMessageBox>

void showDiskWriteFailure(QWidget *parent, const QString &title, const QString &message,
                          const QString &folderPath)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setText(QStringLiteral("<b>") + title + QStringLiteral("</b>"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside message is not
    // replaced by the folder.
    box.setInformativeText(
        QStringLiteral("<div><small>%1</small></div><div><small>Chances are that:<ul><li>you do not have "
                       "permission to write to the disk,</li><li>or the disk is full.</li></ul></small></div>"
                       "<div>Course folder: %2</div><br /><div><small>Please change your ballotix folder "
                       "location or check with your system administrator.<br />Ballotix must now "
                       "close.</small></div>")
            .arg(message, folderPath));
    box.setStandardButtons(QMessageBox::Ok);
    // In an unattended run ModalBox::exec() clicks this button to close the box.
    box.setDefaultButton(QMessageBox::Ok);
    ModalBox::exec(&box);
}
