/*
 * Shows one student's details and lets the user change the student's registered remote IDs or
 * delete the student. Adding or removing an ID changes only the visible list and two queues,
 * addedRemoteIDs and removedRemoteIDs; Save has writePending work through the queues and closes
 * the dialog once both are empty, while Cancel drops them. Deleting the student works outside this
 * scheme: once confirmed, it acts on the roster immediately and closes the dialog if that
 * succeeds. ID lookups and registrations use the student ID in lower case.
 */
#include "gradebook/studentdetails.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "remotes/carddata.h"
#include "remotes/dialogs/addclickerid.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Shown as a sheet of the dialog, as every box of the gradebook.
bool ask(QWidget *parent, const QString &title, const QString &text, const QString &yes, const QString &no)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent, Qt::WindowFlags(5));
    QPushButton *accept = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(no, QMessageBox::RejectRole);
    box.exec();
    // Escape or closing the box counts as no, since Qt treats the sole reject-role button as the
    // escape button.
    return box.clickedButton() == accept;
}

void tell(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent, Qt::WindowFlags(5));
    box.exec();
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("TextLabel"), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

StudentDetails::StudentDetails(BallotixSettings *settings, clsLectures *lectures,
                               const StudentRowInfo &student, RemoteIDFileHandler *remoteIds, QWidget *parent)
    : QDialog(parent), settings(settings), lectures(lectures), remoteIds(remoteIds),
      studentId(student.studentId), firstName(student.firstName), lastName(student.lastName),
      otherText(student.otherText), email(student.email), sisId(student.sisId)
{
    setObjectName(QStringLiteral("StudentDetails"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowTitle(tr("Student Details"));
    resize(432, 405);

    auto *grid = new QGridLayout;
    // captions, values and texts are read in step by index, so a new row needs an entry in all
    // three and a higher loop bound. Index 1 has to stay the SIS ID, because sisIDLabel and
    // sisIDValue are picked by position further down.
    const struct
    {
        const char *name;
        const char *text;
    } captions[] = {{"label", QT_TR_NOOP("Student ID:")},
                    {"sisIDLabel", QT_TR_NOOP("SIS ID:")},
                    {"label_2", QT_TR_NOOP("First Name:")},
                    {"label_3", QT_TR_NOOP("Last Name:")},
                    {"label_4", QT_TR_NOOP("Email:")}};
    // showSpelling finds three of these labels by object name; renaming one only here makes that
    // lookup miss without an error.
    const char *values[] = {"studentID", "sisIDValue", "firstName", "lastName", "email"};
    const QString texts[] = {studentId, sisId.trimmed(), firstName, lastName, email};
    QList<QLabel *> captionLabels;
    QList<QLabel *> valueLabels;
    for (int i = 0; i < 5; ++i) {
        // QT_TR_NOOP above only marks the text for translation; the lookup happens here.
        auto *caption = new QLabel(tr(captions[i].text), this);
        caption->setObjectName(QLatin1String(captions[i].name));
        QLabel *value = valueLabel(QLatin1String(values[i]), this);
        value->setText(texts[i]);
        grid->addWidget(caption, i + 1, 0);
        grid->addWidget(value, i + 1, 1);
        captionLabels << caption;
        valueLabels << value;
    }
    captionLabels.first()->setMaximumWidth(120);
    sisIDLabel = captionLabels.at(1);
    sisIDValue = valueLabels.at(1);

    auto *registered = new QLabel(tr("Registered Ballotix IDs:"), this);
    registered->setObjectName(QStringLiteral("label_5"));
    QFont bold = registered->font();
    bold.setBold(true);
    registered->setFont(bold);

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setAlternatingRowColors(true);
    addButton = new QPushButton(tr("Add"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setMinimumSize(91, 31);
    removeButton = new QPushButton(tr("Remove"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setMinimumSize(91, 31);
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(addButton);
    buttonColumn->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    buttonColumn->addWidget(removeButton);
    buttonColumn->addStretch();
    auto *listRow = new QHBoxLayout;
    listRow->setSpacing(12);
    listRow->addWidget(listWidget);
    listRow->addLayout(buttonColumn);

    deleteStudentButton = new QPushButton(tr("Delete Student"), this);
    deleteStudentButton->setObjectName(QStringLiteral("deleteStudentButton"));
    deleteStudentButton->setMinimumWidth(140);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(deleteStudentButton);
    bottomRow->addWidget(buttonBox);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(registered);
    layout->addLayout(listRow);
    layout->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addLayout(bottomRow);

    // The SIS row is hidden rather than left out, so both pointers stay valid either way.
    const bool showSis = clsGlobalSettingsXml::getFillSISID();
    sisIDLabel->setVisible(showSis);
    sisIDValue->setVisible(showSis);

    QStringList ids;
    if (remoteIds && remoteIds->getRemoteIDsOfStudent(studentId.toLower(), ids) && !ids.isEmpty())
        listWidget->addItems(ids);
    else
        removeButton->setEnabled(false);
    // Deletion from the roster is offered under LMSGeneral alone; with any other setting the
    // button stays visible but disabled.
    if (settings->getCms() != LMSGeneral)
        deleteStudentButton->setEnabled(false);

    setFixedSize(size());
    connect(addButton, &QPushButton::clicked, this, &StudentDetails::addBallotixID);
    connect(removeButton, &QPushButton::clicked, this, &StudentDetails::removeRegisteredBallotixID);
    connect(deleteStudentButton, &QPushButton::clicked, this, &StudentDetails::deleteStudent);
    // Save accepts itself once everything is written.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &StudentDetails::saveButtonClicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Changes the labels only. The studentId, firstName and lastName members keep the constructor's
// values, and those are what lookups, writes and deletion go on using.
void StudentDetails::showSpelling(const QString &shownId, const QString &shownFirstName,
                                  const QString &shownLastName)
{
    const QPair<const char *, QString> shown[] = {
        {"studentID", shownId}, {"firstName", shownFirstName}, {"lastName", shownLastName}};
    for (const auto &field : shown)
        if (auto *label = findChild<QLabel *>(QLatin1String(field.first)))
            label->setText(field.second);
}

// Looks through the visible list first, by exact text, then asks the handler for an owner; without
// a handler the list alone decides. Counting an ID removed in this visit as taken matters because
// writePending runs additions before removals: an ID removed and then added again would be
// registered first and deleted afterwards.
bool StudentDetails::isRemoteIDAssigned(const QString &remoteId)
{
    for (int i = 0; i < listWidget->count(); ++i)
        if (listWidget->item(i)->text() == remoteId)
            return true;
    bool isOwner = false;
    CardData owner;
    // Still registered until Save: an ID removed in this visit counts too.
    return remoteIds && remoteIds->findRemoteIDOwner(remoteId, studentId.toLower(), isOwner, owner);
}

// Queues the ID for Save and makes it the current row; no file is touched yet.
void StudentDetails::addRemoteIDToList(const QString &remoteId)
{
    listWidget->addItem(remoteId);
    listWidget->setCurrentRow(listWidget->count() - 1);
    addedRemoteIDs << remoteId;
}

void StudentDetails::addBallotixID()
{
    AddClickerID dialog(this, this);
    dialog.exec();
}

void StudentDetails::removeRegisteredBallotixID()
{
    QListWidgetItem *current = listWidget->currentItem();
    if (!current)
        return;
    const QString title = tr("Remove Ballotix ID");
    if (!ask(this, title,
             tr("Are you sure you want to remove this Ballotix remote ID from your existing session data?"),
             tr("Remove"), tr("Cancel")))
        return;
    // The text is copied before the item is deleted. An ID added in this same visit stays in
    // addedRemoteIDs too; writePending then registers it and deletes it again, which leaves it
    // unregistered.
    removedRemoteIDs << current->text();
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete listWidget->takeItem(listWidget->row(current));
    if (listWidget->count() == 0)
        removeButton->setEnabled(false);
    tell(this, QMessageBox::Information, title,
         tr("The clicker ID has been successfully removed from your roster."));
}

void StudentDetails::deleteStudent()
{
    const QString title = tr("Delete Student");
    if (!ask(this, title,
             tr("Are you sure you want to delete this student from your roster? This action cannot be "
                "undone."),
             tr("Yes"), tr("No")))
        return;
    // Takes effect at once, not at Save. On failure the dialog stays open and the queued ID
    // changes are kept.
    if (!LMSManagement::deleteStudentFromRoster(settings->getCurrentCoursePath(), studentId, lastName,
                                                firstName, settings->getCms())) {
        tell(this, QMessageBox::Warning, title, tr("The student could not be deleted from the roster file."));
        return;
    }
    // Sets this exit apart from a Cancel, since both end in reject().
    studentDeleted = true;
    tell(this, QMessageBox::Information, title, tr("The student has been deleted from your roster."));
    // Closes without writePending, so ID changes still queued for the deleted student are dropped.
    reject();
}

void StudentDetails::saveButtonClicked()
{
    if (!writePending()) {
        tell(this, QMessageBox::Warning, tr("Error writing to disk"),
             tr("The remote IDs could not be saved to %1.")
                 .arg(RemoteIDFileHandler::filePath(settings->getCurrentCoursePath())));
        return;
    }
    accept();
}

// Additions first, then removals, each in the order they were made. A change
// leaves its list only once written, so a second Save retries the rest.
bool StudentDetails::writePending()
{
    const QString course = settings->getCurrentCoursePath();
    const QString owner = studentId.toLower();
    int written = 0;
    bool ok = true;
    // Stops at the first failure, and ok then keeps the removals from starting as well. With three
    // additions queued and the second failing, one is written and two stay queued; the log line
    // below then reports 1 written and 2 pending if no removals wait.
    while (ok && !addedRemoteIDs.isEmpty()) {
        ok = remoteIds->appendRemoteID(course, addedRemoteIDs.first(), owner);
        if (ok) {
            addedRemoteIDs.removeFirst();
            // Set with each write rather than at the end, so it holds even if a later change fails
            // and the user then cancels.
            registrationChanged = true;
            ++written;
        }
    }
    while (ok && !removedRemoteIDs.isEmpty()) {
        ok = remoteIds->deleteExistingRemoteID(course, removedRemoteIDs.first(), owner);
        // Noted before the loans are cleared, because the registration is already gone even if
        // clearLoanedTo then fails.
        if (ok)
            registrationChanged = true;
        // Both are safe to repeat, so a removal stays pending until both held.
        if (ok && lectures)
            ok = lectures->clearLoanedTo(studentId.trimmed());
        if (ok) {
            removedRemoteIDs.removeFirst();
            ++written;
        }
    }
    BXDEBUG << "StudentDetails: changes written" << written << "pending"
            << addedRemoteIDs.size() + removedRemoteIDs.size();
    // Also true when both queues were empty, so Save without changes simply closes the dialog.
    return ok;
}
