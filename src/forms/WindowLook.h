#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QSize;
class QToolButton;
class QWidget;

// The look shared by the product's windows.
namespace forms {

// MS Sans Serif at 8 points where it is installed, else a look-alike.
QFont windowFont();
// The navy of group titles and of the command buttons' captions.
QColor navy();
// A flat toolbar command: bold navy caption under the place of its glyph, a hint,
// and no focus of its own (so that the focused control keeps it).
QToolButton *commandButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                           const QSize &size);

} // namespace forms
