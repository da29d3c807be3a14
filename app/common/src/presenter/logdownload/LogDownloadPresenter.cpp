/*
 * Passes requests from QML to the HTTP client and turns the client's signals into row changes and
 * signals of its own. A new listing replaces the rows, then each local copy is hashed and compared
 * with the hash the device listed. A download is tied to its row by an id set once the client has
 * started it, and progress and clean-up find the row through that id. Hashes are cached per path,
 * which keeps the repeated checks cheap. Hashing runs in the calling thread.
 */
#include "presenter/logdownload/LogDownloadPresenter.h"

#include "service/logdownload/LogListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <xxhash.h>

#include <memory>
#include <utility>

namespace {

// Files are hashed in blocks of this size, so memory use does not grow with the log.
constexpr qint64 HashBlockBytes = 64 * 1024;

// A device's log name that can be a file in the download folder.
bool isPlainFileName(const QString& name)
{
    // A separator would lead into another directory, and the two dot names stand for directories,
    // not files.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

LogDownloadPresenter::LogDownloadPresenter(QUrl deviceBaseUrl, QObject* parent)
    : QObject(parent)
    , m_client(new LogDownloadClient(deviceBaseUrl, this))
{
    // The model comes before the connections, since their handlers use it without a null check.
    // Client and model are both children of the presenter and are deleted with it.
    set_availableLogsModel(new LogDownloadListModel(this));
    connect(this, &LogDownloadPresenter::localDownloadPathChanged, this, &LogDownloadPresenter::checkLocalFiles);
    // Leaves the scheme, host and port of the device URL and adds a single slash as the path.
    set_webInterfaceLink(deviceBaseUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                         + QLatin1Char('/'));

    connect(m_client, &LogDownloadClient::listingReceived, this, &LogDownloadPresenter::onListingReceived);
    connect(m_client, &LogDownloadClient::listingFailed, this, &LogDownloadPresenter::listingFailed);
    // Only the client's newest listing request ends the refresh.
    connect(m_client, &LogDownloadClient::listingFinished, this, [this] { set_refreshing(false); });
    connect(m_client, &LogDownloadClient::downloadProgress, this,
            [this](const QString& id, qint64 received, qint64 total) {
                // The row is updated before the signal goes out, so a listener that reads the
                // model sees the same figures.
                m_availableLogsModel->updateProgress(id, received, total);
                emit downloadProgress(id, received, total);
            });
    connect(m_client, &LogDownloadClient::downloadFinished, this, &LogDownloadPresenter::onDownloadFinished);
    // The delay is read when a command is accepted, so setDelays affects later commands but not
    // timers already running.
    connect(m_client, &LogDownloadClient::commandAccepted, this,
            [this] { QTimer::singleShot(m_refreshDelayMs, this, &LogDownloadPresenter::refreshAvailableLogs); });
}

LogDownloadPresenter::~LogDownloadPresenter() = default;

QString LogDownloadPresenter::localFolder() const
{
    // An unset or non-local URL gives an empty string, which callers take as no folder.
    return m_localDownloadPath.isLocalFile() ? m_localDownloadPath.toLocalFile() : QString();
}

void LogDownloadPresenter::setDelays(int refreshDelayMs, int clearDownloadDelayMs)
{
    m_refreshDelayMs = refreshDelayMs;
    m_clearDownloadDelayMs = clearDownloadDelayMs;
}

void LogDownloadPresenter::setLimits(DownloadLimits limits)
{
    m_client->setLimits(std::move(limits));
}

void LogDownloadPresenter::refreshAvailableLogs()
{
    // A newer refresh replaces a running one, whose listing may predate a
    // command; the older one is dropped before the state changes.
    m_client->abortListing();
    set_refreshing(true);
    m_client->fetchListing();
}

void LogDownloadPresenter::onListingReceived(const LogListing& listing)
{
    // A figure the listing does not carry keeps its previous value.
    if (listing.bytesUsed)
        set_bytesUsed(*listing.bytesUsed);
    if (listing.bytesTotal)
        set_bytesTotal(*listing.bytesTotal);
    m_availableLogsModel->setLogs(listing.logs);
    // The new rows need their statuses worked out again from the local files.
    checkLocalFiles();
}

void LogDownloadPresenter::checkLocalFiles()
{
    const QString folder = localFolder();
    // Without a usable folder the statuses stay as they are.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir dir(folder);
    // One directory read into a set replaces a separate file lookup for each log.
    const QStringList entries = dir.entryList(QDir::Files, QDir::Unsorted);
    const QSet<QString> present(entries.cbegin(), entries.cend());
    // The loop runs over its own copy of the list, because setSyncStatus modifies the model's list
    // on each pass.
    const QList<DeviceLogEntry> logs = m_availableLogsModel->logs();
    for (const DeviceLogEntry& log : logs) {
        QString status = QStringLiteral("NotDownloaded");
        if (isPlainFileName(log.name) && present.contains(log.name)) {
            const QString hash = computeFileHash(dir.filePath(log.name));
            // An empty hash means the file could not be read. It is tested first so that it is
            // never compared with the device's hash.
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
    // Time and size are taken before reading. If the file changes while it is hashed, the entry
    // keeps the older values and the next call normally hashes it again.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto cached = m_hashCache.constFind(path);
    if (cached != m_hashCache.cend() && cached->modified == modified && cached->size == size)
        return cached->hash;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The unique_ptr frees the state on each of the early returns below.
    const std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> state(XXH64_createState(), &XXH64_freeState);
    if (!state || XXH64_reset(state.get(), 0) == XXH_ERROR)
        return {};
    QByteArray buffer(HashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), HashBlockBytes);
        // A negative count is a read error and 0 is the end of the file. A failed read returns
        // before the insert, so a partial hash never enters the cache.
        if (read < 0)
            return {};
        if (read == 0)
            break;
        if (XXH64_update(state.get(), buffer.constData(), size_t(read)) == XXH_ERROR)
            return {};
    }
    // Hashes are compared as text, so the width is fixed at 16 lower-case hex digits: 0xabc
    // becomes "0000000000000abc".
    const QString hash = QStringLiteral("%1").arg(quint64(XXH64_digest(state.get())), 16, 16, QLatin1Char('0'));

    // At 1000 entries 50 are dropped, leaving 950 before the insert. QHash has no age order, so
    // these are not necessarily the oldest; a dropped file is simply hashed again when needed.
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
    // The signal is emitted before startDownload returns its empty id, so a caller learns the
    // reason from the signal.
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
    // One download per log name at a time, as two would share the same destination path.
    if (m_client->isDownloading(logName))
        return refuseDownload({}, {}, QStringLiteral("Download already running"));

    // A random hex number, a hyphen and the current milliseconds. The refusals above happen before
    // an id exists and report an empty one.
    const QString id = QString::number(QRandomGenerator::global()->generate(), 16) + QLatin1Char('-')
        + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString path = folder + QLatin1Char('/') + logName;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return refuseDownload(id, {}, QStringLiteral("Cannot create destination directory"));
    const QUrl destination = QUrl::fromLocalFile(path);
    // A link already under this name could lead to a place outside the folder.
    if (QFileInfo(path).isSymLink())
        return refuseDownload(id, destination, QStringLiteral("Invalid log name"));

    // The size passed is the listed one, or 0 for a name that is not in the list.
    if (!m_client->startDownload(id, logName, path, m_availableLogsModel->sizeFor(logName)))
        return refuseDownload(id, destination, QStringLiteral("Unable to open destination file"));
    // Only a started download marks its row, so a refused one leaves the row untouched.
    m_availableLogsModel->setDownloadId(logName, id);
    return id;
}

void LogDownloadPresenter::onDownloadFinished(const QString& id, const QString& logName, const QUrl& destination,
                                              bool success, const QString& error)
{
    if (success) {
        // The status is set before the signal, so listeners already see the result. The full check
        // after the signal can reuse this hash from the cache.
        const QString hash = computeFileHash(destination.toLocalFile());
        const QString remote = m_availableLogsModel->remoteHashFor(logName);
        m_availableLogsModel->setSyncStatus(logName, hash == remote ? QStringLiteral("Synced")
                                                                    : QStringLiteral("NotSynced"));
    }
    emit downloadFinished(id, destination, success, error);
    checkLocalFiles();
    // The row is looked up by id when the timer fires, so a newer download of the same log, with
    // its own id, is not cleared.
    QTimer::singleShot(m_clearDownloadDelayMs, this, [this, id] { m_availableLogsModel->clearDownload(id); });
}

void LogDownloadPresenter::cancelDownload(QString downloadId)
{
    const std::optional<QUrl> destination = m_client->cancelDownload(downloadId);
    // With no destination from the client, neither the row changes nor a signal is sent.
    if (!destination)
        return;
    // A cancelled download loses its id at once, without the delay a finished one gets.
    m_availableLogsModel->clearDownload(downloadId);
    emit downloadFinished(downloadId, *destination, false, QStringLiteral("Cancelled"));
}

void LogDownloadPresenter::deleteLog(QString logName)
{
    // The row stays for now; it goes with the listing fetched after the client reports the command
    // as accepted.
    m_client->deleteLog(logName);
}

void LogDownloadPresenter::deleteAllLogs()
{
    m_client->deleteAllLogs();
}

void LogDownloadPresenter::finishCurrentLog()
{
    m_client->finishCurrentLog();
}
