#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

// The form of the picture dialog, built in code.
struct Ui_QuestionImage
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *imageLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// One picture (a question's screenshot) scaled to the dialog, which opens
// at three quarters of the size of the screen that shows its parent. The
// caller sets the title, runs it with exec() and deletes it.
class QuestionImage : public QDialog
{
    Q_OBJECT
public:
    QuestionImage(const QString &path, QWidget *parent = nullptr);
    ~QuestionImage() override;

    // Three times a quarter of the screen, each rounded half away from zero.
    static QSize sizeForScreen(const QSize &screen);

    Ui_QuestionImage &form() { return *ui; }

private:
    Ui_QuestionImage *ui;
};
