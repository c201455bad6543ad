#include "SqliteFunctions.h"

#include "HostDatabase.h"
#include "SqliteSession_p.h"
#include "base/Error.h"
#include "data/Connection.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace session {

namespace {

// The statements the functions run, one per function; their addresses key the
// session's statement cache. Meaning: schema/README.md.

const char kClockOffsetSql[] = "SELECT deslocamento_segundos FROM relogio_servidor";

const char kRoleSql[] = "SELECT sal, senha_sha256 FROM papel_banco WHERE nome = ?1";

const char kPermissionSql[] =
    "SELECT CASE"
    " WHEN NOT EXISTS (SELECT 1 FROM empresa WHERE codigo_empresa = ?1) THEN 0"
    " WHEN NOT EXISTS (SELECT 1 FROM usuario_empresa WHERE usuario = ?2) THEN 1"
    " WHEN EXISTS (SELECT 1 FROM usuario_empresa WHERE usuario = ?2 AND codigo_empresa = ?1) THEN 1"
    " ELSE 0 END";

const char kTracedSql[] =
    "SELECT count(*) FROM registro_abate r"
    " JOIN lote_abate l ON l.id_lote_abate = r.id_lote_abate"
    " JOIN ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
    " JOIN dia d ON d.id_dia = r.id_dia"
    " WHERE o.id_linha_producao = ?1 AND r.data_abate = substr(?2, 1, 10) AND d.desclassificado = 0";

// A half's pH and whether it conforms. Side B falls back to side A's reading; the
// whole carcass ('AB') takes the higher of the two. The half's pH and conformity
// are read once (the LIMIT keeps SQLite from folding them into a loop over the
// destinations).
#define R08_HALF_SQL                                                                                \
    "SELECT CASE ?2 WHEN 'B' THEN coalesce(r.ph_b, r.ph)"                                           \
    "               WHEN 'AB' THEN CASE WHEN r.ph_b > r.ph THEN r.ph_b ELSE r.ph END"               \
    "               ELSE r.ph END ph,"                                                              \
    "       NOT EXISTS (SELECT 1 FROM historico_anomalia h"                                         \
    "                    LEFT JOIN v_descricao_ponto_controle v ON v.ponto_controle = h.ponto_controle" \
    "                   WHERE h.id_registro_abate = r.id_registro_abate AND h.banda = ?2"           \
    "                     AND h.resultado_classificacao IN ('NR', 'NE')"                            \
    "                     AND coalesce(v.ordem, 0) < 7) conforme"                                   \
    "  FROM registro_abate r WHERE r.id_registro_abate = ?1 LIMIT 1"
#define R08_DESTINATIONS_SQL "destino_abate d WHERE d.tipo_destino = 'P' AND d.ativo = 1"

const char kConformingDestinationsSql[] =
    "SELECT d.sigla FROM (" R08_HALF_SQL ") m, " R08_DESTINATIONS_SQL
    "   AND (d.limite_ph IS NULL OR (d.limite_ph >= m.ph AND m.conforme))"
    " ORDER BY d.prioridade, d.sigla";
// The same in two steps: the destinations, kept in the session, and one half.
const char kHalfSql[] = R08_HALF_SQL;
const char kDestinationsSql[] = "SELECT d.sigla, d.limite_ph FROM " R08_DESTINATIONS_SQL " ORDER BY d.prioridade, d.sigla";

#undef R08_HALF_SQL
#undef R08_DESTINATIONS_SQL

#define R08_ANOMALIES_SQL(pointCondition)                                                           \
    "SELECT DISTINCT h.codigo_anomalia FROM historico_anomalia h"                                   \
    " LEFT JOIN v_descricao_ponto_controle v ON v.ponto_controle = h.ponto_controle"               \
    " WHERE h.id_registro_abate = ?1 AND h.banda = ?5 AND h.codigo_anomalia IS NOT NULL"           \
    "   AND (?3 = 0 OR h.resultado_classificacao IN ('NR', 'NE'))"                                  \
    "   AND " pointCondition " ORDER BY h.codigo_anomalia"
#define R08_POINT_ORDER "(SELECT coalesce(max(p.ordem), 0) FROM v_descricao_ponto_controle p WHERE p.ponto_controle = ?2)"

const char kAnomaliesAtPointSql[] = R08_ANOMALIES_SQL(
    "(h.ponto_controle = ?2 OR (?4 = 1 AND coalesce(v.ordem, 0) < " R08_POINT_ORDER "))");
const char kAnomaliesAfterPointSql[] = R08_ANOMALIES_SQL(
    "(coalesce(v.ordem, 0) > " R08_POINT_ORDER " OR (?4 = 1 AND h.ponto_controle = ?2))");

#undef R08_ANOMALIES_SQL
#undef R08_POINT_ORDER

// The same in steps: every coded anomaly of the half's band with its point, result
// and point order, filtered and sorted by the function; the order of the point
// asked for is kept in the session.
const char kHalfAnomaliesSql[] =
    "SELECT h.codigo_anomalia, h.ponto_controle, h.resultado_classificacao, coalesce(v.ordem, 0)"
    "  FROM historico_anomalia h"
    "  LEFT JOIN v_descricao_ponto_controle v ON v.ponto_controle = h.ponto_controle"
    " WHERE h.id_registro_abate = ?1 AND h.banda = ?2 AND h.codigo_anomalia IS NOT NULL";
const char kPointOrderSql[] = "SELECT coalesce(max(p.ordem), 0) FROM v_descricao_ponto_controle p WHERE p.ponto_controle = ?1";

const char kLotOwnerSql[] =
    "SELECT p.nome FROM lote_abate l"
    " JOIN ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
    " JOIN pecuarista p ON p.id_pecuarista = o.id_pecuarista"
    " WHERE l.id_lote_abate = ?1";

const char kLotFarmSql[] =
    "SELECT pr.nome FROM lote_abate l"
    " JOIN ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
    " JOIN propriedade_rural pr ON pr.id_propriedade_rural = o.id_propriedade_rural"
    " WHERE l.id_lote_abate = ?1";

// Private to the connection: a TEMP table lives in the connection's own temporary
// database, is invisible to every other connection and disappears when it closes,
// and an unqualified name finds the TEMP table before any table of the file.
const char kCreateScratchTable[] =
    "CREATE TEMP TABLE IF NOT EXISTS clausula_in ("
    " chave INTEGER NOT NULL, numero NUMERIC, data DATE, caracter VARCHAR(4000))";

// The scratch rows are written by functions, as on the server (where they live in
// the session's settings and a read-only server takes them too); here the functions
// write the connection's TEMP table.
const char kScratchClearSql[] = "DELETE FROM temp.clausula_in WHERE chave = ?1";
const char kScratchInsertSql[] =
    "INSERT INTO temp.clausula_in (chave, numero, data, caracter) VALUES (?1, ?2, ?3, ?4)";

SqliteSession *sessionOf(sqlite3_context *ctx)
{
    return static_cast<SqliteSession *>(sqlite3_user_data(ctx));
}

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QByteArray &utf8)
{
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs a function's body; a failure becomes the function's error, so that no
// exception travels through SQLite.
template<typename Body>
void guarded(sqlite3_context *ctx, Body body)
{
    try {
        body(sessionOf(ctx));
    } catch (const SqliteFailure &f) {
        sqlite3_result_error(ctx, f.message.toUtf8().constData(), -1);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Steps a cached statement and resets it when done, so that no read stays open
// between calls (an open read would hold back a COMMIT).
class Run
{
public:
    Run(sqlite3_stmt *stmt, int argc, sqlite3_value **argv) : m_stmt(stmt)
    {
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(m_stmt, i + 1, argv[i]);
    }
    ~Run() { sqlite3_reset(m_stmt); }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqliteFailure{QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))};
    }
    sqlite3_stmt *stmt() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt;
};

