#pragma once

#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>

#include <memory>

#include "QuickTestFixture.h"

class LogDownloadPresenter;
namespace sim {
class DeviceLogService;
}

// The log download view's world: the simulator's device log service on
// 127.0.0.1 over a folder of the test, the real presenter against it, and
// every toast asked for.
class LogsDownloadSetup : public vireloop::test::QuickTestFixture
{
    Q_OBJECT

public:
    LogsDownloadSetup();
    ~LogsDownloadSetup() override;

    // A fresh device folder with these files ({name: text}), a fresh local
    // folder, and a presenter that knows neither yet.
    Q_INVOKABLE void reset(const QVariantMap& deviceFiles);
    Q_INVOKABLE QUrl localFolder() const;
    Q_INVOKABLE QString localFile(const QString& name) const;
    Q_INVOKABLE bool deviceHas(const QString& name) const;
    Q_INVOKABLE void setStatus(int status);
    Q_INVOKABLE void setChunks(int bytes, int delayMs);
    Q_INVOKABLE void setRawListing(const QString& body);
    Q_INVOKABLE QVariantList takeToasts();

protected:
    void prepare() override;
    void publishTo(QQmlContext& context) override;
    void cleanUp() override;

private:
    std::unique_ptr<QTemporaryDir> m_device;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<sim::DeviceLogService> m_service;
    LogDownloadPresenter* m_presenter = nullptr;
    QVariantList m_toasts;
};
