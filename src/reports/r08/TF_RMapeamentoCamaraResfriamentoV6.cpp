/*
 * Runs the window where the user picks the filters of the R08 report and previews or prints it.
 * The constructor creates the command, the report fed by its data sets, the controls and then
 * their events; showing the window loads the production lines and today's date. Lookups append the
 * chosen values to the filter boxes, and both report buttons share one path: check the date,
 * collect the parameters, run the command, build the pages and show or print them. The current
 * record of the production-line data set is shared state: it follows the combo box, and the
 * lookups read the company from it. Handlers may throw to end an action, so they run inside
 * forms::handleEvent.
 */
#include "TF_RMapeamentoCamaraResfriamentoV6.h"

#include "LinhasMemo.h"
#include "LookupComboBox.h"
#include "MaskedDateEdit.h"
#include "R08Command.h"
#include "R08Pesquisas.h"
#include "R08Report.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "forms/HandleEvent.h"
#include "forms/Messages.h"
#include "forms/PrintReport.h"
#include "forms/ReportProgress.h"
#include "forms/SilentAbort.h"
#include "forms/TCF_Preview7.h"
#include "forms/WindowLook.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reporting/DisplayFormat.h"
#include "session/RotinasBanco.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Shown beside an empty filter box, the feminine form for qualifications and chambers, the
// masculine one for lots.
const QString kTodas = QStringLiteral("<Todas>");
const QString kTodos = QStringLiteral("<Todos>");
const QString kSemDataDoAbate = QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. ");
const QString kInformeADataDoAbate = QStringLiteral("Atenção! Informe a Data do Abate. ");

// An empty or half-typed editor holds no date, and a date on or before the zero of
// the day count is no date either.
bool semData(const QDate &data)
{
    return !data.isValid() || data <= reporting::dayZero();
}

// Caption labels stand right-aligned at the left of their controls.
constexpr int kCaptionX = 8;
// Captions end at 8 + 96 = 104, which leaves 6 pixels before the controls at 110.
constexpr int kCaptionWidth = 96;
constexpr int kControlX = 110;

QLabel *captionLabel(QWidget *parent, const QString &name, const QString &caption, QWidget *buddy, int y)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Has the height of a one-line editor; beside a taller box the caption lines up with its first
    // line.
    label->setGeometry(kCaptionX, y, kCaptionWidth, 21);
    label->setBuddy(buddy);
    return label;
}

QPlainTextEdit *memo(QWidget *parent, const QString &name, int y)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    // The boxes are placed 80 pixels apart (112, 192 and 272), so a height of 72 leaves a gap of
    // 8.
    edit->setGeometry(kControlX, y, 81, 72);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would type a tab character into the filter text instead of moving to the
    // next control.
    edit->setTabChangesFocus(true);
    return edit;
}

QIcon magnifier()
{
    // Drawn by hand on a transparent ground: a lens 8 pixels wide around (6, 6) and a thicker
    // handle down to (14, 14).
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(forms::navy(), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(forms::navy(), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}

// A flat lookup button at the right of its box; it never takes the focus, so the
// box keeps it.
QToolButton *lookupButton(QWidget *parent, const QString &name, const QPlainTextEdit *box)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(magnifier());
    // QRect::right() is the last pixel inside the box: for a box at 110 with width 81 it is 190,
    // so the button starts at 194. The box must have its geometry before this runs.
    button->setGeometry(box->geometry().right() + 4, box->y(), 23, 22);
    return button;
}

QLabel *sideLabel(QWidget *parent, const QString &name, const QToolButton *button)
{
    auto *label = new QLabel(kTodas, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, forms::navy());
    label->setPalette(palette);
    // Placed from the button in the same way, and 3 pixels lower so that its 16 pixels sit in the
    // middle of the button's 22.
    label->setGeometry(button->geometry().right() + 6, button->y() + 3, 180, 16);
    return label;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption, bool checked, int y,
                    int x = kControlX)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    box->setGeometry(x, y, 250, 20);
    return box;
}

