/*
 * Compares gradebook cells by QStandardItem's own ordering, unchanged.
 */
#include "gradebook/gradebooktablewidgetitem.h"

bool GradebookTableWidgetItem::operator<(const QStandardItem &other) const
{
    return QStandardItem::operator<(other);
}
