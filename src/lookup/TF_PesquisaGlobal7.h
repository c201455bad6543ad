#pragma once

#include "LookupDialog.h"
#include "pgStyle.h"

#include <QVariant>

// The single-choice lookup: shows the rows of the caller's SELECT, optionally with
// the word search, ordered by a clicked title, and answers with one value of the
// chosen row. A column named ROWID is carried but never shown.
class TF_PesquisaGlobal7 : public lookup::LookupDialog
{
    Q_OBJECT
public:
    // The connection is not owned and must outlive the dialog; the dialog only reads.
    explicit TF_PesquisaGlobal7(data::Connection &connection, QWidget *parent = nullptr);

    // Shows the dialog modally over SQL. ResultField and DefaultField are 1-based
    // over all of the result's columns (ROWID included), DefaultOperator 1-based in
    // the comparison list; OrderField names the column of the initial ordering, or
    // is empty. Returns the value of column ResultField in the chosen row, in the
    // column's own type, after OK; a null QVariant after a cancel, for a null value
    // or an empty result. A statement that fails throws base::Error and the
    // dialog is not shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

protected:
    void FormShow() override;
    void B_LocalizaClick() override;
    void gridDoubleClick() override;
    void dataOpened() override;

private:
    void DBGrid1TitleClick(int column);
};
