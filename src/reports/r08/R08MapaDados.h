#pragma once

#include "reporting/DataSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace data {
class Connection;
class DataSet;
}

namespace r08 {

struct R08Campos;
struct R08Parametros;

// The chamber map's rows: one tile per chamber of the report, in the report's
// chamber order, with the numbers its chamber page prints. Read by one statement
// with the command's filters; the report reads the tiles as a data source.
class R08MapaDados : public reporting::DataSource
{
public:
    struct Destino
    {
        QString sigla;
        int metades = 0;
    };
    struct Camara
    {
        double idCamara = 0;
        QString camara;             // "3 - Câmara Três", as the chamber header prints it
        int metades = 0;            // the chamber page's total
        int lotes = 0;              // the lots of the halves counted in metades
        int naoConformes = 0;
        int comAnomalias = 0;       // halves with an anomaly in the chamber
        QDateTime fechamento;       // null: open
        bool maturacao = false;     // as the chamber page prints it
        bool sequestro = false;     // a quarantine chamber
        std::optional<int> capacidade;
        QVector<Destino> destinos;  // by sigla; they add up to metades
    };

    // Runs the map's statement for the command's inputs (scratch keys already
    // written) and lays its rows out over the master's chambers. The capacity is
    // read only where the chamber table has that column. A failing statement throws
    // base::Error and leaves the map empty.
    void abre(data::Connection &connection, const R08Parametros &parametros, const R08Campos &campos,
              data::DataSet &mestre);
    // The map's statement as abre() runs it, sent ahead (data::Query::sendAhead).
    static void enviaAdiante(data::Connection &connection, const R08Parametros &parametros, const R08Campos &campos);
    void limpa();

    const QVector<Camara> &camaras() const { return m_camaras; }
    // Every destination of the day's tiles, by sigla: the legend and the colours.
    const QStringList &destinos() const { return m_destinos; }
    const Camara &atual() const { return m_camaras.at(m_posicao); }

    // What a tile says of a chamber, the same wherever a tile is drawn: its state
    // ("Fechada em dd/mm hh:mm" or "Aberta"), "MATURAÇÃO" or "SEM MATURAÇÃO", its
    // fill in percent of the capacity (none without one) and what its halves are
    // counted as ("meias carcaças" or "carcaças", as the company counts them).
    static QString estado(const Camara &camara);
    static QString maturacao(const Camara &camara);
    static std::optional<int> ocupacao(const Camara &camara);
    static QString unidade(const R08Campos &campos);

    // The tiles as the report reads them. Fields: CAMARA, METADES, LOTES,
    // NAO_CONFORMES, COM_ANOMALIAS, ESTADO ("Fechada em dd/mm hh:mm" or "Aberta"),
    // MATURACAO ("MATURAÇÃO" or "SEM MATURAÇÃO"), SEQUESTRO ("SEQUESTRO" or empty),
    // CAPACIDADE (null without one).
    int recordCount() const override { return m_camaras.size(); }
    void moveTo(int index) override;
    int position() const override { return m_camaras.isEmpty() ? -1 : m_posicao; }
    QVariant value(const QString &field) const override;

    // Whether the chamber table of the connection's database has a CAPACIDADE column.
    static bool temCapacidade(data::Connection &connection);

private:
    QVector<Camara> m_camaras;
    QStringList m_destinos;
    int m_posicao = 0;
};

} // namespace r08
