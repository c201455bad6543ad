// The printed R08 report laid out from data sets filled by hand: what each page
// holds, where, and in which colours, read from the page model.
#include "PageTexts.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "reporting/PageModel.h"
#include "reporting/TextMetrics.h"
#include "reports/r08/R08Campos.h"
#include "reports/r08/R08Dados.h"
#include "reports/r08/R08Parametros.h"
#include "reports/r08/R08Report.h"

#include <QtTest>
#include <memory>

using reporting::Page;
using reporting::PageModel;
using reporting::TextRun;

namespace {

constexpr double kMargem = 6.35;
constexpr double kTopoCorpo = kMargem + 42.333; // below the page header

void preenche(data::DataSet &ds, const QStringList &campos, const QVector<QVector<QVariant>> &linhas)
{
    QVector<data::FieldDef> definicoes;
    for (const QString &nome : campos)
        definicoes.append(data::FieldDef{nome});
    ds.setFields(definicoes);
    ds.setRows(linhas);
    ds.finishLoad();
}

QString nomeCamara(int camara)
{
    return QStringLiteral("%1 - Câmara %1").arg(camara);
}

// A plant day put straight into the command core's data sets: chambers with a number
// of carcass halves, lots of a given size, summary rows and legends.
struct Planta
{
    struct Camara
    {
        int id;
        int metades;
        int porLote;           // halves per lot
        QList<int> graxaria;   // indexes of the halves that go to the rendering plant
        int linhasMestre = 1;  // master rows of the chamber
        QString banda = QStringLiteral("A");
        QString classificacao = QStringLiteral("UE");
        int linhasResumo = 1;  // summary rows of the chamber
    };

    data::Connection conexao;
    r08::R08Dados dados{conexao};
    r08::R08Campos campos;
    r08::R08Parametros opcoes;
    int leiturasLogo = 0;
    std::function<QImage()> logo = [this] {
        ++leiturasLogo;
        QImage imagem(8, 4, QImage::Format_RGB32);
        imagem.fill(Qt::darkGreen);
        return imagem;
    };
    r08::R08Report rel{dados, campos, [this] { return logo(); }};

    explicit Planta(const QList<Camara> &camaras)
    {
        campos.listaProcedenciaFiltro = QStringLiteral("<Todas>");
        campos.listaLoteFiltro = QStringLiteral("<Todas>");
        campos.ImprimiDataEmissao = true;
        campos.considerar_carcaca_A_AB = 1;
        rel.ppRel.setGeneratedAt(QDateTime(QDate(2024, 3, 5), QTime(17, 42, 9)));

        QVector<QVector<QVariant>> mestre, carcacas, lotes, resumo;
        for (const Camara &c : camaras) {
            for (int m = 0; m < c.linhasMestre; ++m) {
                mestre.append({QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Verde-MS"),
                               QStringLiteral("10 - Abate Bovinos"), QDateTime(QDate(2024, 3, 5), QTime()), c.id,
                               nomeCamara(c.id), QStringLiteral("MATURAÇÃO"),
                               QDateTime(QDate(2024, 3, 6), QTime(8, 30)), QStringLiteral("OPERADOR"),
                               QStringLiteral("<Todas>")});
            }
            for (int i = 0; i < c.metades; ++i) {
                const int lote = c.id * 100 + i / c.porLote + 1;
                const bool graxaria = c.graxaria.contains(i);
                carcacas.append({c.banda, c.id * 1000 + i + 1, lote, 500 + i, c.classificacao,
                                 graxaria ? QStringLiteral("CONTUSAO GRAVE") : QStringLiteral("UE,CN"), QVariant(),
                                 graxaria ? 1 : 0, c.id, c.metades});
                if (i % c.porLote == 0)
                    lotes.append({c.id, lote});
            }
            for (int r = 0; r < c.linhasResumo; ++r) {
                resumo.append({nomeCamara(c.id), QStringLiteral("UE"), QStringLiteral("UE,CN"),
                               QStringLiteral("3, 7"), c.metades - 1, 1, c.metades});
            }
        }
        preenche(dados.cds_Relatorio,
                 {QStringLiteral("SIF"), QStringLiteral("DESCRICAO_LINHA"), QStringLiteral("DATA_ABATE"),
                  QStringLiteral("ID_CAMARA"), QStringLiteral("CAMARA"), QStringLiteral("DESC_MATURACAO"),
                  QStringLiteral("DATA_FECHAMENTO_CAMARA"), QStringLiteral("USUARIO"),
                  QStringLiteral("DESCRICAOFILTROCAMARA")},
                 mestre);
        preenche(dados.cds_classificado,
                 {QStringLiteral("BANDA"), QStringLiteral("SEQUENCIA_ABATE"), QStringLiteral("SEQ_LOTE"),
                  QStringLiteral("NUMERO_DIA"), QStringLiteral("CLASSIFICACAO"), QStringLiteral("STATUS"),
                  QStringLiteral("ANOMALIAS"), QStringLiteral("GRAXARIA"), QStringLiteral("ID_CAMARA"),
                  QStringLiteral("TOTAL_CAMARA")},
                 carcacas);
        preenche(dados.cds_lotes, {QStringLiteral("ID_CAMARA"), QStringLiteral("LOTE")}, lotes);
        preenche(dados.cds_Resumo,
                 {QStringLiteral("CAMARA"), QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("STATUS"),
                  QStringLiteral("ANOMALIAS"), QStringLiteral("CLASSIFICADOS"), QStringLiteral("DESCLASSIFICADOS"),
                  QStringLiteral("TOTAL_CAMARA")},
                 resumo);
        preenche(dados.cds_Legenda, {QStringLiteral("DESCRICAO")}, {{QStringLiteral("UE - União Europeia")}});
        preenche(dados.cds_ConformePara, {QStringLiteral("DESCRICAO")},
                 {{QStringLiteral("CN - China")}, {QStringLiteral("GRAX - GRAXARIA")}});
        preenche(dados.cds_LegendaAnomalias, {QStringLiteral("DESCRICAO")}, {{QStringLiteral("3 - Contusão")}});
    }

