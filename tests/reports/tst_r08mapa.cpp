// The chamber map of "r08 report --mapa" and "--mapa-png", read back from the PDF and
// the picture: every tile's total is its chamber page's.
#include "PdfTools.h"
#include "QuadroDoMapa.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

const QString kMapa = QStringLiteral("Mapa das Câmaras");

constexpr double kPontosPorMm = 72 / 25.4;

// The words of a tile on a map page: those below and right of the first word of the
// chamber's caption, within the tile (92 mm wide at most, its neighbour at least 102
// mm on; rows at least 37 mm apart), in reading order. Empty when the caption is not
// on the page.
QString textoDoQuadro(const QList<pdftools::Word> &palavras, int pagina, const QString &camara)
{
    const QString primeira = camara.section(QLatin1Char(' '), 0, 0);
    const QString segunda = camara.section(QLatin1Char(' '), 1, 1);
    for (qsizetype i = 0; i + 1 < palavras.size(); ++i) {
        const pdftools::Word &w = palavras.at(i);
        if (w.page != pagina || w.text != primeira || palavras.at(i + 1).text != segunda)
            continue;
        const QRectF quadro(w.box.left() - 2 * kPontosPorMm, w.box.top() - 2 * kPontosPorMm, 94 * kPontosPorMm,
                            35 * kPontosPorMm);
        QStringList dentro;
        for (const pdftools::Word &p : palavras)
            if (p.page == pagina && quadro.contains(p.box.center()))
                dentro.append(p.text);
        return dentro.join(QLatin1Char(' '));
    }
    return QString();
}

// What a reader of a grey print tells apart in a swatch: its mean lightness and how
// much it changes along each of four directions (hatching in one direction leaves
// the lightness unchanged along its lines and changes it across them).
struct Amostra
{
    double media = 0;
    double variacao[4] = {};
};

Amostra amostraEmCinza(const QImage &pagina, const QRect &r)
{
    const QImage cinza = pagina.convertToFormat(QImage::Format_Grayscale8);
    Amostra a;
    static const QPoint passos[4] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int n = 0;
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        for (int x = r.left(); x < r.right(); ++x) {
            const int v = qGray(cinza.pixel(x, y));
            a.media += v;
            for (int d = 0; d < 4; ++d)
                a.variacao[d] += std::abs(v - qGray(cinza.pixel(x + passos[d].x(), y + passos[d].y())));
            ++n;
        }
    }
    a.media /= n;
    for (double &v : a.variacao)
        v /= n;
    return a;
}

bool distintas(const Amostra &a, const Amostra &b)
{
    if (std::abs(a.media - b.media) >= 20)
        return true;
    for (int d = 0; d < 4; ++d)
        if (std::abs(a.variacao[d] - b.variacao[d]) >= 4)
            return true;
    return false;
}

} // namespace

class tst_R08Mapa : public R08TesteNoDia
{
    Q_OBJECT

private:
    SaidaPrograma roda(const QStringList &args, const QProcessEnvironment &ambiente = {})
    {
        return rodaR08Report(QStringLiteral(R08_BINARY),
                             QStringList{QStringLiteral("--connection-file"), arquivoDeConexao(*m_banco), QStringLiteral("--date"),
                                         QStringLiteral("05/03/2024")}
                                 + args,
                             m_dir.filePath(QStringLiteral("nenhum.conf")), ambiente);
    }