// Texts joined with commas, null when none was added (a null array), an empty
// text when only empty texts were.
class Joined
{
public:
    void add(const char *text, int size)
    {
        if (m_any)
            m_text += ',';
        m_text.append(text, size);
        m_any = true;
    }
    QByteArray text() const
    {
        if (!m_any)
            return QByteArray();
        return m_text.isNull() ? QByteArray("") : m_text;
    }

private:
    QByteArray m_text;
    bool m_any = false;
};

// The first column of every row but nulls, joined.
QByteArray joinedRows(Run &run)
{
    Joined joined;
    while (run.next()) {
        if (sqlite3_column_type(run.stmt(), 0) == SQLITE_NULL)
            continue;
        joined.add(reinterpret_cast<const char *>(sqlite3_column_text(run.stmt(), 0)),
                   sqlite3_column_bytes(run.stmt(), 0));
    }
    return joined.text();
}

void resultJoined(sqlite3_context *ctx, const QByteArray &joined)
{
    if (joined.isNull())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, joined);
}

// The first column of the first row; null when there is no row.
void resultFirst(sqlite3_context *ctx, Run &run)
{
    if (run.next())
        sqlite3_result_value(ctx, sqlite3_column_value(run.stmt(), 0));
    else
        sqlite3_result_null(ctx);
}

