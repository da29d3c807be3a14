#pragma once

#include <QObject>
#include <QString>

// \brief Fetches a device's crash report into a local zip file and uploads it
// to the crash-report server, on a thread of its own. Progress and outcome
// are told through the displayToUser category, nothing returns to the caller.
//
// The server's upload endpoint and token are values of the installation,
// kept in the settings under the two keys below; they never travel with a
// settings export or import and are never logged.
class CrashReporter : public QObject
{
    Q_OBJECT

public:
    static const QString uploadUrlSetting; // "crashReport/uploadUrl"
    static const QString uploadTokenSetting; // "crashReport/uploadToken"
    [[nodiscard]] static bool isSettingKey(const QString& settingsKey);

    // Starts the transfer and returns at once. An empty user sends the login
    // name of the user running the program.
    static void sendCrashReport(QString deviceUrl, QString user);

    // "<data folder>/<executable file name>-crash.zip"
    [[nodiscard]] static QString localReportPath();
};
