/*
 * Runs a lookup that answers with one row or with several ticked ones, and can filter on an active
 * flag, all steered by parametrosPesquisa. Open() has prepare() load the rows and fit columns and
 * controls to them, runs the dialog, and lets collectAnswer() turn the chosen rows into texts. A
 * search starts again from the bare statement in MontaSQL() and adds the word and flag conditions
 * before reopening. Ticks are values of the SEL field in cdsMain, shared by the model, the
 * selection buttons and the answer. vAtualizandoCheck marks searches started by the active boxes.
 */
#include "TF_PesquisaGlobal7Report.h"

#include "LookupModel.h"
#include "SearchSql.h"
#include "base/Error.h"
#include "forms/HandleEvent.h"
#include "forms/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid's places: the tick column, nine data columns, the hidden active flag.
constexpr int kTickColumn = 0;
// Stays hidden and gives the row colouring one fixed place to read the flag from, wherever the
// field stands in the statement.
constexpr int kActiveColumn = 10;
constexpr int kGridColumns = 11;

const QString kSel = QStringLiteral("SEL");

// A selection button with a key of its own, named in its hint. The key works
// wherever the focus is in the dialog, and clicks the button at once, while the
// button is shown.
QToolButton *selectionButton(QWidget *parent, const char *name, const QString &hint, const QKeySequence &key,
                             QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
    auto *shortcut = new QAction(b);
    shortcut->setShortcut(key);
    // A shortcut counts for the widgets its action is added to, so adding it to the window makes
    // the key work from any control. The parent must already belong to the dialog, or window()
    // would return the parent itself.
    parent->window()->addAction(shortcut);
    QObject::connect(shortcut, &QAction::triggered, b, [b] {
        // In single selection the strip is hidden, so the key does nothing and markRows() is not
        // run on rows that need not have a SEL field.
        if (b->isVisible())
            b->click();
    });
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(28, 27);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(data::Connection &connection, QWidget *parent)
    : lookup::LookupDialog(connection, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    resize(526, 380);

    // Search controls: column, comparison and word above the active boxes, the
    // letter-case choice on the right.
    Panel1->setFixedHeight(57);
    auto *panel4 = new QWidget(Panel1);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *panel5 = new QWidget(panel4);
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFixedHeight(35);
    auto *words = new QHBoxLayout(panel5);
    words->setContentsMargins(4, 4, 4, 4);
    words->addWidget(ComboBox1);
    words->addWidget(ComboBox2);
    // The word box gives the letter-case panel the width its captions need.
    Word_Search->setMinimumWidth(0);
    Word_Search->setMaximumWidth(QWIDGETSIZE_MAX);
    words->addWidget(Word_Search, 1);
    pnlAtivo = new QWidget(panel4);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setFixedHeight(22);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *boxes = new QHBoxLayout(pnlAtivo);
    boxes->setContentsMargins(4, 0, 4, 0);
    boxes->addWidget(chkAtivos);
    boxes->addWidget(chkInativos);
    boxes->addStretch();
    auto *left = new QVBoxLayout(panel4);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(panel5);
    left->addWidget(pnlAtivo);
    left->addStretch();
    auto *panel3 = new QWidget(Panel1);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *radios = new QVBoxLayout(panel3);
    radios->setContentsMargins(2, 0, 2, 0);
    radios->setSpacing(0);
    // Caption widths depend on font and style, so they are measured. If the widest needs 100
    // pixels, the panel gets 104, the extra 4 being the two side margins; 87 is the least width.
    int captions = 0;
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
        radios->addWidget(r);
        captions = qMax(captions, r->sizeHint().width());
    }
    panel3->setFixedWidth(qMax(87, captions + 4));
    auto *search = new QHBoxLayout(Panel1);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(panel4, 1);
    search->addWidget(panel3);

    // Grid: whole rows, the tick column first, centred titles.
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The sections have to exist before the widths and hidden states below can be set on them.
    // Their number stays fixed; prepare() just rebinds, hides and sizes them.
    model->setColumns(kGridColumns);
    model->setCheckColumn(kTickColumn);
    // setItemDelegate() takes no ownership, so the grid is made the delegate's parent and deletes
    // it.
    grid->setItemDelegate(new lookup::LookupCellDelegate(
        [this](int row) { return cxGrid1DBTableView1CustomDrawCell(row); }, grid));
    grid->setColumnWidth(kTickColumn, 41);
    grid->setColumnHidden(kActiveColumn, true);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto *selectAll = selectionButton(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                      QKeySequence(Qt::CTRL | Qt::Key_T), QStyle::SP_DialogApplyButton);
    auto *clearAll = selectionButton(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                     QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_DialogDiscardButton);
    auto *invert = selectionButton(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                   QKeySequence(Qt::CTRL | Qt::Key_I), QStyle::SP_BrowserReload);
    auto *strip = new QHBoxLayout(pnlMultiplasSelecao);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(selectAll);
    strip->addWidget(clearAll);
    strip->addWidget(invert);
    strip->addStretch();

    layout()->addWidget(pnlMultiplasSelecao);

    // Both boxes run the same search, whether the user or the showing changed them.
    connect(chkAtivos, &QCheckBox::toggled, this, &TF_PesquisaGlobal7Report::chkAtivosClick);
    connect(chkInativos, &QCheckBox::toggled, this, &TF_PesquisaGlobal7Report::chkAtivosClick);
    // The three buttons share markRows() and differ in the function from old to new tick;
    // inverting turns 0 into 1 and any other value into 0.
    connect(selectAll, &QToolButton::clicked, this,
            [this] { forms::handleEvent(this, [this] { markRows([](qint64) -> qint64 { return 1; }); }); });
    connect(clearAll, &QToolButton::clicked, this,
            [this] { forms::handleEvent(this, [this] { markRows([](qint64) -> qint64 { return 0; }); }); });
    connect(invert, &QToolButton::clicked, this,
            [this] { forms::handleEvent(this, [this] { markRows([](qint64 v) -> qint64 { return v == 0 ? 1 : 0; }); }); });

    LimpaParametros();
}

