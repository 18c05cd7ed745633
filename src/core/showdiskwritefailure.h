#pragma once

#include <QString>

class QWidget;

// The modal "cannot write to disk" box: the title in bold, the message, the
// likely causes and the folder concerned, one OK button. Returns when closed.
void showDiskWriteFailure(QWidget *parent, const QString &title, const QString &message,
                          const QString &folderPath);