// What identifies a call of a function's statement: the statement and the
// arguments with their types.
QByteArray callKey(const char *sql, int argc, sqlite3_value **argv)
{
    // Sized first and written once: a key is made for every call of the functions.
    qsizetype size = sizeof sql;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 1 + 8;
            break;
        case SQLITE_NULL:
            size += 1;
            break;
        default:
            sqlite3_value_blob(argv[i]); // the value before its size
            size += 1 + qsizetype(sizeof(int)) + sqlite3_value_bytes(argv[i]);
            break;
        }
    }
    QByteArray key(size, Qt::Uninitialized);
    char *out = key.data();
    const auto put = [&out](const void *data, size_t n) {
        memcpy(out, data, n);
        out += n;
    };
    put(&sql, sizeof sql);
    for (int i = 0; i < argc; ++i) {
        const char type = char(sqlite3_value_type(argv[i]));
        put(&type, 1);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            put(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[i]);
            put(&v, sizeof v);
            break;
        }
        case SQLITE_NULL:
            break;
        default: {
            const void *bytes = sqlite3_value_blob(argv[i]);
            const int n = sqlite3_value_bytes(argv[i]);
            put(&n, sizeof n);
            if (n > 0)
                put(bytes, size_t(n));
            break;
        }
        }
    }
    return key;
}

