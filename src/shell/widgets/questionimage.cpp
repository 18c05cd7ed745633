/*
 * Shows a picture file in a dialog and stretches it to whatever size the dialog has. The
 * constructor builds the form, loads the picture and then takes the opening size from a screen:
 * the parent's, else the dialog's own, else the primary one. With no screen at all, the form's 420
 * by 423 remains.
 */
#include "shell/widgets/questionimage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

void Ui_QuestionImage::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("QuestionImage"));
    dialog->resize(420, 423);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    imageLabel = new QLabel(dialog);
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    // With the size hint ignored, a large picture cannot force the dialog to grow. Scaled contents
    // then fill the label without keeping the proportions.
    imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageLabel->setMinimumSize(0, 0);
    imageLabel->setMaximumSize(16777215, 16777215);
    imageLabel->setScaledContents(true);
    imageLabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(imageLabel);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setMaximumHeight(32);
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
}

void Ui_QuestionImage::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("QuestionImage", "View Chart"));
    // Setting a label's text clears its pixmap, so this has to run before the picture is set.
    imageLabel->setText(QString());
}

QuestionImage::QuestionImage(const QString &path, QWidget *parent) : QDialog(parent), ui(new Ui_QuestionImage)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint);
    ui->setupUi(this);
    // A missing or unreadable file gives an empty picture.
    ui->imageLabel->setPixmap(QPixmap(path));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QWidget::close);
    // The Close button has the reject role, so its click arrives here.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // The screen that shows the parent (or would show this dialog).
    QScreen *shownOn = parent ? parent->screen() : screen();
    if (!shownOn)
        shownOn = QGuiApplication::primaryScreen();
    if (shownOn)
        resize(sizeForScreen(shownOn->size()));
}

QuestionImage::~QuestionImage()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

QSize QuestionImage::sizeForScreen(const QSize &screen)
{
    const auto round = [](double v) { return int(std::lround(v)); };
    // Rounding comes before the tripling, so results are multiples of three: 1366 by 768 gives 342
    // by 192, then 1026 by 576.
    const QSize quarter(round(screen.width() * 0.25), round(screen.height() * 0.25));
    return QSize(round(quarter.width() * 3.0), round(quarter.height() * 3.0));
}
