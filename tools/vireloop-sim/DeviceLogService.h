#pragma once

#include "LocalHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace sim {

// \brief A recording device's log server on 127.0.0.1: the files of one
// folder served as "/logs.json" (the listing with each file's XXH64),
// "/logs/<name>" (the file, streamed), "/logs-clear" (one file by the "file"
// query item, or all) and "/log-control?action=finish".
//
// Every request line is recorded. Switches make the faults a client must
// survive: another listing body, an HTTP status, slow chunks, a body shorter
// than its Content-Length, a close without Content-Length, a chunked body
// without its last chunk, more bytes than listed and a dropped connection.
class DeviceLogService : public QObject
{
    Q_OBJECT

public:
    enum class Fault {
        None,
        ContentLengthAboveBody, // announces more than it sends, then closes
        CloseWithoutLength, // no Content-Length, half the file, then closes
        ChunkedWithoutLastChunk, // chunked, half the file, no final chunk
        MoreBytesThanListed, // the file and 16 more bytes
        Drop, // half the file, then the connection is reset
    };

    explicit DeviceLogService(const QString& folder, QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // "http://127.0.0.1:<port>" followed by the path prefix.
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] QString folder() const { return m_folder; }

    // Requests are served below this path ("" or like "/device").
    void setPathPrefix(const QString& prefix) { m_prefix = prefix; }
    // The listing's body as given; a null array restores the real listing.
    void setRawListing(const QByteArray& body) { m_rawListing = body; }
    void setBytesTotal(qint64 bytes) { m_bytesTotal = bytes; }
    // Every reply gets this status with an empty body; 0 serves normally.
    void setStatus(int status) { m_status = status; }
    // File bodies go out in chunks of this size, one every delayMs; 0 sends
    // the body at once.
    void setChunks(int bytes, int delayMs);
    void setFault(Fault fault) { m_fault = fault; }

    // "GET <target>" of every request so far.
    [[nodiscard]] const QList<QByteArray>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    [[nodiscard]] int finishCount() const { return m_finishCount; }

    // The listing of the folder as the device writes it.
    [[nodiscard]] QByteArray listing() const;
    // 16 lower-case hexadecimal digits of XXH64 (seed 0).
    [[nodiscard]] static QString xxh64(const QByteArray& bytes);

signals:
    void requestReceived(QByteArray line);

private:
    void handle(QTcpSocket* connection, const HttpRequest& request);
    void serveFile(QTcpSocket* connection, const QString& name);
    [[nodiscard]] static bool isPlainName(const QString& name);

    LocalHttpServer m_server;
    QString m_folder;
    QString m_prefix;
    QByteArray m_rawListing;
    qint64 m_bytesTotal = 64 * 1024 * 1024;
    int m_status = 0;
    int m_chunkBytes = 0;
    int m_chunkDelayMs = 0;
    Fault m_fault = Fault::None;
    QList<QByteArray> m_requests;
    int m_finishCount = 0;
};

} // namespace sim
