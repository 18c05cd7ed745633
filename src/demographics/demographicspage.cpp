/*
 * Lets the user build a course's question list from a bank of questions and edit that bank. List
 * items hold only a title and a key; the question itself is looked up by that key in
 * m_questionsById. retrieveSettings() fills lists and maps from the store, the button handlers
 * then change only widgets and maps, and saveSettings() hands the collected changes over. Added,
 * edited and deleted questions are gathered in maps of their own until then, so leaving the page
 * without saving changes nothing in the store.
 */
#include "demographics/demographicspage.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "demographics/createquestion.h"
#include "demographics/demographicssettings.h"
#include "demographics/questionviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names of the settings kept with the course list. retrieveSettings() and saveSettings() must use
// the same ones, with the values as text.
const QString enableName = QStringLiteral("EnableAutoAdvance");
const QString timerName = QStringLiteral("AutoAdvanceTimer");
const QString doNotAskName = QStringLiteral("DoNotAskMeForDelete");

// Any text other than TRUE in upper or lower case counts as false, an empty one included.
bool isTrue(const QString &value)
{
    return value.toUpper() == QLatin1String("TRUE");
}

QLabel *boldLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setWeight(75);
    label->setFont(font);
    return label;
}

template <typename Button> Button *button(QWidget *parent, const char *name)
{
    auto *b = new Button(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void prepareBox(QMessageBox *box)
{
    box->setWindowTitle(QStringLiteral("Ballotix Vintaro"));
    box->setWindowFlags(Qt::WindowFlags(5));
}

} // namespace

void Ui_DemographicsPage::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("DemographicsPage"));
    page->resize(900, 513);
    auto *top = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;

    auto *left = new QVBoxLayout;
    availableLabel = boldLabel(page, "availableLabel");
    availableList = new QListWidget(page);
    availableList->setObjectName(QStringLiteral("availableList"));
    // In this mode a click toggles one item and leaves the others selected, so the current item
    // need not be a selected one; editClicked() allows for that.
    availableList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Only this list sorts by title. The selected list must stay unsorted, because its row order
    // is the order saveSettings() stores and the Move buttons change.
    availableList->setSortingEnabled(true);
    auto *bank = new QHBoxLayout;
    newButton = button<QPushButton>(page, "newButton");
    editButton = button<QPushButton>(page, "editButton");
    deleteButton = button<QPushButton>(page, "deleteButton");
    bank->addWidget(newButton);
    bank->addWidget(editButton);
    bank->addWidget(deleteButton);
    left->addWidget(availableLabel);
    left->addWidget(availableList);
    left->addLayout(bank);

    auto *middle = new QVBoxLayout;
    middle->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    rightToolButton = button<QToolButton>(page, "rightToolButton");
    rightToolButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/move_right.png")));
    leftToolButton = button<QToolButton>(page, "leftToolButton");
    leftToolButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/move_left.png")));
    rightToolButton->setEnabled(false);
    leftToolButton->setEnabled(false);
    middle->addStretch();
    middle->addWidget(rightToolButton);
    middle->addWidget(leftToolButton);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *right = new QVBoxLayout;
    selectedLabel = boldLabel(page, "selectedLabel");
    selectedList = new QListWidget(page);
    selectedList->setObjectName(QStringLiteral("selectedList"));
    selectedList->setSelectionMode(QAbstractItemView::MultiSelection);
    auto *order = new QHBoxLayout;
    moveUpButton = button<QPushButton>(page, "moveUpButton");
    moveDownButton = button<QPushButton>(page, "moveDownButton");
    order->addWidget(moveUpButton);
    order->addWidget(moveDownButton);
    order->addStretch();
    right->addWidget(selectedLabel);
    right->addWidget(selectedList);
    right->addLayout(order);

    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    top->addLayout(columns);

    auto *bottom = new QHBoxLayout;
    autoAdvance = button<QCheckBox>(page, "autoAdvance");
    timerComboBox = new QComboBox(page);
    timerComboBox->setObjectName(QStringLiteral("timerComboBox"));
    timerComboBox->setMinimumWidth(60);
    timerComboBox->setEditable(false);
    // Entries run from 00:10 to 04:00 in steps of ten seconds; 130 seconds gives 130 / 60 = 2 and
    // 130 % 60 = 10, so 02:10. The text is also the stored form, and retrieveSettings() finds an
    // entry by it, so a new format would no longer match saved values.
    for (int seconds = 10; seconds <= 240; seconds += 10)
        timerComboBox->addItem(QStringLiteral("%1:%2")
                                   .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                   .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    // Index 2 is the third entry, 00:30, the same default as in retrieveSettings().
    timerComboBox->setCurrentIndex(2);
    timerComboBox->setEnabled(false);
    label_3 = new QLabel(page);
    label_3->setObjectName(QStringLiteral("label_3"));
    bottom->addWidget(autoAdvance);
    bottom->addWidget(timerComboBox);
    bottom->addWidget(label_3);
    bottom->addStretch();
    top->addLayout(bottom);
    top->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // Must come last, since it sets texts on widgets created above.
    retranslateUi(page);
}

