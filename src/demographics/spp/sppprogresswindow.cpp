/*
 * Shows the progress model in a fixed-size window and passes each vote on to it. A vote signal
 * reaches updateGUI(), which fetches the remote's record from the current session, lets the model
 * file it and then copies the two average texts into the labels. Opening goes through
 * displayProgressWindow(), which either shows the window at once or puts up the student-data
 * warning, whose finished signal then shows the window. The model, controller, stack, settings and
 * toolbar are borrowed pointers, and most uses check them for null.
 */
#include "demographics/spp/sppprogresswindow.h"

#include "core/ballotixsettings.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/windowplacement.h"
#include "demographics/spp/sppprogress.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "polling/controller/controller.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "sessions/votesessionstack.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

SppProgressWindow::SppProgressWindow(SppProgress *progress, Controller *controller, VoteSessionStack *stack,
                                     VoteEventsQt *voteEvents, BallotixSettings *settings,
                                     IPollingToolbar *toolbar)
    : QDialog(nullptr), model(progress), controller(controller), stack(stack), settings(settings),
      toolbar(toolbar)
{
    setObjectName(QStringLiteral("SppProgress"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("table"));
    layout->addWidget(table);
    auto *averages = new QHBoxLayout;
    classAverageName = new QLabel(this);
    classAverageName->setObjectName(QStringLiteral("classAverageName"));
    classAverageValue = new QLabel(this);
    classAverageValue->setObjectName(QStringLiteral("classAverageValue"));
    classAverageValue->setMinimumWidth(20);
    averageCompleteName = new QLabel(this);
    averageCompleteName->setObjectName(QStringLiteral("averageCompleteName"));
    averageCompleteValue = new QLabel(this);
    averageCompleteValue->setObjectName(QStringLiteral("averageCompleteValue"));
    averageCompleteValue->setMinimumWidth(20);
    averages->addWidget(classAverageName);
    averages->addWidget(classAverageValue);
    averages->addSpacerItem(new QSpacerItem(138, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    averages->addWidget(averageCompleteName);
    averages->addWidget(averageCompleteValue);
    layout->addLayout(averages);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    setFixedSize(550, 476);
    initTable();

    // Over the toolbar, once shown (see showBox); the window's own otherwise.
    QWidget *boxParent = toolbar ? nullptr : this;
    warningBox = new QMessageBox(boxParent);
    warningBox->setIcon(QMessageBox::Warning);
    warningBox->setStandardButtons(QMessageBox::Ok);
    warningBox->setWindowModality(Qt::NonModal);
    // Created without a parent because setCheckBox() hands it over to the message box, which
    // deletes it along with itself.
    dontShowCheckBox = new QCheckBox;
    warningBox->setCheckBox(dontShowCheckBox);
    keyWarningBox = new QMessageBox(boxParent);
    keyWarningBox->setIcon(QMessageBox::Warning);
    keyWarningBox->setStandardButtons(QMessageBox::Ok);
    keyWarningBox->setWindowModality(Qt::NonModal);
    // Has to follow the creation of all labels, both boxes and the check box, since retranslate()
    // writes to them without null checks.
    retranslate();

    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (voteEvents)
        connect(voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, this,
                &SppProgressWindow::updateGUI);
    connect(warningBox, &QMessageBox::finished, this, &SppProgressWindow::msgBoxResponded);
    // Escape, Close and the title bar's close button all end in rejected().
    connect(this, &QDialog::accepted, this, &SppProgressWindow::closeButtonClicked);
    connect(this, &QDialog::rejected, this, &SppProgressWindow::closeButtonClicked);
}

SppProgressWindow::~SppProgressWindow()
{
    // The pointers are guarded: if the toolbar window was destroyed first and took the boxes with
    // it, they read null here and the delete does nothing.
    delete warningBox.data();
    delete keyWarningBox.data();
}

void SppProgressWindow::initTable()
{
    table->setModel(model ? model->table() : nullptr);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setSortingEnabled(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // The widths add up to 500 of the window's 550 pixels; the stretched last section takes up
    // what is left in the view.
    const int widths[] = {160, 220, 60, 60};
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
}

void SppProgressWindow::retranslate()
{
    setWindowTitle(tr("Self-Paced Polling Results"));
    classAverageName->setText(tr("Class Average:"));
    // The column titles live in the model rather than the view, so they are set there. A new run
    // only removes rows and leaves these titles in place.
    averageCompleteName->setText(tr("Average Complete:"));
    if (model)
        model->table()->setHorizontalHeaderLabels(
            {tr("Student ID"), tr("Student Name"), tr("Score"), tr("Complete")});
    warningBox->setWindowTitle(tr("Self-Paced Polling"));
    warningBox->setText(tr("You are about to display student data. Make sure that your screen is not "
                           "viewable by students before continuing."));
    dontShowCheckBox->setText(tr("Don't show this message again."));
    keyWarningBox->setWindowTitle(tr("Self-Paced Polling"));
}

ISppProgress *SppProgressWindow::progress()
{
    return model;
}

void SppProgressWindow::resetProgress()
{
    stopPromptOpen = false;
    if (!model)
        return;
    // Without a controller the key path is empty, which the model takes as a run without a key.
    // Without settings the course path is empty and the roster type falls back to LMSGeneral.
    const QString key = controller ? controller->getAnswerKeyPath() : QString();
    model->resetProgress(key, settings ? settings->getCurrentCoursePath() : QString(),
                         settings ? settings->getCms() : unsigned(LMSGeneral));
    classAverageValue->clear();
    // The model has just been reset, so this text is empty and the label stays blank until the
    // first answer.
    averageCompleteValue->setText(model->getAverageCompletion());
    if (model->isKeyUnreadable()) {
        // Without this the run would show every student at 0%.
        keyWarningBox->setText(tr("The answer key \"%1\" could not be read. Scores are shown as NA.")
                                   .arg(QFileInfo(key).fileName()));
        showBox(keyWarningBox);
    }
}

void SppProgressWindow::updateGUI(const QString &clickerID, bool isSppPolling, int qIndex)
{
    Q_UNUSED(isSppPolling)
    Q_UNUSED(qIndex)
    if (!model || !stack || !stack->currentSession)
        return;
    SppRecord record;
    stack->currentSession->getTotalAnswers()->getSppQuestionRecord(clickerID, record);
    // A refused record changes nothing in the model, so the labels keep their last texts.
    if (!model->updateRemote(clickerID, record))
        return;
    classAverageValue->setText(model->classAverageText());
    averageCompleteValue->setText(model->getAverageCompletion());
}

bool SppProgressWindow::isWarningEnabled()
{
    // Without settings there is no warning, and displayProgressWindow() then shows the window
    // directly.
    return settings && settings->getSelfPacedProgressAlertShow();
}

void SppProgressWindow::closeWarningBox()
{
    if (warningBox && warningBox->isVisible())
        warningBox->close();
}

void SppProgressWindow::displayProgressWindow()
{
    // While the stop prompt is open the window is not shown. If polling is still on,
    // windowClosed() is emitted instead, the same signal a real close sends, so listeners treat
    // the request as ended.
    if (stopPromptOpen) {
        if (controller && controller->getPolling())
            emit windowClosed();
        return;
    }
    if (!isWarningEnabled()) {
        show();
        raise();
        return;
    }
    // The same box is used for each warning, so a tick left from an earlier showing has to be
    // removed.
    dontShowCheckBox->setChecked(false);
    // The box is not modal, so this call returns at once and the window itself is opened later by
    // msgBoxResponded().
    showBox(warningBox);
}

void SppProgressWindow::showBox(QMessageBox *box)
{
    // The toolbar is built on a session's first need, after this window.
    if (toolbar && !box->parentWidget())
        box->setParent(toolbar->toolbarWindow(), box->windowFlags());
    // Clear of the toolbar, which stays on top of the box's buttons.
    if (toolbar)
        WindowPlacement::placeClearOf(box, toolbar->toolbarWindow());
    box->show();
}

void SppProgressWindow::msgBoxResponded()
{
    // The box has only an OK button, so its result is not looked at; just the check box matters. A
    // tick is saved to disk right away and makes isWarningEnabled() return false from then on.
    if (dontShowCheckBox->isChecked() && settings) {
        settings->setSelfPacedProgressAlertShow(false);
        settings->saveToDisk();
    }
    // Emitted before the window appears, so directly connected slots have finished by the time it
    // is shown and raised.
    emit on_closePriorToOpeningSppProgressWarning();
    show();
    raise();
}

void SppProgressWindow::closeButtonClicked()
{
    // Outside polling a close is silent. Hiding through hideWindow() does not come here either,
    // because hide() emits neither accepted() nor rejected().
    if (controller && controller->getPolling())
        emit windowClosed();
}

void SppProgressWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Both averages go blank on a language change and are filled again by the next vote that
        // the model accepts; the table rows are kept.
        classAverageValue->clear();
        averageCompleteValue->clear();
    }
    QDialog::changeEvent(event);
}
