/*
 * Lists remotes without an owner and students without a remote on two tabs, and exports either
 * list to a file. displayStudentsWindow() is the way in: it fills both lists from the source and
 * then runs the dialog. Each export button asks for a file name, builds its text and passes it to
 * writeExportFile(), which also reports failures. The student list and the students member are
 * filled together, so the CSV comes from the records and not from the displayed lines.
 */
#include "shell/widgets/unregisteredremotes.h"

#include "core/ballotixsettings.h"
#include "core/csvfields.h"
#include "core/logs.h"
#include "core/savefilewrite.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextCodec>
#include <QVBoxLayout>

namespace {

// The tab is made without a parent; the layouts give it the list and the button, and addTab()
// later hands it to the tab widget.
QWidget *listTab(const QString &name, QListWidget *list, QPushButton *button)
{
    auto *tab = new QWidget;
    tab->setObjectName(name);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(list);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    return tab;
}

} // namespace

UnregisteredRemotes::UnregisteredRemotes(BallotixSettings *settings, BallotixVariables *variables,
                                         IUnregisteredRemotesSource *source, QWidget *parent)
    : QDialog(parent), settings(settings), variables(variables), source(source),
      chooseFile([](QWidget *parent, const QString &caption, const QString &name, const QString &filter) {
          // Kept as a callable member, so getExportFileName() does not depend on QFileDialog
          // itself.
          return QFileDialog::getSaveFileName(parent, caption, name, filter);
      })
{
    setWindowTitle(tr("View and Export Unregistered Remote(s)/ Student(s)"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFixedSize(496, 579);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    clickerListWidget = new QListWidget;
    clickerListWidget->setObjectName(QStringLiteral("clickerListWidget"));
    clickerListWidget->setAlternatingRowColors(true);
    exportTxtButton = new QPushButton(tr("Export to TXT"));
    exportTxtButton->setObjectName(QStringLiteral("exportTxtButton"));
    studentListWidget = new QListWidget;
    studentListWidget->setObjectName(QStringLiteral("studentListWidget"));
    studentListWidget->setAlternatingRowColors(true);
    exportCsvButton = new QPushButton(tr("Export to CSV"));
    exportCsvButton->setObjectName(QStringLiteral("exportCsvButton"));
    tabWidget->addTab(listTab(QStringLiteral("clickers"), clickerListWidget, exportTxtButton),
                      tr("Unregistered Remotes"));
    tabWidget->addTab(listTab(QStringLiteral("students"), studentListWidget, exportCsvButton),
                      tr("Unregistered Students"));
    tabWidget->setCurrentIndex(0);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Still the Cancel button by role, so a click rejects the dialog although the label says
    // otherwise.
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Exit"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabWidget);
    layout->addWidget(buttonBox);

    connect(exportTxtButton, &QPushButton::clicked, this, &UnregisteredRemotes::on_exportToTextFile);
    connect(exportCsvButton, &QPushButton::clicked, this, &UnregisteredRemotes::on_exportToCsvFile);
    // Nothing can be exported until loadData() has found entries.
    exportTxtButton->setEnabled(false);
    exportCsvButton->setEnabled(false);
}

void UnregisteredRemotes::loadData()
{
    // Everything is emptied first, so opening the dialog again does not add the same entries
    // twice.
    clickerListWidget->clear();
    studentListWidget->clear();
    students.clear();
    clickerListWidget->addItems(source->getUnregisteredRemoteIDs());
    const QMap<QString, RosterStudent> roster = source->getRosterStudents();
    // Binding the returned map to a const reference keeps it alive until the end of the method.
    const QMap<QString, QStringList> &remotes = source->getStudentRemoteIDs();
    for (auto it = roster.cbegin(); it != roster.cend(); ++it) {
        // Only the key counts: a student whose entry holds an empty list of remotes is still taken
        // as registered.
        if (remotes.contains(it.key().trimmed()))
            continue;
        const RosterStudent &s = it.value();
        studentListWidget->addItem(s.lastName + QStringLiteral(", ") + s.firstName + QStringLiteral(", ") +
                                   s.studentId);
        // Added in the same pass as the visible line, so both stay in the same order.
        students << s;
    }
    exportCsvButton->setEnabled(studentListWidget->count() > 0);
    exportTxtButton->setEnabled(clickerListWidget->count() > 0);
}

// Loads before exec(), which blocks until the dialog is closed; the lists are not refreshed in
// between.
void UnregisteredRemotes::displayStudentsWindow()
{
    loadData();
    exec();
}

QString UnregisteredRemotes::getExportFileName(bool csv)
{
    const QString course = settings->getCurrentCoursePath();
    const QString name =
        csv ? chooseFile(this, tr("Save Export File"), course + QStringLiteral("/UnregisteredStudentList"),
                         tr("Comma Seperated Values (*.csv)"))
            : chooseFile(this, tr("Save Export File"), course + QStringLiteral("/UnregisteredRemoteList"),
                         tr("Text files (*.txt)"));
    // A cancelled file dialog gives an empty name, and a name of blanks becomes one here; callers
    // take both as a cancel.
    return name.trimmed();
}

void UnregisteredRemotes::on_exportToTextFile()
{
    if (clickerListWidget->count() == 0)
        return;
    const QString name = getExportFileName(false);
    if (name.isEmpty())
        return;
    QString text;
    for (int i = 0; i < clickerListWidget->count(); ++i) {
        const QString entry = clickerListWidget->item(i)->text();
        // While the text is still blank the entry replaces it, so blank entries at the start leave
        // no empty lines. Entries "", "A1", "B2" give "A1\r\nB2", with no line break at the end.
        if (text.trimmed().isEmpty())
            text = entry;
        else
            text += QStringLiteral("\r\n") + entry;
    }
    // If each entry was blank, no file is written even though a name was chosen.
    if (text.trimmed().isEmpty())
        return;
    writeExportFile(name, text, false);
}

QString UnregisteredRemotes::csvField(const QString &text)
{
    // The leading :: is needed because the member of the same name hides the free function.
    return ::csvField(text, CsvCell::Text, CsvQuoting::Always);
}

QString UnregisteredRemotes::csvText(const QList<RosterStudent> &students)
{
    // The heading is written as it stands; only the student fields pass through csvField(). Each
    // row brings its own line break in front, so the text does not end with one.
    QString text = QStringLiteral("Last Name, First Name, Student ID");
    for (const RosterStudent &s : students)
        text += QStringLiteral("\r\n") + csvField(s.lastName) + QLatin1Char(',') + csvField(s.firstName) +
                QLatin1Char(',') + csvField(s.studentId);
    return text;
}

void UnregisteredRemotes::on_exportToCsvFile()
{
    if (studentListWidget->count() == 0)
        return;
    const QString name = getExportFileName(true);
    if (name.isEmpty())
        return;
    // The byte order mark is asked for here but not for the plain text export.
    writeExportFile(name, csvText(students), true);
}

bool UnregisteredRemotes::writeExportFile(const QString &name, const QString &text, bool byteOrderMark)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(name);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // UTF-8 whatever the system's encoding; the BOM tells spreadsheets so.
        const QByteArray bytes = (byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
        written = writeAndCommit(file, bytes);
    }
    // Covers both a failed open and a failed write or commit. The user is told here, which is why
    // the export slots can ignore the result.
    if (!written) {
        BXWARNING << "export not written:" << file.errorString();
        QMessageBox::critical(this, tr("Save Export File"),
                              tr("The file %1 could not be written: %2").arg(name, file.errorString()));
    }
    return written;
}
