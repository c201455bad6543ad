// "r08 serve" over real HTTP on loopback: the board's figures are the map's tiles as
// "r08 report --mapa" prints them, hostile requests get their status and leave the
// server serving, new halves show once the figures are read again, downloads are the
// command line's files, and beyond loopback only TLS with users will do.
#include "BoardProcess.h"
#include "PdfTools.h"
#include "QuadroDoMapa.h"
#include "R08Fixture.h"
#include "R08Programa.h"
#include "TestDatabase.h"

#include <QJsonArray>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

// The day asked of both the board and the command line; their figures can be compared because both
// use it.
const QByteArray kDia = "05/03/2024";

// The query of a set of filters, as the page sends it.
QByteArray consulta(const QStringList &filtros)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("date"), QString::fromLatin1(kDia));
    // Each filter is written name=value: "chamber=3" adds the parameter chamber with the value 3
    // after the date. The value is the text up to a second "=", so a filter's value cannot hold
    // that sign.
    for (const QString &filtro : filtros)
        q.addQueryItem(filtro.section(QLatin1Char('='), 0, 0), filtro.section(QLatin1Char('='), 1));
    return q.toString(QUrl::FullyEncoded).toLatin1();
}

// The same filters as "r08 report" options.
QStringList opcoes(const QStringList &filtros)
{
    QStringList args{QStringLiteral("--date"), QString::fromLatin1(kDia)};
    for (const QString &filtro : filtros) {
        const QString nome = filtro.section(QLatin1Char('='), 0, 0);
        // This one is a bare switch on the command line: "include-quarantine=1" becomes
        // --include-quarantine with its value dropped, while "lot=2" becomes --lot 2.
        if (nome == QLatin1String("include-quarantine"))
            args << QStringLiteral("--") + nome;
        else
            args << QStringLiteral("--") + nome << filtro.section(QLatin1Char('='), 1);
    }
    return args;
}

// The numbers after a label on the map pages, in the order the tiles are read (left
// to right, row by row, as pdftotext lays the page out).
QStringList sequencia(const QString &texto, const QString &padrao)
{
    QStringList achados;
    // The pattern must have a capturing group, as group 1 is what is kept: a text with "Lotes: 3"
    // and later "Lotes: 5" gives 3, 5 for "Lotes: (\d+)".
    QRegularExpressionMatchIterator it = QRegularExpression(padrao).globalMatch(texto);
    while (it.hasNext())
        achados << it.next().captured(1);
    return achados;
}

} // namespace

