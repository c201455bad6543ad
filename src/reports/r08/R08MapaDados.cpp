/*
 * Gathers the chamber map's tiles in memory and hands them to the report one at a time. Loading
 * joins three sources by chamber id: the map statement's rows, one per chamber and destination;
 * the capacities, where the table has them; and the master's rows, which decide which chambers get
 * a tile and in what order. Reading then goes through a current position: moveTo() sets it, and
 * value() answers from the chamber there.
 */
#include "R08MapaDados.h"

#include "Instrucoes.h"
#include "R08Campos.h"
#include "R08Parametros.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace r08 {

bool R08MapaDados::temCapacidade(data::Connection &connection)
{
    data::Query q(connection);
    // The condition matches no row, so only the result's column list comes back. Looking
    // CAPACIDADE up there avoids naming it in the SQL, which would fail in a database without it.
    q.setSql(QStringLiteral("SELECT * FROM VORAN_MAT.CAMARA WHERE 1 = 0"));
    return q.open().fieldIndex(QStringLiteral("CAPACIDADE")) >= 0;
}

// The position goes back to 0 with the lists; left where it was, it could point past the end of a
// shorter list loaded next.
void R08MapaDados::limpa()
{
    m_camaras.clear();
    m_destinos.clear();
    m_posicao = 0;
}

namespace {

data::Query consultaMapa(data::Connection &connection, const R08Parametros &parametros, const R08Campos &campos)
{
    // Both enviaAdiante() and abre() build the statement here, so what is sent ahead has the same
    // SQL and filters as what is opened later. An absent production line goes to the filters as 0.
    data::Query q = consulta(connection, QStringLiteral("CamarasMapa"));
    defineFiltros(q, parametros.idLinhaProducao.value_or(0), parametros.dataAbate, campos);
    return q;
}

} // namespace

void R08MapaDados::enviaAdiante(data::Connection &connection, const R08Parametros &parametros, const R08Campos &campos)
{
    consultaMapa(connection, parametros, campos).sendAhead();
}

void R08MapaDados::abre(data::Connection &connection, const R08Parametros &parametros, const R08Campos &campos,
                        data::DataSet &mestre)
{
    limpa();
    const data::DataSet linhas = consultaMapa(connection, parametros, campos).open();

    // A plant whose chamber table has no capacity gets a map of counts alone; where
    // it has one, every tile shows it, a chamber with no halves as well.
    QHash<double, int> capacidades;
    if (temCapacidade(connection)) {
        const data::DataSet c = consulta(connection, QStringLiteral("CapacidadeCamaras")).open();
        for (int i = 0; i < c.recordCount(); ++i)
            capacidades.insert(c.valueAt(i, 0).toDouble(), c.valueAt(i, 1).toInt());
    }

    QHash<double, Camara> porId;
    QStringList destinos;
    const auto campo = [&linhas](int linha, const char *nome) {
        return linhas.valueAt(linha, linhas.fieldIndex(QLatin1String(nome)));
    };
    for (int i = 0; i < linhas.recordCount(); ++i) {
        // The first row of a chamber creates its entry, whose null caption shows that the
        // chamber's own values are still to be filled in. LOTES is taken there once, not added up,
        // while the counts below accumulate: rows of AB with 40 and MI with 25 give metades 65 and
        // two destinations.
        Camara &c = porId[campo(i, "ID_CAMARA").toDouble()];
        if (c.camara.isNull()) {
            c.idCamara = campo(i, "ID_CAMARA").toDouble();
            c.camara = campo(i, "CAMARA").toString();
            c.lotes = campo(i, "LOTES").toInt();
            c.fechamento = campo(i, "DATA_FECHAMENTO_CAMARA").toDateTime();
            c.sequestro = campo(i, "SEQUESTRO").toInt() == 1;
        }
        const Destino d{campo(i, "DESTINO").toString(), campo(i, "METADES").toInt()};
        c.metades += d.metades;
        c.naoConformes += campo(i, "NAO_CONFORMES").toInt();
        c.comAnomalias += campo(i, "COM_ANOMALIAS").toInt();
        c.destinos.append(d);
        if (!destinos.contains(d.sigla))
            destinos.append(d.sigla);
    }
    // A destination's index in this list picks its colour and hatching, so sorting keeps them
    // independent of the order in which the rows arrived.
    std::sort(destinos.begin(), destinos.end());

    // One tile per chamber page, in the pages' order; a chamber whose page lists no
    // half still has its tile, with its header's caption and state. The maturation
    // is the one the chamber page prints: that of the chamber's first row.
    const int id = mestre.fieldIndex(QStringLiteral("ID_CAMARA"));
    const int maturacao = mestre.fieldIndex(QStringLiteral("DESC_MATURACAO"));
    for (int i = 0; i < mestre.recordCount(); ++i) {
        const double idCamara = mestre.valueAt(i, id).toDouble();
        // The master may repeat a chamber; its first row alone makes the tile and fixes its place.
        if (std::any_of(m_camaras.cbegin(), m_camaras.cend(),
                        [idCamara](const Camara &c) { return c.idCamara == idCamara; }))
            continue;
        // An id without map rows yields a default Camara, with zero counts and a null caption,
        // which the master's row then completes.
        Camara c = porId.value(idCamara);
        if (c.camara.isNull()) {
            c.idCamara = idCamara;
            c.camara = mestre.valueAt(i, mestre.fieldIndex(QStringLiteral("CAMARA"))).toString();
            c.fechamento = mestre.valueAt(i, mestre.fieldIndex(QStringLiteral("DATA_FECHAMENTO_CAMARA"))).toDateTime();
        }
        c.maturacao = mestre.valueAt(i, maturacao).toString() == QStringLiteral("MATURAÇÃO");
        if (const auto capacidade = capacidades.constFind(idCamara); capacidade != capacidades.cend())
            c.capacidade = *capacidade;
        m_camaras.append(c);
    }
    m_destinos = destinos;
}

