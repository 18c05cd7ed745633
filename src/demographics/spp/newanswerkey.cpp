/*
 * Dialog that creates an answer key or edits an existing file, depending on whether it was given a
 * file name. The constructor builds the widgets and calls init, which opens a dbConnection and
 * shows its model in the table. The spin box then adds or removes rows at the end, and the arrow
 * buttons swap neighbouring rows, all on that one model. Shortening an opened key writes to its
 * file at once, so a backup is taken first and fileChanged records that leaving without saving
 * must restore it. Saving checks the answers, asks for a name and leaves the writing to the
 * connection.
 */
#include "demographics/spp/newanswerkey.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

NewAnswerKey::NewAnswerKey(BallotixSettings *settings, const QString &fileName, QWidget *parent)
    : QDialog(parent), settings(settings), fileName(fileName)
{
    setObjectName(QStringLiteral("NewAnswerKey"));
    setWindowTitle(tr("Answer Key"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Number of Questions:"), this);
    label->setObjectName(QStringLiteral("label"));
    numQSpinBox = new QSpinBox(this);
    numQSpinBox->setObjectName(QStringLiteral("numQSpinBox"));
    numQSpinBox->setMinimumWidth(60);
    // These bounds also clamp setValue, so init can show no count below 1 or above 99.
    numQSpinBox->setRange(1, 99);
    numQSpinBox->setValue(10);
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(numQSpinBox);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);
    verticalLayout->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    verticalLayout->addWidget(tableView);
    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    upArrowToolButton = new QToolButton(this);
    upArrowToolButton->setObjectName(QStringLiteral("upArrowToolButton"));
    upArrowToolButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/arrows-up.svg")));
    upArrowToolButton->setText(QStringLiteral("..."));
    downArrowToolButton = new QToolButton(this);
    downArrowToolButton->setObjectName(QStringLiteral("downArrowToolButton"));
    downArrowToolButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/arrows-down.svg")));
    downArrowToolButton->setText(QStringLiteral("..."));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    horizontalLayout2->addWidget(upArrowToolButton);
    horizontalLayout2->addWidget(downArrowToolButton);
    horizontalLayout2->addWidget(buttonBox);
    verticalLayout->addLayout(horizontalLayout2);

    setFixedSize(602, 503);
    numQSpinBox->setValue(10);
    // The model exists only from here on, so the selection below and the slots that use it depend
    // on this call.
    init(10);
    if (model)
        tableView->setCurrentIndex(model->index(0, 2));
    upArrowToolButton->setToolTip(tr("Move question up"));
    downArrowToolButton->setToolTip(tr("Move question down"));

    // editingFinished comes on Enter or when focus leaves, not on each keystroke: typing 12 does
    // not first cut the table down to 1 row.
    connect(numQSpinBox, &QSpinBox::editingFinished, this, &NewAnswerKey::numOfQChanged);
    connect(tableView, &QTableView::clicked, this, &NewAnswerKey::clickedRowHandler);
    connect(upArrowToolButton, &QToolButton::pressed, this, &NewAnswerKey::upArrowPressed);
    connect(downArrowToolButton, &QToolButton::pressed, this, &NewAnswerKey::downArrowPressed);
    connect(buttonBox->button(QDialogButtonBox::Save), &QPushButton::clicked, this,
            &NewAnswerKey::cmdSaveClicked);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &NewAnswerKey::cmdCancelClicked);
    // cmdCancelClicked undoes changes and closes the database but leaves the dialog open; this
    // connection is what dismisses it.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &NewAnswerKey::reject);
}

