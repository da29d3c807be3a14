#include "service/datalogger/DataLogFile.h"

#include "core/InternalCheck.h"
#include "service/datalogger/MemoryBlock.h"
#include "service/datalogger/datalog.capnp.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <capnp/any.h>
#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <kj/debug.h>
#include <kj/exception.h>
#include <kj/io.h>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr uint FirstSegmentWords = 1024;
constexpr int NestingLimit = 64;
constexpr uint MaxSegments = 512;
// Reads and writes of about this size; larger ones made the page-cache copy
// slower at times.
constexpr size_t IoBufferBytes = size_t(1) << 20;

// Cap'n Proto scalars are little-endian: on such a machine a list's memory is
// an array of the element type.
constexpr bool NativeLayout = std::endian::native == std::endian::little;

// A block for messages; the reader's and the builder's failures are Cap'n
// Proto exceptions.
MemoryBlock newBlock(size_t bytes)
{
    try {
        return MemoryBlock(bytes);
    } catch (const std::bad_alloc&) {
        KJ_FAIL_SYSCALL("mmap", ENOMEM, bytes);
    }
}

capnp::word* words(const MemoryBlock& block)
{
    return static_cast<capnp::word*>(block.data());
}

// What reads into a copy unpack into, kept from one read to the next.
SpareMemory& readerMemory()
{
    static SpareMemory spare;
    return spare;
}

// Anonymous memory in small pages that faults in only where it is written:
// the builder's segments, of which the lists copied from the ring are never
// written but packed from the ring itself.
class LazySegment
{
public:
    explicit LazySegment(size_t bytes) : m_bytes(std::max<size_t>(bytes, 1))
    {
        m_address = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m_address == MAP_FAILED)
            KJ_FAIL_SYSCALL("mmap", errno, bytes);
        // A huge page would be zeroed whole for the few words written in it.
        madvise(m_address, m_bytes, MADV_NOHUGEPAGE);
    }
    LazySegment(LazySegment&& other) noexcept
        : m_address(std::exchange(other.m_address, MAP_FAILED))
        , m_bytes(other.m_bytes)
    {}
    LazySegment(const LazySegment&) = delete;
    LazySegment& operator=(const LazySegment&) = delete;
    LazySegment& operator=(LazySegment&& other) noexcept
    {
        std::swap(m_address, other.m_address);
        std::swap(m_bytes, other.m_bytes);
        return *this;
    }
    ~LazySegment()
    {
        if (m_address != MAP_FAILED)
            munmap(m_address, m_bytes);
    }
    [[nodiscard]] capnp::word* words() const { return static_cast<capnp::word*>(m_address); }
    [[nodiscard]] size_t bytes() const { return m_bytes; }

private:
    void* m_address = MAP_FAILED;
    size_t m_bytes = 0;
};

// Segments of the sizes MallocMessageBuilder(FirstSegmentWords,
// GROW_HEURISTICALLY) gives, which decide where each list lies and so the
// file's bytes. They come from spare zeroed segments where those fit.
class SegmentBuilder final : public capnp::MessageBuilder
{
public:
    explicit SegmentBuilder(std::vector<LazySegment> spare) : m_spare(std::move(spare)) {}

    kj::ArrayPtr<capnp::word> allocateSegment(uint minimumSize) override
    {
        constexpr uint MaxWords = (1u << capnp::SEGMENT_WORD_COUNT_BITS) - 1;
        KJ_REQUIRE(minimumSize <= MaxWords, "segment above the largest size", minimumSize);
        const uint size = std::max(minimumSize, m_nextSize);
        // The next segment is as large as all before it together.
        if (m_first)
            m_nextSize = size;
        else
            m_nextSize = size <= MaxWords - m_nextSize ? m_nextSize + size : MaxWords;
        m_first = false;
        const size_t bytes = size_t(size) * sizeof(capnp::word);
        const auto fits = std::find_if(m_spare.begin(), m_spare.end(),
                                       [bytes](const LazySegment& segment) { return segment.bytes() >= bytes; });
        if (fits != m_spare.end()) {
            m_segments.push_back(std::move(*fits));
            m_spare.erase(fits);
        } else {
            m_segments.emplace_back(bytes);
        }
        return kj::arrayPtr(m_segments.back().words(), size);
    }

