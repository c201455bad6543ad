#pragma once

#include "ChavesClausula.h"
#include "R08Campos.h"
#include "R08Dados.h"
#include "R08Parametros.h"
#include "reporting/Progress.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace data {
class Connection;
}

namespace r08 {

// The one R08 report command, driven by the report window and by the command line
// alike: it turns the inputs into scratch rows (CLAUSULA_IN) and query parameters,
// opens the master and, when the master has rows, the other data sets. What follows
// (preview, printer, PDF) is the caller's. After a command the data sets, the fields
// and the inputs stay as they are for the printed layout to read.
//
// Errors (a conversion error of a lot or chamber line, a failing statement) are
// base::Error exceptions that end the command where they occur; scratch rows already
// written stay. The connection is not owned and must outlive the command.
class R08Command
{
public:
    // The answer to a command whose master is empty.
    static QString mensagemSemDados() { return QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "); }

    enum class Resultado { SemDados, ComDados };

    explicit R08Command(data::Connection &connection);

    // The window being shown: opens the production-line list, stands on its first
    // row (the session company's first line) and reads that company's report
    // settings. Returns the first line's id, or nothing when the list is empty.
    std::optional<double> abreLinhasProducao();

    // The line drop-down closed on a line: makes it the list's current row and reads
    // again only the emission-date setting, of that line's company (the per-half
    // setting keeps the value read when the list was opened). False, and nothing
    // read, when the list has no such line.
    bool escolheLinha(double idLinhaProducao);

    // The preview and print command up to the report: filters, scratch keys 3, 4 and
    // 1, the master and, when it has rows, PreparaDadosRelatorio, then the chamber
    // map's tiles when the inputs ask for the map. The watcher hears of each statement
    // run; when it asks to stop, the command stops after the step under way (the
    // filters, the master, the other data sets) and throws base::Cancelled.
    Resultado executa(const R08Parametros &parametros, const reporting::Progress &progresso = {});

    // Clears a scratch key and refills it with the value lines of a filter box, first
    // to last: as text, or converted to whole numbers (the conversion error stops it
    // at the failing line). Returns the value lines as typed. Used by the command and
    // by the window's lookups, which refill their key before they open.
    QStringList preencheChave(ChaveClausula chave, const QString &texto, bool numeros);

    const R08Parametros &parametros() const { return m_parametros; }
    const R08Campos &campos() const { return m_campos; }
    R08Dados &dados() { return m_dados; }
    data::Connection &conexao() const { return m_connection; }
    const R08Dados &dados() const { return m_dados; }

private:
    void PreparaFiltroProcedencia();
    void PreparaFiltroLote();
    void PreparaFiltroCamaraSequestro();
    // A filter box into its scratch key, its in-force flag and its header list.
    void preparaFiltro(ChaveClausula chave, const QString &texto, bool numeros, qint16 &filtrar, QString &lista);
    // The company's report settings: the emission date always, the per-half setting
    // when asked.
    void leParametrosEmpresa(double codigoEmpresa, bool tambemPorBanda);

    data::Connection &m_connection;
    R08Dados m_dados;
    R08Parametros m_parametros;
    R08Campos m_campos;
};

} // namespace r08
