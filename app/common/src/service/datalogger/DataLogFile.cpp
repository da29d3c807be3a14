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

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <mutex>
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

// Blocks kept from one use to the next, so that saving and loading again
// write into memory already faulted in; a use takes them, and another use
// at the same time makes its own.
class BlockCache
{
public:
    std::vector<MemoryBlock> take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_blocks, {});
    }
    void keep(std::vector<MemoryBlock> blocks)
    {
        const std::lock_guard lock(m_mutex);
        m_blocks = std::move(blocks);
    }

private:
    std::mutex m_mutex;
    std::vector<MemoryBlock> m_blocks;
};

BlockCache& builderBlocks()
{
    static BlockCache cache;
    return cache;
}

BlockCache& readerBlocks()
{
    static BlockCache cache;
    return cache;
}

// Segments of the sizes MallocMessageBuilder(FirstSegmentWords,
// GROW_HEURISTICALLY) gives, which decide where each list lies and so the
// file's bytes. The memory comes from the last builder's segments where they
// fit; the words it used are zeroed again when it is done.
class SegmentBuilder final : public capnp::MessageBuilder
{
public:
    SegmentBuilder() : m_spare(builderBlocks().take()) {}
    SegmentBuilder(const SegmentBuilder&) = delete;
    SegmentBuilder& operator=(const SegmentBuilder&) = delete;
    ~SegmentBuilder() override
    {
        const auto segments = getSegmentsForOutput();
        for (MemoryBlock& block : m_blocks) {
            for (const auto segment : segments) {
                if (segment.begin() == words(block))
                    std::memset(words(block), 0, segment.size() * sizeof(capnp::word));
            }
        }
        builderBlocks().keep(std::move(m_blocks));
    }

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
                                       [bytes](const MemoryBlock& b) { return b.bytes() >= bytes; });
        if (fits != m_spare.end()) {
            m_blocks.push_back(std::move(*fits));
            m_spare.erase(fits);
        } else {
            m_blocks.push_back(newBlock(bytes));
        }
        return kj::arrayPtr(words(m_blocks.back()), size);
    }

private:
    uint m_nextSize = FirstSegmentWords;
    bool m_first = true;
    std::vector<MemoryBlock> m_spare;
    std::vector<MemoryBlock> m_blocks;
};

// The element memory of a freshly initialised list.
template <typename Wire>
kj::byte* elements(typename capnp::List<Wire>::Builder list)
{
    const kj::ArrayPtr<const kj::byte> bytes = capnp::AnyList::Reader(list.asReader()).getRawBytes();
    KV_CHECK(bytes.size() == size_t(list.size()) * sizeof(Wire));
    return const_cast<kj::byte*>(bytes.begin());
}

// Writes count ring slots, from array index first on and wrapped at
// ringLength, to list positions 0 .. count - 1.
template <typename Wire, typename T>
void copyRing(typename capnp::List<Wire>::Builder list, const T* ring, int first, int count, int ringLength)
{
    static_assert(sizeof(Wire) == sizeof(T));
    if constexpr (NativeLayout) {
        kj::byte* out = elements<Wire>(list);
        const int head = std::min(count, ringLength - first);
        std::memcpy(out, ring + first, size_t(head) * sizeof(T));
        std::memcpy(out + size_t(head) * sizeof(T), ring, size_t(count - head) * sizeof(T));
    } else {
        for (int k = 0; k < count; ++k) {
            const int i = first + k;
            list.set(uint(k), ring[i >= ringLength ? i - ringLength : i]);
        }
    }
}

void fillMessage(DataLog::Builder root, const DataLogFile::Samples& s)
{
    KV_CHECK(s.ringLength >= 0 && s.ringLength <= s.timestamps.size());
    KV_CHECK(s.count == 0 || (s.first >= 0 && s.first < s.ringLength && s.count <= s.ringLength));
    const int first = s.count > 0 ? s.first : 0;

    // The lists are built in the same order as ever: the order decides where
    // each lies in the message, and so the file's bytes.
    copyRing<std::int64_t>(root.initTimestamps(uint(s.count)), s.timestamps.constData(), first, s.count, s.ringLength);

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
        copyRing<float>(data, s.raw.data(c), first, s.count, s.ringLength);
    }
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
        SegmentBuilder builder;
        fillMessage(builder.initRoot<DataLog>(), samples);
        const auto buffer = std::make_unique_for_overwrite<kj::byte[]>(IoBufferBytes);
        kj::FdOutputStream out(file.handle());
        kj::BufferedOutputStreamWrapper buffered(out, kj::arrayPtr(buffer.get(), IoBufferBytes));
        capnp::writePackedMessage(buffered, builder);
        buffered.flush();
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
    std::vector<MemoryBlock> memory = readerBlocks().take();
    if (memory.empty())
        memory.emplace_back();
    const auto keep = qScopeGuard([&memory] { readerBlocks().keep(std::move(memory)); });
    if (!read(path, maxChannels, memory.front(), copy, error))
        return false;
    content = std::move(result);
    return true;
}
