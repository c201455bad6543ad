#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The search statement of the lookup dialogs: the caller's SELECT wrapped as an
// inline view, followed by two comment lines that mark where the search condition
// and the ordering go. Every edit works line by line on the statement's lines.
namespace lookup {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The comparisons offered, in list order.
QStringList comparisons();

enum class LetterCase { Upper, Lower, AsTyped };

// Letter case changed for A to Z only: accented letters stay as typed.
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);

// Trims blanks and control characters at both ends.
QString trimmed(const QString &text);

// The parameter that carries the search word. The condition's text holds only its
// placeholder: the word travels as a bound value and never becomes statement text.
inline const QString kWordParameter = QStringLiteral("palavra_pesquisa");

// The character that makes the next %, _ or itself stand for itself in the LIKE
// comparisons' patterns.
inline const QChar kLikeEscape = QLatin1Char('!');

// A search condition, or the comparison part of one, and the value to bind to the
// word's placeholder.
struct Condition
{
    QString text;
    QString value;
};

// The comparison part of a search condition for a comparison name and a word: the
// comparison and the word's placeholder, ending with one blank. The value is the
// word trimmed of blanks and control characters; for the three LIKE comparisons it
// is the pattern, in which % and _ typed in the word keep their pattern meaning and
// every other character, a backslash included, stands for itself on every engine.
Condition comparison(const QString &comparisonName, const QString &word);

// A column name between double quotes, any double quote in it doubled.
QString quotedName(const QString &name);

// "WHERE <column expression> <comparison>" and the value for the word's placeholder.
// A column that is not text is read as text wherever the search treats it as one
// (letter case, LIKE), so the condition stays valid on every engine.
Condition searchCondition(const QString &column, bool columnIsText, LetterCase letterCase,
                          const QString &comparisonName, const QString &word);

// Index of the last line containing marker, -1 when none does.
int lastLineContaining(const QStringList &lines, const QString &marker);

// Replaces everything from the last WHERE marker up to the last ORDER BY marker
// with the WHERE marker and the condition line.
void placeSearchCondition(QStringList &lines, const QString &condition);

// Drops the last ORDER BY marker and every line after it, then appends the marker
// and the ordering line.
void placeOrdering(QStringList &lines, const QString &orderingLine);

// A value as the grid and the answers show it; null gives an empty text.
QString fieldText(const QVariant &value);

} // namespace lookup
