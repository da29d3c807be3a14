// libFuzzer target: any text as an enumeration text (a channel database row,
// a user enumeration of a device configuration), in either of its forms.
// Entries that parse write back to text that parses to the same entries.
#include "FuzzSupport.h"

#include "service/channels/EnumParser.h"

namespace {

bool sameEntries(const EnumParser::Entries& a, const EnumParser::Entries& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].value != b[k].value || a[k].name != b[k].name || a[k].description != b[k].description
            || a[k].shortName != b[k].shortName)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const EnumParser::Entries entries = EnumParser::parse(text);
    const QMap<int, QString> map = EnumParser::parseToMap(text);
    fuzz::require(map.size() <= qsizetype(entries.size()));
    (void)EnumParser::parsePairs(text);
    (void)EnumParser::parseJson(text);
    if (EnumParser::isJsonFormat(text))
        fuzz::require(sameEntries(EnumParser::parseJson(EnumParser::toJson(entries)), entries));
    return 0;
}
