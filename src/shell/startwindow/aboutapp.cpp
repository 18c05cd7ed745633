#include "shell/startwindow/aboutapp.h"

#include "core/ballotixvariables.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSvgWidget>

AboutApp::AboutApp(BallotixVariables *variables, QWidget *parent)
    : QWidget(parent), variables(variables), topFrame(new QFrame(this)), ballotixText(new QLabel(this)),
      webSite(new QLabel(this)), copyright(new QLabel(this)),
      logo(new QSvgWidget(QStringLiteral(":/Styles/startScreen/ballotix_logo_about.svg"), this))
{
    setObjectName(QStringLiteral("AboutApp"));
    resize(380, 195);
    topFrame->setObjectName(QStringLiteral("topFrame"));
    topFrame->setGeometry(-10, -10, 391, 151);
    topFrame->setFrameShape(QFrame::StyledPanel);
    ballotixText->setObjectName(QStringLiteral("ballotixText"));
    ballotixText->setGeometry(100, 70, 141, 20);
    webSite->setObjectName(QStringLiteral("webSiteLabel"));
    webSite->setGeometry(100, 107, 171, 16);
    webSite->setOpenExternalLinks(true);
    webSite->setTextFormat(Qt::RichText);
    copyright->setObjectName(QStringLiteral("copyrightLabel"));
    copyright->setGeometry(20, 160, 351, 20);
    copyright->setAlignment(Qt::AlignCenter);
    // The whole line fits the box's width.
    QFont small = copyright->font();
    small.setPointSize(8);
    copyright->setFont(small);

    logo->move(40, 18);
    logo->raise();

    setWindowFlags(windowFlags() ^ Qt::WindowContextHelpButtonHint);
    topFrame->setStyleSheet(QStringLiteral("QFrame { border: none; background-color: #F7F7F7; }"));
    ballotixText->setStyleSheet(QStringLiteral("QLabel {color: #000000;}"));
    applyTexts();
    setFixedSize(size());
}

QString AboutApp::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

// Dereferences the pointer without a test, so variables must not be null.
QString AboutApp::copyrightText(const BallotixVariables *variables)
{
    // Passing both values to one arg() call fills the places in a single pass, so a percent sign
    // in the organization name is not taken for another placeholder.
    return tr("Copyright \u00a9 2012-%1 %2. All rights reserved.")
        .arg(variables->buildYear, variables->organizationName);
}

void AboutApp::applyTexts()
{
    setWindowTitle(tr("About %1").arg(variables->productName));
    ballotixText->setText(
        tr("%1 for %2\nVersion %3, Build %4")
            .arg(variables->productName, platformName(), variables->versionFull, variables->buildNumber));
    // The label was given a fixed width in the constructor, so it is resized to hold the actual
    // product name and version.
    ballotixText->adjustSize();
    webSite->setText(tr("<a href='%1'>%2</a>").arg(variables->webSiteUrl, variables->webSiteHost));
    webSite->adjustSize();
    copyright->setText(copyrightText(variables));
}

void AboutApp::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes the box; with a modifier held, the key goes to QWidget like any
    // other.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AboutApp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    QWidget::changeEvent(event);
}
