#pragma once

#include "service/logdownload/LogListing.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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
    QString failure; // set when the download is stopped by the client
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

// \brief The HTTP side of a recording device's logs: fetches its listing,
// streams log files to disk and sends its log commands.
//
// Everything runs on the client's thread through its own network access
// manager. Several downloads may run at once, each under the id its caller
// gives. A download is committed once it completed with at least the
// expected size (a log may have grown since it was listed); a short,
// failed, cancelled, abandoned or stopped download leaves any earlier file
// as it was. A download stops when the file would pass the limit or the
// free space fall below the margin.
class LogDownloadClient : public QObject
{
    Q_OBJECT

public:
    explicit LogDownloadClient(QUrl deviceBaseUrl, QObject* parent = nullptr);
    // Abandoned downloads drop their temporary files; no signal goes out.
    ~LogDownloadClient() override;

    /// Replaces the limit of every download, running ones included.
    void setLimits(DownloadLimits limits);

    /// Requests "logs.json"; a running request is dropped first, and only
    /// the newest one reports.
    void fetchListing();
    /// Drops the running listing request, if any, without a signal.
    void abortListing();

    /// Starts fetching a log into path through a temporary file beside it;
    /// false when that file cannot be opened.
    [[nodiscard]] bool startDownload(const QString& id, const QString& logName, const QString& path,
                                     qint64 expectedSize);
    [[nodiscard]] bool isDownloading(const QString& logName) const;
    /// Stops a download and drops its temporary file without a signal; the
    /// destination it had, or nothing when no download has the id.
    std::optional<QUrl> cancelDownload(const QString& id);

    void deleteLog(const QString& logName);
    void deleteAllLogs();
    void finishCurrentLog();

signals:
    void listingReceived(const LogListing& listing);
    // A listing that arrived but was refused: no JSON, or beyond the bounds
    // of LogListing.
    void listingFailed(const QString& errorString);
    // Last of every listing request that was not dropped, whatever its end.
    void listingFinished();
    void downloadProgress(const QString& downloadId, qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(const QString& downloadId, const QString& logName, const QUrl& destination,
                          bool success, const QString& errorString);
    // The device took a command that may change its listing.
    void commandAccepted();

private:
    [[nodiscard]] QUrl requestUrl(const QString& suffix) const;
    void onListReplyFinished(QNetworkReply* reply);
    // Moves what has arrived of the listing into m_listBody; false once it
    // is past the bound.
    bool takeListData(QNetworkReply* reply);
    void sendCommand(const QUrl& url, bool warnOnFailure);
    void onDownloadData(const QString& id);
    void onDownloadFinished(const QString& id);

    QNetworkAccessManager* m_network;
    // The listing request that reports; an older one is dropped.
    QPointer<QNetworkReply> m_listReply;
    QByteArray m_listBody;
    bool m_listTooLarge = false;
    DownloadLimits m_limits;
    QHash<QString, DownloadInfo> m_downloads;
    const QUrl m_deviceBaseUrl;
};
