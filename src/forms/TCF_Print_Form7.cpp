/*
 * Builds a report form with buttons to view, print and close, on top of the form template's
 * toolbar. A click on view or print passes through the error handling to runGuarded, which first
 * completes the focused control and then runs the command unless one is already running. The menu
 * entries click the buttons and so share that path. The two commands are empty here; Preview shows
 * a report in a preview window of its own, and B_ConfiguraClick opens the print settings.
 */
#include "TCF_Print_Form7.h"

#include "HandleEvent.h"
#include "SilentAbort.h"
#include "WindowLook.h"

#include <QAction>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent) : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setFixedSize(481, 199);

    // Each call appends to the toolbar, so the order of these statements is the order on the
    // screen: view, print, a gap, close.
    B_Visualiza = commandButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = commandButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    Template_Separator2 = new QWidget(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setFixedSize(8, 26);
    ToolBar1->addWidget(Template_Separator2);
    B_Sair = commandButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // Closing goes through the error handling but not through runGuarded, so the busy flag does
    // not hold it back.
    connect(B_Sair, &QToolButton::clicked, this, [this] { forms::handleEvent(this, [this] { B_SairClick(B_Sair); }); });

    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    Visualiza1 = Print_PopupMenu->addAction(QStringLiteral("&Visualiza"));
    Visualiza1->setObjectName(QStringLiteral("Visualiza1"));
    Visualiza1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    Imprime1 = Print_PopupMenu->addAction(QStringLiteral("&Imprime"));
    Imprime1->setObjectName(QStringLiteral("Imprime1"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = Print_PopupMenu->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(Visualiza1, &QAction::triggered, this, [this] { Visualiza1Click(Visualiza1); });
    connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });

    // Connects the view and print buttons, so it has to come after they are created.
    FormCreate();
}

TCF_Print_Form7::~TCF_Print_Form7() = default;

QToolButton *TCF_Print_Form7::commandButton(const QString &name, const QString &caption, const QString &hint)
{
    // The forms:: prefix is needed, since the bare name would find this method itself.
    QToolButton *button = forms::commandButton(ToolBar1, name, caption, hint, QSize(65, 26));
    ToolBar1->addWidget(button);
    return button;
}

// Installs the busy guard: the buttons run the guards, which run the commands.
void TCF_Print_Form7::FormCreate()
{
    // handleEvent is the outermost call, so whatever the guard, an exit handler or the command
    // throws ends there.
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { forms::handleEvent(this, [this] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { forms::handleEvent(this, [this] { ExecutaImprime(B_Imprime); }); });
    BotaoClicado = false;
}

void TCF_Print_Form7::ExecutaVisualiza(QObject *Sender)
{
    runGuarded(Sender, &TCF_Print_Form7::B_VisualizaClick);
}

void TCF_Print_Form7::ExecutaImprime(QObject *Sender)
{
    runGuarded(Sender, &TCF_Print_Form7::B_ImprimeClick);
}

// Both commands share one flag, so printing is also refused while a preview is open. The exit
// handler of the focused control runs first; if it throws, the command does not start and the flag
// stays untouched.
void TCF_Print_Form7::runGuarded(QObject *Sender, void (TCF_Print_Form7::*command)(QObject *))
{
    clearActiveControl();
    // A command that lets events through (a modal preview, a long generation) must
    // not be entered a second time.
    if (BotaoClicado)
        throw forms::SilentAbort();
    // Set only after the check: a refused second call leaves by its exception before clearFlag
    // exists, and so cannot clear the flag of the command still running.
    BotaoClicado = true;
    // Clears the flag however the command ends. With a plain assignment after the call, a command
    // that throws would leave both buttons refusing every later click.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{BotaoClicado};
    (this->*command)(Sender);
}

// Empty here, but a click still runs the exit handler of the focused control on its way.
void TCF_Print_Form7::B_VisualizaClick(QObject *) {}

void TCF_Print_Form7::B_ImprimeClick(QObject *) {}

void TCF_Print_Form7::B_SairClick(QObject *)
{
    close();
}

void TCF_Print_Form7::ToolButton6Click(QObject *)
{
    close();
}

void TCF_Print_Form7::B_ConfiguraClick(QObject *)
{
    // Created on first use and then kept, so that settings accepted in the dialog are still there
    // when it is opened again. The result of exec() is not needed, because the dialog writes
    // accepted settings to the printer itself.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    QPrintDialog PrintDialog1(m_printer.get(), this);
    PrintDialog1.setOption(QAbstractPrintDialog::PrintPageRange, true);
    PrintDialog1.exec();
}

// Going through the button brings in the error handling and the busy guard.
void TCF_Print_Form7::Visualiza1Click(QObject *)
{
    B_Visualiza->click();
}

void TCF_Print_Form7::Imprime1Click(QObject *)
{
    B_Imprime->click();
}

void TCF_Print_Form7::Sair1Click(QObject *)
{
    B_Sair->click();
}

void TCF_Print_Form7::Preview(QObject *, TCF_Preview7::Report Report)
{
    // The window is deleted by the event loop later and not on the spot, so events still under way
    // for it can finish. Until then TCF_Preview7::current() keeps returning it.
    const auto release = [](TCF_Preview7 *window) { window->deleteLater(); };
    // The preview has no parent, so this pointer alone sees to its release, also when the
    // generator throws out of Execute.
    const std::unique_ptr<TCF_Preview7, decltype(release)> preview(new TCF_Preview7(nullptr), release);
    preview->Execute(std::move(Report));
}
