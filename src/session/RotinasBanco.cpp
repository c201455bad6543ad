#include "RotinasBanco.h"

#include "TGlobal_Library.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QtEndian>
#include <algorithm>

namespace session {

namespace {

data::Connection &mainConnection()
{
    return *Global_Library().DBXConnection;
}

// Graphic values may start with the 8-byte header the host's component library writes
// before them: a 16-bit count of 1, a 16-bit type of 0x0100 and a 32-bit size of the
// rest, little-endian.
bool hasGraphicHeader(const QByteArray &value)
{
    if (value.size() <= 7)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(value.constData());
    return qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 0x0100
        && qFromLittleEndian<quint32>(p + 4) == quint32(value.size() - 8);
}

// The scratch rows are written by database functions rather than by INSERT and
// DELETE, so that a server that takes no writes (a hot standby) runs the report too:
// limpa_clausula_in(chave) and insere_clausula_in(chave, numero, data, caracter),
// the value in the argument of its column and the other two null.
enum Coluna { Numero, Data, Caracter, SemColuna };
// The arguments after the key, in the order of Coluna, with %1 for the value.
const char *const kColumnArguments[] = {"%1 , NULL , NULL )", "NULL , %1 , NULL )", "NULL , NULL , %1 )"};

QString columnArguments(Coluna column, const QString &value)
{
    return QLatin1String(kColumnArguments[column]).arg(value);
}

// The scratch-table column for a value of this type; SemColuna when the type is refused.
Coluna columnOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return Numero;
    case QMetaType::QDateTime:
        return Data;
    case QMetaType::QString:
        return Caracter;
    default:
        return SemColuna;
    }
}

// Rows per statement of InsereClausulaInLista: the lists the report writes fit in
// one, and the statement stays far below every engine's limit of bound values.
constexpr qsizetype kLinhasPorInstrucao = 200;

// The value as the data layer binds it: the narrow numbers widened, so that every
// engine receives a number (an unsigned char would otherwise travel as a character).
QVariant bindable(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UChar:
        return value.toInt();
    case QMetaType::Float:
        return double(value.toFloat());
    default:
        return value;
    }
}

} // namespace

QDateTime DataHoraServidor(data::Connection &connection)
{
    data::Query q(connection);
    q.add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    const data::DataSet ds = q.open();
    return ds.value(QStringLiteral("Data")).toDateTime();
}

QDateTime DataHoraServidor()
{
    return DataHoraServidor(mainConnection());
}

QImage LogotipoEmpresa(data::Connection &connection)
{
    try {
        data::Query q(connection);
        q.add(QStringLiteral("SELECT LOGOTIPO FROM VORAN_FIS.EMPRESA"));
        q.add(QStringLiteral(" WHERE CODIGO_EMPRESA = VORAN.PKG_VORAN.GET_EMPRESA"));
        const data::DataSet ds = q.open();
        if (ds.isEmpty() || ds.isNull(QStringLiteral("LOGOTIPO")))
            return QImage();
        QByteArray value = ds.value(QStringLiteral("LOGOTIPO")).toByteArray();
        if (hasGraphicHeader(value))
            value.remove(0, 8);
        return QImage::fromData(value, "BMP");
    } catch (...) {
        // A logo is an ornament: whatever went wrong, the report goes without it.
        return QImage();
    }
}

QImage LogotipoEmpresa()
{
    try {
        return LogotipoEmpresa(mainConnection());
    } catch (...) {
        return QImage();
    }
}

void LimpaClausulaIn(data::Connection &connection, int Chave)
{
    data::Query q(connection);
    q.add(QStringLiteral("SELECT VORAN.LIMPA_CLAUSULA_IN( :Chave )"));
    q.setParam(QStringLiteral("Chave"), Chave);
    q.execute();
}

void LimpaClausulaIn(int Chave)
{
    LimpaClausulaIn(mainConnection(), Chave);
}

void InsereClausulaIn(data::Connection &connection, int Chave, const QVariant &Dados)
{
    const Coluna column = columnOf(Dados);
    if (column == SemColuna)
        throw base::Error(QStringLiteral("Tipo de dado inválido!"));

    data::Query q(connection);
    q.add(QStringLiteral("SELECT VORAN.INSERE_CLAUSULA_IN ( :CHAVE , "));
    q.add(columnArguments(column, QStringLiteral(":DADOS")));
    q.setParam(QStringLiteral("CHAVE"), Chave);
    q.setParam(QStringLiteral("DADOS"), bindable(Dados));
    q.execute();
}

void InsereClausulaIn(int Chave, const QVariant &Dados)
{
    InsereClausulaIn(mainConnection(), Chave, Dados);
}

void InsereClausulaInLista(data::Connection &connection, int Chave, const QVariantList &Dados)
{
    QVariantList porColuna[SemColuna];
    for (const QVariant &valor : Dados) {
        const Coluna column = columnOf(valor);
        if (column == SemColuna)
            throw base::Error(QStringLiteral("Tipo de dado inválido!"));
        porColuna[column].append(bindable(valor));
    }
    for (int column = Numero; column < SemColuna; ++column) {
        const QVariantList &valores = porColuna[column];
        for (qsizetype inicio = 0; inicio < valores.size(); inicio += kLinhasPorInstrucao) {
            const qsizetype n = std::min(kLinhasPorInstrucao, valores.size() - inicio);
            data::Query q(connection);
            q.add(QStringLiteral("SELECT VORAN.INSERE_CLAUSULA_IN ( :CHAVE , "));
            q.add(columnArguments(Coluna(column), QStringLiteral("column1")));
            QString linhas = QStringLiteral("FROM ( VALUES ");
            linhas.reserve(n * 12);
            for (qsizetype i = 0; i < n; ++i) {
                const QString nome = QStringLiteral("D%1").arg(i);
                linhas += (i == 0 ? QStringLiteral("( :") : QStringLiteral(", ( :")) + nome + QStringLiteral(" )");
                q.setParam(nome, valores[inicio + i]);
            }
            q.add(linhas + QStringLiteral(" ) AS valores"));
            q.setParam(QStringLiteral("CHAVE"), Chave);
            q.execute();
        }
    }
}

void SubstituiSQL(data::Query &Query, const QString &marcador, const QString &substituto)
{
    for (QString &line : Query.sql())
        line = SubstituiTexto(line, marcador, substituto);
}

QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    // QString::replace would put novo between every two characters for an empty antigo.
    if (antigo.isEmpty())
        return texto;
    return QString(texto).replace(antigo, novo, Qt::CaseSensitive);
}

} // namespace session
