/*
 * Defines the standard options, registers them when a parser is constructed, and reports or acts
 * on them while parsing. Both parse overloads end in the same check, which handles errors first,
 * then help, then version, and the latter two end the process. The locale queries are meaningful
 * only after a successful parse.
 */
#include "CommandLineParser.h"

#include <QCoreApplication>

#include <cstdlib>

#include "platform/Console.h"

namespace korvan {

namespace {

// These objects serve both for registration in setup and for the later lookups, so the names
// cannot drift apart.
const QCommandLineOption localeOption(
    {QStringLiteral("locale"), QStringLiteral("lc")},
    QCoreApplication::translate("CommandLineParser",
                                "Set application locale, e.g. --locale en, --locale en_AU, --locale ja, etc."),
    QCoreApplication::translate("CommandLineParser", "locale"));
const QCommandLineOption helpOption({QStringLiteral("help"), QStringLiteral("h")},
                                    QCoreApplication::translate("CommandLineParser", "Show this help information."));
const QCommandLineOption versionOption({QStringLiteral("version"), QStringLiteral("v")},
                                       QCoreApplication::translate("CommandLineParser",
                                                                   "Show application version information."));

} // namespace

CommandLineParser::CommandLineParser(QCoreApplication*)
{
    // Virtual calls made during construction stay in this class, so an override of setup or
    // description in a subclass is not reached from here.
    CommandLineParser::setup();
}

CommandLineParser::~CommandLineParser() = default;

void CommandLineParser::setup()
{
    // The text is fixed at this point, so the application name has to be set before a parser is
    // created.
    setApplicationDescription(description());
    addOption(localeOption);
    addOption(helpOption);
    addOption(versionOption);
    // Makes -lc the option "lc"; by default Qt would read it as the two short options l and c.
    setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

QString CommandLineParser::description() const
{
    return QCoreApplication::applicationName() + QStringLiteral(" - ")
        + QCoreApplication::translate("CommandLineParser", "Korvan application suite");
}

void CommandLineParser::showHelp()
{
    platform::printToStdout(helpText());
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    std::exit(0);
}

void CommandLineParser::showVersion()
{
    platform::printToStdout(versionText());
    std::exit(0);
}

void CommandLineParser::showError(const QString& errorText)
{
    platform::printfToStderr("Error: %s\n%s\n", errorText.toLocal8Bit().constData(),
                             "Use --help for usage information.");
}

QString CommandLineParser::helpText() const
{
    return QCommandLineParser::helpText();
}

QString CommandLineParser::versionText() const
{
    return QCoreApplication::applicationName() + QStringLiteral(" version ") + QCoreApplication::applicationVersion();
}

bool CommandLineParser::parse(const QStringList& arguments)
{
    // An error wins over help: --help together with an unknown option reports the error and
    // returns false.
    if (!QCommandLineParser::parse(arguments)) {
        showError(errorText());
        return false;
    }
    if (isSet(helpOption))
        showHelp();
    if (isSet(versionOption))
        showVersion();
    return true;
}

bool CommandLineParser::parse(int argc, const char* const* argv)
{
    QStringList arguments;
    // Qt expects the program name as the first entry, so argv is passed on whole. A null entry
    // becomes a null string and keeps its position.
    for (int i = 0; i < argc; ++i)
        arguments.append(argv[i] ? QString::fromLocal8Bit(argv[i]) : QString());
    return parse(arguments);
}

bool CommandLineParser::isLocaleSet() const
{
    return isSet(localeOption);
}

QString CommandLineParser::localeName() const
{
    // When the option is repeated the last value counts: --locale en --locale ja gives ja.
    return value(localeOption);
}

QLocale CommandLineParser::locale() const
{
    // QLocale falls back to the C locale for a name it does not know, not to the system locale.
    return isLocaleSet() ? QLocale(localeName()) : QLocale::system();
}

std::unique_ptr<CommandLineParser> createCommandLineParser(QCoreApplication* app)
{
    auto parser = std::make_unique<CommandLineParser>(app);
    // QCoreApplication::arguments() needs a living application object. parse has already printed
    // the error when this exits.
    if (!parser->parse(QCoreApplication::arguments()))
        std::exit(1);
    return parser;
}

std::unique_ptr<CommandLineParser> makeCommandLineParser(QCoreApplication* app,
                                                         const QList<QCommandLineOption>& options)
{
    auto parser = std::make_unique<CommandLineParser>(app);
    // The added names must differ from the standard ones, since Qt refuses a name already in use.
    parser->addOptions(options);
    return parser;
}

} // namespace korvan
