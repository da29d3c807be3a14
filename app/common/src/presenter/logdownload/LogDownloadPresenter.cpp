#include "presenter/logdownload/LogDownloadPresenter.h"

#include "service/logdownload/LogListing.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>

#include <xxhash.h>

#include <memory>
#include <utility>

namespace {

constexpr qint64 HashBlockBytes = 64 * 1024;
constexpr qint64 ListReadBufferBytes = 256 * 1024;

// A device's log name that can be a file in the download folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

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

LogDownloadPresenter::LogDownloadPresenter(QUrl deviceBaseUrl, QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_deviceBaseUrl(std::move(deviceBaseUrl))
{
    set_availableLogsModel(new LogDownloadListModel(this));
    connect(this, &LogDownloadPresenter::localDownloadPathChanged, this, &LogDownloadPresenter::checkLocalFiles);
    set_webInterfaceLink(m_deviceBaseUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                         + QLatin1Char('/'));
}

LogDownloadPresenter::~LogDownloadPresenter()
{
    // Abandoned downloads drop their temporary files; no signal goes out.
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

QUrl LogDownloadPresenter::requestUrl(const QString& suffix) const
{
    QString path = m_deviceBaseUrl.path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl url = m_deviceBaseUrl;
    url.setPath(path + suffix, QUrl::DecodedMode);
    return url;
}

QString LogDownloadPresenter::localFolder() const
{
    return m_localDownloadPath.isLocalFile() ? m_localDownloadPath.toLocalFile() : QString();
}

void LogDownloadPresenter::setDelays(int refreshDelayMs, int clearDownloadDelayMs)
{
    m_refreshDelayMs = refreshDelayMs;
    m_clearDownloadDelayMs = clearDownloadDelayMs;
}

void LogDownloadPresenter::setLimits(DownloadLimits limits)
{
    m_limits = std::move(limits);
}

void LogDownloadPresenter::refreshAvailableLogs()
{
    // A newer refresh replaces a running one, whose listing may predate a
    // command; the older reply can then neither end nor fill this refresh.
    if (QNetworkReply* previous = std::exchange(m_listReply, nullptr)) {
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
    set_refreshing(true);
    QNetworkReply* reply = m_network->get(QNetworkRequest(requestUrl(QStringLiteral("/logs.json"))));
    m_listReply = reply;
    // Only finished ends the refresh: an error comes before it, and ending
    // there too would let this reply end a refresh started in between.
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

bool LogDownloadPresenter::takeListData(QNetworkReply* reply)
{
    if (!m_listTooLarge) {
        m_listBody += reply->read(LogListing::MaxBodyBytes + 1 - m_listBody.size());
        m_listTooLarge = m_listBody.size() > LogListing::MaxBodyBytes;
        if (m_listTooLarge)
            m_listBody.clear();
    }
    return !m_listTooLarge;
}

void LogDownloadPresenter::onListReplyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_listReply)
        return;
    m_listReply = nullptr;
    takeListData(reply);
    if (m_listTooLarge) {
        const QString error =
            QStringLiteral("The log listing is larger than %1 MiB").arg(LogListing::MaxBodyBytes >> 20);
        qWarning().noquote() << "logdownload:" << error;
        emit listingFailed(error);
    } else if (reply->error() == QNetworkReply::NoError) {
        QString error;
        std::optional<LogListing> listing = LogListing::parse(std::exchange(m_listBody, {}), error);
        if (listing) {
            if (listing->bytesUsed)
                set_bytesUsed(*listing->bytesUsed);
            if (listing->bytesTotal)
                set_bytesTotal(*listing->bytesTotal);
            m_availableLogsModel->setLogs(std::move(listing->logs));
            checkLocalFiles();
        } else {
            qWarning().noquote() << "logdownload: failed to parse logs.json" << error;
            emit listingFailed(error);
        }
    }
    // Last: a handler of the change may start the next refresh.
    set_refreshing(false);
}

void LogDownloadPresenter::checkLocalFiles()
{
    const QString folder = localFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files, QDir::Unsorted);
    const QSet<QString> present(entries.cbegin(), entries.cend());
    const QList<DeviceLogEntry> logs = m_availableLogsModel->logs();
    for (const DeviceLogEntry& log : logs) {
        QString status = QStringLiteral("NotDownloaded");
        if (isPlainFileName(log.name) && present.contains(log.name)) {
            const QString hash = computeFileHash(dir.filePath(log.name));
            if (hash.isEmpty())
                status = QStringLiteral("Error");
            else
                status = hash == log.deviceHash ? QStringLiteral("Synced") : QStringLiteral("NotSynced");
        }
        m_availableLogsModel->setSyncStatus(log.name, status);
    }
}

QString LogDownloadPresenter::computeFileHash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto cached = m_hashCache.constFind(path);
    if (cached != m_hashCache.cend() && cached->modified == modified && cached->size == size)
        return cached->hash;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> state(XXH64_createState(), &XXH64_freeState);
    if (!state || XXH64_reset(state.get(), 0) == XXH_ERROR)
        return {};
    QByteArray buffer(HashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), HashBlockBytes);
        if (read < 0)
            return {};
        if (read == 0)
            break;
        if (XXH64_update(state.get(), buffer.constData(), size_t(read)) == XXH_ERROR)
            return {};
    }
    const QString hash = QStringLiteral("%1").arg(quint64(XXH64_digest(state.get())), 16, 16, QLatin1Char('0'));

    if (m_hashCache.size() >= HashCacheLimit) {
        auto it = m_hashCache.begin();
        for (int shed = 0; shed < HashCacheShed && it != m_hashCache.end(); ++shed)
            it = m_hashCache.erase(it);
    }
    m_hashCache.insert(path, HashCacheEntry{hash, modified, size});
    return hash;
}

