/*
 * Shows one centred line of text in a box of two fixed sizes. The text is kept in a field beside
 * the label; setStatusText changes both and then signals, even when the text is the same.
 */
#include "polling/toolbar/statuswidget.h"

#include <QLabel>
#include <QLocale>

StatusWidget::StatusWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("StatusWidget"));
    setWindowTitle(tr("Form"));
    resize(174, 48);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(0, 0);
    setMaximumSize(174, 48);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setGeometry(0, 0, 174, 48);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(false);
    statusLabel->setAccessibleName(tr("Status"));
    statusLabel->setAccessibleDescription(tr("Status of the application and base"));
    statusLabel->setText(tr("Base not connected"));
    QMetaObject::connectSlotsByName(this);

    // Goes through the setter so that the stored text and the label agree from the start; the
    // label's text from above is replaced at once.
    setStatusText(tr("Initializing"));
}

void StatusWidget::setStatusText(QString text)
{
    m_statusText = text;
    statusLabel->setText(text);
    emit statusTextChanged();
}

// There is no layout, so the label has to be resized along with the widget to keep the text
// centred.
void StatusWidget::normalSize()
{
    setFixedSize(174, 48);
    statusLabel->setFixedSize(174, 48);
}

void StatusWidget::smallSize()
{
    setFixedSize(130, 36);
    statusLabel->setFixedSize(130, 36);
}
