/*
 * Serves a folder of log files over local HTTP: a JSON listing with sizes and hashes, downloads,
 * deletion, and a finish action that is only counted. handle records each request and then lets a
 * forced status win before it looks at method, prefix and route. Downloads pass through
 * StreamedBody, which paces the body and ends the connection, so that a chosen fault can make
 * head, body and ending disagree. The folder is read again for each generated listing and each
 * download, so changes on disk show at once.
 */
#include "DeviceLogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <xxhash.h>

#include <memory>

namespace sim {

namespace {

// Sends a reply body piece by piece and ends the connection as told.
class StreamedBody : public QObject
{
public:
    enum class End { Close, Reset };

    // The connection is the parent, so this object is deleted along with it and needs no other
    // owner. A chunkBytes of zero or less means the whole body in one piece; the minimum of 1
    // keeps the piece size positive for an empty body.
    StreamedBody(QTcpSocket* connection, QByteArray body, bool chunked, int chunkBytes, int delayMs, End end)
        : QObject(connection)
        , m_connection(connection)
        , m_body(std::move(body))
        , m_chunked(chunked)
        , m_chunkBytes(chunkBytes > 0 ? chunkBytes : int(std::max<qsizetype>(m_body.size(), 1)))
        , m_end(end)
    {
        m_timer.setInterval(delayMs);
        connect(&m_timer, &QTimer::timeout, this, &StreamedBody::next);
        // Ending waits until the last piece has been queued and the socket's buffer is empty,
        // since a reset would throw away bytes still waiting there.
        connect(m_connection, &QTcpSocket::bytesWritten, this, [this] {
            if (m_done && m_connection->bytesToWrite() == 0)
                finish();
        });
    }

    void start()
    {
        // With a delay the first piece also waits one interval; without one all pieces are queued
        // before start() returns.
        if (m_timer.interval() > 0)
            m_timer.start();
        else
            while (!m_done)
                next();
    }

private:
    void next()
    {
        // Ten bytes in pieces of 4 go out as 4, 4 and 2. An empty body skips this and is done at
        // the first call.
        if (m_sent < m_body.size()) {
            const QByteArray piece = m_body.mid(m_sent, m_chunkBytes);
            m_sent += piece.size();
            // Each chunk starts with its size in hex, "1a" for 26 bytes. The closing zero-size
            // chunk is never written, which Fault::ChunkedWithoutLastChunk relies on.
            if (m_chunked)
                m_connection->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                m_connection->write(piece);
        }
        if (m_sent >= m_body.size()) {
            m_timer.stop();
            m_done = true;
            // If everything is already written, no further bytesWritten signal may come to end the
            // connection.
            if (m_connection->bytesToWrite() == 0)
                finish();
        }
    }

    void finish()
    {
        // Both next() and the bytesWritten handler can get here, but the connection is ended once.
        if (m_finished)
            return;
        m_finished = true;
        if (m_end == End::Reset)
            m_connection->abort();
        else
            m_connection->disconnectFromHost();
    }

    QTcpSocket* m_connection;
    QByteArray m_body;
    bool m_chunked;
    int m_chunkBytes;
    End m_end;
    QTimer m_timer;
    qsizetype m_sent = 0;
    bool m_done = false;
    bool m_finished = false;
};

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
}

} // namespace

DeviceLogService::DeviceLogService(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_server([this](QTcpSocket* connection, const HttpRequest& request) { handle(connection, request); })
    , m_folder(folder)
{}

bool DeviceLogService::listen(quint16 port)
{
    return m_server.listen(port);
}

QUrl DeviceLogService::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1%2").arg(m_server.hostAndPort(), m_prefix));
}

void DeviceLogService::setChunks(int bytes, int delayMs)
{
    m_chunkBytes = bytes;
    m_chunkDelayMs = delayMs;
}

QString DeviceLogService::xxh64(const QByteArray& bytes)
{
    // Seed 0, written as 16 hex digits with leading zeros: a hash of 255 would read
    // "00000000000000ff".
    const XXH64_hash_t hash = XXH64(bytes.constData(), size_t(bytes.size()), 0);
    return QStringLiteral("%1").arg(quint64(hash), 16, 16, QLatin1Char('0'));
}

QByteArray DeviceLogService::listing() const
{
    QJsonArray files;
    qint64 used = 0;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : entries) {
        QFile file(info.filePath());
        // A file that can't be opened is left out of both the list and the used bytes.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        used += bytes.size();
        files.append(QJsonObject{{"name", info.fileName()}, {"size", qint64(bytes.size())}, {"xxhash", xxh64(bytes)}});
    }
    return QJsonDocument(QJsonObject{{"bytesUsed", used}, {"bytesTotal", m_bytesTotal}, {"fileInfo", files}})
        .toJson(QJsonDocument::Compact);
}