QString LogDownloadPresenter::refuseDownload(const QString& id, const QUrl& destination, const QString& error)
{
    emit downloadFinished(id, destination, false, error);
    return {};
}

QString LogDownloadPresenter::startDownload(QString logName)
{
    const QString folder = localFolder();
    if (folder.isEmpty())
        return refuseDownload({}, {}, QStringLiteral("Local download path not set"));
    // The device's name becomes a path: only a plain file name may.
    if (!isPlainFileName(logName))
        return refuseDownload({}, {}, QStringLiteral("Invalid log name"));
    for (const DownloadInfo& running : std::as_const(m_downloads)) {
        if (running.logName == logName)
            return refuseDownload({}, {}, QStringLiteral("Download already running"));
    }

    const QString id = QString::number(QRandomGenerator::global()->generate(), 16) + QLatin1Char('-')
        + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString path = folder + QLatin1Char('/') + logName;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return refuseDownload(id, {}, QStringLiteral("Cannot create destination directory"));
    const QUrl destination = QUrl::fromLocalFile(path);
    if (QFileInfo(path).isSymLink())
        return refuseDownload(id, destination, QStringLiteral("Invalid log name"));

    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return refuseDownload(id, destination, QStringLiteral("Unable to open destination file"));

    QNetworkReply* reply = m_network->get(QNetworkRequest(requestUrl(QStringLiteral("/logs/") + logName)));
    m_availableLogsModel->setDownloadId(logName, id);
    m_downloads.insert(id, DownloadInfo{reply, file, destination, QFileInfo(path).absolutePath(), logName,
                                        m_availableLogsModel->sizeFor(logName)});

    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64 received, qint64 total) {
        m_availableLogsModel->updateProgress(id, received, total);
        emit downloadProgress(id, received, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { onDownloadData(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onDownloadFinished(id); });
    return id;
}

void LogDownloadPresenter::onDownloadData(const QString& id)
{
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end() || !found->reply || !found->failure.isEmpty())
        return;
    DownloadInfo& download = *found;
    const QByteArray bytes = download.reply->readAll();
    const qint64 free =
        m_limits.freeBytes ? m_limits.freeBytes(download.folder) : storageFreeBytes(download.folder);
    if (download.written + bytes.size() > m_limits.maxFileBytes) {
        download.failure =
            QStringLiteral("Download stopped: the log passes the limit of %1").arg(dataSize(m_limits.maxFileBytes));
    } else if (free >= 0 && free - bytes.size() < m_limits.freeSpaceMarginBytes) {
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

void LogDownloadPresenter::onDownloadFinished(const QString& id)
{
    const auto found = m_downloads.constFind(id);
    if (found == m_downloads.cend())
        return;
    const DownloadInfo download = *found;
    m_downloads.erase(found);

    QString error = download.failure;
    if (error.isEmpty() && download.reply && download.reply->error() != QNetworkReply::NoError)
        error = download.reply->errorString();
    // More than listed is a log that grew after the listing; less is a
    // part of one.
    if (error.isEmpty() && download.written < download.expectedSize)
        error = QStringLiteral("Download size does not match the listing");
    if (error.isEmpty() && !download.file->commit())
        error = writeFailure(download);
    const bool success = error.isEmpty();
    if (success) {
        const QString hash = computeFileHash(download.destination.toLocalFile());
        const QString remote = m_availableLogsModel->remoteHashFor(download.logName);
        m_availableLogsModel->setSyncStatus(download.logName,
                                            hash == remote ? QStringLiteral("Synced") : QStringLiteral("NotSynced"));
    } else {
        download.file->cancelWriting();
    }
    if (download.reply)
        download.reply->deleteLater();

    emit downloadFinished(id, download.destination, success, error);
    checkLocalFiles();
    QTimer::singleShot(m_clearDownloadDelayMs, this, [this, id] { m_availableLogsModel->clearDownload(id); });
}

void LogDownloadPresenter::cancelDownload(QString downloadId)
{
    const auto found = m_downloads.constFind(downloadId);
    if (found == m_downloads.cend())
        return;
    const DownloadInfo download = *found;
    m_downloads.erase(found);
    if (download.reply) {
        download.reply->abort();
        download.reply->deleteLater();
    }
    // Only the temporary goes: an earlier copy of the log stays.
    if (download.file)
        download.file->cancelWriting();
    m_availableLogsModel->clearDownload(downloadId);
    emit downloadFinished(downloadId, download.destination, false, QStringLiteral("Cancelled"));
}

void LogDownloadPresenter::sendCommand(const QUrl& url, bool warnOnFailure)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, warnOnFailure] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            if (warnOnFailure)
                qWarning().noquote() << "logdownload: network error sending start command" << reply->errorString();
            return;
        }
        QTimer::singleShot(m_refreshDelayMs, this, &LogDownloadPresenter::refreshAvailableLogs);
    });
}

void LogDownloadPresenter::deleteLog(QString logName)
{
    QUrl url = requestUrl(QStringLiteral("/logs-clear"));
    // Fully encoded, so that a "+" in the name is no space to the server.
    url.setQuery(QStringLiteral("file=") + QString::fromLatin1(QUrl::toPercentEncoding(logName)), QUrl::StrictMode);
    sendCommand(url, false);
}

void LogDownloadPresenter::deleteAllLogs()
{
    sendCommand(requestUrl(QStringLiteral("/logs-clear")), false);
}

void LogDownloadPresenter::finishCurrentLog()
{
    QUrl url = requestUrl(QStringLiteral("/log-control"));
    url.setQuery(QStringLiteral("action=finish"));
    sendCommand(url, true);
}