// Hands every key pressed in a control to its key-down handler first; a handler that
// sets the key to 0 keeps it from the control.
class KeyDownFilter : public QObject
{
public:
    using Handler = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    // The control becomes the filter's parent, so the filter is destroyed with it and needs no
    // other owner.
    KeyDownFilter(QObject *control, Handler handler) : QObject(control), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Other events, key releases among them, go on to the control untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // A local copy that the handler may change; the event keeps its own key.
        int key = keyEvent->key();
        m_handler(watched, key, keyEvent->modifiers());
        // True stops the event here, false lets the control handle the key as usual.
        return key == 0;
    }

private:
    Handler m_handler;
};

// Appends each value as a new last line of the box; the lines already there stay.
void acrescentaLinhas(QPlainTextEdit *edt, const QStringList &valores)
{
    // A line break is added only where one is needed: "12" with 15 and 18 becomes three lines, a
    // box already ending in a break gets no blank line, and an empty box does not start with one.
    QString texto = edt->toPlainText();
    for (const QString &valor : valores) {
        if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
            texto += QLatin1Char('\n');
        texto += valor;
    }
    edt->setPlainText(texto);
    // setPlainText puts the cursor at the start; moving it to the end shows the added lines and
    // lets typing go on after them.
    edt->moveCursor(QTextCursor::End);
}

// The side label of a filter box: what an empty box means, or nothing.
void rotuloLateral(const QPlainTextEdit *edt, QLabel *rotulo, const QString &vazio)
{
    // Any entry in the box clears the label, since the text for an empty box no longer holds.
    rotulo->setText(r08::soBrancos(edt->toPlainText()) ? vazio : QString());
}

} // namespace

TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner, data::Connection &connection,
                                                                       TF_PesquisaGlobal7Report &pesquisa)
    : TCF_Print_Form7(owner),
      m_connection(connection),
      m_pesquisa(pesquisa),
      m_comando(std::make_unique<r08::R08Command>(connection))
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    // The controls stand at fixed coordinates and would not follow a resize.
    setFixedSize(508, 435);
    // Built after the command, whose data sets and fields it is given. The lambda keeps a
    // reference to the connection, which therefore has to outlive the report.
    m_relatorio = std::make_unique<r08::R08Report>(m_comando->dados(), m_comando->campos(),
                                                   [&connection] { return session::LogotipoEmpresa(connection); });
    // The controls come first, because wiring the events uses their pointers.
    criaControles();
    ligaEventos();
}

// Defined here, where the included headers complete the types held by the unique_ptr members;
// deleting them needs the full definitions.
TF_RMapeamentoCamaraResfriamentoV6::~TF_RMapeamentoCamaraResfriamentoV6() = default;

