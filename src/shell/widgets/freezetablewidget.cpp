/*
 * Lays a second table view over the main one, so that column 0 stays put while the rest scrolls
 * sideways. The main view leads: its header signals and resize events reach the methods here,
 * which copy the sizes to the overlay and place it again. Vertical scrolling runs both ways
 * between the two scroll bars.
 */
#include "shell/widgets/freezetablewidget.h"

#include "shell/widgets/headerstyle.h"

#include <QHeaderView>
#include <QScrollBar>

FreezeTableWidget::FreezeTableWidget(QAbstractItemModel *model)
{
    // The model comes first, since init() reads its column count and hands it on to the overlay.
    setModel(model);
    // The header styles go with the table.
    auto *mainHeaderStyle = new HeaderStyle(style());
    mainHeaderStyle->setParent(this);
    horizontalHeader()->setStyle(mainHeaderStyle);
    frozenTableView = new QTableView(this);
    auto *frozenHeaderStyle = new HeaderStyle(frozenTableView->style());
    frozenHeaderStyle->setParent(this);
    frozenTableView->horizontalHeader()->setStyle(frozenHeaderStyle);
    init();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionWidth);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionHeight);
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this,
            &FreezeTableWidget::updateFrozenTableGeometry);
    // The two scroll bars drive each other; the loop ends because setValue() with the value
    // already held emits nothing.
    connect(frozenTableView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozenTableView->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

FreezeTableWidget::~FreezeTableWidget()
{
    // The base view's teardown still moves its headers.
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(verticalHeader(), nullptr, this, nullptr);
    // The overlay goes only after the disconnects, as the resize slots use this pointer.
    delete frozenTableView;
}

void FreezeTableWidget::init()
{
    setWordWrap(false);
    frozenTableView->setWordWrap(false);

    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    frozenTableView->setModel(model());
    frozenTableView->verticalHeader()->hide();
    frozenTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Both are children of this table, so the overlay must be stacked above the viewport to be
    // seen.
    viewport()->stackUnder(frozenTableView);
    frozenTableView->setStyleSheet(QStringLiteral("QTableView { border: none;}"));

    // Hides the columns the model has at this moment, so the model needs its columns before the
    // table is built.
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 1; column < columns; ++column)
        frozenTableView->setColumnHidden(column, true);
    frozenTableView->setColumnWidth(0, columnWidth(0));

    frozenTableView->setSelectionMode(QAbstractItemView::NoSelection);
    frozenTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozenTableView->setShowGrid(true);
    frozenTableView->setAlternatingRowColors(true);
    frozenTableView->setSortingEnabled(false);
    frozenTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozenTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenTableView->show();

    updateFrozenTableGeometry();

    // Both views must scroll vertically by pixel, or the same scroll bar value would mean
    // different offsets in the two.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    frozenTableView->setVerticalScrollMode(ScrollPerPixel);
}

void FreezeTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (logicalIndex != 0)
        return;
    int w = newSize;
    // In a table 500 wide the limit is 400, so a drag to 450 is set back to 400. That
    // setColumnWidth() call enters this slot again with 400, which passes the test and ends the
    // recursion.
    const int limit = width() - scrollingRoom;
    if (w > limit) {
        w = limit;
        setColumnWidth(0, limit);
    }
    frozenTableView->setColumnWidth(0, w);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    frozenTableView->setRowHeight(logicalIndex, newSize);
}

void FreezeTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

QModelIndex FreezeTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveLeft && current.column() > 0) {
        const int x = visualRect(current).topLeft().x();
        const int frozenWidth = frozenTableView->columnWidth(0);
        if (x < frozenWidth) {
            // A cell under the overlay still lies inside the viewport, so it is scrolled clear
            // here. With scroll value 300, x 40 and frozen width 120 the new value is 220, which
            // moves the cell 80 pixels right to the overlay's edge.
            const int value = horizontalScrollBar()->value() + x - frozenWidth;
            horizontalScrollBar()->setValue(value);
        }
    }
    return current;
}

void FreezeTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Column 0 is always in sight.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

void FreezeTableWidget::updateFrozenTableGeometry()
{
    // The frozen header sizes itself to column 0 alone; wrapped session
    // names make the main header taller, and the rows must stay level.
    frozenTableView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The overlay covers header and rows but ends above the main view's horizontal scroll bar.
    frozenTableView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                                 viewport()->height() + horizontalHeader()->height());
}
