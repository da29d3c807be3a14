#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

/// \brief Where the mDNS resolver sends and receives its datagrams: the
/// group FF02::FB port 5353 on every link it serves.
class MdnsTransport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Writes one datagram to the group on every link.
    virtual void send(const QByteArray& datagram) = 0;

signals:
    // One signal per datagram received, with the address it came from.
    void datagramReceived(QByteArray data, QHostAddress sender);
};

// \brief The resolver's sockets: one per IPv6 link-local address of the
// machine's Ethernet and Wi-Fi interfaces, bound to that address and a port
// the system picks, for the queries, the answers and the replies sent back
// to them; and one on port 5353, joined to the group on each of those
// interfaces, that receives the queries and answers sent to the group.
// The interfaces are those present at construction.
class MdnsUdpTransport : public MdnsTransport
{
    Q_OBJECT

public:
    explicit MdnsUdpTransport(QObject* parent = nullptr);

    void send(const QByteArray& datagram) override;

private slots:
    void onReadyRead();

private:
    QList<QUdpSocket*> m_sockets;
    QUdpSocket* m_groupSocket = nullptr;
};
