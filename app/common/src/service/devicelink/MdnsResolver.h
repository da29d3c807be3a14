#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QString>

class MdnsTransport;

// \brief Resolves ".local" host names with multicast DNS over IPv6
// link-local addresses and answers queries for a host name of its own;
// every other name goes to the system resolver. Each result comes as one
// hostFound().
//
// Every answer that parses yields the one address it names, whether asked
// for or not. Labels longer than 63 bytes are refused, as DNS has no room for
// them. Lives and works on the thread that creates it.
class MdnsResolver : public QObject
{
    Q_OBJECT

public:
    // With sockets on the machine's link-local addresses.
    explicit MdnsResolver(QObject* parent = nullptr);
    // Over the given transport, which the resolver takes as its child.
    explicit MdnsResolver(MdnsTransport* transport, QObject* parent = nullptr);

    [[nodiscard]] QString hostName() const { return m_hostName; }
    [[nodiscard]] uint ttl() const { return m_ttl; }

signals:
    void hostFound(QHostInfo info);

public slots:
    void setTTL(uint ttl);
    void lookup(QString name);
    void setHostName(QString name);

private slots:
    void onDatagram(QByteArray data, QHostAddress sender);
    void readQuery(QByteArray data);
    void readResponse(QByteArray data);
    void sendPacket(QByteArray data);
    void sendResponse(ushort query_id);

private:
    quint32 m_ttl = 4500;
    QString m_hostName;
    MdnsTransport* m_transport;
};