    PageModel gera() { return rel.gera(opcoes); }
};

// Sequence numbers of the carcass rows printed on a page, in layout order.
QList<int> sequencias(const Page &pagina, int camara)
{
    QList<int> out;
    for (const TextRun &t : pagina.texts) {
        const int n = t.text.toInt();
        if (n > camara * 1000 && n < camara * 1000 + 1000)
            out.append(n - camara * 1000);
    }
    return out;
}

bool perto(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

// The lot numbers of the chamber header: the texts in its lot strip, above the
// carcass table.
QList<const TextRun *> lotesDoCabecalho(const Page &pagina)
{
    const double esquerda = kMargem + 146.315, direita = esquerda + 48.683;
    double topoTabela = 1e9;
    for (const TextRun &t : pagina.texts) {
        if (t.text == QLatin1String("SISBOV"))
            topoTabela = qMin(topoTabela, t.rect.top());
    }
    QList<const TextRun *> out;
    for (const TextRun &t : pagina.texts) {
        if (t.rect.left() > esquerda && t.rect.right() < direita && t.rect.top() > kTopoCorpo + 10
            && t.rect.bottom() < topoTabela)
            out.append(&t);
    }
    return out;
}

// A vertical rule of a page: where it runs and how wide it is drawn.
struct Regra
{
    double x, largura;
};

// The vertical rules that cross the height y between left and right: the drawn
// sides of framed boxes and the vertical lines, left to right.
QList<Regra> regrasEm(const Page &pagina, double y, double esquerda, double direita)
{
    constexpr double kMmPorPonto = 25.4 / 72;
    QList<Regra> out;
    auto junta = [&](double x, double pontos) {
        if (x >= esquerda && x <= direita)
            out.append({x, pontos * kMmPorPonto});
    };
    for (const reporting::BoxItem &caixa : pagina.boxes) {
        if (!caixa.border.isValid() || y < caixa.rect.top() || y > caixa.rect.bottom())
            continue;
        if (caixa.edges & Qt::LeftEdge)
            junta(caixa.rect.left(), caixa.borderWidthPt);
        if (caixa.edges & Qt::RightEdge)
            junta(caixa.rect.right(), caixa.borderWidthPt);
    }
    for (const reporting::LineItem &linha : pagina.lines) {
        if (perto(linha.from.x(), linha.to.x()) && y >= linha.from.y() && y <= linha.to.y())
            junta(linha.from.x(), linha.widthPt);
    }
    std::sort(out.begin(), out.end(), [](const Regra &a, const Regra &b) { return a.x < b.x; });
    return out;
}

// Where the ink of a text runs, from its box, alignment and the width of its letters.
QPair<double, double> tinta(const TextRun &t)
{
    const double largura = reporting::TextMetrics(t.font).width(t.text);
    switch (t.alignment & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight:
        return {t.rect.right() - largura, t.rect.right()};
    case Qt::AlignHCenter:
        return {t.rect.center().x() - largura / 2, t.rect.center().x() + largura / 2};
    default:
        return {t.rect.left(), t.rect.left() + largura};
    }
}

// The texts of a page that lie across the height y between left and right.
QList<const TextRun *> textosEm(const Page &pagina, double y, double esquerda, double direita)
{
    QList<const TextRun *> out;
    for (const TextRun &t : pagina.texts) {
        if (y >= t.rect.top() && y <= t.rect.bottom() && t.rect.left() >= esquerda && t.rect.right() <= direita)
            out.append(&t);
    }
    return out;
}

} // namespace

class tst_R08Report : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void camaraPorPaginaComCabecalhosRepetidos();
    void lotesOitoPorLinha_data();
    void lotesOitoPorLinha();
    void celulaConformeParaDaGraxaria();
    void caixasDeSelecao_data();
    void caixasDeSelecao();
    void legendasPorConfiguracaoDaEmpresa_data();
    void legendasPorConfiguracaoDaEmpresa();
    void totaisDoResumo();
    void umaRegraPorJuncaoEValoresAfastados_data();
    void umaRegraPorJuncaoEValoresAfastados();
    void resumoRepeteTitulosNasContinuacoes();
    void nenhumaPaginaEmBranco_data();
    void nenhumaPaginaEmBranco();
    void logotipoLidoUmaVez();
    void erroDeCampoInterrompe();
};

