#pragma once

#include <QTableView>

class QAbstractItemModel;

// A table whose first column stays in place while the others scroll
// horizontally: a second view over the same model, showing column 0 only, is
// laid over the left edge and kept in step with the main view's column-0
// width, row heights and vertical scrolling. Both headers wrap their texts.
class FreezeTableWidget : public QTableView
{
    Q_OBJECT
public:
    explicit FreezeTableWidget(QAbstractItemModel *model);
    ~FreezeTableWidget() override;

    QTableView *frozenView() const { return frozenTableView; }
    // The room column 0 always leaves for the scrolling columns.
    static constexpr int scrollingRoom = 100;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);

private:
    void init();
    void updateFrozenTableGeometry();

    QTableView *frozenTableView;
};