    // The report with the map first: its pages' texts. Checks what every such
    // report must show: the map's bookmark before the chambers', each chamber's tile
    // on the map pages with the total of its chamber page, and the page numbers.
    // Each tile also prints its chamber page's maturation.
    QStringList confereMapa(const QStringList &args, int paginasDoMapa, const QProcessEnvironment &ambiente = {})
    {
        const QString pdf = m_dir.filePath(QStringLiteral("mapa.pdf"));
        QFile::remove(pdf);
        const SaidaPrograma s =
            roda(QStringList{QStringLiteral("--mapa"), QStringLiteral("--pdf"), pdf} + args, ambiente);
        [&] { QVERIFY2(s.codigo == 0, qPrintable(s.err)); }();
        if (s.codigo != 0)
            return {};
        const QStringList paginas = pdftools::pageTexts(pdf);
        const QStringList marcadores = pdftools::outline(pdf);
        [&] {
            QVERIFY(!marcadores.isEmpty());
            QCOMPARE(marcadores.first(), kMapa + QStringLiteral(" @ 1"));
        }();
        for (int i = 0; i < paginas.size(); ++i) {
            const QString pagina = QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas.size());
            [&] { QVERIFY2(paginas.at(i).contains(pagina), qPrintable(pagina)); }();
        }
        const QList<pdftools::Word> palavras = pdftools::words(pdf);
        static const QRegularExpression marcador(QStringLiteral("^(.*) @ (\\d+)$"));
        static const QRegularExpression total(QStringLiteral("Total de (Meias )?Carcaças na Câmara:[ ]*(\\d[\\d.]*)?"));
        int camaras = 0;
        for (const QString &m : marcadores.mid(1)) {
            const QRegularExpressionMatch partes = marcador.match(m);
            const QString camara = partes.captured(1);
            if (camara == QLatin1String("Resumo"))
                continue;
            ++camaras;
            const int pagina = partes.captured(2).toInt();
            [&] { QVERIFY2(pagina > paginasDoMapa, qPrintable(m)); }();
            const QRegularExpressionMatch daPagina = total.match(paginas.at(pagina - 1));
            const QString esperado = daPagina.captured(2).isEmpty() ? QStringLiteral("0") : daPagina.captured(2);
            std::optional<QString> doMapa;
            QString quadro;
            for (int p = 1; p <= paginasDoMapa && !doMapa; ++p) {
                doMapa = totalDoQuadro(palavras, p, camara);
                if (doMapa)
                    quadro = textoDoQuadro(palavras, p, camara);
            }
            const QString maturacao = paginas.at(pagina - 1).contains(QStringLiteral("SEM MATURAÇÃO"))
                                          ? QStringLiteral("SEM MATURAÇÃO")
                                          : QStringLiteral("MATURAÇÃO");
            [&] {
                QVERIFY2(daPagina.hasMatch(), qPrintable(paginas.at(pagina - 1)));
                QVERIFY2(doMapa.has_value(), qPrintable(camara + QStringLiteral(" fora do mapa")));
                QCOMPARE(*doMapa, esperado);
                QVERIFY2(quadro.contains(maturacao)
                             && (maturacao.startsWith(QLatin1String("SEM")) || !quadro.contains(QLatin1String("SEM"))),
                         qPrintable(camara + QStringLiteral(": ") + quadro));
            }();
        }
        [&] { QVERIFY(camaras > 0); }();
        return paginas;
    }

    // The words of the map's first page, from a report with the map of the day.
    QList<pdftools::Word> palavrasDoMapa()
    {
        QList<pdftools::Word> palavras = pdftools::words(m_dir.filePath(QStringLiteral("mapa.pdf")));
        palavras.removeIf([](const pdftools::Word &w) { return w.page != 1; });
        return palavras;
    }

    // The database the program reads: the day of m_db, or a second day below, busy
    // with destinations and chambers whose names and codes use every character their
    // columns allow (made by the first test that reads it).
    TestDatabase *m_banco = nullptr;
    std::unique_ptr<TestDatabase> m_dia;
    QStringList m_codigos;
    QString m_legendaLonga;
    QString m_legendaSemEspacos;

    // Company 1's day plus: chamber 30, named with all 60 characters, where 8
    // destinations of 10-character codes hang, 18 halves against a capacity of 1;
    // chamber 31, a 60-character name with no blank; chamber 32, capacity 300, with a
    // register of another company only, so its page lists no half.
    void criaDiaCheio()
    {
        m_dia = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_dia);
        const QVariant nulo;
        m_legendaLonga = QStringLiteral("Câmara de Resfriamento Túnel Norte Ala B Trilhos Altos Sul 1");
        m_legendaSemEspacos = QString(60, QLatin1Char('X'));
        QCOMPARE(m_legendaLonga.size(), 60);
        m_dia->insert(QStringLiteral("voran_mat.camara"),
                      {QStringLiteral("id_camara"), QStringLiteral("codigo_camara"), QStringLiteral("numero_camara"),
                       QStringLiteral("descricao"), QStringLiteral("tipo_camara"), QStringLiteral("ativo"),
                       QStringLiteral("capacidade")},
                      {{30, 30, 30, m_legendaLonga, QStringLiteral("C"), 1, 1},
                       {31, 31, 31, m_legendaSemEspacos, QStringLiteral("C"), 1, nulo},
                       {32, 32, 32, QStringLiteral("Vazia"), QStringLiteral("C"), 1, 300}});
        m_dia->insert(QStringLiteral("voran_mat.endereco_almoxarifado"),
                      {QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("codigo_almoxarifado"),
                       QStringLiteral("id_camara"), QStringLiteral("descricao")},
                      {{130, 1, 30, QStringLiteral("Trilho 30")},
                       {131, 1, 31, QStringLiteral("Trilho 31")},
                       {132, 1, 32, QStringLiteral("Trilho 32")}});
        QList<QVariantList> destinos, registros;
        m_codigos = QStringList{QStringLiteral("EXPORTA-UE"), QStringLiteral("EXPORTA-CN"), QStringLiteral("EXPORTA-US"),
                                QStringLiteral("EXPORTA-RU"), QStringLiteral("MERCADO-IN"), QStringLiteral("CONSERVA-1"),
                                QStringLiteral("CONSERVA-2"), QStringLiteral("HALAL-KSA1")};
        for (int i = 0; i < m_codigos.size(); ++i) {
            destinos.append({20 + i, m_codigos.at(i), m_codigos.at(i), QStringLiteral("P"), 10 + i, nulo});
            registros.append({200 + i, 1, R08Fixture::dia(), 200 + i, 1, nulo, 9200 + i, 1, 1, 130, 130, 20 + i,
                              20 + i, QStringLiteral("EX"), nulo, 5.5, 5.5});
        }
        registros.append({300, 1, R08Fixture::dia(), 300, 1, nulo, 9300, 1, 1, 130, 130, 20, 20,
                          QStringLiteral("EX"), nulo, 5.5, 5.5});
        registros.append({301, 1, R08Fixture::dia(), 301, 1, nulo, 9301, 1, 1, 131, 131, 20, 20,
                          QStringLiteral("EX"), nulo, 5.5, 5.5});
        registros.append({302, 2, R08Fixture::dia(), 302, 1, nulo, 9302, 1, 1, 132, 132, 20, 20,
                          QStringLiteral("EX"), nulo, 5.5, 5.5});
        m_dia->insert(QStringLiteral("voran_pec.destino_abate"),
                      {QStringLiteral("id_destino_abate"), QStringLiteral("sigla"), QStringLiteral("descricao"),
                       QStringLiteral("tipo_destino"), QStringLiteral("prioridade"), QStringLiteral("limite_ph")},
                      destinos);
        m_dia->insert(QStringLiteral("voran_pec.registro_abate"),
                      {QStringLiteral("id_registro_abate"), QStringLiteral("codigo_empresa"),
                       QStringLiteral("data_abate"), QStringLiteral("sequencia_abate"), QStringLiteral("id_lote_abate"),
                       QStringLiteral("id_dia"), QStringLiteral("numero_brinco"), QStringLiteral("id_tipificacao"),
                       QStringLiteral("id_tipificacao_b"), QStringLiteral("id_endereco_almoxarifado"),
                       QStringLiteral("id_endereco_almoxarifado_b"), QStringLiteral("procedencia_camara"),
                       QStringLiteral("procedencia_classfinal_b"), QStringLiteral("resultado_classificacao"),
                       QStringLiteral("motivo_desclassificacao"), QStringLiteral("ph"), QStringLiteral("ph_b")},
                      registros);
    }

    TestDatabase *diaCheio()
    {
        if (!m_dia)
            criaDiaCheio();
        return m_dia.get();
    }