QString R08MapaDados::estado(const Camara &c)
{
    return c.fechamento.isValid() ? QStringLiteral("Fechada em ") + c.fechamento.toString(QStringLiteral("dd/MM hh:mm"))
                                  : QStringLiteral("Aberta");
}

QString R08MapaDados::maturacao(const Camara &c)
{
    return c.maturacao ? QStringLiteral("MATURAÇÃO") : QStringLiteral("SEM MATURAÇÃO");
}

std::optional<int> R08MapaDados::ocupacao(const Camara &c)
{
    if (!c.capacidade)
        return std::nullopt;
    // The 100.0 keeps the division out of integers: 45 halves in a capacity of 120 make 37.5,
    // rounded to 38. An overfull chamber gives more than 100.
    return int(std::lround(100.0 * c.metades / *c.capacidade));
}

QString R08MapaDados::unidade(const R08Campos &campos)
{
    return campos.considerar_carcaca_A_AB != 0 ? QStringLiteral("meias carcaças") : QStringLiteral("carcaças");
}

void R08MapaDados::moveTo(int index)
{
    // An index out of range leaves the position alone, so atual() stays valid while there are
    // tiles.
    if (index >= 0 && index < m_camaras.size())
        m_posicao = index;
}

QVariant R08MapaDados::value(const QString &field) const
{
    // Must come before atual(), which has no element to return in an empty map.
    if (m_camaras.isEmpty())
        return QVariant();
    const Camara &c = atual();
    const QString nome = field.toUpper();
    if (nome == QLatin1String("CAMARA"))
        return c.camara;
    if (nome == QLatin1String("METADES"))
        return c.metades;
    if (nome == QLatin1String("LOTES"))
        return c.lotes;
    if (nome == QLatin1String("NAO_CONFORMES"))
        return c.naoConformes;
    if (nome == QLatin1String("COM_ANOMALIAS"))
        return c.comAnomalias;
    if (nome == QLatin1String("ESTADO"))
        return estado(c);
    if (nome == QLatin1String("MATURACAO"))
        return maturacao(c);
    if (nome == QLatin1String("SEQUESTRO"))
        return c.sequestro ? QStringLiteral("SEQUESTRO") : QString();
    if (nome == QLatin1String("CAPACIDADE"))
        return c.capacidade ? QVariant(*c.capacidade) : QVariant();
    throw base::Error(QStringLiteral("Campo %1 não encontrado no mapa das câmaras.").arg(field));
}

} // namespace r08
