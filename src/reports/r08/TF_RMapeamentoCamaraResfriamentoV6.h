#pragma once

#include "R08Parametros.h"
#include "forms/TCF_Print_Form7.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TF_PesquisaGlobal7Report;

namespace data {
class Connection;
}

namespace r08 {
class LookupComboBox;
class MaskedDateEdit;
class R08Command;
class R08Report;
} // namespace r08

// The window of the report "R08 - Mapeamento de Câmaras de Resfriamento": the user
// chooses a production line and a slaughter date, may narrow the report to some
// destinations, lots and chambers (typed one per line, or picked through the lookup
// dialog), sets the three options and asks for a preview or a printout. The report
// command itself (scratch keys, data sets) is the command core's; the window gathers
// its inputs, shows its answer and hands the laid-out report to the preview window
// or to the printer.
//
// The connection and the lookup dialog are the module's, not owned; both must
// outlive the window. Errors of the handlers reach the standard error box and the
// window stays usable.
class TF_RMapeamentoCamaraResfriamentoV6 : public TCF_Print_Form7
{
    Q_OBJECT

public:
    TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner, data::Connection &connection,
                                       TF_PesquisaGlobal7Report &pesquisa);
    ~TF_RMapeamentoCamaraResfriamentoV6() override;

    // The command core the window drives: its data sets and fields after a command.
    r08::R08Command &comando() const { return *m_comando; }
    // ppRel, the printed report, kept for as long as the window lives.
    r08::R08Report &relatorio() const { return *m_relatorio; }

    // The parameter controls, top to bottom, with their caption labels.
    QLabel *lblLinha;
    r08::LookupComboBox *DBLookupComboBoxLinha;
    QLabel *lblDataAbate;
    r08::MaskedDateEdit *cxDateEditDataAbate;
    QLabel *lblHabilitacao;
    QPlainTextEdit *edtDestinos;
    QToolButton *b_pesquisaDestino;
    QLabel *lblDestinos;
    QLabel *lblLote;
    QPlainTextEdit *edtLote;
    QToolButton *btnLote;
    QLabel *txtLote;
    QLabel *lblCamara;
    QPlainTextEdit *edtCamara;
    QToolButton *btnCamara;
    QLabel *txtCamara;
    QCheckBox *chkExibirConformePara;
    QCheckBox *chkExibirAssinatura;
    QCheckBox *chkIncluirCamaraSequestro;
    QCheckBox *chkIncluirMapa;

protected:
    void showEvent(QShowEvent *event) override;
    // The preview and print command, bound to both buttons; Sender tells them apart.
    void B_VisualizaClick(QObject *Sender) override;
    void B_ImprimeClick(QObject *Sender) override;

private:
    void criaControles();
    void ligaEventos();

    void FormShow();
    void DBLookupComboBoxLinhaCloseUp(QObject *Sender);
    void b_pesquisaDestinoClick(QObject *Sender);
    void btnLoteClick(QObject *Sender);
    void btnCamaraClick(QObject *Sender);
    void cxDateEditDataAbateExit(QObject *Sender);
    void edtDestinosExit(QObject *Sender);
    void edtLoteExit(QObject *Sender);
    void edtCamaraExit(QObject *Sender);
    void edtDestinosKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtLoteKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtCamaraKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    // Hands a statement to the lookup dialog and appends the chosen values to the box.
    void pesquisa(const QString &sql, QPlainTextEdit *edt, void (TF_RMapeamentoCamaraResfriamentoV6::*exit)(QObject *));
    // A complete date text that is no real date is refused: a warning naming the
    // text, the focus back in the editor, and the action that met it ends quietly.
    void confereDataDoAbate();
    void aguardaBanco(const std::function<void()> &trabalho);
    // The company of the line that is current in the production-line list.
    std::optional<double> empresaDaLinha() const;
    r08::R08Parametros parametros() const;

    data::Connection &m_connection;
    TF_PesquisaGlobal7Report &m_pesquisa;
    std::unique_ptr<r08::R08Command> m_comando;
    std::unique_ptr<r08::R08Report> m_relatorio;
};
