// The data logger against a real channel catalogue: low-pass filtering,
// display unit conversion, and reloading an open log after a cut-off change.

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"

#include "Log22Writer.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace vireloop::test;

namespace {

// Bit 24 is set in both ids. The preference tables name the same channels without it, by
// channel_base_id 101 and 102.
constexpr quint32 kVersion = 1u << 24;
const KorvanId kFiltered(kVersion | 101); // 10 Hz low-pass, no unit
const KorvanId kTemp(kVersion | 102); // °C shown as °F

// The statements for a complete preferences database; callers append rows of their own with <<.
// The low-pass table stays empty here, so channel 101 keeps the 10 Hz from its catalogue row.
QStringList prefsTables()
{
    return {
        "CREATE TABLE units_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, units_id INTEGER NOT NULL)",
        "CREATE TABLE lowpass_filter_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, lowpass_frequency_hz "
        "REAL NOT NULL)",
        "CREATE TABLE decimal_places_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, dec_places_offset "
        "INTEGER NOT NULL)",
        "CREATE TABLE export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL)",
        "INSERT INTO units_override VALUES (102, 3)",
    };
}

// Points as time and value pairs.
class PairSink final : public SeriesSink
{
public:
    PairSink() : SeriesSink(2) {}
    float* reserve(qsizetype points) override
    {
        // The room asked for can exceed the points then written, so a reader has to cut values to
        // twice the count the query returns.
        values.resize(2 * points);
        return values.data();
    }
    QList<float> values;
};

// The order matters: checks further down pick the filtered channel by index 0 and the temperature
// by index 1.
DataLogger::Batch batch(double filtered, double temp)
{
    return {{kFiltered, QVariant(filtered)}, {kTemp, QVariant(temp)}};
}

} // namespace

// Each test runs between init, which builds a new manager from freshly written databases, and
// cleanup. The directory is shared by all tests, so the raised cut-off goes into a file of its
// own, and the next init starts from 10 Hz again.
class TestDataLoggerCatalogue : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Loggers get this as a plain pointer. They are locals of the tests, so they are gone before
    // cleanup resets it.
    std::unique_ptr<ChannelManager> m_manager;

    // The preferences raise the cut-off, as the preferences editor would;
    // true once the logger reloaded its log.
    [[nodiscard]] bool raiseCutOff(DataLogger& logger)
    {
        // At 1000 Hz RC is 0.159 ms, so a 10 ms step has alpha = 10 / 10.159 = 0.984. A jump from
        // 0 to 100 then gives about 98.4, where 10 Hz gives 38.6; the callers' limits of 95 and 50
        // tell the two apart.
        if (!writeSqliteFile(m_dir.filePath("new-prefs.db"),
                             prefsTables() << "INSERT INTO lowpass_filter_override VALUES (101, 1000)"))
            return false;
        QFile prefs(m_dir.filePath("new-prefs.db"));
        if (!prefs.open(QIODevice::ReadOnly))
            return false;
        m_manager->setPreferencesDatabaseFromBytes(prefs.readAll());
        QSignalSpy opened(&logger, &DataLogger::logFileOpened);
        // The new preferences have to be in place before this signal, as the logger filters with
        // the cut-off the manager holds by then.
        emit m_manager->channelLowpassFilterChanged(kFiltered);
        // The wait counts only signals that arrive while it runs the event loop; an earlier one
        // would leave it to time out and return false.
        return opened.wait(10000);
    }

