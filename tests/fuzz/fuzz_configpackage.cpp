// libFuzzer target: any bytes as a configuration package (a file the user
// opens, the byte slots). The bytes are tried as they are, and once more with
// a valid tag, since the keys are known to anyone with the program: either
// the package is refused, or its payload packages again to the same payload.
#include "FuzzSupport.h"

#include "service/configpackage/ConfigPackage.h"
#include "service/configpackage/ConfigPackageCodec.h"
#include "service/configpackage/ConfigPackageKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    static const configcodec::Keys keys = ConfigPackageKeys::current();

    QByteArray package = fuzz::bytes(data, size);
    QByteArray payload;
    (void)ConfigPackage::unpackString(package, &payload);

    if (package.size() < configcodec::kMinPackageSize)
        return 0;
    auto* bytes = reinterpret_cast<std::uint8_t*>(package.data());
    const auto signedLength = std::uint32_t(package.size() - configcodec::kTagSize);
    configcodec::hmacSha256(keys.tag.data(), std::uint32_t(keys.tag.size()), bytes, signedLength, bytes + signedLength);
    fuzz::require(configcodec::verifyPackage(keys, bytes, std::uint32_t(package.size())));
    if (!ConfigPackage::unpackString(package, &payload))
        return 0;
    const QByteArray again = ConfigPackage::packageString(payload);
    QByteArray back;
    fuzz::require(ConfigPackage::unpackString(again, &back) && back == payload);
    return 0;
}