bool DeviceLogService::isPlainName(const QString& name)
{
    // Keeps a name to an entry directly in the folder: separators, "." and ".." would point
    // elsewhere. Callers test this before they open or remove a file.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\')
        && !name.contains(QChar(0));
}

void DeviceLogService::handle(QTcpSocket* connection, const HttpRequest& request)
{
    const QByteArray line = request.method + ' ' + request.target;
    m_requests.append(line);
    emit requestReceived(line);
    if (m_status != 0) {
        LocalHttpServer::respond(connection, m_status, {}, {});
        return;
    }
    if (request.method != "GET") {
        LocalHttpServer::respond(connection, 400, {}, {});
        return;
    }
    // Decoded before routing, so "/logs/a%2Fb" arrives as the name "a/b" and is refused by
    // isPlainName.
    const QString path = request.url.path(QUrl::FullyDecoded);
    // The slash makes the prefix end at a path segment: with the prefix "/api", "/apix/logs.json"
    // gets 404 and "/api/logs.json" leaves the route "/logs.json".
    if (!path.startsWith(m_prefix + '/')) {
        LocalHttpServer::respond(connection, 404, {}, {});
        return;
    }
    const QString route = path.mid(m_prefix.size());
    const QUrlQuery query(request.url);
    if (route == "/logs.json") {
        // Tests for null, not empty, so a preset listing that is empty but not null is still sent
        // as it is.
        LocalHttpServer::respond(connection, 200, m_rawListing.isNull() ? listing() : m_rawListing);
    } else if (route.startsWith("/logs/")) {
        serveFile(connection, route.mid(6));
    } else if (route == "/logs-clear") {
        // The query's "+" stays a plus; a space comes as %20.
        const QString file = query.queryItemValue("file", QUrl::FullyDecoded);
        // The parameter's presence decides, not its value: "?file=" gets 404 rather than clearing
        // the folder.
        if (query.hasQueryItem("file")) {
            if (!isPlainName(file) || !QFile::remove(QDir(m_folder).filePath(file))) {
                LocalHttpServer::respond(connection, 404, {}, {});
                return;
            }
        } else {
            for (const QString& name : QDir(m_folder).entryList(QDir::Files))
                QFile::remove(QDir(m_folder).filePath(name));
        }
        LocalHttpServer::respond(connection, 200, "{}");
    } else if (route == "/log-control" && query.queryItemValue("action") == "finish") {
        ++m_finishCount;
        LocalHttpServer::respond(connection, 200, "{}");
    } else {
        LocalHttpServer::respond(connection, 404, {}, {});
    }
}

void DeviceLogService::serveFile(QTcpSocket* connection, const QString& name)
{
    QFile file(QDir(m_folder).filePath(name));
    // The name is tested first, so a refused one is never opened.
    if (!isPlainName(name) || !file.open(QIODevice::ReadOnly)) {
        LocalHttpServer::respond(connection, 404, {}, {});
        return;
    }
    QByteArray body = file.readAll();
    connection->readAll();

    QByteArray head = statusLine(200) + "Content-Type: application/octet-stream\r\n";
    bool chunked = false;
    auto end = StreamedBody::End::Close;
    switch (m_fault) {
    case Fault::None: head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n"; break;
    // A 50-byte file is announced as 150, so the client is still owed 100 bytes when the
    // connection closes.
    case Fault::ContentLengthAboveBody:
        head += "Content-Length: " + QByteArray::number(body.size() + 100) + "\r\n";
        break;
    // Without a length the close is the only end mark, so half a file looks like a complete reply.
    case Fault::CloseWithoutLength: body.truncate(body.size() / 2); break;
    case Fault::ChunkedWithoutLastChunk:
        head += "Transfer-Encoding: chunked\r\n";
        body.truncate(body.size() / 2);
        chunked = true;
        break;
    // Head and body agree here; only the size and hash in the listing reveal the 16 extra bytes.
    case Fault::MoreBytesThanListed:
        body.append(QByteArray(16, 'x'));
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        break;
    case Fault::Drop:
        // The length is taken before the body is cut, so the head promises the full file and the
        // reset comes after half of it.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        body.truncate(body.size() / 2);
        end = StreamedBody::End::Reset;
        break;
    }
    head += "Connection: close\r\n\r\n";
    connection->write(head);
    auto* stream = new StreamedBody(connection, std::move(body), chunked, m_chunkBytes, m_chunkDelayMs, end);
    stream->start();
}

} // namespace sim
