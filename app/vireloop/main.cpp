#include <QApplication>
#include <QLocale>

#include <optional>

#include "CommandLineParser.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "Startup.h"
#include "presenter/ToastManager.h"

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
    const QLocale systemLocale;

    SettingsPresenter settingsPresenter;
    SavedCredentialsModel savedCredentialsModel;
    const QLocale locale = startup::resolveLocale(
        settingsPresenter, systemLocale,
        parser->isLocaleSet() ? std::optional<QLocale>(parser->locale()) : std::nullopt);
    qInfo() << "Using locale" << locale.name();

    startup::prepareDeviceFolder(dataFolder, QCoreApplication::applicationDirPath());

    ToastManager::instance();
    QCoreApplication::processEvents();

    const int result = QApplication::exec();

    startup::closeLogFile();
    startup::cleanupProcess();
    return result;
}
