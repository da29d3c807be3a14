#include "QmlTestSetup.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>

#include "GpxFileParser.h"
#include "QuickTestMain.h"
#include "RecordingConfig.h"
#include "presenter/channels/BossModelFilter.h"
#include "presenter/channels/ChannelProperty.h"
#include "presenter/config/ConfigListModel.h"
#include "presenter/live/RealtimeChannelValueModel.h"
#include "presenter/logdownload/LogDownloadPresenter.h"
#include "presenter/shell/ColorValue.h"
#include "presenter/shell/ToastManager.h"
#include "view/colorpicker/ColorPickerTypes.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/GpuXyPlot.h"
#include "view/gpuplot/PlotListTypes.h"
#include "StandInChannelManager.h"
#include "StandInConfigModel.h"

namespace {
// Guards g_warnings, because Qt may call the message handler from any thread that logs.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings, critical and fatal messages are kept. The lock ends with this block, so the
    // previous handler runs without holding it.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&g_warningsMutex);
        g_warnings.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Appends one map per readable .qml file under the tree, with its URL, module name, singleton name
// and placeholder values for required properties.
void collectFiles(const QString& tree, const QString& modulePrefix, QVariantList& files)
{
    QDirIterator it(tree, {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    // QDirIterator promises no order, so sorting keeps the file list the same from run to run.
    paths.sort();
    static const QRegularExpression singletonPragma(QStringLiteral("^\\s*pragma\\s+Singleton"),
                                                    QRegularExpression::MultilineOption);
    // Required properties of the root object (one indentation level deep).
    static const QRegularExpression requiredProperty(QStringLiteral("^    required property (\\w+) (\\w+)"),
                                                     QRegularExpression::MultilineOption);
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const bool singleton = singletonPragma.match(text).hasMatch();
        QVariantMap required;
        for (auto match = requiredProperty.globalMatch(text); match.hasNext();) {
            const auto property = match.next();
            const QString type = property.captured(1);
            // The placeholder follows the declared type: "required property string title" gives
            // title an empty string, bool gives false, var gives undefined, and every other type
            // gets 0.
            required.insert(property.captured(2),
                            type == u"string"     ? QVariant(QString())
                                : type == u"bool" ? QVariant(false)
                                : type == u"var"  ? QVariant()
                                                  : QVariant(0));
        }
        // Dropping the file name and the prefix leaves the module: ":/modules/A/B/C.qml" gives
        // folder ":/modules/A/B" and module "A.B". A file directly in ":/qml" gets an empty module
        // name.
        const QString folder = path.section(u'/', 0, -2);
        QString module = folder.mid(modulePrefix.size()).replace(u'/', u'.');
        // Resource paths start with ":/", so putting "qrc" in front yields a loadable "qrc:/" URL.
        // For a singleton, chopping four characters removes ".qml", so "Theme.qml" is listed as
        // "Theme"; other files get an empty string.
        files.append(QVariantMap{
            {"url", QStringLiteral("qrc") + path},
            {"module", module},
            {"singleton", singleton ? path.section(u'/', -1).chopped(4) : QString()},
            {"required", required},
        });
    }
}
} // namespace

QmlTestSetup::QmlTestSetup()
{
    // Installed in the constructor so that messages logged before the application or an engine
    // exists are caught too. The handler and its list are file-wide state, so only one setup
    // should live at a time.
    g_previousHandler = qInstallMessageHandler(collectWarnings);
}

QmlTestSetup::~QmlTestSetup()
{
    qInstallMessageHandler(g_previousHandler);
}

QVariantList QmlTestSetup::qmlFiles() const
{
    QVariantList files;
    collectFiles(QStringLiteral(":/modules"), QStringLiteral(":/modules/"), files);
    collectFiles(QStringLiteral(":/qml"), QStringLiteral(":/qml"), files);
    return files;
}

QStringList QmlTestSetup::takeWarnings()
{
    // Taking and clearing under one lock means a message from another thread lands either in this
    // result or in the next, and is not lost.
    QMutexLocker lock(&g_warningsMutex);
    return std::exchange(g_warnings, {});
}

void QmlTestSetup::applicationAvailable()
{
    m_config = new RecordingConfig(this);
    m_channelManager = new StandInChannelManager(this);
    m_logDownload = new LogDownloadPresenter(QUrl(QStringLiteral("http://127.0.0.1:9")), this);
    // Set before any engine loads QML, because the models that QML creates later get their
    // configuration through this static source.
    StandInConfigModel::setSource(m_config);
    qmlRegisterType<BossModelFilter>("Korvan", 1, 0, "BossModelFilter");
    qmlRegisterSingletonType<ToastManager>("Korvan", 1, 0, "ToastManager", [](QQmlEngine*, QJSEngine*) -> QObject* {
        // The instance is a C++ singleton shared by all engines. Without C++ ownership, an engine
        // could delete it on shutdown and leave the next one with a dead object.
        QJSEngine::setObjectOwnership(&ToastManager::instance(), QJSEngine::CppOwnership);
        return &ToastManager::instance();
    });
    qmlRegisterType<StandInConfigModel>("Korvan", 1, 0, "ConfigModel");
    qmlRegisterType<ConfigListModel>("Korvan", 1, 0, "ConfigListModel");
    qmlRegisterType<RealtimeChannelValueModel>("Korvan", 1, 0, "RealtimeChannelValueModel");
    qmlRegisterType<ChannelProperty>("Korvan", 1, 0, "ChannelProperty");
    qmlRegisterType<GpxFileParser>("Korvan", 1, 0, "GpxFileParser");
    qmlRegisterType<GpuTimePlot>("Korvan", 1, 0, "GpuTimePlot");
    qmlRegisterType<ColorValue>("Korvan", 1, 0, "ColorValue");
    registerColorPickerTypes();
    // Not registered by the application; its QML component is tested here.
    registerPlotListTypes();
    qmlRegisterType<GpuXyPlot>("Korvan", 1, 0, "GpuXyPlot");
    qmlRegisterUncreatableType<RecordingConfig>("Korvan", 1, 0, "ConfigurationPresenter", QString());
    qmlRegisterUncreatableMetaObject(ConfigurationCommand::staticMetaObject, "Korvan", 1, 0, "ConfigurationCommand",
                                     QString());
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    engine->rootContext()->setContextProperty(QStringLiteral("config"), m_config);
    engine->rootContext()->setContextProperty(QStringLiteral("channelManager"), m_channelManager);
    engine->rootContext()->setContextProperty(QStringLiteral("testSetup"), this);
    // The log download view refreshes on creation; nothing answers there.
    engine->rootContext()->setContextProperty(QStringLiteral("logDownloadPresenter"), m_logDownload);
}

VIRELOOP_QUICK_TEST_MAIN("qmlmodules", QmlTestSetup)
