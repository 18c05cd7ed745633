/*
 * Builds the dialog in code, keeps the input fields in step with two groups of radio buttons, and
 * turns the input into the results the caller reads. A click on Start Polling first runs
 * validateSettings(); a failed check shows its message and leaves the dialog open with the input
 * kept. When the checks pass, startPollingClicked() works out the duration and the number of
 * questions, sets startConfirmed and accepts. It relies on secondsToStop and answerKeyFile, which
 * validateSettings() has just stored, so the check must come first.
 */
#include "demographics/spp/sppsettings.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "demographics/dbconnection.h"
#include "demographics/spp/minutevalidator.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

const char boldTitle[] = "QGroupBox { font-weight: bold; } ";

// Blank or non-numeric text gives 0, since toInt() returns 0 when it fails. Blank hours with "30"
// minutes therefore count as 0 and 30, and "08" reads as 8.
int decimal(const QString &text)
{
    return text.trimmed().toInt(nullptr, 10);
}

} // namespace

// An empty Clock would throw when called, so the system time takes its place. The settings pointer
// is kept but not owned: it must outlive the dialog, because browsing and resolving the key path
// still use it. The widgets have the dialog or one of its boxes as parent and are freed with it.
SppSettings::SppSettings(BallotixSettings *settings, QWidget *parent, Clock clock)
    : QDialog(parent), settings(settings),
      clock(clock ? std::move(clock) : Clock([] { return QTime::currentTime(); }))
{
    setObjectName(QStringLiteral("SppSettings"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);

    pollingSettingsBox = new QGroupBox(this);
    pollingSettingsBox->setObjectName(QStringLiteral("pollingSettingsBox"));
    pollingSettingsBox->setStyleSheet(QLatin1String(boldTitle));
    auto *pollingGrid = new QGridLayout(pollingSettingsBox);
    buttonGroup_2 = new QButtonGroup(this);
    buttonGroup_2->setObjectName(QStringLiteral("buttonGroup_2"));
    openPollingForRadio = new QRadioButton(pollingSettingsBox);
    openPollingForRadio->setObjectName(QStringLiteral("openPollingForRadio"));
    hoursLineEdit = new QLineEdit(pollingSettingsBox);
    hoursLineEdit->setObjectName(QStringLiteral("hoursLineEdit"));
    // One digit at most, so the longest entry is 9 hours. The field can still be blank, which
    // validateSettings() deals with.
    hoursLineEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,1}")), hoursLineEdit));
    hoursLineEdit->setFixedWidth(40);
    hoursLabel = new QLabel(pollingSettingsBox);
    hoursLabel->setObjectName(QStringLiteral("hours"));
    minutesLineEdit = new QLineEdit(pollingSettingsBox);
    minutesLineEdit->setObjectName(QStringLiteral("minutesLineEdit"));
    minutesLineEdit->setValidator(new MinuteValidator(minutesLineEdit));
    minutesLineEdit->setFixedWidth(40);
    minutesLabel = new QLabel(pollingSettingsBox);
    minutesLabel->setObjectName(QStringLiteral("minutes"));
    auto *forRow = new QHBoxLayout;
    forRow->addWidget(hoursLineEdit);
    forRow->addWidget(hoursLabel);
    forRow->addWidget(minutesLineEdit);
    forRow->addWidget(minutesLabel);
    forRow->addStretch();
    stopPollingAtRadio = new QRadioButton(pollingSettingsBox);
    stopPollingAtRadio->setObjectName(QStringLiteral("stopPollingAtRadio"));
    timeEdit = new QTimeEdit(pollingSettingsBox);
    timeEdit->setObjectName(QStringLiteral("timeEdit"));
    // The member is named through this-> because the parameter of the same name hides it and has
    // been moved from. The minimum is fixed once, when the dialog is built: opened at 10:00, it
    // allows 10:01 at the earliest. A dialog left open can outlast that minimum, so
    // validateSettings() reads the clock again.
    timeEdit->setMinimumTime(this->clock().addSecs(60));
    auto *atRow = new QHBoxLayout;
    atRow->addWidget(timeEdit);
    atRow->addStretch();
    noTimeLimitRadio = new QRadioButton(pollingSettingsBox);
    noTimeLimitRadio->setObjectName(QStringLiteral("noTimeLimitRadio"));
    for (QRadioButton *radio : {openPollingForRadio, stopPollingAtRadio, noTimeLimitRadio})
        buttonGroup_2->addButton(radio);
    pollingGrid->addWidget(openPollingForRadio, 0, 0);
    pollingGrid->addLayout(forRow, 0, 1);
    pollingGrid->addWidget(stopPollingAtRadio, 1, 0);
    pollingGrid->addLayout(atRow, 1, 1);
    pollingGrid->addWidget(noTimeLimitRadio, 2, 0);
    pollingGrid->setColumnStretch(1, 1);
    layout->addWidget(pollingSettingsBox);

    answerKeyBox = new QGroupBox(this);
    answerKeyBox->setObjectName(QStringLiteral("answerKeyBox"));
    answerKeyBox->setStyleSheet(QLatin1String(boldTitle));
    auto *keyGrid = new QGridLayout(answerKeyBox);
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    noAnswerKeyRadio = new QRadioButton(answerKeyBox);
    noAnswerKeyRadio->setObjectName(QStringLiteral("noAnswerKeyRadio"));
    qNumLabel = new QLabel(answerKeyBox);
    qNumLabel->setObjectName(QStringLiteral("qNumLabel"));
    qNumLineEdit = new QLineEdit(answerKeyBox);
    qNumLineEdit->setObjectName(QStringLiteral("qNumLineEdit"));
    qNumLineEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,2}")), qNumLineEdit));
    qNumLineEdit->setFixedWidth(40);
    qNumNote = new QLabel(answerKeyBox);
    qNumNote->setObjectName(QStringLiteral("qNumNote"));
    // Disabling a label only greys its text, and none of the slots enables it again.
    qNumNote->setEnabled(false);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(qNumLabel);
    numberRow->addWidget(qNumLineEdit);
    numberRow->addStretch();
    answerKeyRadio = new QRadioButton(answerKeyBox);
    answerKeyRadio->setObjectName(QStringLiteral("answerKeyRadio"));
    answerKeyFilenameLineEdit = new QLineEdit(answerKeyBox);
    answerKeyFilenameLineEdit->setObjectName(QStringLiteral("answerKeyFilenameLineEdit"));
    browseButton = new QPushButton(answerKeyBox);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // Push buttons in a dialog are auto-default, so Enter in a text field could otherwise press
    // Browse.
    browseButton->setAutoDefault(false);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(answerKeyFilenameLineEdit);
    fileRow->addWidget(browseButton);
    buttonGroup->addButton(noAnswerKeyRadio);
    buttonGroup->addButton(answerKeyRadio);
    keyGrid->addWidget(noAnswerKeyRadio, 0, 0, 1, 2);
    keyGrid->addLayout(numberRow, 1, 1);
    keyGrid->addWidget(qNumNote, 2, 1);
    keyGrid->addWidget(answerKeyRadio, 3, 0, 1, 2);
    keyGrid->addLayout(fileRow, 4, 1);
    // The radio buttons span both columns while their fields sit in column 1, so this empty
    // 20-pixel column indents the fields under their choice.
    keyGrid->setColumnMinimumWidth(0, 20);
    keyGrid->setColumnStretch(1, 1);
    layout->addWidget(answerKeyBox);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);

    // setChecked() does not emit clicked(), the signal the slots are connected to. The two slots
    // are therefore called by hand, so that the enabled fields match the checked buttons from the
    // start.
    noTimeLimitRadio->setChecked(true);
    answerKeyRadio->setChecked(true);
    noTimeLimitRadioClicked(true);
    answerKeyRadioClicked(true);
    retranslate();
    setFixedSize(554, 380);

    connect(openPollingForRadio, &QRadioButton::clicked, this, &SppSettings::openPollingForRadioClicked);
    connect(stopPollingAtRadio, &QRadioButton::clicked, this, &SppSettings::stopPollingAtRadioClicked);
    connect(noTimeLimitRadio, &QRadioButton::clicked, this, &SppSettings::noTimeLimitRadioClicked);
    connect(noAnswerKeyRadio, &QRadioButton::clicked, this, &SppSettings::noAnswerKeyRadioClicked);
    connect(answerKeyRadio, &QRadioButton::clicked, this, &SppSettings::answerKeyRadioClicked);
    connect(browseButton, &QPushButton::clicked, this, &SppSettings::browseButtonClicked);
    // Start Polling checks first; it accepts only when the checks pass.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &SppSettings::startPollingClicked);
    // The button box's own accepted() signal is left unconnected, so pressing the Ok button cannot
    // close the dialog past the checks. Cancel leaves startConfirmed false.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Sets the visible texts in one place, for the constructor and for a later change of language. It
