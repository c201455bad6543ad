/*
 * Builds the lookup window and runs its search cycle. placeSearchFromControls puts the condition
 * and its word into query, openData runs the statement into cdsMain, and followGrid then sets the
 * grid's current cell on the data set's record. In the other direction, a change of the grid's
 * current row moves cdsMain, so on confirmation the chosen record is cdsMain's current one.
 * Derived dialogs supply the opening, search and double-click actions, which run inside
 * forms::handleEvent because they may throw.
 */
#include "LookupDialog.h"

#include "LookupModel.h"
#include "SearchSql.h"
#include "data/UntypedText.h"
#include "forms/HandleEvent.h"
#include "forms/ReportProgress.h"
#include "forms/SilentAbort.h"
#include "forms/WindowLook.h"
#include "forms/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

namespace {

QAction *menuItem(QMenu *menu, const char *name, const QString &caption, QList<QKeySequence> keys)
{
    auto *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcuts(keys);
    return a;
}

// The keypad's Enter arrives with KeypadModifier set, so that modifier is ignored; Enter with
// Ctrl, Shift or Alt does not count as plain.
bool isPlainEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// query must be declared before cdsMain, which is given its address. Nothing is read here: cdsMain
// is first opened by openData.
LookupDialog::LookupDialog(data::Connection &connection, QWidget *parent)
    : QDialog(parent), query(connection), cdsMain(&query), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    // A modal dialog offers the window manager no minimise or maximise: minimised, it
    // would leave the window under it blocked with nothing to bring it back.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    forms::keepFromMinimising(this);
    setFont(forms::windowFont());

    // Toolbar: a white strip with flat buttons and a line under it.
    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto *toolBar = new QVBoxLayout(Panel_ToolBar);
    toolBar->setContentsMargins(5, 5, 5, 0);
    toolBar->setSpacing(0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    const QSize buttonSize(70, 26);
    B_OK = forms::commandButton(Panel_ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), buttonSize);
    B_Cancela = forms::commandButton(Panel_ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(),
                                     buttonSize);
    ToolButton2 = new QFrame(Panel_ToolBar);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setFixedWidth(8);
    auto *panel2 = new QFrame(Panel_ToolBar);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameShape(QFrame::VLine);
    panel2->setFixedWidth(1);
    B_Localiza = forms::commandButton(Panel_ToolBar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                      QStringLiteral("Localiza um registro"), buttonSize);
    // Matches the word box, which starts empty; Word_SearchChange switches the button from then
    // on.
    B_Localiza->setEnabled(false);
    B_Tabela = forms::commandButton(Panel_ToolBar, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString(),
                                    buttonSize);
    B_Tabela->hide();
    for (QWidget *w : {static_cast<QWidget *>(B_OK), static_cast<QWidget *>(B_Cancela),
                       static_cast<QWidget *>(ToolButton2), static_cast<QWidget *>(panel2),
                       static_cast<QWidget *>(B_Localiza), static_cast<QWidget *>(B_Tabela)})
        buttons->addWidget(w);
    buttons->addStretch();
    toolBar->addLayout(buttons);
    toolBar->addStretch();
    auto *bevel = new QFrame(Panel_ToolBar);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    toolBar->addWidget(bevel);

    // Search controls; each dialog lays them out in Panel1.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    // The text chosen here is passed as it stands to lookup::searchCondition as the comparison.
    ComboBox2->addItems(lookup::comparisons());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three buttons share one parent, so Qt makes them exclusive; one checked from the start
    // means a letter case is always chosen.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPixelSize(11);
    radioFont.setBold(true);
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        r->setFont(radioFont);

