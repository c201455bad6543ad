/*
 * Reads the text once from left to right: blanks, sign, then digits, checked against the range as
 * they accumulate.
 */
#include "StrToInt.h"

#include "base/Error.h"

#include <limits>

namespace locale {

int StrToInt(const QString &text)
{
    const auto invalid = [&text] {
        return base::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Blanks alone, or a sign with nothing after it, end here.
    if (i == text.size())
        throw invalid();
    // A negative number may go one further than a positive one (-2147483648).
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            throw invalid();
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text.
        // "2147483648" exceeds 2147483647 at its last digit and throws; with a minus sign it
        // equals the limit and passes.
        if (magnitude > limit)
            throw invalid();
    }
    return int(negative ? -magnitude : magnitude);
}

} // namespace locale