// uses the widgets without null checks, so the constructor may call it only once they all exist.
void SppSettings::retranslate()
{
    setWindowTitle(tr("Self-Paced Polling Settings"));
    pollingSettingsBox->setTitle(tr("Polling Settings"));
    openPollingForRadio->setText(tr("Open polling for:"));
    hoursLabel->setText(tr("hours"));
    minutesLabel->setText(tr("minutes"));
    stopPollingAtRadio->setText(tr("Stop polling at:"));
    noTimeLimitRadio->setText(tr("No time limit"));
    answerKeyBox->setTitle(tr("Answer Key"));
    noAnswerKeyRadio->setText(tr("I do not have an answer key"));
    qNumLabel->setText(tr("Number of questions:"));
    qNumNote->setText(tr("The number of questions on the \"test\" you are distributing."));
    answerKeyRadio->setText(tr("I have an answer key"));
    browseButton->setText(tr("Browse..."));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Start Polling"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// Qt sends LanguageChange when a translator is installed or removed. The base class gets each
// event as well, so its own handling goes on.
void SppSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Like the other radio slots, this changes only which fields are enabled. Text in a disabled field
// stays and is there again when the user switches back; validateSettings() goes by the checked
// button, not by what a field holds. A call with false does nothing, as the button that becomes
// checked does the work.
void SppSettings::openPollingForRadioClicked(bool checked)
{
    if (!checked)
        return;
    hoursLineEdit->setEnabled(true);
    minutesLineEdit->setEnabled(true);
    timeEdit->setEnabled(false);
}

void SppSettings::stopPollingAtRadioClicked(bool checked)
{
    if (!checked)
        return;
    timeEdit->setEnabled(true);
    hoursLineEdit->setEnabled(false);
    minutesLineEdit->setEnabled(false);
}

// With no limit none of the time fields counts, so all three are disabled.
void SppSettings::noTimeLimitRadioClicked(bool checked)
{
    if (!checked)
        return;
    hoursLineEdit->setEnabled(false);
    minutesLineEdit->setEnabled(false);
    timeEdit->setEnabled(false);
}

// The question count is typed only when there is no key; with a key, startPollingClicked() counts
// the rows instead.
void SppSettings::noAnswerKeyRadioClicked(bool checked)
{
    if (!checked)
        return;
    qNumLineEdit->setEnabled(true);
    answerKeyFilenameLineEdit->setEnabled(false);
    browseButton->setEnabled(false);
}

void SppSettings::answerKeyRadioClicked(bool checked)
{
    if (!checked)
        return;
    answerKeyFilenameLineEdit->setEnabled(true);
    browseButton->setEnabled(true);
    qNumLineEdit->setEnabled(false);
}

// The file dialog starts in the course folder and gives back a full path. When it is cancelled it
// returns an empty string, which empties the field too.
void SppSettings::browseButtonClicked()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Select Answer Key"), settings->getCurrentCoursePath(), tr("Sqllite files (*.sqlite)"));
    answerKeyFilenameLineEdit->setText(file);
}

