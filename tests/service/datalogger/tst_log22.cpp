// Device logs: the reader against files written by the simulator's encoder,
// and their import into the data logger.

#include "TestEnvironment.h"

#include "Log22Writer.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"
#include "service/datalogger/Log22.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using sim::Log22Writer;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Collects copies rather than Record pointers, because the reader hands out one reused record
// whose contents change with each nextRecord() call.
struct Walked
{
    QList<quint32> times;
    QList<Log22Writer::Values> values;
};

// Reads from the log's current position to the first null record, so a caller may seek() first. It
// leaves the log at that end; a second walk needs a seek back.
Walked walk(log22::Log& log)
{
    Walked out;
    while (const log22::Record* record = log.nextRecord()) {
        out.times.append(record->time);
        out.values.append(Log22Writer::Values(record->values.cbegin(), record->values.cend()));
    }
    return out;
}

// The first record lists id 7 before id 3 on purpose: the reader must keep file order while the
// import sorts by id. The data takes 50 bytes: a 7-byte head and two 12-byte pairs make 31, then a
// head and one pair make 19. The values are exact in float too, so raw floats can be compared
// directly.
Log22Writer twoRecords()
{
    Log22Writer writer;
    writer.addRecord(1000, {{7, 1.5}, {3, -2.25}});
    writer.addRecord(1020, {{5, 42.0}});
    return writer;
}

// Raw arrays as a saved file holds them.
DataLogFile::Content saved(const DataLogger& logger)
{
    // The directory is removed when the function returns, so the content has to be read completely
    // before that.
    QTemporaryDir dir;
    const QString path = dir.filePath("log.dlf");
    DataLogFile::Content content;
    QString error;
    // qFatal ends the whole run. QVERIFY is no option in a helper that returns a value, since on
    // failure it returns without one.
    if (!logger.saveToFile(path) || !DataLogFile::read(path, 1 << 20, content, error))
        qFatal("cannot save and read back the logger");
    return content;
}

// Wrapped in a shared_ptr because that is what loadFromLog22() takes.
std::shared_ptr<log22::Log> logOf(const Log22Writer& writer)
{
    return std::make_shared<log22::Log>(writer.file());
}

} // namespace

// The reader tests feed encoded bytes straight into log22::Log and check records, position and
// validity. The import tests pass such a log to DataLogger::loadFromLog22() and look at its
// signals, its lookups and, through saved(), its raw arrays. Expected log messages are registered
// before the call that emits them, since QTest fails a test whose ignored message never arrives.
class TestLog22 : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. A warning that was not announced with
    // ignoreMessage() therefore fails the test; info messages pass.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void reader_data();
    void reader();
    void wellFormedLog();
    void seekAndMapping();
    void version();
    void nothingAllocatedForForgedSizes();

    void importsRecords();
    void importRanges();
    void importMapping();
    void failedImportChangesNothing_data();
    void failedImportChangesNothing();
    void importLimits();
    void importThroughMetaObject();
    void recordingAfterImport();
};

