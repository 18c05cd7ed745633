#include "shell/startwindow/splash.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "shell/startwindow/aboutapp.h"

#include <QGridLayout>
#include <QLabel>

Splash::Splash(BallotixVariables *variables, const QPixmap &pixmap, char layoutLetter, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags), variables(variables), grid(new QGridLayout), layoutMapping(layoutLetter)
{
    for (int i = 0; i < 4; ++i) {
        labels[i] = new QLabel(this);
        labels[i]->setTextFormat(Qt::RichText);
        connect(labels[i], &QLabel::linkActivated, this, &Splash::handleLabelLinkActivated);
    }
    setLayout(grid);
    placeLabels();
}

Splash::~Splash() = default;

void Splash::placeLabels()
{
    const Qt::Alignment topLeft = Qt::AlignTop | Qt::AlignLeft;
    const Qt::Alignment topRight = Qt::AlignTop | Qt::AlignRight;
    const Qt::Alignment bottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    const Qt::Alignment bottomRight = Qt::AlignBottom | Qt::AlignRight;
    switch (layoutMapping) {
    case 'I':
        grid->addWidget(labels[0], 0, 0, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
        grid->addWidget(labels[1], 1, 0, 1, 3, Qt::AlignCenter);
        grid->addWidget(labels[2], 2, 0, 1, 3, Qt::AlignBottom | Qt::AlignHCenter);
        // This layout has no cell for the fourth label; the explicit hide keeps it from appearing
        // at the corner when the splash is shown.
        labels[3]->hide();
        return;
    case 'L':
        grid->addWidget(labels[0], 0, 0, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
        grid->addWidget(labels[1], 1, 0, 1, 3, Qt::AlignCenter);
        grid->addWidget(labels[2], 2, 0, bottomLeft);
        grid->addWidget(labels[3], 2, 2, bottomRight);
        return;
    case 'T':
        grid->addWidget(labels[0], 0, 0, topLeft);
        grid->addWidget(labels[1], 0, 2, topRight);
        grid->addWidget(labels[2], 1, 0, 1, 3, Qt::AlignCenter);
        grid->addWidget(labels[3], 2, 0, 1, 3, Qt::AlignBottom | Qt::AlignHCenter);
        return;
    case 'X':
        break;
    default:
        // The letter is rewritten as well, so layoutLetter() reports the layout in use: 'Q' comes
        // back as 'X'.
        BXDEBUG << "Unexpected layout mapping:" << layoutMapping << "- forcing to X";
        layoutMapping = 'X';
        break;
    }
    grid->addWidget(labels[0], 0, 0, topLeft);
    grid->addWidget(labels[1], 0, 2, topRight);
    grid->addWidget(labels[2], 2, 0, bottomLeft);
    grid->addWidget(labels[3], 2, 2, bottomLeft);
}

void Splash::displaySplash()
{
    // The splash must have been built with variables set, as they are read here without a test.
    const QString versionStr =
        QStringLiteral("<span style=%1>Version %2</span>")
            .arg(QStringLiteral("'color: #616366; font-size: 13px; font-face: OpenSans;'"),
                 variables->versionFull);
    const QString copyrightStr = QStringLiteral("<span style='color: #616366; font-size: 11px;'>%1</span>")
                                     .arg(AboutApp::copyrightText(variables));
    BXDEBUG << QStringLiteral("verisonStr=%1").arg(versionStr);
    BXDEBUG << QStringLiteral("copyrightStr=%1").arg(copyrightStr);
    // Label 1 sits top right in the start-up layout, free for the version.
    showMessage(1, versionStr, Qt::AlignRight, Qt::black);
    showMessage(3, copyrightStr, Qt::AlignHCenter, Qt::black);
    show();
}

QString Splash::labelText(int slot) const
{
    return slot >= 0 && slot < 4 ? labels[slot]->text() : QString();
}

void Splash::showMessage(const QString &message, int alignment, const QColor &color)
{
    // Qt paints this text on the picture itself; the labels are not touched.
    QSplashScreen::showMessage(message, alignment, color);
}

void Splash::showMessage(int slot, const QString &message, int alignment, const QColor &color)
{
    // Look and place come from the HTML in the message and from the grid, so both arguments go
    // unused.
    Q_UNUSED(alignment)
    Q_UNUSED(color)
    if (slot < 0 || slot > 3)
        return;
    BXDEBUG << QStringLiteral("slot=%1, msgText=%2").arg(slot).arg(message);
    labels[slot]->setText(message);
}

// Not virtual in Qt: a call through a QSplashScreen pointer, or qualified with that class, skips
// this debug line.
void Splash::finish(QWidget *wParent)
{
    BXDEBUG << "Splash screen killed (once parent window is visible)";
    QSplashScreen::finish(wParent);
}

void Splash::handleLabelLinkActivated(const QString &link)
{
    emit on_lableLinkActivated(link);
}
