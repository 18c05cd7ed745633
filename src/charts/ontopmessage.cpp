/*
 * Builds a small fixed-size warning dialog in code and refills it on demand. setupUi creates the
 * widgets once, and the constructor connects the buttons after it because the button box must
 * exist by then. showMessage replaces the icon, title and both texts on each call, so nothing of
 * an earlier message remains.
 */
#include "charts/ontopmessage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {

const QSize formSize(352, 222);

} // namespace

void Ui_OnTopMessage::setupUi(QDialog *dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("OnTopMessage"));
    dialog->resize(formSize);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Made without a parent: addLayout further down places it in the dialog's layout, which then
    // owns it.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    msgIcon = new QLabel(dialog);
    msgIcon->setObjectName(QStringLiteral("msgIcon"));
    msgIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    horizontalLayout->addWidget(msgIcon);
    textLayout = new QVBoxLayout();
    textLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    msgHeading = new QLabel(dialog);
    msgHeading->setObjectName(QStringLiteral("msgHeading"));
    QFont bold = msgHeading->font();
    bold.setBold(true);
    bold.setWeight(75);
    msgHeading->setFont(bold);
    msgHeading->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // The texts come from the settings and the question store: never markup.
    msgHeading->setTextFormat(Qt::PlainText);
    textLayout->addWidget(msgHeading);
    msgContent = new QLabel(dialog);
    msgContent->setObjectName(QStringLiteral("msgContent"));
    msgContent->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    msgContent->setWordWrap(true);
    msgContent->setTextFormat(Qt::PlainText);
    textLayout->addWidget(msgContent);
    // The spacer takes the spare height, which keeps the heading and text together at the top.
    textLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(textLayout);
    verticalLayout->addLayout(horizontalLayout);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
}

void Ui_OnTopMessage::retranslateUi(QDialog *dialog)
{
    // Only a placeholder title: showMessage sets the real one, and calling this afterwards would
    // overwrite it.
    dialog->setWindowTitle(QCoreApplication::translate("OnTopMessage", "Dialog"));
}

OnTopMessage::OnTopMessage(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Changing window flags hides a visible widget, so this is done here, before the first show.
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint |
                   Qt::WindowStaysOnTopHint);
    // The final size is 352 - 60 = 292 by 222 - 40 = 182 and replaces the one set in setupUi. Long
    // text wraps but cannot enlarge the window.
    setFixedSize(formSize.width() - 60, formSize.height() - 40);
}

void OnTopMessage::showMessage(const QString &title, const QString &heading, const QString &text)
{
    // The style and icon size a message box of this platform would use.
    auto box = std::make_unique<QMessageBox>();
    // The box is never shown. It only lends its style and serves as the widget the style is asked
    // about.
    QStyle *style = box->style();
    const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    const QIcon icon = style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, box.get());
    QPixmap pixmap;
    if (!icon.isNull()) {
        // Pixmap sizes are in device pixels. With an icon size of 32 and a ratio of 2, a pixmap of
        // 64 passes the check below, while one of 48 counts as 24 and is scaled up to 64.
        pixmap = icon.pixmap(iconSize, iconSize, QIcon::Normal, QIcon::On);
        // An icon theme may hold only smaller sizes.
        if (pixmap.size() / pixmap.devicePixelRatio() != QSize(iconSize, iconSize))
            pixmap = pixmap.scaled(QSize(iconSize, iconSize) * pixmap.devicePixelRatio(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
    }
    // A null pixmap clears the icon left by an earlier message.
    ui.msgIcon->setPixmap(pixmap);
    setWindowTitle(title);
    ui.msgHeading->setText(heading);
    ui.msgContent->setText(text);
}
