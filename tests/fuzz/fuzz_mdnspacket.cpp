// libFuzzer target: a datagram as the mDNS resolver receives it. Every reader
// must stay inside the bytes; whatever parses must be writable again.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "service/devicelink/MdnsPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    switch (mdns::kindOf(datagram)) {
    case mdns::Kind::Query:
        if (const auto question = mdns::questionFromQuery(datagram)) {
            const QString name = mdns::normalizeName(question->name);
            if (!name.isEmpty())
                (void)mdns::queryPacket(mdns::labelsOf(name));
        }
        break;
    case mdns::Kind::Answer:
        (void)mdns::hostNameFromResponse(datagram);
        (void)mdns::addressFromResponse(datagram).toString();
        break;
    case mdns::Kind::Dropped: break;
    }
    return 0;
}