    // All segments, for a next builder once what was written is zeroed.
    [[nodiscard]] std::vector<LazySegment> release()
    {
        for (LazySegment& segment : m_spare)
            m_segments.push_back(std::move(segment));
        m_spare.clear();
        return std::exchange(m_segments, {});
    }

private:
    uint m_nextSize = FirstSegmentWords;
    bool m_first = true;
    std::vector<LazySegment> m_spare;
    std::vector<LazySegment> m_segments;
};

// A list whose elements are packed from the ring instead of the builder's
// memory: bytes from `at` on, the ring's slots from head then from tail,
// followed by zeros up to a whole word.
struct RingList
{
    const kj::byte* at = nullptr;
    kj::ArrayPtr<const kj::byte> head;
    kj::ArrayPtr<const kj::byte> tail;

    [[nodiscard]] size_t words() const { return (head.size() + tail.size() + 7) / 8; }
};

// The element memory of a freshly initialised list.
template <typename Wire>
const kj::byte* elements(typename capnp::List<Wire>::Builder list)
{
    const kj::ArrayPtr<const kj::byte> bytes = capnp::AnyList::Reader(list.asReader()).getRawBytes();
    KV_CHECK(bytes.size() == size_t(list.size()) * sizeof(Wire));
    return bytes.begin();
}

// Places count ring slots, from array index first on and wrapped at
// ringLength, at list positions 0 .. count - 1.
template <typename Wire, typename T>
void placeRing(typename capnp::List<Wire>::Builder list, const T* ring, int first, int count, int ringLength,
               std::vector<RingList>& lists)
{
    static_assert(sizeof(Wire) == sizeof(T));
    if constexpr (NativeLayout) {
        if (count == 0)
            return;
        const int head = std::min(count, ringLength - first);
        const auto* bytes = reinterpret_cast<const kj::byte*>(ring);
        lists.push_back({elements<Wire>(list),
                         kj::arrayPtr(bytes + size_t(first) * sizeof(T), size_t(head) * sizeof(T)),
                         kj::arrayPtr(bytes, size_t(count - head) * sizeof(T))});
    } else {
        for (int k = 0; k < count; ++k) {
            const int i = first + k;
            list.set(uint(k), ring[i >= ringLength ? i - ringLength : i]);
        }
    }
}

void fillMessage(DataLog::Builder root, const DataLogFile::Samples& s, std::vector<RingList>& lists)
{
    KV_CHECK(s.ringLength >= 0 && s.ringLength <= s.timestamps.size());
    KV_CHECK(s.count == 0 || (s.first >= 0 && s.first < s.ringLength && s.count <= s.ringLength));
    const int first = s.count > 0 ? s.first : 0;

    // The lists are built in the same order as ever: the order decides where
    // each lies in the message, and so the file's bytes.
    placeRing<std::int64_t>(root.initTimestamps(uint(s.count)), s.timestamps.constData(), first, s.count, s.ringLength,
                            lists);

    auto channels = root.initChannels(uint(s.ids.size()));
    for (int c = 0; c < s.ids.size(); ++c) {
        auto channel = channels[uint(c)];
        channel.setId(s.ids.at(c));
        auto data = channel.initData(uint(s.count));
        if (c >= s.raw.size()) {
            for (int k = 0; k < s.count; ++k)
                data.set(uint(k), std::numeric_limits<float>::quiet_NaN());
            continue;
        }
        KV_CHECK(s.raw.length(c) >= s.ringLength);
        placeRing<float>(data, s.raw.data(c), first, s.count, s.ringLength, lists);
    }
}

// The packed encoding of a message written to a file descriptor: each word
// becomes a tag byte of its nonzero bytes followed by them; a zero word is
// followed by the count of zero words after it, a word without zero bytes
// by the count of words after it with at most one, written as they are.
// Runs end with the piece they are in (segment table, segment), at most 255
// words long. The input of a piece may come in parts of any byte length.
class PackedWriter
{
public:
    // Writes through a buffer of the writer's own, kept in buffer.
    PackedWriter(int fd, std::unique_ptr<kj::byte[]>& buffer) : m_out(fd), m_bytes(buffer)
    {
        if (!m_bytes)
            m_bytes = std::make_unique_for_overwrite<kj::byte[]>(BytesSize);
    }

    void write(const kj::byte* bytes, size_t size)
    {
        if (size == 0)
            return;
        if (m_carried > 0) {
            const size_t take = std::min(size, 8 - m_carried);
            std::memcpy(m_carry + m_carried, bytes, take);
            m_carried += take;
            bytes += take;
            size -= take;
            if (m_carried < 8)
                return;
            m_carried = 0;
            words(m_carry, 1);
        }
        words(bytes, size / 8);
        m_carried = size % 8;
        std::memcpy(m_carry, bytes + size - m_carried, m_carried);
    }

