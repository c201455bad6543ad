/*
 * Turns raw argument bytes into options and values that QCommandLineParser can be trusted to have
 * read as the user meant. Options are registered first, through the add methods, which keep a
 * second list beside the parser's own. parse() then runs checkValues, which decodes and checks
 * every argument against that list, and passes the decoded list to the parser. A refusal at either
 * stage is thrown as UsageError. After a successful parse, answer() says whether the help or the
 * version is the whole output; otherwise the caller reads the values.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>
#include <memory>

namespace cli {

namespace {

const QString kDashes = QStringLiteral("--");

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The name of an option as written, dashes included, without a joined value.
QString optionPart(const QString &argument)
{
    // Cuts at the first equals sign, so a value may hold others: "--pdf=a=b.pdf" gives "--pdf".
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    return equals < 0 ? argument : argument.left(equals);
}

} // namespace

CommandLine::CommandLine(const QString &command, const QString &description)
    : m_parser(std::make_unique<QCommandLineParser>()), m_command(command)
{
    m_parser->setApplicationDescription(description);
    // Help and version are ordinary options here, not Qt's built-in ones, so that their texts are
    // in Portuguese and parse() returns to the caller, who asks answer() about them.
    addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra esta ajuda.")));
    addOption(QCommandLineOption(QStringLiteral("version"), QStringLiteral("Mostra a versão do programa.")));
}

// Every option has to come through here. The parser offers no way to list its options back, and
// takesValue can only recognise those kept in m_options.
void CommandLine::addOption(const QCommandLineOption &option)
{
    m_options.append(option);
    m_parser->addOption(option);
}

void CommandLine::addOptionalValueOption(const QCommandLineOption &option)
{
    // Stored with dashes because checkValues compares the name as it was typed: "p" becomes "-p"
    // and "print" becomes "--print".
    for (const QString &name : option.names())
        m_optionalValues << (name.size() == 1 ? QStringLiteral("-") : kDashes) + name;
    addOption(option);
}

void CommandLine::addPositionalArgument(const QString &name, const QString &description, const QString &syntax)
{
    m_parser->addPositionalArgument(name, description, syntax);
}

void CommandLine::addVerboseOption()
{
    addOption(QCommandLineOption(QStringLiteral("verbose"),
                                 QStringLiteral("Mostra o diagnóstico em stderr: as instruções SQL com tempo e "
                                                "linhas, o gravador de PDF escolhido, a sessão.")));
}

// Expects the option with its dashes but without a joined value, as optionPart leaves it. An
// unknown option counts as taking no value, so checkValues lets it through and parse() reports it
// by name.
bool CommandLine::takesValue(const QString &argument) const
{
    const QString name = argument.startsWith(kDashes) ? argument.mid(2) : argument.mid(1);
    for (const QCommandLineOption &option : m_options) {
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    }
    return false;
}

// What QCommandLineParser would take as it comes, checked first: it reads the argument
// after an option as its value whatever it is, and reads bytes that are not UTF-8 as
// other characters.
void CommandLine::checkValues(const QByteArrayList &arguments, QStringList &decoded) const
{
    // Decodes and encodes again to find bytes that were not UTF-8. A lone byte E9 decodes to
    // U+FFFD, which encodes as EF BF BD, so the comparison fails.
    const auto utf8 = [&arguments](qsizetype i, QString &text) {
        text = QString::fromUtf8(arguments.at(i));
        return text.toUtf8() == arguments.at(i);
    };
    const auto notUtf8 = [](const QString &argument) {
        return UsageError{QStringLiteral("O argumento %1 não é texto UTF-8 válido.").arg(quoted(argument))};
    };
    bool positionalOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument;
        const bool valid = utf8(i, argument);
        decoded << argument;
        // A lone "-" is positional, and so is everything after a bare "--".
        const bool option = !positionalOnly && argument != kDashes && argument.size() > 1
                            && argument.startsWith(QLatin1Char('-'));
        if (!option) {
            if (!valid)
                throw notUtf8(argument);
            positionalOnly = positionalOnly || argument == kDashes;
            continue;
        }
        const QString name = optionPart(argument);
        // No value is involved, so an invalid byte can only be blamed on the argument as a whole.
        if (!takesValue(name)) {
            if (!valid)
                throw notUtf8(argument);
            continue;
        }
        QString value;
        bool valueValid = valid;
        if (name.size() < argument.size()) {
            value = argument.mid(name.size() + 1);
        } else if (m_optionalValues.contains(name)
                   && (i + 1 == arguments.size() || arguments.at(i + 1).startsWith('-'))) {
            // The empty joined form stops the parser from taking the next argument as the value.
            // "--print --verbose" reaches it as "--print=" and "--verbose". This branch also skips
            // the check for empty values below.
            decoded.last() = name + QLatin1Char('=');
            continue;
        } else {
            if (i + 1 == arguments.size())
                throw UsageError{QStringLiteral("A opção %1 precisa de um valor.").arg(name)};
            // Advancing i consumes the value, so the loop does not look at it again as an option.
            // A single dash is accepted here: "--company -5" gives the value "-5".
            valueValid = utf8(++i, value);
            decoded << value;
            if (value.startsWith(kDashes))
                throw UsageError{QStringLiteral("O valor de %1 não pode começar com \"--\": %2 (para usá-lo como "
                                                "valor, escreva %1=%3).")
                                     .arg(name, quoted(value), value)};
        }
        if (!valueValid)
            throw UsageError{QStringLiteral("O valor de %1 não é texto UTF-8 válido: %2.").arg(name, quoted(value))};
        if (value.isEmpty())
            throw UsageError{QStringLiteral("O valor de %1 está vazio.").arg(name)};
    }
}

void CommandLine::parse(const QByteArrayList &arguments)
{
    // QCommandLineParser skips the first entry as the program's name, so the command stands in
    // that place.
    QStringList decoded{m_command};
    checkValues(arguments, decoded);
    if (m_parser->parse(decoded)) {
        // optionNames() holds only what was given. isSet() would log a warning in commands that
        // never called addVerboseOption.
        if (m_parser->optionNames().contains(QStringLiteral("verbose")))
            QLoggingCategory::setFilterRules(QStringLiteral("r08.*=true"));
        return;
    }
    const QStringList unknown = m_parser->unknownOptionNames();
    // With no unknown name the parser failed for another reason, such as a flag given a value, and
    // its own text is used.
    if (unknown.isEmpty())
        throw UsageError{m_parser->errorText()};
    const QString &first = unknown.first();
    const QString dashes = first.size() == 1 ? QStringLiteral("-") : kDashes;
    throw UsageError{QStringLiteral("Opção desconhecida: %1").arg(dashes + first)};
}

QString CommandLine::helpText() const
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QTranslator> translator;
    // argv must outlive the application object.
    int argc = 1;
    QByteArray programName = m_command.toUtf8();
    char *argv[] = {programName.data(), nullptr};
    // Only one application object may exist in a process. Where the caller has one, the help comes
    // out in whatever language its translators provide.
    if (!QCoreApplication::instance()) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                             QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator.get());
    }
    QString text = m_parser->helpText();
    // Qt names the program by the path it was started with.
    const QString started = QCoreApplication::arguments().value(0);
    // Only a match on the first line, the usage line, is replaced; the same text further down in a
    // description stays. With no application name to look for, at is -1 and the help is returned
    // as it is.
    const qsizetype at = started.isEmpty() ? -1 : text.indexOf(started);
    if (at >= 0 && at < text.indexOf(QLatin1Char('\n')))
        text.replace(at, started.size(), m_command);
    return text;
}

std::optional<QString> CommandLine::answer() const
{
    // Help wins when both options are given. Both need parse() to have succeeded, so a malformed
    // line is reported even with --help in it.
    if (isSet(QStringLiteral("help")))
        return helpText();
    // "r08 report 0.1": the command and the project's version.
    if (isSet(QStringLiteral("version")))
        return m_command + QLatin1Char(' ') + QStringLiteral(R08_VERSION "\n");
    return std::nullopt;
}

} // namespace cli
