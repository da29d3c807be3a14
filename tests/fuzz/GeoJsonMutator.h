#pragma once
// A structure-aware mutator for GeoJSON track files: the document is read
// into a small JSON tree, one change is made to its GeoJSON shape (types,
// coordinate nesting, properties, edge numbers, copied parts) and the tree
// is written back as valid JSON. Used by fuzz targets whose code under test
// libFuzzer cannot see (script in the JavaScript engine).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geojsonfuzz {

struct Json
{
    struct Member;
    enum class Kind { Null, False, True, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // A number's literal, or a string's contents between the quotes, both as
    // written (escapes kept), so that what reads back is what was read.
    std::string text;
    std::vector<Json> items;
    std::vector<Member> members;
};

struct Json::Member
{
    std::string key;
    Json value;
};

// Strict JSON (RFC 8259) of at most maxDepth nested arrays and objects.
std::optional<Json> parse(std::string_view text, int maxDepth = 2000);
std::string serialise(const Json& value);

// libFuzzer's mutator and cross-over contracts: the result is written into
// data (at most maxSize bytes) and its size returned; 0 means no result.
// Input that is no JSON goes to fallback (libFuzzer's own mutator).
using ByteMutator = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);
std::size_t mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed, ByteMutator fallback);
std::size_t crossOver(const std::uint8_t* first, std::size_t firstSize, const std::uint8_t* second,
                      std::size_t secondSize, std::uint8_t* out, std::size_t maxOutSize, unsigned seed);

} // namespace geojsonfuzz
