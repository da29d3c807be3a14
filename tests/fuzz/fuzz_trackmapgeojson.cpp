// libFuzzer target: any text as a GeoJSON track file, through the track
// map's script as the page uses it (JSON.parse, feature names, bounds, and
// drawing onto a context that only records). A bad document must end in a
// thrown error, never in a crash, a hang or non-finite bounds.
//
// The script runs in the JavaScript engine, which coverage does not see: a
// mutator of GeoJSON structure keeps the input valid JSON, and what the
// script did (how it ended, what it drew where, the bounds it found) counts
// as coverage through libFuzzer's extra counters.
#include "GeoJsonMutator.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJSEngine>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

// libFuzzer reads this section as further coverage counters.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t g_scriptCounters[4096];

// Supplied by the libFuzzer runtime: its own byte-level mutation, declared here so that it can be
// handed to the GeoJSON mutator.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

QCoreApplication* application()
{
    // The application refers to these for as long as it exists, so they must not be locals on the
    // stack.
    static int argc = 1;
    static char name[] = "fuzz_trackmapgeojson";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Loads the track map script once and keeps a checking function that each run calls with its text.
// The engine, and whatever the script leaves in its global object, is therefore shared by all
// inputs of the process.
struct Setup
{
    Setup()
    {
        qInstallMessageHandler(dropMessage);
        // A plain QJSEngine has no console object, so without this a console call in the script
        // would itself throw a ReferenceError.
        engine.installExtensions(QJSEngine::ConsoleExtension);
        QFile file(QStringLiteral(":/qml/views/TrackMap.js"));
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        // The library pragma is QML's; the rest is plain script.
        QString script = QString::fromUtf8(file.readAll());
        script.remove(QStringLiteral(".pragma library"));
        if (engine.evaluate(script).isError())
            std::abort();
        // Returns [outcome, [[what the script did, how often], ...]].
        check = engine.evaluate(QStringLiteral(R"((function (text) {
            const seen = new Map()
            const hit = what => seen.set(what, (seen.get(what) ?? 0) + 1)
            const end = outcome => [outcome, [...seen]]
            // Each drawing call after the one before, and where a point lands.
            let last = "start"
            const place = (x, y) => !isFinite(x) || !isFinite(y) ? "not finite"
                : Math.abs(x) > 1e9 || Math.abs(y) > 1e9 ? "far off"
                : x >= 0 && x <= 800 && y >= 0 && y <= 600 ? "in view" : "off view"
            const call = (name, x, y) => {
                hit(last + " > " + name)
                last = name
                if (x !== undefined)
                    hit(name + " " + place(x, y))
            }
            const ctx = { set strokeStyle(colour) { hit("stroke " + colour); last = "style" },
                          moveTo(x, y) { call("moveTo", x, y) }, lineTo(x, y) { call("lineTo", x, y) },
                          closePath() { call("closePath") }, beginPath() { call("beginPath") },
                          fill() { call("fill") }, stroke() { call("stroke") },
                          arc() {}, fillRect() {}, fillText() {}, measureText(t) { return { width: 7 } } }
            const style = { colorForeground: "white", colorPrimary: "blue", colorGood: "green", colorBorderAlt: "grey" }
            // As the page reads a file: what throws here leaves the map as it was.
            let doc, names, bounds
            let stage = "parse"
            try {
                doc = JSON.parse(text)
                stage = "names"
                names = featureNames(doc)
                stage = "bounds"
                bounds = documentBounds(doc)
            } catch (error) {
                hit("rejected in " + stage + " by " + (error instanceof Error ? error.name : typeof error))
                return end("rejected")
            }
            for (const feature of doc.features)
                hit("feature " + (feature === null ? "null" : Array.isArray(feature) ? "array" : typeof feature))
            for (const name of names)
                hit(name.length === 0 ? "no name" : "name")
            // What the page then does must not throw.
            for (const key of ["minLon", "maxLon", "minLat", "maxLat"])
                if (!isFinite(bounds[key]))
                    return end("non-finite bounds")
            const side = (value, limit) => value === limit ? "at +" : value === -limit ? "at -"
                : Math.abs(value) < limit ? "within" : "beyond"
            for (const key of ["minLon", "maxLon"])
                hit(key + " " + side(bounds[key], 180))
            for (const key of ["minLat", "maxLat"])
                hit(key + " " + side(bounds[key], 90))
            hit("lon span " + Math.sign(bounds.maxLon - bounds.minLon))
            hit("lat span " + Math.sign(bounds.maxLat - bounds.minLat))
            const computed = computeProjection(bounds, 800, 600)
            const projection = computed ?? { scale: 1, centerProjX: 0, centerProjY: 0 }
            if (!isFinite(projection.scale) || !(projection.scale > 0))
                return end("bad projection")
            hit(computed === null ? "no projection" : projection.scale < 1e-3 ? "scale small"
                : projection.scale > 1e9 ? "scale large" : "scale")
            hit(trackName(doc).length === 0 ? "no track name" : "track name")
            drawGeoJson(ctx, doc, names, projection, 800, 600, style)
            return end("drawn")
        }))"));
        // A syntax error in the text above gives an error object, which is not callable. The
        // function catches errors only while parsing, naming and finding bounds; whatever drawing
        // or projection throws later leaves it uncaught. Its events record pairs of calls, so a
        // moveTo followed by a lineTo counts as "moveTo > lineTo".
        if (!check.isCallable())
            std::abort();
    }

    // Declared before the engine because a QJSEngine needs an application object to exist, and
    // members are built in the order of declaration.
    QCoreApplication* app = application();
    QJSEngine engine;
    // Belongs to the engine above; being declared after it, the value is destroyed first.
    QJSValue check;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // An uncaught script exception does not become a C++ exception; it comes back as an error
    // value, so it has to be tested for.
    const QJSValue result = setup.check.call({text});
    if (result.isError())
        std::abort();
    const QString outcome = result.property(0).toString();
    // The other two outcomes, "non-finite bounds" and "bad projection", are failures, although the
    // script ended normally.
    if (outcome != QLatin1String("drawn") && outcome != QLatin1String("rejected"))
        std::abort();
    // An array of pairs, each an event text and how often it happened in this run.
    const QJSValue seen = result.property(1);
    const int count = seen.property(QStringLiteral("length")).toInt();
    for (int k = 0; k < count; ++k) {
        const QJSValue entry = seen.property(quint32(k));
        // The event text picks one of the 4096 counters. Two texts may share a counter, in which
        // case their counts add up and some detail is lost, but the index always stays inside the
        // array.
        std::uint8_t& counter = g_scriptCounters[qHash(entry.property(0).toString()) % std::size(g_scriptCounters)];
        // The sum is made as int and stops at 255. With 250 in the counter and 10 more events it
        // becomes 255; stored unclamped, 260 would wrap to 4, and 256 to 0, which looks as if
        // nothing had happened.
        counter = std::uint8_t(std::min(255, counter + entry.property(1).toInt()));
    }
    return 0;
}

// libFuzzer calls this by name in place of its default mutation. The data is changed in place in a
// buffer of maxSize bytes, and the return value is the new size. Randomness should come from the
// seed, so that a run can be repeated.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return geojsonfuzz::mutate(data, size, maxSize, seed, LLVMFuzzerMutate);
}

// Combines two corpus inputs. The parents are read-only; the result goes to out, must fit in
// maxOutSize bytes, and its size is returned.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* first, std::size_t firstSize,
                                                 const std::uint8_t* second, std::size_t secondSize, std::uint8_t* out,
                                                 std::size_t maxOutSize, unsigned int seed)
{
    return geojsonfuzz::crossOver(first, firstSize, second, secondSize, out, maxOutSize, seed);
}
