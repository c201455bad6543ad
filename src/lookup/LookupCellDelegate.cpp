#include "LookupCellDelegate.h"

#include <QApplication>
#include <QPainter>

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
    opt.backgroundBrush = colours.background;
    opt.palette.setColor(QPalette::Text, colours.text);
    opt.palette.setColor(QPalette::WindowText, colours.text);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
