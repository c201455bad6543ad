/*
 * Holds the fixed reference rows of the demo plant as in-memory lists and writes most of them to
 * the database. Each accessor returns a reference to a function-local static list, built on first
 * call and unchanged afterwards, so callers may keep pointers into it. write() turns six of the
 * lists into table rows, while the name, farm and place pools and the anomaly number lists only
 * feed the code that generates the day. The lists refer to one another by plain numbers and codes,
 * and the day generator also uses some ids and positions literally, so renumbering or reordering
 * entries affects more than one place.
 */
#include "DemoCatalog_p.h"

#include "BulkInsert.h"
#include "DemoLogo.h"

namespace schema::DemoCatalog {

namespace {

// Turns an empty string into a null QVariant, so an optional column receives NULL instead of an
// empty text.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// The codes are also arithmetic bases: the day generator derives warehouse codes (code * 10 + 1)
// and chamber codes (code * 1000 + number) from them, so they must stay unique and positive. The
// three entries differ on purpose-relevant settings: 1 is recorded per half and has a logo with
// header, 2 is recorded per carcass and has a plain bitmap, 3 has no parameters row, no logo and
// no sif.
const QList<Company> &companies()
{
    static const QList<Company> list = {
        {1, QStringLiteral("Frigorífico Vale do Araguaia S.A."), QStringLiteral("Vale do Araguaia"),
         QStringLiteral("Araguaína"), QStringLiteral("TO"), QStringLiteral("2543"), true, true, true, 1,
         qRgb(128, 0, 0), qRgb(218, 165, 32)},
        {2, QStringLiteral("Frigorífico Serra Azul Ltda."), QStringLiteral("Serra Azul"),
         QStringLiteral("Rondonópolis"), QStringLiteral("MT"), QStringLiteral("1940"), false, false, true, 2,
         qRgb(0, 51, 153), qRgb(0, 153, 76)},
        {3, QStringLiteral("Comercial de Carnes Pantanal Ltda."), QStringLiteral("Pantanal"),
         QStringLiteral("Corumbá"), QStringLiteral("MS"), QString(), false, false, false, 0, 0, 0},
    };
    return list;
}

// The shares add up to 100 (60 + 30 + 10), and the first entry also receives the animals lost to
// rounding, so it should be a line that really slaughters. The second field must be a code present
// in companies(), because the day generator looks the company up without handling a miss. A share
// of 0 leaves the line in the table but without animals.
const QList<Line> &lines()
{
    static const QList<Line> list = {
        {1, 1, QStringLiteral("Abate Bovinos Araguaína"), QStringLiteral("M"), true, QStringLiteral("2543"),
         QStringLiteral("Araguaína-TO"), 60},
        {2, 1, QStringLiteral("Desossa"), QStringLiteral("D"), true, QString(), QString(), 0},
        {3, 1, QStringLiteral("Abate Bovinos Araguaína - Linha 2"), QStringLiteral("M"), false, QString(), QString(), 0},
        {4, 2, QStringLiteral("Abate Bovinos Rondonópolis"), QStringLiteral("M"), true, QString(), QString(), 30},
        {5, 2, QStringLiteral("Abate Bubalinos Rondonópolis"), QStringLiteral("M"), true, QStringLiteral("1940"), QString(), 10},
        {6, 3, QStringLiteral("Abate Bovinos Corumbá"), QStringLiteral("M"), true, QString(), QString(), 0},
    };
    return list;
}

// Priority, not list position, ranks the destinations: entry 8 has priority 6 although it follows
// entry 7 with priority 9. Entry 7 has no pH limit and accepts non-conforming halves too, which
// makes it the last resort for the lots. Ids 6 and 7 are written literally in the day generator,
// so they must keep their meaning here. The lot weights add up to 100.
const QList<Destination> &destinations()
{
    static const QList<Destination> list = {
        {1, QStringLiteral("UE"), QStringLiteral("União Europeia"), QStringLiteral("P"), 1, 5.80, true, 15},
        {2, QStringLiteral("HIL"), QStringLiteral("Cota Hilton"), QStringLiteral("P"), 2, 5.80, true, 10},
        {3, QStringLiteral("CHI"), QStringLiteral("China"), QStringLiteral("P"), 3, 6.00, true, 30},
        {4, QStringLiteral("EUA"), QStringLiteral("Estados Unidos"), QStringLiteral("P"), 4, 5.90, true, 5},
        {5, QStringLiteral("CHL"), QStringLiteral("Chile"), QStringLiteral("P"), 5, 6.20, true, 10},
        {6, QStringLiteral("LG"), QStringLiteral("Lista Geral"), QStringLiteral("P"), 7, 6.40, true, 20},
        {7, QStringLiteral("MI"), QStringLiteral("Mercado Interno"), QStringLiteral("P"), 9, 0, true, 10},
        {8, QStringLiteral("ARA"), QStringLiteral("Arábia Saudita"), QStringLiteral("P"), 6, 6.20, false, 0},
        {9, QStringLiteral("CONS"), QStringLiteral("Conserva"), QStringLiteral("I"), 10, 0, true, 0},
    };
    return list;
}

// The number is the key by which the anomaly lists, the k...Reason constants and the day generator
// refer to a reason, while the tables store the code for classification outcomes. Numbers must be
// unique, since reasonCode() stops at the first match.
const QList<Reason> &reasons()
{
    static const QList<Reason> list = {
        {QStringLiteral("ABS"), 1, QStringLiteral("Abscesso")},
        {QStringLiteral("CONT"), 2, QStringLiteral("Contusão")},
        {QStringLiteral("HEM"), 3, QStringLiteral("Hematoma")},
        {QStringLiteral("CFE"), 4, QStringLiteral("Contaminação fecal")},
        {QStringLiteral("CBL"), 5, QStringLiteral("Contaminação biliar")},
        {QStringLiteral("PH"), 6, QStringLiteral("pH acima do limite")},
        {QStringLiteral("ACAB"), 7, QStringLiteral("Acabamento de gordura insuficiente")},
        {QStringLiteral("DENT"), 8, QStringLiteral("Dentição fora do padrão")},
        {QStringLiteral("CIST"), 9, QStringLiteral("Cisticercose")},
        {QStringLiteral("TUB"), 10, QStringLiteral("Tuberculose")},
        {QStringLiteral("LES"), 11, QStringLiteral("Lesão de carcaça")},
        {QStringLiteral("ART"), 12, QStringLiteral("Artrite")},
        {QStringLiteral("NR"), 13, QStringLiteral("Animal não rastreado")},
        {QStringLiteral("DIA"), 14, QStringLiteral("DIA desclassificado")},
    };
    return list;
}

// The first four weights add up to 100 and drive the normal draw. Ids 5 and 6 have weight 0 and
// are assigned explicitly by the day generator to a small number of carcasses or halves.
const QList<Typification> &typifications()
{
    static const QList<Typification> list = {
        {1, QStringLiteral("M"), QStringLiteral("Macho inteiro"), false, QString(), 25},
        {2, QStringLiteral("C"), QStringLiteral("Macho castrado"), false, QString(), 40},
        {3, QStringLiteral("F"), QStringLiteral("Fêmea"), false, QString(), 25},
        {4, QStringLiteral("NP"), QStringLiteral("Novilha precoce"), false, QString(), 10},
        {5, QStringLiteral("CT"), QStringLiteral("Condenação total"), true, QStringLiteral("GRAX"), 0},
        {6, QStringLiteral("CP"), QStringLiteral("Condenação parcial - graxaria"), true, QStringLiteral("GRAX"), 0},
    };
    return list;
}

// Position and order both matter. The day generator picks positions 1 to 5 for findings ahead of
// the chamber, and compares the order with 7, the chamber's own, to decide whether a finding
// counts against the half.
const QList<ControlPoint> &controlPoints()
{
    static const QList<ControlPoint> list = {
        {QStringLiteral("ATO"), QStringLiteral("Atordoamento"), 1},
        {QStringLiteral("ESF"), QStringLiteral("Esfola"), 2},
        {QStringLiteral("EVI"), QStringLiteral("Evisceração"), 3},
        {QStringLiteral("CAB"), QStringLiteral("Inspeção de cabeça"), 4},
        {QStringLiteral("DIF"), QStringLiteral("Departamento de Inspeção Final"), 5},
        {QStringLiteral("TOA"), QStringLiteral("Toalete"), 6},
        {QStringLiteral("CAM"), QStringLiteral("Câmara de resfriamento"), 7},
        {QStringLiteral("EXP"), QStringLiteral("Expedição"), 8},
    };
    return list;
}

// The entries are Reason::number values, not list positions; 2, 3 and 4 can turn up at all three
// stages. The pH and document reasons (6, 13, 14) are absent because the day generator derives
// them from the animal's data instead of drawing them.
const QList<int> &anomaliesBeforeChamber()
{
    static const QList<int> list = {1, 2, 3, 4, 5, 11, 12};
    return list;
}

// Reason 7 appears here and not in the list for the earlier points.
const QList<int> &anomaliesInChamber()
{
    static const QList<int> list = {2, 3, 4, 7};
    return list;
}

const QList<int> &anomaliesAtDispatch()
{
    static const QList<int> list = {2, 3, 4};
    return list;
}

// One of these is drawn per quarantined animal and recorded on each of its halves.
const QList<int> &quarantineAnomalies()
{
    static const QList<int> list = {9, 10};
    return list;
}

// Linear search over a short list; the result goes straight into the column for the
// declassification reason.
QString reasonCode(int number)
{
    for (const Reason &r : reasons()) {
        if (r.number == number)
            return r.code;
    }
    // An unknown number yields a null string, not an error, so a mistyped constant would show up
    // only in the written rows.
    return QString();
}

// One entry from here and two from surnames() make an owner's name. The draws depend on the list,
// so adding, removing or reordering entries changes the plant that a given seed produces.
const QList<QString> &firstNames()
{
    static const QList<QString> list = {
        QStringLiteral("Antônio"), QStringLiteral("José"), QStringLiteral("Maria"), QStringLiteral("João"),
        QStringLiteral("Ana"), QStringLiteral("Francisco"), QStringLiteral("Carlos"), QStringLiteral("Luiza"),
        QStringLiteral("Paulo"), QStringLiteral("Sebastião"), QStringLiteral("Marcos"), QStringLiteral("Helena"),
        QStringLiteral("Raimundo"), QStringLiteral("Juliana"), QStringLiteral("Pedro"), QStringLiteral("Teresa"),
        QStringLiteral("Valdir"), QStringLiteral("Rosângela"), QStringLiteral("Osmar"), QStringLiteral("Cláudia"),
    };
    return list;
}

// Drawn twice per owner without excluding the first pick, so an owner can carry the same surname
// twice.
const QList<QString> &surnames()
{
    static const QList<QString> list = {
        QStringLiteral("da Silva"), QStringLiteral("Pereira"), QStringLiteral("Oliveira"), QStringLiteral("Souza"),
        QStringLiteral("Rodrigues"), QStringLiteral("Ferreira"), QStringLiteral("Alves"), QStringLiteral("Lima"),
        QStringLiteral("Gomes"), QStringLiteral("Ribeiro"), QStringLiteral("Carvalho"), QStringLiteral("Barbosa"),
        QStringLiteral("Moreira"), QStringLiteral("Cardoso"), QStringLiteral("Teixeira"), QStringLiteral("Mendes"),
        QStringLiteral("Nogueira"), QStringLiteral("Borges"), QStringLiteral("Queiroz"), QStringLiteral("Arantes"),
    };
    return list;
}

// Names are drawn with repetition, so different owners can have farms of the same name; the id
// tells them apart.
const QList<QString> &farmNames()
{
    static const QList<QString> list = {
        QStringLiteral("Fazenda Santa Fé"), QStringLiteral("Fazenda Boa Vista"), QStringLiteral("Fazenda São João"),
        QStringLiteral("Fazenda Três Irmãos"), QStringLiteral("Fazenda Bela Vista"), QStringLiteral("Fazenda Santa Luzia"),
        QStringLiteral("Fazenda Rio Verde"), QStringLiteral("Fazenda Água Limpa"), QStringLiteral("Fazenda Esperança"),
        QStringLiteral("Fazenda Primavera"), QStringLiteral("Fazenda Ouro Verde"), QStringLiteral("Fazenda Recanto"),
        QStringLiteral("Fazenda Barreiro"), QStringLiteral("Fazenda Capão Alto"), QStringLiteral("Fazenda Lagoa Dourada"),
        QStringLiteral("Fazenda Paraíso"), QStringLiteral("Fazenda Santo Antônio"), QStringLiteral("Fazenda Sete Lagoas"),
        QStringLiteral("Sítio Pau d'Alho"), QStringLiteral("Fazenda Campo Alegre"),
    };
    return list;
}

// Town and state sit in one entry so that a single draw keeps them consistent.
const QList<Place> &places()
{
    static const QList<Place> list = {
        {QStringLiteral("Araguaína"), QStringLiteral("TO")}, {QStringLiteral("Colinas do Tocantins"), QStringLiteral("TO")},
        {QStringLiteral("Gurupi"), QStringLiteral("TO")}, {QStringLiteral("Redenção"), QStringLiteral("PA")},
        {QStringLiteral("Xinguara"), QStringLiteral("PA")}, {QStringLiteral("Rondonópolis"), QStringLiteral("MT")},
        {QStringLiteral("Barra do Garças"), QStringLiteral("MT")}, {QStringLiteral("Cáceres"), QStringLiteral("MT")},
        {QStringLiteral("Coxim"), QStringLiteral("MS")}, {QStringLiteral("Aquidauana"), QStringLiteral("MS")},
        {QStringLiteral("Porangatu"), QStringLiteral("GO")}, {QStringLiteral("Imperatriz"), QStringLiteral("MA")},
    };
    return list;
}

// Each insert names its columns once, and every add() must supply its values in exactly that
// order. Flags are converted to int so that they are stored as 0 or 1. Share, lot weight and
// typification weight are left out, as they only steer the generator.
void write(data::Connection &connection)
{
    BulkInsert companyRows(connection, QStringLiteral("voran_fis.empresa"),
                           {"codigo_empresa", "razao_social", "nome_fantasia", "cidade", "uf", "sif", "logotipo"});
    BulkInsert parameterRows(connection, QStringLiteral("voran_pec.parametros"),
                             {"codigo_empresa", "data_emissao_relatorio", "utiliza_desclassificacao_banda"});
    for (const Company &c : companies()) {
        // Stays null for a company whose logo is 0, which gives a NULL logotipo.
        QVariant logo;
        if (c.logo != 0) {
            const QByteArray image = demoLogoBitmap(c.band, c.mark);
            // Logo 1 wraps the bitmap in the graphic header and 2 stores it bare, so both forms of
            // stored image occur in the demo data.
            logo = c.logo == 1 ? withGraphicHeader(image) : image;
        }
        companyRows.add({c.code, c.name, c.tradeName, c.city, c.state, textOrNull(c.sif), logo});
        // Company 3 gets no row at all, which is a different case from a row holding zeros:
        // readers of the table must cope with its absence.
        if (c.hasParameters)
            parameterRows.add({c.code, int(c.emissionDate), int(c.perHalf)});
    }

    BulkInsert lineRows(connection, QStringLiteral("voran_pcp.linha_producao"),
                        {"id_linha_producao", "codigo_empresa", "descricao", "tipo_processo", "ativa", "sif",
                         "local_producao"});
    for (const Line &l : lines())
        lineRows.add({l.id, l.company, l.description, l.process, int(l.active), textOrNull(l.sif), textOrNull(l.site)});

    BulkInsert destinationRows(connection, QStringLiteral("voran_pec.destino_abate"),
                               {"id_destino_abate", "sigla", "descricao", "tipo_destino", "prioridade", "limite_ph",
                                "ativo"});
    // A limit of 0 means none and becomes NULL: entry 7 stores NULL, entry 1 stores 5.8.
    for (const Destination &d : destinations())
        destinationRows.add({d.id, d.code, d.description, d.type, d.priority,
                             d.phLimit > 0 ? QVariant(d.phLimit) : QVariant(), int(d.active)});

    BulkInsert reasonRows(connection, QStringLiteral("voran_pec.motivo_desclassificacao"),
                          {"sigla", "codigo", "descricao"});
    for (const Reason &r : reasons())
        reasonRows.add({r.code, r.number, r.description});

    BulkInsert typificationRows(connection, QStringLiteral("voran_pec.tipificacao_gado"),
                                {"id_tipificacao_gado", "sigla", "descricao", "graxaria", "motivo_desclassificacao"});
    for (const Typification &t : typifications())
        typificationRows.add({t.id, t.code, t.description, int(t.rendering), textOrNull(t.reason)});

    // The order column carries the sequence explicitly, so readers need not rely on the order of
    // the rows.
    BulkInsert pointRows(connection, QStringLiteral("voran_pec.ponto_controle"), {"ponto_controle", "descricao", "ordem"});
    for (const ControlPoint &p : controlPoints())
        pointRows.add({p.code, p.description, p.order});
}

} // namespace schema::DemoCatalog