void NewAnswerKey::init(int numberOfQuestions)
{
    numOfQuestions = numberOfQuestions;
    // A blank name starts a new key in the course folder; otherwise the named file itself is
    // opened. The connection is a child of the dialog and goes with it.
    if (fileName.trimmed().isEmpty())
        connection = new dbConnection(settings->getCurrentCoursePath(), false, this);
    else
        connection = new dbConnection(fileName.trimmed(), true, this);
    model = connection->model();
    // The question column is written below, so it is unlocked until the numbering is done and
    // locked again before the user can edit.
    model->enableQuestionEditing();
    if (!fileName.trimmed().isEmpty()) {
        // rowCount covers only the rows fetched so far, so everything is loaded before it is used
        // as the number of questions.
        while (model->canFetchMore())
            model->fetchMore();
        numQSpinBox->setValue(model->rowCount());
        numOfQuestions = numQSpinBox->value();
        // Every row is renumbered, also those beyond what the spin box shows.
        for (int r = 0; r < model->rowCount(); ++r)
            model->setData(model->index(r, 1), r + 1);
    } else {
        appendRows(0, numOfQuestions);
    }

    tableView->setModel(model);
    // Has to follow setModel: without a model the view has no column to hide.
    tableView->hideColumn(0);
    model->disableQuestionEditing();
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setShowGrid(true);
    tableView->setAlternatingRowColors(false);
    tableView->verticalHeader()->hide();
    // Row r stands for question r + 1 and the arrows swap adjacent rows, so the view must keep the
    // model's order.
    tableView->setSortingEnabled(false);
    tableView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView->setColumnWidth(1, 80);
    tableView->setColumnWidth(2, 400);
    tableView->horizontalHeader()->setStretchLastSection(true);
}

// Rows from..to-1 as new questions with the course's correct-choice points.
void NewAnswerKey::appendRows(int from, int to)
{
    const double points = settings->getPerformanceCorrectChoice();
    model->insertRows(from, to - from);
    for (int r = from; r < to; ++r) {
        // Rows count from 0 and questions from 1: growing from 10 to 12 fills rows 10 and 11 as
        // questions 11 and 12.
        model->setData(model->index(r, 1), r + 1);
        // The empty answer makes cmdSaveClicked refuse the key until something is typed here.
        model->setData(model->index(r, 2), QString());
        model->setData(model->index(r, 3), points);
    }
}

void NewAnswerKey::numOfQChanged()
{
    if (!model)
        return;
    const int wanted = numQSpinBox->value();
    const int rows = model->rowCount();
    numOfQuestions = wanted;
    // editingFinished also fires when focus merely leaves the box, so an unchanged count must do
    // nothing.
    if (wanted == rows)
        return;
    if (wanted < rows) {
        currentRow = tableView->currentIndex().row();
        // The selection is moved off the rows about to go. Cutting 10 rows to 5 with row 7 current
        // selects row 4, then removes rows 5 to 9.
        if (currentRow >= wanted) {
            currentRow = wanted - 1;
            tableView->setCurrentIndex(model->index(currentRow, 1));
            numQSpinBox->setFocus();
        }
        model->removeRows(wanted, rows - wanted);
        if (!fileName.isEmpty()) {
            // One backup per visit: Cancel gives back the key as opened.
            if (!fileChanged)
                connection->backupAnswerKey();
            // This changes the opened file itself, so the backup must already exist; fileChanged
            // then makes cmdCancelClicked restore it.
            model->submitAll();
            fileChanged = true;
        }
    } else {
        model->enableQuestionEditing();
        appendRows(rows, wanted);
        model->disableQuestionEditing();
    }
}

void NewAnswerKey::clickedRowHandler(const QModelIndex &index)
{
    currentRow = index.row();
}

// Exchanges answer and points but not column 1, so the numbering stays in sequence. If question 2
// has C and question 3 has A, swapping rows 1 and 2 leaves question 2 with A and question 3 with
// C. Both values are read before either is written, as the first write would otherwise destroy
// one.
void NewAnswerKey::swapRows(int a, int b)
{
    for (int column : {2, 3}) {
        const QVariant first = model->index(a, column).data();
        const QVariant second = model->index(b, column).data();
        model->setData(model->index(a, column), second);
        model->setData(model->index(b, column), first);
    }
}

