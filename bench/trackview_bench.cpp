// Track map figures: parsing a GPX file of 100000 track points (its log
// lines going to a handler that drops them) against a QXmlStreamReader pass
// over the same text that only counts elements; and one frame of the track
// page drawing those points against one whose map canvas is only cleared.

#include "BenchApplication.h"
#include "GpxFileParser.h"
#include "QmlTypes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 100000;

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

// Messages are dropped while one lives.
struct QuietLog
{
    QuietLog() : previous(qInstallMessageHandler(dropMessage)) {}
    ~QuietLog() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

// A recorded lap: 100000 track points round an oval, each with its height.
struct TrackFile
{
    TrackFile()
    {
        text = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="vireloop-bench" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>Bench Lap</name><trkseg>
)";
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * i / kPoints;
            text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele></trkpt>\n")
                        .arg(51 + 0.004 * std::sin(a), 0, 'f', 7)
                        .arg(10 + 0.008 * std::cos(a), 0, 'f', 7)
                        .arg(300 + 5 * std::sin(3 * a), 0, 'f', 1)
                        .toUtf8();
        }
        text += "</trkseg></trk>\n</gpx>\n";
        path = dir.filePath(QStringLiteral("lap.gpx"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    static const TrackFile& instance()
    {
        static const TrackFile file;
        return file;
    }

    QTemporaryDir dir;
    QString path;
    QByteArray text;
};

void BM_GpxParse100kTrackPoints(benchmark::State& state)
{
    bench::ensureApplication();
    const TrackFile& file = TrackFile::instance();
    const QuietLog quiet;
    GpxFileParser parser;
    for (auto _ : state) {
        const QList<QVariant> points = parser.parseGpxFile(file.path);
        if (points.size() != kPoints)
            state.SkipWithError("the parser lost points");
        benchmark::DoNotOptimize(points.constData());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GpxParse100kTrackPoints)->Unit(benchmark::kMillisecond);

// Baseline: the XML reader alone over the decoded text, counting elements.
void BM_GpxXmlCountElements(benchmark::State& state)
{
    const QString text = QString::fromUtf8(TrackFile::instance().text);
    for (auto _ : state) {
        QXmlStreamReader reader(text);
        int elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        if (elements != 4 + 2 * kPoints)
            state.SkipWithError("the reader lost elements");
        benchmark::DoNotOptimize(elements);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GpxXmlCountElements)->Unit(benchmark::kMillisecond);

class PaintCounter : public QObject
{
    Q_OBJECT

public:
    int paints = 0;

public slots:
    void count() { ++paints; }
};

// The track page in an off-screen window, its panels hidden, the map
// showing the lap's points or nothing at all.
class TrackPage
{
public:
    // Needs the application object first (bench::ensureApplication).
    explicit TrackPage(bool withPoints)
    {
        registerQmlTypes();
        m_engine.addImportPath(QStringLiteral("qrc:/modules"));
        QQmlComponent settings(&m_engine);
        settings.setData("import QtQml\nQtObject { property string trackMapGeoJsonFilePath; "
                         "property string gpxFilePath; property bool connectGpxWaypoints: true }",
                         QUrl());
        m_settings.reset(settings.create());
        QQmlComponent page(&m_engine, QUrl(QStringLiteral("qrc:/qml/views/TrackView.qml")));
        m_page.reset(qobject_cast<QQuickItem*>(page.create()));
        if (!m_page || !m_settings)
            qFatal("%s", qPrintable(page.errorString() + settings.errorString()));
        m_page->setParentItem(m_window.contentItem());
        m_page->setSize(QSizeF(1000, 700));
        m_page->setProperty("settings", QVariant::fromValue(m_settings.get()));
        for (const char* panel : {"driverPanel", "gForcePanel"})
            m_page->property(panel).value<QQuickItem*>()->setVisible(false);
        m_canvas = m_page->property("mapCanvas").value<QQuickItem*>();
        QObject::connect(m_canvas, SIGNAL(paint(QRect)), &m_paints, SLOT(count()));
        m_window.resize(1000, 700);
        m_window.show();
        if (withPoints) {
            const QuietLog quiet;
            m_settings->setProperty("gpxFilePath", TrackFile::instance().path);
        }
        // Until the window is on its (off-screen) display and the map painted once.
        QElapsedTimer waited;
        waited.start();
        while ((!m_window.isExposed() || m_paints.paints == 0) && waited.elapsed() < 10000) {
            QMetaObject::invokeMethod(m_canvas, "requestPaint");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    ~TrackPage() { m_page.reset(); }

    // Repaints the map and renders the window once; false when the canvas did not paint.
    bool frame()
    {
        const int before = m_paints.paints;
        QMetaObject::invokeMethod(m_canvas, "requestPaint");
        const QImage image = m_window.grabWindow();
        benchmark::DoNotOptimize(image.constBits());
        QCoreApplication::processEvents();
        return m_paints.paints > before;
    }

    [[nodiscard]] int points() const { return m_page->property("gpxPoints").toList().size(); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_settings;
    std::unique_ptr<QQuickItem> m_page;
    QQuickItem* m_canvas = nullptr;
    PaintCounter m_paints;
};

template <bool WithPoints>
void BM_TrackMapFrame(benchmark::State& state)
{
    bench::ensureApplication();
    TrackPage page(WithPoints);
    if (page.points() != (WithPoints ? kPoints : 0)) {
        state.SkipWithError("the page did not load the lap");
        return;
    }
    for (auto _ : state) {
        if (!page.frame())
            state.SkipWithError("the map did not paint");
    }
}
// Baseline: the same frame with a map canvas that is only cleared.
BENCHMARK_TEMPLATE(BM_TrackMapFrame, false)->Name("BM_TrackMapFrameCleared")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TrackMapFrame, true)->Name("BM_TrackMapFrame100kPoints")->Unit(benchmark::kMillisecond);

} // namespace

#include "trackview_bench.moc"
