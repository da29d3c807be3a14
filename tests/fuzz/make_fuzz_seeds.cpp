// Writes the seed corpora of the fuzz targets with the program's own encoders:
//   vireloop-fuzz-seeds <folder>
// makes <folder>/<corpus>/<seed> for each corpus below; copy what is new into
// tests/fuzz/corpus. Reproducers of faults found are among them.
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "TelemetryFrame.h"
#include "TinyChannelDatabase.h"
#include "links/OpusVoiceCodec.h"
#include "platform/CredentialStore.h"
#include "presenter/config/ConfigTransfer.h"
#include "service/channels/EnumParser.h"
#include "service/configpackage/ConfigPackage.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include "messages.pb.h"
#include "messages_vireloop.pb.h"
#include "telemetry.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The output folder given on the command line. main sets it before the first seed function runs,
// because put builds each path from it; while it is empty, paths would start at the file system
// root.
QString g_root;

// Writes one seed file. WriteOnly truncates, so a second run replaces seeds of the same name.
// Empty bytes are accepted and give an empty file; a short write counts as a failure, and qFatal
// ends the run there, so a gap in a corpus does not go unnoticed.
void put(const QString& corpus, const QString& name, const QByteArray& bytes)
{
    // mkpath also succeeds when the folder exists. Its result is not looked at, because a folder
    // that could not be made lets the open below fail.
    QDir().mkpath(g_root + QLatin1Char('/') + corpus);
    QFile file(g_root + QLatin1Char('/') + corpus + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write seed %s/%s", qPrintable(corpus), qPrintable(name));
}

// Reads a whole file back after one of the program's writers made it. Paths starting with ":/"
// work too, as trackMaps uses for a resource. A file that cannot be opened ends the run, an empty
// one gives empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Frames as the telemetry target reads them: each after its two-byte length.
QByteArray framed(const QList<QByteArray>& frames)
{
    QByteArray out;
    for (const QByteArray& frame : frames) {
        // The low byte comes first: a frame of 300 bytes gets 0x2c 0x01 in front. Two bytes count
        // up to 65535, so a frame must not be longer than that.
        out.append(char(frame.size() & 0xff)).append(char(frame.size() >> 8));
        out.append(frame);
    }
    return out;
}

// Builds one encoded frame with channel values 0, 1.5, 3 and so on, compressed when lz4 is set.
QByteArray frame(quint64 timestampMs, int channels, bool lz4)
{
    api::TelemetryContent content;
    content.set_timestampms(timestampMs);
    for (int c = 0; c < channels; ++c) {
        auto* update = content.add_channels();
        // Every third channel gets id 101, the others their position plus one: 1, 2, 101, 4, 5,
        // 101. With 3 channels the ids are distinct, with 40 the id 101 comes 13 times in one
        // frame.
        update->set_channel_id(quint32(c % 3 == 2 ? 101 : c + 1));
        update->set_value(c * 1.5);
    }
    return sim::encodeTelemetryFrame(content, lz4);
}

void telemetry()
{
    // Two frames 20 ms apart in one seed, so that a reader has to find the second one by the
    // length of the first.
    put("telemetryframe", "plain", framed({frame(1000, 3, false), frame(1020, 3, false)}));
    put("telemetryframe", "lz4", framed({frame(5000, 40, true), frame(5020, 40, true)}));
    // A peer's time stamps near 2^63, and a jump from 0 to the top.
    put("telemetryframe", "time-int64-max", framed({frame(quint64(std::numeric_limits<qint64>::max()), 3, false)}));
    // The second stamp is one below the largest qint64, so the difference from 0 still fits a
    // signed 64-bit number. The two frames also differ in compression, which mixes both kinds in
    // one stream.
    put("telemetryframe", "time-jump",
        framed({frame(0, 2, false), frame(quint64(std::numeric_limits<qint64>::max()) - 1, 2, true)}));
}

void dataLogs(const QTemporaryDir& dir)
{
    DataLogger logger(nullptr);
    // A fixed clock keeps the time of the run out of whatever the logger takes from it. The
    // samples carry their own times, 0 to 980 ms in steps of 20.
    logger.setClock([] { return qint64(0); });
    for (int k = 0; k < 50; ++k)
        logger.logValues(qulonglong(k) * 20, {{KorvanId(1), QVariant(k * 0.5)}, {KorvanId(2), QVariant(std::sin(k))}});
    const QString path = dir.filePath("log.dlf");
    if (!logger.saveToFile(path))
        qFatal("cannot save a log");
    // The bytes are taken now because the lambda below writes its logs to the same path.
    put("datalogfile", "two-channels", fileBytes(path));

    // Calls the file writer directly with times of the caller's choice, without going through a
    // DataLogger.
    const auto write = [&](const char* name, const QList<TimestampMs>& times) {
        // One row of values per channel, in the order of the ids, each as long as the list of
        // times: channel 1 holds 1.0 throughout, channel 2 holds 2.0.
        const QList<QList<float>> raw{QList<float>(times.size(), 1.0f), QList<float>(times.size(), 2.0f)};
        const QList<quint32> ids{1, 2};
        const int n = int(times.size());
        if (!DataLogFile::write(path, {times, raw, ids, 0, n, n}))
            qFatal("cannot write a log");
        put("datalogfile", name, fileBytes(path));
    };
    write("one-sample-int64-max", {std::numeric_limits<qint64>::max()});
    // The ends lie 1.8e18 apart, which still fits a qint64 (about 9.2e18), but a few such spans
    // added or multiplied do not.
    write("span-1.8e18", {-900'000'000'000'000'000, 900'000'000'000'000'000});
    // The times go back from 300 to 100, so the first sample is not the earliest and the last is
    // not the latest.
    write("unsorted", {300, 100, 200});
}

void configuration(const QTemporaryDir& dir)
{
    api::VireloopClientConfig layout;
    auto* group = layout.add_gridgroups();
    group->set_name("Engine");
    auto* view = group->add_gridviews();
    view->set_name("Temperatures");
    view->set_columns(3);
    view->set_rows(4);
    // A group with no fields set is still an entry of the repeated field, so the seed holds a
    // present but empty message.
    layout.add_logginggroups();
    const std::string layoutBytes = layout.SerializeAsString();

    api::Screens screens;
    auto* screen = screens.add_screenconfigs();
    screen->set_name("Main");
    screen->add_gaugeconfigs()->set_channelid(101);
    screens.mutable_navigation()->set_wrapscreens(true);
    const std::string screensBytes = screens.SerializeAsString();

    put("configpackage", "layout", ConfigPackage::packageString(QByteArray::fromStdString(layoutBytes)));
    put("configpackage", "screens", ConfigPackage::packageString(QByteArray::fromStdString(screensBytes)));
    // No content at all, packaged like the others: the smallest input that still has the package's
    // own form.
    put("configpackage", "empty", ConfigPackage::packageString(QByteArray()));
    const QString part = dir.filePath("part.bin");
    // The part file takes the message together with its serialized bytes, so both must come from
    // the same state of screens.
    if (!configtransfer::savePartFile(part, screens, screensBytes))
        qFatal("cannot save a part file");
    put("configpackage", "part-file", fileBytes(part));

    // The first byte picks the type: 0 layout, 1 screens.
    put("configtransfer", "layout", QByteArray(1, '\0') + QByteArray::fromStdString(layoutBytes));
    put("configtransfer", "screens", QByteArray(1, '\1') + QByteArray::fromStdString(screensBytes));

    // One edit per line: two control bytes, a path and, on some lines, a value after "=". The
    // first bytes cover 1 to 8 once each. A hex escape runs on over hex digits, so it ends here
    // only because "g" and "l" are none; a path starting with a to f would need a split literal. A
    // zero byte would cut the seed short.
    put("configpaths", "edits",
        "\x03\x03gridGroups[0].name=Chassis\n"
        "\x01\x03gridGroups\n"
        "\x05\x03gridGroups[0]\n"
        "\x06\x03gridGroups[1]\n"
        "\x04\x03gridGroups[0].gridViews=3\n"
        "\x08\x03gridGroups[0].gridViews[0]=1\n"
        "\x02\x03gridGroups[0].gridViews[2]\n"
        "\x07\x03loggingGroups[0]\n");
}

void channels(const QTemporaryDir& dir)
{
    using namespace vireloop::test;
    const QString path = dir.filePath("channels.db");
    QStringList db = tinyChannelSchema();
    // The base id sits in the low 24 bits with a 1 above it: (1 << 24) | 101 is 16777317. Fields
    // not named keep the defaults of the struct.
    db << tinyChannelInsert({.qualifiedId = (1u << 24) | 101, .name = "Coolant", .unitsId = 2, .decPlaces = 1})
       << tinyChannelInsert({.qualifiedId = (1u << 24) | 103,
                             .name = "Oil",
                             .unitsId = 4,
                             .decPlaces = 2,
                             .enumerationText = "0=Off;1=On"});
    if (!writeSqliteFile(path, db))
        qFatal("cannot write a channel database");
    put("channeldatabase", "tiny", fileBytes(path));
    // Decimal places of 2^40 asked QString::number for terabytes.
    if (!writeSqliteFile(path, db + QStringList{"UPDATE base SET dec_places = 1099511627776"}))
        qFatal("cannot write a channel database");
    put("channeldatabase", "dec-places-2e40", fileBytes(path));

    // The tables other than decimal_places_override stay empty. Its one offset is the largest int,
    // so adding even 1 to it in int arithmetic overflows; 101 is also the base id of the first
    // channel in the tiny database.
    const QStringList prefs{
        "CREATE TABLE units_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, units_id INTEGER NOT NULL)",
        "CREATE TABLE lowpass_filter_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, lowpass_frequency_hz "
        "REAL NOT NULL)",
        "CREATE TABLE decimal_places_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, dec_places_offset "
        "INTEGER NOT NULL)",
        "CREATE TABLE export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL)",
        "INSERT INTO decimal_places_override VALUES (101, 2147483647)",
    };
    if (!writeSqliteFile(dir.filePath("prefs.db"), prefs))
        qFatal("cannot write a preference database");
    put("preferencesdatabase", "dec-places-offset-int-max", fileBytes(dir.filePath("prefs.db")));

    // The keys include a negative one after larger ones, and the last entry leaves two of its
    // texts null, so both text forms get a gap to write.
    EnumParser::Entries entries{{0, "Off", "Engine off", "O"}, {1, "On", "Engine running", "I"}, {-3, "Fault", {}, {}}};
    put("enumparser", "pairs", EnumParser::toPairs(entries).toUtf8());
    put("enumparser", "json", EnumParser::toJson(entries).toUtf8());
}

void links()
{
    put("chatmessage", "message", R"({"name":"Ann","msg":"Box this lap"})");
    put("chatmessage", "not-strings", R"({"name":7,"msg":["a"]})");
    put("loginreply", "error", R"({"error":"Wrong password"})");
    // The key is there but its text is empty, which a reader must tell apart from a reply without
    // the key.
    put("loginreply", "empty-error", R"({"error":""})");

    OpusVoiceCodec codec;
    // createEncoder gives back an error text, and an empty one means success.
    if (!codec.createEncoder(false).isEmpty())
        qFatal("no Opus encoder");
    // One codec encodes all three frames, so the packets follow each other as in a running stream.
    qint16 samples[OpusVoiceCodec::FrameSamples];
    for (int frame = 0; frame < 3; ++frame) {
        for (int k = 0; k < OpusVoiceCodec::FrameSamples; ++k)
            samples[k] = qint16(8000 * std::sin((frame * OpusVoiceCodec::FrameSamples + k) * 0.2));
        QByteArray packet;
        if (codec.encodeFrame(samples, packet) < 0)
            qFatal("cannot encode a voice frame");
        put("opuspacket", QStringLiteral("sine-%1").arg(frame), packet);
    }
}

void settings()
{
    // Empties the store that main has pointed into the temporary folder, so the exported seed does
    // not pick up leftovers. Running this before main has set the folder and the names would clear
    // some other store.
    QSettings().clear();
    platform::MemoryCredentialStore credentials;
    {
        SettingsPresenter presenter(&credentials);
        presenter.write(QStringLiteral("customSetting-theme"), QStringLiteral("dark"));
        put("settingsimport", "exported", presenter.exportSettingsToString().toUtf8());
    }
    put("settingsimport", "secrets", R"({"settings/telemetryPassword":"x","configPackage/cipherKey":"y","a":"true"})");
    {
        // The block ends the model's life before the list is read back. One login has a password
        // and one has none, so both cases are in the seed.
        SavedCredentialsModel model(&credentials);
        model.add(QStringLiteral("Car 7"), QStringLiteral("secret"));
        model.add(QStringLiteral("Car 9"), QString());
    }
    // Reads what the model stored under this key. A missing value would not stop the run: it turns
    // into empty bytes and so into an empty seed.
    put("savedlogins", "saved", QSettings().value(QStringLiteral("credentials/saved")).toByteArray());
    put("savedlogins", "legacy-plain", R"([{"name":"Car 7","password":"old"},{"name":3}])");
}

// GeoJSON track files: the simulator's course, and one small document for
// each geometry type and for the shapes the track page skips.
void trackMaps()
{
    // The course comes from the resources linked into this tool, so no source folder is needed at
    // run time. For the raw strings below, line breaks and indents are part of the seed.
    put("trackmapgeojson", "vireloop-ring.geojson", fileBytes(QStringLiteral(":/vireloop-sim/vireloop-ring.geojson")));
    // The second position has a third number, an altitude, between two that have only longitude
    // and latitude.
    put("trackmapgeojson", "multipoint.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"Name": "CAUTION Gravel"},
   "geometry": {"type": "MultiPoint", "coordinates": [[8.5, 47.2], [8.51, 47.21, 420.5], [8.52, 47.2]]}}]})");
    put("trackmapgeojson", "multilinestring.geojson", R"({"type": "FeatureCollection", "name": "Sectors",
 "features": [{"type": "Feature", "properties": {"name": "Sector 1"},
   "geometry": {"type": "MultiLineString", "coordinates": [[[0, 0], [1, 0], [1, 1]], [[2, 2], [3, 2]]]}}]})");
    // The first ring is the outline and the second a hole within it; each ends on the position it
    // began with, as GeoJSON asks.
    put("trackmapgeojson", "polygon-hole.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"Name": "Paddock"}, "geometry": {"type": "Polygon", "coordinates": [
    [[-0.5, 51.4], [-0.4, 51.4], [-0.4, 51.5], [-0.5, 51.5], [-0.5, 51.4]],
    [[-0.47, 51.43], [-0.43, 51.43], [-0.43, 51.47], [-0.47, 51.43]]]}}]})");
    put("trackmapgeojson", "multipolygon.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"Name": "Pit Straight"}, "geometry": {"type": "MultiPolygon", "coordinates": [
    [[[139.7, 35.6], [139.8, 35.6], [139.8, 35.7], [139.7, 35.6]]],
    [[[139.9, 35.8], [140.0, 35.8], [140.0, 35.9], [139.9, 35.8]]]]}}]})");
    // A collection inside a collection, so a reader must descend twice to reach the line and the
    // polygon.
    put("trackmapgeojson", "collections.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"Name": "Start/Finish"}, "geometry": {"type": "GeometryCollection", "geometries": [
    {"type": "Point", "coordinates": [-73.9, 40.7]},
    {"type": "GeometryCollection", "geometries": [
      {"type": "LineString", "coordinates": [[-73.91, 40.71], [-73.92, 40.72]]},
      {"type": "Polygon", "coordinates": [[[-73.9, 40.7], [-73.8, 40.7], [-73.8, 40.8], [-73.9, 40.7]]]}]}]}}]})");
    // Unknown and missing types, a feature as a geometry, no properties.
    put("trackmapgeojson", "unknown-types.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"Name": "Corner 4"}, "geometry": {"type": "Circle", "coordinates": [1, 2], "radius": 5}},
  {"type": "Feature", "geometry": {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[1, 2], [3, 4]]}}},
  {"type": "Feature", "properties": null, "geometry": {"coordinates": [[1, 2], [3, 4]]}},
  {"type": "Feature", "properties": {"Name": 7}, "geometry": {"type": null, "coordinates": []}},
  {"type": "Feature", "properties": {"Name": "Straight"}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [2, 3]]}}]})");
    // Coordinates empty, of one point, nested too deep or too shallow, of other types.
    put("trackmapgeojson", "bad-coordinates.geojson", R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": []}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[5, 5]]}},
  {"type": "Feature", "geometry": {"type": "Point", "coordinates": [[5, 5]]}},
  {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[5, 5], [6, 6], [5, 6]]}},
  {"type": "Feature", "geometry": {"type": "MultiLineString", "coordinates": [[[[5, 5], [6, 6]]]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [["5", 5], [null, 6], [true, false], [6], {}, [6, 7]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": "5,5 6,6"}}]})");
    // The map's limits and those of a double (the engine's JSON.parse refuses
    // numbers beyond them, such as 1e999).
    put("trackmapgeojson", "limits.geojson", R"({"type": "FeatureCollection", "name": "Limits", "features": [
  {"type": "Feature", "properties": {"Name": "Start"}, "geometry": {"type": "LineString",
   "coordinates": [[-180, -90], [180, 90], [0, 0], [-0, 85.0511], [179.9999999, -85.0512],
                   [5e-324, 1.7976931348623157e308], [0, -1.7976931348623157e308]]}}]})");
    put("trackmapgeojson", "empty.geojson", R"({"type": "FeatureCollection", "features": []})");
    // A single feature at the top level, without the collection that wraps the others.
    put("trackmapgeojson", "feature.geojson",
        R"({"type": "Feature", "properties": {"Name": "Start"}, "geometry": {"type": "Point", "coordinates": [0, 0]}})");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vireloop-fuzz-seeds <folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    // Must come before the first QSettings: on Unix, Qt takes the settings folder from this
    // variable, and without it settings() would clear and fill the user's own. The two names set
    // next choose the file that a default QSettings opens.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    telemetry();
    // The functions that share dir use different file names in it, and the folder goes away when
    // main returns.
    dataLogs(dir);
    configuration(dir);
    channels(dir);
    links();
    settings();
    trackMaps();
    return 0;
}