private Q_SLOTS:
    void init()
    {
        m_banco = m_db.get();
    }

    void totaisDasPaginas_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const QString sequestro = QStringLiteral("SEQUESTRO");
        const QString capacidade = QStringLiteral("Capacidade");
        QTest::newRow("sem filtro") << QStringList{QStringLiteral("--company"), QStringLiteral("1")}
                                    << QStringList{QStringLiteral("Fechada em 06/03 08:30"), QStringLiteral("Aberta"),
                                                   QStringLiteral("meias carcaças")}
                                    << QStringList{sequestro, capacidade};
        QTest::newRow("destino e lote")
            << QStringList{QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--destination"),
                           QStringLiteral("UE"), QStringLiteral("--lot"), QStringLiteral("1")}
            << QStringList{QStringLiteral("UE")} << QStringList{QStringLiteral("MI"), sequestro};
        QTest::newRow("com sequestro")
            << QStringList{QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--include-quarantine")}
            << QStringList{sequestro} << QStringList{capacidade};
        QTest::newRow("empresa por carcaça") << QStringList{QStringLiteral("--company"), QStringLiteral("2")}
                                             << QStringList{QStringLiteral("carcaças")}
                                             << QStringList{QStringLiteral("meias carcaças")};
    }

    void totaisDasPaginas()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        const QStringList paginas = confereMapa(args, 1);
        if (QTest::currentTestFailed())
            return;
        const QString mapa = paginas.first();
        QVERIFY(mapa.contains(kMapa));
        for (const QString &t : presentes)
            QVERIFY2(mapa.contains(t), qPrintable(t + QStringLiteral(" ausente:\n") + mapa));
        for (const QString &t : ausentes)
            QVERIFY2(!mapa.contains(t), qPrintable(t + QStringLiteral(" presente:\n") + mapa));
    }

    // A chamber opened twice in the day: its page follows the first opening, and so
    // does its tile (confereMapa compares them for every chamber).
    void maturacaoDaPagina()
    {
        const QDate d = R08Fixture::dia();
        m_db->insert(QStringLiteral("voran_pec.historico_abertura_camara"),
                     {QStringLiteral("id_historico_abertura_camara"), QStringLiteral("id_camara"),
                      QStringLiteral("data_abate"), QStringLiteral("data_fechamento_camara"),
                      QStringLiteral("maturacao")},
                     {{20, 2, d, QDateTime(d.addDays(1), QTime(7, 0)), 0}, {21, 2, d, QVariant(), 1}});
        confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1);
        if (QTest::currentTestFailed())
            return;
        const QString quadro = textoDoQuadro(palavrasDoMapa(), 1, QStringLiteral("12 - Câmara Doze"));
        QVERIFY2(quadro.contains(QStringLiteral("SEM MATURAÇÃO")), qPrintable(quadro));
        m_db->exec(QStringLiteral("DELETE FROM voran_pec.historico_abertura_camara WHERE id_camara = 2"));
    }

    // Under a destination filter a tile counts the lots of the halves it counts:
    // chamber 12 keeps three UE halves of lots 1 and 2, one of them not classified.
    void lotesDasMetades()
    {
        confereMapa({QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--destination"),
                     QStringLiteral("UE")},
                    1);
        if (QTest::currentTestFailed())
            return;
        const QString quadro = textoDoQuadro(palavrasDoMapa(), 1, QStringLiteral("12 - Câmara Doze"));
        QVERIFY2(quadro.contains(QStringLiteral("Lotes: 2")), qPrintable(quadro));
    }

    // Every destination's swatch in the legend differs from every other when the
    // map is printed in grey, and its code prints whole beside it.
    void legendaEmCinza()
    {
        m_banco = diaCheio();
        confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1);
        if (QTest::currentTestFailed())
            return;
        const QList<pdftools::Word> palavras = palavrasDoMapa();
        const QImage pagina = pdftools::page(m_dir.filePath(QStringLiteral("mapa.pdf")), 1, 200);
        const double escala = 200 / 72.0;
        QStringList codigos = m_codigos + QStringList{QStringLiteral("MI"), QStringLiteral("UE")};
        std::sort(codigos.begin(), codigos.end());
        QList<Amostra> amostras;
        for (const QString &codigo : codigos) {
            // The legend's entry: the first time the code prints on the page.
            const auto w = std::find_if(palavras.cbegin(), palavras.cend(),
                                        [&](const pdftools::Word &p) { return p.text == codigo; });
            QVERIFY2(w != palavras.cend(), qPrintable(codigo + QStringLiteral(" não está inteiro na legenda")));
            // The swatch stands 1 mm left of the code, 7 mm wide; its inside, clear
            // of the frame.
            const double direita = w->box.left() - 1.4 * kPontosPorMm, esquerda = direita - 6.2 * kPontosPorMm;
            const QRect r(int(esquerda * escala), int((w->box.center().y() - 1.2 * kPontosPorMm) * escala),
                          int((direita - esquerda) * escala), int(2.4 * kPontosPorMm * escala));
            amostras.append(amostraEmCinza(pagina, r));
        }
        for (int i = 0; i < amostras.size(); ++i)
            for (int j = i + 1; j < amostras.size(); ++j)
                QVERIFY2(distintas(amostras.at(i), amostras.at(j)),
                         qPrintable(codigos.at(i) + QStringLiteral(" e ") + codigos.at(j)
                                    + QStringLiteral(" iguais em cinza: %1 / %2")
                                          .arg(amostras.at(i).media)
                                          .arg(amostras.at(j).media)));
    }

    // A caption of all 60 characters prints whole on its tile, over two lines; one
    // no line can hold ends in an ellipsis instead of vanishing.
    void legendasInteiras()
    {
        m_banco = diaCheio();
        confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1);
        if (QTest::currentTestFailed())
            return;
        const QList<pdftools::Word> palavras = palavrasDoMapa();
        const QString inteira = QStringLiteral("30 - ") + m_legendaLonga;
        QStringList lidas;
        for (const pdftools::Word &w : palavras)
            lidas.append(w.text);
        QVERIFY2(lidas.join(QLatin1Char(' ')).contains(inteira), qPrintable(lidas.join(QLatin1Char(' '))));
        const QString cortada = textoDoQuadro(palavras, 1, QStringLiteral("31 -"));
        QVERIFY2(cortada.contains(QStringLiteral("XXXX…")), qPrintable(cortada));
    }

    // An empty chamber still shows its capacity; an over-full one its percentage
    // grouped as the workstation's Brazilian settings write it.
    void capacidadeDoDia()
    {
        m_banco = diaCheio();
        QProcessEnvironment brasil;
        brasil.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        const QStringList paginas = confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1, brasil);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(paginas.first().contains(QStringLiteral("Capacidade 300 - ocupação 0 %")), qPrintable(paginas.first()));
        QVERIFY2(paginas.first().contains(QStringLiteral("Capacidade 1 - ocupação 1.800 %")),
                 qPrintable(paginas.first()));
    }

    // Fill against the capacity where the chamber table keeps one; a table without
    // the column gives the same map with counts alone.
    void capacidade()
    {
        m_db->exec(QStringLiteral("UPDATE voran_mat.camara SET capacidade = 8 WHERE id_camara = 1"));
        QStringList paginas = confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1);
        QVERIFY2(paginas.first().contains(QStringLiteral("Capacidade 8 - ocupação 50 %")), qPrintable(paginas.first()));

        m_db->exec(QStringLiteral("ALTER TABLE voran_mat.camara DROP COLUMN capacidade"));
        paginas = confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 1);
        QVERIFY(!paginas.first().contains(QStringLiteral("Capacidade")));
    }

    // Forty chambers: smaller tiles, every one whole and no text under 6 points,
    // on as many map pages as they take, counted with the report's.
    void quarentaCamaras()
    {
        QList<QVariantList> camaras, enderecos, registros;
        for (int i = 0; i < 38; ++i) {
            camaras.append({100 + i, 100 + i, 100 + i, QStringLiteral("Câmara Extra"), QStringLiteral("C"), 1});
            enderecos.append({1000 + i, 1, 100 + i, QStringLiteral("Trilho")});
            for (int j = 0; j <= i % 3; ++j) {
                const int id = 1000 + 3 * i + j;
                registros.append({id, 1, R08Fixture::dia(), id, 1, 9000 + id, 1, 1, 1000 + i, 1000 + i,
                                  QStringLiteral("EX")});
            }
        }
        m_db->insert(QStringLiteral("voran_mat.camara"),
                     {QStringLiteral("id_camara"), QStringLiteral("codigo_camara"), QStringLiteral("numero_camara"),
                      QStringLiteral("descricao"), QStringLiteral("tipo_camara"), QStringLiteral("ativo")},
                     camaras);
        m_db->insert(QStringLiteral("voran_mat.endereco_almoxarifado"),
                     {QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("codigo_almoxarifado"),
                      QStringLiteral("id_camara"), QStringLiteral("descricao")},
                     enderecos);
        m_db->insert(QStringLiteral("voran_pec.registro_abate"),
                     {QStringLiteral("id_registro_abate"), QStringLiteral("codigo_empresa"),
                      QStringLiteral("data_abate"), QStringLiteral("sequencia_abate"), QStringLiteral("id_lote_abate"),
                      QStringLiteral("numero_brinco"), QStringLiteral("id_tipificacao"),
                      QStringLiteral("id_tipificacao_b"), QStringLiteral("id_endereco_almoxarifado"),
                      QStringLiteral("id_endereco_almoxarifado_b"), QStringLiteral("resultado_classificacao")},
                     registros);

        const int paginasDoMapa = 5; // nine tiles a page
        const QStringList paginas = confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, paginasDoMapa);
        const QString pdf = m_dir.filePath(QStringLiteral("mapa.pdf"));
        const QStringList marcadores = pdftools::outline(pdf);
        QCOMPARE(marcadores.size(), 1 + 40 + 1);
        QVERIFY2(marcadores.at(1).endsWith(QStringLiteral(" @ %1").arg(paginasDoMapa + 1)), qPrintable(marcadores.at(1)));
        QVERIFY(paginas.at(paginasDoMapa - 1).contains(kMapa));
        QVERIFY(!paginas.at(paginasDoMapa).contains(kMapa));

        // No word of the map under 6 points: a word's box is as tall as its size
        // times the font's ascent and descent, measured on the 11-point title.
        const QList<pdftools::Word> palavras = pdftools::words(pdf);
        const auto titulo = std::find_if(palavras.cbegin(), palavras.cend(),
                                         [](const pdftools::Word &w) { return w.text == QLatin1String("Mapa"); });
        QVERIFY(titulo != palavras.cend());
        const double alturaPorPonto = titulo->box.height() / 11;
        for (const pdftools::Word &w : palavras) {
            if (w.page > paginasDoMapa)
                break;
            QVERIFY2(w.box.height() / alturaPorPonto >= 6 - 0.05,
                     qPrintable(QStringLiteral("%1 em %2 pt na página %3")
                                    .arg(w.text)
                                    .arg(w.box.height() / alturaPorPonto)
                                    .arg(w.page)));
        }
    }

    // The map alone as a picture: one A4 landscape page at the resolution asked for.
    void imagem_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("dpi");
        QTest::newRow("padrão") << QStringList{} << 150;
        QTest::newRow("72 dpi") << QStringList{QStringLiteral("--dpi"), QStringLiteral("72")} << 72;
    }

    void imagem()
    {
        QFETCH(QStringList, args);
        QFETCH(int, dpi);
        const QString png = m_dir.filePath(QStringLiteral("mapa.png"));
        QFile::remove(png);
        const SaidaPrograma s = roda(QStringList{QStringLiteral("--company"), QStringLiteral("2"),
                                                 QStringLiteral("--mapa-png"), png}
                                     + args);
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        const QImage imagem(png);
        QVERIFY(!imagem.isNull());
        QVERIFY2(std::abs(imagem.width() - 297 / 25.4 * dpi) <= 1, qPrintable(QString::number(imagem.width())));
        QVERIFY2(std::abs(imagem.height() - 210 / 25.4 * dpi) <= 1, qPrintable(QString::number(imagem.height())));
        QCOMPARE(qRound(imagem.dotsPerMeterX() * 0.0254), dpi);
    }

    // The picture is written a page at a time: at 600 dpi, where one page's image is
    // about 139 MB, the run holds little more than that one image over what a tiny
    // picture takes, never the page and the whole picture besides.
    void imagemComMemoriaLimitada()
    {
#ifdef R08_SANITIZED
        QSKIP("the sanitizer's shadow memory hides what the program itself holds");
#endif
        const auto picoDeMemoria = [this](int dpi) -> qint64 {
            const QByteArrayList args{R08_BINARY, "report", "--connection-file", arquivoDeConexao().toUtf8(),
                                      "--date", "05/03/2024", "--company", "2", "--mapa-png",
                                      m_dir.filePath(QStringLiteral("memoria.png")).toUtf8(), "--dpi",
                                      QByteArray::number(dpi)};
            std::vector<char *> argv;
            for (const QByteArray &a : args)
                argv.push_back(const_cast<char *>(a.constData()));
            argv.push_back(nullptr);
            qputenv("R08_ROLE_PASSWORD", TestDatabase::rolePassword().toUtf8());
            qputenv("R08_SETTINGS_FILE", m_dir.filePath(QStringLiteral("nenhum.conf")).toUtf8());
            pid_t filho = 0;
            if (::posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
                return -1;
            int estado = 0;
            struct rusage uso;
            if (::wait4(filho, &estado, 0, &uso) != filho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
                return -1;
            return qint64(uso.ru_maxrss) * 1024;
        };
        const qint64 pequena = picoDeMemoria(30);
        const qint64 grande = picoDeMemoria(600);
        QVERIFY(pequena > 0 && grande > 0);
        const qint64 umaPagina = qint64(qCeil(297 / 25.4 * 600)) * qCeil(210 / 25.4 * 600) * 4;
        QVERIFY2(grande - pequena < umaPagina * 3 / 2,
                 qPrintable(QStringLiteral("%1 MB over the tiny picture's run").arg((grande - pequena) >> 20)));
        QCOMPARE(QImageReader(m_dir.filePath(QStringLiteral("memoria.png"))).size(),
                 QSize(qCeil(297 / 25.4 * 600), qCeil(210 / 25.4 * 600)));
    }

    void imagemRecusada()
    {
        // Nothing is written when the picture cannot be: neither it nor the PDF.
        const QString pdf = m_dir.filePath(QStringLiteral("junto.pdf"));
        const SaidaPrograma s = roda({QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf,
                                      QStringLiteral("--mapa-png"), m_dir.filePath(QStringLiteral("nao/existe.png"))});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("arquivo PNG")), qPrintable(s.err));
        QVERIFY(!QFile::exists(pdf));
        for (const QStringList &uso : {QStringList{QStringLiteral("--mapa"), QStringLiteral("--xlsx"),
                                                   m_dir.filePath(QStringLiteral("p.xlsx"))},
                                       QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--dpi"),
                                                   QStringLiteral("72")},
                                       QStringList{QStringLiteral("--mapa-png"), m_dir.filePath(QStringLiteral("m.png")),
                                                   QStringLiteral("--dpi"), QStringLiteral("5")}})
            QCOMPARE(roda(uso).codigo, 2);
    }
};

QTEST_GUILESS_MAIN(tst_R08Mapa)
#include "tst_r08mapa.moc"
