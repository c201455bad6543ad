#pragma once

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace cli {

// A malformed command line: the programs report it with their help and exit with 2.
struct UsageError
{
    QString message;
};

// The options of one program or command, read by QCommandLineParser with the rules all
// of the system's programs share:
//  - a value follows its option or is joined to it (--pdf=mapa.pdf); a value that begins
//    with "--" is taken only joined, so that a forgotten value never makes the next
//    option a file name (nor does a value that may be left out take one);
//  - no value is empty;
//  - arguments are UTF-8, as the system names its files: an argument whose bytes are
//    not is refused naming the option it belongs to, never read as another text;
//  - -h/--help, --version and, where the command has diagnostics, --verbose.
class CommandLine
{
public:
    // `command` as the user types it ("r08 report"): the help's usage line names it.
    CommandLine(const QString &command, const QString &description);

    void addOption(const QCommandLineOption &option);
    // An option whose value may be left out: it is the next argument when that is no
    // option (or joined, --print=NAME); without it value() is empty.
    void addOptionalValueOption(const QCommandLineOption &option);
    void addPositionalArgument(const QString &name, const QString &description, const QString &syntax);
    // --verbose: turns on the diagnostics (logging categories r08.*) on stderr.
    void addVerboseOption();

    // Reads the arguments, the program's name not among them. Throws UsageError.
    void parse(const QByteArrayList &arguments);

    // The help or the version when either was asked for (the command's whole answer,
    // for stdout), else nothing.
    std::optional<QString> answer() const;
    bool isSet(const QString &name) const { return m_parser->isSet(name); }
    // The last value given to the option; empty when it was not given.
    QString value(const QString &name) const { return m_parser->value(name); }
    QStringList values(const QString &name) const { return m_parser->values(name); }
    QStringList positionalArguments() const { return m_parser->positionalArguments(); }

    // The help as Qt generates it from the options, the command named as typed. Without
    // an application object Qt's headings have no translation to speak Portuguese with:
    // one is made for the time it takes.
    QString helpText() const;

private:
    void checkValues(const QByteArrayList &arguments, QStringList &decoded) const;
    bool takesValue(const QString &argument) const;

    std::unique_ptr<QCommandLineParser> m_parser; // a unique_ptr, as the parser cannot move
    QList<QCommandLineOption> m_options;
    QStringList m_optionalValues; // names, dashes included
    QString m_command;
};

// `value`, given to `option`, read by `convert` (StrToInt, StrToDate, …): a value it
// refuses is a usage error that names the option, in the converter's own words.
template<typename Convert>
auto convertValue(const QString &option, const QString &value, Convert &&convert) -> decltype(convert(value))
{
    try {
        return convert(value);
    } catch (const std::exception &e) {
        throw UsageError{option + QStringLiteral(": ") + QString::fromUtf8(e.what())};
    }
}

} // namespace cli
