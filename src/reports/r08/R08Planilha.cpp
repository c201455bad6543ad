#include "R08Planilha.h"

#include "base/Error.h"
#include "locale/FormatSettings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <xlsxwriter.h>

namespace r08 {

namespace {

using Tipo = Coluna::Tipo;

const QString kArquivo = QStringLiteral("arquivo");

// The workbook library tells of its failures on stderr too, in words meant for a
// programmer; the user reads the reason in the error thrown instead. While it works its
// lines go nowhere (the command line and the window call it on their one thread).
class SemAvisosDaBiblioteca
{
public:
    SemAvisosDaBiblioteca() : m_nada(std::fopen("/dev/null", "w"))
    {
        if (m_nada)
            std::swap(stderr, m_nada);
    }
    ~SemAvisosDaBiblioteca()
    {
        if (m_nada) {
            std::swap(stderr, m_nada);
            std::fclose(m_nada);
        }
    }
    SemAvisosDaBiblioteca(const SemAvisosDaBiblioteca &) = delete;
    SemAvisosDaBiblioteca &operator=(const SemAvisosDaBiblioteca &) = delete;

private:
    FILE *m_nada;
};

// The width, in characters, a cell's value takes as the spreadsheet shows it.
int larguraDoValor(const QVariant &valor, Tipo tipo)
{
    if (valor.isNull())
        return 0;
    switch (tipo) {
    case Tipo::DataHora: return 16; // dd/mm/yyyy hh:mm
    case Tipo::Inteiro: return int(QString::number(valor.toLongLong()).size());
    case Tipo::Decimal: return int(QString::number(valor.toDouble(), 'f', 2).size());
    case Tipo::Texto: return int(valor.toString().size());
    }
    return 0;
}

// One workbook being written; every call's first error is kept and reported at the end.
class Pasta
{
public:
    explicit Pasta(const QString &caminho)
    {
        m_pasta = workbook_new(QFile::encodeName(caminho).constData());
        if (!m_pasta)
            return;
        m_cabecalho = workbook_add_format(m_pasta);
        format_set_bold(m_cabecalho);
        format_set_bg_color(m_cabecalho, 0xC0C0C0);
        format_set_bottom(m_cabecalho, LXW_BORDER_THIN);
        m_inteiro = workbook_add_format(m_pasta);
        format_set_num_format(m_inteiro, "0");
        m_decimal = workbook_add_format(m_pasta);
        format_set_num_format(m_decimal, "0.00");
        m_dataHora = workbook_add_format(m_pasta);
        format_set_num_format(m_dataHora, "dd/mm/yyyy hh:mm");
        m_total = workbook_add_format(m_pasta);
        format_set_bold(m_total);
        format_set_top(m_total, LXW_BORDER_THIN);
        m_totalNumero = workbook_add_format(m_pasta);
        format_set_bold(m_totalNumero);
        format_set_top(m_totalNumero, LXW_BORDER_THIN);
        format_set_num_format(m_totalNumero, "0");
    }
    ~Pasta()
    {
        if (m_pasta)
            workbook_close(m_pasta); // only after a failure: fecha() has taken it otherwise
    }
    Pasta(const Pasta &) = delete;
    Pasta &operator=(const Pasta &) = delete;

    void escreve(const Tabela &tabela)
    {
        if (!m_pasta) {
            m_erro = LXW_ERROR_MEMORY_MALLOC_FAILED;
            return;
        }
        lxw_worksheet *folha = workbook_add_worksheet(m_pasta, tabela.nome.toUtf8().constData());
        if (!folha) {
            m_erro = LXW_ERROR_PARAMETER_VALIDATION;
            return;
        }
        const int colunas = int(tabela.colunas.size());
        QVector<int> larguras(colunas, 0);
        for (int c = 0; c < colunas; ++c) {
            const Coluna &coluna = tabela.colunas.at(c);
            confere(worksheet_write_string(folha, 0, lxw_col_t(c), coluna.titulo.toUtf8().constData(), m_cabecalho));
            larguras[c] = int(coluna.titulo.size()) + 3; // room for the filter button
        }
        lxw_row_t linha = 1;
        for (const QVector<QVariant> &valores : tabela.linhas) {
            for (int c = 0; c < colunas; ++c) {
                const Tipo tipo = tabela.colunas.at(c).tipo;
                escreveCelula(folha, linha, lxw_col_t(c), valores.at(c), tipo);
                larguras[c] = qMax(larguras[c], larguraDoValor(valores.at(c), tipo));
            }
            ++linha;
        }
        if (tabela.temTotal())
            escreveTotal(folha, tabela, linha);
        for (int c = 0; c < colunas; ++c)
            confere(worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), qMin(larguras[c] + 1, 80), nullptr));
        worksheet_freeze_panes(folha, 1, 0);
        confere(worksheet_autofilter(folha, 0, 0, lxw_row_t(tabela.linhas.size()), lxw_col_t(colunas - 1)));
    }

    // Writes the file; the error text, or nothing when it was written.
    QString fecha()
    {
        if (!m_pasta)
            return QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        errno = 0;
        const lxw_error fechamento = workbook_close(m_pasta);
        // A file the library could not write: the system's reason, where it left one,
        // says more than the library's.
        const int motivoDoSistema = errno;
        m_pasta = nullptr;
        const lxw_error erro = m_erro != LXW_NO_ERROR ? m_erro : fechamento;
        if (erro == LXW_NO_ERROR)
            return QString();
        if (fechamento != LXW_NO_ERROR && motivoDoSistema != 0)
            return reporting::systemReason(motivoDoSistema);
        return QString::fromUtf8(lxw_strerror(erro));
    }

private:
    void confere(lxw_error erro)
    {
        if (m_erro == LXW_NO_ERROR)
            m_erro = erro;
    }

