/*
 * Counts halves in a hash keyed by group, then sorts the groups and loads them into the result.
 * The chamber rows are read first: they number the distinct chamber texts, map each chamber id to
 * such a number and count the halves they carry themselves. The carcass rows come second because
 * they find their chamber through that map. Grouping compares Valor, which tells a null from an
 * empty text, while sorting compares Ordem, which holds the bytes. The sorted rows point at keys
 * inside the hash, so it must not change until the result rows are built.
 */
#include "ResumoDasMetades.h"

#include "base/Error.h"
#include "data/DataSet.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace r08 {

namespace {

// A text of the summary as the database groups it: a null apart from every text.
struct Valor
{
    // Has to stay declared before texto: members are initialised in declaration order, and the
    // initialiser of texto reads this flag.
    bool nulo = true;
    QString texto;

    Valor() = default;
    explicit Valor(const QVariant &v) : nulo(v.isNull()), texto(nulo ? QString() : v.toString()) {}
    QVariant variant() const { return nulo ? QVariant() : QVariant(texto); }
    // A null holds an empty texto, so only the flag separates it from a real empty text.
    bool operator==(const Valor &o) const { return nulo == o.nulo && texto == o.texto; }
};

// A null may share its hash with some text; operator== then tells them apart.
size_t qHash(const Valor &v, size_t seed = 0)
{
    return v.nulo ? seed : ::qHash(v.texto, seed);
}

// The chamber's texts a summary row shows and is ordered by.
struct Camara
{
    Valor ordem, camara;
    bool operator==(const Camara &o) const { return ordem == o.ordem && camara == o.camara; }
};

// What a summary row is grouped by: the chamber's texts (an index into the distinct
// ones), classification, status and anomaly text.
struct Grupo
{
    // Comparing this number is enough, because equal chamber texts are given the same index.
    qsizetype camara;
    Valor classificacao, status, anomalias;
    bool operator==(const Grupo &o) const
    {
        return camara == o.camara && classificacao == o.classificacao && status == o.status && anomalias == o.anomalias;
    }
};

// Must cover no field that operator== ignores, or equal groups would land in different rows.
size_t qHash(const Grupo &g, size_t seed = 0)
{
    return qHashMulti(seed, g.camara, g.classificacao, g.status, g.anomalias);
}

struct Contagem
{
    // Starting at zero matters: the hash creates the entry on the first half of a group.
    qint64 desclassificados = 0, total = 0;
};

// A text as the database orders it: its UTF-8 bytes.
struct Ordem
{
    bool nulo;
    QByteArray bytes;
    explicit Ordem(const Valor &v) : nulo(v.nulo), bytes(v.texto.toUtf8()) {}
};

// Null first, then byte by byte: <0, 0 or >0.
int compara(const Ordem &a, const Ordem &b)
{
    // A null against "" gives -1 here, before the bytes are looked at; two nulls go on and compare
    // equal.
    if (a.nulo != b.nulo)
        return a.nulo ? -1 : 1;
    return a.bytes.compare(b.bytes);
}

// Ordered as an empty text; of a null and an empty text, the null first.
int comparaComoVazio(const Ordem &a, const Ordem &b)
{
    // A null has no bytes and so ties with "". The flags then decide: for a null a and an empty b,
    // 0 - 1 gives -1, and the null goes first.
    if (const int c = a.bytes.compare(b.bytes))
        return c;
    return int(b.nulo) - int(a.nulo);
}

// A summary row with its sort keys.
struct Linha
{
    Ordem ordem, camara, classificacao, status, anomalias;
    // Points into the hash's key, which saves copying the texts.
    const Grupo *grupo;
    Contagem contagem;

    // The first key that differs decides, and later ones are compared only on a tie.
    bool operator<(const Linha &o) const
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

// Every lookup is made before the result is touched, so a missing field throws and leaves `resumo`
// as it was.
int campo(const data::DataSet &ds, const char *nome)
{
    const int i = ds.fieldIndex(QLatin1String(nome));
    if (i < 0)
        throw base::Error(QStringLiteral("Campo %1 ausente.").arg(QLatin1String(nome)));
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
    QHash<Grupo, Contagem> grupos;
    const auto conta = [&grupos](qsizetype camara, const QVariant &classificacao, const QVariant &status,
                                 const QVariant &anomalias, const QVariant &naoConforme) {
        Contagem &g = grupos[Grupo{camara, Valor(classificacao), Valor(status), Valor(anomalias)}];
        // Adds the field's number rather than testing it: 1 counts the half as non-conforming, 0
        // or null adds nothing.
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
    // Chambers of the same texts make one group, as the database groups by them.
    QList<Camara> textos;
    // Ids are compared as doubles, so that 7 from one data set meets 7.0 from the other whatever
    // their field types.
    QHash<double, qsizetype> porId;
    for (int r = 0; r < todas.recordCount(); ++r) {
        const Camara c{Valor(todas.valueAt(r, ordem)), Valor(todas.valueAt(r, camara))};
        // A linear search, run once per chamber row.
        qsizetype i = textos.indexOf(c);
        if (i < 0) {
            i = textos.size();
            textos.append(c);
        }
        // Done for every row, with or without a half of its own, or the carcass pass would miss
        // the chamber. A repeated id keeps the index of its last row.
        porId.insert(todas.valueAt(r, idCamara).toDouble(), i);
        // Only a row with METADE 1 brings a half to count; the others just make their chamber
        // known.
        if (todas.valueAt(r, metade).toInt() == 1)
            conta(i, todas.valueAt(r, classificacao), todas.valueAt(r, status), todas.valueAt(r, anomalias),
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

    std::vector<Linha> ordenadas;
    ordenadas.reserve(size_t(grupos.size()));
    // The hash has no useful order, so the sort below alone fixes the order of the summary.
    for (auto g = grupos.cbegin(); g != grupos.cend(); ++g) {
        const Camara &c = textos.at(g.key().camara);
        ordenadas.push_back({Ordem(c.ordem), Ordem(c.camara), Ordem(g.key().classificacao), Ordem(g.key().status),
                             Ordem(g.key().anomalias), &g.key(), g.value()});
    }
    std::sort(ordenadas.begin(), ordenadas.end());

    QVector<QVector<QVariant>> linhas;
    linhas.reserve(qsizetype(ordenadas.size()));
    for (const Linha &l : ordenadas) {
        const Contagem &n = l.contagem;
        // The values follow the field list given to setFields. With 5 halves of which 2 are
        // non-conforming, the last three are 3, 2 and 5.
        linhas.append({textos.at(l.grupo->camara).camara.variant(), l.grupo->classificacao.variant(),
                       l.grupo->status.variant(), l.grupo->anomalias.variant(), n.total - n.desclassificados,
                       n.desclassificados, n.total});
    }
    using data::FieldType;
    // From here on the old content is gone. The fields are defined before the rows that must fit
    // them, and finishLoad closes the load.
    resumo.close();
    resumo.setFields({definicao("CAMARA", FieldType::Text), definicao("CLASSIFICACAO_RASTREABILIDADE", FieldType::Text),
                      definicao("STATUS", FieldType::Text), definicao("ANOMALIAS", FieldType::Text),
                      definicao("CLASSIFICADOS", FieldType::Integer), definicao("DESCLASSIFICADOS", FieldType::Integer),
                      definicao("TOTAL_CAMARA", FieldType::Integer)});
    resumo.setRows(std::move(linhas));
    resumo.finishLoad();
}

} // namespace r08