void tst_R08Report::camaraPorPaginaComCabecalhosRepetidos()
{
    // Chamber 1 runs over several pages; chamber 2 has two master rows; chamber 3 has
    // no carcass rows at all.
    Planta planta({{1, 180, 20, {}}, {2, 3, 3, {}, 2}, {3, 0, 1, {}}});
    const PageModel modelo = planta.gera();

    QList<int> paginasDaCamara1;
    for (int p = 0; p < modelo.pages.size(); ++p) {
        if (onlyText(modelo.pages.at(p), nomeCamara(1)) && !runsOf(modelo.pages.at(p), QStringLiteral("SISBOV")).isEmpty())
            paginasDaCamara1.append(p);
    }
    QVERIFY2(paginasDaCamara1.size() >= 2, qPrintable(QString::number(paginasDaCamara1.size())));
    QCOMPARE(modelo.pages.size(), paginasDaCamara1.size() + 3); // + chamber 2, chamber 3, summary

    QList<int> todasAsSequencias;
    for (int p : paginasDaCamara1) {
        const Page &pagina = modelo.pages.at(p);
        // Both headers again on every page of the chamber, with the same total and lots.
        QVERIFY(onlyText(pagina, QStringLiteral("Mapeamento de Câmaras de Resfriamento")));
        QVERIFY(onlyText(pagina, QStringLiteral("10 - Abate Bovinos")));
        QVERIFY(onlyText(pagina, QStringLiteral("Total de Meias Carcaças na Câmara:")));
        QVERIFY(onlyText(pagina, QStringLiteral("180")));
        QCOMPARE(textsOf(lotesDoCabecalho(pagina)),
                 (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                              QStringLiteral("104"), QStringLiteral("105"), QStringLiteral("106"),
                              QStringLiteral("107"), QStringLiteral("108"), QStringLiteral("109")}));
        QVERIFY(onlyText(pagina, QStringLiteral("Página %1 de %2").arg(p + 1).arg(modelo.pages.size())));
        QVERIFY(sequencias(pagina, 2).isEmpty());
        // The table continues in two columns under the chamber header.
        const auto titulos = runsOf(pagina, QStringLiteral("SISBOV"));
        QCOMPARE(titulos.size(), p == paginasDaCamara1.last() ? 1 : 2); // the last lot fills one column
        const TextRun *cabecalhoCamara = onlyText(pagina, nomeCamara(1));
        QVERIFY(titulos.first()->rect.top() > cabecalhoCamara->rect.bottom());
        QVERIFY(perto(titulos.last()->rect.left() - titulos.first()->rect.left(), titulos.size() == 2 ? 145.325 : 0));
        todasAsSequencias += sequencias(pagina, 1);
    }
    QList<int> esperadas;
    for (int i = 1; i <= 180; ++i)
        esperadas.append(i);
    QCOMPARE(todasAsSequencias, esperadas);

    // Two master rows of one chamber: its table twice under one chamber header.
    const Page &camara2 = modelo.pages.at(paginasDaCamara1.last() + 1);
    QVERIFY(onlyText(camara2, nomeCamara(2)));
    QCOMPARE(sequencias(camara2, 2), (QList<int>{1, 2, 3, 1, 2, 3}));
    QCOMPARE(runsOf(camara2, QStringLiteral("TOTAL:")).size(), 2);

    // A chamber without carcass rows: its header with a blank total and no table.
    const Page &camara3 = modelo.pages.at(paginasDaCamara1.last() + 2);
    QVERIFY(onlyText(camara3, nomeCamara(3)));
    QVERIFY(runsOf(camara3, QStringLiteral("SISBOV")).isEmpty());
    QVERIFY(runsOf(camara3, QStringLiteral("0")).isEmpty());
    QVERIFY(runsOf(camara3, QStringLiteral("3")).isEmpty());

    // The document is named after the report, made by the module, pages numbered in
    // the report's wording.
    QCOMPARE(modelo.title, QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
    QCOMPARE(modelo.creator, QStringLiteral("R08"));

    // The summary on a page of its own, under the same page header.
    const Page &ultima = modelo.pages.last();
    QVERIFY(onlyText(ultima, QStringLiteral("Motivo Desclassificação")));
    QVERIFY(onlyText(ultima, QStringLiteral("Mapeamento de Câmaras de Resfriamento")));
    QVERIFY(!onlyText(ultima, QStringLiteral("SISBOV")));
}

