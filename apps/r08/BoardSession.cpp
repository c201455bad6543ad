/*
 * Answers the board's requests from the database: the production lines, the chamber figures as
 * JSON, and whole report files as bytes. Each request makes sure the connection is open, then
 * builds a fresh R08Command on it, so only the connection lives on between requests. Figures and
 * downloads share one path: prepareCommand turns the filters into parameters, the map flag is set
 * on them, executa reads the data, and the result is taken from the command. Failures leave as
 * exceptions; a day without data is a normal answer.
 */
#include "BoardSession.h"

#include "data/Connection.h"
#include "data/DataSet.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08MapaCamaras.h"
#include "reports/r08/R08MapaDados.h"
#include "reports/r08/R08Saida.h"
#include "session/TGlobal_Library.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString hachura(reporting::BarElement::Hatch hatch)
{
    using Hatch = reporting::BarElement::Hatch;
    switch (hatch) {
    case Hatch::None: return QStringLiteral("nenhuma");
    case Hatch::Diagonal: return QStringLiteral("diagonal");
    case Hatch::BackDiagonal: return QStringLiteral("diagonal-inversa");
    case Hatch::Horizontal: return QStringLiteral("horizontal");
    case Hatch::Vertical: return QStringLiteral("vertical");
    case Hatch::Cross: return QStringLiteral("cruzada");
    }
    // The switch has no default, so a compiler can warn when a new hatch is left out; a value
    // outside the list falls through to here.
    return QStringLiteral("nenhuma");
}

} // namespace

BoardSession::BoardSession(const ConnectionOptions &options) : m_options(options) {}

// Defined here, where TGlobal_Library is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
BoardSession::~BoardSession() = default;

void BoardSession::open()
{
    // The library is kept only after every step below has succeeded, so its presence is enough to
    // skip them.
    if (m_library)
        return;
    auto library = std::make_unique<session::TGlobal_Library>();
    data::Connection &connection = *library->DBXConnection;
    configureConnection(connection, m_options);
    connection.open();
    if (m_options.company)
        checkCompany(connection, *m_options.company);
    // Stored last: when opening or the company check throws, the local pointer destroys the
    // half-made library, m_library stays null and the next call starts again from the beginning.
    m_library = std::move(library);
}

void BoardSession::ping()
{
    open();
    r08::R08Command command(*m_library->DBXConnection);
    // The rows are ignored; the check succeeds when this returns without throwing.
    command.abreLinhasProducao();
}

QJsonArray BoardSession::lines()
{
    open();
    r08::R08Command command(*m_library->DBXConnection);
    command.abreLinhasProducao();
    data::DataSet &linhas = command.dados().cds_LinhaProducao;
    QJsonArray answer;
    // The list puts the session company's lines first: those are the board's.
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        // The first row is taken whatever its order, so a list with no row of order 1 still gives
        // one line. Orders 1, 1, 2 give two lines; 2, 2 give one; no rows give an empty array.
        if (linhas.value(QStringLiteral("CAMPO_ORDEM")).toInt() != 1 && !answer.isEmpty())
            break;
        answer.append(QJsonObject{{QStringLiteral("id"), linhas.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble()},
                                  {QStringLiteral("descricao"), linhas.value(QStringLiteral("DESCRICAO")).toString()}});
    }
    return answer;
}

