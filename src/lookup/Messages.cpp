/*
 * Builds a message box on the stack and runs it modally, so both public functions return only once
 * the user has closed it; they differ in icon and caption.
 */
#include "Messages.h"

#include <QMessageBox>

namespace lookup {

namespace {

void show(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void showInformation(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, QStringLiteral("Informação"), text);
}

void showError(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, QStringLiteral("Erro"), text);
}

} // namespace lookup