// An empty message means the row expects no particular log line. Damage to the header or the block
// makes the log invalid, while damage among the decoded records merely ends the walk and leaves
// the log valid.
void TestLog22::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<quint32>>("times");
    QTest::addColumn<QString>("message");

    const QByteArray good = twoRecords().file();
    const QList<quint32> both{1000, 1020};
    QTest::newRow("two records") << good << true << both << QString();
    // liblz4 reports -1 for an empty block, so these 9 bytes are no log.
    QTest::newRow("9 bytes, size 0") << Log22Writer::withBlock(0, {}) << false << QList<quint32>{}
                                     << "decompression failure";
    QTest::newRow("10 bytes, block 00") << Log22Writer::withBlock(0, QByteArray(1, '\0')) << true << QList<quint32>{}
                                        << QString();
    QTest::newRow("8 bytes") << good.left(8) << false << QList<quint32>{} << QString();
    QTest::newRow("empty") << QByteArray() << false << QList<quint32>{} << QString();
    QTest::newRow("bad magic") << Log22Writer::withMagic(good, "\xBE\xEF\xCA\xFF") << false << QList<quint32>{}
                               << QString();
    // The announced size has to match exactly. For 50 bytes of records, 51 here and 49 in the next
    // row both pass the plausibility check and then fail in decompression.
    QTest::newRow("size above data") << Log22Writer::withAnnouncedSize(good,
                                                                       quint32(twoRecords().recordData().size() + 1))
                                     << false << QList<quint32>{} << "decompression failure";
    QTest::newRow("size below data") << Log22Writer::withAnnouncedSize(good,
                                                                       quint32(twoRecords().recordData().size() - 1))
                                     << false << QList<quint32>{} << "decompression failure";
    QTest::newRow("block cut short") << good.left(good.size() - 2) << false << QList<quint32>{}
                                     << "decompression failure";
    const QString forged = "log22: announced size .* is invalid";
    // liblz4 takes sizes as int, where 0xFFFFFFFF would turn negative, so this size must be
    // refused before it gets there.
    QTest::newRow("size above INT_MAX") << Log22Writer::withAnnouncedSize(good, 0xFFFFFFFFu) << false
                                        << QList<quint32>{} << forged;
    // The file has 9 bytes ahead of the block, so size() - 9 is the block length n. Announcing 255
    // * n + 17 is more than n bytes can expand to, and gets the "invalid" message instead of a
    // decompression failure.
    QTest::newRow("size above the block's reach")
        << Log22Writer::withAnnouncedSize(good, quint32(255 * (good.size() - 9) + 17)) << false << QList<quint32>{}
        << forged;

    // A record marker followed by four more bytes is shorter than the 7-byte record head, so the
    // reader has to stop without reading past the data.
    Log22Writer stray = twoRecords();
    stray.addRaw("\xAA\x01\x02\x03\x04");
    QTest::newRow("5 stray bytes") << stray.file() << true << both << QString();

    // The record at 2000 is complete, yet it must not appear: the reader ends at an unknown marker
    // and does not search for the next record.
    Log22Writer marker = twoRecords();
    marker.addRaw(QByteArray(1, '\xAB'));
    marker.addRecord(2000, {{1, 1.0}});
    QTest::newRow("other marker") << marker.file() << true << both << QString();

    // The record announces three values but carries two. It is dropped as a whole, not returned
    // with the values that are there.
    Log22Writer truncated = twoRecords();
    truncated.addTruncatedRecord(3000, 3, {{1, 1.0}, {2, 2.0}});
    QTest::newRow("truncated record") << truncated.file() << true << both << QString();

    // A count of zero is a proper record. It must not be taken for the end of the log, so the
    // record at 6 still follows.
    Log22Writer empty;
    empty.addRecord(5, {});
    empty.addRecord(6, {{9, 9.0}});
    QTest::newRow("record without values") << empty.file() << true << QList<quint32>{5, 6} << QString();
}

void TestLog22::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    QFETCH(QList<quint32>, times);
    QFETCH(QString, message);

    // Registered before the log is constructed, so the message is caught whether it comes from the
    // constructor or from reading.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(message));
    log22::Log log(file);
    QCOMPARE(walk(log).times, times);
    // Checked after the walk on purpose: running out of records must not turn a valid log invalid,
    // and a further nextRecord() must still return null.
    QCOMPARE(log.isValid(), valid);
    QVERIFY(!log.nextRecord());
    if (!valid)
        QCOMPARE(log.decompressedSize(), 0u);
}

void TestLog22::wellFormedLog()
{
    const Log22Writer writer = twoRecords();
    // Taken over as a byte vector, as a downloader would hand it.
    const QByteArray bytes = writer.file();
    log22::Log log(std::vector<std::uint8_t>(bytes.cbegin(), bytes.cend()));
    const log22::Record* first = log.nextRecord();
    QVERIFY(first);
    QCOMPARE(first->time, 1000u);
    QCOMPARE(Log22Writer::Values(first->values.cbegin(), first->values.cend()),
             (Log22Writer::Values{{7, 1.5}, {3, -2.25}}));
    // The position is a byte offset into the decompressed records: a 7-byte head plus two pairs of
    // 12 bytes, a 4-byte id and an 8-byte double each.
    QCOMPARE(log.position(), 7u + 24u);
    const log22::Record* second = log.nextRecord();
    QCOMPARE(second, first); // one reused record
    QCOMPARE(Log22Writer::Values(second->values.cbegin(), second->values.cend()), (Log22Writer::Values{{5, 42.0}}));
    QCOMPARE(log.position(), quint32(writer.recordData().size()));
    QCOMPARE(log.decompressedSize(), quint32(writer.recordData().size()));

    // Doubles travel bit for bit, NaN and infinities included.
    Log22Writer special;
    // 5e-324 is the smallest subnormal double and would become zero in a float. The -0.0 needs
    // signbit() below because it compares equal to 0.0.
    special.addRecord(0, {{1, NaN}, {2, -Inf}, {3, 5e-324}, {4, -0.0}});
    log22::Log other(special.file());
    const log22::Record* record = other.nextRecord();
    QVERIFY(record && record->values.size() == 4);
    QVERIFY(std::isnan(record->values[0].second));
    QCOMPARE(record->values[1].second, -Inf);
    QCOMPARE(record->values[2].second, 5e-324);
    QVERIFY(std::signbit(record->values[3].second));
}

