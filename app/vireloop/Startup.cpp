/*
 * Holds the single steps of program start and shutdown as free functions and leaves their sequence
 * to the caller. Choices that Qt reads when the application object or the first window is created
 * have to be made before that moment. The folder from prepareDataFolder is what openLogFile and
 * prepareDeviceFolder build on. The log file pointer is shared state: openLogFile fills it and
 * closeLogFile deletes the file and clears it, so a second close does nothing.
 */
#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QtDebug>

#include "SettingsPresenter.h"
#include "platform/CurlGlobal.h"

namespace startup {

QFile* logFile = nullptr;

namespace {
constexpr qint64 kMaxLogSize = 33554432;
}

void prepareProcess()
{
    platform::CurlGlobal::init();
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // Qt takes the rounding policy only before the QGuiApplication exists. Round turns a screen
    // scale of 1.25 into 1 and 1.5 into 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(VIRELOOP_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.3"));
}

void setSurfaceFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

void loadFonts()
{
    static const char* const fonts[] = {
        ":/fonts/MaterialIconsOutlined-Regular.otf",
        ":/fonts/MaterialSymbolsOutlined.ttf",
        ":/fonts/Exo2-VariableFont_wght.ttf",
        ":/fonts/Exo2-Italic-VariableFont_wght.ttf",
        ":/fonts/Inconsolata-VariableFont_wdth,wght.ttf",
        ":/fonts/Inter-VariableFont_opsz,wght.ttf",
        ":/fonts/Inter-Italic-VariableFont_opsz,wght.ttf",
        ":/fonts/JetBrainsMono-VariableFont_wght.ttf",
        ":/fonts/JetBrainsMono-Italic-VariableFont_wght.ttf",
    };
    for (const char* font : fonts)
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QFont::insertSubstitution(QStringLiteral("monospace"), QStringLiteral("Inconsolata"));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

QString prepareDataFolder()
{
    // The path contains the organisation and application names, so setIdentity has to run before
    // this.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir(data).exists()) {
        qInfo() << "Making" << data;
        // Two levels deep on Linux: create the missing parents too.
        QDir().mkpath(data);
    }
    return data;
}

QFile* openLogFile(const QString& dataFolder)
{
    const QDir dir(dataFolder);
    auto* file = new QFile(dir.absoluteFilePath(QStringLiteral("app.log")));
    // Opened read-only so that the check creates no file: on a first start this fails and the
    // rotation is skipped.
    if (file->open(QIODevice::ReadOnly)) {
        const qint64 size = file->size();
        file->close();
        if (size > kMaxLogSize) {
            // rename does not overwrite, so the older backup has to go first. The file object
            // still holds the path of app.log, and the append below then creates a fresh file.
            QDir(dataFolder).remove(QStringLiteral("app.log.old"));
            QDir(dataFolder).rename(QStringLiteral("app.log"), QStringLiteral("app.log.old"));
        }
    }
    file->open(QIODevice::Append);
    if (!file->isOpen()) {
        delete file;
        file = nullptr;
    }
    logFile = file;
    return file;
}

void closeLogFile()
{
    if (!logFile)
        return;
    logFile->close();
    delete logFile;
    logFile = nullptr;
}

void logBanner()
{
    qInfo() << "\n\n=== App Start ===\n";
}

QLocale systemLocale()
{
    const QLocale system;
    qInfo() << "Default locale" << system.name();
    return system;
}

QLocale resolveLocale(SettingsPresenter& settings, const QLocale& system, const std::optional<QLocale>& argumentLocale)
{
    QLocale choice = system;
    const QString stored = settings.locale();
    if (stored.isEmpty()) {
        qInfo() << "Cfg locale empty. Initializing with" << system.name();
        settings.set_locale(system.name());
    } else {
        const QLocale configured(stored);
        // QLocale turns a name it does not know into the C locale, so a stored "C" is rejected
        // too. The choice then stays at the system locale.
        if (configured.name() == QLatin1String("C")) {
            qInfo() << "Cfg locale" << stored << " invalid. Re-initializing with" << system.name();
            settings.set_locale(system.name());
        } else {
            qInfo() << "Cfg locale" << configured.name();
            choice = configured;
        }
    }
    // The argument wins for this run but is not stored: with "de_DE" stored and a French argument,
    // the result is French and the setting stays "de_DE".
    if (argumentLocale) {
        qInfo() << "Arg locale" << argumentLocale->name();
        choice = *argumentLocale;
    }
    return choice;
}

void prepareDeviceFolder(const QString& dataFolder, const QString& executableFolder)
{
    const QString device = dataFolder + QStringLiteral("/device");
    if (!QDir(device).exists()) {
        qInfo() << "Making" << QDir(device).absolutePath();
        QDir().mkpath(device);
    }
    // QFile::copy does not overwrite, which is what keeps an existing database.
    QFile::copy(executableFolder + QStringLiteral("/channels.db"), device + QStringLiteral("/channels.db"));
}

int windowCountToOpen(int storedCount)
{
    // 0 gives 1 and 12 gives 8, inside the range that WindowManager::setWindowCount accepts.
    return qBound(1, storedCount, 8);
}

void cleanupProcess()
{
    platform::CurlGlobal::cleanup();
}

} // namespace startup
