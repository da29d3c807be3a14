// libFuzzer target: any bytes as a /proc/<pid>/status text. The reader must
// give either nothing or both figures, whole kilobytes in bytes.
#include <cstdint>
#include <cstdlib>

#include "platform/ProcessStats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto memory = platform::parseProcStatus(text);
    if (memory && (memory->physicalBytes % 1024 != 0 || memory->reservedBytes % 1024 != 0))
        std::abort();
    if (memory && (!text.contains("VmRSS:") || !text.contains("VmData:")))
        std::abort();
    return 0;
}
