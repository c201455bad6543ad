#pragma once

#include "TCF_Global_Form7.h"
#include "TCF_Preview7.h"

#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QToolButton;

// The ancestor of every report parameter window: the template with the commands
// preview, print and close in its toolbar, and a busy guard around the preview and
// print commands. A descendant gives the window its caption and controls and
// overrides B_VisualizaClick and B_ImprimeClick with its commands (one may call the
// other; Sender tells the buttons apart).
//
// The guard: before a command the focus leaves the focused control, so that its
// exit handler has run (when that handler fails the command does not start); a
// command clicked while another one runs is refused without a word; the busy flag is
// cleared however the command ends, and an error reaches the standard error box.
class TCF_Print_Form7 : public TCF_Global_Form7
{
    Q_OBJECT

public:
    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    void B_SairClick(QObject *Sender);
    void ToolButton6Click(QObject *Sender);
    // Runs the printer selection dialog; the choice is kept by the form's printer.
    void B_ConfiguraClick(QObject *Sender);
    // The menu items click their buttons, so that commands pass through the guard.
    void Visualiza1Click(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    // Shows a report in a preview window of its own (no owner), modally, and
    // releases the window when the user closes it.
    void Preview(QObject *Sender, TCF_Preview7::Report Report);

    QToolButton *B_Visualiza;
    QToolButton *B_Imprime;
    QWidget *Template_Separator2;
    QToolButton *B_Sair;
    // Attached to nothing: its shortcuts work only once a descendant adds the menu's
    // actions to its window or shows the menu.
    QMenu *Print_PopupMenu;
    QAction *Visualiza1;
    QAction *Imprime1;
    QAction *N2;
    QAction *Sair1;

protected:
    // The commands; empty here. Sender is the clicked button.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);

private:
    void FormCreate();
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    void runGuarded(QObject *Sender, void (TCF_Print_Form7::*command)(QObject *));
    QToolButton *commandButton(const QString &name, const QString &caption, const QString &hint);

    bool BotaoClicado = false;
    std::unique_ptr<QPrinter> m_printer;
};
