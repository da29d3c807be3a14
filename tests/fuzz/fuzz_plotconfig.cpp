// libFuzzer target: any bytes as plot configuration text. A rejected text
// changes nothing; an accepted one leaves 1 x row and 8 y rows, and what it
// saves loads back to the same text.
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

#include "view/plotxyview/PlotConfig.h"

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

QCoreApplication* application()
{
    static int argc = 1;
    static char name[] = "fuzz_plotconfig";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication* app = application();
    (void)app;
    qInstallMessageHandler(dropMessage);
    PlotConfig config;
    const QString before = config.save();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!config.load(text)) {
        if (config.save() != before)
            std::abort();
        return 0;
    }
    if (config.xSeries()->rowCount() != 1 || config.ySeries()->rowCount() != 8)
        std::abort();
    const QString saved = config.save();
    PlotConfig again;
    if (!again.load(saved) || again.save() != saved)
        std::abort();
    return 0;
}
