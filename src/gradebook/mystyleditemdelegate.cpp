/*
 * Paints through a copy of the option, since the one passed in is const, and changes only the
 * decoration's alignment.
 */
#include "gradebook/mystyleditemdelegate.h"

void MyStyledItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem top(option);
    top.decorationAlignment = Qt::AlignTop;
    QStyledItemDelegate::paint(painter, top, index);
}
