/*
 * Lets the user pick an LMS roster file, checks it and copies it into the course folder under the
 * file name that belongs to the course's LMS type. Browsing runs the chooser and passes the choice
 * to verifySourceFile, which keeps the outcome in fileVerified; only a file that passes gets its
 * name into the path box. The import button goes by that flag and that box, then copies the file
 * remembered in rosterFile. A refused or failed import leaves the dialog open for another try.
 */
#include "gradebook/rosterimport/rosterimport.h"

#include "core/ballotixsettings.h"
#include "core/iroster.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/savefilewrite.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Returns an empty string when the user cancels or nothing is selected, which browseButtonClicked
// takes as no choice made.
QString defaultChooser(QWidget *parent, const QString &caption, const QString &filter)
{
    QFileDialog dialog(parent, caption);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setWindowFlags(Qt::Sheet);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

RosterImport::RosterImport(BallotixSettings *settings, QWidget *parent)
    : QDialog(parent), settings(settings), chooseFile(defaultChooser)
{
    setObjectName(QStringLiteral("RosterImport"));
    resize(410, 175);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 20);

    grpLocateFile = new QGroupBox(this);
    grpLocateFile->setObjectName(QStringLiteral("grpLocateFile"));
    QFont normal = grpLocateFile->font();
    normal.setBold(false);
    grpLocateFile->setFont(normal);
    grpLocateFile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The group box has no layout to derive a height from, as its children are placed by hand:
    // Browse ends at 36 + 32 = 68, which fits in 86.
    grpLocateFile->setMinimumHeight(86);
    txtPath = new QTextEdit(grpLocateFile);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setReadOnly(true);
    txtPath->setGeometry(10, 40, 261, 21);
    txtPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Browse fills it: it looks as read-only as it is.
    QPalette shown = txtPath->palette();
    shown.setBrush(QPalette::Base, shown.brush(QPalette::Window));
    txtPath->setPalette(shown);
    txtPath->setFocusPolicy(Qt::NoFocus);
    cmdBrowse = new QPushButton(grpLocateFile);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setGeometry(280, 36, 87, 32);
    cmdBrowse->setDefault(true);
    layout->addWidget(grpLocateFile);

    auto *row = new QHBoxLayout;
    row->addStretch();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(buttonBox);
    layout->addLayout(row);

    // Has to come after the widgets are made, since it sets their texts through the member
    // pointers.
    retranslateUi();
    setFixedSize(size());

    // The box's accepted and rejected signals stay unconnected; closing is left to the slots, so
    // the import button can show a message and keep the dialog open.
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &RosterImport::cancelButtonClicked);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &RosterImport::okButtonClicked);
    connect(cmdBrowse, &QPushButton::clicked, this, &RosterImport::browseButtonClicked);
}

RosterImport::~RosterImport() = default;

void RosterImport::retranslateUi()
{
    setWindowTitle(tr("Import LMS Roster"));
    grpLocateFile->setTitle(tr("Select a LMS Roster file to import"));
    cmdBrowse->setText(tr("Browse"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Import"));
}

void RosterImport::changeEvent(QEvent *event)
{
    // Sets the texts again when the language is switched while the dialog exists.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void RosterImport::displayWindow() {}

void RosterImport::cancelButtonClicked()
{
    // Hiding the dialog ends a running exec(), which then returns the result, so the result is set
    // first.
    setResult(QDialog::Rejected);
    hide();
}

void RosterImport::browseButtonClicked()
{
    const unsigned cms = settings->getCms();
    // A new parser for each browse, so the check follows the LMS type set at that moment.
    rosterParser = LMSManagement::makeRosterParser(cms);
    const QString filter = cms == LMSMoodle ? tr("Text Files (*.txt)") : tr("Comma Seperated Files (*.csv)");
    // Cleared before the chooser opens: after a cancelled browse fileVerified may still be true
    // from an earlier file, and the empty box is what stops okButtonClicked from importing it.
    txtPath->clear();
    const QString chosen = chooseFile(this, windowTitle(), filter);
    if (chosen.isEmpty())
        return;
    rosterFile = QFileInfo(chosen);
    if (verifySourceFile(rosterFile.absoluteFilePath().trimmed())) {
        txtPath->setPlainText(rosterFile.fileName().trimmed());
        QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
        // Takes the default over from Browse, so that Enter now imports the file.
        ok->setDefault(true);
        ok->setFocus();
    } else {
        showInformation(
            tr("Incorrect Roster File Format"),
            tr("The roster file format chosen does not match the LMS selected in settings. Please "
               "check your file and try again."));
    }
}

bool RosterImport::verifySourceFile(const QString &path)
{
    // Reset first, so that an early return cannot leave an earlier file's pass standing.
    fileVerified = false;
    QFile file(path);
    if (!file.exists()) {
        BXDEBUG << "roster file not present";
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        BXDEBUG << "error opening roster file";
        return false;
    }
    if (!rosterParser)
        rosterParser = LMSManagement::makeRosterParser(settings->getCms());
    // Cut as the roster reader cuts, so a file passes only when the reader
    // will find a student in it.
    const QStringList lines = LMSManagement::splitRosterLines(QString::fromUtf8(file.readAll()));
    for (const QString &line : lines) {
        // One line that parses into three or more parts passes the file. Shorter ones, such as a
        // line of two parts, are stepped over rather than failing it, and a file without a long
        // enough line fails.
        if (rosterParser->parseLine(line).size() >= 3) {
            fileVerified = true;
            break;
        }
    }
    BXDEBUG << "roster file checked:" << (fileVerified ? "passes" : "fails");
    return fileVerified;
}

void RosterImport::okButtonClicked()
{
    // Both tests are needed: the flag tells that the last file checked passed, the box that it is
    // still the current choice.
    if (!fileVerified || txtPath->toPlainText().trimmed().isEmpty()) {
        showInformation(tr("No file selected"), tr("Please select a valid roster file and try again."));
        return;
    }
    const QString source = rosterFile.absolutePath() + QLatin1Char('/') + rosterFile.fileName();
    const QString name = LMSManagement::getFileName(settings->getCms());
    const QString destination = settings->getCurrentCoursePath() + QLatin1Char('/') + name;
    BXDEBUG << "roster import from" << source << "to" << destination;
    // Choosing the course's own roster file skips the copy, which would only write the file over
    // itself, and counts as imported. For any other source the name is tested before the copy,
    // because with an empty name the destination would be the course folder followed by a slash,
    // not a file.
    if (destination.trimmed() != source.trimmed() && (name.isEmpty() || !copyToCourse(source, destination))) {
        showInformation(tr("Error"), tr("Error copying file."));
        return;
    }
    setResult(QDialog::Accepted);
    hide();
}

// Written beside the roster and renamed over it, so a failed copy keeps
// the old roster whole.
bool RosterImport::copyToCourse(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The whole source is in memory before the destination is opened, so a read error ends the
    // import with the roster untouched.
    const QByteArray bytes = in.readAll();
    // readAll() reports no failure through its return value; a read that broke off part way shows
    // only in error().
    if (in.error() != QFileDevice::NoError)
        return false;
    QSaveFile out(destination);
    // QSaveFile replaces the destination only on commit, and the && keeps writeAndCommit from
    // running on a file that did not open.
    return out.open(QIODevice::WriteOnly) && writeAndCommit(out, bytes);
}

void RosterImport::showInformation(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this, Qt::Sheet);
    // Blocks until the message is closed, so the slots return only after that.
    box.exec();
}
