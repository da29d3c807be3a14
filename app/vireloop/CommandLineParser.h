#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

#include <memory>

class QCoreApplication;

namespace korvan {

// \brief The program's command line: "locale" ("lc"), "help" ("h") and
// "version" ("v"); single-dash words are long options.
//
// Output goes through virtual operations so that help, version and errors
// reach the console that started the program.
class CommandLineParser : public QCommandLineParser
{
public:
    explicit CommandLineParser(QCoreApplication* app);
    virtual ~CommandLineParser();

    // False after reporting a parse error; the help and version options end
    // the process with exit code 0.
    bool parse(const QStringList& arguments);
    bool parse(int argc, const char* const* argv);

    [[nodiscard]] bool isLocaleSet() const;
    [[nodiscard]] QString localeName() const;
    [[nodiscard]] QLocale locale() const;

protected:
    virtual void setup();
    [[nodiscard]] virtual QString description() const;
    virtual void showHelp();
    virtual void showVersion();
    virtual void showError(const QString& errorText);
    [[nodiscard]] virtual QString helpText() const;
    [[nodiscard]] virtual QString versionText() const;
};

// Creates and parses; ends the process with exit code 1 when parsing fails.
std::unique_ptr<CommandLineParser> createCommandLineParser(QCoreApplication* app);

// A parser with further options after the standard ones; does not parse.
std::unique_ptr<CommandLineParser> makeCommandLineParser(QCoreApplication* app,
                                                         const QList<QCommandLineOption>& options);

} // namespace korvan