void TestLog22::seekAndMapping()
{
    log22::Log log(twoRecords().file());
    // Offset 31 is where the second record starts, so the first one is skipped.
    log.seek(7 + 24);
    QCOMPARE(walk(log).times, QList<quint32>{1020});
    log.seek(0);
    QCOMPARE(walk(log).times, (QList<quint32>{1000, 1020}));
    // Past the end, and at an offset that is no record start.
    for (const quint32 offset : {log.decompressedSize(), log.decompressedSize() + 1, 0xFFFFFFF0u, 0xFFFFFFFFu, 3u}) {
        // seek() accepts any offset and reports it back unchanged; the check happens in
        // nextRecord(), which must not move the position when it fails. With 0xFFFFFFFF, adding
        // the 7-byte head in 32 bits would wrap to 6 and look like an offset inside the data.
        log.seek(offset);
        QVERIFY2(!log.nextRecord(), qPrintable(QString::number(offset)));
        QCOMPARE(log.position(), offset);
    }

    // Mappings apply as records are read, so setting them on an open log is enough. Id 7 has no
    // mapping and passes through, and the last mapping for id 5 wins.
    log.setChannelIdMapping(3, 300);
    log.setChannelIdMapping(5, 50);
    log.setChannelIdMapping(5, 500); // replaces
    log.seek(0);
    const Walked mapped = walk(log);
    QCOMPARE(mapped.values, (QList<Log22Writer::Values>{{{7, 1.5}, {300, -2.25}}, {{500, 42.0}}}));
}

void TestLog22::version()
{
    // The version byte follows the 4-byte magic. Five bytes are thus enough to report 22 although
    // they make no valid log, and with four or fewer the answer is 255.
    const QByteArray file = twoRecords().file(22);
    QCOMPARE(log22::Log(file).version(), quint8(22));
    QCOMPARE(log22::Log(file.left(5)).version(), quint8(22));
    QCOMPARE(log22::Log(file.left(4)).version(), quint8(255));
    QCOMPARE(log22::Log(QByteArray()).version(), quint8(255));
}

void TestLog22::nothingAllocatedForForgedSizes()
{
    // A block big enough to reach past 1 GiB in theory: refused before the
    // record data is allocated.
    const QByteArray block(5 * 1024 * 1024, '\0');
    // 1536 MiB is 1610612736, which still fits an int, so a check against INT_MAX alone would let
    // it through. The 5 MiB block can expand to at most about 255 times its size, 1275 MiB, and
    // that is what rules the size out.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("log22: announced size 1610612736 .* is invalid"));
    log22::Log log(Log22Writer::withBlock(quint32(1536) * 1024 * 1024, block));
    QVERIFY(!log.nextRecord());
    QVERIFY(!log.isValid());
    QCOMPARE(log.decompressedSize(), 0u);
}

void TestLog22::importsRecords()
{
    DataLogger logger(nullptr);
    // The spies must exist before the load, because the import emits its signals during the call.
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QSignalSpy recording(&logger, &DataLogger::recordNewDataChanged);
    QSignalSpy path(&logger, &DataLogger::lastOpenedLogPathChanged);
    QSignalSpy oldest(&logger, &DataLogger::oldestRecordedDataChanged);
    QSignalSpy newest(&logger, &DataLogger::newestRecordedDataChanged);

    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    logger.loadFromLog22(logOf(twoRecords()));

    QCOMPARE(opened.size(), 1);
    QCOMPARE(recording.size(), 1);
    // An import switches recording off, so live batches cannot mix with the loaded samples.
    QCOMPARE(recording[0][0].toBool(), false);
    QCOMPARE(logger.lastOpenedLogPath(), QStringLiteral("Unnamed Log"));
    QCOMPARE(path.constLast()[0].toString(), QStringLiteral("Unnamed Log"));
    QCOMPARE(oldest.constLast()[0].value<TimestampMs>(), 1000);
    QCOMPARE(newest.constLast()[0].value<TimestampMs>(), 1020);
    QCOMPARE(logger.sampleCount(), 2);

    // Channels in ascending id order; a channel missing from a record is NaN.
    const DataLogFile::Content content = saved(logger);
    QCOMPARE(content.timestamps, (QList<TimestampMs>{1000, 1020}));
    QCOMPARE(content.ids, (QList<quint32>{3, 5, 7}));
    // raw is indexed by channel first, in the order of ids, then by timestamp: raw[0] is channel 3
    // and raw[0][1] its missing value at 1020.
    QCOMPARE(content.raw[0][0], -2.25f);
    QVERIFY(std::isnan(content.raw[0][1]));
    QVERIFY(std::isnan(content.raw[1][0]));
    QCOMPARE(content.raw[1][1], 42.0f);
    QCOMPARE(content.raw[2][0], 1.5f);
    QVERIFY(std::isnan(content.raw[2][1]));
    // Channel 5 has no value at 1000. The lookup passes over the empty slot and returns the value
    // from 1020.
    QCOMPARE(logger.getValueAtTime(KorvanId(5), 1000), 42.0);
}

