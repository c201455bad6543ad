#pragma once

#include "data/DataSet.h"
#include "data/Query.h"
#include "SearchSql.h"

#include <QDialog>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace data {
class Connection;
}

namespace lookup {

class LookupModel;

// What the two lookup dialogs share: the toolbar, the search controls and their
// keys, the wrapped statement and its in-memory result shown in one grid, and the
// word search itself. The window stacks the toolbar, Panel1 and the grid; the
// concrete dialogs lay out Panel1's controls and add their own opening, grid and
// search rules.
class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    // The comparison part of a search condition and the word's value (see lookup::comparison).
    static lookup::Condition Predicado(const QString &operador, const QString &valor);

protected:
    // The connection is not owned and must outlive the dialog; the dialog only reads.
    LookupDialog(data::Connection &connection, QWidget *parent);
    ~LookupDialog() override;

    // Closes and opens cdsMain on the statement's current lines; the grid follows.
    // The statement runs under the wait cursor and, when it keeps the user waiting
    // (a busy server, another session's lock), the progress window whose "Cancelar"
    // stops it: cdsMain stays closed and base::Cancelled ends the action.
    void closeData();
    void openData(); // throws base::Error, base::Cancelled
    virtual void dataOpened() {}

    // The search condition of the controls put in place of the previous one.
    void placeSearchFromControls();
    // One row: confirm with it. Two or more: stand on the first and end the action.
    void applySingleRowRule();
    // In word-search style the word box, its text selected; otherwise the grid.
    void focusWordOrGrid();

    virtual void FormShow() = 0;
    virtual void B_LocalizaClick() = 0; // throws
    virtual void gridDoubleClick() = 0; // throws
    void B_OKClick();
    void B_CancelaClick();
    void Localizar1Click();
    void Word_SearchChange();

    // Each opening centres the dialog over the window it is opened from.
    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    QWidget *Panel_ToolBar;
    QToolButton *B_OK, *B_Cancela, *B_Localiza, *B_Tabela;
    QFrame *ToolButton2;
    QWidget *Panel1;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula, *RadioMinuscula, *RadioIdentico;
    QTableView *grid;
    QMenu *PopupMenu1, *PopupMenu2;
    QAction *Pesquisar1, *OK1, *Cancela1, *Localizar1;

    data::Query query;
    data::DataSet cdsMain;
    LookupModel *model;
    bool wordSearchStyle = true;

private:
    void followGrid();
    data::Connection &m_connection;
    QWidget *m_gridViewport;
    bool m_showing = false;
};

} // namespace lookup
