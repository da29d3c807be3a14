/*
 * Changes GeoJSON text by its structure instead of byte by byte. The bytes are parsed into a tree
 * of Json nodes, a randomly chosen change is made to the tree, and the result is written back if
 * it fits the size limit; otherwise the text is read again for another attempt. Numbers and
 * strings keep their source spelling from the reader to the writer, so whatever is put into a node
 * must already be spelled as JSON. The random choices come from one generator seeded by the
 * caller.
 */
#include "GeoJsonMutator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>

namespace geojsonfuzz {

namespace {

// Parsing

class Parser
{
public:
    // The view is not copied, so the text has to outlive the parser. maxDepth is the number of
    // containers that may be open at once: with 1, [] is read and [[]] is refused.
    Parser(std::string_view text, int maxDepth) : m_text(text), m_maxDepth(maxDepth) {}

    // Accepts one value with optional white space around it. Anything left over makes the whole
    // text invalid, which is how 01 fails: parseNumber() stops after the 0 and the 1 remains.
    std::optional<Json> document()
    {
        Json value;
        skipSpace();
        if (!parseValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Needs !atEnd(), which the callers establish first.
    char peek() const { return m_text[m_pos]; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    // substr stops at the end of the text, so a truncated word such as tru compares unequal
    // instead of being read past the end.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // The first character picks the reader. What starts no other kind goes to parseNumber(), which
    // refuses it unless it is a minus sign or a digit. After a failure out may be half filled and
    // has to be dropped.
    bool parseValue(Json& out, int depth)
    {
        if (atEnd())
            return false;
        switch (peek()) {
        case '{': return depth < m_maxDepth && parseObject(out, depth + 1);
        case '[': return depth < m_maxDepth && parseArray(out, depth + 1);
        case '"': out.kind = Json::Kind::String; return parseString(out.text);
        case 't': out.kind = Json::Kind::True; return literal("true");
        case 'f': out.kind = Json::Kind::False; return literal("false");
        case 'n': out.kind = Json::Kind::Null; return literal("null");
        default: out.kind = Json::Kind::Number; return parseNumber(out.text);
        }
    }

    // False when there was no digit at all, which is what refuses 1. and 1e.
    bool digits()
    {
        const std::size_t start = m_pos;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos > start;
    }

    // Checks the grammar without computing a value and keeps the spelling, so 1e999, -0 or 1E+2
    // come out of write() as they went in.
    bool parseNumber(std::string& out)
    {
        const std::size_t start = m_pos;
        if (!atEnd() && peek() == '-')
            ++m_pos;
        if (atEnd())
            return false;
        if (peek() == '0')
            ++m_pos;
        else if (!digits())
            return false;
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!digits())
                return false;
        }
        out.assign(m_text.substr(start, m_pos - start));
        return true;
    }

    static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // Stores the text between the quotes with its escapes left undecoded, so that write() can put
    // it back unchanged. Two spellings of the same key, one of them escaped, therefore count as
    // different keys.
    bool parseString(std::string& out)
    {
        const std::size_t start = ++m_pos;
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                out.assign(m_text.substr(start, m_pos - start));
                ++m_pos;
                return true;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative there,
            // pass for control characters and make the parser refuse UTF-8 text.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            if (++m_pos >= m_text.size())
                return false;
            const char escaped = peek();
            if (escaped == 'u') {
                // m_pos is on the u, so the last of the four hex digits sits at m_pos + 4 and has
                // to lie inside the text. Surrogates are not matched in pairs, so a lone one
                // passes.
                if (m_pos + 4 >= m_text.size())
                    return false;
                for (std::size_t k = 1; k <= 4; ++k) {
                    if (!isHex(m_text[m_pos + k]))
                        return false;
                }
                m_pos += 5;
            } else if (std::strchr("\"\\/bfnrt", escaped) != nullptr && escaped != '\0') {
                // strchr also finds the zero that ends its list, so a zero byte after the
                // backslash had to be ruled out separately.
                ++m_pos;
            } else {
                return false;
            }
        }
        return false;
    }

    // Called with the opening bracket still unread. After a comma the loop demands another value,
    // so [1,] fails at the closing bracket.
    bool parseArray(Json& out, int depth)
    {
        out.kind = Json::Kind::Array;
        ++m_pos;
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return true;
        }
        while (true) {
            Json item;
            skipSpace();
            if (!parseValue(item, depth))
                return false;
            out.items.push_back(std::move(item));
            skipSpace();
            if (atEnd())
                return false;
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return false;
            ++m_pos;
        }
    }

