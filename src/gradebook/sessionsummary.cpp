#include "gradebook/sessionsummary.h"

#include "core/logs.h"
#include "core/showdiskwritefailure.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

void Ui_SessionSummary::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("SessionSummary"));
    dialog->resize(653, 388);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(layout->contentsMargins().left(), 16, layout->contentsMargins().right(),
                               layout->contentsMargins().bottom());
    auto *grid = new QGridLayout;
    grid->setSpacing(20);

    QLabel **labels[] = {&label, &label_2, &label_3, &label_4, &label_5, &label_6, &label_7, &label_8};
    const char *labelNames[] = {"label",   "label_2", "label_3", "label_4",
                                "label_5", "label_6", "label_7", "label_8"};
    QLabel **values[] = {&courseTitle, nullptr,      &nmberOfStudents, &numberOfQuestions,
                         &sessionDate, &sessionTime, &classAverage,    &totalPointsAvail};
    const char *valueNames[] = {"courseTitle", "sessionName", "nmberOfStudents", "numberOfQuestions",
                                "sessionDate", "sessionTime", "classAverage",    "totalPointsAvail"};
    for (int row = 0; row < 8; ++row) {
        QLabel *caption = new QLabel(dialog);
        caption->setObjectName(QLatin1String(labelNames[row]));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *labels[row] = caption;
        grid->addWidget(caption, row, 0);
        if (row == 1) {
            sessionName = new QLineEdit(dialog);
            sessionName->setObjectName(QLatin1String(valueNames[row]));
            sessionName->setMaximumWidth(300);
            grid->addWidget(sessionName, row, 1);
        } else {
            QLabel *value = new QLabel(dialog);
            value->setObjectName(QLatin1String(valueNames[row]));
            *values[row] = value;
            grid->addWidget(value, row, 1);
        }
    }
    label->setMinimumWidth(240);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    deleteSession = new QPushButton(dialog);
    deleteSession->setObjectName(QStringLiteral("deleteSession"));
    deleteSession->setMinimumWidth(140);
    buttons->addWidget(deleteSession);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(false);
    buttons->addWidget(buttonBox);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_SessionSummary::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("SessionSummary", text); };
    dialog->setWindowTitle(tr("Session Summary"));
    label->setText(tr("Course Title:"));
    label_2->setText(tr("Session Name:"));
    label_3->setText(tr("Number of Students:"));
    label_4->setText(tr("Number of Questions:"));
    label_5->setText(tr("Session Date:"));
    label_6->setText(tr("Session Time:"));
    label_7->setText(tr("Class Average:"));
    label_8->setText(tr("Total Points Available:"));
    for (QLabel *value : {courseTitle, nmberOfStudents, numberOfQuestions, sessionDate, sessionTime,
                          classAverage, totalPointsAvail})
        value->setText(tr("TextLabel"));
    deleteSession->setText(tr("Delete Session"));
}

SessionSummary::SessionSummary(Controller *controller, const QString &courseTitle, BallotixSettings *settings,
                               clsLectures *lectures, int sessionIndex, bool sessionDeleted, QWidget *parent)
    : QDialog(parent), ui(new Ui_SessionSummary), controller(controller), courseTitle(courseTitle),
      settings(settings), lectures(lectures), sessionIndex(sessionIndex), sessionDeleted(sessionDeleted)
{
    ui->setupUi(this);
    doneButton = ui->buttonBox->button(QDialogButtonBox::Ok);

    ui->courseTitle->setText(courseTitle);
    if (clsSession *s = session()) {
        sessionNameText = s->getSessionName();
        ui->sessionName->setText(sessionNameText);
        ui->nmberOfStudents->setText(QString::number(s->getNumberOfStudents()));
        s->parseQuestionInfo();
        ui->numberOfQuestions->setText(QString::number(s->getQuestionCount()));
        ui->sessionDate->setText(clsSession::formatDate(s->getSessionDate(), QLocale::ShortFormat));
        ui->sessionTime->setText(s->getStartTime());
        // The possible points as the session was last scored; the average
        // rescores it.
        const double possible = s->getTotalPointsPossible();
        double performance = 0;
        double participation = 0;
        const double average = s->getAverageScores(&performance, &participation);
        const QLocale locale;
        ui->classAverage->setText(locale.toString(average, 'f', 2));
        ui->totalPointsAvail->setText(locale.toString(possible, 'f', 2));
    }

    doneButton->setText(tr("Done"));
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    connect(ui->deleteSession, &QPushButton::clicked, this, &SessionSummary::deleteButtonClicked);
}

SessionSummary::~SessionSummary()
{
    delete ui;
}

clsSession *SessionSummary::session() const
{
    if (!lectures || sessionIndex < 0 || sessionIndex >= lectures->sessions.size())
        return nullptr;
    return lectures->sessions.at(sessionIndex);
}

void SessionSummary::showWriteFailure(const QString &message)
{
    clsSession *s = session();
    showDiskWriteFailure(this, tr("Error writing to disk"), message,
                         s ? QFileInfo(s->filePath).absoluteFilePath() : QString());
}

bool SessionSummary::writeName()
{
    clsSession *s = session();
    const QString name = ui->sessionName->text();
    if (!s || !s->setSessionName(name)) {
        showWriteFailure(tr("Unable to save the session file."));
        return false;
    }
    sessionNameText = name;
    renamed = true;
    return true;
}

bool SessionSummary::renameSession()
{
    // Taken as typed: not trimmed, and an empty name is written too.
    if (ui->sessionName->text() == sessionNameText)
        return renamed;
    return writeName();
}

void SessionSummary::accept()
{
    // A name the file did not take keeps the dialog open with it.
    if (ui->sessionName->text() != sessionNameText && !writeName())
        return;
    QDialog::accept();
}

void SessionSummary::deleteButtonClicked()
{
    clsSession *s = session();
    if (!s)
        return;
    {
        QMessageBox box(this);
        box.setWindowTitle(tr("Delete Session"));
        box.setIcon(QMessageBox::Question);
        box.setText(tr("Are you sure you want to delete this session?"));
        QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // Return keeps the session: deleting takes a deliberate click.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() != remove)
            return;
    }

    const QUuid uuid = s->getSessionUuid();
    if (!uuid.isNull()) {
        ErrResp error;
        if (controller) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            controller->sendDeleteSession(uuid, error);
            QApplication::restoreOverrideCursor();
        }
        BXDEBUG << "errResp.errStr = " << error.errStr;
        if (error.bErr) {
            QMessageBox box(this);
            box.setWindowTitle(tr("Delete Session"));
            box.setIcon(QMessageBox::Warning);
            box.setText(tr("Could not connect to NIMB. Please ensure you have an internet connection and try "
                           "again. Your session will not be deleted."));
            box.addButton(tr("OK"), QMessageBox::RejectRole);
            box.exec();
            return;
        }
    }

    // A file that keeps its name would come back at the next load: the
    // session stays listed and the dialog open.
    if (!lectures->deleteSession(sessionIndex)) {
        showWriteFailure(tr("Unable to delete the session file."));
        return;
    }
    sessionDeleted = true;
    reject();
}
