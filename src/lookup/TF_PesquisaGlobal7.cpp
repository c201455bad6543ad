/*
 * Runs a modal lookup over a caller's SELECT and returns one value of the chosen row. Open() wraps
 * the statement between marker lines in query, opens the data, fills the search controls from the
 * result's fields and runs the dialog. A search or a title click changes those same lines and
 * reopens the data, while dataOpened() fits the grid to the fields. The answer is read from
 * cdsMain's current record after OK, before the data is closed.
 */
#include "TF_PesquisaGlobal7.h"

#include "LookupModel.h"
#include "SearchSql.h"
#include "base/Error.h"
#include "forms/HandleEvent.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isRowId(const QString &name)
{
    return lookup::asciiUpper(name) == QLatin1String("ROWID");
}

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(data::Connection &connection, QWidget *parent)
    : lookup::LookupDialog(connection, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    resize(506, 360);

    Panel1->setFixedHeight(54);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(0);
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    auto *search = new QHBoxLayout(Panel1);
    search->setContentsMargins(4, 2, 4, 2);
    search->addWidget(ComboBox1);
    search->addWidget(ComboBox2);
    search->addWidget(Word_Search);
    search->addStretch();
    search->addLayout(radios);

    // A browse grid: cell cursor, row indicator, bold titles that order on a click.
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setTabKeyNavigation(true);
    grid->verticalHeader()->setFixedWidth(12);
    QHeaderView *titles = grid->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // sectionClicked gives the logical index, which is the model's column even when a hidden
    // column stands before it.
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { forms::handleEvent(this, [this, column] { DBGrid1TitleClick(column); }); });
    Word_Search->setFocus();
}

QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    closeData();
    QStringList &lines = query.sql();
    lines.clear();
    // The inline view is named so that every engine accepts it.
    lines << QStringLiteral("SELECT * FROM (") << SQL << QStringLiteral(") T") << lookup::kWhereMarker
          << lookup::kOrderByMarker;
    if (!OrderField.isEmpty())
        lines << QLatin1String("ORDER BY \"") + lookup::trimmed(OrderField) + QLatin1Char('"');
    // Set before openData(), so the data is closed after a failed opening too, as well as after a
    // cancel, an answer or an exception. The return value is built before the guard runs, so
    // reading cdsMain in the return statement is still in time.
    const auto closeAtEnd = qScopeGuard([this] { closeData(); });
    openData();

    wordSearchStyle = Style == pgWordSearch;
    B_Localiza->setVisible(wordSearchStyle);
    Panel1->setVisible(wordSearchStyle);
    Pesquisar1->setEnabled(wordSearchStyle);
    if (wordSearchStyle) {
        const QStringList names = cdsMain.fieldNames();
        ComboBox1->clear();
        ComboBox1->addItems(names);
        int rowId = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (isRowId(names[i]))
                rowId = i;
        }
        // Positions count ROWID; the same column stays selected once it is gone.
        int selected = DefaultField - 1 < names.size() ? DefaultField - 1 : -1;
        // With fields A, ROWID, B and DefaultField 3, selected starts at 2; ROWID at 1 is removed,
        // B moves up and selected becomes 1. A DefaultField of 2 names ROWID itself and leaves
        // nothing selected.
        if (rowId >= 0) {
            ComboBox1->removeItem(rowId);
            selected = selected == rowId ? -1 : selected > rowId ? selected - 1 : selected;
        }
        ComboBox1->setCurrentIndex(selected);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return QVariant();
    const int column = ResultField - 1;
    // The range is checked after OK, so a wrong ResultField raises nothing when the user cancels.
    // ResultField 1 is field 0.
    if (column < 0 || column >= cdsMain.fieldCount())
        throw base::Error(QStringLiteral("A consulta não tem a coluna de retorno %1.").arg(ResultField));
    return cdsMain.value(column);
}

void TF_PesquisaGlobal7::dataOpened()
{
    // The grid's columns follow the result's fields at every opening.
    const QStringList names = cdsMain.fieldNames();
    model->setColumns(int(names.size()));
    for (int c = 0; c < names.size(); ++c) {
        model->bindColumn(c, names[c]);
        // Set both ways for each column, because a column hidden for an earlier result may now
        // hold a field that has to show.
        grid->setColumnHidden(c, isRowId(names[c]));
    }
    grid->resizeColumnsToContents();
}

void TF_PesquisaGlobal7::FormShow()
{
    focusWordOrGrid();
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    // The condition has to be in the lines before the data is reopened, and the single-row rule
    // comes last because it concerns the new rows.
    placeSearchFromControls();
    closeData();
    openData();
    applySingleRowRule();
}

void TF_PesquisaGlobal7::gridDoubleClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    // placeOrdering() drops the previous ordering, so a click replaces the order instead of adding
    // to it; a search condition above the marker stays in force.
    lookup::placeOrdering(query.sql(), QLatin1String("ORDER BY ") + lookup::quotedName(model->boundField(column)));
    closeData();
    openData();
}