// Each control has this window as its parent and is freed with it. Within a filter group the order
// matters: the button is placed from the box and the side label from the button.
void TF_RMapeamentoCamaraResfriamentoV6::criaControles()
{
    DBLookupComboBoxLinha = new r08::LookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(kControlX, 52, 320, 21);
    lblLinha = captionLabel(this, QStringLiteral("lblLinha"), QStringLiteral("Linha Produção"), DBLookupComboBoxLinha, 52);

    cxDateEditDataAbate = new r08::MaskedDateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(kControlX, 82, 90, 21);
    lblDataAbate = captionLabel(this, QStringLiteral("lblDataAbate"), QStringLiteral("Data do Abate"),
                                cxDateEditDataAbate, 82);

    edtDestinos = memo(this, QStringLiteral("edtDestinos"), 112);
    lblHabilitacao = captionLabel(this, QStringLiteral("lblHabilitacao"), QStringLiteral("Habilitação"), edtDestinos, 112);
    b_pesquisaDestino = lookupButton(this, QStringLiteral("b_pesquisaDestino"), edtDestinos);
    lblDestinos = sideLabel(this, QStringLiteral("lblDestinos"), b_pesquisaDestino);

    edtLote = memo(this, QStringLiteral("edtLote"), 192);
    lblLote = captionLabel(this, QStringLiteral("lblLote"), QStringLiteral("Lote"), edtLote, 192);
    btnLote = lookupButton(this, QStringLiteral("btnLote"), edtLote);
    txtLote = sideLabel(this, QStringLiteral("txtLote"), btnLote);

    edtCamara = memo(this, QStringLiteral("edtCamara"), 272);
    lblCamara = captionLabel(this, QStringLiteral("lblCamara"), QStringLiteral("Câmara"), edtCamara, 272);
    btnCamara = lookupButton(this, QStringLiteral("btnCamara"), edtCamara);
    txtCamara = sideLabel(this, QStringLiteral("txtCamara"), btnCamara);

    chkExibirConformePara =
        checkBox(this, QStringLiteral("chkExibirConformePara"), QStringLiteral("Exibir Conforme Para"), true, 356);
    chkExibirAssinatura =
        checkBox(this, QStringLiteral("chkExibirAssinatura"), QStringLiteral("Exibir Assinaturas"), false, 380);
    chkIncluirCamaraSequestro = checkBox(this, QStringLiteral("chkIncluirCamaraSequestro"),
                                         QStringLiteral("Incluir Câmaras Sequestro"), false, 404);
    // Off unless asked for: the printed report stays as it always was.
    // Alt+M: no other control or menu of the window answers to it.
    chkIncluirMapa = checkBox(this, QStringLiteral("chkIncluirMapa"), QStringLiteral("Incluir &Mapa das Câmaras"),
                              false, 356, 290);

    // The lookup buttons are absent because they refuse the focus. A new control that accepts it
    // belongs in this list, or Tab will reach it in creation order.
    const QList<QWidget *> ordem{DBLookupComboBoxLinha, cxDateEditDataAbate,       edtDestinos,
                                 edtLote,               edtCamara,                 chkExibirConformePara,
                                 chkExibirAssinatura,   chkIncluirCamaraSequestro, chkIncluirMapa};
    // Links each control to the one before it, hence the start at 1.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem.at(i - 1), ordem.at(i));
}

void TF_RMapeamentoCamaraResfriamentoV6::ligaEventos()
{
    // Wraps a member handler so that it gets its button as Sender and runs under
    // forms::handleEvent, which matters because confereDataDoAbate may throw.
    const auto clique = [this](QToolButton *button, void (TF_RMapeamentoCamaraResfriamentoV6::*handler)(QObject *)) {
        connect(button, &QToolButton::clicked, this,
                [this, button, handler] { forms::handleEvent(this, [&] { (this->*handler)(button); }); });
    };
    clique(b_pesquisaDestino, &TF_RMapeamentoCamaraResfriamentoV6::b_pesquisaDestinoClick);
    clique(btnLote, &TF_RMapeamentoCamaraResfriamentoV6::btnLoteClick);
    clique(btnCamara, &TF_RMapeamentoCamaraResfriamentoV6::btnCamaraClick);

    setOnExit(cxDateEditDataAbate, [this](QObject *Sender) { cxDateEditDataAbateExit(Sender); });
    setOnExit(edtDestinos, [this](QObject *Sender) { edtDestinosExit(Sender); });
    setOnExit(edtLote, [this](QObject *Sender) { edtLoteExit(Sender); });
    setOnExit(edtCamara, [this](QObject *Sender) { edtCamaraExit(Sender); });
    using KeyDown = void (TF_RMapeamentoCamaraResfriamentoV6::*)(QObject *, int &, Qt::KeyboardModifiers);
    const auto teclas = [this](QPlainTextEdit *edt, KeyDown handler) {
        // The handler can open a lookup from inside the key press, so it goes through
        // forms::handleEvent like a click.
        edt->installEventFilter(new KeyDownFilter(edt, [this, handler](QObject *Sender, int &Key,
                                                                       Qt::KeyboardModifiers Shift) {
            forms::handleEvent(this, [&] { (this->*handler)(Sender, Key, Shift); });
        }));
    };
    teclas(edtDestinos, &TF_RMapeamentoCamaraResfriamentoV6::edtDestinosKeyDown);
    teclas(edtLote, &TF_RMapeamentoCamaraResfriamentoV6::edtLoteKeyDown);
    teclas(edtCamara, &TF_RMapeamentoCamaraResfriamentoV6::edtCamaraKeyDown);

    // Reading the line's settings from the database is tied to closing the list, while the index
    // handler below only moves a cursor in memory.
    connect(DBLookupComboBoxLinha, &r08::LookupComboBox::closedUp, this, [this] {
        forms::handleEvent(this, [this] { DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha); });
    });
    // The production-line list stands on the chosen line, however it was chosen.
    connect(DBLookupComboBoxLinha, &QComboBox::currentIndexChanged, this, [this](int index) {
        data::DataSet &linhas = m_comando->dados().cds_LinhaProducao;
        // Takes the combo index as the record number, so the list must keep the data set's order.
        // With nothing chosen the index is -1 and the cursor stays where it was.
        if (index >= 0 && index < linhas.recordCount())
            linhas.moveTo(index);
    });
}

