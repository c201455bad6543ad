#include "Dialect.h"

#include "DialectText_p.h"
#include "Dialects_p.h"
#include "UntypedText.h"

namespace data {

std::unique_ptr<Dialect> Dialect::create(Engine engine, const HostNames &names)
{
    if (engine == Engine::PostgreSQL)
        return createPostgresDialect(names);
    return createSqliteDialect(names);
}

QString Dialect::literal(const QVariant &v) const
{
    if (v.isNull() && !isUntypedText(v))
        return QStringLiteral("NULL");
    if (holdsInteger(v))
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return typedLiteral(v);
}

} // namespace data
