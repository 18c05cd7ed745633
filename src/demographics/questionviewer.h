#pragma once

#include "polling/idemographicssettings.h"

#include <QDialog>

class QDialogButtonBox;
class QPlainTextEdit;

// "Question Viewer": one demographic question read-only, its description
// and each offered answer with its letter.
class QuestionViewer : public QDialog
{
    Q_OBJECT
public:
    QuestionViewer(DemographicsQuestion question, QWidget *parent = nullptr);

    // The description, a blank line, then "A)\t" and the caption for each
    // caption that is not empty, keeping its own letter.
    static QString text(const DemographicsQuestion &question);
    QPlainTextEdit *view() const { return plainTextEdit; }

private:
    QPlainTextEdit *plainTextEdit;
    QDialogButtonBox *buttonBox;
};