    // Members stay in the order read, repeated keys included, because member() goes by which of
    // them comes last.
    bool parseObject(Json& out, int depth)
    {
        out.kind = Json::Kind::Object;
        ++m_pos;
        skipSpace();
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return true;
        }
        while (true) {
            std::string key;
            Json value;
            skipSpace();
            if (atEnd() || peek() != '"' || !parseString(key))
                return false;
            skipSpace();
            if (atEnd() || peek() != ':')
                return false;
            ++m_pos;
            skipSpace();
            if (!parseValue(value, depth))
                return false;
            out.members.push_back({std::move(key), std::move(value)});
            skipSpace();
            if (atEnd())
                return false;
            if (peek() == '}') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return false;
            ++m_pos;
        }
    }

    std::string_view m_text;
    int m_maxDepth;
    std::size_t m_pos = 0;
};

// Adds the tree to out without white space, so a document that was only parsed comes out no longer
// than it went in. Text and keys are not escaped here; they must already be valid between quotes.
void write(const Json& value, std::string& out)
{
    switch (value.kind) {
    case Json::Kind::Null: out += "null"; break;
    case Json::Kind::False: out += "false"; break;
    case Json::Kind::True: out += "true"; break;
    case Json::Kind::Number: out += value.text; break;
    case Json::Kind::String:
        out += '"';
        out += value.text;
        out += '"';
        break;
    case Json::Kind::Array:
        out += '[';
        for (std::size_t k = 0; k < value.items.size(); ++k) {
            if (k > 0)
                out += ',';
            write(value.items[k], out);
        }
        out += ']';
        break;
    case Json::Kind::Object:
        out += '{';
        for (std::size_t k = 0; k < value.members.size(); ++k) {
            if (k > 0)
                out += ',';
            out += '"';
            out += value.members[k].key;
            out += "\":";
            write(value.members[k].value, out);
        }
        out += '}';
        break;
    }
}

// Counts nested arrays and objects only: 8.5 gives 0, [] gives 1 and [[8.5]] gives 2.
int depthOf(const Json& value)
{
    int deepest = 0;
    for (const Json& item : value.items)
        deepest = std::max(deepest, depthOf(item));
    for (const auto& member : value.members)
        deepest = std::max(deepest, depthOf(member.value));
    return deepest + (value.kind == Json::Kind::Array || value.kind == Json::Kind::Object ? 1 : 0);
}

// What the mutations write

// Nesting kept below what parse() reads back, so that a mutated document
// stays open to further structured changes.
constexpr int kMaxDepth = 1500;

constexpr const char* kGeometryTypes[] = {"Point",   "MultiPoint",   "LineString",        "MultiLineString",
                                          "Polygon", "MultiPolygon", "GeometryCollection"};
// Feature types, unknown ones and names an object inherits in JavaScript.
constexpr const char* kOtherTypes[] = {"Feature",  "FeatureCollection", "Circle",   "point",       "LINESTRING",
                                       "",         "Polygon ",          "Topology", "constructor", "__proto__",
                                       "toString", "hasOwnProperty"};
constexpr const char* kKeys[] = {"type", "coordinates", "geometry", "geometries", "features", "properties", "Name",
                                 "name", "bbox",        "id",       "toString",   "valueOf",  "__proto__",  "length"};
// Feature names: the words that pick a colour, and the blank ones.
constexpr const char* kNames[] = {
    "Start/Finish",  "Start",           "start line",    "Sector 1",      "SECTOR 2", "Corner 3", "Straight",
    "Back Straight", "Pit Lane Corner", "Turn 1",        "DANGER",        "CAUTION",  "Paddock",  "",
    "   ",           " Start ",         "Kurve \\u00fc", "Ecke \xc3\xa4", "\\u0000",  "\\ud800",  "\\n\\t"};
// Limits of the map and of doubles.
constexpr const char* kNumbers[] = {"0",
                                    "-0",
                                    "90",
                                    "-90",
                                    "180",
                                    "-180",
                                    "85.0511",
                                    "-85.0511",
                                    "85.0512",
                                    "90.000001",
                                    "-90.000001",
                                    "180.000001",
                                    "-180.000001",
                                    "360",
                                    "-360",
                                    "1e308",
                                    "-1e308",
                                    "1.7976931348623157e308",
                                    "-1.7976931348623157e308",
                                    "5e-324",
                                    "1e-320",
                                    "2.2250738585072014e-308",
                                    "0e999",
                                    "0.0000001",
                                    "1e16",
                                    "9007199254740993",
                                    "-9007199254740993",
                                    "123456789012345678901234567890",
                                    "1E+2",
                                    "47.2",
                                    "8.5",
                                    "10.0",
                                    "51.0"};
// Beyond a double: JavaScript reads 1e999 as Infinity, though Qt's JSON.parse
// refuses such a document.
constexpr const char* kOutOfRange[] = {"1e999", "-1e999", "1e-999", "1.8e308"};