void TF_RMapeamentoCamaraResfriamentoV6::showEvent(QShowEvent *event)
{
    TCF_Print_Form7::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // running FormShow for them would reset the date and line the user had chosen.
    if (!event->spontaneous())
        forms::handleEvent(this, [this] { FormShow(); });
}

void TF_RMapeamentoCamaraResfriamentoV6::FormShow()
{
    cxDateEditDataAbate->setDate(QDate::currentDate());
    // The list holds the current company's lines first: its first row is the
    // company's first line, whose report settings the command core reads now.
    std::optional<double> primeiraLinha;
    // The lambda fills primeiraLinha by reference, and the list is loaded only once the read has
    // ended.
    aguardaBanco([&] { primeiraLinha = m_comando->abreLinhasProducao(); });
    DBLookupComboBoxLinha->setList(m_comando->dados().cds_LinhaProducao, QStringLiteral("ID_LINHA_PRODUCAO"),
                                   QStringLiteral("DESCRICAO"));
    // The list must be set before the key is looked up in it. Without a first line the key is null
    // and nothing is chosen.
    DBLookupComboBoxLinha->setKeyValue(primeiraLinha ? QVariant(*primeiraLinha) : QVariant());
}

void TF_RMapeamentoCamaraResfriamentoV6::DBLookupComboBoxLinhaCloseUp(QObject *)
{
    const QVariant linha = DBLookupComboBoxLinha->keyValue();
    // Closing the list with nothing chosen leaves the command on the line it had.
    if (!linha.isNull())
        aguardaBanco([&] { m_comando->escolheLinha(linha.toDouble()); });
}

void TF_RMapeamentoCamaraResfriamentoV6::aguardaBanco(const std::function<void()> &trabalho)
{
    // The statements of a lookup and of the production-line list wait as a report's
    // do: the wait cursor, then the progress window whose "Cancelar" stops them, the
    // window kept in sight and the action ended without a word when stopped.
    forms::ReportProgress espera(this, &m_connection, QStringLiteral("Pesquisando..."));
    espera.reading(trabalho);
    espera.end();
}

std::optional<double> TF_RMapeamentoCamaraResfriamentoV6::empresaDaLinha() const
{
    const data::DataSet &linhas = m_comando->dados().cds_LinhaProducao;
    // The key is checked first: with no line chosen the cursor may still stand on some record,
    // whose company must not be used. The lookups then receive no company at all.
    if (DBLookupComboBoxLinha->keyValue().isNull() || !linhas.isOpen() || linhas.isEmpty())
        return std::nullopt;
    return linhas.value(QStringLiteral("CODIGO_EMPRESA")).toDouble();
}

// The common end of the three lookups: opens the search on a statement, adds what was picked to
// the box and refreshes its label through the given exit handler.
void TF_RMapeamentoCamaraResfriamentoV6::pesquisa(const QString &sql, QPlainTextEdit *edt,
                                                  void (TF_RMapeamentoCamaraResfriamentoV6::*exit)(QObject *))
{
    // The search window is shared and keeps its parameters between uses, so both are set before
    // every Open.
    m_pesquisa.parametrosPesquisa.Sql = sql;
    m_pesquisa.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> escolhidos = m_pesquisa.Open();
    // No list means that nothing was confirmed, and the box keeps its text and label.
    if (!escolhidos)
        return;
    acrescentaLinhas(edt, *escolhidos);
    // Text set by code raises no exit event, so the exit handler is called directly after the
    // focus returns to the box.
    edt->setFocus(Qt::OtherFocusReason);
    (this->*exit)(edt);
}

