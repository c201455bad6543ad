#include "ResumoDasMetades.h"

#include "data/DataSet.h"
#include "data/Error.h"

#include <QHash>
#include <map>

namespace r08 {

namespace {

// A text of the summary as the database groups and orders it: null apart from
// every text, the others by their UTF-8 bytes.
struct Texto
{
    QVariant valor;
    QByteArray bytes;

    explicit Texto(const QVariant &v) : valor(v.isNull() ? QVariant() : QVariant(v.toString())), bytes(valor.toString().toUtf8()) {}
    bool nulo() const { return valor.isNull(); }
};

// Null first, then byte by byte: <0, 0 or >0.
int compara(const Texto &a, const Texto &b)
{
    if (a.nulo() != b.nulo())
        return a.nulo() ? -1 : 1;
    return a.bytes.compare(b.bytes);
}

// Ordered as an empty text; of a null and an empty text, the null first.
int comparaComoVazio(const Texto &a, const Texto &b)
{
    if (const int c = a.bytes.compare(b.bytes))
        return c;
    return int(b.nulo()) - int(a.nulo());
}

// What a summary row is grouped and ordered by.
struct Chave
{
    Texto ordem, camara, classificacao, status, anomalias;

    bool operator<(const Chave &o) const
    {
        int c = compara(ordem, o.ordem);
        if (!c)
            c = compara(camara, o.camara);
        if (!c)
            c = compara(classificacao, o.classificacao);
        if (!c)
            c = comparaComoVazio(status, o.status);
        if (!c)
            c = comparaComoVazio(anomalias, o.anomalias);
        return c < 0;
    }
};

struct Contagem
{
    qint64 desclassificados = 0, total = 0;
};

struct Camara
{
    QVariant ordem, camara;
};

int campo(const data::DataSet &ds, const char *nome)
{
    const int i = ds.fieldIndex(QLatin1String(nome));
    if (i < 0)
        throw data::Error(QStringLiteral("Campo %1 ausente.").arg(QLatin1String(nome)));
    return i;
}

data::FieldDef definicao(const char *nome, data::FieldType tipo)
{
    data::FieldDef f;
    f.name = QLatin1String(nome);
    f.type = tipo;
    return f;
}

} // namespace

void montaResumo(const data::DataSet &carcacas, const data::DataSet &camaras, data::DataSet &resumo)
{
    std::map<Chave, Contagem> grupos;
    const auto conta = [&grupos](const Camara &c, const QVariant &classificacao, const QVariant &status,
                                 const QVariant &anomalias, const QVariant &naoConforme) {
        Contagem &g = grupos[Chave{Texto(c.ordem), Texto(c.camara), Texto(classificacao), Texto(status),
                                   Texto(anomalias)}];
        g.desclassificados += naoConforme.toLongLong();
        ++g.total;
    };

    // Every row counts, whatever filter the data sets have on.
    data::DataSet todas = camaras;
    todas.setFiltered(false);
    const int idCamara = campo(todas, "ID_CAMARA"), camara = campo(todas, "CAMARA"),
              ordem = campo(todas, "NUMERO_CAMARA_ORDEM"), metade = campo(todas, "METADE"),
              classificacao = campo(todas, "CLASSIFICACAO_RASTREABILIDADE"), status = campo(todas, "STATUS"),
              anomalias = campo(todas, "ANOMALIAS"), desclassificados = campo(todas, "DESCLASSIFICADOS");
    QHash<double, Camara> porId;
    for (int r = 0; r < todas.recordCount(); ++r) {
        const Camara c{todas.valueAt(r, ordem), todas.valueAt(r, camara)};
        porId.insert(todas.valueAt(r, idCamara).toDouble(), c);
        if (todas.valueAt(r, metade).toInt() == 1)
            conta(c, todas.valueAt(r, classificacao), todas.valueAt(r, status), todas.valueAt(r, anomalias),
                  todas.valueAt(r, desclassificados));
    }

    data::DataSet metades = carcacas;
    metades.setFiltered(false);
    const int idCamaraMetade = campo(metades, "ID_CAMARA"), classificacaoMetade = campo(metades, "CLASSIFICACAO"),
              statusMetade = campo(metades, "STATUS"), anomaliasMetade = campo(metades, "ANOMALIAS"),
              naoConforme = campo(metades, "NAO_CONFORME");
    for (int r = 0; r < metades.recordCount(); ++r) {
        const QVariant id = metades.valueAt(r, idCamaraMetade);
        const auto c = id.isNull() ? porId.cend() : porId.constFind(id.toDouble());
        if (c != porId.cend())
            conta(*c, metades.valueAt(r, classificacaoMetade), metades.valueAt(r, statusMetade),
                  metades.valueAt(r, anomaliasMetade), metades.valueAt(r, naoConforme));
    }

    using data::FieldType;
    QVector<QVector<QVariant>> linhas;
    linhas.reserve(qsizetype(grupos.size()));
    for (const auto &[chave, contagem] : grupos) {
        linhas.append({chave.camara.valor, chave.classificacao.valor, chave.status.valor, chave.anomalias.valor,
                       contagem.total - contagem.desclassificados, contagem.desclassificados, contagem.total});
    }
    resumo.close();
    resumo.setFields({definicao("CAMARA", FieldType::Text), definicao("CLASSIFICACAO_RASTREABILIDADE", FieldType::Text),
                      definicao("STATUS", FieldType::Text), definicao("ANOMALIAS", FieldType::Text),
                      definicao("CLASSIFICADOS", FieldType::Integer), definicao("DESCLASSIFICADOS", FieldType::Integer),
                      definicao("TOTAL_CAMARA", FieldType::Integer)});
    resumo.setRows(std::move(linhas));
    resumo.finishLoad();
}

} // namespace r08