// A relative name is taken from the course folder, not from the working directory of the process:
// "key.sqlite" in course folder /courses/bio becomes /courses/bio/key.sqlite. An absolute name is
// returned as typed, apart from the trimmed spaces.
QString SppSettings::resolvedKeyPath() const
{
    const QString name = answerKeyFilenameLineEdit->text().trimmed();
    return QFileInfo(name).isRelative() ? QDir(settings->getCurrentCoursePath()).absoluteFilePath(name)
                                        : name;
}

// Codes -5 (no name) and -6 (not a usable file) share one text for the user but stay apart in the
// log. Zero or an unknown code gives an empty string.
QString SppSettings::errorMessage(int code)
{
    switch (code) {
    case -1:
        return tr("Please enter a value in Hours and/or Minutes field(s).");
    case -2:
        return tr("Please enter a numeric value greater than zero in Hours and/or Minutes field(s).");
    case -3:
        return tr("You must choose a stop time that is later than the current time.");
    case -4:
        return tr("Please enter a numeric value greater than zero in the Number of Questions field.");
    case -5:
    case -6:
        return tr("Please choose an answer key.");
    default:
        return QString();
    }
}

// Only the fields of the checked radio buttons are tested, time before answer key, and the first
// failure decides the code. With both a blank duration and a missing key, the user sees the
// message for the duration first.
int SppSettings::validateSettings()
{
    const QString hours = hoursLineEdit->text();
    const QString minutes = minutesLineEdit->text();
    // Read once, so the value checked here is the one startPollingClicked() uses. secsTo() stays
    // within one day and does not run past midnight: at 23:50 a stop time of 00:10 gives -85200
    // and is refused with -3.
    secondsToStop = clock().secsTo(timeEdit->time());

    if (openPollingForRadio->isChecked()) {
        // Both fields blank is -1, but one blank field counts as zero: blank hours with 5 minutes
        // pass, and "0" hours with blank minutes give -2.
        if (hours.isEmpty() && minutes.isEmpty())
            return -1;
        if (decimal(hours) == 0 && decimal(minutes) == 0)
            return -2;
    }
    if (stopPollingAtRadio->isChecked() && secondsToStop <= 0)
        return -3;
    // The field takes two digits at most, so 1 to 99 pass; a blank field counts as 0 and fails.
    if (noAnswerKeyRadio->isChecked() && decimal(qNumLineEdit->text()) < 1)
        return -4;
    if (answerKeyRadio->isChecked()) {
        const QString name = answerKeyFilenameLineEdit->text().trimmed();
        if (name.isEmpty())
            return -5;
        const QFileInfo file(resolvedKeyPath());
        // The ending is compared with case, so "KEY.SQLITE" is refused. isFile() is false for a
        // missing path and for a folder.
        if (!name.endsWith(QLatin1String(".sqlite")) || !file.isFile())
            return -6;
        answerKeyFile = file.absoluteFilePath();
    }
    return 0;
}