void NewAnswerKey::upArrowPressed()
{
    if (!model)
        return;
    const int r = tableView->currentIndex().row();
    if (r == 0)
        return;
    // The row is -1 when nothing is current; the press then only selects the first row and moves
    // nothing.
    if (r < 0) {
        tableView->setCurrentIndex(model->index(0, 1));
        tableView->setFocus();
        return;
    }
    swapRows(r, r - 1);
    currentRow = r - 1;
    // The selection follows the moved answer, so repeated presses carry it further up.
    tableView->setCurrentIndex(model->index(currentRow, 1));
}

void NewAnswerKey::downArrowPressed()
{
    if (!model)
        return;
    const int r = tableView->currentIndex().row();
    // Stops at the last row. With an empty table both sides are -1, so this also returns before a
    // row is looked up.
    if (r == model->rowCount() - 1)
        return;
    if (r < 0) {
        tableView->setCurrentIndex(model->index(0, 1));
        tableView->setFocus();
        return;
    }
    swapRows(r, r + 1);
    currentRow = r + 1;
    tableView->setCurrentIndex(model->index(currentRow, 1));
}

QString NewAnswerKey::getFileName()
{
    // The returned name is empty when the user cancels, which cmdSaveClicked takes as a reason to
    // stop without saving.
    const QString saveAsFileName =
        QFileDialog::getSaveFileName(this, tr("Save Answer Key File"),
                                     settings->getCurrentCoursePath() + QStringLiteral("/answerkey.sqlite"),
                                     tr("Sqllite files (*.sqlite)"));
    BXDEBUG << "saveAsFileName=" << saveAsFileName;
    BXDEBUG << "fileName=" << saveAsFileName;
    return saveAsFileName;
}

void NewAnswerKey::warn(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Answer Key"), text, QMessageBox::Ok, this);
    box.setWindowFlags(Qt::Sheet);
    box.exec();
}

void NewAnswerKey::cmdSaveClicked()
{
    // Commits a cell that is being edited.
    buttonBox->setFocus();
    if (!model)
        return;
    // The whole key is checked before a file name is asked for. An answer of spaces alone counts
    // as empty, and the first such row ends the attempt with the dialog still open.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 2).data().toString().trimmed().isEmpty()) {
            warn(
                tr("To save an incomplete answer key, the text \"BLANK\" must be typed in the Correct Answer "
                   "field."));
            return;
        }
    }
    const QString name = getFileName();
    if (name.isEmpty())
        return;
    const dbConnection::dbSaveStatus status = connection->save(name);
    // A refused write was rolled back with the backup; any other outcome
    // wrote the key and dropped its backup.
    if (status != dbConnection::SaveRecordsFailed)
        fileChanged = false;
    // Only SaveOk closes the dialog; after each failure it stays open with its rows, so the user
    // can try again.
    switch (status) {
    case dbConnection::SaveOk:
        accept();
        return;
    case dbConnection::SaveRecordsFailed:
        warn(tr("Unable to save records to the database."));
        return;
    case dbConnection::OverwriteFailed:
        warn(tr("Unable to overwrite to existing file please verify the path and then try again."));
        return;
    case dbConnection::RenameFailed:
        warn(
            tr("Error renaming the file to a new name please make sure the file does not already exist or is "
               "not open by another process and then try again."));
        return;
    }
}

void NewAnswerKey::cmdCancelClicked()
{
    // Set only when rows were removed from an opened file, the one change that made a backup. The
    // restore comes before the database is closed.
    if (fileChanged)
        connection->restoreAnswerKey();
    // Cleared so that a second call, such as one from closeEvent, does not restore again.
    fileChanged = false;
    connection->closeDatabase();
}

void NewAnswerKey::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame does not click Cancel, so the same undo is run here before
    // QDialog handles the event.
    cmdCancelClicked();
    QDialog::closeEvent(event);
}

void NewAnswerKey::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in the spin box has already committed the count there; passing it on to QDialog
        // could also press the default button.
        if (numQSpinBox->hasFocus())
            event->ignore();
        else
            QDialog::keyPressEvent(event);
        return;
    }
    // Every other key, Escape among them, does nothing here.
    event->accept();
}
