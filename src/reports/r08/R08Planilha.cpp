#include "R08Planilha.h"

#include "data/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace r08 {

namespace {

using Tipo = Coluna::Tipo;

data::Error erroGravacao(const QString &arquivo, const QString &motivo)
{
    return data::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, motivo));
}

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
        const lxw_error fechamento = workbook_close(m_pasta);
        m_pasta = nullptr;
        const lxw_error erro = m_erro != LXW_NO_ERROR ? m_erro : fechamento;
        return erro == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(erro));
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
        return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case Tipo::Texto:
        break;
    }
    QString texto = valor.toString();
    if (texto.contains(QLatin1Char(';')) || texto.contains(QLatin1Char('"')) || texto.contains(QLatin1Char('\n'))
        || texto.contains(QLatin1Char('\r'))) {
        texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        texto = QLatin1Char('"') + texto + QLatin1Char('"');
    }
    return texto;
}

} // namespace

void gravaPlanilha(const QVector<Tabela> &tabelas, const QString &arquivo)
{
    // The workbook library writes a file by name: it is built in a temporary folder
    // beside the target, where it is created as any new file is, so that the rename
    // onto the target is atomic and the file has the usual permissions.
    const QFileInfo destino(arquivo);
    QTemporaryDir temporario(destino.absoluteDir().filePath(QLatin1Char('.') + destino.fileName()
                                                            + QStringLiteral(".XXXXXX")));
    if (!temporario.isValid())
        throw erroGravacao(arquivo, temporario.errorString());
    const QString construcao = temporario.filePath(destino.fileName());

    QString motivo;
    {
        Pasta pasta(construcao);
        for (const Tabela &tabela : tabelas)
            pasta.escreve(tabela);
        motivo = pasta.fecha();
    }
    if (!motivo.isEmpty())
        throw erroGravacao(arquivo, motivo);
    if (std::rename(QFile::encodeName(construcao).constData(), QFile::encodeName(arquivo).constData()) != 0)
        throw erroGravacao(arquivo, QString::fromLocal8Bit(std::strerror(errno)));
}

void gravaCsv(const Tabela &tabela, const QString &arquivo)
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

    QSaveFile arquivoCsv(arquivo);
    if (!arquivoCsv.open(QIODevice::WriteOnly) || arquivoCsv.write(conteudo) != conteudo.size()) {
        const QString motivo = arquivoCsv.errorString();
        arquivoCsv.cancelWriting();
        throw erroGravacao(arquivo, motivo);
    }
    if (!arquivoCsv.commit())
        throw erroGravacao(arquivo, arquivoCsv.errorString());
}

} // namespace r08