    grid = new QTableView(this);
    model = new LookupModel(cdsMain, this);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridViewport = grid->viewport();
    // Mouse events of a table view go to its viewport, so the filter for double clicks has to sit
    // there and not on the grid.
    m_gridViewport->installEventFilter(this);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The current index becomes invalid when the model is emptied or reset; the data
                // set is moved only for a real row while it is open.
                if (current.isValid() && cdsMain.isOpen())
                    cdsMain.moveTo(current.row());
            });

    // The form's menu: its shortcuts work anywhere in the dialog.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"), {Qt::Key_F3});
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    // Qt has separate key codes for the main Return and the keypad's Enter, so both are listed.
    OK1 = menuItem(PopupMenu1, "OK1", QStringLiteral("OK"), {Qt::Key_Return, Qt::Key_Enter});
    Cancela1 = menuItem(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), {Qt::Key_Escape});
    // Shortcuts of a menu that is only popped up do not fire by themselves; adding the actions to
    // the dialog makes them work in the whole window.
    addActions({Pesquisar1, OK1, Cancela1});

    // The word box's own menu; its Enter is taken before the form's (eventFilter).
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // This action is not added to the dialog, so its Return does not clash with OK1's; eventFilter
    // triggers it instead.
    Localizar1 = menuItem(PopupMenu2, "Localizar1", QStringLiteral("Localizar"), {Qt::Key_Return});
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    Word_Search->installEventFilter(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Panel_ToolBar);
    root->addWidget(Panel1);
    root->addWidget(grid, 1);

    connect(B_OK, &QToolButton::clicked, this, &LookupDialog::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &LookupDialog::B_CancelaClick);
    // B_LocalizaClick may throw, and an exception must not travel through Qt's event loop, hence
    // the wrapper. OK and Cancela only close the dialog and are connected directly.
    connect(B_Localiza, &QToolButton::clicked, this, [this] { forms::handleEvent(this, [this] { B_LocalizaClick(); }); });
    connect(OK1, &QAction::triggered, this, &LookupDialog::B_OKClick);
    connect(Cancela1, &QAction::triggered, this, &LookupDialog::B_CancelaClick);
    connect(Pesquisar1, &QAction::triggered, this, [this] { forms::handleEvent(this, [this] { B_LocalizaClick(); }); });
    connect(Localizar1, &QAction::triggered, this, &LookupDialog::Localizar1Click);
    connect(Word_Search, &QLineEdit::textChanged, this, &LookupDialog::Word_SearchChange);
}

LookupDialog::~LookupDialog() = default;

lookup::Condition LookupDialog::Predicado(const QString &operador, const QString &valor)
{
    return lookup::comparison(operador, valor);
}

void LookupDialog::closeData()
{
    // Lives to the end of the function, so it spans the whole change of cdsMain.
    LookupModel::Refresh refresh(*model);
    cdsMain.close();
}

void LookupDialog::openData()
{
    // Before the dialog shows, the window the lookup is opened from waits.
    QWidget *waiting = isVisible() ? this : QApplication::activeWindow();
    forms::ReportProgress progress(waiting ? waiting : this, &m_connection, QStringLiteral("Pesquisando..."));
    {
        // The inner block ends the refresh before dataOpened and followGrid use the model. If the
        // open throws, the refresh still ends as the stack unwinds, and neither of those two runs.
        LookupModel::Refresh refresh(*model);
        progress.reading([this] { cdsMain.open(); });
    }
    // Ended before dataOpened, so the derived dialog's own work is not shown as part of the
    // search.
    progress.end();
    dataOpened();
    followGrid();
}