void tst_R08Report::lotesOitoPorLinha_data()
{
    QTest::addColumn<int>("lotes");
    QTest::addColumn<int>("linhas");
    QTest::newRow("oito: uma linha") << 8 << 1;
    QTest::newRow("nove: duas linhas") << 9 << 2;
    QTest::newRow("dezessete: três linhas") << 17 << 3;
}

void tst_R08Report::lotesOitoPorLinha()
{
    QFETCH(int, lotes);
    QFETCH(int, linhas);
    Planta planta({{1, lotes, 1, {}}});
    const PageModel modelo = planta.gera();
    const Page &pagina = modelo.pages.first();

    const double topoLotes = kTopoCorpo + 10.054;
    const auto impressos = lotesDoCabecalho(pagina);
    QCOMPARE(impressos.size(), lotes);
    for (int i = 0; i < lotes; ++i) {
        const TextRun *lote = impressos.at(i);
        QCOMPARE(lote->text, QString::number(100 + i + 1));
        const double esquerdaCelula = kMargem + 146.315 + 3.81 + (i % 8) * (39.032 - 3.81) / 7;
        QVERIFY2(perto(lote->rect.left(), esquerdaCelula + 0.794) && perto(lote->rect.top(), topoLotes + 0.397 + (i / 8) * 3.969),
                 qPrintable(QStringLiteral("lote %1 em %2,%3").arg(i + 1).arg(lote->rect.left()).arg(lote->rect.top())));
        QCOMPARE(lote->font.pointSize, 7.0);
        QCOMPARE(lote->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // The chamber header's frame grows with the lines, and the table starts below it.
    const double alturaCabecalho = 17.463 + (linhas - 1) * 3.969;
    bool moldura = false;
    for (const reporting::BoxItem &caixa : pagina.boxes) {
        moldura = moldura
                  || (!caixa.fill.isValid() && perto(caixa.rect.top(), kTopoCorpo)
                      && perto(caixa.rect.height(), alturaCabecalho) && perto(caixa.rect.width(), 284.3));
    }
    QVERIFY(moldura);
    QVERIFY(onlyText(pagina, QStringLiteral("SISBOV"))->rect.top() > kTopoCorpo + alturaCabecalho);
}

void tst_R08Report::celulaConformeParaDaGraxaria()
{
    Planta planta({{1, 4, 4, {1}}});
    const PageModel modelo = planta.gera();
    const Page &pagina = modelo.pages.first();

    QList<QColor> preenchimentos;
    for (const reporting::BoxItem &caixa : pagina.boxes) {
        if (perto(caixa.rect.left(), kMargem + 70.11) && perto(caixa.rect.height(), 2.91))
            preenchimentos.append(caixa.fill);
    }
    QCOMPARE(preenchimentos, (QList<QColor>{Qt::white, Qt::red, Qt::white, Qt::white}));
    QList<QColor> cores;
    for (const TextRun &t : pagina.texts) {
        if (t.text == QLatin1String("UE,CN") || t.text == QLatin1String("CONTUSAO GRAVE"))
            cores.append(t.color);
    }
    QCOMPARE(cores, (QList<QColor>{Qt::black, Qt::white, Qt::black, Qt::black}));
    // The rows print the rest black on white, whatever the cell's colours.
    QCOMPARE(onlyText(pagina, QStringLiteral("1002"))->color, QColor(Qt::black));
}

void tst_R08Report::caixasDeSelecao_data()
{
    QTest::addColumn<bool>("conformePara");
    QTest::addColumn<bool>("assinatura");
    QTest::addColumn<bool>("sequestro");
    QTest::newRow("padrão da janela") << true << false << false;
    QTest::newRow("tudo marcado") << true << true << true;
    QTest::newRow("sem conforme para") << false << false << true;
}

void tst_R08Report::caixasDeSelecao()
{
    QFETCH(bool, conformePara);
    QFETCH(bool, assinatura);
    QFETCH(bool, sequestro);
    Planta planta({{1, 6, 3, {1}}});
    planta.opcoes.exibirConformePara = conformePara;
    planta.opcoes.exibirAssinatura = assinatura;
    planta.opcoes.incluirCamaraSequestro = sequestro;
    const PageModel modelo = planta.gera();
    QCOMPARE(modelo.pages.size(), 2);
    const Page &camara = modelo.pages.first();
    const Page &resumo = modelo.pages.last();

    QCOMPARE(bool(onlyText(camara, QStringLiteral("* Incluídas as Câmaras Sequestro"))), sequestro);
    QCOMPARE(bool(onlyText(resumo, QStringLiteral("* Incluídas as Câmaras Sequestro"))), sequestro);
    QCOMPARE(bool(onlyText(resumo, QStringLiteral("Inspetor da Rastreabilidade"))), assinatura);
    QCOMPARE(bool(onlyText(resumo, QStringLiteral("Supervisor da Rastreabilidade"))), assinatura);

    // The carcass table keeps its "Conforme Para" header either way; the region over
    // it adds the second caption.
    QCOMPARE(runsOf(camara, QStringLiteral("Conforme Para")).size(), conformePara ? 2 : 1);
    QCOMPARE(runsOf(camara, QStringLiteral("UE,CN")).size(), conformePara ? 5 : 0);
    QCOMPARE(runsOf(camara, QStringLiteral("CONTUSAO GRAVE")).size(), conformePara ? 1 : 0);
    QCOMPARE(runsOf(camara, QStringLiteral("TOTAL:")).size(), conformePara ? 2 : 0);
    bool celulaVermelha = false;
    for (const reporting::BoxItem &caixa : camara.boxes)
        celulaVermelha = celulaVermelha || caixa.fill == QColor(Qt::red);
    QCOMPARE(celulaVermelha, conformePara);
    // Hidden or not, the lot's total line keeps its height.
    const double quarta = onlyText(camara, QStringLiteral("1004"))->rect.top();
    const double terceira = onlyText(camara, QStringLiteral("1003"))->rect.top();
    QVERIFY(perto(quarta - terceira, 2.91 + 3.175));

    QCOMPARE(runsOf(resumo, QStringLiteral("Conforme Para")).size(), conformePara ? 1 : 0);
    QCOMPARE(runsOf(resumo, QStringLiteral("UE,CN")).size(), conformePara ? 1 : 0);
    QCOMPARE(bool(onlyText(resumo, QStringLiteral("Legenda Conforme Para"))), conformePara);
    QCOMPARE(bool(onlyText(resumo, QStringLiteral("GRAX - GRAXARIA"))), conformePara);
    QVERIFY(onlyText(resumo, QStringLiteral("Legenda Habilitações")));
    QVERIFY(onlyText(resumo, QStringLiteral("Legenda Anomalias")));
    QVERIFY(onlyText(resumo, QStringLiteral("3 - Contusão")));
    // The anomaly legend follows the one above it, whichever that is.
    const double habilitacoes = onlyText(resumo, QStringLiteral("UE - União Europeia"))->rect.top();
    const double anomalias = onlyText(resumo, QStringLiteral("Legenda Anomalias"))->rect.top();
    QVERIFY(conformePara ? anomalias > onlyText(resumo, QStringLiteral("GRAX - GRAXARIA"))->rect.top()
                         : anomalias - habilitacoes < 12);
    // The summary's column lines stay in both states.
    int linhasVerticais = 0;
    for (const reporting::LineItem &linha : resumo.lines)
        linhasVerticais += perto(linha.from.x(), kMargem + 147.11) ? 1 : 0;
    QCOMPARE(linhasVerticais, 1);
}

void tst_R08Report::legendasPorConfiguracaoDaEmpresa_data()
{
    QTest::addColumn<int>("porBanda");
    QTest::addColumn<bool>("emissao");
    QTest::addColumn<QString>("legendaTotal");
    QTest::newRow("meias carcaças, com emissão") << 1 << true << QStringLiteral("Total de Meias Carcaças na Câmara:");
    QTest::newRow("carcaças, sem emissão") << 0 << false << QStringLiteral("Total de Carcaças na Câmara:");
}

void tst_R08Report::legendasPorConfiguracaoDaEmpresa()
{
    QFETCH(int, porBanda);
    QFETCH(bool, emissao);
    QFETCH(QString, legendaTotal);
    Planta planta({{1, 2, 2, {}}, {2, 2, 2, {}}});
    planta.campos.considerar_carcaca_A_AB = porBanda;
    planta.campos.ImprimiDataEmissao = emissao;
    const PageModel modelo = planta.gera();
    QCOMPARE(modelo.pages.size(), 3);

    for (const Page &pagina : modelo.pages) {
        QCOMPARE(bool(onlyText(pagina, QStringLiteral("Emissão:"))), emissao);
        QCOMPARE(bool(onlyText(pagina, QStringLiteral("05/03/2024 17:42:09"))), emissao);
        QVERIFY(onlyText(pagina, QStringLiteral("OPERADOR")));
        // No filter: "<Todas>" for destinations, lots and chambers; the design-time
        // captions never print.
        QCOMPARE(runsOf(pagina, QStringLiteral("<Todas>")).size(), 3);
        QVERIFY(!onlyText(pagina, QStringLiteral("lblProcedencia")));
        QVERIFY(!onlyText(pagina, QStringLiteral("lblLote")));
    }
    for (int p = 0; p < 2; ++p) {
        const Page &pagina = modelo.pages.at(p);
        QVERIFY2(onlyText(pagina, legendaTotal), qPrintable(textsOf(pagina).join(u'|')));
        QVERIFY(onlyText(pagina, QStringLiteral("06/03/2024 08:30")));
        QVERIFY(onlyText(pagina, QStringLiteral("05/03/2024")));
    }

    // The filters as the command left them, on every page.
    planta.campos.listaProcedenciaFiltro = QStringLiteral("UE, CN");
    planta.campos.listaLoteFiltro = QStringLiteral("7, 12");
    const PageModel filtrado = planta.gera();
    for (const Page &pagina : filtrado.pages) {
        QVERIFY(onlyText(pagina, QStringLiteral("UE, CN")));
        QVERIFY(onlyText(pagina, QStringLiteral("7, 12")));
        QCOMPARE(runsOf(pagina, QStringLiteral("<Todas>")).size(), 1);
    }
}

void tst_R08Report::totaisDoResumo()
{
    Planta planta({{1, 12, 4, {}}, {2, 5, 5, {}}, {3, 2, 1, {}}});
    const PageModel modelo = planta.gera();
    const Page &resumo = modelo.pages.last();

    // One line per summary row, then the totals: 19 halves, 3 declassified, 16 fit.
    const auto totais = runsOf(resumo, QStringLiteral("Total")); // the column's title, then the line's caption
    QCOMPARE(totais.size(), 2);
    const TextRun *rotulo = totais.last();
    double ultimaLinha = 0;
    for (int c = 1; c <= 3; ++c)
        ultimaLinha = qMax(ultimaLinha, onlyText(resumo, nomeCamara(c))->rect.top());
    QVERIFY(rotulo->rect.top() > ultimaLinha);
    const struct
    {
        QString texto;
        double direita;
    } somas[] = {{QStringLiteral("19"), 200.555 - 1}, {QStringLiteral("3"), 235.744 - 1},
                 {QStringLiteral("16"), 273.58 - 1}};
    for (const auto &soma : somas) {
        const TextRun *t = nullptr;
        for (const TextRun *candidato : runsOf(resumo, soma.texto)) {
            if (perto(candidato->rect.top(), rotulo->rect.top()))
                t = candidato;
        }
        QVERIFY2(t, qPrintable(soma.texto));
        QVERIFY2(qAbs(t->rect.right() - (kMargem + soma.direita)) < 0.01, qPrintable(QString::number(t->rect.right())));
        QCOMPARE(t->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
}

void tst_R08Report::umaRegraPorJuncaoEValoresAfastados_data()
{
    QTest::addColumn<bool>("conformePara");
    QTest::newRow("com conforme para") << true;
    QTest::newRow("sem conforme para") << false;
}

// Each join of neighbouring cells prints one rule (carcass header and rows, summary
// header cells, rows and totals line), and every value keeps half a millimetre from
// the rules on both sides: a side "AB" beside the code "MI" never reads "ABMI".
void tst_R08Report::umaRegraPorJuncaoEValoresAfastados()
{
    QFETCH(bool, conformePara);
    Planta planta({{1, 3, 3, {1}, 1, QStringLiteral("AB"), QStringLiteral("MI")}});
    planta.opcoes.exibirConformePara = conformePara;
    const PageModel modelo = planta.gera();
    QCOMPARE(modelo.pages.size(), 2);
    const Page &camara = modelo.pages.first();
    const Page &resumo = modelo.pages.last();
    QVERIFY(onlyText(camara, QStringLiteral("AB")) == nullptr && runsOf(camara, QStringLiteral("AB")).size() == 3);

    const double colunaTabela = kMargem + 145.325 - 1, larguraUtil = kMargem + 284.3 + 1;
    const struct
    {
        const char *nome;
        const Page &pagina;
        const TextRun *marco; // a text of the strip
        double direita;
        int regras;
        // Values keep half a millimetre. The carcass table's captions are size 7 in narrow
        // cells ("Habilitação" is as wide as the room between its rules): they print
        // whole and centred, never over a rule.
        double margem;
    } faixas[] = {
        {"cabeçalho da tabela", camara, onlyText(camara, QStringLiteral("SISBOV")), colunaTabela, 8, 0},
        {"linha da tabela", camara, onlyText(camara, QStringLiteral("1001")), colunaTabela, conformePara ? 8 : 7, 0.5},
        {"cabeçalho do resumo", resumo, onlyText(resumo, QStringLiteral("Motivo Desclassificação")), larguraUtil, 8,
         0.5},
        {"linha do resumo", resumo, onlyText(resumo, nomeCamara(1)), larguraUtil, 8, 0.5},
        {"totais do resumo", resumo, runsOf(resumo, QStringLiteral("Total")).value(1), larguraUtil, 8, 0.5},
    };
    QList<QList<Regra>> resumoRegras;
    for (const auto &faixa : faixas) {
        QVERIFY2(faixa.marco, faixa.nome);
        const double y = faixa.marco->rect.center().y();
        const QList<Regra> regras = regrasEm(faixa.pagina, y, kMargem - 1, faixa.direita);
        QStringList posicoes;
        for (const Regra &r : regras)
            posicoes.append(QString::number(r.x - kMargem, 'f', 2));
        const QString onde = QStringLiteral("%1: %2").arg(QString::fromUtf8(faixa.nome), posicoes.join(u' '));
        QVERIFY2(regras.size() == faixa.regras, qPrintable(onde));
        for (qsizetype i = 1; i < regras.size(); ++i)
            QVERIFY2(regras[i].x - regras[i - 1].x > 1, qPrintable(onde)); // never two rules side by side
        for (const TextRun *t : textosEm(faixa.pagina, y, kMargem - 1, faixa.direita)) {
            const auto [esquerda, direita] = tinta(*t);
            for (const Regra &r : regras) {
                const double folga = qMax(esquerda - (r.x + r.largura / 2), (r.x - r.largura / 2) - direita);
                QVERIFY2(folga >= faixa.margem - 1e-6, qPrintable(QStringLiteral("%1: \"%2\" a %3 mm da regra em %4")
                                                              .arg(onde, t->text).arg(folga).arg(r.x - kMargem)));
            }
        }
        if (faixa.pagina.texts.constData() == resumo.texts.constData())
            resumoRegras.append(regras);
    }
    // The summary's rules run on from the header cells through the rows to the totals.
    if (conformePara) {
        for (const QList<Regra> &regras : resumoRegras) {
            for (qsizetype i = 0; i < regras.size(); ++i)
                QVERIFY(perto(regras[i].x, resumoRegras.first()[i].x));
        }
    }
}

// A summary longer than a page: each page it runs on to starts with the seven column
// captions above its rows; the first page is as before, right under the page header.
void tst_R08Report::resumoRepeteTitulosNasContinuacoes()
{
    Planta planta({{1, 2, 2, {}, 1, QStringLiteral("A"), QStringLiteral("UE"), 20},
                   {2, 2, 2, {}, 1, QStringLiteral("A"), QStringLiteral("UE"), 20}});
    const PageModel modelo = planta.gera();
    const QStringList titulos{QStringLiteral("Câmara"), QStringLiteral("Habilitação"),
                              QStringLiteral("Conforme Para"), QStringLiteral("Motivo Desclassificação"),
                              QStringLiteral("Total"), QStringLiteral("Desclassificadas Abate"),
                              QStringLiteral("Habilitadas p/ Exportação")};
    int paginasDoResumo = 0;
    for (qsizetype p = 2; p < modelo.pages.size(); ++p) {
        const Page &pagina = modelo.pages.at(p);
        double primeiraLinha = 1e9;
        for (const TextRun &t : pagina.texts) {
            if (t.text == nomeCamara(1) || t.text == nomeCamara(2))
                primeiraLinha = qMin(primeiraLinha, t.rect.top());
        }
        if (primeiraLinha == 1e9)
            continue;
        ++paginasDoResumo;
        for (const QString &titulo : titulos) {
            const auto achados = runsOf(pagina, titulo);
            QVERIFY2(!achados.isEmpty(), qPrintable(QStringLiteral("página %1 sem \"%2\"").arg(p + 1).arg(titulo)));
            QVERIFY2(achados.first()->rect.bottom() < primeiraLinha, qPrintable(titulo));
            if (p == 2)
                QVERIFY(achados.first()->rect.top() > kTopoCorpo + 3.175);
            else
                QVERIFY(achados.first()->rect.top() < kTopoCorpo + 8.467);
        }
    }
    QVERIFY2(paginasDoResumo >= 2, qPrintable(QString::number(paginasDoResumo)));
}

void tst_R08Report::nenhumaPaginaEmBranco_data()
{
    QTest::addColumn<int>("metades");
    QTest::addColumn<int>("linhasResumo");
    QTest::addColumn<bool>("conformePara");
    QTest::addColumn<bool>("assinatura");
    // A single chamber of a few dozen halves, and a summary block (rows, totals and
    // legends) of every height around the room of a page.
    for (const int metades : {1, 25, 60}) {
        for (int linhas = 6; linhas <= 20; ++linhas) {
            for (const bool conformePara : {true, false}) {
                for (const bool assinatura : {true, false}) {
                    QTest::addRow("%d metades, %d linhas no resumo%s%s", metades, linhas,
                                  conformePara ? ", conforme para" : "", assinatura ? ", assinaturas" : "")
                        << metades << linhas << conformePara << assinatura;
                }
            }
        }
    }
}

// Every page holds something between its page header and footer, and the summary
// starts on a page after the last chamber.
void tst_R08Report::nenhumaPaginaEmBranco()
{
    QFETCH(int, metades);
    QFETCH(int, linhasResumo);
    QFETCH(bool, conformePara);
    QFETCH(bool, assinatura);
    Planta planta({{1, metades, 30, {}, 1, QStringLiteral("A"), QStringLiteral("UE"), linhasResumo}});
    planta.opcoes.exibirConformePara = conformePara;
    planta.opcoes.exibirAssinatura = assinatura;
    const PageModel modelo = planta.gera();
    const double rodape = 210 - kMargem - 7.938;
    int ultimaDaCamara = -1, primeiraDoResumo = -1;
    for (qsizetype p = 0; p < modelo.pages.size(); ++p) {
        const Page &pagina = modelo.pages.at(p);
        bool corpo = false;
        for (const TextRun &t : pagina.texts)
            corpo = corpo || (t.rect.top() >= kTopoCorpo && t.rect.bottom() <= rodape);
        QVERIFY2(corpo, qPrintable(QStringLiteral("página %1 de %2 em branco").arg(p + 1).arg(modelo.pages.size())));
        if (!runsOf(pagina, QStringLiteral("SISBOV")).isEmpty())
            ultimaDaCamara = int(p);
        if (primeiraDoResumo < 0 && onlyText(pagina, QStringLiteral("Motivo Desclassificação")))
            primeiraDoResumo = int(p);
    }
    QVERIFY(primeiraDoResumo > ultimaDaCamara);
}

void tst_R08Report::logotipoLidoUmaVez()
{
    Planta planta({{1, 2, 2, {}}});
    PageModel modelo = planta.gera();
    modelo = planta.gera();
    QCOMPARE(planta.leiturasLogo, 1);
    for (const Page &pagina : modelo.pages) {
        QCOMPARE(pagina.images.size(), 1);
        QCOMPARE(pagina.images.first().rect, QRectF(kMargem + 0.529, kMargem, 40.746, 15.346));
    }

    // A logo that cannot be read leaves the header without it, and is not asked for
    // again while the report lives.
    Planta semLogo({{1, 2, 2, {}}});
    semLogo.logo = [&semLogo]() -> QImage {
        ++semLogo.leiturasLogo;
        throw base::Error(QStringLiteral("sem logotipo"));
    };
    QVERIFY(semLogo.gera().pages.first().images.isEmpty());
    QVERIFY(semLogo.gera().pages.first().images.isEmpty());
    QCOMPARE(semLogo.leiturasLogo, 1);
}

void tst_R08Report::erroDeCampoInterrompe()
{
    Planta planta({{1, 2, 2, {}}});
    preenche(planta.dados.cds_classificado, {QStringLiteral("ID_CAMARA"), QStringLiteral("SEQUENCIA_ABATE")},
             {{1, 1001}});
    QVERIFY_THROWS_EXCEPTION(base::Error, planta.gera());
}

QTEST_MAIN(tst_R08Report)
#include "tst_r08report.moc"
