// libFuzzer target: any bytes as the body of a refused login reply. The text
// shown is never empty.
#include "FuzzSupport.h"

#include "links/TextClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::require(!TextClient::loginFailureText(fuzz::bytes(data, size)).isEmpty());
    return 0;
}
