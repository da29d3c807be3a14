#include "QmlTypes.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "presenter/channels/BossModelFilter.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/RealtimeChannelValueModel.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/shell/ToastManager.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/PlotListTypes.h"

namespace {
constexpr const char* kUri = "Korvan";
const QString kCannotCreate = QStringLiteral("Can not create this class");
} // namespace

void registerQmlTypes()
{
    // In the order of the module's type table; the presenters register their
    // own groups (commands and configuration models, logger and plot types).
    qmlRegisterType<BossModelFilter>(kUri, 1, 0, "BossModelFilter");
    qmlRegisterType<RealtimeChannelValueModel>(kUri, 1, 0, "RealtimeChannelValueModel");
    DataLoggerPresenter::registerQmlTypes();
    qmlRegisterUncreatableType<VoiceClient>(kUri, 1, 0, "VoiceClient", kCannotCreate);
    qmlRegisterUncreatableType<TextClient>(kUri, 1, 0, "TextClient", kCannotCreate);
    qmlRegisterType<GpuTimePlot>(kUri, 1, 0, "GpuTimePlot");
    registerPlotListTypes();
    // Every window has its own engine; the one instance must reach them all,
    // so the singleton is served by a callback rather than bound to the first
    // engine that uses it.
    qmlRegisterSingletonType<ToastManager>(kUri, 1, 0, "ToastManager", [](QQmlEngine*, QJSEngine*) -> QObject* {
        ToastManager& toasts = ToastManager::instance();
        QJSEngine::setObjectOwnership(&toasts, QJSEngine::CppOwnership);
        return &toasts;
    });
    ConfigurationPresenter::registerQmlTypes();
}