    void endPiece()
    {
        KV_CHECK(m_carried == 0);
        closeRun();
    }

    // Only between runs: a run's count is written when the run ends.
    void flush()
    {
        KV_CHECK(m_run == Run::None);
        m_out.write(m_bytes.get(), m_used);
        m_used = 0;
    }

private:
    enum class Run { None, Zero, Literal };
    static constexpr size_t MaxRun = 255;
    // Output is handed to the kernel in writes of about IoBufferBytes, all
    // from the buffer: literal runs are copied there while they are in the
    // cache from their scan, and one piece per write costs the kernel less
    // than many pointing into the ring.
    static constexpr size_t Reserve = 2 * MaxRun * 8 + 64;
    static constexpr size_t BytesSize = IoBufferBytes + Reserve;

    static std::uint64_t load(const kj::byte* p)
    {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    static bool twoZeroBytes(std::uint64_t w)
    {
        constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
        const std::uint64_t zeros = ~(((w & Low7) + Low7) | w) & ~Low7;
        return (zeros & (zeros - 1)) != 0;
    }

    // The length of the literal run at in, up to room words.
    static size_t literalWords(const kj::byte* in, size_t room)
    {
        size_t k = 0;
        while (k < room) {
#if defined(__SSE2__)
            // Four words at a time while none holds a zero byte.
            const __m128i zero = _mm_setzero_si128();
            while (k + 4 <= room) {
                const auto* at = reinterpret_cast<const __m128i*>(in + 8 * k);
                const __m128i zeros = _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at), zero),
                                                   _mm_cmpeq_epi8(_mm_loadu_si128(at + 1), zero));
                if (_mm_movemask_epi8(zeros) != 0)
                    break;
                k += 4;
            }
#endif
            const size_t end = std::min(room, k + 4);
            for (; k < end; ++k) {
                if (twoZeroBytes(load(in + 8 * k)))
                    return k;
            }
        }
        return k;
    }

    void words(const kj::byte* in, size_t n)
    {
        while (n > 0) {
            if (m_run == Run::None) {
                if (m_used + Reserve > BytesSize)
                    flush();
                tag(in);
                in += 8;
                --n;
                continue;
            }
            const size_t room = std::min(n, MaxRun - m_runCount);
            size_t k = 0;
            if (m_run == Run::Zero) {
                while (k < room && load(in + 8 * k) == 0)
                    ++k;
            } else {
                k = literalWords(in, room);
                append(in, 8 * k);
            }
            m_runCount += k;
            in += 8 * k;
            n -= k;
            if (k < room || m_runCount == MaxRun)
                closeRun();
        }
    }

    void append(const kj::byte* in, size_t size)
    {
        std::memcpy(m_bytes.get() + m_used, in, size);
        m_used += size;
    }

    void tag(const kj::byte* in)
    {
        kj::byte* out = m_bytes.get() + m_used;
        kj::byte* bytes = out + 1;
        uint tag = 0;
        for (uint i = 0; i < 8; ++i) {
            *bytes = in[i];
            const uint nonzero = in[i] != 0;
            tag |= nonzero << i;
            bytes += nonzero;
        }
        *out = kj::byte(tag);
        m_used = size_t(bytes - m_bytes.get());
        if (tag == 0 || tag == 0xff) {
            m_run = tag == 0 ? Run::Zero : Run::Literal;
            m_runCount = 0;
            m_countAt = m_used++;
        }
    }

    void closeRun()
    {
        if (m_run == Run::None)
            return;
        m_bytes[m_countAt] = kj::byte(m_runCount);
        m_run = Run::None;
    }

    kj::FdOutputStream m_out;
    std::unique_ptr<kj::byte[]>& m_bytes;
    size_t m_used = 0;
    Run m_run = Run::None;
    size_t m_runCount = 0;
    size_t m_countAt = 0;
    kj::byte m_carry[8] = {};
    size_t m_carried = 0;
};

