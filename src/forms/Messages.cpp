#include "Messages.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace forms {

namespace {
void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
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