bool isNumber(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// "value = n" of a bound value against a number, as SQLite compares them: true
// only for a number equal to n (a text is never equal to a number; a null is not
// true either).
bool equalsNumber(sqlite3_value *v, double n)
{
    return isNumber(sqlite3_value_type(v)) && sqlite3_value_double(v) == n;
}

// The quick readings below give the same result as the function's statement, in
// fewer steps; each gives false for values of types it does not follow (a text
// where numbers are stored), and the caller runs the statement instead.
using QuickReading = bool (*)(SqliteSession *, sqlite3_value **, QByteArray &);

bool quickConformingDestinations(SqliteSession *s, sqlite3_value **argv, QByteArray &result)
{
    const std::vector<SqliteSession::Destination> *destinations = s->rememberedDestinations();
    if (!destinations) {
        std::vector<SqliteSession::Destination> read;
        Run run(s->statement(kDestinationsSql), 0, nullptr);
        while (run.next()) {
            sqlite3_stmt *st = run.stmt();
            SqliteSession::Destination d{QByteArray(), sqlite3_column_type(st, 1), sqlite3_column_double(st, 1)};
            if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                d.sigla = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
            read.push_back(std::move(d));
        }
        s->rememberDestinations(std::move(read));
        destinations = s->rememberedDestinations();
    }
    Run run(s->statement(kHalfSql), 2, argv);
    if (!run.next()) {
        result = QByteArray(); // an unknown register
        return true;
    }
    const int phType = sqlite3_column_type(run.stmt(), 0);
    const double ph = sqlite3_column_double(run.stmt(), 0);
    const bool conforming = sqlite3_column_int(run.stmt(), 1) != 0;
    if (phType != SQLITE_NULL && !isNumber(phType))
        return false;
    Joined joined;
    for (const SqliteSession::Destination &d : *destinations) {
        if (d.limitType != SQLITE_NULL && !isNumber(d.limitType))
            return false;
        const bool fits = d.limitType == SQLITE_NULL || (phType != SQLITE_NULL && d.limit >= ph && conforming);
        if (fits && !d.sigla.isNull())
            joined.add(d.sigla.constData(), int(d.sigla.size()));
    }
    result = joined.text();
    return true;
}

// Arguments: register, point, only NR and NE (1), with the point (after) or the
// points before it (at), band.
template<bool AfterPoint>
bool quickAnomalies(SqliteSession *s, sqlite3_value **argv, QByteArray &result)
{
    if (sqlite3_value_type(argv[1]) != SQLITE_TEXT)
        return false;
    const QByteArray point(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    const SqliteSession::PointOrder *pointOrder = s->rememberedPointOrder(point);
    if (!pointOrder) {
        Run run(s->statement(kPointOrderSql), 1, &argv[1]);
        run.next(); // an aggregate: always one row
        s->rememberPointOrder(point, {sqlite3_column_type(run.stmt(), 0), sqlite3_column_double(run.stmt(), 0)});
        pointOrder = s->rememberedPointOrder(point);
    }
    if (!isNumber(pointOrder->type))
        return false;
    const bool anyResult = equalsNumber(argv[2], 0);
    const bool withPoint = equalsNumber(argv[3], 1);

    Run run(s->statement(kHalfAnomaliesSql), 0, nullptr);
    sqlite3_bind_value(run.stmt(), 1, argv[0]);
    sqlite3_bind_value(run.stmt(), 2, argv[4]);
    std::vector<sqlite3_int64> codes;
    while (run.next()) {
        sqlite3_stmt *st = run.stmt();
        if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || !isNumber(sqlite3_column_type(st, 3)))
            return false;
        const auto text = [st](int col) {
            return sqlite3_column_type(st, col) == SQLITE_TEXT
                       ? QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                        sqlite3_column_bytes(st, col))
                       : QByteArrayView();
        };
        const QByteArrayView outcome = text(2);
        if (!anyResult && outcome != "NR" && outcome != "NE")
            continue;
        const bool atPoint = sqlite3_column_type(st, 1) == SQLITE_TEXT && text(1) == QByteArrayView(point);
        const double order = sqlite3_column_double(st, 3);
        const bool kept = AfterPoint ? (order > pointOrder->order || (withPoint && atPoint))
                                     : (atPoint || (withPoint && order < pointOrder->order));
        if (kept)
            codes.push_back(sqlite3_column_int64(st, 0));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    Joined joined;
    for (const sqlite3_int64 code : codes) {
        const QByteArray text = QByteArray::number(code);
        joined.add(text.constData(), int(text.size()));
    }
    result = joined.text();
    return true;
}

// The carcass list and the summary ask for the same halves' texts: each call is
// worked out once while the database stays as it was.
template<const char *Sql, QuickReading Quick>
void queryJoined(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        const QByteArray call = callKey(Sql, argc, argv);
        if (const QByteArray *known = s->rememberedResult(call)) {
            resultJoined(ctx, *known);
            return;
        }
        QByteArray joined;
        if (!s->quickReadings() || !Quick(s, argv, joined)) {
            Run run(s->statement(Sql), argc, argv);
            joined = joinedRows(run);
        }
        resultJoined(ctx, joined);
        s->rememberResult(call, joined);
    });
}

template<const char *Sql>
void queryFirst(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        Run run(s->statement(Sql), argc, argv);
        resultFirst(ctx, run);
    });
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&](SqliteSession *s) {
        if (!s->clockCached()) {
            sqlite3_int64 offset = 0;
            Run run(s->statement(kClockOffsetSql), 0, nullptr);
            if (run.next())
                offset = sqlite3_column_int64(run.stmt(), 0);
            s->cacheClock(QDateTime::currentDateTime().addSecs(offset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
        }
        resultText(ctx, s->cachedClock());
    });
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, sessionOf(ctx)->userUtf8());
}

