#include "service/datalogger/DataLogFile.h"

#include "core/InternalCheck.h"
#include "service/datalogger/datalog.capnp.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <kj/exception.h>

#include <algorithm>
#include <limits>

namespace {

constexpr uint FirstSegmentWords = 1024;
constexpr int NestingLimit = 64;

void fillMessage(DataLog::Builder root, const DataLogFile::Samples& s)
{
    KV_CHECK(s.ringLength >= 0 && s.ringLength <= s.timestamps.size());
    KV_CHECK(s.count == 0 || (s.first >= 0 && s.first < s.ringLength && s.count <= s.ringLength));
    const auto arrayIndex = [&s](int k) {
        const int i = s.first + k;
        return i >= s.ringLength ? i - s.ringLength : i;
    };

    auto timestamps = root.initTimestamps(uint(s.count));
    for (int k = 0; k < s.count; ++k)
        timestamps.set(uint(k), s.timestamps.at(arrayIndex(k)));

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
        const QList<float>& values = s.raw.at(c);
        KV_CHECK(values.size() >= s.ringLength);
        for (int k = 0; k < s.count; ++k)
            data.set(uint(k), values.at(arrayIndex(k)));
    }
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
        capnp::MallocMessageBuilder builder(FirstSegmentWords, capnp::AllocationStrategy::GROW_HEURISTICALLY);
        fillMessage(builder.initRoot<DataLog>(), samples);
        capnp::writePackedMessageToFd(file.handle(), builder);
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

bool DataLogFile::read(const QString& path, int maxChannels, Content& content, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }

    Content result;
    capnp::ReaderOptions options;
    options.traversalLimitInWords = TraversalLimitWords;
    options.nestingLimit = NestingLimit;
    // Getters throw lazily and the reader's destructor may throw, so the try
    // covers construction, every read and destruction.
    try {
        capnp::PackedFdMessageReader reader(file.handle(), options);
        const auto root = reader.getRoot<DataLog>();

        const auto timestamps = root.getTimestamps();
        const uint n = timestamps.size();
        result.timestamps.resize(qsizetype(n));
        for (uint k = 0; k < n; ++k) {
            const TimestampMs t = timestamps[k];
            if (!kv::isHeldTimestamp(t)) {
                error = QStringLiteral("time stamp %1 of sample %2 is out of range").arg(t).arg(k);
                return false;
            }
            result.timestamps[qsizetype(k)] = t;
        }

        const auto channels = root.getChannels();
        const uint channelCount = std::min(channels.size(), uint(std::max(maxChannels, 0)));
        if (channelCount < channels.size())
            qWarning() << "Data log file" << path << "holds" << channels.size() << "channels; keeping the first"
                       << channelCount;
        result.ids.resize(qsizetype(channelCount));
        result.raw.resize(qsizetype(channelCount));
        for (uint c = 0; c < channelCount; ++c) {
            const auto channel = channels[c];
            const auto data = channel.getData();
            if (data.size() != n) {
                error = QStringLiteral("channel %1 holds %2 values for %3 timestamps").arg(c).arg(data.size()).arg(n);
                return false;
            }
            result.ids[qsizetype(c)] = channel.getId();
            QList<float>& values = result.raw[qsizetype(c)];
            values.resize(qsizetype(n));
            for (uint k = 0; k < n; ++k)
                values[qsizetype(k)] = data[k];
        }
    } catch (const kj::Exception& e) {
        error = QString::fromUtf8(e.getDescription().cStr());
        return false;
    }
    content = std::move(result);
    return true;
}
