#include "demographics/spp/sppprogresswindow.h"

#include "core/logs.h"
#include "demographics/dbconnection.h"
#include "demographics/spp/sppprogress.h"
#include "polling/controller/controller.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

SppProgressWindow::SppProgressWindow(SppProgress *progress, Controller *controller, QWidget *parent)
    : QDialog(parent), model(progress), controller(controller)
{
    setObjectName(QStringLiteral("SppProgress"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    resize(360, 120);
    retranslate();
    // Escape and the title bar's close button both end in rejected().
    connect(this, &QDialog::rejected, this, &SppProgressWindow::windowClosed);
}

ISppProgress *SppProgressWindow::progress()
{
    return model;
}

void SppProgressWindow::resetProgress()
{
    if (!model)
        return;
    model->resetAverageCompletion();
    QMap<int, QStringList> key;
    const QString path = controller ? controller->getAnswerKeyPath() : QString();
    if (!path.isEmpty()) {
        dbConnection::KeyMap rows;
        bool opened = false;
        dbConnection::loadAnswerKey(path, true, &rows, &opened);
        if (!opened)
            BXWARNING << "SppProgress: the answer key could not be read";
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
            key.insert(it.key(), it.value().first);
    }
    model->setAnswerKey(key);
    BXDEBUG << "SppProgress: answer key of" << key.size() << "questions";
    retranslate();
}

void SppProgressWindow::displayProgressWindow()
{
    retranslate();
    show();
    raise();
}

void SppProgressWindow::closeEvent(QCloseEvent *event)
{
    // rejected() follows and reports the closing.
    event->ignore();
    reject();
}

void SppProgressWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SppProgressWindow::retranslate()
{
    setWindowTitle(tr("Self-Paced Polling"));
    const int questions = controller ? controller->getSppQuestionCount() : 0;
    QString text = tr("Questions: %1").arg(questions);
    const QString average = model ? model->getAverageCompletion() : QString();
    if (!average.isEmpty())
        text += QLatin1Char('\n') + tr("Average completion: %1").arg(average);
    summary->setText(text);
}