// As PostgreSQL's lpad: counts characters, cuts a longer text to n, gives an
// empty text for n <= 0, and pads with blanks when no fill is given.
void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QString text = textOf(argv[0]);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    const QString fill = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
    QString out;
    if (n <= 0)
        out = QString();
    else if (text.size() >= n || fill.isEmpty())
        out = text.left(n);
    else {
        const qsizetype missing = n - text.size();
        out = fill.repeated(missing / fill.size() + 1).left(missing) + text;
    }
    resultText(ctx, out.toUtf8());
}

// What the role VORAN_USER may do once enabled, as the server's grants give it: read
// everything, write only the connection's own scratch rows (INSERT and DELETE on the
// TEMP clausula_in, which the scratch functions do), and change no table, view,
// setting of the file or attached file.
int roleAuthorizer(void *, int action, const char *name, const char *value, const char *database, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_PRAGMA: // read, not set
        return value ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return database && qstrcmp(database, "temp") == 0 && name && sqlite3_stricmp(name, "clausula_in") == 0
                   ? SQLITE_OK
                   : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

void fnSetRole(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        const QString role = textOf(argv[0]).toUpper();
        Run run(s->statement(kRoleSql), 0, nullptr);
        const QByteArray roleUtf8 = role.toUtf8();
        sqlite3_bind_text(run.stmt(), 1, roleUtf8.constData(), int(roleUtf8.size()), SQLITE_TRANSIENT);
        if (!run.next())
            throw SqliteFailure{QStringLiteral("Papel de banco de dados inexistente: %1").arg(role)};
        const QString salt = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(run.stmt(), 0)));
        const QString hash = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(run.stmt(), 1)));
        if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL || rolePasswordHash(salt, textOf(argv[1])) != hash)
            throw SqliteFailure{QStringLiteral("Senha ausente ou inválida para o papel %1").arg(role)};
        sqlite3_set_authorizer(s->db(), roleAuthorizer, nullptr);
        sqlite3_result_null(ctx);
    });
}

// limpa_clausula_in(chave) and insere_clausula_in(chave, numero, data, caracter).
template <const char *Sql>
void writeScratch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        Run run(s->statement(Sql), argc, argv);
        run.next();
        sqlite3_result_null(ctx);
    });
}

void fnSetNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Dates are stored as ISO text, and the module writes its dates as bound values
    // or as the dialect's typed literals: the session has no national format to set.
    sqlite3_result_null(ctx);
}

void fnSetCompany(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        switch (sqlite3_value_numeric_type(argv[0])) {
        case SQLITE_NULL:
            s->setCompany(std::monostate());
            break;
        case SQLITE_INTEGER:
            s->setCompany(sqlite3_value_int64(argv[0]));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(argv[0]);
            if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
                s->setCompany(sqlite3_int64(d));
            else
                s->setCompany(d);
            break;
        }
        default:
            throw SqliteFailure{QStringLiteral("Código de empresa inválido: %1").arg(textOf(argv[0]))};
        }
        sqlite3_result_null(ctx);
    });
}

void fnGetCompany(sqlite3_context *ctx, int, sqlite3_value **)
{
    const SqliteSession::Company c = sessionOf(ctx)->company();
    if (const auto *i = std::get_if<sqlite3_int64>(&c))
        sqlite3_result_int64(ctx, *i);
    else if (const auto *d = std::get_if<double>(&c))
        sqlite3_result_double(ctx, *d);
    else
        sqlite3_result_null(ctx);
}

void fnCompanyPermission(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&](SqliteSession *s) {
        Run run(s->statement(kPermissionSql), 1, argv);
        const QByteArray user = s->user().toUtf8();
        sqlite3_bind_text(run.stmt(), 2, user.constData(), int(user.size()), SQLITE_TRANSIENT);
        resultFirst(ctx, run);
    });
}

void destroySession(void *p)
{
    delete static_cast<SqliteSession *>(p);
}

