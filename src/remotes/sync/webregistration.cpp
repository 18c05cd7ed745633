/*
 * Shows one downloaded registration beside the course roster and records which roster student the
 * instructor pairs it with. showUnmatchedRegistration fills both tables, preselects a row in each
 * and blocks in a modal loop until the dialog closes. While loadRoster fills the roster table it
 * also maps each row's display text to a student ID, and acceptButtonClicked looks the selected
 * text up in that map. Row text and map key must therefore both come from displayText. The outcome
 * stays in the public members for the owner to read.
 */
#include "remotes/sync/webregistration.h"

#include "core/ballotixsettings.h"
#include "core/lmsentry.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "remotes/sync/irosterstudentlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds an empty one-column, read-only table in which a single whole row can be selected. Sorting
// is on from the start, so code that fills the table has to switch it off first.
QTableWidget *makeTable(const QString &name, const QString &header, QWidget *parent)
{
    auto *table = new QTableWidget(0, 1, parent);
    table->setObjectName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setDefaultSectionSize(110);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setHorizontalHeaderLabels({header});
    return table;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

WebRegistration::WebRegistration(BallotixSettings *settings, IRosterStudentList *roster, QWidget *parent)
    : QDialog(parent), settings(settings), rosterList(roster)
{
    setWindowTitle(tr("Synchronize Web Registrations"));
    setFixedSize(685, 357);

    text = new QLabel(this);
    text->setObjectName(QStringLiteral("text"));
    QFont font = text->font();
    font.setPointSize(15);
    text->setFont(font);
    text->setWordWrap(true);
    // Stands only until showUnmatchedRegistration replaces it with a text that names the ID.
    text->setText(
        tr("The IDs listed in the yellow Registration box may match students in your roster, shown in "
           "the Roster box. Please select both the ID on the left and student on the right, then click "
           "\"Accept\" to match this ID to the selected student. Repeat for all IDs you wish to match to "
           "students in your roster."));

    registrationTable = makeTable(QStringLiteral("registrationTable"), tr("Registration"), this);
    // The yellow comes from the Base colour alone; with alternating rows on, every second row
    // would take a different palette colour.
    QPalette yellow = registrationTable->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    registrationTable->setPalette(yellow);
    registrationTable->setAlternatingRowColors(false);
    rosterTable = makeTable(QStringLiteral("rosterTable"), tr("Roster"), this);
    rosterTable->setAlternatingRowColors(true);

    acceptButton = new QPushButton(tr("Accept"), this);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    ignoreAllButton = new QPushButton(tr("Ignore All"), this);
    ignoreAllButton->setObjectName(QStringLiteral("ignoreAllButton"));
    ignoreButton = new QPushButton(tr("Ignore"), this);
    ignoreButton->setObjectName(QStringLiteral("ignoreButton"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *tables = new QHBoxLayout;
    tables->addWidget(registrationTable);
    tables->addWidget(rosterTable);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {acceptButton, ignoreAllButton, ignoreButton, cancelButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(tables);
    layout->addLayout(buttons);

    connect(acceptButton, &QPushButton::clicked, this, &WebRegistration::acceptButtonClicked);
    connect(ignoreAllButton, &QPushButton::clicked, this, &WebRegistration::ignoreAllButtonClicked);
    connect(ignoreButton, &QPushButton::clicked, this, &WebRegistration::ignoreButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &WebRegistration::cancelButtonClicked);
}

// For example "Ann", "Lee" and "123" give "Ann Lee (123)". The ID in the text keeps two students
// of the same name apart in the table and in rosterMap.
QString WebRegistration::displayText(const QString &firstName, const QString &lastName,
                                     const QString &studentId)
{
    return firstName + QLatin1Char(' ') + lastName + QStringLiteral(" (") + studentId + QLatin1Char(')');
}

// Needs sorting switched off on the table: otherwise setItem could move the new row at once, and
// the height would be set on another one. The table takes ownership of the item.
void WebRegistration::addRow(QTableWidget *table, const QString &rowText)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(rowText));
    table->setRowHeight(row, 30);
}

void WebRegistration::showUnmatchedRegistration(QString id, QString studentId, QString lastName,
                                                QString firstName)
{
    // The ID comes from a remote service: markup in it must show as text.
    text->setText(
        tr("The remote or Nimb ID #%1 was registered to the name(s) in the yellow box and <i>may</i> "
           "match a student in your roster. Please verify if any students in the Registration box match "
           "the correct student in the Roster list and click Accept. Note: make sure to verify any "
           "partial matches before clicking Accept to prevent incorrect associations.")
            .arg(id.toHtmlEscaped()));
    loadUnmatchedRegistration(id, displayText(firstName, lastName, studentId));
    if (registrationTable->rowCount() > 0)
        registrationTable->setCurrentItem(registrationTable->item(0, 0));
    loadRoster(firstName, lastName);
    // Reset before each run, so that a match made in an earlier run of the same dialog is not read
    // as the result of this one.
    m_accepted = false;
    exec();
}

// Fills the roster table in three passes: students with the same first name, then those with the
// same last name, then the rest. For "Ann Lee", Ann Bell falls in the first pass, Bob Lee in the
// second and Cy Day in the third. The first row added becomes the selected one, so a name match
// wins over an unrelated student. Returns false, with the table untouched, when the roster file is
// missing.
bool WebRegistration::loadRoster(QString firstName, QString lastName)
{
    const unsigned type = settings->getCms();
    const QString course = settings->getCurrentCoursePath();
    // LMSGeneral is exempt from the file check and goes straight on to loading.
    if (type != LMSGeneral && LMSManagement::isRosterFileMissing(type, course)) {
        QMessageBox box(QMessageBox::Information, windowTitle(), QString(), QMessageBox::Ok, this);
        box.setInformativeText(tr("File %1 not found").arg(LMSManagement::getFileName(type)));
        box.exec();
        return false;
    }
    rosterList->updateLoanClickerStudentList(course, type);
    QList<LMSEntry> entries = rosterList->getLoanClickerStudentList();

    // clear() drops the header label along with the cells, which is why the label is set again
    // below.
    rosterTable->clear();
    rosterTable->setSortingEnabled(false);
    rosterTable->setRowCount(0);
    rosterTable->setHorizontalHeaderLabels({tr("Roster")});

    QTableWidgetItem *first = nullptr;
    auto add = [&](const LMSEntry &e) {
        addRow(rosterTable, displayText(e.firstName, e.lastName, e.studentId));
        if (!first)
            first = rosterTable->item(rosterTable->rowCount() - 1, 0);
    };
    // Full names added by the first pass, in lower case because sameName ignores case too. The
    // second pass skips them, so a student matching on both names is listed once.
    QSet<QString> fullNames;
    // The order of the entries decides which match is added first and so gets selected; the stable
    // sort leaves equal entries in roster order.
    std::stable_sort(entries.begin(), entries.end());
    for (const LMSEntry &e : qAsConst(entries)) {
        if (sameName(e.firstName, firstName)) {
            add(e);
            fullNames.insert((e.firstName + QLatin1Char(' ') + e.lastName).toLower());
        }
    }
    std::stable_sort(entries.begin(), entries.end(), LMSEntry::lessThanCaseInsensitive);
    for (const LMSEntry &e : qAsConst(entries)) {
        if (sameName(e.lastName, lastName) &&
            !fullNames.contains((e.firstName + QLatin1Char(' ') + e.lastName).toLower()))
            add(e);
    }
    for (const LMSEntry &e : qAsConst(entries)) {
        // Every student goes into the map, whichever pass added the row, so that any row can be
        // resolved on Accept.
        rosterMap.insert(displayText(e.firstName, e.lastName, e.studentId), e.studentId);
        if (!sameName(e.firstName, firstName) && !sameName(e.lastName, lastName))
            add(e);
    }
    // The selection is tied to the item, not to a row number, so it stays on this student when
    // sorting is switched on again and moves the rows.
    if (first)
        rosterTable->setCurrentItem(first);
    rosterTable->setSortingEnabled(true);
    return true;
}

bool WebRegistration::loadUnmatchedRegistration(QString id, QString rowText)
{
    registrationTexts = QStringList{rowText};
    m_registrationId = id;
    return updateUnmatchedRegistration();
}

// Rebuilds the registration table from registrationTexts, which is the list to change; rows edited
// in the table alone would be lost here.
bool WebRegistration::updateUnmatchedRegistration()
{
    registrationTable->setSortingEnabled(false);
    registrationTable->setRowCount(0);
    for (const QString &t : qAsConst(registrationTexts))
        addRow(registrationTable, t);
    registrationTable->setSortingEnabled(true);
    return true;
}

// Closes the dialog as accepted in every case, even with nothing selected. The dialog's result
// code therefore does not prove a match; m_accepted does.
void WebRegistration::acceptButtonClicked()
{
    QTableWidgetItem *registration = registrationTable->currentItem();
    QTableWidgetItem *student = rosterTable->currentItem();
    if (!registration || !student) {
        accept();
        return;
    }
    registrationTexts.removeAll(registration->text());
    // Turns the selected text back into a student ID, for example "Ann Lee (123)" into "123".
    // Without an entry in the map, m_accepted stays false.
    const auto it = rosterMap.constFind(student->text());
    if (it != rosterMap.constEnd()) {
        m_matchedStudentId = it.value();
        m_accepted = true;
    }
    updateUnmatchedRegistration();
    accept();
}

// Unlike m_accepted, this flag is not reset by showUnmatchedRegistration, so it still holds when
// the next registration is due.
void WebRegistration::ignoreAllButtonClicked()
{
    m_ignoreAll = true;
    reject();
}

// Changes no result member, just like Cancel, so the owner cannot tell the two apart.
void WebRegistration::ignoreButtonClicked()
{
    reject();
}

void WebRegistration::cancelButtonClicked()
{
    reject();
}