void SppSettings::startPollingClicked()
{
    const int code = validateSettings();
    if (code != 0) {
        BXDEBUG << "SppSettings: settings refused, code" << code;
        QMessageBox box(QMessageBox::Warning, tr("Self-Paced Polling"), errorMessage(code), QMessageBox::Ok,
                        this);
        // On macOS a sheet is shown attached to its parent window.
        box.setWindowFlags(Qt::Sheet);
        box.exec();
        return;
    }

    // Zero stands for no limit, so the other two branches must never yield it; the checks have
    // already refused a zero duration and a stop time that is not ahead. One hour and 30 minutes
    // give (1 * 60 + 30) * 60 = 5400 seconds.
    if (noTimeLimitRadio->isChecked())
        durationSeconds = 0;
    else if (openPollingForRadio->isChecked())
        durationSeconds = (decimal(hoursLineEdit->text()) * 60 + decimal(minutesLineEdit->text())) * 60;
    else
        durationSeconds = secondsToStop;

    if (noAnswerKeyRadio->isChecked()) {
        numOfQuestions = decimal(qNumLineEdit->text());
        // An earlier validateSettings() call may have stored a path while the key button was
        // checked.
        answerKeyFile.clear();
    } else {
        // Opening the key drops its rows without an answer; the rest count.
        const auto key = std::make_unique<dbConnection>(answerKeyFile, true);
        // Qt's SQL models read SQLite rows in batches, and rowCount() counts only the rows fetched
        // so far. Without this loop a long key would come out with too few questions.
        SqlTableModel *rows = key->model();
        while (rows->canFetchMore())
            rows->fetchMore();
        numOfQuestions = rows->rowCount();
        key->closeDatabase();
    }
    BXDEBUG << "SppSettings: start with" << numOfQuestions << "questions," << durationSeconds << "seconds";
    // Set before accept(), because whoever waits for the dialog to finish may read the results as
    // soon as it closes.
    startConfirmed = true;
    accept();
}
