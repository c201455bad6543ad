// The chamber map of "r08 report --mapa" and "--mapa-png", read back from the PDF and
// the picture: every tile's total is its chamber page's.
#include "PdfTools.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString kMapa = QStringLiteral("Mapa das Câmaras");

// The total printed under a chamber's caption on a map page: the largest number of
// the tile's top left, where the caption's words start. Null when the caption is
// not on the page.
std::optional<QString> totalDoQuadro(const QList<pdftools::Word> &palavras, int pagina, const QString &camara)
{
    const QStringList procurada = camara.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + procurada.size() <= palavras.size(); ++i) {
        bool igual = true;
        for (qsizetype j = 0; j < procurada.size() && igual; ++j)
            igual = palavras.at(i + j).page == pagina && palavras.at(i + j).text == procurada.at(j);
        if (!igual)
            continue;
        const QRectF legenda = palavras.at(i).box;
        const double h = legenda.height();
        static const QRegularExpression numero(QStringLiteral("^\\d[\\d.,]*$"));
        const pdftools::Word *maior = nullptr;
        for (const pdftools::Word &w : palavras) {
            if (w.page != pagina || !numero.match(w.text).hasMatch())
                continue;
            if (w.box.top() < legenda.bottom() - 0.5 || w.box.top() > legenda.bottom() + 4 * h
                || std::abs(w.box.left() - legenda.left()) > 2 * h)
                continue;
            if (!maior || w.box.height() > maior->box.height())
                maior = &w;
        }
        return maior ? maior->text : QString();
    }
    return std::nullopt;
}

} // namespace

class tst_R08Mapa : public R08TesteNoDia
{
    Q_OBJECT

private:
    SaidaPrograma roda(const QStringList &args)
    {
        return rodaR08Report(QStringLiteral(R08_BINARY),
                             QStringList{QStringLiteral("--connection-file"), arquivoDeConexao(), QStringLiteral("--date"),
                                         QStringLiteral("05/03/2024")}
                                 + args,
                             m_dir.filePath(QStringLiteral("nenhum.conf")));
    }

    // The report with the map first: its pages' texts. Checks what every such
    // report must show: the map's bookmark before the chambers', each chamber's tile
    // on the map pages with the total of its chamber page, and the page numbers.
    QStringList confereMapa(const QStringList &args, int paginasDoMapa)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("mapa.pdf"));
        QFile::remove(pdf);
        const SaidaPrograma s = roda(QStringList{QStringLiteral("--mapa"), QStringLiteral("--pdf"), pdf} + args);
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
            for (int p = 1; p <= paginasDoMapa && !doMapa; ++p)
                doMapa = totalDoQuadro(palavras, p, camara);
            [&] {
                QVERIFY2(daPagina.hasMatch(), qPrintable(paginas.at(pagina - 1)));
                QVERIFY2(doMapa.has_value(), qPrintable(camara + QStringLiteral(" fora do mapa")));
                QCOMPARE(*doMapa, esperado);
            }();
        }
        [&] { QVERIFY(camaras > 0); }();
        return paginas;
    }

private Q_SLOTS:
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

    // Forty chambers: smaller tiles, every one whole, on two map pages counted with
    // the report's.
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

        const QStringList paginas = confereMapa({QStringLiteral("--company"), QStringLiteral("1")}, 2);
        // Two map pages, forty chamber pages and the summary.
        // Two map pages; the chambers follow from the third.
        const QStringList marcadores = pdftools::outline(m_dir.filePath(QStringLiteral("mapa.pdf")));
        QCOMPARE(marcadores.size(), 1 + 40 + 1);
        QVERIFY2(marcadores.at(1).endsWith(QLatin1String(" @ 3")), qPrintable(marcadores.at(1)));
        QVERIFY(paginas.at(1).contains(kMapa));
        QVERIFY(!paginas.at(2).contains(kMapa));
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
