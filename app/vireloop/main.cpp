/*
 * Runs the startup steps in order, builds the composition from the gathered options, then hands
 * control to the Qt event loop until the program quits. The process is prepared before the
 * application object exists, and the data folder before the log file that takes its path. The
 * loop's result becomes the exit code.
 */
#include <QApplication>

#include <memory>
#include <optional>

#include "CommandLineParser.h"
#include "Composition.h"
#include "Startup.h"

int main(int argc, char** argv)
{
    startup::prepareProcess();
    QApplication app(argc, argv);
    startup::setIdentity();
    std::unique_ptr<korvan::CommandLineParser> parser = korvan::createCommandLineParser(&app);
    startup::setSurfaceFormat();
    startup::loadFonts();

    const QString dataFolder = startup::prepareDataFolder();
    startup::openLogFile(dataFolder);
    startup::logBanner();

    CompositionOptions options;
    options.dataFolder = dataFolder;
    options.executableFolder = QCoreApplication::applicationDirPath();
    options.systemLocale = startup::systemLocale();
    // Set just when the command line names a locale; the system's locale is passed on either way.
    if (parser->isLocaleSet())
        options.argumentLocale = parser->locale();
    auto program = std::make_unique<Composition>(std::move(options));
    program->windows.setWindowCount(startup::windowCountToOpen(program->settings.windowCount()));

    const int result = QApplication::exec();

    startup::closeLogFile();
    startup::cleanupProcess();
    program.reset();
    return result;
}