void TestLog22::importRanges()
{
    Log22Writer writer;
    writer.addRecord(0, {{1, -5.0}, {2, NaN}, {3, Inf}});
    writer.addRecord(10, {{1, -2.0}, {2, NaN}, {3, 4.0}});
    DataLogger logger(nullptr);
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    logger.loadFromLog22(logOf(writer));

    // {-5, -2}, padded by 5 % of the width as every range is.
    const ValueRange negative = logger.getValueRange(KorvanId(1));
    // The width is 3, so the padding is 0.15 on each side: -5.15 to -1.85. The upper end stays
    // below zero, which shows that the range does not start out from 0.
    QVERIFY(qAbs(negative.min - -5.15) < 1e-9 && qAbs(negative.max - -1.85) < 1e-9);
    // A channel without a single finite value gets the default range 0 to 100.
    const ValueRange none = logger.getValueRange(KorvanId(2));
    QCOMPARE(none.min, 0.0);
    QCOMPARE(none.max, 100.0);
    // An infinite value keeps its raw slot but never widens the range.
    const ValueRange single = logger.getValueRange(KorvanId(3));
    // With one finite value the width is 0, and so is the padding.
    QCOMPARE(single.min, 4.0);
    QCOMPARE(single.max, 4.0);
    QCOMPARE(saved(logger).raw[2][0], float(Inf));
    QCOMPARE(logger.getValueAtTime(KorvanId(3), 0), 4.0); // the filtered slot stays empty
}

void TestLog22::importMapping()
{
    auto log = logOf(twoRecords());
    log->setChannelIdMapping(3, 300);
    DataLogger logger(nullptr);
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    logger.loadFromLog22(log);
    // Sorting uses the mapped ids: channel 3 would come first but moves to the end as 300. Its old
    // id is unknown to the logger and reads as 0.0.
    QCOMPARE(saved(logger).ids, (QList<quint32>{5, 7, 300}));
    QCOMPARE(logger.getValueAtTime(KorvanId(300), 1000), -2.25);
    QCOMPARE(logger.getValueAtTime(KorvanId(3), 1000), 0.0);
}

void TestLog22::failedImportChangesNothing_data()
{
    // A column of its own, since an empty byte array could not tell a missing log from an empty
    // file.
    QTest::addColumn<bool>("null");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("null") << true << QByteArray() << "no log";
    QTest::newRow("invalid") << false << Log22Writer::withMagic(twoRecords().file(), "XXXX") << "not a valid log";
    QTest::newRow("no records") << false << Log22Writer::withBlock(0, QByteArray(1, '\0')) << "it holds no records";
    Log22Writer truncatedFirst;
    truncatedFirst.addTruncatedRecord(0, 2, {{1, 1.0}});
    QTest::newRow("truncated first record") << false << truncatedFirst.file() << "it holds no records";
}

void TestLog22::failedImportChangesNothing()
{
    QFETCH(bool, null);
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    // Declared before the logger, whose clock refers to it, so it outlives the logger.
    qint64 now = 0;
    DataLogger logger(nullptr);
    logger.setClock([&now] { return now; });
    logger.logValues(100, {{KorvanId(1), QVariant(1.0)}});
    logger.logValues(200, {{KorvanId(1), QVariant(2.0)}});

    // Created after the two batches, so that what they emit does not count and each spy has to
    // stay at zero.
    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QSignalSpy recording(&logger, &DataLogger::recordNewDataChanged);
    QSignalSpy path(&logger, &DataLogger::lastOpenedLogPathChanged);
    QSignalSpy newest(&logger, &DataLogger::newestRecordedDataChanged);
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    // A plain string has to match the whole message, so each row pins its exact reason. "Loading
    // log22 file" is expected even for a null log.
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Cannot import log22 file: " + reason));
    logger.loadFromLog22(null ? nullptr : std::make_shared<log22::Log>(file));

    QVERIFY(logger.recordNewData());
    QCOMPARE(logger.sampleCount(), 2);
    QCOMPARE(logger.getLatestValue(KorvanId(1)), 2.0);
    QCOMPARE(logger.lastOpenedLogPath(), QString());
    QCOMPARE(opened.size() + recording.size() + path.size() + newest.size(), 0);
    // Recording goes on where it was.
    logger.logValues(300, {{KorvanId(1), QVariant(3.0)}});
    QCOMPARE(logger.sampleCount(), 3);
}

