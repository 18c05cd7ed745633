/*
 * Shows one question as read-only text in a small window that stays on top. A caller goes through
 * showQuestion(), which stores the question, builds its text, fits the window while it is still
 * hidden and then shows it. The first show also applies the native style that keeps the window
 * from taking activation. Hiding keeps both the window and the question for the next call.
 */
#include "shell/widgets/pollingquestionviewer.h"

#include "core/windowplacement.h"
#include "platform/window_nofocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QSize formSize(733, 499);
const int captionCount = 5;

} // namespace

void Ui_PollingQuestionViewer::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("PollingQuestionViewer"));
    dialog->resize(formSize);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    plainTextEdit = new QPlainTextEdit(dialog);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    QFont bold = plainTextEdit->font();
    bold.setBold(true);
    bold.setWeight(75);
    plainTextEdit->setFont(bold);
    plainTextEdit->setReadOnly(true);
    verticalLayout->addWidget(plainTextEdit);
    retranslateUi(dialog);
}

void Ui_PollingQuestionViewer::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("PollingQuestionViewer", "Dialog"));
}

PollingQuestionViewer::PollingQuestionViewer(QWidget *parent) : QDialog(parent)
{
    // The window flags before the children: changing them later re-parents
    // the window, which restyles every child.
    setWindowFlags((windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)) |
                   Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("PollingQuestionViewer"));
    resize(formSize);
    const QScreen *shownOn = screen();
    // The left edge of the whole virtual desktop, which is negative when a monitor sits left of
    // the primary one.
    const int left = shownOn ? shownOn->virtualGeometry().left() : 0;
    move(left + 200, 160);
    // Fixed at 673 by 419 before setupUi(), whose own resize to 733 by 499 is then held to these
    // bounds.
    setFixedSize(formSize.width() - 60, formSize.height() - 80);

    ui.setupUi(this);
    QFont large = ui.plainTextEdit->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    ui.plainTextEdit->setFont(large);
    // Narrows the tab stop by a quarter, for example from 80 to 60.
    const int tab = int(ui.plainTextEdit->tabStopDistance());
    ui.plainTextEdit->setTabStopDistance(tab - tab / 4);
    // The form's own title is a placeholder.
    setWindowTitle(tr("Question Viewer"));
}

QString PollingQuestionViewer::questionText(const DemographicsQuestion &question)
{
    QString text = question.description + QStringLiteral("\n\n");
    // Letters follow a caption's position, not the number of lines written: with only captions 0
    // and 2 filled, the lines start with "A)" and "C)".
    for (int i = 0; i < captionCount; ++i) {
        const QString caption = question.caption(i);
        if (caption.isEmpty())
            continue;
        text += QChar(QLatin1Char('A').unicode() + i) + QStringLiteral(")\t") + caption + QLatin1Char('\n');
    }
    return text;
}

void PollingQuestionViewer::setQuestion(const DemographicsQuestion &question)
{
    m_question = question;
    // Pads the kept copy to five captions so that each position exists; a longer list is not cut.
    while (m_question.captions.size() < captionCount)
        m_question.captions << QString();
    // Plain text: the question comes from the course's store.
    ui.plainTextEdit->setPlainText(questionText(question));
}

void PollingQuestionViewer::showQuestion(const DemographicsQuestion &question)
{
    setQuestion(question);
    // Its own place over the presentation, but never past the screen's edge.
    if (!isVisible())
        WindowPlacement::fit(this);
    show();
}

void PollingQuestionViewer::hideViewer()
{
    hide();
}

bool PollingQuestionViewer::isViewerVisible()
{
    return isVisible();
}

void PollingQuestionViewer::showEvent(QShowEvent *event)
{
    // The style is applied once, on the first show made by the program. Spontaneous events come
    // from the window system, as when a minimized window is restored, and are left out.
    if (!m_windowStyleSet && !event->spontaneous()) {
        PlatformWindow::makeOnTopNoActivate(this);
        m_windowStyleSet = true;
    }
    QDialog::showEvent(event);
}

void PollingQuestionViewer::changeEvent(QEvent *event)
{
    // Sets the real title directly, since retranslateUi() would bring back the form's placeholder.
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Question Viewer"));
    QDialog::changeEvent(event);
}
