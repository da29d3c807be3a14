#pragma once

#include "core/PropertyMacros.h"
#include "presenter/logdownload/LogDownloadListModel.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// A running download.
struct DownloadInfo
{
    QPointer<QNetworkReply> reply;
    // The download goes to a temporary file in the destination folder that
    // takes the log's name only when the whole file has arrived.
    std::shared_ptr<QSaveFile> file;
    QUrl destination;
    QString folder;
    QString logName;
    qint64 expectedSize = 0; // as listed; 0 when unknown
    qint64 written = 0;
    QString failure; // set when the download is stopped by the presenter
};

// A local file's hash, valid while its modification time and size stay.
struct HashCacheEntry
{
    QString hash;
    QDateTime modified;
    qint64 size = 0;
};

// The one hard limit of every download, which protects the disk: a log may
// grow on the device after it was listed, and a listing may give no size.
struct DownloadLimits
{
    qint64 maxFileBytes = qint64(4) << 30;
    qint64 freeSpaceMarginBytes = qint64(256) << 20;
    // Bytes free to the user at a folder, -1 when unknown; the folder's
    // storage by default.
    std::function<qint64(const QString& folder)> freeBytes;
};

// \brief Lists the log files of a recording device over HTTP, downloads
// chosen ones into a local folder, tells which local copies match the
// device's, deletes logs on the device and finishes the one it records.
//
// Everything runs on the presenter's thread through its own network access
// manager. Downloads stream to disk; several may run at once, each under
// its own id. A download replaces the local file once it completed with at
// least the listed size (a log may have grown since); a short, failed,
// cancelled, abandoned or stopped download leaves any earlier copy as it
// was. A download stops when the file would pass the limit or the free
// space fall below the margin.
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
    [[nodiscard]] QUrl requestUrl(const QString& suffix) const;
    [[nodiscard]] QString localFolder() const;
    void onListReplyFinished(QNetworkReply* reply);
    // Moves what has arrived of the listing into m_listBody; false once it
    // is past the bound.
    bool takeListData(QNetworkReply* reply);
    QString refuseDownload(const QString& id, const QUrl& destination, const QString& error);
    void sendCommand(const QUrl& url, bool warnOnFailure);
    void onDownloadData(const QString& id);
    void onDownloadFinished(const QString& id);

    QNetworkAccessManager* m_network;
    // The listing request of the running refresh; only it ends the refresh.
    QPointer<QNetworkReply> m_listReply;
    QByteArray m_listBody;
    bool m_listTooLarge = false;
    int m_refreshDelayMs = RefreshDelayMs;
    int m_clearDownloadDelayMs = ClearDownloadDelayMs;
    DownloadLimits m_limits;
    QHash<QString, DownloadInfo> m_downloads;
    QHash<QString, HashCacheEntry> m_hashCache;
    const QUrl m_deviceBaseUrl;
};