void TestLog22::importLimits()
{
    {
        // The channel cap keeps the lowest ids, with one warning.
        Log22Writer writer;
        writer.addRecord(0, {{30, 3.0}, {10, 1.0}, {20, 2.0}});
        writer.addRecord(1, {{30, 3.0}, {10, 1.0}, {20, 2.0}});
        DataLogger logger(nullptr);
        // The ids arrive as 30, 10, 20. Keeping the first two seen would give 30 and 10, so the
        // cap has to come after sorting.
        logger.setMaxChannels(2);
        QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
        // This allows for one such warning; a second, say one per record, would fail the test
        // through init().
        QTest::ignoreMessage(QtWarningMsg, "log22 file holds 3 channels; keeping the first 2");
        logger.loadFromLog22(logOf(writer));
        QCOMPARE(saved(logger).ids, (QList<quint32>{10, 20}));
        QCOMPARE(logger.getValueAtTime(KorvanId(20), 1), 2.0);
    }
    {
        // 10001 records, each with an id of its own: 10001 channels, so just
        // over 100 million samples.
        Log22Writer writer;
        for (quint32 k = 0; k <= 10000; ++k)
            writer.addRecord(k, {{k + 1, 1.0}});
        DataLogger logger(nullptr);
        // Raised so that the channel cap does not cut the table down before the sample limit is
        // reached: 10001 * 10001 is 100020001 samples, as each channel has a slot in each record.
        logger.setMaxChannels(20000);
        QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("Cannot import log22 file: 10001 records of 10001 channels"));
        logger.loadFromLog22(logOf(writer));
        QCOMPARE(logger.sampleCount(), 0);
        QVERIFY(logger.recordNewData());
    }
}

void TestLog22::importThroughMetaObject()
{
    DataLogger logger(nullptr);
    // Looked up by its text signature, which includes the fully qualified argument type; any other
    // spelling would return -1.
    const int slot = logger.metaObject()->indexOfSlot("loadFromLog22(std::shared_ptr<log22::Log>)");
    QVERIFY(slot >= 0);
    QCOMPARE(logger.metaObject()->method(slot).access(), QMetaMethod::Public);

    QSignalSpy opened(&logger, &DataLogger::logFileOpened);
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    // Called from the logger's own thread, so it runs directly and the signal is there on return.
    // The queued call further down needs the event loop, hence the unchanged count before wait().
    QVERIFY(
        QMetaObject::invokeMethod(&logger, "loadFromLog22", Q_ARG(std::shared_ptr<log22::Log>, logOf(twoRecords()))));
    QCOMPARE(opened.size(), 1);

    Log22Writer later;
    later.addRecord(5000, {{1, 1.0}});
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    QVERIFY(QMetaObject::invokeMethod(&logger, "loadFromLog22", Qt::QueuedConnection,
                                      Q_ARG(std::shared_ptr<log22::Log>, logOf(later))));
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.wait(10000));
    QCOMPARE(logger.newestRecordedData(), 5000);
    // One sample, not three: a second import replaces the first.
    QCOMPARE(logger.sampleCount(), 1);
}

void TestLog22::recordingAfterImport()
{
    qint64 now = 0;
    DataLogger logger(nullptr);
    logger.setClock([&now] { return now; });
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    logger.loadFromLog22(logOf(twoRecords()));
    // Not recording: batches are ignored until recording starts again, which
    // drops the imported samples.
    logger.logValues(50, {{KorvanId(1), QVariant(1.0)}});
    QCOMPARE(logger.sampleCount(), 2);
    // Switching recording on clears both the imported samples and the log path, so the next batch
    // is sample number one.
    logger.set_recordNewData(true);
    QCOMPARE(logger.sampleCount(), 0);
    QCOMPARE(logger.lastOpenedLogPath(), QString());
    logger.logValues(60, {{KorvanId(1), QVariant(1.0)}});
    QCOMPARE(logger.sampleCount(), 1);
}

// The test class has Q_OBJECT in a .cpp, so the moc output is included after it.
VIRELOOP_TEST_MAIN_CORE(TestLog22)
#include "tst_log22.moc"
