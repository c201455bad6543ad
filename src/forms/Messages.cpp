#include "Messages.h"

#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace forms {

namespace {

// The boxes are titled with the name the host gives its application. A host that
// gave it none leaves Qt's stand-in, the program's file name, which means nothing to
// the user: the module's own name then.
QString boxTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty() || name == QCoreApplication::applicationName())
        return QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento");
    return name;
}

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, boxTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    forms::keepFromMinimising(&box);
    box.exec();
}
} // namespace

void showInformation(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text);
}

void showWarning(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Warning, text);
}

void showError(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, text);
}

} // namespace forms
