#pragma once

#include <QStandardItem>

// Every cell of the gradebook table.
class GradebookTableWidgetItem : public QStandardItem
{
public:
    using QStandardItem::QStandardItem;
    bool operator<(const QStandardItem &other) const override;
};
