#include "QmlTypes.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "GpxFileParser.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "presenter/channels/BossModelFilter.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "presenter/channels/ChannelProperty.h"
#include "presenter/config/ConfigListModel.h"
#include "presenter/config/ConfigMapModel.h"
#include "presenter/config/ConfigModel.h"
#include "presenter/config/ConfigurationCommand.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/RealtimeChannelValueModel.h"
#include "presenter/shell/HelpPresenter.h"
#include "presenter/shell/ToastManager.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/datalogger/DataLoggerRules.h"
#include "presenter/datalogger/StaticPlotPresenter.h"
#include "service/channels/ChannelProperties.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/surfaceplot/TableSurfacePlot.h"

namespace {
constexpr const char* kUri = "Korvan";
const QString kCannotCreate = QStringLiteral("Can not create this class");
} // namespace

void registerQmlTypes()
{
    // Names that the logger's and the plots' signals, slots and properties carry.
    qRegisterMetaType<TimestampMs>("TimestampMs");
    qRegisterMetaType<PlotDataSource::DataIndex>("PlotDataSource::DataIndex");
    qRegisterMetaType<PlotDataSource::PlotUpdateReason>("PlotDataSource::PlotUpdateReason");
    registerPlotListTypes();
    registerChannelPropertiesMetaTypes();

    // In the order of the module's type table.
    qmlRegisterType<BossModelFilter>(kUri, 1, 0, "BossModelFilter");
    qmlRegisterType<RealtimeChannelValueModel>(kUri, 1, 0, "RealtimeChannelValueModel");
    qmlRegisterType<StaticPlotPresenter>(kUri, 1, 0, "StaticPlotPresenter");
    qmlRegisterType<GpxFileParser>(kUri, 1, 0, "GpxFileParser");
    qmlRegisterUncreatableMetaObject(ConfigurationCommand::staticMetaObject, kUri, 1, 0, "ConfigurationCommand",
                                     QString());
    qmlRegisterUncreatableType<DataLoggerPresenter>(kUri, 1, 0, "DataLoggerPresenter", kCannotCreate);
    qmlRegisterUncreatableType<PlotDataSource>(kUri, 1, 0, "PlotDataSource", kCannotCreate);
    qmlRegisterUncreatableType<VoiceClient>(kUri, 1, 0, "VoiceClient", kCannotCreate);
    qmlRegisterUncreatableType<TextClient>(kUri, 1, 0, "TextClient", kCannotCreate);
    qmlRegisterUncreatableType<ChannelPreferencesPresenter>(kUri, 1, 0, "ChannelPreferencesPresenter", kCannotCreate);
    qmlRegisterUncreatableType<HelpPresenter>(kUri, 1, 0, "HelpPresenter", kCannotCreate);
    qmlRegisterType<GpuTimePlot>(kUri, 1, 0, "GpuTimePlot");
    qmlRegisterType<TableSurfacePlot>(kUri, 1, 0, "TableSurfacePlot");
    qmlRegisterType<ChannelProperty>(kUri, 1, 0, "ChannelProperty");
    // Every window has its own engine; the one instance must reach them all,
    // so the singleton is served by a callback rather than bound to the first
    // engine that uses it.
    qmlRegisterSingletonType<ToastManager>(kUri, 1, 0, "ToastManager", [](QQmlEngine*, QJSEngine*) -> QObject* {
        ToastManager& toasts = ToastManager::instance();
        QJSEngine::setObjectOwnership(&toasts, QJSEngine::CppOwnership);
        return &toasts;
    });
    qmlRegisterType<ConfigListModel>(kUri, 1, 0, "ConfigListModel");
    qmlRegisterType<ConfigMapModel>(kUri, 1, 0, "ConfigMapModel");
    qmlRegisterType<ConfigModel>(kUri, 1, 0, "ConfigModel");
    qmlRegisterUncreatableType<ConfigurationPresenter>(kUri, 1, 0, "ConfigurationPresenter", kCannotCreate);
    qmlRegisterSingletonType<DataLoggerRules>(kUri, 1, 0, "DataLoggerRules", [](QQmlEngine*, QJSEngine*) -> QObject* {
        DataLoggerRules& rules = DataLoggerRules::instance();
        QJSEngine::setObjectOwnership(&rules, QJSEngine::CppOwnership);
        return &rules;
    });
}
