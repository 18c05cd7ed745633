/*
 * Shows a table of transmission issues in a modal dialog with a single Close button. The
 * constructor builds the widgets and column set-up once, and each display refills the table from
 * the stored rows before the dialog opens, so the rows must be in place by then. A language change
 * redoes only the title and headers, and the cells keep their text.
 */
#include "lmssync/transmissionreport.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TransmissionReport::TransmissionReport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TransmissionReport"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(770, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("table"));
    layout->addWidget(tableWidget);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so this connection is the one that shuts the dialog.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    tableWidget->setRowCount(6);
    // Header labels land only on columns that exist, so the count is set before the headers.
    tableWidget->setColumnCount(columnCount);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setShowGrid(true);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->setSortingEnabled(true);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTableHeaders();
    tableWidget->verticalHeader()->setDefaultSectionSize(20);
    tableWidget->horizontalHeader()->setDefaultSectionSize(110);
    tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    retranslate();
}

void TransmissionReport::retranslate()
{
    setWindowTitle(tr("Transmission Report"));
    setTableHeaders();
}

void TransmissionReport::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void TransmissionReport::setTableHeaders()
{
    tableWidget->setHorizontalHeaderLabels({tr("#"), tr("Transmission Issue"), tr("LMS Course"),
                                            tr("Ballotix Session"), tr("Student ID"), tr("Score")});
    if (QTableWidgetItem *first = tableWidget->horizontalHeaderItem(0))
        first->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool TransmissionReport::fillTable()
{
    rowCount = rows.size();
    // This deletes the header items as well as the cells, so the headers are set again below and
    // the pointers kept in rowItems are dropped with them.
    tableWidget->clear();
    rowItems.clear();
    setTableHeaders();
    tableWidget->setRowCount(rowCount);
    tableWidget->setColumnCount(columnCount);
    // With sorting on, setting a cell in the sorted column could move its row mid-fill, and the
    // remaining cells would land in another row.
    tableWidget->setSortingEnabled(false);
    for (int r = 0; r < rowCount; ++r) {
        const QStringList &cells = rows.at(r);
        const QString position = QString::number(r);
        QList<QTableWidgetItem *> items;
        // Column 0 shows the zero-based position, and the row's own first entry is not used. A row
        // {"x", "Late"} at index 3 shows "3", "Late", then blanks.
        for (int c = 0; c < columnCount; ++c) {
            // A short row shows empty cells rather than shifting.
            auto *item = new QTableWidgetItem(c == 0 ? position : cells.value(c));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Every cell carries its index in rows, which still identifies the entry once sorting
            // has moved it.
            item->setStatusTip(position);
            item->setToolTip(item->text());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            tableWidget->setItem(r, c, item);
            items << item;
        }
        tableWidget->setRowHeight(r, 30);
        rowItems.insert(r, items);
    }
    // Turning sorting on sorts at once. Cells compare as text, so position "10" comes before "2".
    tableWidget->setSortingEnabled(true);
    // The issue and detail texts are long; the other columns keep their width.
    if (rowCount > 0) {
        tableWidget->resizeColumnToContents(1);
        tableWidget->resizeColumnToContents(2);
    }
    return true;
}

void TransmissionReport::displayTransmissionReportWindow()
{
    fillTable();
    exec();
}