void Ui_DemographicsPage::retranslateUi(QWidget *)
{
    availableLabel->setText(DemographicsPage::tr("Available Questions:"));
    newButton->setText(DemographicsPage::tr("New"));
    editButton->setText(DemographicsPage::tr("Edit"));
    deleteButton->setText(DemographicsPage::tr("Delete"));
    rightToolButton->setText(QStringLiteral("..."));
    leftToolButton->setText(QStringLiteral("..."));
    selectedLabel->setText(DemographicsPage::tr("Selected Questions:"));
    moveUpButton->setText(DemographicsPage::tr("Move Up"));
    moveDownButton->setText(DemographicsPage::tr("Move Down"));
    autoAdvance->setText(DemographicsPage::tr("Auto advance questions every:"));
    label_3->setText(DemographicsPage::tr("(min:sec)"));
}

// Builds the form, the delete box and the connections but loads nothing; the lists stay empty
// until retrieveSettings() runs. demographics is used without a null check, while settings may be
// null.
DemographicsPage::DemographicsPage(BallotixSettings *settings, DemographicsSettings *demographics,
                                   QWidget *parent)
    : DemographicsPageBase(parent), m_settings(settings), m_demographics(demographics)
{
    ui.setupUi(this);

    m_deleteConfirmBox = new QMessageBox(this);
    m_deleteConfirmBox->setObjectName(QStringLiteral("deleteConfirmBox"));
    prepareBox(m_deleteConfirmBox);
    m_deleteConfirmBox->setIcon(QMessageBox::Warning);
    m_deleteConfirmBox->setText(tr("Are you sure you want to delete?"));
    m_deleteConfirmBox->setInformativeText(
        tr("Questions that are deleted will be permanently removed from Ballotix Vintaro."));
    m_deleteConfirmBox->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // Only the caption changes: deleteClicked() still recognises the button as QMessageBox::Ok.
    m_deleteConfirmBox->button(QMessageBox::Ok)->setText(tr("Delete"));
    m_doNotAskCheckBox = new QCheckBox(tr("Do not ask me again"), m_deleteConfirmBox);
    m_deleteConfirmBox->setCheckBox(m_doNotAskCheckBox);

    // itemClicked comes from the user's clicks only, so the arrow and delete handlers call
    // updateArrowEnableState() themselves after changing a list.
    connect(ui.availableList, &QListWidget::itemClicked, this, &DemographicsPage::updateArrowEnableState);
    connect(ui.selectedList, &QListWidget::itemClicked, this, &DemographicsPage::updateArrowEnableState);
    connect(ui.availableList, &QListWidget::doubleClicked, this, &DemographicsPage::previewAvailableQuestion);
    connect(ui.selectedList, &QListWidget::doubleClicked, this, &DemographicsPage::previewSelectedQuestion);
    connect(ui.rightToolButton, &QToolButton::clicked, this, &DemographicsPage::moveRightClicked);
    connect(ui.leftToolButton, &QToolButton::clicked, this, &DemographicsPage::moveLeftClicked);
    connect(ui.newButton, &QPushButton::clicked, this, &DemographicsPage::newClicked);
    connect(ui.editButton, &QPushButton::clicked, this, &DemographicsPage::editClicked);
    connect(ui.deleteButton, &QPushButton::clicked, this, &DemographicsPage::deleteClicked);
    connect(ui.moveUpButton, &QPushButton::clicked, this, &DemographicsPage::moveUpClicked);
    connect(ui.moveDownButton, &QPushButton::clicked, this, &DemographicsPage::moveDownClicked);
    // clicked, unlike toggled, is not emitted by setChecked(), so retrieveSettings() has to set
    // the timer box's enabled state itself.
    connect(ui.autoAdvance, &QCheckBox::clicked, this, &DemographicsPage::autoAdvanceChecked);
}

