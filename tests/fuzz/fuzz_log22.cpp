// libFuzzer target, linked with vireloop_common: any bytes as a device log.
// The reader walks it from the start and from offsets taken from the input,
// then the data logger imports it. Whatever the bytes, nothing reads outside
// the record data, and an import either installs every record or changes
// nothing.
#include "FuzzSupport.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "service/datalogger/DataLogger.h"
#include "service/datalogger/Log22.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    const QByteArray bytes = fuzz::bytes(data, size);

    log22::Log log(bytes);
    qint64 records = 0;
    while (const log22::Record* record = log.nextRecord()) {
        ++records;
        if (log.position() > log.decompressedSize())
            std::abort();
        (void)record;
    }
    if (!log.isValid() && (records != 0 || log.decompressedSize() != 0))
        std::abort();
    // Arbitrary positions from the input's last bytes.
    if (size >= 4) {
        quint32 offset;
        std::memcpy(&offset, data + size - 4, sizeof offset);
        for (const quint32 at : {offset, offset % (log.decompressedSize() + 1), log.decompressedSize()}) {
            log.seek(at);
            while (log.nextRecord()) {}
        }
    }

    DataLogger logger(nullptr);
    logger.loadFromLog22(std::make_shared<log22::Log>(bytes));
    if (logger.sampleCount() != (records > 0 ? records : 0))
        std::abort();
    if (logger.recordNewData() != (records == 0))
        std::abort();
    return 0;
}
