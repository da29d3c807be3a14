// libFuzzer target: any text as a GeoJSON track file, through the track
// map's script as the page uses it (JSON.parse, feature names, bounds, and
// drawing onto a context that only records). A bad document must end in a
// thrown error, never in a crash, a hang or non-finite bounds.
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>

#include <cstdint>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

QCoreApplication* application()
{
    static int argc = 1;
    static char name[] = "fuzz_trackmapgeojson";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

struct Setup
{
    Setup()
    {
        qInstallMessageHandler(dropMessage);
        engine.installExtensions(QJSEngine::ConsoleExtension);
        QFile file(QStringLiteral(":/qml/views/TrackMap.js"));
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        // The library pragma is QML's; the rest is plain script.
        QString script = QString::fromUtf8(file.readAll());
        script.remove(QStringLiteral(".pragma library"));
        if (engine.evaluate(script).isError())
            std::abort();
        check = engine.evaluate(QStringLiteral(R"((function (text) {
            const ctx = { moveTo() {}, lineTo() {}, closePath() {}, beginPath() {}, fill() {}, stroke() {},
                          arc() {}, fillRect() {}, fillText() {}, measureText(t) { return { width: 7 } } }
            const style = { colorForeground: "white", colorPrimary: "blue", colorGood: "green", colorBorderAlt: "grey" }
            // As the page reads a file: what throws here leaves the map as it was.
            let doc, names, bounds
            try {
                doc = JSON.parse(text)
                names = featureNames(doc)
                bounds = documentBounds(doc)
            } catch (error) {
                return "rejected"
            }
            // What the page then does must not throw.
            for (const key of ["minLon", "maxLon", "minLat", "maxLat"])
                if (!isFinite(bounds[key]))
                    return "non-finite bounds"
            const projection = computeProjection(bounds, 800, 600) ?? { scale: 1, centerProjX: 0, centerProjY: 0 }
            if (!isFinite(projection.scale) || !(projection.scale > 0))
                return "bad projection"
            trackName(doc)
            drawGeoJson(ctx, doc, names, projection, 800, 600, style)
            return "drawn"
        }))"));
        if (!check.isCallable())
            std::abort();
    }

    QCoreApplication* app = application();
    QJSEngine engine;
    QJSValue check;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJSValue result = setup.check.call({text});
    if (result.isError()
        || (result.toString() != QLatin1String("drawn") && result.toString() != QLatin1String("rejected")))
        std::abort();
    return 0;
}