void TF_RMapeamentoCamaraResfriamentoV6::cxDateEditDataAbateExit(QObject *)
{
    confereDataDoAbate();
}

// Called by the editor's exit and again at the start of each action, because the lookup buttons
// take no focus and a click on one does not make the editor lose it. When the date is refused it
// warns, returns the focus and throws, so the caller's remaining steps do not run.
void TF_RMapeamentoCamaraResfriamentoV6::confereDataDoAbate()
{
    try {
        cxDateEditDataAbate->confirmDate();
    } catch (const base::Error &e) {
        forms::showWarning(this, e.message());
        cxDateEditDataAbate->setFocus(Qt::OtherFocusReason);
        // Selected once the focus change that met the date is over (leaving an editor
        // clears its selection), so that typing replaces the date.
        QMetaObject::invokeMethod(cxDateEditDataAbate, &QLineEdit::selectAll, Qt::QueuedConnection);
        // The user has already seen the warning; this exception only unwinds the action.
        throw forms::SilentAbort();
    }
}

void TF_RMapeamentoCamaraResfriamentoV6::b_pesquisaDestinoClick(QObject *)
{
    confereDataDoAbate();
    aguardaBanco([&] { m_comando->preencheChave(r08::ChaveClausula::Destinos, edtDestinos->toPlainText(), false); });
    // This statement takes neither company nor date, so the lookup works without a slaughter date.
    pesquisa(r08::sqlPesquisaDestino(), edtDestinos, &TF_RMapeamentoCamaraResfriamentoV6::edtDestinosExit);
}

void TF_RMapeamentoCamaraResfriamentoV6::btnLoteClick(QObject *)
{
    confereDataDoAbate();
    const QDate data = cxDateEditDataAbate->date();
    // An editor that passes the check above may still be empty, and the lot statement needs a day
    // to search on. The test comes before any database work.
    if (semData(data)) {
        forms::showWarning(this, kSemDataDoAbate);
        return;
    }
    aguardaBanco([&] { m_comando->preencheChave(r08::ChaveClausula::Lotes, edtLote->toPlainText(), true); });
    // The company may be absent here, when no production line is chosen.
    pesquisa(r08::sqlPesquisaLote(m_connection.dialect(), empresaDaLinha(), data), edtLote,
             &TF_RMapeamentoCamaraResfriamentoV6::edtLoteExit);
}

void TF_RMapeamentoCamaraResfriamentoV6::btnCamaraClick(QObject *)
{
    confereDataDoAbate();
    aguardaBanco([&] { m_comando->preencheChave(r08::ChaveClausula::Camaras, edtCamara->toPlainText(), true); });
    // Without a date the chamber list is that of the zero day, which opened no chamber.
    QDate data = cxDateEditDataAbate->date();
    // Only an invalid date is replaced, so unlike the lot lookup this one still opens when no date
    // was typed.
    if (!data.isValid())
        data = reporting::dayZero();
    // The quarantine box is read at the moment of the click; changing it later does not touch
    // chambers already in the filter.
    pesquisa(r08::sqlPesquisaCamara(m_connection.dialect(), chkIncluirCamaraSequestro->isChecked(), empresaDaLinha(),
                                    data),
             edtCamara,
             &TF_RMapeamentoCamaraResfriamentoV6::edtCamaraExit);
}

void TF_RMapeamentoCamaraResfriamentoV6::edtDestinosExit(QObject *)
{
    rotuloLateral(edtDestinos, lblDestinos, kTodas);
}

void TF_RMapeamentoCamaraResfriamentoV6::edtLoteExit(QObject *)
{
    rotuloLateral(edtLote, txtLote, kTodos);
}

void TF_RMapeamentoCamaraResfriamentoV6::edtCamaraExit(QObject *)
{
    rotuloLateral(edtCamara, txtCamara, kTodas);
}

