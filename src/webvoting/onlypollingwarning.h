#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;

// The notice that the polling session must be closed before the web-voting
// settings are edited.
class OnlyPollingWarning : public QDialog
{
    Q_OBJECT
public:
    explicit OnlyPollingWarning(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *text;
    QDialogButtonBox *buttonBox;
};