// The number of array levels around the positions: a Polygon has a list of rings, each a list of
// positions, so 2. Names without such a depth, GeometryCollection among them, give -1.
int positionDepth(std::string_view type)
{
    if (type == "Point")
        return 0;
    if (type == "MultiPoint" || type == "LineString")
        return 1;
    if (type == "Polygon" || type == "MultiLineString")
        return 2;
    if (type == "MultiPolygon")
        return 3;
    return -1;
}

// The text is not checked, so it has to be a JSON number already.
Json makeNumber(std::string text)
{
    Json value;
    value.kind = Json::Kind::Number;
    value.text = std::move(text);
    return value;
}

// Writes the shortest text that reads back as the same double. An overflow, such as 1e308 times
// 1e5, is capped at the largest double of its sign; NaN is not greater than 0 and so gets the
// negative one.
Json makeNumber(double number)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string text(buffer, result.ptr);
    // to_chars writes "inf" and "nan"; JSON has neither.
    if (!std::isfinite(number))
        text = number > 0 ? "1.7976931348623157e308" : "-1.7976931348623157e308";
    return makeNumber(std::move(text));
}

Json makeLiteral(Json::Kind kind)
{
    Json value;
    value.kind = kind;
    return value;
}

Json makeString(std::string text)
{
    Json value;
    value.kind = Json::Kind::String;
    value.text = std::move(text);
    return value;
}

Json makeArray(std::vector<Json> items = {})
{
    Json value;
    value.kind = Json::Kind::Array;
    value.items = std::move(items);
    return value;
}

Json makeObject(std::vector<Json::Member> members = {})
{
    Json value;
    value.kind = Json::Kind::Object;
    value.members = std::move(members);
    return value;
}

// The pointer leads into the object's member vector and lasts only until that vector changes.
const Json* member(const Json& object, std::string_view key)
{
    // JSON.parse keeps the last of repeated keys.
    for (auto it = object.members.rbegin(); it != object.members.rend(); ++it) {
        if (it->key == key)
            return &it->value;
    }
    return nullptr;
}

// Casting const away is allowed, since the object passed in here is not const, and it saves a
// second version of the search.
Json* member(Json& object, std::string_view key)
{
    return const_cast<Json*>(member(std::as_const(object), key));
}

// Replaces the member that counts, the last one with that key, and leaves earlier repeats alone:
// {"a":1,"a":2} with the value 3 becomes {"a":1,"a":3}. A new key goes to the end.
void setMember(Json& object, const std::string& key, Json value)
{
    if (Json* existing = member(object, key))
        *existing = std::move(value);
    else
        object.members.push_back({key, std::move(value)});
}

// Takes its argument by value, so that *node = wrapped(std::move(*node)) has moved the content out
// before the result is assigned to the same node.
Json wrapped(Json value)
{
    Json array = makeArray();
    array.items.push_back(std::move(value));
    return array;
}

Json inCollection(const char* type, const char* key, Json value)
{
    Json list = wrapped(std::move(value));
    Json object = makeObject({{"type", makeString(type)}});
    // Added separately because a braced list would copy its elements, and with them the whole tree
    // below.
    object.members.push_back({key, std::move(list)});
    return object;
}

bool anyNode(const Json&)
{
    return true;
}

// The type may be of any kind, so callers check that it is a string before they rely on its text.
bool hasType(const Json& value)
{
    return value.kind == Json::Kind::Object && member(value, "type") != nullptr;
}

// Makes the random changes. With one standard library, the same seed and document lead to the same
// change. Pointers from pickNode() lead into the tree and go stale when a vector that holds the
// node is altered.
class Mutator
{
public:
    Mutator(unsigned seed, std::size_t maxSize) : m_random(seed), m_maxSize(maxSize) {}

