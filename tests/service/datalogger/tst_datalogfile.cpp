/*
 * Tests saving and loading packed Cap'n Proto logs, both through DataLogFile directly and through
 * a DataLogger that records, saves and loads. Expected results come from outside the tested code:
 * the capnp command line tool, stored files, and the library's own builder and packed writer. Ring
 * tests describe a layout, build its arrays, write them and compare the bytes, so the order of
 * lists and the split into segments count as well as the values. Tests of bad files first fill a
 * logger, then check that a refused load leaves its samples, path and recording state alone. Each
 * test works in its own temporary folder, and process-wide limits or folder permissions it changes
 * are put back before its checks can return early.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"
#include "service/datalogger/datalog.capnp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <kj/io.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

DataLogger::Batch batch(std::initializer_list<std::pair<quint32, double>> values)
{
    // One batch is one call to logValues, so its values share a single timestamp. Doubles are
    // wrapped in QVariant here, while the expected values in the tests are floats.
    DataLogger::Batch result;
    for (const auto& [id, value] : values)
        result.append({KorvanId(id), QVariant(value)});
    return result;
}

// Runs the capnp tool with stdin and stdout on files.
bool capnp(const QStringList& arguments, const QString& input, const QString& output)
{
    QProcess process;
    process.setStandardInputFile(input);
    process.setStandardOutputFile(output);
    process.start(QStringLiteral(CAPNP_TOOL), arguments);
    // No own time limit: the test's own timeout covers a hang on a loaded machine.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A packed message made by the reference encoder from its text form.
QString encode(const QTemporaryDir& dir, const QString& name, const QByteArray& text,
               const QString& schema = QStringLiteral(DATALOG_SCHEMA), const QString& type = QStringLiteral("DataLog"))
{
    const QString textPath = dir.filePath(name + ".txt");
    const QString path = dir.filePath(name);
    QFile file(textPath);
    // A QVERIFY expands to a plain return, which does not compile in a function that returns a
    // value, so these helpers stop the whole run with qFatal instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write fixture text");
    // Closing flushes the buffered text; without it the tool could start on an empty or partial
    // file.
    file.close();
    if (!capnp({"encode", "--packed", schema, type}, textPath, path))
        qFatal("capnp encode failed for %s", qPrintable(name));
    return path;
}

// Turns a saved file back into text with the reference tool. A failure comes back as marker text,
// so the caller's comparison fails and shows it. The output name is fixed, so a second call in the
// same folder overwrites the first result.
QString decode(const QTemporaryDir& dir, const QString& path)
{
    const QString out = dir.filePath("decoded.txt");
    if (!capnp({"decode", "--packed", QStringLiteral(DATALOG_SCHEMA), "DataLog"}, path, out))
        return QStringLiteral("<capnp decode failed>");
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

using vireloop::test::contents;

// Only for files that must load, since a refusal ends the run. Tests that expect a refusal call
// DataLogFile::read or loadFromFile themselves and check the returned flag.
DataLogFile::Content read(const QString& path)
{
    DataLogFile::Content content;
    QString error;
    if (!DataLogFile::read(path, 1 << 20, content, error))
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(error));
    return content;
}

// A logger with samples at 0, 100, ..., 900 of two channels.
void fill(DataLogger& logger)
{
    // Channel 1 holds k at time k * 100, so value 9 at time 900 shows that the recording is
    // intact. Channel 2 is NaN at odd k and leaves the finite values 0, -2, -4, -6 and -8.
    for (int k = 0; k < 10; ++k)
        logger.logValues(qulonglong(k) * 100, batch({{1, double(k)}, {2, k % 2 ? NaN : -double(k)}}));
}

// A ring as the logger stores it: arrays of `capacity` slots of which the
// first ringLength are held, ring position k at array index (start + k) wrapped
// at ringLength. Channels past rawChannels have no arrays yet.
struct RingLayout
{
    // Size of the timestamp array and of each raw array; it may exceed ringLength, as in the
    // "partial" row with 16 slots and 9 held.
    int capacity = 0;
    // The modulus for wrapping. It is 0 for an empty ring, and then no index may be computed from
    // it.
    int ringLength = 0;
    // Array index of the oldest sample held, which is ring position 0.
    int start = 0;
    int first = 0; // ring position of the first sample written
    // Samples written from position first on; first + count must not pass ringLength, or the
    // window would wrap back to the oldest samples.
    int count = 0;
    int channels = 0;
    // At most channels. A channel from this number on has an id but no values, and is expected to
    // be read back as NaN throughout.
    int rawChannels = 0;
};

// Deterministic values by ring position: ordinary, fractional and huge
// values, signed zeros, NaN and infinities.
float ringValue(int channel, int k)
{
    // As 5 and 11 share no factor, a channel meets each special case once in every 11 positions.
    // Channel 0 gives NaN at k = 0, zero at k = 9 (45 % 11 = 1) and +Inf at k = 7 (35 % 11 = 2),
    // then -Inf at k = 18.
    switch ((k * 5 + channel * 3) % 11) {
    case 0: return NaN;
    // The two zeros compare equal as numbers but differ in the sign bit, so only a comparison of
    // bits or bytes notices a lost sign.
    case 1: return channel % 2 ? -0.0f : 0.0f;
    case 2: return k == 7 ? Inf : -Inf;
    // Channel 0 gets small fractions, such as -99.63 at k = 1. From channel 1 on the 3e7 term
    // dominates, where neighbouring floats are 2 or more apart.
    default: return float(k * (channel + 1)) * 0.37f - 100.0f + float(channel) * 3e7f;
    }
}

// Timestamps and each raw list run in parallel by array index, not by ring position. The raw lists
// go with the first ids, and there may be fewer of them than ids.
struct RingArrays
{
    QList<TimestampMs> timestamps;
    QList<QList<float>> raw;
    QList<quint32> ids;
};

// Places each value at its wrapped array index, so the arrays look as they would after the ring
// has been overwritten start times. The value function is asked by ring position, which lets tests
// compute expected values without knowing the wrap.
RingArrays buildRing(const RingLayout& layout, const std::function<float(int channel, int k)>& value = ringValue)
{
    RingArrays ring;
    // Slots outside the held part keep time 0 and NaN, so a writer that runs past ringLength
    // produces different bytes.
    ring.timestamps = QList<TimestampMs>(layout.capacity, 0);
    ring.raw = QList<QList<float>>(layout.rawChannels, QList<float>(layout.capacity, NaN));
    // The step is odd, so ids stay distinct even where the sum wraps past 32 bits, as it does with
    // 300 channels. The first ids are 100 and 16843109.
    for (int c = 0; c < layout.channels; ++c)
        ring.ids.append(100 + quint32(c) * 0x01010101u);
    for (int k = 0; k < layout.ringLength; ++k) {
        // With start 5 and length 16, position 0 lands at index 5, position 10 at index 15 and
        // position 11 at index 0.
        const int i = (layout.start + k) % layout.ringLength;
        // Position 3 steps back in time: 1000 + 30 - 25 = 1005, after 1020 at position 2. Times
        // must be stored as they are, neither sorted nor assumed to rise.
        ring.timestamps[i] = 1000 + TimestampMs(k) * 10 - (k == 3 ? 25 : 0);
        for (int c = 0; c < layout.rawChannels; ++c)
            ring.raw[c][i] = value(c, k);
    }
    return ring;
}

// The array index of ring position k.
int ringIndex(const RingLayout& layout, int k)
{
    // Needs a ringLength above zero. Callers reach it only inside loops over held samples, which
    // do not run for an empty ring.
    return (layout.start + k) % layout.ringLength;
}

// Compares the stored bits, because == calls NaN unequal to itself and takes -0.0 for 0.0. The
// loaded values must keep both apart.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Capabilities are per thread: this thread then obeys file permissions even
// when the test runs as root.
bool dropFileCapabilities()
{
    // Process id 0 means the calling thread. Version 3 of this interface splits the capability
    // bits over two 32-bit elements, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // The current sets are read first so that the write below changes nothing but the cleared
    // bits.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // The quotient picks the element and the remainder the bit: these three are numbers 1, 2 and
    // 3, so bits 1 to 3 of data[0] are cleared. The kernel checks file access against the
    // effective set, so the permitted set can stay.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

struct LibraryFile
{
    // The complete packed file, copied out of the library's output stream.
    QByteArray bytes;
    // Lets a test assert that its data really spread over several segments and did not fit in one.
    size_t segments = 0;
};

// The file the library's own builder and packed writer make of a whole ring,
// filled value by value.
LibraryFile libraryFile(const RingLayout& layout, const RingArrays& ring)
{
    // Segment sizes show in the file, so the first size of 1024 words, the growth strategy and the
    // order of the init calls below all decide the bytes. Changing any of them breaks the
    // comparison with DataLogFile::write.
    capnp::MallocMessageBuilder builder(1024, capnp::AllocationStrategy::GROW_HEURISTICALLY);
    auto root = builder.initRoot<DataLog>();
    auto times = root.initTimestamps(uint(layout.count));
    // Reads from ring position 0 and ignores layout.first, so the layout must describe a whole
    // ring with first at 0.
    for (int k = 0; k < layout.count; ++k)
        times.set(uint(k), ring.timestamps[ringIndex(layout, k)]);
    auto list = root.initChannels(uint(layout.channels));
    // Each channel needs its raw array here, so rawChannels must equal channels.
    for (int c = 0; c < layout.channels; ++c) {
        list[uint(c)].setId(ring.ids[c]);
        auto data = list[uint(c)].initData(uint(layout.count));
        for (int k = 0; k < layout.count; ++k)
            data.set(uint(k), ring.raw[c][ringIndex(layout, k)]);
    }
    kj::VectorOutputStream out;
    capnp::writePackedMessage(out, builder);
    const auto bytes = out.getArray();
    // This QByteArray constructor copies, which is needed as the stream's memory goes away when
    // the function returns.
    return {QByteArray(reinterpret_cast<const char*>(bytes.begin()), qsizetype(bytes.size())),
            builder.getSegmentsForOutput().size()};
}

float withBits(std::uint32_t bits)
{
    // Copying the bytes gives the exact bit pattern without the undefined behaviour of reading an
    // integer through a float pointer.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Values in [1, 2) whose four bytes are all nonzero.
float noZeroByte(int channel, int k)
{
    // The fixed bits keep every byte nonzero and the exponent that of 1.0; the mask lets the mixed
    // product change only bits that cannot undo this. The bytes range over 0x3f, 0x81 to 0xff,
    // 0x01 to 0x7f, and 0x01. For channel 0 and k = 0 the result is 0x3f810101. The product may
    // wrap, which is well defined for unsigned values.
    return withBits(0x3f810101u | ((std::uint32_t(k) * 2654435761u + std::uint32_t(channel)) & 0x7e7e00u));
}

} // namespace

// Needed to use RingLayout as a test data column, and placed at global scope because the macro
// specializes a Qt template.
Q_DECLARE_METATYPE(RingLayout)

class TestDataLogFile : public QObject
{
    Q_OBJECT

private slots:
    void loadsReferenceEncoding();
    void duplicateIdReadsTheFirstChannel();
    // Qt Test takes a slot ending in _data as the source of rows for the slot of the same name,
    // and runs that slot once per row. The two names must stay in step.
    void loadAnnouncesInOrder_data();
    void loadAnnouncesInOrder();
    void rejectedFilesLoadNothing_data();
    void rejectedFilesLoadNothing();
    void referenceDecoderReadsSavedFile();
    void roundTrip();
    void saveWindow_data();
    void saveWindow();
    void savesFullRingOldestFirst();
    void loadedCapacityFollowsTheFile();
    void loadsInTurnKeepTheirOwnSamples();
    void failedSaveKeepsPreviousFile_data();
    void failedSaveKeepsPreviousFile();
    void savedBytesMatchStoredFiles_data();
    void savedBytesMatchStoredFiles();
    void truncatedSegmentsLoadNothing_data();
    void truncatedSegmentsLoadNothing();
    void cutSegmentNothingPointsToLoadsNothing();
    void largeRingsMatchTheLibraryBuilder_data();
    void largeRingsMatchTheLibraryBuilder();
    void packedRunsMatchTheLibraryWriter_data();
    void packedRunsMatchTheLibraryWriter();
};

// The input comes from the capnp tool and not from the tested writer, so a mistake shared by
// reader and writer cannot hide here. The second id is the largest a quint32 can hold.
void TestDataLogFile::loadsReferenceEncoding()
{
    QTemporaryDir dir;
    const QString path = encode(dir, "ref.dlf",
                                "(timestamps = [0, 10, 20], channels = [(id = 100, data = [1.5, nan, inf]),"
                                " (id = 4294967295, data = [-1, 2, 3])])");
    DataLogger logger(nullptr);
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QSignalSpy recording(&logger, &DataLogger::recordNewDataChanged);
    QVERIFY(logger.loadFromFile(path));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(recording.count(), 1);
    // A load ends recording, so that new samples are not mixed into the file's.
    QVERIFY(!logger.recordNewData());
    QCOMPARE(logger.lastOpenedLogPath(), path);
    QCOMPARE(logger.sampleCount(), 3);
    QCOMPARE(logger.oldestRecordedData(), TimestampMs(0));
    QCOMPARE(logger.newestRecordedData(), TimestampMs(20));

    QList<float> out;
    logger.getSeriesInWindow(KorvanId(100), 0, 20, 0, out, false);
    QCOMPARE(out, (QList<float>{1.5f})); // NaN and inf are no filtered values
    logger.getSeriesInWindow(KorvanId(4294967295), 0, 20, 0, out, false);
    QCOMPARE(out, (QList<float>{-1, 2, 3}));
    // Ranges come from the raw values, unpadded width 4 -> 0.2 each side.
    QCOMPARE(logger.getValueRange(KorvanId(4294967295)).min, -1.2);
    QCOMPARE(logger.getValueRange(KorvanId(4294967295)).max, 3.2);
}

void TestDataLogFile::loadAnnouncesInOrder_data()
{
    QTest::addColumn<QString>("before"); // file loaded first, if any
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    // A new logger is recording and has no path, so this row alone sees "recording false" and no
    // empty path before the new one.
    QTest::newRow("first load") << QString() << "a.dlf"
                                << QStringList{"recording false", "path a.dlf", "oldest 2", "newest 20", "opened"};
    // The clear before a load drops the previous path.
    QTest::newRow("another file") << "a.dlf"
                                  << "b.dlf" << QStringList{"path ", "path b.dlf", "oldest 5", "newest 30", "opened"};
    // The oldest and newest times are 2 and 20 before and after, so neither is announced; the path
    // is, because it goes through empty on the way.
    QTest::newRow("same file again") << "a.dlf"
                                     << "a.dlf" << QStringList{"path ", "path a.dlf", "opened"};
}

void TestDataLogFile::loadAnnouncesInOrder()
{
    QFETCH(QString, before);
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    encode(dir, "a.dlf", "(timestamps = [2, 10, 20], channels = [(id = 1, data = [1, 2, 3])])");
    // Both end times differ from those of a.dlf, so that a change of file must announce each of
    // them.
    encode(dir, "b.dlf", "(timestamps = [5, 30], channels = [(id = 1, data = [1, 2])])");
    DataLogger logger(nullptr);
    if (!before.isEmpty())
        QVERIFY(logger.loadFromFile(dir.filePath(before)));

    // The recording of signals starts only after the optional first load, whose signals are not
    // part of the expected list.
    QStringList seen;
    const auto record = [&seen](const QString& text) { seen.append(text); };
    connect(&logger, &DataLogger::recordNewDataChanged, this,
            [&](bool on) { record(QStringLiteral("recording ") + (on ? "true" : "false")); });
    // Only the file name is kept, as the temporary folder differs in each run. A cleared path
    // leaves the text "path " with its trailing space.
    connect(&logger, &DataLogger::lastOpenedLogPathChanged, this,
            [&](const QString& path) { record(QStringLiteral("path ") + QFileInfo(path).fileName()); });
    connect(&logger, &DataLogger::oldestRecordedDataChanged, this,
            [&](TimestampMs t) { record(QStringLiteral("oldest %1").arg(t)); });
    connect(&logger, &DataLogger::newestRecordedDataChanged, this,
            [&](TimestampMs t) { record(QStringLiteral("newest %1").arg(t)); });
    connect(&logger, &DataLogger::logFileOpened, this, [&] { record(QStringLiteral("opened")); });
    QVERIFY(logger.loadFromFile(dir.filePath(file)));
    QCOMPARE(seen, expected);
}

// Two channels share id 7. If the later one won, the series would read 5, 6 and the value at time
// 10 would be 6 instead of 2.
void TestDataLogFile::duplicateIdReadsTheFirstChannel()
{
    QTemporaryDir dir;
    const QString path =
        encode(dir, "dup.dlf", "(timestamps = [0, 10], channels = [(id = 7, data = [1, 2]), (id = 7, data = [5, 6])])");
    DataLogger logger(nullptr);
    QVERIFY(logger.loadFromFile(path));
    QList<float> out;
    logger.getSeriesInWindow(KorvanId(7), 0, 10, 0, out, false);
    QCOMPARE(out, (QList<float>{1, 2}));
    QCOMPARE(logger.getValueAtTime(KorvanId(7), 10), 2.0);
}

void TestDataLogFile::rejectedFilesLoadNothing_data()
{
    QTest::addColumn<QByteArray>("text"); // capnp text, or raw bytes when schema is empty
    QTest::addColumn<QString>("type"); // message type in the schema
    QTest::addColumn<int>("keepPercent"); // of the encoded file; -1 keeps it whole

    const QByteArray valid = "(timestamps = [0, 10, 20, 30], channels = [(id = 7, data = [1, 2, 3, 4])])";
    QTest::newRow("no timestamps") << QByteArray("()") << "DataLog" << -1;
    QTest::newRow("empty timestamps") << QByteArray("(timestamps = [], channels = [(id = 7, data = [])])") << "DataLog"
                                      << -1;
    QTest::newRow("data shorter than timestamps")
        << QByteArray("(timestamps = [0, 10], channels = [(id = 7, data = [1])])") << "DataLog" << -1;
    // Rows with a Wrong type are encoded with a second schema: the message itself is well formed,
    // and only the kind of one field does not fit DataLog.
    QTest::newRow("timestamps of the wrong kind") << QByteArray("(timestamps = \"0 10\")") << "WrongTimestamps" << -1;
    QTest::newRow("channels of the wrong kind")
        << QByteArray("(timestamps = [0], channels = \"x\")") << "WrongChannels" << -1;
    QTest::newRow("truncated to half") << valid << "DataLog" << 50;
    QTest::newRow("truncated to a tenth") << valid << "DataLog" << 10;
    // Keeping 0 percent resizes the encoded file to no bytes at all, which differs from the last
    // row, where there is no file.
    QTest::newRow("empty file") << valid << "DataLog" << 0;
    QTest::newRow("garbage") << QByteArray("this is not a data log file at all") << "" << -1;
    // With text and type both empty nothing is created at the path. The -1 matters here, as
    // resizing a file that does not exist would fail the test itself.
    QTest::newRow("missing file") << QByteArray() << "" << -1;
}

void TestDataLogFile::rejectedFilesLoadNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, type);
    QFETCH(int, keepPercent);
    QTemporaryDir dir;
    QString path = dir.filePath("bad.dlf");
    // The type decides how the file is made: with a type the text goes through the encoder,
    // without one its bytes are written as they are, and with neither no file is written.
    if (!type.isEmpty()) {
        path = encode(dir, "bad.dlf", text,
                      type == "DataLog" ? QStringLiteral(DATALOG_SCHEMA) : QStringLiteral(FIXTURE_SCHEMA), type);
    } else if (!text.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    if (keepPercent >= 0)
        QVERIFY(QFile::resize(path, QFileInfo(path).size() * keepPercent / 100));

    // The logger holds ten samples before the load, so a reader that clears first and checks the
    // file later would be caught below.
    DataLogger logger(nullptr);
    fill(logger);
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QSignalSpy newest(&logger, &DataLogger::newestRecordedDataChanged);
    QVERIFY(!logger.loadFromFile(path));
    QCOMPARE(opened.count(), 0);
    QCOMPARE(newest.count(), 0);
    // Nothing lost: the recording goes on as before.
    QVERIFY(logger.recordNewData());
    QCOMPARE(logger.sampleCount(), 10);
    QCOMPARE(logger.channelCount(), 2);
    QVERIFY(logger.lastOpenedLogPath().isEmpty());
    QCOMPARE(logger.getValueAtTime(KorvanId(1), 900), 9.0);
}

// Checks the writer with the reference decoder, including the layout of the tool's text output. Id
// 0x10000001 prints as 268435457; the second batch has no value for it, and the file holds nan in
// that place.
void TestDataLogFile::referenceDecoderReadsSavedFile()
{
    QTemporaryDir dir;
    DataLogger logger(nullptr);
    logger.logValues(1000, batch({{100, 1.5}, {0x10000001, Inf}}));
    logger.logValues(1010, batch({{100, -2}}));
    const QString path = dir.filePath("saved.dlf");
    QVERIFY(logger.saveToFile(path));
    QCOMPARE(decode(dir, path),
             QStringLiteral("( timestamps = [1000, 1010],\n"
                            "  channels = [\n"
                            "    (id = 100, data = [1.5, -2]),\n"
                            "    (id = 268435457, data = [inf, nan]) ] )\n"));
}

void TestDataLogFile::roundTrip()
{
    QTemporaryDir dir;
    DataLogger logger(nullptr);
    fill(logger);
    // Channel 3 first appears at the eleventh sample, so its list has to be filled up for the ten
    // times before it: a file whose data is shorter than its timestamps is refused.
    logger.logValues(1000, batch({{3, Inf}}));
    const QString first = dir.filePath("first.dlf");
    QVERIFY(logger.saveToFile(first));

    // A second logger does the loading, so nothing of the first one's state can help the result.
    DataLogger loaded(nullptr);
    QVERIFY(loaded.loadFromFile(first));
    const QString second = dir.filePath("second.dlf");
    QVERIFY(loaded.saveToFile(second));
    // Times, ids and raw values (NaN and inf included) survive bit for bit.
    QCOMPARE(contents(second), contents(first));
    const DataLogFile::Content content = read(second);
    QCOMPARE(content.ids, (QList<quint32>{1, 2, 3}));
    QCOMPARE(content.timestamps.size(), 11);
    QCOMPARE(content.raw[2].last(), Inf);

    // A channel missing in some samples: NaN filtered slots, raw range.
    QList<float> out;
    loaded.getSeriesInWindow(KorvanId(2), 0, 1000, 0, out, false);
    QCOMPARE(out, (QList<float>{0, -2, -4, -6, -8, -8}));
    // The finite values span -8 to 0. A twentieth of that width, 0.4, is added on each side, which
    // gives -8.4.
    QCOMPARE(loaded.getValueRange(KorvanId(2)).min, -8.4);
}

void TestDataLogFile::saveWindow_data()
{
    QTest::addColumn<TimestampMs>("start");
    QTest::addColumn<TimestampMs>("end");
    QTest::addColumn<QList<TimestampMs>>("expected");
    QList<TimestampMs> all;
    for (int k = 0; k < 10; ++k)
        all.append(k * 100);
    QTest::newRow("whole range") << TimestampMs(0) << TimestampMs(900) << all;
    QTest::newRow("wider than the range") << TimestampMs(-1000) << TimestampMs(5000) << all;
    // Both ends belong to the window: 400 is saved, while 100 lies before the start at 150.
    QTest::newRow("part") << TimestampMs(150) << TimestampMs(400) << QList<TimestampMs>{200, 300, 400};
    QTest::newRow("between two samples") << TimestampMs(110) << TimestampMs(190) << QList<TimestampMs>{};
    // The end at -1 and the start at 901 in the next row miss the samples at 0 and 900 by one,
    // which pins both borders.
    QTest::newRow("before the oldest") << TimestampMs(-500) << TimestampMs(-1) << QList<TimestampMs>{};
    QTest::newRow("after the newest") << TimestampMs(901) << TimestampMs(2000) << QList<TimestampMs>{};
}

void TestDataLogFile::saveWindow()
{
    QFETCH(TimestampMs, start);
    QFETCH(TimestampMs, end);
    QFETCH(QList<TimestampMs>, expected);
    QTemporaryDir dir;
    DataLogger logger(nullptr);
    fill(logger);
    const QString path = dir.filePath("window.dlf");
    QVERIFY(logger.saveWindowToFile(path, start, end));
    // A window without samples still gives a readable file with both ids and empty lists, though a
    // logger refuses to load a file that has no samples.
    const DataLogFile::Content content = read(path);
    QCOMPARE(content.timestamps, expected);
    QCOMPARE(content.ids, (QList<quint32>{1, 2}));
    for (const QList<float>& raw : content.raw)
        QCOMPARE(raw.size(), expected.size());
    // Channel 1 holds its time divided by 100, so the window that starts at 200 must begin with
    // the value 2. This shows that values and times are cut at the same place.
    if (!expected.isEmpty())
        QCOMPARE(content.raw[0].first(), float(expected.first() / 100));
}

void TestDataLogFile::savesFullRingOldestFirst()
{
    QTemporaryDir dir;
    DataLogger logger(nullptr);
    // One sample more than the ring holds, so the newest overwrites the one at time 0. The file
    // must then begin with time 10 and value 1, although the newest sample lies before it in the
    // array.
    for (int k = 0; k <= DataLogger::RingCapacity; ++k)
        logger.logValues(qulonglong(k) * 10, batch({{1, double(k)}}));
    const QString path = dir.filePath("ring.dlf");
    QVERIFY(logger.saveToFile(path));
    const DataLogFile::Content content = read(path);
    QCOMPARE(content.timestamps.size(), DataLogger::RingCapacity);
    QCOMPARE(content.timestamps.first(), TimestampMs(10));
    QCOMPARE(content.timestamps.last(), TimestampMs(DataLogger::RingCapacity) * 10);
    QCOMPARE(content.raw[0].first(), 1.0f);
    QCOMPARE(content.raw[0].last(), float(DataLogger::RingCapacity));
}

void TestDataLogFile::loadedCapacityFollowsTheFile()
{
    QTemporaryDir dir;
    const int n = 100000;
    QList<TimestampMs> times(n);
    QList<QList<float>> raw{QList<float>(n)};
    for (int k = 0; k < n; ++k) {
        times[k] = k;
        raw[0][k] = float(k);
    }
    const QList<quint32> ids{5};
    const QString path = dir.filePath("long.dlf");
    // The last three members are the array index of the first sample, the number of samples and
    // the ring length: here a full ring that has not wrapped.
    QVERIFY(DataLogFile::write(path, {times, raw, ids, 0, n, n}));

    DataLogger logger(nullptr);
    QVERIFY(logger.loadFromFile(path));
    QCOMPARE(logger.sampleCount(), n);
    QCOMPARE(logger.getValueAtTime(KorvanId(5), 99999), 99999.0);

    // Recording again discards the file and returns to the fixed ring.
    QSignalSpy path_(&logger, &DataLogger::lastOpenedLogPathChanged);
    // Switching recording on drops the loaded samples and clears the path once.
    QVERIFY(logger.set_recordNewData(true));
    QCOMPARE(logger.sampleCount(), 0);
    QCOMPARE(path_.count(), 1);
    // Logs one sample more than the ring holds; the count must stop at RingCapacity and not follow
    // the length of the loaded file.
    for (int k = 0; k <= DataLogger::RingCapacity; ++k)
        logger.logValues(qulonglong(k), batch({{5, 1}}));
    QCOMPARE(logger.sampleCount(), DataLogger::RingCapacity);
}

// Each load holds its own file's samples, whether it unpacks into the memory
// of the load before last, into memory of its own for a message that packs
// small, or fails on a damaged file between, which leaves the held samples
// as they were; saved again, the samples give the file's bytes.
void TestDataLogFile::loadsInTurnKeepTheirOwnSamples()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, int n, float base) {
        QList<TimestampMs> times(n);
        QList<QList<float>> raw(2, QList<float>(n));
        // A base of 0 makes both channels all zeros, which pack very small. Other bases give
        // finite values that differ between files and channels, so samples left over from another
        // load would show.
        for (int k = 0; k < n; ++k) {
            times[k] = k;
            for (int c = 0; c < 2; ++c)
                raw[c][k] = base == 0 ? 0.0f : base + float(c * 1000 + k % 500);
        }
        const QString path = dir.filePath(name);
        if (!DataLogFile::write(path, {times, raw, QList<quint32>{1, 2}, 0, n, n}))
            qFatal("cannot write %s", qPrintable(name));
        return path;
    };
    const QString a = write("a.dlf", 3000, 1.5f);
    const QString b = write("b.dlf", 3000, -7.25f);
    const QString zeros = write("zeros.dlf", 20000, 0);
    // Packed to less than a third of its message.
    QVERIFY(QFileInfo(zeros).size() * 3 < 20000 * 12);
    // The damaged file is the first half of a.dlf, so part of it looks like good data.
    const QString bad = dir.filePath("bad.dlf");
    QVERIFY(QFile::copy(a, bad));
    QVERIFY(QFile::resize(bad, QFileInfo(a).size() / 2));

    DataLogger logger(nullptr);
    const QString saved = dir.filePath("saved.dlf");
    // The order covers full loads in a row, a failure after a good load, a small packed file and a
    // return to earlier files. Both failures come right after b, so the logger must still hold b's
    // samples then.
    for (const QString& path : {a, b, bad, zeros, a, b, bad, a}) {
        // One call covers one message, so it is repeated before each damaged load. The test also
        // fails if the message does not appear.
        if (path == bad)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Cannot load data log file"));
        const bool loaded = logger.loadFromFile(path);
        QCOMPARE(loaded, path != bad);
        QVERIFY(logger.saveToFile(saved));
        // After a failed load the logger still names the last good file, whose bytes the save must
        // reproduce.
        const QString held = path == bad ? logger.lastOpenedLogPath() : path;
        QCOMPARE(contents(saved), contents(held));
        const DataLogFile::Content content = read(held);
        QList<float> series;
        logger.getSeriesInWindow(KorvanId(2), 0, 100000000, 0, series, false);
        // All written values are finite, so the filtered series equals the raw list of the second
        // channel.
        QCOMPARE(series, content.raw.at(1));
    }
}

void TestDataLogFile::failedSaveKeepsPreviousFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("disk full") << false;
}

void TestDataLogFile::failedSaveKeepsPreviousFile()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.dlf");
    DataLogger small(nullptr);
    fill(small);
    QVERIFY(small.saveToFile(path));
    const QByteArray before = contents(path);

    // Twenty thousand samples of fractional values pack poorly, so the file grows well past the
    // 16384 bytes allowed below.
    DataLogger big(nullptr);
    for (int k = 0; k < 20000; ++k)
        big.logValues(qulonglong(k), batch({{1, k * 0.37}, {2, k * 1.1}, {3, -k * 0.7}}));

    // Starts as true, so the test passes only when a save really ran and reported failure.
    bool saved = true;
    if (readOnly) {
        // Without write permission on the folder no new file can be created in it, even though the
        // old file itself stays writable.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // The capabilities are dropped in a thread of its own and end with it, so the main thread
        // keeps its rights. If they cannot be dropped, saved becomes true and the test fails
        // rather than passing without a check.
        std::thread writer([&] { saved = !dropFileCapabilities() || big.saveToFile(path); });
        writer.join();
        // Restored before the checks, since a failing check returns at once and the temporary
        // folder could then not be emptied.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // Writes beyond the file size limit fail with EFBIG, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered; a lowered hard limit could not be raised again without
        // privileges.
        limit.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        saved = big.saveToFile(path);
        // The limit holds for the whole process, so it must be back before a check can return and
        // before later tests write larger files.
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    QVERIFY(!saved);
    QCOMPARE(contents(path), before);
    // The folder must hold nothing but the old file, so a partly written file left beside it also
    // fails the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.dlf"});
}

void TestDataLogFile::savedBytesMatchStoredFiles_data()
{
    QTest::addColumn<RingLayout>("layout");
    // capacity, ringLength, start, first, count, channels, rawChannels
    QTest::newRow("empty") << RingLayout{16, 0, 0, 0, 0, 3, 0};
    QTest::newRow("one sample") << RingLayout{16, 1, 0, 0, 1, 3, 3};
    QTest::newRow("partial") << RingLayout{16, 9, 0, 0, 9, 3, 3};
    QTest::newRow("full") << RingLayout{16, 16, 0, 0, 16, 3, 3};
    // Positions 0 to 10 lie at indexes 5 to 15 and positions 11 to 15 at 0 to 4, so the writer has
    // to join two parts.
    QTest::newRow("wrapped") << RingLayout{16, 16, 5, 0, 16, 3, 3};
    // The window begins at index (5 + 9) % 16 = 14 and covers 14, 15, 0, 1, 2 and 3, so it crosses
    // the end of the array.
    QTest::newRow("wrapped window") << RingLayout{16, 16, 5, 9, 6, 3, 3};
    QTest::newRow("channel without arrays") << RingLayout{16, 16, 5, 0, 16, 4, 2};
    // Beyond the builder's first segment: lists in further segments.
    QTest::newRow("wrapped, several segments") << RingLayout{1500, 1500, 611, 0, 1500, 2, 2};
}

// Files written by the first version of the writer are kept under dlf/: the
// same rings must give the same bytes, and the files must load as written.
void TestDataLogFile::savedBytesMatchStoredFiles()
{
    QFETCH(RingLayout, layout);
    const RingArrays ring = buildRing(layout);
    // The stored file is found by the row's tag: "wrapped, several segments" becomes
    // wrapped-several-segments. Renaming a row therefore means renaming its file.
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString stored = QStringLiteral(DLF_FIXTURE_DIR "/%1.dlf").arg(name);
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.dlf");
    // The writer takes an array index, not a ring position. An empty ring has length 0, so the
    // modulo must be skipped for it.
    const int first = layout.count > 0 ? (layout.start + layout.first) % layout.ringLength : 0;
    QVERIFY(DataLogFile::write(path, {ring.timestamps, ring.raw, ring.ids, first, layout.count, layout.ringLength}));
    const QByteArray expected = contents(stored);
    QVERIFY2(!expected.isEmpty(), qPrintable(stored));
    QCOMPARE(contents(path), expected);

    // Reads the stored file and not the one just saved, so the reader is checked against fixed
    // bytes.
    const DataLogFile::Content content = read(stored);
    QCOMPARE(content.ids, ring.ids);
    QCOMPARE(content.timestamps.size(), layout.count);
    QCOMPARE(content.raw.size(), layout.channels);
    for (int k = 0; k < layout.count; ++k)
        QCOMPARE(content.timestamps[k], ring.timestamps[ringIndex(layout, layout.first + k)]);
    for (int c = 0; c < layout.channels; ++c) {
        QCOMPARE(content.raw[c].size(), layout.count);
        for (int k = 0; k < layout.count; ++k) {
            const float want = c < layout.rawChannels ? ringValue(c, layout.first + k) : NaN;
            QVERIFY2(sameBits(content.raw[c][k], want),
                     qPrintable(QStringLiteral("channel %1 sample %2").arg(c).arg(k)));
        }
    }

    // Loaded: filtered values are the finite raw ones (no time constants),
    // ranges span the finite raw values.
    DataLogger logger(nullptr);
    // The empty ring's file can be read by DataLogFile, but a logger refuses it and has nothing
    // further to compare.
    QCOMPARE(logger.loadFromFile(stored), layout.count > 0);
    if (layout.count == 0)
        return;
    QCOMPARE(logger.sampleCount(), layout.count);
    QCOMPARE(logger.oldestRecordedData(), content.timestamps.first());
    QCOMPARE(logger.newestRecordedData(), content.timestamps.last());
    for (int c = 0; c < layout.channels; ++c) {
        const KorvanId id(ring.ids[c]);
        QList<float> want;
        for (const float r : std::as_const(content.raw[c])) {
            if (std::isfinite(r))
                want.append(r);
        }
        QList<float> out;
        logger.getSeriesInWindow(id, -MaxTimestampMs, MaxTimestampMs, 0, out, false);
        QCOMPARE(out, want);
        // Holds for channels without arrays and also for channel 0 of the "one sample" row, whose
        // only value is NaN. Such a channel reports the range 0 to 100.
        if (want.isEmpty()) {
            QCOMPARE(logger.getValueRange(id), (ValueRange{0, 100}));
            continue;
        }
        const auto [lo, hi] = std::minmax_element(want.cbegin(), want.cend());
        // A twentieth of the width on each side. A channel with a single finite value has width 0,
        // so its range starts and ends at that value.
        const double pad = (double(*hi) - double(*lo)) * 0.05;
        QCOMPARE(logger.getValueRange(id), (ValueRange{*lo - pad, *hi + pad}));
    }
}

void TestDataLogFile::truncatedSegmentsLoadNothing_data()
{
    QTest::addColumn<int>("keepPermille");
    // Cut in the first, second and last of the file's three segments.
    QTest::newRow("first segment") << 300;
    QTest::newRow("second segment") << 700;
    QTest::newRow("last segment") << 950;
    // A negative number keeps all but the last byte, the smallest cut there can be.
    QTest::newRow("last byte") << -1;
}

// Segments past the first are fetched apart from the first: a file cut in
// any of them is refused before anything of it is used.
void TestDataLogFile::truncatedSegmentsLoadNothing()
{
    QFETCH(int, keepPermille);
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dlf");
    QVERIFY(QFile::copy(QStringLiteral(DLF_FIXTURE_DIR "/wrapped-several-segments.dlf"), path));
    const qint64 size = QFileInfo(path).size();
    QVERIFY(QFile::resize(path, keepPermille < 0 ? size - 1 : size * keepPermille / 1000));

    DataLogFile::Content content;
    QString error;
    // The direct read shows that the reader itself refuses the file and gives a reason; the logger
    // below shows that the refusal leaves its recording alone.
    QVERIFY(!DataLogFile::read(path, 16, content, error));
    QVERIFY(!error.isEmpty());
    DataLogger logger(nullptr);
    fill(logger);
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QVERIFY(!logger.loadFromFile(path));
    QCOMPARE(opened.count(), 0);
    QVERIFY(logger.recordNewData());
    QCOMPARE(logger.sampleCount(), 10);
    QCOMPARE(logger.getValueAtTime(KorvanId(1), 900), 9.0);
}

// A segment no pointer leads to is still part of the message: cut short, the
// file is refused, not loaded.
void TestDataLogFile::cutSegmentNothingPointsToLoadsNothing()
{
    capnp::MallocMessageBuilder builder;
    auto root = builder.initRoot<DataLog>();
    root.initTimestamps(2).set(1, 10);
    auto channel = root.initChannels(1)[0];
    channel.setId(5);
    channel.initData(2).set(0, 1.5f);
    const auto segments = builder.getSegmentsForOutput();
    // The useful data must fit in one segment, so that the words added below form a second one
    // that nothing refers to.
    QCOMPARE(segments.size(), size_t(1));
    // 64 words without a zero byte pack as one literal run, close to their 512 bytes. Cutting the
    // last 8 bytes of the file therefore removes exactly the final spare word and leaves the first
    // segment whole.
    std::vector<capnp::word> spare(64);
    std::memset(static_cast<void*>(spare.data()), 0x11, spare.size() * sizeof(capnp::word));
    const kj::ArrayPtr<const capnp::word> parts[] = {segments[0], kj::arrayPtr(spare.data(), spare.size())};

    QTemporaryDir dir;
    const QString path = dir.filePath("spare.dlf");
    {
        // The stream writes straight to the descriptor owned by the QFile, and the inner scope
        // closes the file before it is loaded.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        kj::FdOutputStream out(file.handle());
        capnp::writePackedMessage(out, kj::arrayPtr(parts, 2));
    }
    // The uncut file must load, which proves that the extra segment alone is no reason for
    // refusal.
    DataLogger whole(nullptr);
    QVERIFY(whole.loadFromFile(path));
    QCOMPARE(whole.sampleCount(), 2);

    QVERIFY(QFile::resize(path, QFileInfo(path).size() - 8));
    DataLogger logger(nullptr);
    fill(logger);
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QVERIFY(!logger.loadFromFile(path));
    QCOMPARE(opened.count(), 0);
    QCOMPARE(logger.sampleCount(), 10);
    QVERIFY(logger.lastOpenedLogPath().isEmpty());
}

void TestDataLogFile::largeRingsMatchTheLibraryBuilder_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("first");
    QTest::newRow("many channels") << 300 << 3000 << 1234;
    // With start 1 the newest position, 59999, lies at index (1 + 59999) % 60000 = 0, so the
    // second part of the ring is a single sample.
    QTest::newRow("full ring, newest at the start") << 40 << 60000 << 1;
    // Two floats share an 8-byte word, so an odd number leaves the last word of each data list
    // half filled with padding.
    QTest::newRow("long, odd length") << 3 << 250001 << 0;
}

// Rings too large for stored files: the bytes are those of the library's own
// builder and packed writer, filled value by value.
void TestDataLogFile::largeRingsMatchTheLibraryBuilder()
{
    QFETCH(int, channels);
    QFETCH(int, length);
    QFETCH(int, first);
    // The third number is the start index; the ring is written whole from position 0, as
    // libraryFile requires.
    const RingLayout layout{length, length, first, 0, length, channels, channels};
    const RingArrays ring = buildRing(layout);

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.dlf");
    QVERIFY(DataLogFile::write(path, {ring.timestamps, ring.raw, ring.ids, first, length, length}));
    const LibraryFile reference = libraryFile(layout, ring);
    // Guards the test's purpose: with fewer segments the comparison would not cover lists spread
    // over later ones.
    QVERIFY(reference.segments > 2);
    QVERIFY(contents(path) == reference.bytes);
}

void TestDataLogFile::packedRunsMatchTheLibraryWriter_data()
{
    QTest::addColumn<int>("pattern");
    // A zero word is followed by the count of further zero words, a word
    // without zero bytes by that of further words with at most one: both
    // runs end at 255 words, at a word of another kind and at a segment's end.
    QTest::newRow("zero words") << 0;
    QTest::newRow("no zero bytes") << 1;
    QTest::newRow("one zero byte in some words") << 2;
    QTest::newRow("two zero bytes now and then") << 3;
    QTest::newRow("zero and literal runs in turn") << 4;
}

// Runs across the parts a saved list is packed from (the two halves of a
// wrapped ring, a word split between them, the builder's words around) and
// across the writer's buffer: the bytes are the library's.
void TestDataLogFile::packedRunsMatchTheLibraryWriter()
{
    QFETCH(int, pattern);
    // Pattern 2 gives every fifth value exactly one zero byte, and as two such values never share
    // a word, literal runs go on. Pattern 3 puts in 1.0, whose two zero bytes end a run. Pattern 4
    // repeats 520 zeros and 180 other values; 520 floats fill about 260 words, more than one zero
    // run can cover, and the shift of 37 moves the borders from channel to channel.
    const auto value = [pattern](int c, int k) {
        switch (pattern) {
        case 0: return 0.0f;
        case 1: return noZeroByte(c, k);
        case 2: return k % 5 ? noZeroByte(c, k) : withBits(0x3f800001u | std::uint32_t(k & 0xfe));
        case 3: return (k + c) % 301 == 0 ? 1.0f : noZeroByte(c, k);
        default: return (k + 37 * c) % 700 < 520 ? 0.0f : noZeroByte(c, k);
        }
    };
    // The ring's newer half holds an odd number of values.
    const RingLayout layout{150001, 150001, 70000, 0, 150001, 5, 5};
    // Positions 0 to 80000 lie at indexes 70000 to 150000. That is 80001 values, so the last of
    // them shares a word with the value at index 0, and the writer has to build that word from
    // both ends of the array.
    const RingArrays ring = buildRing(layout, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.dlf");
    QVERIFY(
        DataLogFile::write(path, {ring.timestamps, ring.raw, ring.ids, layout.start, layout.count, layout.ringLength}));
    const LibraryFile reference = libraryFile(layout, ring);
    QVERIFY(reference.segments > 2);
    QVERIFY(contents(path) == reference.bytes);
}

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
VIRELOOP_TEST_MAIN_CORE(TestDataLogFile)
#include "tst_datalogfile.moc"
