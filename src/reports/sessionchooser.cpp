/*
 * Builds the tickable list of course sessions that a derived form completes with its own Next
 * step. fillSessionTable loads the course through exportData and makes one row per session,
 * keeping the title items in sessionItems under the session's index in that load. The ticks live
 * on those items: the select buttons set them, collectSelectedSessions turns them into
 * selectedSessions, and restoreSelectedSessions puts them back after a refill. So the table must
 * be filled before ticks are collected or restored, and the map must be rebuilt whenever the rows
 * are.
 */
#include "reports/sessionchooser.h"

#include "core/ballotixsettings.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "gradebook/model/coursegradebook.h"
#include "polling/warning/multipleclickerswarning.h"
#include "reports/dlexportdata.h"
#include "sessions/clssession.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Sets no captions here: retranslate is virtual, and a call from this constructor would reach this
// class's version and not a derived form's.
SessionChooser::SessionChooser(BallotixSettings *settings, BallotixVariables *variables,
                               CourseGradebook *gradebook, QWidget *parent)
    : QDialog(parent), exportData(new DLExportData(settings, variables, gradebook)), settings(settings),
      variables(variables), gradebook(gradebook)
{
    resize(formWidth, 476);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 20);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);

    auto *formatRow = new QHBoxLayout;
    formatRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    formatRow->addWidget(label_2);
    lblExportFormat = new QLabel(this);
    lblExportFormat->setObjectName(QStringLiteral("lblExportFormat"));
    formatRow->addWidget(lblExportFormat);
    fileFormat = new QComboBox(this);
    fileFormat->setObjectName(QStringLiteral("fileFormat"));
    fileFormat->setMinimumWidth(300);
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (entry.listed)
            fileFormat->addItem(entry.type == LMSGeneral ? tr("General (No LMS)") : tr(entry.name));
    }
    // Kept for the form's sake: the roster source decides the format.
    fileFormat->hide();
    formatRow->addWidget(fileFormat);
    formatRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(formatRow);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setColumnCount(2);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on a header reorders the rows, which is why the rest of the class finds sessions
    // through sessionItems and not by row number.
    table->setSortingEnabled(true);
    table->horizontalHeader()->setDefaultSectionSize(220);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(table);

    auto *selectRow = new QHBoxLayout;
    selectAll = new QPushButton(this);
    selectAll->setObjectName(QStringLiteral("selectAll"));
    deSelectAll = new QPushButton(this);
    deSelectAll->setObjectName(QStringLiteral("deSelectAll"));
    selectRow->addWidget(selectAll);
    selectRow->addWidget(deSelectAll);
    selectRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(selectRow);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);

    // Fixes the starting size, 509 by 476. Later only the width is changed, by
    // fitColumnsToContents.
    setFixedSize(size());
    // setWindowFlags hides a window that is already shown, so the flag is dropped here, before the
    // first show.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    connect(selectAll, &QPushButton::clicked, this, &SessionChooser::selectAllButtonClicked);
    connect(deSelectAll, &QPushButton::clicked, this, &SessionChooser::deSelectAllButtonClicked);
    // Only Next accepts: it checks the choice first.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &SessionChooser::nextButtonClicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SessionChooser::~SessionChooser()
{
    // Its parent is the gradebook window, which outlives choosers made per
    // report: the loaded sessions go with the chooser.
    delete exportData;
}

