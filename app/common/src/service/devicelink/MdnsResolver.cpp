/*
 * Turns host names into addresses by two routes that end in the same hostFound signal. lookup()
 * hands a name outside ".local" to the system resolver and sends a multicast query for the others;
 * no pending query is kept, so one without an answer gives no signal. Datagrams from the transport
 * enter at onDatagram(), which turns answers into results and has queries compared with the
 * resolver's own host name. Queries are answered only once setHostName() has set that name.
 */
#include "MdnsResolver.h"

#include <QNetworkInterface>
#include <QtDebug>

#include "MdnsPacket.h"
#include "MdnsTransport.h"

namespace {

bool endsInLocal(const QString& name, Qt::CaseSensitivity sensitivity)
{
    return name.endsWith(QLatin1String(".local"), sensitivity);
}

// Labels of 1 to 63 bytes fit a packet; the warning names the operation.
bool labelsFit(const mdns::Labels& labels, const char* operation)
{
    if (labels.first.isEmpty() || labels.last.isEmpty()) {
        qWarning("%s: Empty host name specified", operation);
        return false;
    }
    // Counted in UTF-8 bytes, as packed: 32 times "ü" is 64 bytes and refused.
    for (const QString& label : {labels.first, labels.last}) {
        if (label.toUtf8().size() > mdns::MaxLabelBytes) {
            qWarning().nospace() << operation << ": " << label << " is too long!";
            return false;
        }
    }
    return true;
}

} // namespace

MdnsResolver::MdnsResolver(QObject* parent) : MdnsResolver(new MdnsUdpTransport, parent)
{}

MdnsResolver::MdnsResolver(MdnsTransport* transport, QObject* parent) : QObject(parent), m_transport(transport)
{
    // The transport must not be null and must live on this thread, as setParent() needs both
    // objects on one.
    m_transport->setParent(this);
    connect(m_transport, &MdnsTransport::datagramReceived, this, &MdnsResolver::onDatagram);
}

void MdnsResolver::setTTL(uint ttl)
{
    m_ttl = ttl;
}

void MdnsResolver::lookup(QString name)
{
    if (name.isEmpty()) {
        qWarning("MdnsResolver::lookup: Empty host name specified");
        return;
    }
    const QString normalized = mdns::normalizeName(name);
    if (normalized.isEmpty())
        return;
    // "Box.LOCAL" counts as local here, while setHostName() takes the suffix in lower case only.
    if (!endsInLocal(normalized, Qt::CaseInsensitive)) {
        // A failed system lookup arrives through hostFound as well, with its error set.
        QHostInfo::lookupHost(normalized, this, &MdnsResolver::hostFound);
        return;
    }
    const mdns::Labels labels = mdns::labelsOf(normalized);
    if (!labelsFit(labels, "MdnsResolver::lookup"))
        return;
    sendPacket(mdns::queryPacket(labels));
}

void MdnsResolver::setHostName(QString name)
{
    // A refused name leaves the former one in place. Names ending in "." are refused here too, so
    // normalizeName() cannot return an empty name below.
    if (name.contains(QLatin1Char('.')) && !endsInLocal(name, Qt::CaseSensitive)) {
        qWarning("Invalid domain name");
        return;
    }
    m_hostName = mdns::normalizeName(name);
}

void MdnsResolver::onDatagram(QByteArray data, QHostAddress)
{
    switch (mdns::kindOf(data)) {
    case mdns::Kind::Query: readQuery(data); break;
    case mdns::Kind::Answer: readResponse(data); break;
    case mdns::Kind::Dropped: break;
    }
}

void MdnsResolver::readQuery(QByteArray data)
{
    const std::optional<mdns::Question> question = mdns::questionFromQuery(data);
    if (!question || m_hostName.isEmpty())
        return;
    // A question for "box" or "BOX.local" matches the host name "box.local".
    if (mdns::normalizeName(question->name).compare(m_hostName, Qt::CaseInsensitive) == 0)
        sendResponse(question->id);
}

void MdnsResolver::readResponse(QByteArray data)
{
    const QString name = mdns::hostNameFromResponse(data);
    const QHostAddress address = mdns::addressFromResponse(data);
    if (name.isEmpty() || address.isNull()) {
        qInfo("Couldn't parse mdns response");
        return;
    }
    // Answers are not matched against questions: each yields its result.
    QHostInfo info(-1);
    info.setHostName(name);
    info.setAddresses({address});
    info.setError(QHostInfo::NoError);
    emit hostFound(info);
}

void MdnsResolver::sendPacket(QByteArray data)
{
    if (!data.isEmpty())
        m_transport->send(data);
}

void MdnsResolver::sendResponse(ushort query_id)
{
    if (m_hostName.isEmpty() || !endsInLocal(m_hostName, Qt::CaseSensitive))
        return;
    const mdns::Labels labels = mdns::labelsOf(m_hostName);
    QHostAddress ipv4;
    QList<QHostAddress> ipv6;
    // Read anew for each answer, so a changed address shows in the next one.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback())
            continue;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            // The packet has one A record, so the first IPv4 address wins.
            if (ipv4.isNull())
                ipv4 = address;
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            ipv6.append(address);
        }
    }
    if (!labelsFit(labels, "MdnsResolver::sendResponse"))
        return;
    sendPacket(mdns::answerPacket(query_id, labels, m_ttl, ipv4, ipv6));
}
