/*
 * Polls for the active modal window from a repeating timer, so the answers come from inside the
 * nested event loop that a blocking dialog runs. poll records and answers message boxes itself;
 * other dialogs go to one handler, which printToFile replaces.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start(10);
}

void ModalAnswerer::printToFile(const QString &path)
{
    // path is captured by value, because the handler runs long after this call has returned.
    setDialogHandler([path](QDialog *d) {
        auto *file = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (qobject_cast<QPrintDialog *>(d) && file) {
            file->setText(path);
            d->accept();
        } else {
            d->reject();
        }
    });
}

void ModalAnswerer::poll()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        m_texts.append(box->text());
        m_titles.append(box->windowTitle());
        m_icons.append(box->icon());
        if (QAbstractButton *button = box->button(m_answer))
            button->click();
        else
            box->reject();
        return;
    }
    // A dialog is handed over once; the handler may keep it open for a while.
    if (m_handled.contains(dialog))
        return;
    // A QPointer clears when its dialog is destroyed, so a later dialog at the same address still
    // counts as new.
    m_handled.append(dialog);
    QPointer<QDialog> guard(dialog);
    if (m_dialogHandler)
        m_dialogHandler(dialog);
    else if (guard)
        dialog->reject();
}
