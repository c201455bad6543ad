/*
 * Supplies the font, the caption colour and the flat toolbar buttons that windows share, each
 * built afresh on every call.
 */
#include "WindowLook.h"

#include <QToolButton>

namespace forms {

QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPointSize(8);
    return font;
}

QColor navy()
{
    return QColor(0, 0, 128);
}

QToolButton *commandButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                           const QSize &size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click thus leaves the focus where it is and runs no exit handler; a command that needs one
    // run must move the focus itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(size);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    // Navy while it can be used; a disabled command keeps the style's greyed caption.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, navy());
    // Without the inactive group the caption would lose its navy whenever the window is not the
    // active one.
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, navy());
    button->setPalette(palette);
    return button;
}

} // namespace forms
