/*
 * Opens UDP sockets for multicast DNS and turns what they receive into datagramReceived signals.
 * The constructor does the whole set-up in two passes: first a sending socket for each link-local
 * address, noting the interfaces used, then one group socket that joins on those interfaces. Both
 * kinds share onReadyRead().
 */
#include "MdnsTransport.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtDebug>

#include <algorithm>

#include "MdnsPacket.h"

namespace {

// Lets port 5353 be shared with another mDNS program on the machine.
constexpr auto BindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

bool servedInterface(const QNetworkInterface& interface)
{
    return interface.type() == QNetworkInterface::Ethernet || interface.type() == QNetworkInterface::Wifi;
}

} // namespace

MdnsUdpTransport::MdnsUdpTransport(QObject* parent) : MdnsTransport(parent)
{
    QList<QNetworkInterface> joined;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!servedInterface(interface))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv6Protocol || !address.isLinkLocal())
                continue;
            auto* socket = new QUdpSocket(this);
            m_sockets.append(socket);
            connect(socket, &QUdpSocket::readyRead, this, &MdnsUdpTransport::onReadyRead);
            // Port 0 lets the system choose. Binding comes first because the two multicast calls
            // below need a bound socket.
            if (!socket->bind(address, 0, BindMode))
                qInfo("Bind failed!");
            socket->setMulticastInterface(interface);
            if (!socket->joinMulticastGroup(mdns::groupAddress(), interface))
                qInfo("Failed to connect to multicast group");
            // An interface with two link-local addresses gets two sockets but is noted once, so
            // the group socket joins there once.
            if (std::none_of(joined.cbegin(), joined.cend(),
                             [&](const QNetworkInterface& known) { return known.index() == interface.index(); }))
                joined.append(interface);
        }
    }
    // No sending socket exists either in this case, so send() writes nothing.
    if (joined.isEmpty())
        return;

    // Sockets bound to a unicast address never see datagrams sent to the group.
    m_groupSocket = new QUdpSocket(this);
    connect(m_groupSocket, &QUdpSocket::readyRead, this, &MdnsUdpTransport::onReadyRead);
    if (!m_groupSocket->bind(QHostAddress::AnyIPv6, mdns::Port, BindMode)) {
        qInfo("Bind failed!");
        return;
    }
    for (const QNetworkInterface& interface : joined) {
        if (!m_groupSocket->joinMulticastGroup(mdns::groupAddress(), interface))
            qInfo("Failed to connect to multicast group");
    }
}

void MdnsUdpTransport::send(const QByteArray& datagram)
{
    // Each socket sends through the interface that setMulticastInterface() gave it.
    for (QUdpSocket* socket : std::as_const(m_sockets))
        socket->writeDatagram(datagram, mdns::groupAddress(), mdns::Port);
}

void MdnsUdpTransport::onReadyRead()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    if (!socket)
        return;
    // Reads until none is left: readyRead is not emitted again while a datagram waits unread.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (datagram.isValid())
            emit datagramReceived(datagram.data(), datagram.senderAddress());
    }
}