QJsonObject BoardSession::figures(const ReportFilters &filters)
{
    open();
    r08::R08Command command(*m_library->DBXConnection);
    r08::R08Parametros p = prepareCommand(command, filters);
    // Without this flag the chamber map read further down would not be asked for.
    p.incluirMapa = true;
    const bool comDados = command.executa(p) == r08::R08Command::Resultado::ComDados;

    // Filled before the result is looked at, so that both kinds of answer carry line, date and
    // unit. A missing line id becomes JSON null.
    QJsonObject answer{{QStringLiteral("linha"), p.idLinhaProducao ? QJsonValue(*p.idLinhaProducao) : QJsonValue()},
                       {QStringLiteral("data"), p.dataAbate.toString(Qt::ISODate)},
                       {QStringLiteral("unidade"), r08::R08MapaDados::unidade(command.campos())}};
    if (!comDados) {
        answer.insert(QStringLiteral("mensagem"), r08::R08Command::mensagemSemDados().trimmed());
        // The arrays are present but empty, so a reader finds the same keys with or without data.
        answer.insert(QStringLiteral("destinos"), QJsonArray());
        answer.insert(QStringLiteral("camaras"), QJsonArray());
        return answer;
    }
    const r08::R08MapaDados &mapa = command.dados().mapa;
    QJsonArray destinos;
    for (int i = 0; i < mapa.destinos().size(); ++i) {
        // The look depends on the position in the list, not on the destination's text: the same
        // index must serve both calls.
        const reporting::BarElement::Segment s = r08::R08MapaCamaras::aparencia(i);
        destinos.append(QJsonObject{{QStringLiteral("sigla"), mapa.destinos().at(i)},
                                    {QStringLiteral("cor"), s.fill.name()},
                                    {QStringLiteral("hachura"), hachura(s.hatch)}});
    }
    QJsonArray camaras;
    for (const r08::R08MapaDados::Camara &c : mapa.camaras()) {
        QJsonArray partes;
        for (const r08::R08MapaDados::Destino &d : c.destinos)
            partes.append(QJsonObject{{QStringLiteral("sigla"), d.sigla}, {QStringLiteral("metades"), d.metades}});
        // An absent occupancy or capacity goes out as null, which keeps it distinct from a real 0.
        const std::optional<int> ocupacao = r08::R08MapaDados::ocupacao(c);
        camaras.append(QJsonObject{
            {QStringLiteral("camara"), c.camara},
            {QStringLiteral("metades"), c.metades},
            {QStringLiteral("lotes"), c.lotes},
            {QStringLiteral("naoConformes"), c.naoConformes},
            {QStringLiteral("comAnomalias"), c.comAnomalias},
            {QStringLiteral("estado"), r08::R08MapaDados::estado(c)},
            {QStringLiteral("fechada"), c.fechamento.isValid()},
            {QStringLiteral("maturacao"), r08::R08MapaDados::maturacao(c)},
            {QStringLiteral("sequestro"), c.sequestro},
            {QStringLiteral("capacidade"), c.capacidade ? QJsonValue(*c.capacidade) : QJsonValue()},
            {QStringLiteral("ocupacao"), ocupacao ? QJsonValue(*ocupacao) : QJsonValue()},
            {QStringLiteral("destinos"), partes}});
    }
    answer.insert(QStringLiteral("destinos"), destinos);
    answer.insert(QStringLiteral("camaras"), camaras);
    return answer;
}

BoardSession::File BoardSession::output(const ReportFilters &filters, Output kind, bool withMap, int dpi)
{
    open();
    r08::R08Command command(*m_library->DBXConnection);
    r08::R08Parametros p = prepareCommand(command, filters);
    // The picture is made from the map, so its data is read even when withMap is false.
    p.incluirMapa = withMap || kind == Output::MapPicture;
    if (command.executa(p) == r08::R08Command::Resultado::SemDados)
        return {};

    // The outputs are written as the command line writes them, to files of our own
    // making in a private folder, and read back.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw base::Error(QStringLiteral("Não foi possível criar a pasta temporária."));
    const QString path = dir.filePath(QStringLiteral("saida"));
    r08::R08Saidas saidas;
    // Just the field of the chosen kind is filled; dpi counts for the picture alone.
    switch (kind) {
    case Output::Pdf: {
        r08::R08Destino destino;
        destino.arquivo = path;
        destino.mapa = withMap;
        saidas.relatorio = destino;
        break;
    }
    case Output::Workbook: saidas.planilha = path; break;
    case Output::Csv: saidas.csv = path; break;
    case Output::MapPicture:
        saidas.mapaPng = path;
        saidas.dpi = dpi;
        break;
    }
    r08::geraSaidas(command, saidas);
    // Declared after the folder, the file is closed before the folder is deleted on return; the
    // bytes must be read out before then.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::Error(QStringLiteral("Não foi possível ler o arquivo gerado."));
    return {file.readAll()};
}
