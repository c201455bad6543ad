#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QDialog;

// Answers the modal windows that open while it lives, the way a user would, so that
// a test can drive code that shows message boxes or modal dialogs. Message boxes are
// recorded (text, icon and title) and answered with the given button; any other modal
// dialog is handed to the dialog handler (by default it is rejected).
//
//   ModalAnswerer answerer;
//   QTest::mouseClick(button, Qt::LeftButton);
//   QCOMPARE(answerer.texts(), QStringList{"Nenhum Mapeamento Encontrado Nesta Data! "});
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);

    // Called once for each modal dialog that is not a message box; it must close it
    // (or let it close) for the code under test to go on.
    void setDialogHandler(std::function<void(QDialog *)> handler) { m_dialogHandler = std::move(handler); }
    // A dialog handler that prints to the PDF file path whenever a print dialog opens,
    // as a user typing the file name and pressing Print; any other dialog is rejected.
    void printToFile(const QString &path);

    QStringList texts() const { return m_texts; }
    QStringList titles() const { return m_titles; }
    QList<QMessageBox::Icon> icons() const { return m_icons; }
    int count() const { return int(m_texts.size()); }

private:
    void poll();

    QMessageBox::StandardButton m_answer;
    std::function<void(QDialog *)> m_dialogHandler;
    QTimer m_timer;
    QStringList m_texts;
    QStringList m_titles;
    QList<QMessageBox::Icon> m_icons;
    QList<QPointer<QDialog>> m_handled;
};
