/*
 * Starts a crash-report transfer on an AsyncCrashSender thread and names the local file it goes
 * through.
 */
#include "CrashReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "AsyncCrashSender.h"
#include "core/SettingsKey.h"

const QString CrashReporter::uploadUrlSetting = QStringLiteral("crashReport/uploadUrl");
const QString CrashReporter::uploadTokenSetting = QStringLiteral("crashReport/uploadToken");

bool CrashReporter::isSettingKey(const QString& settingsKey)
{
    return settingskey::names(settingsKey, uploadUrlSetting) || settingskey::names(settingsKey, uploadTokenSetting);
}

QString CrashReporter::localReportPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // fileName() keeps the extension: viewer.exe gives viewer.exe-crash.zip. The name is the same
    // for each transfer, so a new report replaces the last.
    return folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        + QStringLiteral("-crash.zip");
}

void CrashReporter::sendCrashReport(QString deviceUrl, QString user)
{
    // The sender opens its file in this folder without creating it.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    auto* sender = new AsyncCrashSender(std::move(deviceUrl), localReportPath(), std::move(user));
    // The sender has no parent and deletes itself, which needs a running event loop in the thread
    // that created it. Connected before start() so that a quick finish is not missed.
    connect(sender, &QThread::finished, sender, &QObject::deleteLater);
    sender->start(QThread::InheritPriority);
}