// The list owns the new item. The key is what ties it to its question; titles may repeat.
QListWidgetItem *DemographicsPage::addItem(QListWidget *list, const QString &title, const QString &key)
{
    auto *item = new QListWidgetItem(title);
    item->setData(keyRole, key);
    list->addItem(item);
    return item;
}

// Creates a fresh item in the target list and deletes the old one, which also takes it out of its
// list. The caller's pointer is invalid afterwards, and the new item starts unselected. In the
// selected list it lands at the end.
void DemographicsPage::moveItem(QListWidgetItem *item, QListWidget *to)
{
    addItem(to, item->text(), item->data(keyRole).toString());
    delete item;
}

// Starts again from the store: changes not yet saved are dropped along with the old lists.
void DemographicsPage::retrieveSettings()
{
    m_questionsById.clear();
    m_titlesById.clear();
    m_seedQuestions.clear();
    m_addedQuestions.clear();
    m_editedQuestions.clear();
    m_deletedQuestions.clear();
    m_deletedTitlesById.clear();
    m_courseQuestions.clear();

    m_seedQuestions = m_demographics->getSeedQuestions(m_nextSeedId);
    // Defaults for a course that has none of these values stored; whatever the call leaves alone
    // is used as it stands here.
    QMap<QString, QString> values{{enableName, QStringLiteral("FALSE")},
                                  {timerName, QStringLiteral("00:30")},
                                  {doNotAskName, QStringLiteral("FALSE")}};
    m_courseQuestions = m_demographics->getSelectedQuestions(values);

    ui.availableList->clear();
    ui.selectedList->clear();
    for (const DemographicsQuestion &q : qAsConst(m_seedQuestions)) {
        addItem(ui.availableList, q.title, q.seedId);
        m_questionsById.insert(q.seedId, q);
        m_titlesById.insert(q.seedId, q.title);
    }
    // Runs after the bank's loop, so if a key occurs in both, the course's copy of the question is
    // the one the maps keep.
    for (const DemographicsQuestion &q : qAsConst(m_courseQuestions)) {
        addItem(ui.selectedList, q.title, q.seedId);
        m_questionsById.insert(q.seedId, q);
        m_titlesById.insert(q.seedId, q.title);
    }
    updateArrowEnableState();

    const bool enabled = isTrue(values.value(enableName));
    QString timer = values.value(timerName);
    if (!enabled && timer.isEmpty())
        timer = QStringLiteral("00:30");
    // A stored text that is no entry, such as 00:45, gives -1 and the box keeps the entry it had.
    const int at = ui.timerComboBox->findText(timer);
    if (at >= 0)
        ui.timerComboBox->setCurrentIndex(at);
    ui.timerComboBox->setEnabled(enabled);
    ui.autoAdvance->setChecked(enabled);
    // The stored value says not to ask, the member says to ask, so the sense is turned round here
    // and again in saveSettings().
    m_askBeforeDelete = !isTrue(values.value(doNotAskName));
}