void LookupDialog::followGrid()
{
    if (!cdsMain.isOpen() || cdsMain.isEmpty())
        return;
    // The current cell is put in the first visible column: with columns 0 and 1 hidden it is
    // column 2. The loop stops at the last column even when that one is hidden too, so the index
    // stays in range.
    int column = 0;
    while (column < model->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    // recNo is used directly as the model's row, the reverse of moveTo(current.row()) in the
    // constructor; the signal this may raise moves cdsMain to the record it is already on.
    grid->setCurrentIndex(model->index(cdsMain.recNo(), column));
}

// Only prepares query; the rows on show are not read again until openData runs the statement.
void LookupDialog::placeSearchFromControls()
{
    const QString column = ComboBox1->currentText();
    const int field = cdsMain.fieldIndex(column);
    // A column that cdsMain does not know is searched as text.
    const bool isText = field < 0 || cdsMain.field(field).type == data::FieldType::Text;
    const lookup::LetterCase letterCase = RadioMaiuscula->isChecked() ? lookup::LetterCase::Upper
                                        : RadioMinuscula->isChecked() ? lookup::LetterCase::Lower
                                                                      : lookup::LetterCase::AsTyped;
    const lookup::Condition busca = lookup::searchCondition(column, isText, letterCase, ComboBox2->currentText(),
                                                             Word_Search->text());
    lookup::placeSearchCondition(query.sql(), busca.text);
    // Read by the engine as a literal typed in the statement would be (a number
    // column compares it as a number), yet never part of the statement's text.
    query.setParam(lookup::kWordParameter, data::untypedText(busca.value));
}

// Tells one row from several without counting them: after first and next, eof is true for a single
// row and false for two or more. With a closed or empty result it returns normally, so the caller
// carries on.
void LookupDialog::applySingleRowRule()
{
    if (!cdsMain.isOpen() || cdsMain.isEmpty())
        return;
    cdsMain.first();
    cdsMain.next();
    const bool severalRows = !cdsMain.eof();
    // The probe has moved the cursor, so it goes back to the first record before the grid follows
    // it.
    cdsMain.first();
    followGrid();
    // Thrown last, with grid and record already in step. It also skips whatever the caller has
    // after this call.
    if (severalRows)
        throw forms::SilentAbort();
    // During FormShow this does nothing, since B_OKClick ignores confirmations while m_showing is
    // set; the dialog then stays open on its single row.
    B_OKClick();
}

void LookupDialog::focusWordOrGrid()
{
    if (wordSearchStyle) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid->setFocus();
    }
}

void LookupDialog::B_OKClick()
{
    // While the window is being shown its modal wait has not begun, and that
    // wait starts with no result: a confirmation made meanwhile is lost.
    if (m_showing)
        return;
    accept();
}

void LookupDialog::B_CancelaClick()
{
    reject();
}

void LookupDialog::Localizar1Click()
{
    forms::handleEvent(this, [this] {
        B_LocalizaClick();
        // Skipped when the search throws, so the focus is moved to the grid only after a search
        // that ran to its end.
        grid->setFocus();
    });
}

void LookupDialog::Word_SearchChange()
{
    // Only the button is switched here; the F3 and Enter actions are not disabled by an empty
    // word.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void LookupDialog::setVisible(bool visible)
{
    // Placed before the base class shows the window, so it does not appear elsewhere first. A call
    // on a dialog already visible leaves it where the user has moved it.
    if (visible && !isVisible())
        forms::placeOverOpeningWindow(this);
    QDialog::setVisible(visible);
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a window is restored;
    // they are not a new opening and must not run FormShow again.
    if (event->spontaneous())
        return;
    m_showing = true;
    // Runs at each opening, not just the first, so FormShow has to cope with what the last use
    // left in the controls and the data.
    forms::handleEvent(this, [this] { FormShow(); });
    m_showing = false;
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast: both of these types carry a QKeyEvent. For one key
    // press Qt sends ShortcutOverride first and, once that is accepted, delivers KeyPress instead
    // of firing a shortcut.
    if (watched == Word_Search && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && isPlainEnter(static_cast<QKeyEvent *>(event))) {
        // Claiming the key in the override stops the form's Enter (OK).
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            Localizar1->trigger();
        // Stops the key here, so neither the line edit nor the dialog's own handling of Enter sees
        // it.
        return true;
    }
    if (watched == m_gridViewport && event->type() == QEvent::MouseButtonDblClick) {
        // The row under the pointer is the current one, as its press made it.
        const QModelIndex under = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // A double click outside the rows leaves the current row unchanged; gridDoubleClick is
        // still called.
        if (under.isValid())
            grid->setCurrentIndex(under);
        forms::handleEvent(this, [this] { gridDoubleClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::contextMenuEvent(QContextMenuEvent *event)
{
    // Serves right clicks that no child widget has handled; the word box opens PopupMenu2 through
    // its own signal.
    PopupMenu1->popup(event->globalPos());
}

} // namespace lookup
