/*
 * Runs the log download presenter against a local device log service that serves a temporary
 * folder. prepare starts recording toasts and builds the first set of folders, service and
 * presenter; publishTo hands the presenter to QML, and reset replaces the whole set for a new
 * case. The remaining methods steer the service's replies or inspect the files and toasts that
 * result.
 */
#include "LogsDownloadSetup.h"

#include "DeviceLogService.h"
#include "QuickTestMain.h"
#include "presenter/logdownload/LogDownloadPresenter.h"
#include "presenter/shell/ToastManager.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>

LogsDownloadSetup::LogsDownloadSetup() = default;

LogsDownloadSetup::~LogsDownloadSetup() = default;

void LogsDownloadSetup::prepare()
{
    connect(&ToastManager::instance(), &ToastManager::toastRequested, this,
            [this](const QString& message, int type, int) {
                m_toasts.append(QVariantMap{{"message", message}, {"type", type}});
            });
    reset({});
}

void LogsDownloadSetup::cleanUp()
{
    // The presenter has no parent, so it is deleted by hand, and before the service it talks to.
    delete m_presenter;
    m_presenter = nullptr;
    m_service.reset();
}

void LogsDownloadSetup::publishTo(QQmlContext& context)
{
    publish(context, {"testSetup"});
    context.setContextProperty(QStringLiteral("logDownloadPresenter"), m_presenter);
}

void LogsDownloadSetup::reset(const QVariantMap& deviceFiles)
{
    // The old presenter goes once QML has let go of it.
    if (m_presenter)
        m_presenter->deleteLater();
    // The old service goes before its folder, which the next line removes from disk by replacing
    // the QTemporaryDir.
    m_service.reset();
    m_device = std::make_unique<QTemporaryDir>();
    m_local = std::make_unique<QTemporaryDir>();
    for (auto it = deviceFiles.cbegin(); it != deviceFiles.cend(); ++it) {
        QFile file(QDir(m_device->path()).filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toByteArray()) < 0)
            qFatal("cannot write a device file");
    }
    m_service = std::make_unique<sim::DeviceLogService>(m_device->path());
    if (!m_service->listen(0))
        qFatal("cannot listen");
    // The base URL is read only after listen has succeeded, so the presenter starts with a service
    // that is already listening.
    m_presenter = new LogDownloadPresenter(m_service->baseUrl());
    // Without an engine, the property is left for publishTo to set.
    if (engine())
        engine()->rootContext()->setContextProperty(QStringLiteral("logDownloadPresenter"), m_presenter);
    // Cleared last, so toasts raised while the set was being rebuilt do not count for the new
    // case.
    m_toasts.clear();
}

QUrl LogsDownloadSetup::localFolder() const
{
    return QUrl::fromLocalFile(m_local->path());
}

QString LogsDownloadSetup::localFile(const QString& name) const
{
    // A file that is missing or cannot be opened reads as an empty string, just like an empty
    // file.
    QFile file(QDir(m_local->path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool LogsDownloadSetup::deviceHas(const QString& name) const
{
    return QFile::exists(QDir(m_device->path()).filePath(name));
}

void LogsDownloadSetup::setStatus(int status)
{
    m_service->setStatus(status);
}

void LogsDownloadSetup::setChunks(int bytes, int delayMs)
{
    m_service->setChunks(bytes, delayMs);
}

void LogsDownloadSetup::setRawListing(const QString& body)
{
    m_service->setRawListing(body.toUtf8());
}

QVariantList LogsDownloadSetup::takeToasts()
{
    // Returns the list and empties it in one step, so a toast is reported once.
    return std::exchange(m_toasts, {});
}

VIRELOOP_QUICK_TEST_MAIN("logsdownload", LogsDownloadSetup)