int traceStatement(unsigned, void *context, void *stmt, void *)
{
    auto *session = static_cast<SqliteSession *>(context);
    auto *statement = static_cast<sqlite3_stmt *>(stmt);
    if (!session->ownsStatement(statement)) {
        session->statementStarted();
        if (!sqlite3_stmt_readonly(statement) || !sqlite3_get_autocommit(sqlite3_db_handle(statement)))
            session->forgetResults();
    }
    return 0;
}

QString sessionUser(const QString &connectionUser)
{
    if (!connectionUser.trimmed().isEmpty())
        return connectionUser.trimmed().toUpper();
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).toUpper();
    return qEnvironmentVariable("USER").toUpper();
}

struct FunctionDef
{
    const char *name;
    int args;
    bool deterministic; // same arguments, same result within one statement
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

// Package functions carry their package in the name (pkg__function), the way the
// dialect writes their calls. The report's functions read only the database, which
// cannot change while one statement runs: marked deterministic, a call with
// constant arguments (a total per line and date) is computed once per statement.
const FunctionDef kFunctions[] = {
    {"set_role", 2, false, fnSetRole},
    {"set_nls_parameters", 0, false, fnSetNlsParameters},
    {"limpa_clausula_in", 1, false, writeScratch<kScratchClearSql>},
    {"insere_clausula_in", 4, false, writeScratch<kScratchInsertSql>},
    {"pkg_voran__set_empresa", 1, false, fnSetCompany},
    {"pkg_voran__get_empresa", 0, false, fnGetCompany},
    {"permissao_empresa", 1, false, fnCompanyPermission},
    {"sysdate", 0, false, fnSysdate},
    {"user", 0, false, fnUser},
    {"lpad", 2, true, fnLpad},
    {"lpad", 3, true, fnLpad},
    {"pkg_ordem_compra_gado__total_abatido_rastreado", 2, true, queryFirst<kTracedSql>},
    {"pkg_destino_abate__concatena_destino_camara", 2, true,
     queryJoined<kConformingDestinationsSql, quickConformingDestinations>},
    {"pkg_historico_anomalia__concatena_anomalias_ponto_ctrl", 5, true,
     queryJoined<kAnomaliesAtPointSql, quickAnomalies<false>>},
    {"pkg_historico_anomalia__concat_anomalias_maior_q_ponto", 5, true,
     queryJoined<kAnomaliesAfterPointSql, quickAnomalies<true>>},
    {"pkg_lote_abate__nome_pecuarista_lote", 1, true, queryFirst<kLotOwnerSql>},
    {"pkg_lote_abate__propriedade_rural_lote", 1, true, queryFirst<kLotFarmSql>},
};

sqlite3 *sqliteHandle(const data::Connection &connection)
{
    return static_cast<sqlite3 *>(connection.nativeHandle());
}

void install(data::Connection &connection, bool quickReadings)
{
    if (connection.engine() != data::Engine::SQLite)
        return;
    sqlite3 *db = sqliteHandle(connection);
    if (!db)
        throw base::Error(QStringLiteral("Conexão SQLite não aberta: não há onde registrar as funções do banco."));

    auto *session = new SqliteSession(db, sessionUser(connection.userName()));
    session->setQuickReadings(quickReadings);
    bool owner = true; // the first registration owns the session (see SqliteSession)
    for (const FunctionDef &f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, session, f.fn, nullptr, nullptr,
                                       owner ? destroySession : nullptr)
            != SQLITE_OK) {
            throw base::Error(QStringLiteral("Não foi possível registrar a função %1: %2")
                                  .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(db))));
        }
        owner = false;
    }

    connection.executeRaw(QString::fromLatin1(kCreateScratchTable));

    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, session);
    QObject::connect(&connection, &data::Connection::aboutToClose, session->context(),
                     [session] { session->finalizeStatements(); });
}

} // namespace

void installSqliteFunctions(data::Connection &connection)
{
    install(connection, true);
}

void installSqliteReferenceFunctions(data::Connection &connection)
{
    install(connection, false);
}

} // namespace session