    void escreveCelula(lxw_worksheet *folha, lxw_row_t linha, lxw_col_t coluna, const QVariant &valor, Tipo tipo)
    {
        if (valor.isNull())
            return;
        switch (tipo) {
        case Tipo::Texto:
            confere(worksheet_write_string(folha, linha, coluna, valor.toString().toUtf8().constData(), nullptr));
            break;
        case Tipo::Inteiro:
            confere(worksheet_write_number(folha, linha, coluna, valor.toDouble(), m_inteiro));
            break;
        case Tipo::Decimal:
            confere(worksheet_write_number(folha, linha, coluna, valor.toDouble(), m_decimal));
            break;
        case Tipo::DataHora: {
            const QDateTime quando = valor.toDateTime();
            lxw_datetime data{quando.date().year(), quando.date().month(), quando.date().day(),
                              quando.time().hour(), quando.time().minute(),
                              quando.time().second() + quando.time().msec() / 1000.0};
            confere(worksheet_write_datetime(folha, linha, coluna, &data, m_dataHora));
            break;
        }
        }
    }

    // "Total" under the first column, and the sum of every totalled column as a
    // formula with its value already worked out.
    void escreveTotal(lxw_worksheet *folha, const Tabela &tabela, lxw_row_t linha)
    {
        confere(worksheet_write_string(folha, linha, 0, "Total", m_total));
        for (int c = 1; c < tabela.colunas.size(); ++c) {
            if (!tabela.colunas.at(c).somaNoTotal) {
                confere(worksheet_write_blank(folha, linha, lxw_col_t(c), m_total));
                continue;
            }
            char nome[16];
            lxw_col_to_name(nome, lxw_col_t(c), 0);
            const QString formula = linha > 1 ? QStringLiteral("=SUM(%1%2:%1%3)").arg(QLatin1String(nome)).arg(2).arg(linha)
                                              : QStringLiteral("=0");
            confere(worksheet_write_formula_num(folha, linha, lxw_col_t(c), formula.toLatin1().constData(),
                                                m_totalNumero, tabela.total(c)));
        }
    }

    lxw_workbook *m_pasta = nullptr;
    lxw_format *m_cabecalho = nullptr, *m_inteiro = nullptr, *m_decimal = nullptr, *m_dataHora = nullptr,
               *m_total = nullptr, *m_totalNumero = nullptr;
    lxw_error m_erro = LXW_NO_ERROR;
};

QString campoCsv(const QVariant &valor, Tipo tipo)
{
    if (valor.isNull())
        return QString();
    switch (tipo) {
    case Tipo::Inteiro:
        return QString::number(valor.toLongLong());
    case Tipo::Decimal: {
        QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        brasil.setNumberOptions(QLocale::OmitGroupSeparator);
        return brasil.toString(valor.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    case Tipo::DataHora:
        return valor.toDateTime().toString(locale::FormatSettings::shortDateFormat() + QStringLiteral(" HH:mm"));
    case Tipo::Texto:
        break;
    }
    QString texto = valor.toString();
    // A spreadsheet that opens the file takes a text beginning like a formula for
    // one and evaluates it; an apostrophe in front keeps it the text it is.
    if (!texto.isEmpty() && QStringView(u"=+-@").contains(texto.front()))
        texto.prepend(QLatin1Char('\''));
    if (texto.contains(QLatin1Char(';')) || texto.contains(QLatin1Char('"')) || texto.contains(QLatin1Char('\n'))
        || texto.contains(QLatin1Char('\r'))) {
        texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        texto = QLatin1Char('"') + texto + QLatin1Char('"');
    }
    return texto;
}

} // namespace

void gravaPlanilha(const QVector<Tabela> &tabelas, const QString &arquivo, reporting::FileBatch &arquivos)
{
    // The workbook library writes only to a file it names itself: the workbook is built
    // in a private temporary folder and read back, and reaches its target as every
    // other output does.
    const auto falha = [&arquivo](const QString &motivo) { return reporting::writeError(kArquivo, arquivo, motivo); };
    QTemporaryDir temporario;
    if (!temporario.isValid())
        throw falha(temporario.errorString());
    const QString construcao = temporario.filePath(QStringLiteral("planilha.xlsx"));
    QString motivo;
    {
        const SemAvisosDaBiblioteca semAvisos;
        Pasta pasta(construcao);
        for (const Tabela &tabela : tabelas)
            pasta.escreve(tabela);
        motivo = pasta.fecha();
    }
    if (!motivo.isEmpty())
        throw falha(motivo);
    QFile construida(construcao);
    if (!construida.open(QIODevice::ReadOnly))
        throw falha(construida.errorString());
    arquivos.add(arquivo, construida.readAll(), kArquivo);
}

void gravaCsv(const Tabela &tabela, const QString &arquivo, reporting::FileBatch &arquivos)
{
    QByteArray conteudo;
    const auto linha = [&conteudo](const QStringList &campos) {
        conteudo += campos.join(QLatin1Char(';')).toUtf8();
        conteudo += "\r\n";
    };
    QStringList titulos;
    for (const Coluna &coluna : tabela.colunas)
        titulos.append(campoCsv(coluna.titulo, Tipo::Texto));
    linha(titulos);
    for (const QVector<QVariant> &valores : tabela.linhas) {
        QStringList campos;
        for (int c = 0; c < tabela.colunas.size(); ++c)
            campos.append(campoCsv(valores.at(c), tabela.colunas.at(c).tipo));
        linha(campos);
    }
    arquivos.add(arquivo, conteudo, kArquivo);
}

} // namespace r08
