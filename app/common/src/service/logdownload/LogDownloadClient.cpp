/*
 * Talks to a device over HTTP GET: fetches the log listing, downloads logs to files and sends
 * commands. One listing runs at a time, held in m_listReply, and a reply that is no longer the
 * current one is ignored. A download is an entry of m_downloads from startDownload() until it
 * finishes or is cancelled; its data and finish handlers look it up by id, so removing the entry
 * silences them. Data goes to a QSaveFile, whose temporary replaces the destination only on
 * commit().
 */
#include "service/logdownload/LogDownloadClient.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStorageInfo>

#include <utility>

namespace {

constexpr qint64 ListReadBufferBytes = 256 * 1024;

// A negative result means unknown, and onDownloadData() then skips the free-space check.
qint64 storageFreeBytes(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString dataSize(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0);
}

// Qt often has no text of its own for a failed write (a full disk).
QString writeFailure(const DownloadInfo& download)
{
    return QStringLiteral("Cannot write %1: %2")
        .arg(QDir::toNativeSeparators(download.destination.toLocalFile()), download.file->errorString());
}

} // namespace

LogDownloadClient::LogDownloadClient(QUrl deviceBaseUrl, QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_deviceBaseUrl(std::move(deviceBaseUrl))
{
}

LogDownloadClient::~LogDownloadClient()
{
    // The map is emptied and each reply disconnected before abort(), which may emit finished at
    // once and would otherwise call back into an object being destroyed.
    const QHash<QString, DownloadInfo> running = std::exchange(m_downloads, {});
    for (const DownloadInfo& download : running) {
        if (download.reply) {
            download.reply->disconnect(this);
            download.reply->abort();
            download.reply->deleteLater();
        }
        if (download.file)
            download.file->cancelWriting();
    }
}

QUrl LogDownloadClient::requestUrl(const QString& suffix) const
{
    // Base path "/api/" and suffix "/logs.json" give "/api/logs.json". Decoded mode takes a "%" in
    // a log name as that character, not as the start of an escape.
    QString path = m_deviceBaseUrl.path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl url = m_deviceBaseUrl;
    url.setPath(path + suffix, QUrl::DecodedMode);
    return url;
}

// Holds for running downloads too, as onDownloadData() reads the limits at each chunk.
void LogDownloadClient::setLimits(DownloadLimits limits)
{
    m_limits = std::move(limits);
}

void LogDownloadClient::abortListing()
{
    // Cleared and disconnected before abort(), so the dropped request emits neither listingFailed
    // nor listingFinished.
    if (QNetworkReply* previous = std::exchange(m_listReply, nullptr)) {
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
}

void LogDownloadClient::fetchListing()
{
    // An older listing may predate a command; it can no longer report.
    abortListing();
    QNetworkReply* reply = m_network->get(QNetworkRequest(requestUrl(QStringLiteral("/logs.json"))));
    m_listReply = reply;
    // Only finished ends the request: an error comes before it, and ending
    // there too would let this reply end a request started in between.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onListReplyFinished(reply); });
    // The body is taken as it comes, and a listing past the bound is dropped
    // then; the network thread reads at most one buffer ahead.
    reply->setReadBufferSize(ListReadBufferBytes);
    m_listBody.clear();
    m_listTooLarge = false;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_listReply && !takeListData(reply))
            reply->abort();
    });
}

bool LogDownloadClient::takeListData(QNetworkReply* reply)
{
    if (!m_listTooLarge) {
        // Asks for one byte past the bound, enough to tell a full body from one too large: with 10
        // bytes of room left, at most 11 are read.
        m_listBody += reply->read(LogListing::MaxBodyBytes + 1 - m_listBody.size());
        m_listTooLarge = m_listBody.size() > LogListing::MaxBodyBytes;
        if (m_listTooLarge)
            m_listBody.clear();
    }
    return !m_listTooLarge;
}

void LogDownloadClient::onListReplyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_listReply)
        return;
    m_listReply = nullptr;
    // Takes what is still unread in the reply; after an abort for size it reads nothing more.
    takeListData(reply);
    // Tested before the reply's error, since the abort for size sets an error of its own. A plain
    // network error emits listingFinished alone, without listingFailed.
    if (m_listTooLarge) {
        const QString error =
            QStringLiteral("The log listing is larger than %1 MiB").arg(LogListing::MaxBodyBytes >> 20);
        qWarning().noquote() << "logdownload:" << error;
        emit listingFailed(error);
    } else if (reply->error() == QNetworkReply::NoError) {
        QString error;
        const std::optional<LogListing> listing = LogListing::parse(std::exchange(m_listBody, {}), error);
        if (listing) {
            emit listingReceived(*listing);
        } else {
            qWarning().noquote() << "logdownload: failed to parse logs.json" << error;
            emit listingFailed(error);
        }
    }
    // Last: a handler may start the next request.
    emit listingFinished();
}

// The entries are keyed by id, so finding a name takes a scan. startDownload() does not ask this;
// a caller that wants one download per log must.
bool LogDownloadClient::isDownloading(const QString& logName) const
{
    for (const DownloadInfo& running : m_downloads) {
        if (running.logName == logName)
            return true;
    }
    return false;
}