private slots:
    void init()
    {
        QStringList channels = tinyChannelSchema();
        // The last field is the low-pass cut-off in Hz; the 0.0 of the next row leaves that
        // channel unfiltered.
        channels.append(tinyChannelInsert({kFiltered.raw(), "Filtered", 1, 1, 10.0}));
        channels.append(tinyChannelInsert({kTemp.raw(), "Coolant", 2, 1, 0.0}));
        QVERIFY(writeSqliteFile(m_dir.filePath("channels.db"), channels));
        QVERIFY(writeSqliteFile(m_dir.filePath("prefs.db"), prefsTables()));
        m_manager = std::make_unique<ChannelManager>();
        m_manager->setChannelsDatabaseFilePath(m_dir.filePath("channels.db"));
        m_manager->setPreferencesDatabaseFilePath(m_dir.filePath("prefs.db"));
        m_manager->loadFixedChannelsFromDatabaseFile();
        // Checks that the filter and the unit override were really read, so that a broken fixture
        // fails here and not as a puzzling value in a test.
        QVERIFY(m_manager->lowpassTimeConstant(kFiltered) > 0.0);
        QVERIFY(m_manager->displayUnitConversion(kTemp).has_value());
    }

    void cleanup() { m_manager.reset(); }

    void filtersAndConverts()
    {
        DataLogger logger(m_manager.get());
        logger.logValues(1000, batch(0, 100));
        logger.logValues(1010, batch(100, 100));

        // RC = 1 / (2 pi 10 Hz) = 15.9 ms; after 10 ms alpha = 10 / 25.9.
        const double expected = 100.0 * 10.0 / (1000.0 / (2.0 * M_PI * 10.0) + 10.0);
        // The filter starts at the first value, 0, so the second result is alpha times 100, about
        // 38.6.
        QVERIFY(qAbs(logger.getValueAtTime(kFiltered, 1010) - expected) < 1e-3);
        QVERIFY(qAbs(logger.getLatestValue(kFiltered) - expected) < 1e-3);

        // Raw values are stored unfiltered.
        const QString path = m_dir.filePath("raw.dlf");
        QVERIFY(logger.saveToFile(path));
        DataLogFile::Content content;
        QString error;
        QVERIFY(DataLogFile::read(path, 16, content, error));
        // The file holds 100 and not 38.6, which is what lets a later load filter the same samples
        // with another cut-off.
        QCOMPARE(content.raw[0], (QList<float>{0, 100}));

        // Queries answer in °F; historic values stay in the stored unit.
        QCOMPARE(logger.getValueAtTime(kTemp, 1000), 212.0);
        QCOMPARE(logger.getLatestValue(kTemp), 212.0);
        QList<float> out;
        // The last argument, false, asks for values alone; with true the list alternates time and
        // value.
        logger.getSeriesInWindow(kTemp, 1000, 1010, 0, out, false);
        QCOMPARE(out, (QList<float>{212, 212}));
        const ValueRange range = logger.getValueRange(kTemp); // {0, 100} padded, in °F
        // The padding is 5 °C on either side, so the limits are 23 and 221 °F.
        QCOMPARE(range.min, -5 * 1.8 + 32);
        QCOMPARE(range.max, 105 * 1.8 + 32);
        QSignalSpy historic(&logger, &DataLogger::historicValuesChanged);
        logger.updateHistoricValues(1000);
        // First emission, second argument, then the batch's second pair: the temperature, still
        // 100 and not 212.
        QCOMPARE(historic[0][1].value<DataLogger::Batch>()[1].second.toFloat(), 100.0f);
    }

    // The plots' form of the queries converts as the list form does, four
    // samples at a time included; a change of units tells the plots.
    void seriesThroughASinkConvert()
    {
        class Sink final : public SeriesSink
        {
        public:
            Sink() : SeriesSink(3) { setTrailer(7); }
            float* reserve(qsizetype points) override
            {
                // With records of three floats a query may overwrite one float beyond the last
                // point, hence the extra element.
                memory.assign(std::size_t(points) * 3 + 1, 0.0f);
                return memory.data();
            }
            std::vector<float> memory;
        };
        DataLogger logger(m_manager.get());
        // 23 samples make five groups of four and a remainder of three, so both the grouped and
        // the single conversion are compared.
        for (int k = 0; k < 23; ++k)
            logger.logValues(qulonglong(1000 + 10 * k), batch(0, 20.0 + 3.7 * k));
        for (const bool recent : {true, false}) {
            QList<float> list;
            Sink sink;
            qsizetype n = 0;
            if (recent) {
                // The recent form takes the end and a length, not a start: 1000 ms back from 1220
                // covers all samples.
                logger.getRecentSeries(kTemp, 1220, 1000, list, true);
                n = logger.writeRecentSeries(kTemp, 1220, 1000, {}, sink);
            } else {
                logger.getSeriesInWindow(kTemp, 1000, 1220, 0, list, true);
                n = logger.writeSeriesInWindow(kTemp, 1000, 1220, 0, {}, sink);
            }
            QCOMPARE(n, qsizetype(23));
            QCOMPARE(list.size(), 46);
            for (qsizetype i = 0; i < n; ++i) {
                QCOMPARE(sink.memory[std::size_t(i) * 3], list[2 * i]);
                QCOMPARE(sink.memory[std::size_t(i) * 3 + 1], list[2 * i + 1]);
            }
            // The recent form runs from newest to oldest, so the last sample's value is at index
            // 1; in the window form it is at 2 * 22 + 1 = 45.
            QCOMPARE(list[recent ? 1 : 45], float((20.0 + 3.7 * 22) * 1.8 + 32));
        }
        const quint64 generation = logger.generation();
        emit m_manager->channelUnitsChanged(kTemp);
        // No sample changed, but the converted values may have. No event loop runs in between, so
        // the logger has to react within the emit.
        QVERIFY(logger.generation() != generation);
    }

    void reloadsOpenLogAfterCutOffChange()
    {
        const QString path = m_dir.filePath("log.dlf");
        {
            // The recorder is gone before the load, so the second logger has its samples from the
            // file alone.
            DataLogger recorder(m_manager.get());
            recorder.logValues(1000, batch(0, 20));
            recorder.logValues(1010, batch(100, 20));
            QVERIFY(recorder.saveToFile(path));
        }
        DataLogger logger(m_manager.get());
        QVERIFY(logger.loadFromFile(path));
        const double before = logger.getValueAtTime(kFiltered, 1010);
        QVERIFY(before < 50.0);

        QVERIFY(raiseCutOff(logger));
        QVERIFY(logger.getValueAtTime(kFiltered, 1010) > 95.0);
        QCOMPARE(logger.lastOpenedLogPath(), path);
    }

    // A device log's doubles pass the low-pass filter as they are: a
    // distance counter above 2^24 keeps the digits a float would lose until
    // the filtered value is stored.
    void importFiltersTheLogsDoubles()
    {
        // In seconds; the filter step below multiplies by 1000 to match the sample spacing of 10
        // ms.
        const double rc = m_manager->lowpassTimeConstant(kFiltered);
        sim::Log22Writer writer;
        QList<double> values;
        for (int k = 0; k < 40; ++k) {
            // Starts at 2^24 + 1, the first whole number a float cannot hold. The k % 3 term makes
            // the steps uneven (4, 4, 1), so the filter does not settle on a plain ramp.
            values << 16777217.0 + 3.0 * k + (k % 3);
            writer.addRecord(quint32(1000 + 10 * k), {{kFiltered.raw(), values.constLast()}});
        }
        DataLogger logger(m_manager.get());
        // Has to come before the load; the test also fails if the message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
        logger.loadFromLog22(std::make_shared<log22::Log>(writer.file()));
        QCOMPARE(logger.sampleCount(), 40);

        // The filter's step over doubles, and the same over the values as
        // floats, which differs from it in the stored results.
        const auto filtered = [&](auto input) {
            QList<float> out;
            double y = 0;
            for (qsizetype k = 0; k < values.size(); ++k) {
                const double v = double(input(values.at(k)));
                const double alpha = 10.0 / (rc * 1000.0 + 10.0);
                // The first value seeds the filter. y stays a double from step to step, and only
                // the copy put into the list is narrowed.
                y = k == 0 ? v : (1.0 - alpha) * y + alpha * v;
                out << float(y);
            }
            return out;
        };
        const QList<float> expected = filtered([](double v) { return v; });
        // Proves that the data can tell the two ways apart; otherwise the comparison below would
        // also pass for a logger that narrowed its input first.
        QVERIFY(filtered([](double v) { return float(v); }) != expected);
        QList<float> stored;
        logger.getSeriesInWindow(kFiltered, 1000, 1390, 0, stored, false);
        QCOMPARE(stored, expected);
        // Raw values are kept as floats.
        const QString path = m_dir.filePath("import.dlf");
        QVERIFY(logger.saveToFile(path));
        DataLogFile::Content content;
        QString error;
        QVERIFY(DataLogFile::read(path, 16, content, error));
        // 16777221 becomes 16777220 here, since floats above 2^24 are 2 apart.
        QCOMPARE(content.raw[0][1], float(values.at(1)));
    }

    // An imported device log has no file behind it: a cut-off change filters
    // its held raw values again and never opens a file named "Unnamed Log".
    void refiltersImportedDeviceLog()
    {
        const QString previousDir = QDir::currentPath();
        // The log's name is a relative path, so an attempt to open it would look in this directory
        // and find the decoy written below.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Restores the process-wide directory even when a failed QVERIFY leaves the function
        // early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previousDir); });
        {
            DataLogger recorder(m_manager.get());
            // The decoy differs in every respect checked later: the value -7, one sample instead
            // of two, and two channels instead of one.
            recorder.logValues(1000, batch(-7, -7));
            QVERIFY(recorder.saveToFile(m_dir.filePath("Unnamed Log")));
        }
        sim::Log22Writer writer;
        writer.addRecord(1000, {{kFiltered.raw(), 0.0}});
        writer.addRecord(1010, {{kFiltered.raw(), 100.0}});
        DataLogger logger(m_manager.get());
        QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
        logger.loadFromLog22(std::make_shared<log22::Log>(writer.file()));
        QCOMPARE(logger.lastOpenedLogPath(), QStringLiteral("Unnamed Log"));
        QVERIFY(logger.getValueAtTime(kFiltered, 1010) < 50.0);

        // The logger has to emit logFileOpened for filtering in memory too, or this would time
        // out.
        QVERIFY(raiseCutOff(logger));
        QVERIFY(logger.getValueAtTime(kFiltered, 1010) > 95.0);
        QCOMPARE(logger.getValueAtTime(kFiltered, 1000), 0.0);
        QCOMPARE(logger.sampleCount(), 2);
        QCOMPARE(logger.channelCount(), 1);
        QCOMPARE(logger.lastOpenedLogPath(), QStringLiteral("Unnamed Log"));
    }

    // Filtered again, a device log reduces to pixel columns from its new
    // values: as the same log imported under the new cut-off does.
    void refilteredDeviceLogReducesAsImported()
    {
        sim::Log22Writer writer;
        // Single spikes of 500 over a sawtooth of 0 to 49. The 10 Hz filter flattens them strongly
        // and the 1000 Hz one hardly, so the columns' extremes move with the cut-off.
        for (int k = 0; k < 3000; ++k)
            writer.addRecord(quint32(1000 + 10 * k), {{kFiltered.raw(), k % 97 == 0 ? 500.0 : double(k % 50)}});
        const auto imported = [&](DataLogger& logger) {
            QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
            logger.loadFromLog22(std::make_shared<log22::Log>(writer.file()));
        };
        const auto reduced = [](const DataLogger& logger) {
            PairSink sink;
            // 40 columns over 30 s are 750 ms or 75 samples each, of which a column keeps at most
            // four points.
            const qsizetype n = logger.writeSeriesInWindow(kFiltered, 1000, 31000, 0, {1000, 31000, 40}, sink);
            return sink.values.first(2 * n);
        };
        DataLogger logger(m_manager.get());
        imported(logger);
        // Reducing once before the change matters: whatever the logger prepared from the old
        // values is then in use, and would show in the second result if it were kept.
        const QList<float> before = reduced(logger);
        QVERIFY(before.size() > 2 * 40);
        QVERIFY(raiseCutOff(logger));
        const QList<float> after = reduced(logger);
        QVERIFY(after != before);
        // The manager already has the new cut-off, so this import filters with it from the start.
        DataLogger fresh(m_manager.get());
        imported(fresh);
        QCOMPARE(after, reduced(fresh));
    }
};

VIRELOOP_TEST_MAIN_CORE(TestDataLoggerCatalogue)
#include "tst_dataloggercatalogue.moc"
