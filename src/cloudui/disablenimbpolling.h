#pragma once

#include <QDialog>

class Controller;
class QCloseEvent;
class QDialogButtonBox;
class QLabel;

// The confirmation dialog's form, built in code.
struct Ui_DisableNimbPolling
{
    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblError = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
};

// Confirms archiving or deleting the current course's cloud course (the
// CourseId setting) and sends the request. getButtonClicked is 1 only once
// the service took the request; then the opener unlinks the local course.
// A failure keeps the dialog open with an error line, and every other way
// out (Cancel, Escape, the title bar) gives 0, so the course stays linked
// to the cloud course the service still has.
class DisableNimbPolling : public QDialog
{
    Q_OBJECT
public:
    // deleteMode: delete the course; else archive it.
    DisableNimbPolling(Controller *controller, bool deleteMode, QWidget *parent = nullptr);
    ~DisableNimbPolling() override;

    int getButtonClicked();
    void showError(const QString &message);

public slots:
    void okButtonClicked();
    void cancelButtonClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_DisableNimbPolling *ui;
    Controller *m_controller;
    int m_buttonClicked = 0;
    bool m_deleteMode;
};