// Holds the texts that follow the interface language, so that it can run again on a language
// change. An override that adds its own texts has to call this one too.
void SessionChooser::retranslate()
{
    label_2->setText(tr("File Format:"));
    table->setHorizontalHeaderLabels({tr("Session Title"), tr("Date")});
    selectAll->setText(tr("Select All"));
    deSelectAll->setText(tr("Deselect All"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Next"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// The virtual call lets a derived form refresh its own texts as well. The event still goes on to
// QDialog, which does its own handling.
void SessionChooser::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Reads the setting at the moment of the call; the label does not follow a later change until this
// runs again.
void SessionChooser::showFormat()
{
    lblExportFormat->setText(LMSManagement::convertToLongQString(settings->getCms()));
}

// One flag decides both choices: true gives the long date text with every row ticked, false the
// export's date text with none ticked.
bool SessionChooser::fillSessionTable(bool forReport)
{
    return fillSessionTable(forReport, forReport);
}

bool SessionChooser::fillSessionTable(bool longDate, bool ticked)
{
    exportData->loadCourseData();
    sessionCount = exportData->getSessionCount();
    if (sessionCount < 1)
        return false;
    // The title items are deleted first, and each takes itself out of the table as it goes.
    // clearContents then deletes only what is left, the date items. The other way round,
    // sessionItems would hold pointers to items already deleted.
    qDeleteAll(sessionItems);
    sessionItems.clear();
    // With sorting on, setting a title could move its row at once, and the date set next for row i
    // would land beside another session.
    table->setSortingEnabled(false);
    table->clearContents();
    table->setHorizontalHeaderLabels({tr("Session Title"), tr("Date")});
    table->setRowCount(sessionCount);
    table->setColumnCount(2);
    for (int i = 0; i < sessionCount; ++i) {
        clsSession *session = exportData->getSession(i);
        const QString date =
            (longDate ? session->getSessionDateLong()
                      : clsSession::formatDate(session->getSessionDate(), QLocale::LongFormat)) +
            QStringLiteral(", ") + session->getSessionTime();
        auto *name = new QTableWidgetItem(session->getSessionName());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A report starts with every session; an export or upload with none.
        name->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        auto *when = new QTableWidgetItem(date);
        // The date cell is not checkable, so a row has a single tick, the one on its title, and
        // that is the one collected.
        when->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        for (QTableWidgetItem *item : {name, when}) {
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            item->setStatusTip(date);
        }
        table->setItem(i, 0, name);
        table->setItem(i, 1, when);
        // The key is the index in the loaded list. It equals the row only until sorting is
        // switched on again below.
        sessionItems.insert(i, name);
        table->setRowHeight(i, 30);
    }
    // Sorts at once by the header's current column, so nothing after this may take row i for
    // session i.
    table->setSortingEnabled(true);
    fitColumnsToContents();
    return true;
}

// Adds up frame, scroll bar, columns and margins, then holds the sum between formWidth and the
// screen's width. With a frame of 1, a scroll bar of 17, columns of 300 and 250 and margins of 20,
// that is 2 + 17 + 550 + 40 = 609, and the form becomes 609 wide. Columns of 100 each need only
// 259, so it stays at 509.
void SessionChooser::fitColumnsToContents()
{
    // Titles and long dates are shown whole: each column as wide as its
    // widest text, and the form widened to hold both, within the screen.
    QHeaderView *header = table->horizontalHeader();
    // A stretched last column reports the width it was given and not the width of its text, so
    // stretching is off while measuring.
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    int needed = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c)
        needed += header->sectionSize(c);
    const QMargins margins = layout()->contentsMargins();
    needed += margins.left() + margins.right();
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen to ask, the room equals the need and sets no limit.
    const int room = shown ? shown->availableGeometry().width() : needed;
    // Wider than the screen: the columns keep their widths and scroll.
    header->setStretchLastSection(needed <= room);
    setFixedWidth(std::max(formWidth, std::min(needed, room)));
}

void SessionChooser::selectAllButtonClicked()
{
    for (QTableWidgetItem *item : qAsConst(sessionItems))
        item->setCheckState(Qt::Checked);
}

void SessionChooser::deSelectAllButtonClicked()
{
    for (QTableWidgetItem *item : qAsConst(sessionItems))
        item->setCheckState(Qt::Unchecked);
}

// QMap runs in key order, so ticks on sessions 2 and 0 are stored as 0, 2 however the table is
// sorted. The title is kept beside the index for restoreSelectedSessions to compare.
void SessionChooser::collectSelectedSessions()
{
    selectedSessions.clear();
    for (auto it = sessionItems.cbegin(); it != sessionItems.cend(); ++it)
        if (it.value()->checkState() == Qt::Checked)
            selectedSessions.insert(it.key(), QStringList{it.value()->text()});
}

// Runs after a refill and only adds ticks, so rows the refill ticked stay ticked. If index 1 was
// "Quiz" and the reloaded list has "Review" there, the titles differ and the row is left alone.
void SessionChooser::restoreSelectedSessions()
{
    for (auto it = selectedSessions.cbegin(); it != selectedSessions.cend(); ++it)
        if (QTableWidgetItem *item = sessionItems.value(it.key()))
            if (item->text() == it.value().value(0))
                item->setCheckState(Qt::Checked);
}

// Returns only once the box is closed. Qt::Sheet makes it slide from its parent window on macOS.
void SessionChooser::information(QWidget *parent, const QString &title, const QString &text,
                                 const QString &informative)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setWindowFlags(Qt::Sheet);
    box.setInformativeText(informative);
    box.exec();
}

void SessionChooser::showMultipleClickers(MultipleClickersWarning *warning, uint initiator)
{
    if (!warning)
        return;
    warning->setShowInitiator(initiator);
    if (warning->isMultipleClickersInSession()) {
        // The table is filled before the window opens. open returns at once, so the local loop is
        // what holds the caller until the warning is done with.
        warning->fillTable();
        warning->open();
        warning->execLocalLoop();
    } else {
        warning->clearSessionData();
    }
}