void TF_PesquisaGlobal7Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// A cancel gives no value, while OK gives a list. That list is empty when several rows are loaded
// and none is ticked, so a caller can tell the two apart. The parameters are cleared after either
// outcome and have to be filled again before the next call.
std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    std::optional<QStringList> answer;
    try {
        prepare();
        if (exec() == QDialog::Accepted) {
            answer.emplace();
            collectAnswer(*answer);
            LimpaParametros();
        }
    } catch (const std::exception &) {
        // A statement that cannot be prepared answers nothing, and quietly.
        LimpaParametros();
    }
    closeData();
    return answer;
}

void TF_PesquisaGlobal7Report::prepare()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    m_multipleSelection = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setHidden(!m_multipleSelection);
    grid->setColumnHidden(kTickColumn, !m_multipleSelection);

    // A statement that names ATIVO anywhere is taken to carry the active flag.
    if (p.nomeCampoAtivo.isEmpty() && lookup::asciiUpper(p.Sql).contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    // isHidden() later serves as the test for "no active flag". Unlike isVisible(), it gives the
    // right answer before the dialog is on screen.
    pnlAtivo->setHidden(p.nomeCampoAtivo.isEmpty());
    if (!p.nomeCampoAtivo.isEmpty())
        model->bindColumn(kActiveColumn, p.nomeCampoAtivo);

    // This opening carries no condition: it supplies the field names that the combo box and the
    // bindings below need. The first filtered search is run by FormShow().
    MontaSQL();
    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);

    const QStringList names = cdsMain.fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    int activeEntry = -1, selEntry = -1;
    QVector<int> entryOfColumn(kGridColumns, -1);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = lookup::asciiUpper(names[i]);
        // Only the field's name is raised to upper case here, so nomeCampoAtivo has to be given in
        // upper case to match.
        if (name == p.nomeCampoAtivo)
            activeEntry = i;
        if (m_multipleSelection && name == kSel)
            selEntry = i;
        // In multiple selection field 0 falls on the tick column, so the statement has to bring
        // SEL first. In single selection the fields start at column 1: field 2 is grid column 3
        // there and column 2 with ticks.
        const int column = m_multipleSelection ? i : i + 1;
        // Tested before binding, because bindColumn() and entryOfColumn index without a range
        // check. Eleven grid columns take 11 fields in multiple selection, SEL included, and 10 in
        // single selection.
        if (column >= kGridColumns)
            throw base::Error(QStringLiteral("A consulta tem mais colunas do que a grade de pesquisa comporta."));
        model->bindColumn(column, names[i]);
        entryOfColumn[column] = i;
    }
    if (activeEntry >= 0)
        ComboBox1->removeItem(activeEntry);
    // entryOfColumn holds positions in names, not in the combo box, so the removal above does not
    // disturb it. Columns without a field and the flag's own column are hidden; the others are
    // shown again in case an earlier statement hid them.
    for (int column = 1; column < kActiveColumn; ++column)
        grid->setColumnHidden(column, entryOfColumn[column] < 0 || entryOfColumn[column] == activeEntry);
    // Without the empty caption, the title would be the bound field's name, SEL.
    if (m_multipleSelection)
        model->setCaption(kTickColumn, QString());
    // The count is taken after the active entry is gone but while SEL is still in the list. Three
    // data fields plus SEL make 4 and are sized to their content; three fields without SEL are
    // stretched.
    sizeColumns(ComboBox1->count() > 3);
    // SEL first and the active column last keep the position found above right.
    if (selEntry >= 0)
        ComboBox1->removeItem(selEntry);

    // DefaultField is 1-based over the entries left in the list, so neither SEL nor the active
    // flag counts. A value of 0 becomes -1 and selects nothing.
    ComboBox1->setCurrentIndex(p.DefaultField - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator - 1);
    wordSearchStyle = true;
}