// Walks each segment in order: the builder's bytes around the ring's lists
// to builderBytes, each list to ringList, then segmentEnd.
template <typename BuilderBytes, typename OnList, typename SegmentEnd>
void walkSegments(kj::ArrayPtr<const kj::ArrayPtr<const capnp::word>> segments, std::vector<RingList>& lists,
                  BuilderBytes&& builderBytes, OnList&& ringList, SegmentEnd&& segmentEnd)
{
    const std::less<const kj::byte*> before;
    std::sort(lists.begin(), lists.end(),
              [&before](const RingList& a, const RingList& b) { return before(a.at, b.at); });
    for (const auto segment : segments) {
        const auto* at = reinterpret_cast<const kj::byte*>(segment.begin());
        const auto* end = reinterpret_cast<const kj::byte*>(segment.end());
        auto list = std::lower_bound(lists.begin(), lists.end(), at,
                                     [&before](const RingList& l, const kj::byte* p) { return before(l.at, p); });
        for (; list != lists.end() && before(list->at, end); ++list) {
            builderBytes(at, size_t(list->at - at));
            ringList(*list);
            at = list->at + list->words() * 8;
        }
        builderBytes(at, size_t(end - at));
        segmentEnd();
    }
}

// The message as the library's packed writer gives it: the segment table,
// then each segment, the ring's lists read from the ring.
void writePacked(PackedWriter& writer, kj::ArrayPtr<const kj::ArrayPtr<const capnp::word>> segments,
                 std::vector<RingList>& lists)
{
    // Little-endian 32-bit words: the segment count less one, each segment's
    // size, zero to a whole word.
    std::vector<kj::byte> table(((segments.size() + 2) & ~size_t(1)) * 4, 0);
    const auto put = [&table](size_t i, size_t value) {
        for (size_t b = 0; b < 4; ++b)
            table[4 * i + b] = kj::byte(value >> (8 * b));
    };
    put(0, segments.size() - 1);
    for (size_t i = 0; i < segments.size(); ++i)
        put(i + 1, segments[i].size());
    writer.write(table.data(), table.size());
    writer.endPiece();

    static constexpr kj::byte Zeros[8] = {};
    walkSegments(
        segments, lists, [&writer](const kj::byte* at, size_t size) { writer.write(at, size); },
        [&writer](const RingList& list) {
            writer.write(list.head.begin(), list.head.size());
            writer.write(list.tail.begin(), list.tail.size());
            writer.write(Zeros, list.words() * 8 - list.head.size() - list.tail.size());
        },
        [&writer] { writer.endPiece(); });
    writer.flush();
}

// Zeroes what the builder wrote, all but the ring's lists, which it never
// writes: the segments are then as new for the next message.
void clearWritten(kj::ArrayPtr<const kj::ArrayPtr<const capnp::word>> segments, std::vector<RingList>& lists)
{
    walkSegments(
        segments, lists, [](const kj::byte* at, size_t size) { std::memset(const_cast<kj::byte*>(at), 0, size); },
        [](const RingList&) {}, [] {});
}

// Memory of the last save on this thread: segments, zeroed again, and the
// writer's buffer, so that saving again faults in no new pages.
struct SaveMemory
{
    std::vector<LazySegment> segments;
    std::unique_ptr<kj::byte[]> buffer;
};

SaveMemory& saveMemory()
{
    thread_local SaveMemory memory;
    return memory;
}

// The elements of a list read as List(T): straight from the message when
// they lie there as an array, else copied into store.
template <typename Wire, typename T>
const T* readElements(typename capnp::List<Wire>::Reader list, std::vector<T>& store)
{
    static_assert(sizeof(Wire) == sizeof(T));
    const capnp::AnyList::Reader any(list);
    if constexpr (NativeLayout) {
        if (any.getRawBytes().size() == size_t(list.size()) * sizeof(T))
            return reinterpret_cast<const T*>(any.getRawBytes().begin());
    }
    // Lists of wider elements (structs among them) the reader accepts as
    // List(T): element by element.
    store.resize(list.size());
    for (uint k = 0; k < list.size(); ++k)
        store[k] = list[k];
    return store.data();
}

} // namespace

bool DataLogFile::write(const QString& path, const Samples& samples)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Cannot open data log file for writing" << path << file.errorString();
        return false;
    }
    // Cap'n Proto reports write failures (disk full, lost device) by exception.
    try {
        SaveMemory& memory = saveMemory();
        SegmentBuilder builder(std::exchange(memory.segments, {}));
        std::vector<RingList> lists;
        fillMessage(builder.initRoot<DataLog>(), samples, lists);
        PackedWriter writer(file.handle(), memory.buffer);
        writePacked(writer, builder.getSegmentsForOutput(), lists);
        clearWritten(builder.getSegmentsForOutput(), lists);
        memory.segments = builder.release();
    } catch (const kj::Exception& e) {
        qWarning() << "Cannot write data log file" << path << e.getDescription().cStr();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "Cannot write data log file" << path << file.errorString();
        return false;
    }
    return true;
}

