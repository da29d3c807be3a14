#pragma once

#include <QLocale>
#include <QString>

#include <optional>

class QFile;
class SettingsPresenter;

// The steps of the program's start and shutdown, in the order main runs them.
namespace startup {

// The open log file, or null; set and cleared by main only.
extern QFile* logFile;

// Before the application object: libcurl, the environment for QML, the
// high-DPI policy.
void prepareProcess();
// Organisation, domain, application name and version.
void setIdentity();
// No waiting for the vertical retrace, for every window and GPU item.
void setSurfaceFormat();
// The application fonts from the resources, "monospace" as Inconsolata,
// Inter 13 px as the application font.
void loadFonts();

// The application data folder, created with all missing parents.
QString prepareDataFolder();
// Rotates "app.log" to "app.log.old" above 32 MiB and opens it for appending;
// null when it cannot be opened.
QFile* openLogFile(const QString& dataFolder);
void closeLogFile();

// The banner, the system locale (logged before the settings exist) and the
// locale decisions; the stored setting is filled with the system locale's
// name when empty or unknown. The result is the locale used for the
// translations.
void logBanner();
QLocale systemLocale();
QLocale resolveLocale(SettingsPresenter& settings, const QLocale& system, const std::optional<QLocale>& argumentLocale);

// "device" in the data folder, and the shipped channel database copied there
// unless the user already has one.
void prepareDeviceFolder(const QString& dataFolder, const QString& executableFolder);

// The number of windows to open for the stored count: 1 to 8.
[[nodiscard]] int windowCountToOpen(int storedCount);

// libcurl's clean-up, after every background transfer has finished.
void cleanupProcess();

} // namespace startup