// Stores the bank's changes first, then the course's list and settings. If the first step fails,
// the change maps stay filled and a later call can try again; a false from the second step means
// the bank is already saved.
bool DemographicsPage::saveSettings()
{
    if (!m_demographics->saveSeedQuestionChanges(m_addedQuestions, m_editedQuestions, m_deletedQuestions))
        return false;
    // The bank has them now; a second Save after a failed list must not
    // add them again.
    m_addedQuestions.clear();
    m_editedQuestions.clear();
    m_deletedQuestions.clear();
    // Before a course is set there is no course list to store.
    if (m_settings && m_settings->getCurrentCoursePath().isEmpty())
        return true;

    // Rows are read from top to bottom, which fixes the stored order. The lookup by key yields the
    // latest version of a question, as editClicked() updates m_questionsById too.
    QList<DemographicsQuestion> selected;
    for (int row = 0; row < ui.selectedList->count(); ++row)
        selected << m_questionsById.value(ui.selectedList->item(row)->data(keyRole).toString());
    const QMap<QString, QString> values{
        {enableName, ui.autoAdvance->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
        {timerName, ui.timerComboBox->currentText()},
        {doNotAskName, m_askBeforeDelete ? QStringLiteral("FALSE") : QStringLiteral("TRUE")}};
    return m_demographics->saveSelectedQuestions(selected, values);
}

// Fixes each arrow button's minimum width at its present width, rounded up to an even number: 25
// becomes 26, 26 stays.
void DemographicsPage::adjustButtonWidths()
{
    ++m_adjustCount;
    for (QToolButton *button : {ui.rightToolButton, ui.leftToolButton}) {
        const int width = button->width();
        button->setMinimumWidth(width % 2 == 0 ? width : width + 1);
    }
}

void DemographicsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        retrieveSettings();
    }
    DemographicsPageBase::changeEvent(event);
}

// Shows the question as the page knows it, with edits not yet saved. exec() blocks until the
// viewer closes, so it can live on the stack.
void DemographicsPage::preview(QListWidget *list, const QModelIndex &index)
{
    QListWidgetItem *item = list->item(index.row());
    if (!item)
        return;
    QuestionViewer viewer(m_questionsById.value(item->data(keyRole).toString()), this);
    viewer.exec();
}

void DemographicsPage::previewAvailableQuestion(const QModelIndex &index)
{
    preview(ui.availableList, index);
}

void DemographicsPage::previewSelectedQuestion(const QModelIndex &index)
{
    preview(ui.selectedList, index);
}

void DemographicsPage::moveRightClicked()
{
    // selectedItems() returns a list of its own, so the loop can go on while moveItem() deletes
    // the items one by one.
    const QList<QListWidgetItem *> items = ui.availableList->selectedItems();
    if (items.isEmpty())
        return;
    for (QListWidgetItem *item : items)
        moveItem(item, ui.selectedList);
    updateArrowEnableState();
}

void DemographicsPage::moveLeftClicked()
{
    const QList<QListWidgetItem *> items = ui.selectedList->selectedItems();
    if (!items.isEmpty()) {
        QMessageBox box(this);
        box.setObjectName(QStringLiteral("moveLeftBox"));
        prepareBox(&box);
        box.setIcon(QMessageBox::Question);
        box.setText(
            tr("Removing questions from your Selected Question list will delete any associated polling "
               "results. Are you sure you want to continue?"));
        QPushButton *yes = box.addButton(tr("Yes"), QMessageBox::AcceptRole);
        box.addButton(tr("No"), QMessageBox::RejectRole);
        box.exec();
        // Closing the box in another way than by Yes leaves the lists alone. Yes moves only the
        // rows here; the store learns of it through saveSettings().
        if (box.clickedButton() == yes)
            for (QListWidgetItem *item : items)
                moveItem(item, ui.availableList);
    }
    updateArrowEnableState();
}

void DemographicsPage::warnNoSelection(const QString &informative)
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("noSelectionBox"));
    prepareBox(&box);
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("No question selected.") + QStringLiteral("\t\t"));
    box.setInformativeText(informative);
    box.exec();
}

