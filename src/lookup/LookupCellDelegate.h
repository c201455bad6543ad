#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace lookup {

// Draws each cell of a lookup grid in the text and background colours its dialog
// chooses for the row, whatever the style would use for a selected row.
class LookupCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Colours
    {
        QColor text;
        QColor background;
    };
    using ColoursOf = std::function<Colours(int row)>;

    LookupCellDelegate(ColoursOf colours, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ColoursOf m_colours;
};

} // namespace lookup
