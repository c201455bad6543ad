#pragma once

#include "LookupCellDelegate.h"
#include "LookupDialog.h"
#include "TParametrosPesquisa.h"

#include <QStringList>
#include <optional>

class QCheckBox;

// The multi-select lookup: shows the rows of the caller's SELECT, lets the user
// narrow them by a word and by active state, tick rows and confirm. One instance
// serves the whole module; the caller sets parametrosPesquisa and calls Open.
class TF_PesquisaGlobal7Report : public lookup::LookupDialog
{
    Q_OBJECT
public:
    // The connection is not owned and must outlive the dialog; the dialog only reads.
    explicit TF_PesquisaGlobal7Report(data::Connection &connection, QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;
    // 0-based position, among the data columns (SEL not counted), of the column
    // whose values are returned.
    int ResultField = 0;

    // Shows the dialog modally. Returns the chosen rows' values, as texts in the
    // order of the statement's rows, after OK; nothing after a cancel or when the
    // statement could not be prepared (no message then). Either way the parameters
    // are reset for the next use.
    std::optional<QStringList> Open();

protected:
    void done(int result) override;
    void FormShow() override;
    void B_LocalizaClick() override;
    void gridDoubleClick() override;

private:
    void LimpaParametros();
    void MontaSQL();
    void prepare();
    void collectAnswer(QStringList &answer);
    void sizeColumns(bool toContent);
    void chkAtivosClick();
    void markRows(qint64 (*tick)(qint64 previous));
    lookup::LookupCellDelegate::Colours cxGrid1DBTableView1CustomDrawCell(int row) const;

    QWidget *pnlAtivo, *pnlMultiplasSelecao;
    QCheckBox *chkAtivos, *chkInativos;
    bool vAtualizandoCheck = false;
    bool m_multipleSelection = false;
};