    // Uniform from 0 to n - 1. For n = 0 the result is 0 without a draw, which is no valid index,
    // so callers test for an empty list first.
    std::size_t below(std::size_t n)
    {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    bool oneIn(std::size_t n) { return below(n) == 0; }
    template <typename T, std::size_t N>
    const T& pick(const T (&list)[N])
    {
        return list[below(N)];
    }

    // One change to the document of size bytes; false (and no change) when
    // the chosen change had nothing to work on.
    bool mutate(Json& root, std::size_t size)
    {
        // The size of the text that was read, used as the base for size estimates. As the writer
        // drops white space, the unchanged tree never needs more than this.
        m_size = size;
        // Arrays and numbers have two of the twelve cases each, the other changes one.
        switch (below(12)) {
        case 0: return changeType(root);
        case 1: return replaceWithNew(root);
        case 2:
        case 3: return changeArray(root);
        case 4: return changeNesting(root);
        case 5:
        case 6: return changeNumber(root);
        case 7: return changeObject(root);
        case 8: return changeProperties(root);
        case 9: return copyPart(root);
        case 10: return wrapInCollection(root);
        default: return changeDocument(root);
        }
    }

    // Part of donor in place of a part of root, like for like where it can.
    bool crossOver(Json& root, const Json& donor)
    {
        // Two times in three a typed object is asked for. When the donor has none, or none was
        // asked for, any node will do, and that pick cannot fail because the root itself counts.
        const Json* typed = oneIn(3) ? nullptr : pickNode(donor, hasType);
        const bool likeForLike = typed != nullptr;
        const Json& part = likeForLike ? *typed : *pickNode(donor, anyNode);

        if (likeForLike && oneIn(3)) {
            // A further feature or geometry beside the others.
            Json* list = findList(root, member(part, "geometry") != nullptr ? "features" : "geometries");
            // Without such a list in root the part replaces a node further down instead.
            if (list != nullptr) {
                list->items.insert(list->items.begin() + std::ptrdiff_t(below(list->items.size() + 1)), part);
                return true;
            }
        }
        Json* target = pickNode(root, likeForLike ? hasType : anyNode);
        // With no typed object in root, the whole document gives way to the part.
        if (target == nullptr)
            target = &root;
        Json copy = part;
        *target = std::move(copy);
        return true;
    }

private:
    // Calls visit on every node, depth first, until it returns true.
    template <typename Node, typename Visit>
    static bool walk(Node& value, Visit& visit)
    {
        // Parents come before their children, and a true from visit ends the walk on every level.
        if (visit(value))
            return true;
        for (auto& item : value.items) {
            if (walk(item, visit))
                return true;
        }
        for (auto& member : value.members) {
            if (walk(member.value, visit))
                return true;
        }
        return false;
    }

    // A node that wanted accepts, each as likely as any other, or null.
    template <typename Node, typename Wanted>
    Node* pickNode(Node& root, Wanted wanted)
    {
        // Two walks: the first counts the accepted nodes, the second stops at the drawn one. With
        // 3 accepted and index 1, the first accepted node lowers index to 0 and the second is
        // chosen. Both walks need the same order, so the tree must not change in between.
        std::size_t count = 0;
        auto counter = [&](Node& node) {
            count += wanted(node) ? 1 : 0;
            return false;
        };
        walk(root, counter);
        if (count == 0)
            return nullptr;
        std::size_t index = below(count);
        Node* chosen = nullptr;
        auto finder = [&](Node& node) {
            // Nodes that are not wanted leave index alone, since && then skips its right side.
            if (wanted(node) && index-- == 0)
                chosen = &node;
            return chosen != nullptr;
        };
        walk(root, finder);
        return chosen;
    }

    // The array under key in some object of the document, e.g. "features".
    Json* findList(Json& root, std::string_view key)
    {
        // member() finds the last of repeated keys both here and in the return, so the array
        // returned is the one that was tested.
        Json* owner = pickNode(root, [key](const Json& node) {
            const Json* list = node.kind == Json::Kind::Object ? member(node, key) : nullptr;
            return list != nullptr && list->kind == Json::Kind::Array;
        });
        return owner == nullptr ? nullptr : member(*owner, key);
    }

    // Generated parts

    std::string typeName() { return oneIn(3) ? pick(kOtherTypes) : pick(kGeometryTypes); }

    // One value in twelve is not made from a name, which is why changeType() looks at the kind
    // again.
    Json typeValue()
    {
        if (oneIn(12))
            return oneIn(2) ? edgeNumber() : Json{};
        return makeString(typeName());
    }

    Json number()
    {
        switch (below(5)) {
        case 0: return makeNumber(std::uniform_real_distribution<double>(-180, 180)(m_random));
        case 1: return makeNumber(std::uniform_real_distribution<double>(-90, 90)(m_random));
        // Whole numbers from -1000 to 1000: a draw of 0 gives -1000, one of 2000 gives 1000. The
        // cast comes before the subtraction, which would wrap around in the unsigned type.
        case 2: return makeNumber(double(std::int64_t(below(2001)) - 1000));
        default: return edgeNumber();
        }
    }

    Json edgeNumber() { return makeNumber(oneIn(16) ? pick(kOutOfRange) : pick(kNumbers)); }

    Json position()
    {
        std::vector<Json> items{number(), number()};
        if (oneIn(5))
            items.push_back(number());
        return makeArray(std::move(items));
    }

    // depth is the number of arrays around a position; zero or less gives a bare position. Each
    // level draws its length from counts, where one entry in eight is 0. At depth 4 there are at
    // most 5 * 5 * 5 * 5 = 625 positions.
    Json coordinates(int depth)
    {
        if (depth <= 0)
            return position();
        static constexpr std::size_t counts[] = {0, 1, 1, 2, 2, 3, 4, 5};
        const std::size_t count = pick(counts);
        std::vector<Json> items;
        for (std::size_t k = 0; k < count; ++k)
            items.push_back(coordinates(depth - 1));
        return makeArray(std::move(items));
    }

    // budget ends the recursion: at 0 a GeometryCollection stays empty, so geometry(2) nests at
    // most three of them in one another.
    Json geometry(int budget)
    {
        const std::string type = oneIn(8) ? pick(kOtherTypes) : pick(kGeometryTypes);
        Json value = makeObject({{"type", makeString(type)}});
        if (type == "GeometryCollection") {
            std::vector<Json> members;
            const std::size_t count = budget > 0 ? below(4) : 0;
            for (std::size_t k = 0; k < count; ++k)
                members.push_back(geometry(budget - 1));
            setMember(value, "geometries", makeArray(std::move(members)));
        } else {
            int depth = positionDepth(type);
            // Types without a depth, and one in six of the others, get a depth shifted by -1, 0 or
            // 1. A Polygon then draws from 1, 2 and 3; a type with -1 starts from 0.
            if (depth < 0 || oneIn(6))
                depth = std::max(0, depth) + int(below(3)) - 1;
            setMember(value, "coordinates", coordinates(depth));
        }
        return value;
    }

    Json nameValue()
    {
        switch (below(10)) {
        case 0: return number();
        case 1: return oneIn(2) ? Json{} : makeLiteral(Json::Kind::True);
        case 2: return oneIn(2) ? makeArray({makeString(pick(kNames))}) : makeObject();
        case 3:
            // An object that String() cannot turn into text.
            return makeObject({{"toString", number()}, {"valueOf", Json{}}});
        default: return makeString(pick(kNames));
        }
    }

    Json properties()
    {
        Json value = makeObject();
        // The two steps may hit the same spelling, where the second value replaces the first, or
        // leave Name and name side by side with different values.
        if (!oneIn(4))
            setMember(value, oneIn(3) ? "name" : "Name", nameValue());
        if (oneIn(4))
            setMember(value, oneIn(2) ? "name" : "Name", nameValue());
        return value;
    }

    Json feature(int budget)
    {
        Json value = makeObject({{"type", makeString("Feature")}});
        if (!oneIn(6))
            setMember(value, "properties", properties());
        setMember(value, "geometry", oneIn(10) ? Json{} : geometry(budget));
        return value;
    }

    Json featureCollection()
    {
        std::vector<Json> features;
        const std::size_t count = 1 + below(4);
        for (std::size_t k = 0; k < count; ++k)
            features.push_back(feature(2));
        Json value = makeObject({{"type", makeString("FeatureCollection")}});
        if (!oneIn(3))
            setMember(value, "name", nameValue());
        setMember(value, "features", makeArray(std::move(features)));
        return value;
    }

    // The generators called here get a small budget and none of them comes back to anyValue(), so
    // the value stays bounded.
    Json anyValue()
    {
        switch (below(9)) {
        case 0: return Json{};
        case 1: return makeLiteral(oneIn(2) ? Json::Kind::True : Json::Kind::False);
        case 2: return number();
        case 3: return makeString(oneIn(2) ? pick(kNames) : typeName());
        case 4: return makeArray();
        case 5: return makeObject();
        case 6: return position();
        case 7: return geometry(1);
        default: return feature(1);
        }
    }

    // A fitting value for a member of that name.
    Json valueFor(std::string_view key)
    {
        // One in five ignores the key, so that unfitting values turn up under known names too.
        if (oneIn(5))
            return anyValue();
        if (key == "type")
            return typeValue();
        if (key == "coordinates")
            return coordinates(int(below(5)));
        if (key == "geometry")
            return geometry(2);
        if (key == "geometries") {
            std::vector<Json> items;
            // Counts down from a single draw; below(4) in the loop condition would draw anew on
            // each pass.
            for (std::size_t k = below(4); k > 0; --k)
                items.push_back(geometry(1));
            return makeArray(std::move(items));
        }
        if (key == "features") {
            std::vector<Json> items;
            for (std::size_t k = below(4); k > 0; --k)
                items.push_back(feature(1));
            return makeArray(std::move(items));
        }
        if (key == "properties")
            return properties();
        if (key == "Name" || key == "name")
            return nameValue();
        return anyValue();
    }

    // Mutations

    bool changeType(Json& root)
    {
        Json* object = pickNode(root, hasType);
        if (object == nullptr)
            return false;
        setMember(*object, "type", typeValue());
        // Often with coordinates of the depth that type wants.
        const Json* type = member(*object, "type");
        // type leads into the object's members and may go stale once setMember() adds one. Each
        // branch below sets at most one member and does not read type afterwards.
        const int depth = type->kind == Json::Kind::String ? positionDepth(type->text) : -1;
        // When the draw goes the other way, the old coordinates stay under the new type and may no
        // longer match it.
        if (depth >= 0 && oneIn(2))
            setMember(*object, "coordinates", coordinates(depth));
        else if (type->kind == Json::Kind::String && type->text == "GeometryCollection" && oneIn(2))
            setMember(*object, "geometries", valueFor("geometries"));
        else if (type->kind == Json::Kind::String && type->text == "Feature" && oneIn(2))
            setMember(*object, "geometry", geometry(2));
        else if (type->kind == Json::Kind::String && type->text == "FeatureCollection" && oneIn(2))
            setMember(*object, "features", valueFor("features"));
        return true;
    }

    // Works on any document, as anyNode accepts the root. When the root is drawn, the whole
    // document is replaced.
    bool replaceWithNew(Json& root)
    {
        Json* node = pickNode(root, anyNode);
        switch (below(6)) {
        case 0: *node = geometry(2); break;
        case 1: *node = feature(2); break;
        case 2: *node = coordinates(int(below(5))); break;
        case 3: *node = featureCollection(); break;
        default: *node = anyValue(); break;
        }
        return true;
    }

    bool changeArray(Json& root)
    {
        Json* array = pickNode(root, [](const Json& node) { return node.kind == Json::Kind::Array; });
        if (array == nullptr)
            return false;
        std::vector<Json>& items = array->items;
        switch (below(8)) {
        case 0: items.clear(); break;
        case 1: // one element left
            if (items.empty())
                return false;
            // The braced list copies the element before the assignment discards the old ones.
            items = {items[below(items.size())]};
            break;
        case 2:
            if (items.empty())
                return false;
            items.erase(items.begin() + std::ptrdiff_t(below(items.size())));
            break;
        case 3: { // a copy beside the original
            if (items.empty())
                return false;
            const std::size_t k = below(items.size());
            Json copy = items[k];
            items.insert(items.begin() + std::ptrdiff_t(k), std::move(copy));
            break;
        }
        case 4: { // many copies, as far as the size allows
            if (items.empty())
                return false;
            const Json item = items[below(items.size())];
            // One more for the comma. With m_maxSize 4096, m_size 1096 and the item [8.5,47.2] of
            // 10 characters, room is 3000 / 11 = 272 copies. The draw asks for a power of two from
            // 1 to 32768, and the smaller number counts.
            const std::size_t itemSize = serialise(item).size() + 1;
            // The comparison keeps the unsigned subtraction from wrapping around.
            const std::size_t room = m_maxSize > m_size ? (m_maxSize - m_size) / itemSize : 0;
            const std::size_t count = std::min(room, std::size_t(1) << below(16));
            if (count == 0)
                return false;
            items.insert(items.begin() + std::ptrdiff_t(below(items.size() + 1)), count, item);
            break;
        }
        case 5: std::reverse(items.begin(), items.end()); break;
        case 6: { // an element of another kind: a position, a wrong type, a coordinate
            Json item = oneIn(2) ? anyValue() : (oneIn(2) ? number() : position());
            items.insert(items.begin() + std::ptrdiff_t(below(items.size() + 1)), std::move(item));
            break;
        }
        default: { // a position with fewer or more than two numbers
            // Two to four elements with a number in front are taken for a position and cut to one
            // number half the time. Otherwise a number is added, whatever the array holds.
            if (items.size() > 1 && items.size() < 5 && items[0].kind == Json::Kind::Number && oneIn(2))
                items.resize(1);
            else
                items.push_back(number());
            break;
        }
        }
        return true;
    }

    bool changeNesting(Json& root)
    {
        if (oneIn(2)) {
            // Shallower: an array becomes its first element, or its
            // elements' elements.
            Json* array =
                pickNode(root, [](const Json& node) { return node.kind == Json::Kind::Array && !node.items.empty(); });
            if (array == nullptr)
                return false;
            // [[1,2],[3,4]] becomes [1,2] in the first branch and [1,2,3,4] in the second, which
            // removes one level only and keeps elements that are not arrays.
            if (oneIn(2)) {
                // Moved to a variable first, because the assignment replaces the very items that
                // the element lives in.
                Json first = std::move(array->items.front());
                *array = std::move(first);
            } else {
                std::vector<Json> flat;
                for (Json& item : array->items) {
                    if (item.kind == Json::Kind::Array)
                        std::move(item.items.begin(), item.items.end(), std::back_inserter(flat));
                    else
                        flat.push_back(std::move(item));
                }
                array->items = std::move(flat);
            }
            return true;
        }
        // Deeper: in one more array, now and then in very many.
        Json* node = pickNode(root, [](const Json& value) {
            return value.kind == Json::Kind::Array || value.kind == Json::Kind::Number;
        });
        // With neither an array nor a number in the document, the root itself is wrapped.
        if (node == nullptr)
            node = &root;
        // Measured on the deepest branch of the whole document, so the limit holds wherever the
        // node sits. At the limit room is zero or less, and the check below gives up before levels
        // is cast to an unsigned type.
        const int room = kMaxDepth - depthOf(root);
        // Usually 1, one time in eight a power of two up to 1024. Each level costs two characters,
        // its brackets.
        int levels = oneIn(8) ? int(std::size_t(1) << below(11)) : 1;
        levels = std::min(levels, room);
        if (levels <= 0 || std::size_t(levels) * 2 + m_size > m_maxSize)
            return false;
        for (int k = 0; k < levels; ++k)
            *node = wrapped(std::move(*node));
        return true;
    }

    bool changeNumber(Json& root)
    {
        Json* node = pickNode(root, [](const Json& value) { return value.kind == Json::Kind::Number; });
        if (node == nullptr)
            return false;
        // A number that does not fit a double, such as 1e999, makes from_chars report an error.
        // The cases that calculate then give up, while replacing the number or changing its kind
        // still works.
        double value = 0;
        const bool finite =
            std::from_chars(node->text.data(), node->text.data() + node->text.size(), value).ec == std::errc();
        switch (below(8)) {
        case 0:
        case 1: *node = edgeNumber(); break;
        case 2: *node = number(); break;
        case 3: // wrong type
            *node = oneIn(2) ? makeString(node->text) : (oneIn(2) ? Json{} : wrapped(*node));
            break;
        case 4:
            if (!finite)
                return false;
            *node = makeNumber(-value);
            break;
        // Scales by a power of ten from -30 to 30; makeNumber() caps an overflow.
        case 5:
            if (!finite)
                return false;
            *node = makeNumber(value * std::pow(10.0, double(int(below(61)) - 30)));
            break;
        // The neighbouring double, one step up or down: 90 may become 90.00000000000001, just past
        // the limit of a latitude.
        case 6:
            if (!finite)
                return false;
            *node = makeNumber(std::nextafter(value, oneIn(2) ? HUGE_VAL : -HUGE_VAL));
            break;
        // A full turn: 8.5 becomes 368.5 or -351.5, the same meridian written outside the usual
        // range.
        default:
            if (!finite)
                return false;
            *node = makeNumber(value + (oneIn(2) ? 360.0 : -360.0));
            break;
        }
        return true;
    }

    bool changeObject(Json& root)
    {
        Json* object = pickNode(root, [](const Json& node) { return node.kind == Json::Kind::Object; });
        if (object == nullptr)
            return false;
        auto& members = object->members;
        switch (below(5)) {
        case 0:
            if (members.empty())
                return false;
            members.erase(members.begin() + std::ptrdiff_t(below(members.size())));
            break;
        case 1: { // renamed: another known key, or "Type" for "type"
            if (members.empty())
                return false;
            std::string& key = members[below(members.size())].key;
            // Flipping bit 0x20 swaps the case of an ASCII letter, t to T. Other characters are
            // excluded because the result might not be allowed in a string: the digit 0 would
            // become a control character, which parseString() refuses.
            const bool letter = !key.empty() && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
            if (letter && oneIn(2))
                key[0] = char(key[0] ^ 0x20);
            else
                key = pick(kKeys);
            break;
        }
        case 2: { // the key once more, later, with another value (the later one counts)
            // A copy, since push_back may move the members and their keys to new memory. An empty
            // object has no key to repeat and takes a known one.
            const std::string key = members.empty() || oneIn(3) ? pick(kKeys) : members[below(members.size())].key;
            members.push_back({key, valueFor(key)});
            break;
        }
        default: {
            const std::string key = pick(kKeys);
            // Overwrites the value or adds the key, so unlike the case above it creates no repeat.
            setMember(*object, key, valueFor(key));
            break;
        }
        }
        return true;
    }

    bool changeProperties(Json& root)
    {
        // Goes by the members and not by the type, so an object whose type has been changed still
        // qualifies.
        Json* feature = pickNode(root, [](const Json& node) {
            return node.kind == Json::Kind::Object
                && (member(node, "properties") != nullptr || member(node, "geometry") != nullptr);
        });
        if (feature == nullptr)
            return false;
        Json* props = member(*feature, "properties");
        // Missing properties, or ones that are no object, are replaced as a whole, and so is one
        // object in four. In the remaining cases a single name is set and the other properties
        // stay.
        if (props == nullptr || props->kind != Json::Kind::Object || oneIn(4)) {
            setMember(*feature, "properties", oneIn(3) ? anyValue() : properties());
            return true;
        }
        setMember(*props, oneIn(2) ? "Name" : "name", nameValue());
        return true;
    }

    bool copyPart(Json& root)
    {
        const Json* from = pickNode(root, oneIn(2) ? hasType : anyNode);
        if (from == nullptr)
            return false;
        // Copied out first, because the target may lie inside the source or contain it, and the
        // assignment would then destroy what it reads.
        Json part = *from;
        // Never null: typed nodes are asked for only when part has a type, and part came from a
        // node of this document.
        Json* to = pickNode(root, hasType(part) && oneIn(2) ? hasType : anyNode);
        *to = std::move(part);
        return true;
    }

    bool wrapInCollection(Json& root)
    {
        Json* node = pickNode(root, hasType);
        if (node == nullptr)
            return false;
        const Json* type = member(*node, "type");
        // Worked out before the node is moved from, as type leads into it.
        const bool isFeature = type->kind == Json::Kind::String && type->text == "Feature";
        if (isFeature || oneIn(4)) {
            // A feature (or anything) as a feature collection's member.
            *node = inCollection("FeatureCollection", "features", std::move(*node));
            return true;
        }
        // Each collection adds two levels, the object and its array, hence room / 2 below. It also
        // adds 45 characters: 43 for {"type":"GeometryCollection","geometries":[ and 2 for the
        // closing ]}.
        const int room = kMaxDepth - depthOf(root);
        // Usually 1, one time in six a power of two up to 512.
        int levels = oneIn(6) ? int(std::size_t(1) << below(10)) : 1;
        levels = std::min(levels, room / 2);
        if (levels <= 0 || std::size_t(levels) * 45 + m_size > m_maxSize)
            return false;
        for (int k = 0; k < levels; ++k)
            *node = inCollection("GeometryCollection", "geometries", std::move(*node));
        return true;
    }

    bool changeDocument(Json& root)
    {
        switch (below(4)) {
        case 0: root = featureCollection(); return true;
        case 1:
            if (root.kind != Json::Kind::Object)
                return false;
            setMember(root, "name", nameValue());
            return true;
        default: {
            // One more feature in the collection.
            Json* list = root.kind == Json::Kind::Object ? member(root, "features") : nullptr;
            // A root without a list of features gives false, and the caller goes on to its next
            // attempt.
            if (list == nullptr || list->kind != Json::Kind::Array)
                return false;
            list->items.insert(list->items.begin() + std::ptrdiff_t(below(list->items.size() + 1)), feature(2));
            return true;
        }
        }
    }

    std::minstd_rand m_random;
    std::size_t m_maxSize;
    // Set by mutate() only. crossOver() makes no estimate and leaves the limit to store().
    std::size_t m_size = 0;
};

// 0 says that the text did not fit, and out is then untouched. It cannot be mistaken for a
// success, since the shortest JSON value has one character.
std::size_t store(const std::string& text, std::uint8_t* out, std::size_t maxSize)
{
    if (text.size() > maxSize)
        return 0;
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

// Shares the bytes of the buffer. The tree parsed from it owns its strings, so the buffer may be
// overwritten afterwards.
std::string_view view(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace

std::optional<Json> parse(std::string_view text, int maxDepth)
{
    return Parser(text, maxDepth).document();
}

std::string serialise(const Json& value)
{
    std::string out;
    write(value, out);
    return out;
}

std::size_t mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed, ByteMutator fallback)
{
    std::optional<Json> document = parse(view(data, size));
    // One generator serves all attempts, so a retry goes on to new draws instead of repeating the
    // first change.
    Mutator mutator(seed, maxSize);
    // Now and then the bytes themselves: text the JSON reader must refuse.
    if (!document || mutator.oneIn(32))
        return fallback(data, size, maxSize);
    // A change with nothing to work on uses up an attempt but leaves the tree as it was; only a
    // result that was too large forces a new reading. That reading succeeds, because data still
    // holds the text parsed above.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!document)
            document = parse(view(data, size)); // after a change too large
        if (!mutator.mutate(*document, size))
            continue;
        // The serialised text is a string of its own, so data is overwritten only once the result
        // is known to fit.
        if (const std::size_t written = store(serialise(*document), data, maxSize))
            return written;
        document.reset();
    }
    return fallback(data, size, maxSize);
}

std::size_t crossOver(const std::uint8_t* first, std::size_t firstSize, const std::uint8_t* second,
                      std::size_t secondSize, std::uint8_t* out, std::size_t maxOutSize, unsigned seed)
{
    std::optional<Json> a = parse(view(first, firstSize));
    // Stays unchanged, since the part is copied out of it. Only the first document has to be read
    // again after a result that was too large.
    const std::optional<Json> b = parse(view(second, secondSize));
    // There is no byte-wise fallback here: 0 tells the caller that nothing was written.
    if (!a || !b)
        return 0;
    Mutator mutator(seed, maxOutSize);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!a)
            a = parse(view(first, firstSize));
        // The return value is not needed, as every path puts a part into the tree.
        mutator.crossOver(*a, *b);
        if (const std::size_t written = store(serialise(*a), out, maxOutSize))
            return written;
        a.reset();
    }
    return 0;
}

} // namespace geojsonfuzz