// Compares a running board with the command line of the same binary, both on one test database.
// The database and the server m_quadro are made once and shared; a test that needs other options,
// or that ends its server, starts its own through inicia. Qt Test runs the slots in the order they
// are declared, and some rely on it: the refusal rows at the end name files that the TLS test
// writes.
class tst_R08Serve : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder and before the server: members are destroyed in reverse order, so
    // the server goes first, then the database, then the folder with the connection file.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<BoardProcess> m_quadro;

    // What each board is started with, on top of the system's environment. The settings file is a
    // name in the test folder that no test writes, so the settings of the machine do not enter the
    // results.
    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
        env.insert(QStringLiteral("R08_SETTINGS_FILE"), m_dir.filePath(QStringLiteral("nenhum.conf")));
        return env;
    }
    // Used for the board and for the report alike, so both connect to the same test database.
    QString arquivoDeConexao() const
    {
        return escreveArquivoDeConexao(m_dir.filePath(QStringLiteral("conexao.txt")), *m_db);
    }
    // Returns the process even when it did not come up, because the refusal test expects just
    // that; callers check isListening themselves. The warning puts the program's own message in
    // the test log.
    std::unique_ptr<BoardProcess> inicia(const QStringList &args = {})
    {
        auto quadro = std::make_unique<BoardProcess>(
            QStringLiteral(R08_BINARY), QStringList{QStringLiteral("--connection-file"), arquivoDeConexao()} + args,
            ambiente());
        if (!quadro->isListening())
            qWarning().noquote() << quadro->errorText();
        return quadro;
    }
    // Runs the same binary with the same connection and settings path as the board, which leaves
    // the way the figures are delivered as the difference between the two.
    SaidaPrograma relatorio(const QStringList &args)
    {
        return rodaR08Report(QStringLiteral(R08_BINARY),
                             QStringList{QStringLiteral("--connection-file"), arquivoDeConexao()} + args,
                             m_dir.filePath(QStringLiteral("nenhum.conf")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<TestDatabase>();
        // The fixture's rows have to be in place before the server starts, and inicia needs m_db
        // for the connection file.
        R08Fixture::cria(*m_db);
        m_quadro = inicia();
        QVERIFY(m_quadro->isListening());
    }

    // Qt Test calls this even when initTestCase failed, so m_quadro may still be null. An exit
    // code of 0 shows that the server handled the signal and left by itself, since stop returns -1
    // for a process the signal killed.
    void cleanupTestCase()
    {
        // SIGTERM ends the server cleanly.
        if (m_quadro)
            QCOMPARE(m_quadro->stop(), 0);
    }

    void figurasSaoOsQuadrosDoMapa_data()
    {
        QTest::addColumn<QStringList>("filtros");
        // The number of chambers the fixture should yield for the filters of the row.
        QTest::addColumn<int>("camaras");
        using F = QStringList;
        QTest::newRow("sem filtro") << F{} << 2;
        QTest::newRow("câmara") << F{QStringLiteral("chamber=3")} << 1;
        QTest::newRow("lote") << F{QStringLiteral("lot=2")} << 1;
        QTest::newRow("destino") << F{QStringLiteral("destination=MI")} << 1;
        // Asking for quarantine brings one chamber more than the row without filters: 3 against 2.
        QTest::newRow("com sequestro") << F{QStringLiteral("include-quarantine=1")} << 3;
    }
    // Asks the board for the figures as JSON, has the command line print the map as a PDF with the
    // same filters, and compares the two tile by tile.
    void figurasSaoOsQuadrosDoMapa()
    {
        QFETCH(QStringList, filtros);
        QFETCH(int, camaras);
        const BoardProcess::Reply r = m_quadro->get("/api/mapa?" + consulta(filtros));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        const QJsonObject mapa = r.object();
        const QJsonArray tiles = mapa.value(QStringLiteral("camaras")).toArray();
        // Checked against a fixed number first; otherwise a board and a report that both left a
        // chamber out would agree and pass.
        QCOMPARE(tiles.size(), camaras);
        QCOMPARE(mapa.value(QStringLiteral("unidade")).toString(), QStringLiteral("meias carcaças"));

        const QString pdf = m_dir.filePath(QStringLiteral("mapa.pdf"));
        const SaidaPrograma s = relatorio(opcoes(filtros) + QStringList{QStringLiteral("--mapa"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QStringList paginasDoMapa;
        QList<int> numeros;
        const QStringList paginas = pdftools::pageTexts(pdf);
        for (int i = 0; i < paginas.size(); ++i) {
            // Pages are taken as map pages when they hold both the title and a "Lotes: " label, so
            // that figures on other pages of the report do not enter the sequences.
            if (paginas.at(i).contains(QStringLiteral("Mapa das Câmaras")) && paginas.at(i).contains(QStringLiteral("Lotes: "))) {
                paginasDoMapa << paginas.at(i);
                // Pages are numbered from 1 for the search by words, while the list counts from 0.
                numeros << i + 1;
            }
        }
        QVERIFY(!paginasDoMapa.isEmpty());
        const QString texto = paginasDoMapa.join(QLatin1Char('\n'));

        // Filled in the order of the board's answer and compared with the order on the page, so a
        // tile out of place fails the test as much as a wrong figure.
        QStringList lotes, naoConformes, comAnomalias, estados, maturacoes;
        int sequestros = 0;
        const QList<pdftools::Word> palavras = pdftools::words(pdf);
        for (const QJsonValue &v : tiles) {
            const QJsonObject c = v.toObject();
            lotes << QString::number(c.value(QStringLiteral("lotes")).toInt());
            naoConformes << QString::number(c.value(QStringLiteral("naoConformes")).toInt());
            comAnomalias << QString::number(c.value(QStringLiteral("comAnomalias")).toInt());
            estados << c.value(QStringLiteral("estado")).toString();
            maturacoes << c.value(QStringLiteral("maturacao")).toString();
            const QString camara = c.value(QStringLiteral("camara")).toString();
            // The map may run over several pages, so the chamber is looked for on each map page
            // until one of them has it.
            std::optional<QString> total;
            for (int p : numeros)
                if (!total)
                    total = totalDoQuadro(palavras, p, camara);
            QVERIFY2(total, qPrintable(camara + QStringLiteral(" fora do mapa")));
            // The total is found by the chamber's name among the words of the page, so this
            // comparison is tied to the chamber and not to the order of the tiles.
            QCOMPARE(*total, QString::number(c.value(QStringLiteral("metades")).toInt()));
            // The answer gives a yes or no for each chamber; the page shows a word just where it
            // is yes, so the two are compared as counts.
            sequestros += c.value(QStringLiteral("sequestro")).toBool() ? 1 : 0;
        }
        QCOMPARE(sequencia(texto, QStringLiteral("Lotes: (\\d+)")), lotes);
        QCOMPARE(sequencia(texto, QStringLiteral("Não conformes: (\\d+)")), naoConformes);
        QCOMPARE(sequencia(texto, QStringLiteral("Com anomalias: (\\d+)")), comAnomalias);
        // The whole label is captured, so the day and hour of a closed chamber must agree as well,
        // in the form "Fechada em 05/03 14:20".
        QCOMPARE(sequencia(texto, QStringLiteral("(Fechada em \\d\\d/\\d\\d \\d\\d:\\d\\d|Aberta)")), estados);
        // The alternative with SEM is needed: MATURAÇÃO alone would also match inside "SEM
        // MATURAÇÃO" and give the opposite state.
        QCOMPARE(sequencia(texto, QStringLiteral("(SEM MATURAÇÃO|MATURAÇÃO)")), maturacoes);
        // The word boundaries keep longer words that contain SEQUESTRO out of the count.
        QCOMPARE(sequencia(texto, QStringLiteral("\\b(SEQUESTRO)\\b")).size(), sequestros);
    }

    void linhasESaude()
    {
        const BoardProcess::Reply linhas = m_quadro->get("/api/linhas");
        QCOMPARE(linhas.status, 200);
        QCOMPARE(linhas.array().size(), 1);
        QCOMPARE(linhas.array().first().toObject().value(QStringLiteral("id")).toInt(), 10);

        const BoardProcess::Reply saude = m_quadro->get("/saude");
        QCOMPARE(saude.status, 200);
        QCOMPARE(saude.object().value(QStringLiteral("banco")).toString(), QStringLiteral("disponível"));
        QCOMPARE(saude.object().value(QStringLiteral("versao")).toString(), QStringLiteral(R08_VERSION));
        // Exactly the two keys checked above: a further detail added to the health answer makes
        // this fail.
        QCOMPARE(saude.object().keys().size(), 2);
    }

    void pedidosHostis_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QByteArray>("alvo");
        QTest::addColumn<int>("status");
        // Text that the error must contain. Rows with QString() check the status and that there is
        // an error, whatever its words.
        QTest::addColumn<QString>("mensagem");
        const QByteArray mapa = "/api/mapa?date=05/03/2024";
        QTest::newRow("travessia") << QByteArray("GET") << QByteArray("/../../etc/passwd") << 404 << QString();
        // %2e is an encoded dot, so this is the path of the row above once decoded; the two must
        // end alike.
        QTest::newRow("travessia codificada") << QByteArray("GET") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << 404
                                              << QString();
        QTest::newRow("recurso interno") << QByteArray("GET") << QByteArray("/board/index.html") << 404 << QString();
        QTest::newRow("arquivo de instrução") << QByteArray("GET") << QByteArray("/r08/sql/Q_Relatorio.sql") << 404
                                              << QString();
        // The form is right but February has no 31st, so the date has to be checked against the
        // calendar and not just by its pattern.
        QTest::newRow("data inválida") << QByteArray("GET") << QByteArray("/api/mapa?date=31/02/2024") << 400
                                       << QStringLiteral("date");
        QTest::newRow("linha não numérica") << QByteArray("GET") << mapa + "&line=abc" << 400 << QStringLiteral("line");
        // A proper number this time, refused because it is not among the lines the database
        // offers; the row before fails earlier, on not being a number.
        QTest::newRow("linha fora da lista") << QByteArray("GET") << mapa + "&line=99" << 400
                                             << QStringLiteral("A linha de produção 99 não está entre as linhas disponíveis.");
        // Decodes to "1; DROP TABLE x": a value that merely begins with a number must be refused
        // whole, not cut down to 1.
        QTest::newRow("lote com SQL") << QByteArray("GET") << mapa + "&lot=1%3B%20DROP%20TABLE%20x" << 400
                                      << QStringLiteral("lot");
        QTest::newRow("parâmetro desconhecido") << QByteArray("GET") << mapa + "&sql=select" << 400
                                                << QStringLiteral("Parâmetro desconhecido: sql.");
        QTest::newRow("sinal fora de 0 e 1") << QByteArray("GET") << mapa + "&include-quarantine=sim" << 400
                                             << QStringLiteral("O parâmetro include-quarantine aceita 0 ou 1.");
        QTest::newRow("dpi fora da faixa") << QByteArray("GET") << QByteArray("/download/mapa.png?dpi=9999") << 400
                                           << QStringLiteral("A resolução (dpi) vai de 30 a 600.");
        // The resolution is a parameter of the picture alone, so here it is unknown rather than
        // out of range.
        QTest::newRow("dpi no PDF") << QByteArray("GET") << QByteArray("/download/relatorio.pdf?dpi=100") << 400
                                    << QStringLiteral("Parâmetro desconhecido: dpi.");
        QTest::newRow("valor longo") << QByteArray("GET") << mapa + "&destination=" + QByteArray(150, 'A') << 400
                                     << QStringLiteral("O valor de destination é longo demais.");
        QByteArray muitos = mapa;
        // Each lot is well formed by itself; with the date they make 46 parameters, so the refusal
        // can come from their number alone.
        for (int i = 0; i < 45; ++i)
            muitos += "&lot=" + QByteArray::number(i);
        QTest::newRow("parâmetros demais") << QByteArray("GET") << muitos << 400
                                           << QStringLiteral("Parâmetros demais no endereço.");
        // Length is judged before the parameters: x is not a known name either, yet the answer is
        // 414 and not 400.
        QTest::newRow("endereço longo") << QByteArray("GET") << "/api/mapa?x=" + QByteArray(5000, 'x') << 414
                                        << QStringLiteral("Endereço longo demais.");
        // The path exists for GET, so what is refused is the method, with 405 instead of 404.
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("/api/mapa") << 405 << QString();
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/") << 405 << QString();
        QTest::newRow("parâmetros na saúde") << QByteArray("GET") << QByteArray("/saude?x=1") << 400 << QString();
        // A destination is a code compared as a value: words of SQL in it find nothing.
        QTest::newRow("destino com SQL") << QByteArray("GET") << mapa + "&destination=%27%20OR%201%3D1%20--" << 200
                                         << QString();
    }
    void pedidosHostis()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, alvo);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        // Goes through request, which sends the target untouched; a usual HTTP client might
        // resolve the ".." or encode the address before sending it.
        const BoardProcess::Reply r = m_quadro->request(metodo, alvo, {"Content-Length: 0"});
        QCOMPARE(r.status, status);
        const QString corpo = QString::fromUtf8(r.body);
        if (status != 200) {
            const QString erro = r.object().value(QStringLiteral("erro")).toString();
            // An error has to come as JSON with a text in "erro", not as a bare status or an HTML
            // page.
            QVERIFY2(!erro.isEmpty(), r.body.constData());
            QVERIFY2(erro.contains(mensagem), qPrintable(erro));
        } else {
            // The one row with 200 is the destination holding SQL. Had its OR 1=1 been run as part
            // of the statement, the chambers of the day would have come back; as a plain value it
            // matches none.
            QCOMPARE(r.object().value(QStringLiteral("camaras")).toArray().size(), 0);
        }
        // No answer, good or bad, may show the words of a statement, a folder of the server, the
        // first entry of a password file or the name of a source file. Case is ignored, so
        // "select" counts too.
        for (const QString &vazamento : {QStringLiteral("SELECT"), QStringLiteral("/tmp"), m_dir.path(),
                                         QStringLiteral("root:"), QStringLiteral(".cpp")})
            QVERIFY2(!corpo.contains(vazamento, Qt::CaseInsensitive), qPrintable(corpo));
        // The server is still there for the next screen.
        QCOMPARE(m_quadro->get("/saude").status, 200);
    }

    void paginaEArquivos()
    {
        const BoardProcess::Reply pagina = m_quadro->get("/");
        QCOMPARE(pagina.status, 200);
        QVERIFY(pagina.body.contains("<html lang=\"pt-BR\">"));
        // With no absolute address in it, the page loads nothing from another host and works on a
        // network without internet access.
        QVERIFY(!pagina.body.contains("http://") && !pagina.body.contains("https://"));
        QCOMPARE(m_quadro->get("/board.js").status, 200);
        QVERIFY(!m_quadro->get("/board.js").body.contains("https://"));

        // The CSV is the command line's own, byte for byte, for the same filters.
        const QStringList filtros{QStringLiteral("lot=1")};
        const BoardProcess::Reply csv = m_quadro->get("/download/carcacas.csv?" + consulta(filtros));
        QCOMPARE(csv.status, 200);
        // "attachment" makes the browser save the file instead of showing it.
        QVERIFY(csv.header("Content-Disposition").startsWith("attachment"));
        const QString arquivo = m_dir.filePath(QStringLiteral("carcacas.csv"));
        const SaidaPrograma s = relatorio(opcoes(filtros) + QStringList{QStringLiteral("--csv"), arquivo});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared as raw bytes, so encoding, separators and line ends have to agree too.
        QCOMPARE(csv.body, f.readAll());

        // With no filters consulta gives the date alone, to which the resolution is added; 40 lies
        // within the accepted 30 to 600 and keeps the picture small.
        const BoardProcess::Reply png = m_quadro->get("/download/mapa.png?" + consulta({}) + "&dpi=40");
        QCOMPARE(png.status, 200);
        // A PNG file starts with the byte 89 hexadecimal and the letters PNG. P is not a
        // hexadecimal digit, so the escape ends before it.
        QVERIFY(png.body.startsWith("\x89PNG"));
        const BoardProcess::Reply pdf = m_quadro->get("/download/relatorio.pdf?" + consulta({}) + "&mapa=1");
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF-"));
        // A valid date without data is answered with 404 and a message, not with an empty
        // workbook.
        const BoardProcess::Reply semDados = m_quadro->get("/download/planilha.xlsx?date=01/01/2001");
        QCOMPARE(semDados.status, 404);
        QCOMPARE(semDados.object().value(QStringLiteral("erro")).toString(),
                 QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data!"));
    }

    // Figures are read again once the interval is over, and only then.
    void novaMetadeNaProximaLeitura()
    {
        // A server of its own, so that the short interval does not touch the shared one, whose
        // figures the other tests read.
        std::unique_ptr<BoardProcess> quadro = inicia({QStringLiteral("--refresh"), QStringLiteral("4")});
        QVERIFY(quadro->isListening());
        const QByteArray alvo = "/api/mapa?" + consulta({QStringLiteral("chamber=12")});
        // Each call sends a new request, which the waiting comparison below depends on: it
        // evaluates the expression again until it holds.
        const auto total = [&] {
            return quadro->get(alvo).object().value(QStringLiteral("camaras")).toArray().first().toObject().value(
                QStringLiteral("metades")).toInt();
        };
        const int antes = total();
        // A chamber missing from the answer would read as 0, so this also shows that the filter
        // found chamber 12. The first reading gives the server figures to keep before the row is
        // inserted.
        QVERIFY(antes > 0);
        // Stands for the address of the second side: with no place in store that side is not
        // counted, and the carcass adds one half, not two.
        const QVariant nulo;
        // Written straight to the database, without telling the server, so the new half can show
        // up just by the server reading again.
        m_db->insert(QStringLiteral("voran_pec.registro_abate"),
                     {QStringLiteral("id_registro_abate"), QStringLiteral("codigo_empresa"), QStringLiteral("data_abate"),
                      QStringLiteral("sequencia_abate"), QStringLiteral("id_lote_abate"), QStringLiteral("numero_brinco"),
                      QStringLiteral("id_tipificacao"), QStringLiteral("id_tipificacao_b"),
                      QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("id_endereco_almoxarifado_b")},
                     {{100, 1, R08Fixture::dia(), 100, 1, 9100, 1, 1, 102, nulo}});
        // One half more in chamber 12 (the register's side A), once the cached figures expire.
        QTRY_COMPARE_WITH_TIMEOUT(total(), antes + 1, 20000);
        QCOMPARE(quadro->stop(), 0);
    }

    // SIGTERM lets the answer under way be written before the program ends.
    void sigtermTerminaOPedido()
    {
        // The signal ends this server, so the shared one is left alone.
        std::unique_ptr<BoardProcess> quadro = inicia();
        QVERIFY(quadro->isListening());
        // A bare socket instead of BoardProcess::request, which returns after the answer is in and
        // would leave no moment to send the signal in between.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(quadro->port()));
        QVERIFY(socket.waitForConnected(10000));
        socket.write("GET /download/relatorio.pdf?date=05/03/2024&mapa=1 HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(10000));
        // Gives the server time to take the request in; a signal that came before it was read
        // would not test an answer under way.
        QTest::qWait(100);
        ::kill(pid_t(quadro->pid()), SIGTERM);
        QByteArray resposta;
        // Ends when the server closes the connection, or after 20 seconds without data.
        while (socket.waitForReadyRead(20000))
            resposta += socket.readAll();
        // What came with the server's closing of the connection is read too.
        resposta += socket.readAll();
        QVERIFY2(resposta.startsWith("HTTP/1.1 200"), resposta.left(200).constData());
        // The status line alone could have been sent before the signal; the PDF's own mark shows
        // that the body came too.
        QVERIFY(resposta.contains("%PDF-"));
        // 0 means an ordinary exit; dying from the signal would give -1.
        QCOMPARE(quadro->stop(), 0);
    }

    // Beyond loopback: TLS, and a user's name and password on every request.
    void acessoComTlsEUsuarios()
    {
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // A self-signed certificate can serve as its own authority, which lets the client trust
        // this one alone. The alternative name has to be localhost, the name the client connects
        // to, and -nodes leaves the key without a passphrase, so that the server can read it
        // unattended. The openssl program must be installed.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost")});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);

        // The password comes from standard input and only its hash reaches the file.
        const QString usuarios = m_dir.filePath(QStringLiteral("usuarios.txt"));
        QProcess adiciona;
        adiciona.start(QStringLiteral(R08_BINARY), {QStringLiteral("serve"), QStringLiteral("--users"), usuarios,
                                                    QStringLiteral("--add-user"), QStringLiteral("ana")});
        adiciona.write("senha-da-doca-7\n");
        // Ends the input, so the program does not go on waiting for more after the line.
        adiciona.closeWriteChannel();
        QVERIFY(adiciona.waitForFinished(60000));
        QVERIFY2(adiciona.exitCode() == 0, adiciona.readAllStandardError().constData());
        QFile arquivo(usuarios);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = arquivo.readAll();
        // Each entry is the name, a colon and the hash, whose first field names the algorithm.
        QVERIFY(conteudo.startsWith("ana:$argon2id$"));
        QVERIFY(!conteudo.contains("senha-da-doca-7"));
        // Of all permissions just the two read bits are looked at; the result has to be empty, so
        // neither the group nor others can read the hashes.
        QCOMPARE(arquivo.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // Listens on loopback all the same: the rules for access are tested without opening a port
        // to the network.
        std::unique_ptr<BoardProcess> quadro =
            inicia({QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--tls-cert"), cert,
                    QStringLiteral("--tls-key"), key, QStringLiteral("--users"), usuarios});
        QVERIFY(quadro->isListening());
        QFile certificado(cert);
        QVERIFY(certificado.open(QIODevice::ReadOnly));
        const QSslCertificate ca(&certificado, QSsl::Pem);
        const auto pede = [&](const QList<QByteArray> &cabecalhos) {
            return quadro->request("GET", "/api/linhas", cabecalhos, true, ca);
        };
        // Basic credentials are "name:password" in Base64, an encoding and not a cipher, which is
        // why they go over TLS.
        const auto basico = [](const QByteArray &credenciais) {
            return QList<QByteArray>{"Authorization: Basic " + credenciais.toBase64()};
        };

        struct Caso
        {
            const char *nome;
            QList<QByteArray> cabecalhos;
            int status;
        };
        // An unknown name gets the same 401 as a wrong password, so the status does not tell which
        // names exist. The right credentials come last, after the refusals, and must still be
        // accepted.
        const QList<Caso> casos{
            {"sem credenciais", {}, 401},
            {"senha errada", basico("ana:senha-errada"), 401},
            {"usuário desconhecido", basico("bruno:senha-da-doca-7"), 401},
            {"sem dois-pontos", basico("ana"), 401},
            {"outro esquema", {"Authorization: Bearer abc"}, 401},
            {"certo", basico("ana:senha-da-doca-7"), 200},
        };
        for (const Caso &c : casos) {
            const BoardProcess::Reply r = pede(c.cabecalhos);
            // Names the case in the message, since one loop runs them all and a bare comparison
            // would not say which one failed.
            QVERIFY2(r.status == c.status, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.nome)).arg(r.status)));
            // HTTP asks for this header with a 401, and a browser shows its login window because
            // of it.
            if (c.status == 401)
                QVERIFY(r.header("WWW-Authenticate").startsWith("Basic "));
        }
        // Plain HTTP on the TLS port gets no HTTP answer, and the board goes on serving.
        QCOMPARE(quadro->get("/api/linhas").status, 0);
        QCOMPARE(pede(basico("ana:senha-da-doca-7")).status, 200);
        QCOMPARE(quadro->stop(), 0);
        // Both passwords tried above begin with this text, so one search covers the right and the
        // wrong one. It is made after stop, when all that the server wrote to its error output can
        // be read.
        QVERIFY(!quadro->errorText().contains(QStringLiteral("senha-")));
    }

    // One row for each way of being incomplete: neither protection, TLS alone, users alone. The
    // certificate, key and user file are the ones acessoComTlsEUsuarios left in the folder, so the
    // refusal is about what is lacking and not about a file that cannot be read.
    void recusaARedeSemTlsEUsuarios_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sem TLS nem usuários") << QStringList{QStringLiteral("--address"), QStringLiteral("0.0.0.0")};
        QTest::newRow("TLS sem usuários") << QStringList{QStringLiteral("--address"), QStringLiteral("0.0.0.0"),
                                                         QStringLiteral("--tls-cert"), m_dir.filePath(QStringLiteral("cert.pem")),
                                                         QStringLiteral("--tls-key"), m_dir.filePath(QStringLiteral("key.pem"))};
        QTest::newRow("usuários sem TLS") << QStringList{QStringLiteral("--address"), QStringLiteral("::"),
                                                         QStringLiteral("--users"), m_dir.filePath(QStringLiteral("usuarios.txt"))};
    }
    void recusaARedeSemTlsEUsuarios()
    {
        QFETCH(QStringList, args);
        // The constructor returns as soon as the program ends, so a refusal does not cost the 30
        // seconds allowed for starting.
        std::unique_ptr<BoardProcess> quadro = inicia(args);
        QVERIFY(!quadro->isListening());
        // The code 1 together with the message below shows a deliberate refusal, not a crash or a
        // port that could not be opened.
        QCOMPARE(quadro->exitCode(), 1);
        QVERIFY2(quadro->errorText().contains(QStringLiteral("Fora do endereço local o quadro exige TLS")),
                 qPrintable(quadro->errorText()));
    }
};

// Provides a main with an event loop but no window system, so the tests run on a machine without a
// display. The .moc file is included because the class with Q_OBJECT is declared in this source
// and not in a header.
QTEST_GUILESS_MAIN(tst_R08Serve)
#include "tst_r08serve.moc"
