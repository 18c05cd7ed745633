/*
 * Lets the instructor pick one course or section from a list that was fetched beforehand, and
 * hands the pick back as a course map and a section map. The static choose runs the dialog
 * modally, then copies the choice and the two end flags out to its caller. The button slots record
 * the outcome in members before the dialog goes away, and the dialog's result code plays no part.
 * storedCourse takes the other road: it shows no list and checks the course kept in the settings
 * against the fetched ones.
 */
#include "lmssync/lmsselectcourse.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Parts a list key into its ids: "42 - 7" is course 42, section 7, while a plain "42" has no
// section.
const QString sectionSeparator = QStringLiteral(" - ");
}

void Ui_LMSSelectCourse::setupUi(QDialog *dialog)
{
    dialog->resize(543, 412);
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    lstCourse = new QListWidget(dialog);
    lstCourse->setObjectName(QStringLiteral("lstCourse"));
    lstCourse->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCourse->setTextElideMode(Qt::ElideRight);
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    logOut = new QPushButton(dialog);
    logOut->setObjectName(QStringLiteral("logOut"));
    logOut->setAutoDefault(false);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(logOut);
    buttons->addStretch();
    buttons->addWidget(buttonBox);
    layout->addWidget(label);
    layout->addWidget(lstCourse, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // Comes after the widgets are built, since it sets their texts and asks the button box for its
    // two buttons.
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::close);
}

void Ui_LMSSelectCourse::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(LMSSelectCourse::tr("Learning Management System"));
    label->setText(LMSSelectCourse::tr("Select your course:"));
    logOut->setText(LMSSelectCourse::tr("Log Out"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(LMSSelectCourse::tr("Select"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(LMSSelectCourse::tr("Cancel"));
}

LMSSelectCourse::LMSSelectCourse(LMSType lmsType, BallotixSettings *settings, BallotixVariables *variables,
                                 QMap<QString, QString> courseList, bool storeInSettings, QWidget *parent)
    : QDialog(parent), ui(new Ui_LMSSelectCourse), settings(settings), variables(variables),
      courseList(std::move(courseList)), storeInSettings(storeInSettings)
{
    Q_UNUSED(lmsType)
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    // A QMap iterates in key order.
    for (auto it = this->courseList.cbegin(); it != this->courseList.cend(); ++it) {
        // Giving the list as parent appends the item and makes the list its owner. The key travels
        // in the item's user data, where selectButtonClicked reads it back.
        auto *item = new QListWidgetItem(it.value(), ui->lstCourse);
        item->setData(Qt::UserRole, it.key());
        item->setToolTip(it.value());
    }
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &LMSSelectCourse::selectButtonClicked);
    connect(ui->logOut, &QPushButton::clicked, this, &LMSSelectCourse::logOutButtonClicked);
    // The button box's rejected signal closes the dialog as well, but this connection is what sets
    // cancelled. Both slots run within the same click, so the flag is set before exec returns.
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LMSSelectCourse::cancelButtonClicked);
}

LMSSelectCourse::~LMSSelectCourse()
{
    delete ui;
}

// When nothing was chosen the two outputs keep whatever they held, so a caller must test the
// result before using them.
bool LmsCourseChoice::copyTo(QString &courseMapOut, QString &sectionMapOut) const
{
    if (!selected)
        return false;
    courseMapOut = courseMap;
    sectionMapOut = sectionMap;
    return true;
}

// The three output pointers are written unchecked and must be valid. Closing the window by its own
// button or with Escape leaves both flags false and the choice unselected, a fourth outcome the
// caller has to expect.
void LMSSelectCourse::choose(LMSType type, BallotixSettings *settings, BallotixVariables *variables,
                             const QMap<QString, QString> &courses, bool storeInSettings, QWidget *parent,
                             LmsCourseChoice *chosen, bool *loggedOut, bool *cancelled)
{
    LMSSelectCourse list(type, settings, variables, courses, storeInSettings, parent);
    list.setModal(true);
    list.exec();
    *chosen = list.choice;
    *loggedOut = list.loggedOut;
    *cancelled = list.cancelled;
}

QStringList LMSSelectCourse::storedCourse(const BallotixSettings *settings,
                                          const QMap<QString, QString> &courses, QDialog *dialog,
                                          bool detailedReason)
{
    // A stored "42|Biology" gives "42" and "Biology", and only "42" is looked for among the keys.
    // With null settings the result is a single empty part.
    const QStringList stored =
        (settings ? settings->getSelectedCourseMapForLms() : QString()).split(QLatin1Char('|'));
    if (courses.contains(stored.value(0)))
        return stored;
    QMessageBox box(dialog);
    box.setText(tr("Course not found in LMS"));
    const QString reason = tr("Previously selected course was not found in LMS");
    if (detailedReason)
        box.setDetailedText(reason);
    else
        box.setInformativeText(reason);
    box.exec();
    return {};
}

void LMSSelectCourse::selectButtonClicked()
{
    // An earlier choice is dropped first, so the early return below cannot leave a stale one
    // behind.
    choice.selected = false;
    const QList<QListWidgetItem *> items = ui->lstCourse->selectedItems();
    if (items.isEmpty()) {
        QMessageBox box(this);
        box.setWindowTitle(windowTitle());
        box.setText(tr("Please select a course and try again."));
        box.exec();
        return;
    }
    const QListWidgetItem *item = items.first();
    const QStringList parts = item->data(Qt::UserRole).toString().split(sectionSeparator);
    // The key "42 - 7" shown as "Biology" gives the course map "42|Biology" and the section map
    // "7"; the key "42" gives the same course map and an empty section map.
    const QString chosenCourse = parts.value(0) + QLatin1Char('|') + item->text();
    const QString chosenSection = parts.size() >= 2 ? parts.at(1) : QString();
    if (storeInSettings && settings) {
        settings->setSelectedCourseMapForLms(chosenCourse);
        // Written even when empty, so that a section of an earlier course does not stay beside the
        // new one.
        settings->setSelectedSectionMapForLms(chosenSection);
        settings->saveToDisk();
    }
    BXDEBUG << "course chosen from a list of" << courseList.size();
    choice = {true, chosenCourse, chosenSection};
    close();
}

void LMSSelectCourse::logOutButtonClicked()
{
    choice.selected = false;
    // Set apart from cancelled, which stays false here, so the caller can tell a log-out from a
    // plain cancel.
    loggedOut = true;
    reject();
}

void LMSSelectCourse::cancelButtonClicked()
{
    choice.selected = false;
    cancelled = true;
    reject();
}