bool DataLogFile::read(const QString& path, int maxChannels, MemoryBlock& memory,
                       const std::function<void(const View&)>& use, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }

    capnp::ReaderOptions options;
    options.traversalLimitInWords = TraversalLimitWords;
    options.nestingLimit = NestingLimit;
    const auto buffer = std::make_unique_for_overwrite<kj::byte[]>(IoBufferBytes);
    // The message unpacks into memory, or into a new block of twice the
    // file's size, which packing rarely shrinks by more; the reader
    // allocates its own for a larger message.
    const size_t expectedBytes = std::min(size_t(std::max<qint64>(file.size(), 0)) * 2 + 8192,
                                          size_t(TraversalLimitWords) * sizeof(capnp::word));
    View view;
    std::vector<TimestampMs> timeStore;
    std::vector<std::vector<float>> valueStores;
    // Getters throw lazily and the reader's destructor may throw, so the try
    // covers construction, every read and destruction. Every segment is read
    // and every list checked before use sees any of it.
    try {
        if (memory.bytes() < expectedBytes)
            memory = newBlock(expectedBytes);
        kj::FdInputStream in(file.handle());
        kj::BufferedInputStreamWrapper buffered(in, kj::arrayPtr(buffer.get(), IoBufferBytes));
        capnp::PackedMessageReader reader(buffered, options,
                                          kj::arrayPtr(words(memory), memory.bytes() / sizeof(capnp::word)));
        // The reader fetches segments past the first when asked (or in its
        // destructor); it refuses messages of MaxSegments or more.
        for (uint s = 1; s < MaxSegments; ++s)
            (void)reader.getSegment(s);
        const auto root = reader.getRoot<DataLog>();

        const auto timestamps = root.getTimestamps();
        const uint n = timestamps.size();
        view.count = int(n);
        view.timestamps = readElements<std::int64_t>(timestamps, timeStore);
        for (uint k = 0; k < n; ++k) {
            const TimestampMs t = view.timestamps[k];
            if (!kv::isHeldTimestamp(t)) {
                error = QStringLiteral("time stamp %1 of sample %2 is out of range").arg(t).arg(k);
                return false;
            }
        }

        const auto channels = root.getChannels();
        const uint channelCount = std::min(channels.size(), uint(std::max(maxChannels, 0)));
        if (channelCount < channels.size())
            qWarning() << "Data log file" << path << "holds" << channels.size() << "channels; keeping the first"
                       << channelCount;
        view.ids.resize(qsizetype(channelCount));
        view.raw.resize(qsizetype(channelCount));
        valueStores.resize(channelCount);
        view.rawInMemory = true;
        for (uint c = 0; c < channelCount; ++c) {
            const auto channel = channels[c];
            const auto data = channel.getData();
            if (data.size() != n) {
                error = QStringLiteral("channel %1 holds %2 values for %3 timestamps").arg(c).arg(data.size()).arg(n);
                return false;
            }
            view.ids[qsizetype(c)] = channel.getId();
            view.raw[qsizetype(c)] = readElements<float>(data, valueStores[c]);
            view.rawInMemory = view.rawInMemory && memory.holds(view.raw[qsizetype(c)], size_t(n) * sizeof(float));
        }
        // use may take memory: nothing below reads it.
        use(view);
    } catch (const kj::Exception& e) {
        error = QString::fromUtf8(e.getDescription().cStr());
        return false;
    }
    return true;
}

bool DataLogFile::read(const QString& path, int maxChannels, Content& content, QString& error)
{
    Content result;
    const auto copy = [&result](const View& view) {
        const qsizetype n = view.count;
        result.timestamps = QList<TimestampMs>(view.timestamps, view.timestamps + n);
        result.ids = view.ids;
        result.raw.reserve(view.raw.size());
        for (const float* values : view.raw)
            result.raw.append(QList<float>(values, values + n));
    };
    MemoryBlock memory = readerMemory().take();
    const auto keep = qScopeGuard([&memory] { readerMemory().keep(std::move(memory)); });
    if (!read(path, maxChannels, memory, copy, error))
        return false;
    content = std::move(result);
    return true;
}