// F3 runs the box's lookup whatever the shift state; the key stays with the box.
void TF_RMapeamentoCamaraResfriamentoV6::edtDestinosKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    // Key is left unchanged, so the filter returns false and the box receives F3 as well.
    if (Key == Qt::Key_F3)
        b_pesquisaDestinoClick(Sender);
}

void TF_RMapeamentoCamaraResfriamentoV6::edtLoteKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3)
        btnLoteClick(Sender);
}

void TF_RMapeamentoCamaraResfriamentoV6::edtCamaraKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3)
        btnCamaraClick(Sender);
}

// Copies the controls into one value, so that a run does not depend on what the window shows
// afterwards.
r08::R08Parametros TF_RMapeamentoCamaraResfriamentoV6::parametros() const
{
    r08::R08Parametros p;
    const QVariant linha = DBLookupComboBoxLinha->keyValue();
    // Without a chosen line the field keeps the default of R08Parametros.
    if (!linha.isNull())
        p.idLinhaProducao = linha.toDouble();
    p.dataAbate = cxDateEditDataAbate->date();
    // The three filter boxes are handed over as typed, line breaks included.
    p.destinos = edtDestinos->toPlainText();
    p.lotes = edtLote->toPlainText();
    p.camaras = edtCamara->toPlainText();
    p.exibirConformePara = chkExibirConformePara->isChecked();
    p.exibirAssinatura = chkExibirAssinatura->isChecked();
    p.incluirCamaraSequestro = chkIncluirCamaraSequestro->isChecked();
    p.incluirMapa = chkIncluirMapa->isChecked();
    return p;
}

// Serves both buttons: Sender matters only at the end, where it chooses between the print dialog
// and the preview.
void TF_RMapeamentoCamaraResfriamentoV6::B_VisualizaClick(QObject *Sender)
{
    confereDataDoAbate();
    // Without a date no register can match: rather than the statements' "nothing
    // found", the user hears what is missing, as the lot lookup says it.
    if (semData(cxDateEditDataAbate->date())) {
        forms::showWarning(this, kInformeADataDoAbate);
        cxDateEditDataAbate->setFocus(Qt::OtherFocusReason);
        return;
    }
    // One copy serves the options, the statements and the pages, so the three cannot disagree.
    const r08::R08Parametros p = parametros();
    // The signature block and the quarantine caption follow their boxes even when
    // the master turns out empty.
    m_relatorio->aplicaOpcoes(p);
    // A statement that keeps the server busy can be cancelled while it runs.
    forms::ReportProgress progresso(this, &m_connection);
    // Fills the data sets that gera reads below, so it has to finish first; its result comes back
    // through reading.
    const auto resultado = progresso.reading([&] { return m_comando->executa(p, progresso.progress()); });
    if (resultado == r08::R08Command::Resultado::SemDados) {
        // The progress window is closed before the message, so that it does not stay up while the
        // user reads it.
        progresso.end();
        forms::showInformation(this, r08::R08Command::mensagemSemDados());
        return;
    }
    // Still reports to the same progress window, which closes once the pages exist.
    reporting::PageModel paginas = m_relatorio->gera(p, progresso.progress());
    progresso.end();
    if (Sender == B_Imprime) {
        forms::printWithDialog(this, paginas);
        return;
    }
    // The pages are ready: the preview only draws the first one before it appears.
    const auto release = [](TCF_Preview7 *window) { window->deleteLater(); };
    // The deleter uses deleteLater, so the window is destroyed from the event loop and not while
    // its own events may still be pending.
    const std::unique_ptr<TCF_Preview7, decltype(release)> preview(new TCF_Preview7(this), release);
    // The pages move into the lambda, which returns a copy on each call; paginas must not be used
    // here afterwards.
    preview->Execute([paginas = std::move(paginas)] { return paginas; });
}

void TF_RMapeamentoCamaraResfriamentoV6::B_ImprimeClick(QObject *Sender)
{
    // Passes its own Sender on, which is how the shared path recognises B_Imprime and prints.
    B_VisualizaClick(Sender);
}