void TF_PesquisaGlobal7Report::sizeColumns(bool toContent)
{
    QHeaderView *header = grid->horizontalHeader();
    if (toContent) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        grid->resizeColumnsToContents();
        if (header->sectionSize(1) < 50)
            header->resizeSection(1, 50);
    } else {
        // The one-argument call applies to all sections, so the tick column can be made Fixed only
        // after it. It must be Fixed before the resize, since a stretched section takes its width
        // from the space available.
        header->setSectionResizeMode(QHeaderView::Stretch);
        header->setSectionResizeMode(kTickColumn, QHeaderView::Fixed);
        header->resizeSection(kTickColumn, 41);
    }
}

void TF_PesquisaGlobal7Report::MontaSQL()
{
    // Starting from empty lines drops the word and flag conditions of the previous search, so
    // prepare() and each search begin with the same bare statement.
    closeData();
    QStringList &lines = query.sql();
    lines.clear();
    lines << QStringLiteral("SELECT T.*  FROM (") << parametrosPesquisa.Sql << QStringLiteral(") T ")
          << lookup::kWhereMarker << lookup::kOrderByMarker;
    openData();
}

void TF_PesquisaGlobal7Report::collectAnswer(QStringList &answer)
{
    // ResultField is 0-based and does not count SEL: 0 reads field 1 in multiple selection and
    // field 0 otherwise. The message adds 1 to name the column as people count it.
    const int column = m_multipleSelection ? ResultField + 1 : ResultField;
    if (column < 0 || column >= cdsMain.fieldCount())
        throw base::Error(QStringLiteral("A consulta não tem a coluna de retorno %1.").arg(column + 1));
    // Single selection answers with the current record, so this has to come before first() moves
    // it.
    if (!m_multipleSelection) {
        answer << lookup::fieldText(cdsMain.value(column));
        return;
    }
    cdsMain.first();
    // One row is the answer even unticked; otherwise the ticked rows, in the
    // statement's order.
    if (cdsMain.recordCount() == 1) {
        answer << lookup::fieldText(cdsMain.value(column));
        return;
    }
    for (; !cdsMain.eof(); cdsMain.next()) {
        // Exactly 1 counts as ticked, the same test the model uses to draw the box; a null SEL
        // converts to 0 and is left out.
        if (cdsMain.value(kSel).toLongLong() == 1)
            answer << lookup::fieldText(cdsMain.value(column));
    }
}

void TF_PesquisaGlobal7Report::done(int result)
{
    // Closing without OK ends here, so the parameters are cleared now; after OK, Open() clears
    // them once the answer is collected.
    if (result != QDialog::Accepted)
        LimpaParametros();
    lookup::LookupDialog::done(result);
}

