/*
 * Makes the native types known to Qt, first as meta types that signals, slots and properties can
 * carry, then under their names in the QML module. Some types can be created in QML, others can
 * only be named there because C++ makes their objects, and the toast manager is a singleton shared
 * by the engines. Composition calls this before it connects the window count, as a window's QML
 * can only use types that are already registered.
 */
#include "QmlTypes.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "GpxFileParser.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "presenter/channels/BossModelFilter.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "presenter/channels/ChannelProperty.h"
#include "presenter/config/ConfigChannelListModel.h"
#include "presenter/config/ConfigEnumListModel.h"
#include "presenter/config/ConfigFieldListModel.h"
#include "presenter/config/ConfigListModel.h"
#include "presenter/config/ConfigMapModel.h"
#include "presenter/config/ConfigModel.h"
#include "presenter/config/ConfigTableAxisModel.h"
#include "presenter/config/ConfigTableModel.h"
#include "presenter/config/ConfigVariantListModel.h"
#include "presenter/config/ConfigurationCommand.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/RealtimeChannelValueModel.h"
#include "presenter/shell/HelpPresenter.h"
#include "presenter/shell/ToastManager.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/datalogger/StaticPlotPresenter.h"
#include "service/channels/ChannelProperties.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/plotxyview/PlotConfig.h"
#include "view/plotxyview/PlotXYView.h"
#include "view/surfaceplot/TableSurfacePlot.h"

namespace {
// QML files import the module by this name and the version 1.0 given below, so a change here
// breaks their import statements.
constexpr const char* kUri = "Korvan";
// The QML engine reports this text when a document tries to create one of the uncreatable types.
const QString kCannotCreate = QStringLiteral("Can not create this class");
} // namespace

void registerQmlTypes()
{
    // Names that the logger's and the plots' signals, slots and properties carry.
    qRegisterMetaType<TimestampMs>("TimestampMs");
    // The string is the name Qt finds the type by, so it has to match the spelling in signal and
    // slot signatures, scope included.
    qRegisterMetaType<PlotDataSource::DataIndex>("PlotDataSource::DataIndex");
    qRegisterMetaType<PlotDataSource::PlotUpdateReason>("PlotDataSource::PlotUpdateReason");
    registerPlotListTypes();
    registerPlotConfigMetaTypes();
    registerChannelPropertiesMetaTypes();

    // In the order of the module's type table.
    qmlRegisterType<BossModelFilter>(kUri, 1, 0, "BossModelFilter");
    qmlRegisterType<RealtimeChannelValueModel>(kUri, 1, 0, "RealtimeChannelValueModel");
    qmlRegisterType<StaticPlotPresenter>(kUri, 1, 0, "StaticPlotPresenter");
    qmlRegisterType<ConfigTableAxisModel>(kUri, 1, 0, "ConfigTableAxisModel");
    // The optional parent makes this class creatable from QML; each instance keeps its own last
    // error.
    qmlRegisterType<GpxFileParser>(kUri, 1, 0, "GpxFileParser");
    // Registered by its meta-object rather than as a class, which gives QML access to the enums
    // declared there without any object.
    qmlRegisterUncreatableMetaObject(ConfigurationCommand::staticMetaObject, kUri, 1, 0, "ConfigurationCommand",
                                     QString());
    // Composition owns the object and hands it to the windows. The registration only lets QML name
    // the type and reach its enums, which also holds for the clients and presenters below.
    qmlRegisterUncreatableType<DataLoggerPresenter>(kUri, 1, 0, "DataLoggerPresenter", kCannotCreate);
    qmlRegisterUncreatableType<PlotDataSource>(kUri, 1, 0, "PlotDataSource", kCannotCreate);
    qmlRegisterUncreatableType<VoiceClient>(kUri, 1, 0, "VoiceClient", kCannotCreate);
    qmlRegisterUncreatableType<TextClient>(kUri, 1, 0, "TextClient", kCannotCreate);
    qmlRegisterUncreatableType<ChannelPreferencesPresenter>(kUri, 1, 0, "ChannelPreferencesPresenter", kCannotCreate);
    qmlRegisterUncreatableType<HelpPresenter>(kUri, 1, 0, "HelpPresenter", kCannotCreate);
    qmlRegisterType<GpuTimePlot>(kUri, 1, 0, "GpuTimePlot");
    qmlRegisterType<TableSurfacePlot>(kUri, 1, 0, "TableSurfacePlot");
    qmlRegisterType<PlotXYView>(kUri, 1, 0, "PlotXYView");
    qmlRegisterType<PlotConfig>(kUri, 1, 0, "PlotConfig");
    qmlRegisterType<PlotSeriesConfig>(kUri, 1, 0, "PlotSeriesConfig");
    qmlRegisterType<PlotAxisConfig>(kUri, 1, 0, "PlotAxisConfig");
    qmlRegisterType<ChannelProperty>(kUri, 1, 0, "ChannelProperty");
    // Every window has its own engine; the one instance must reach them all,
    // so the singleton is served by a callback rather than bound to the first
    // engine that uses it.
    qmlRegisterSingletonType<ToastManager>(kUri, 1, 0, "ToastManager", [](QQmlEngine*, QJSEngine*) -> QObject* {
        ToastManager& toasts = ToastManager::instance();
        // An engine normally owns the singleton object its callback returns and deletes it when
        // the engine goes. With several engines sharing one object, closing a window would then
        // leave the others with a dangling pointer, so ownership is fixed to C++ before the
        // return.
        QJSEngine::setObjectOwnership(&toasts, QJSEngine::CppOwnership);
        return &toasts;
    });
    qmlRegisterType<ConfigChannelListModel>(kUri, 1, 0, "ConfigChannelListModel");
    qmlRegisterType<ConfigEnumListModel>(kUri, 1, 0, "ConfigEnumListModel");
    qmlRegisterType<ConfigListModel>(kUri, 1, 0, "ConfigListModel");
    qmlRegisterType<ConfigMapModel>(kUri, 1, 0, "ConfigMapModel");
    qmlRegisterType<ConfigFieldListModel>(kUri, 1, 0, "ConfigFieldListModel");
    qmlRegisterType<ConfigModel>(kUri, 1, 0, "ConfigModel");
    qmlRegisterType<ConfigTableModel>(kUri, 1, 0, "ConfigTableModel");
    qmlRegisterType<ConfigVariantListModel>(kUri, 1, 0, "ConfigVariantListModel");
    // Unlike the configuration models above, which QML may create as needed, the presenter exists
    // once, as a member of Composition.
    qmlRegisterUncreatableType<ConfigurationPresenter>(kUri, 1, 0, "ConfigurationPresenter", kCannotCreate);
}
