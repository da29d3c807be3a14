// libFuzzer target: any bytes as a GPX file. The parser must return either
// points with finite coordinates and no error, or no points and an error.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "GpxFileParser.h"

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

QCoreApplication* application()
{
    // Static because QCoreApplication refers to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "fuzz_gpxfileparser";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

struct Setup
{
    // The members are initialised before this body runs, so the directory exists when the path is
    // built.
    Setup()
    {
        qInstallMessageHandler(dropMessage);
        path = dir.filePath(QStringLiteral("input.gpx"));
    }

    QCoreApplication* app = application();
    QTemporaryDir dir;
    QString path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    QFile file(setup.path);
    // Truncating matters because all runs share one file: a shorter input would otherwise keep the
    // tail of a longer one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Flushes the bytes before the parser opens the same path.
    file.close();

    GpxFileParser parser;
    const QList<QVariant> points = parser.parseGpxFile(setup.path);
    if (!points.isEmpty() && !parser.lastError().isEmpty())
        std::abort();
    for (const QVariant& entry : points) {
        // QVariant gives a default-constructed point when the entry holds another type, so a wrong
        // type is not reported here by itself.
        const auto point = entry.value<GpxPoint>();
        if (!std::isfinite(point.lat()) || !std::isfinite(point.lon()) || point.name().isEmpty())
            std::abort();
    }
    return 0;
}