void TF_PesquisaGlobal7Report::FormShow()
{
    // The search at the end of this method has to apply the single-row rule, which this flag would
    // suppress.
    vAtualizandoCheck = false;
    // Changing a box runs a search through toggled. Ativos is ticked before Inativos is cleared:
    // if only Inativos was left ticked, the other order would pass through a state with neither
    // box ticked and bring up the message.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    focusWordOrGrid();
    // The word kept from the last use searches at once.
    forms::handleEvent(this, [this] { B_LocalizaClick(); });
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // With the panel hidden there is no flag and the boxes play no part. Otherwise one of them
    // must be ticked, and returning here leaves the rows already loaded in place.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        forms::showInformation(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // This opens the bare statement; the conditions are then added to its lines, and the close and
    // open below run the filtered form.
    MontaSQL();
    {
        placeSearchFromControls();
        // The ORDER BY marker is a comment, so this line continues the WHERE clause.
        if (!pnlAtivo->isHidden()) {
            // The line begins with AND, so it needs the word condition in front of it and has to
            // follow placeSearchFromControls(). With the field ATIVO, Ativos alone adds " AND
            // ATIVO = 1 " and Inativos alone " AND ATIVO = 0 "; both together add an empty line
            // and so no filter. Neither ticked was turned away above.
            const bool active = chkAtivos->isChecked(), inactive = chkInativos->isChecked();
            const QString &name = parametrosPesquisa.nomeCampoAtivo;
            query.sql() << (active && inactive ? QString()
                            : active           ? QLatin1String(" AND ") + name + QLatin1String(" = 1 ")
                                               : QLatin1String(" AND ") + name + QLatin1String(" = 0 "));
        }
        closeData();
        openData();
    }
    // Changing a box just filters the list again; the single-row rule is kept for searches started
    // by the button or by the showing.
    if (!vAtualizandoCheck)
        applySingleRowRule();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    forms::handleEvent(this, [this] {
        vAtualizandoCheck = true;
        // The guard clears the flag even when the search throws or returns early; left set, it
        // would switch off the single-row rule for later searches.
        const auto done = qScopeGuard([this] { vAtualizandoCheck = false; });
        B_LocalizaClick();
    });
}

void TF_PesquisaGlobal7Report::gridDoubleClick()
{
    if (!cdsMain.isOpen() || cdsMain.isEmpty())
        return;
    // The row is ticked so that collectAnswer() includes it, and earlier ticks stay: with rows 2
    // and 5 ticked, a double click on row 7 answers with all three. This edit bypasses the model's
    // setData(), so the views have to be told through rowsEdited().
    if (m_multipleSelection) {
        cdsMain.edit();
        cdsMain.setValue(kSel, qint64(1));
        cdsMain.post();
        model->rowsEdited();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7Report::markRows(qint64 (*tick)(qint64 previous))
{
    if (!cdsMain.isOpen() || cdsMain.isEmpty())
        return;
    // The loop moves the current record from row to row, so the user's place is remembered here
    // and restored before the views are told. The test above guarantees that there is a record to
    // mark.
    const data::DataSet::Bookmark current = cdsMain.bookmark();
    for (int row = 0; row < cdsMain.recordCount(); ++row) {
        cdsMain.moveTo(row);
        cdsMain.edit();
        // A null SEL reaches tick as 0, so inverting sets it to 1.
        cdsMain.setValue(kSel, tick(cdsMain.value(kSel).toLongLong()));
        cdsMain.post();
    }
    cdsMain.gotoBookmark(current);
    // A single signal after the loop covers all rows, instead of one repaint request per edited
    // row.
    model->rowsEdited();
}

// The current row's colours take precedence, so an inactive row loses its red while the cursor is
// on it. Without a current cell, row() is -1 and matches no drawn row. The flag is compared as
// display text, so a null flag gives an empty text and counts as inactive.
lookup::LookupCellDelegate::Colours TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(int row) const
{
    if (row == grid->currentIndex().row())
        return {Qt::white, QColor(10, 36, 106)};
    // With an active column, inactive rows are drawn in red.
    const bool black = pnlAtivo->isHidden() || model->text(row, kActiveColumn) == QLatin1String("1");
    return {black ? QColor(Qt::black) : QColor(255, 0, 0), grid->palette().color(QPalette::Base)};
}
