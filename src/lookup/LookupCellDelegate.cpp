#include "LookupCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace lookup {

LookupCellDelegate::LookupCellDelegate(ColoursOf colours, QObject *parent)
    : QStyledItemDelegate(parent), m_colours(std::move(colours))
{
}

void LookupCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const Colours colours = m_colours(index.row());
    painter->fillRect(opt.rect, colours.background);
    // The colours chosen here replace the style's own selection look.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A tick box keeps the ordinary box colours, so that its tick reads on a dark row
    // as on a light one.
    QStyleOptionViewItem box(opt);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.backgroundBrush = colours.background;
    opt.palette.setColor(QPalette::Text, colours.text);
    opt.palette.setColor(QPalette::WindowText, colours.text);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (box.features & QStyleOptionViewItem::HasCheckIndicator) {
        box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
        box.state = (box.state & QStyle::State_Enabled)
                    | (box.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
}

} // namespace lookup
