#pragma once

#include "core/PropertyMacros.h"
#include "presenter/logdownload/LogDownloadListModel.h"
#include "service/logdownload/LogDownloadClient.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

// A local file's hash, valid while its modification time and size stay.
struct HashCacheEntry
{
    QString hash;
    QDateTime modified;
    qint64 size = 0;
};

// \brief Lists the log files of a recording device over HTTP, downloads
// chosen ones into a local folder, tells which local copies match the
// device's, deletes logs on the device and finishes the one it records.
//
// The requests go through its own LogDownloadClient, on the presenter's
// thread; the presenter keeps the rows, the refresh state and the local
// copies' statuses. Several downloads may run at once, each under its own
// id, and a download replaces the local file only once the whole listed
// size has arrived.
class LogDownloadPresenter : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(LogDownloadListModel*, availableLogsModel, nullptr)
    KV_PROPERTY(QUrl, localDownloadPath, {})
    KV_READONLY_PROPERTY(qlonglong, bytesUsed, 0)
    KV_READONLY_PROPERTY(qlonglong, bytesTotal, 0)
    KV_READONLY_PROPERTY(bool, refreshing, false)
    KV_READONLY_PROPERTY(QString, webInterfaceLink, {})

public:
    static constexpr int HashCacheLimit = 1000;
    static constexpr int HashCacheShed = 50;
    static constexpr int RefreshDelayMs = 500;
    static constexpr int ClearDownloadDelayMs = 2000;

    explicit LogDownloadPresenter(QUrl deviceBaseUrl, QObject* parent = nullptr);
    ~LogDownloadPresenter() override;

    /// How long after a device command the listing is fetched again, and how
    /// long a finished download keeps its id on its row.
    void setDelays(int refreshDelayMs, int clearDownloadDelayMs);
    /// Replaces the limit of every download, running ones included.
    void setLimits(DownloadLimits limits);

    Q_INVOKABLE void refreshAvailableLogs();
    Q_INVOKABLE QString startDownload(QString logName);
    Q_INVOKABLE void cancelDownload(QString downloadId);
    Q_INVOKABLE void deleteLog(QString logName);
    Q_INVOKABLE void deleteAllLogs();
    Q_INVOKABLE void finishCurrentLog();

    /// Hash of a local file as the listing writes it; empty when the file
    /// cannot be read.
    [[nodiscard]] QString computeFileHash(const QString& path);
    [[nodiscard]] qsizetype hashCacheSize() const { return m_hashCache.size(); }

signals:
    void downloadProgress(QString downloadId, qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished(QString downloadId, QUrl destPath, bool success, QString errorString);
    // A listing that arrived but was refused: no JSON, or beyond the bounds
    // of LogListing. The rows and figures stay as they were.
    void listingFailed(QString errorString);

private slots:
    void checkLocalFiles();

private:
    [[nodiscard]] QString localFolder() const;
    void onListingReceived(const LogListing& listing);
    QString refuseDownload(const QString& id, const QUrl& destination, const QString& error);
    void onDownloadFinished(const QString& id, const QString& logName, const QUrl& destination, bool success,
                            const QString& error);

    LogDownloadClient* m_client;
    int m_refreshDelayMs = RefreshDelayMs;
    int m_clearDownloadDelayMs = ClearDownloadDelayMs;
    QHash<QString, HashCacheEntry> m_hashCache;
};