void DemographicsPage::newClicked()
{
    CreateQuestion dialog(m_titlesById.values(), m_deletedTitlesById.values(), true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The key is taken only after the dialog was accepted, so a cancelled one uses up no number.
    // With m_nextSeedId at 41 the question gets key 41 and the next one 42.
    const QString key = QString::number(m_nextSeedId++);
    DemographicsQuestion q = dialog.getQuestion();
    // The question must carry the same key as its map entries and list item, since saving passes
    // on the question found under that key.
    q.seedId = key;
    m_addedQuestions.insert(key, q);
    m_questionsById.insert(key, q);
    m_titlesById.insert(key, q.title);
    if (dialog.isSaveOnly())
        addItem(ui.availableList, q.title, key);
    else if (dialog.isSaveAndAdd())
        addItem(ui.selectedList, q.title, key);
}

void DemographicsPage::editClicked()
{
    if (ui.availableList->selectedItems().isEmpty()) {
        warnNoSelection(tr("Please select a question to edit and then try again."));
        return;
    }
    // Without a current item, the first selected one.
    QListWidgetItem *item = ui.availableList->currentItem();
    // Clicking a selected item deselects it but leaves it current, hence the second test. With
    // several items selected, only one is edited.
    if (!item || !item->isSelected())
        item = ui.availableList->selectedItems().first();
    const QString key = item->data(keyRole).toString();
    EditQuestion dialog(m_questionsById.value(key), m_titlesById.values(), m_deletedTitlesById.values(),
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DemographicsQuestion q = dialog.getQuestion();
    // A second edit replaces the first, so only the last version is handed over. A question added
    // since the last save also stays in m_addedQuestions in its first version.
    m_editedQuestions.insert(key, q);
    m_questionsById.insert(key, q);
    m_titlesById.insert(key, q.title);
    // The sorted list may move the row at this point, but the item pointer stays valid. The text
    // has to be set before moveItem(), which copies the title from the item.
    item->setText(q.title);
    if (dialog.isSaveAndAdd())
        moveItem(item, ui.selectedList);
}

// Takes the selected questions out of the list and notes them for saveSettings(); the store is not
// touched here.
void DemographicsPage::deleteClicked()
{
    const QList<QListWidgetItem *> items = ui.availableList->selectedItems();
    if (items.isEmpty()) {
        warnNoSelection(tr("Please select a question to be deleted and try again."));
        return;
    }
    if (m_askBeforeDelete) {
        // The box is reused, so a tick left from an earlier, cancelled deletion is cleared first.
        m_doNotAskCheckBox->setChecked(false);
        m_deleteConfirmBox->exec();
        if (m_deleteConfirmBox->clickedButton() != m_deleteConfirmBox->button(QMessageBox::Ok))
            return;
        // Reached only after Delete was chosen: a tick followed by Cancel has no effect. The
        // choice counts from the next deletion on and is stored by saveSettings().
        m_askBeforeDelete = !m_doNotAskCheckBox->isChecked();
    }
    for (QListWidgetItem *item : items) {
        const QString key = item->data(keyRole).toString();
        m_deletedQuestions.insert(key, m_questionsById.value(key));
        // The title stays in m_titlesById as well; the question dialogs receive both lists and so
        // can tell deleted titles from those in use.
        m_deletedTitlesById.insert(key, m_questionsById.value(key).title);
        delete item;
    }
    updateArrowEnableState();
}

void DemographicsPage::moveUpClicked()
{
    const int row = ui.selectedList->currentRow();
    // Covers both the top row and -1, which means that no row is current.
    if (row <= 0)
        return;
    // takeItem() hands the item over to the caller, and insertItem() gives it back to the list, so
    // nothing may return between the two.
    QListWidgetItem *item = ui.selectedList->takeItem(row);
    ui.selectedList->insertItem(row - 1, item);
    // Keeps the moved item current, so repeated clicks carry the same question further.
    ui.selectedList->setCurrentRow(row - 1);
}

void DemographicsPage::moveDownClicked()
{
    const int row = ui.selectedList->currentRow();
    // Stops at the last row, and in an empty list too, where -1 >= 0 - 1 holds.
    if (row >= ui.selectedList->count() - 1)
        return;
    if (row >= 0) {
        QListWidgetItem *item = ui.selectedList->takeItem(row);
        // The row index counts after the removal: moving B in A B C D leaves A C D, and inserting
        // at 2 gives A C B D.
        ui.selectedList->insertItem(row + 1, item);
    }
    // When no row was current, -1 + 1 makes the first row current and nothing is moved.
    ui.selectedList->setCurrentRow(row + 1);
}

// Only enables or disables the time box. The chosen time stays and is stored even when auto
// advance is off.
void DemographicsPage::autoAdvanceChecked(bool checked)
{
    ui.timerComboBox->setEnabled(checked);
}

// Each arrow works on the selection of the list it takes questions from, so it is enabled only
// while that list has one.
void DemographicsPage::updateArrowEnableState()
{
    ui.rightToolButton->setEnabled(!ui.availableList->selectedItems().isEmpty());
    ui.leftToolButton->setEnabled(!ui.selectedList->selectedItems().isEmpty());
}