bool LogDownloadClient::startDownload(const QString& id, const QString& logName, const QString& path,
                                      qint64 expectedSize)
{
    // Opened before the request, so a destination that cannot be written returns false with
    // nothing sent or stored.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;

    QNetworkReply* reply = m_network->get(QNetworkRequest(requestUrl(QStringLiteral("/logs/") + logName)));
    // The id must not be in use: insert() would replace the running entry while the old reply
    // still calls back under that id.
    m_downloads.insert(id, DownloadInfo{reply, file, QUrl::fromLocalFile(path), QFileInfo(path).absolutePath(),
                                        logName, expectedSize});

    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64 received, qint64 total) {
        emit downloadProgress(id, received, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { onDownloadData(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onDownloadFinished(id); });
    return true;
}

void LogDownloadClient::onDownloadData(const QString& id)
{
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end() || !found->reply || !found->failure.isEmpty())
        return;
    DownloadInfo& download = *found;
    const QByteArray bytes = download.reply->readAll();
    const qint64 free =
        m_limits.freeBytes ? m_limits.freeBytes(download.folder) : storageFreeBytes(download.folder);
    // Reaching the limit exactly is allowed: with a limit of 100 and 90 written, 10 more bytes
    // pass and 11 stop the download.
    if (download.written + bytes.size() > m_limits.maxFileBytes) {
        download.failure =
            QStringLiteral("Download stopped: the log passes the limit of %1").arg(dataSize(m_limits.maxFileBytes));
    } else if (free >= 0 && free - bytes.size() < m_limits.freeSpaceMarginBytes) {
        // With 500 bytes free, a margin of 400 and a chunk of 150, only 350 would stay free, so
        // the download stops before the write.
        download.failure = QStringLiteral("Download stopped: less than %1 would stay free on the destination")
                               .arg(dataSize(m_limits.freeSpaceMarginBytes));
    } else if (download.file->write(bytes) != bytes.size()) {
        download.failure = writeFailure(download);
    } else {
        download.written += bytes.size();
        return;
    }
    // abort() ends the reply at once and may run the finish handler before
    // it returns: nothing of the entry is used after it.
    QPointer<QNetworkReply> reply = download.reply;
    reply->abort();
}

void LogDownloadClient::onDownloadFinished(const QString& id)
{
    const auto found = m_downloads.constFind(id);
    if (found == m_downloads.cend())
        return;
    // Copied and erased before the signal below, so a handler may start a download under the same
    // id.
    const DownloadInfo download = *found;
    m_downloads.erase(found);

    // The stored failure comes first, as the abort it caused also leaves a network error on the
    // reply.
    QString error = download.failure;
    if (error.isEmpty() && download.reply && download.reply->error() != QNetworkReply::NoError)
        error = download.reply->errorString();
    // More than expected is a log that grew after the listing; less is a
    // part of one.
    if (error.isEmpty() && download.written < download.expectedSize)
        error = QStringLiteral("Download size does not match the listing");
    // commit() runs only when no error was found, so a failed download leaves an earlier copy of
    // the log untouched.
    if (error.isEmpty() && !download.file->commit())
        error = writeFailure(download);
    const bool success = error.isEmpty();
    if (!success)
        download.file->cancelWriting();
    if (download.reply)
        download.reply->deleteLater();

    emit downloadFinished(id, download.logName, download.destination, success, error);
}

std::optional<QUrl> LogDownloadClient::cancelDownload(const QString& id)
{
    const auto found = m_downloads.constFind(id);
    if (found == m_downloads.cend())
        return std::nullopt;
    const DownloadInfo download = *found;
    // Erased before abort(), whose finished signal then finds no entry: a cancelled download emits
    // no downloadFinished.
    m_downloads.erase(found);
    if (download.reply) {
        download.reply->abort();
        download.reply->deleteLater();
    }
    // Only the temporary goes: an earlier copy of the log stays.
    if (download.file)
        download.file->cancelWriting();
    return download.destination;
}

// Commands are independent of the listing and the downloads, and several may run at once. Success
// emits commandAccepted; failure emits nothing and is at most logged.
void LogDownloadClient::sendCommand(const QUrl& url, bool warnOnFailure)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, warnOnFailure] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            if (warnOnFailure)
                qWarning().noquote() << "logdownload: network error sending start command" << reply->errorString();
            return;
        }
        emit commandAccepted();
    });
}

// Only the file query sets this request apart from the one deleteAllLogs() sends, so it must not
// get lost.
void LogDownloadClient::deleteLog(const QString& logName)
{
    QUrl url = requestUrl(QStringLiteral("/logs-clear"));
    // Fully encoded, so that a "+" in the name is no space to the server.
    url.setQuery(QStringLiteral("file=") + QString::fromLatin1(QUrl::toPercentEncoding(logName)), QUrl::StrictMode);
    sendCommand(url, false);
}

void LogDownloadClient::deleteAllLogs()
{
    sendCommand(requestUrl(QStringLiteral("/logs-clear")), false);
}

void LogDownloadClient::finishCurrentLog()
{
    QUrl url = requestUrl(QStringLiteral("/log-control"));
    url.setQuery(QStringLiteral("action=finish"));
    // Unlike with the delete commands, a failure here is logged.
    sendCommand(url, true);
}
