/*
 * Checks how the application's windows are put together and what its QML module offers to scenes.
 * A WindowContext carries object pointers into WindowManager, which creates one view for each
 * window and exposes the objects to that view's scene; the settings' window count drives the
 * manager through the wiring. The other tests compile short scenes against the registered types or
 * watch the toast singleton. Identity and type registration are process-wide and happen once,
 * before any test; the stored settings are emptied before each one.
 */
#include <QQmlComponent>
#include <QQmlContext>
#include <QTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <private/qqmlcontextdata_p.h>

#include "view/plotxyview/PlotConfig.h"

#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "WindowManager.h"
#include "Wiring.h"
#include "platform/CredentialStore.h"
#include "presenter/shell/HelpPresenter.h"
#include "presenter/shell/ProcessPresenter.h"
#include "presenter/shell/ToastManager.h"
#include "view/KvQuickView.h"

// The credential store lives in memory and is shared by the test functions; init() empties
// QSettings but does not touch it.
class TstWindows : public QObject
{
    Q_OBJECT

    platform::MemoryCredentialStore m_credentials;

private slots:
    // The identity has to come first, because QSettings finds its store by it, and scenes
    // importing the module can load only after the registration.
    void initTestCase()
    {
        startup::setIdentity();
        registerQmlTypes();
    }

    // Windows save their geometry as they move, so a placement left by one test would otherwise
    // reach the next.
    void init() { QSettings().clear(); }

    void windowsGetNamesIndexesAndContext_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        // Goes beyond the four windows that have a page setting, so the branch for windows without
        // a page is covered.
        QTest::newRow("8") << 8;
    }

    void windowsGetNamesIndexesAndContext()
    {
        QFETCH(int, count);
        // Declared before the manager and so destroyed after it: the scenes refer to these objects
        // as long as their windows exist.
        SettingsPresenter settings(&m_credentials);
        SavedCredentialsModel saved(&m_credentials);
        WindowContext context;
        context.settingsPresenter = &settings;
        context.savedCredentialsModel = &saved;
        WindowManager windows(context);
        windows.setWindowCount(count);

        QCOMPARE(int(windows.windows().size()), count);
        for (int i = 0; i < count; ++i) {
            // A borrowed pointer; the manager owns the view and may delete it when the count
            // shrinks.
            KvQuickView* view = windows.windows().at(i).get();
            QQmlContext* ctx = view->rootContext();
            QCOMPARE(view->title(), QStringLiteral("Vireloop"));
            QVERIFY(view->isVisible());
            QCOMPARE(ctx->contextProperty(QStringLiteral("windowIndex")).toInt(), i);
            QCOMPARE(ctx->contextProperty(QStringLiteral("quickView")).value<QObject*>(), view);
            QCOMPARE(ctx->contextProperty(QStringLiteral("isBetaBuild")), QVariant(false));
            QCOMPARE(ctx->contextProperty(QStringLiteral("settingsPresenter")).value<QObject*>(), &settings);
            QCOMPARE(ctx->contextProperty(QStringLiteral("savedCredentialsModel")).value<QObject*>(), &saved);
            // Without C++ ownership the engine could delete an object handed to it, and this one
            // lies on the stack.
            QCOMPARE(QQmlEngine::objectOwnership(&settings), QQmlEngine::CppOwnership);
            QCOMPARE(view->minimumSize(), QSize(960, 540));
            QVERIFY(view->flags().testFlag(Qt::CustomizeWindowHint));
            // Ready means that the scene compiled and its root exists, which the pageArea lookup
            // below depends on.
            QCOMPARE(view->status(), QQuickView::Ready);
            // Windows 0 to 3 show the page their settings property names; the
            // others have none and show no page.
            auto* pageArea = view->rootObject()->property("pageArea").value<QObject*>();
            QVERIFY(pageArea);
            // Window 2, for example, is compared with the property windowType2; from window 4 on
            // an empty layout is expected.
            const QString layout =
                i < 4 ? settings.property(qPrintable(QStringLiteral("windowType%1").arg(i))).toString() : QString();
            QCOMPARE(pageArea->property("layout").toString(), layout);
            QCOMPARE(pageArea->property("page").value<QObject*>() != nullptr, i < 4);
            // The window's name is its settings group.
            view->setX(view->x() + 7);
            QTRY_COMPARE(QSettings().value(QStringLiteral("window%1/x").arg(i)).toInt(), view->x());
        }
    }

    // Every object reaches the context under its name, in the order of the
    // window's context table (a context numbers its properties as they come).
    void contextInTableOrder()
    {
        SettingsPresenter settings(&m_credentials);
        SavedCredentialsModel saved(&m_credentials);
        HelpPresenter help(QStringLiteral("https://docs.example/"));
        // Plain objects are enough, because the test compares only addresses. There are thirteen
        // for fourteen fields: the data logger's presenter and its data source are one object
        // under two names.
        QObject stand[13];
        WindowContext context;
        context.helpPresenter = &help;
        context.realtimeChannelData = &stand[0];
        context.realtimeChannelValuesModel = &stand[1];
        context.config = &stand[2];
        context.liveDataListModel = &stand[3];
        context.liveEventListModel = &stand[4];
        context.channelManager = &stand[5];
        context.processPresenter = ProcessPresenter::instance();
        context.settingsPresenter = &settings;
        context.savedCredentialsModel = &saved;
        context.voiceClient = &stand[6];
        context.textClient = &stand[7];
        context.dataLoggerPresenter = &stand[8];
        context.access = &stand[9];
        context.telemetryClient = &stand[10];
        context.channelPreferencesPresenter = &stand[11];
        context.dataLoggerDataSource = &stand[8];
        context.screenMousePosition = &stand[12];
        WindowManager windows(context);
        windows.setWindowCount(1);
        QQmlContext* ctx = windows.windows().at(0)->rootContext();

        // The expected order. A property added to the window's context, moved or renamed has to be
        // changed here too.
        const QList<std::pair<const char*, QObject*>> table{
            {"helpPresenter", &help},
            {"realtimeChannelData", &stand[0]},
            {"realtimeChannelValuesModel", &stand[1]},
            {"config", &stand[2]},
            {"liveDataListModel", &stand[3]},
            {"liveEventListModel", &stand[4]},
            {"channelManager", &stand[5]},
            {"processPresenter", ProcessPresenter::instance()},
            {"settingsPresenter", &settings},
            {"savedCredentialsModel", &saved},
            {"voiceClient", &stand[6]},
            {"textClient", &stand[7]},
            {"dataLoggerPresenter", &stand[8]},
            {"access", &stand[9]},
            {"telemetryClient", &stand[10]},
            {"channelPreferencesPresenter", &stand[11]},
            {"dataLoggerDataSource", &stand[8]},
            {"screenMousePosition", &stand[12]},
        };
        // The position of a property is not part of the public API, hence the private header.
        const QQmlRefPointer<QQmlContextData> data = QQmlContextData::get(ctx);
        // Starts the chain: isBetaBuild has to be set before the first object of the table.
        int previous = data->propertyIndex(QStringLiteral("isBetaBuild"));
        QVERIFY(previous >= 0);
        for (const auto& [name, object] : table) {
            QCOMPARE(ctx->contextProperty(QLatin1String(name)).value<QObject*>(), object);
            QCOMPARE(QQmlEngine::objectOwnership(object), QQmlEngine::CppOwnership);
            // A missing name gives -1, which can't exceed the previous index, so the next check
            // catches absence as well as wrong order. Gaps between the numbers are allowed.
            const int index = data->propertyIndex(QLatin1String(name));
            QVERIFY2(index > previous, name);
            previous = index;
        }
    }

    void countFollowsTheSettingAndRestoresGeometry()
    {
        SettingsPresenter settings(&m_credentials);
        WindowManager windows(WindowContext{});
        wiring::connectWindowCount(settings, windows);
        // The first window is made directly; from here on the count changes through the setting,
        // which tests the connection made above.
        windows.setWindowCount(1);

        settings.set_windowCount(3);
        QCOMPARE(int(windows.windows().size()), 3);
        KvQuickView* third = windows.windows().at(2).get();
        QCOMPARE(third->rootContext()->contextProperty(QStringLiteral("windowIndex")).toInt(), 2);
        // The third window saves this under its own group, window2, which is what the last check
        // relies on.
        third->setGeometry(40, 30, 700, 500);
        // Becomes null when the view is destroyed, so the test can observe the deletion without
        // touching a dangling pointer.
        QPointer<KvQuickView> removed = third;
        KvQuickView* first = windows.windows().at(0).get();

        settings.set_windowCount(1);
        QCOMPARE(int(windows.windows().size()), 1);
        // Shrinking removes windows from the end; the first one must stay the same object and not
        // be rebuilt.
        QCOMPARE(windows.windows().at(0).get(), first);
        // Polled, so a deletion that waits for the event loop also passes.
        QTRY_VERIFY(removed.isNull());

        // Counts outside the permitted range leave the windows alone: there is still 1 after
        // asking for 0 and for 9.
        for (int ignored : {0, 9})
            settings.set_windowCount(ignored);
        QCOMPARE(int(windows.windows().size()), 1);

        settings.set_windowCount(3);
        // This is a newly built view, so the geometry can only have come from the stored settings.
        QCOMPARE(windows.windows().at(2)->geometry(), QRect(40, 30, 700, 500));
    }

    // The singleton reaches every window's engine as one object.
    void toastManagerIsSharedByEngines()
    {
        WindowManager windows(WindowContext{});
        windows.setWindowCount(2);
        QObject* seen[2] = {};
        for (int i = 0; i < 2; ++i) {
            // Each window has an engine of its own, and a QML singleton is looked up per engine. A
            // factory that made a new object each time would show up here.
            QQmlEngine* engine = windows.windows().at(i)->engine();
            QQmlComponent component(engine);
            component.setData("import QtQuick\nimport Korvan 1.0\nQtObject { property var toasts: ToastManager }",
                              QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            // The scene object dies at the end of this pass, but the pointer kept refers to what
            // its property held, the shared manager.
            seen[i] = object->property("toasts").value<QObject*>();
        }
        QCOMPARE(seen[0], &ToastManager::instance());
        QCOMPARE(seen[1], &ToastManager::instance());
    }

    // Registered in the order of the module's type table: type ids grow with it.
    void registrationOrder()
    {
        const QList<const char*> table{"BossModelFilter",
                                       "RealtimeChannelValueModel",
                                       "StaticPlotPresenter",
                                       "ConfigTableAxisModel",
                                       "GpxFileParser",
                                       "ConfigurationCommand",
                                       "DataLoggerPresenter",
                                       "PlotDataSource",
                                       "VoiceClient",
                                       "TextClient",
                                       "ChannelPreferencesPresenter",
                                       "HelpPresenter",
                                       "GpuTimePlot",
                                       "TableSurfacePlot",
                                       "PlotXYView",
                                       "PlotConfig",
                                       "PlotSeriesConfig",
                                       "PlotAxisConfig",
                                       "ChannelProperty",
                                       "ToastManager",
                                       "ConfigChannelListModel",
                                       "ConfigEnumListModel",
                                       "ConfigListModel",
                                       "ConfigMapModel",
                                       "ConfigFieldListModel",
                                       "ConfigModel",
                                       "ConfigTableModel",
                                       "ConfigVariantListModel",
                                       "ConfigurationPresenter"};
        // qmlTypeId gives -1 for an unknown name, so starting at -1 makes the first type fail too
        // if it is absent.
        int previous = -1;
        for (const char* name : table) {
            const int id = qmlTypeId("Korvan", 1, 0, name);
            QVERIFY2(id > previous, name);
            previous = id;
        }
        // Nothing beyond the table.
        for (const char* name : {"ExprHighlighter", "DataLoggerRules"})
            QVERIFY2(qmlTypeId("Korvan", 1, 0, name) < 0, name);
    }

    void uncreatableTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reason");
        const QString cannot = QStringLiteral("Can not create this class");
        for (const char* name : {"DataLoggerPresenter", "PlotDataSource", "VoiceClient", "TextClient",
                                 "ChannelPreferencesPresenter", "HelpPresenter", "ConfigurationPresenter"})
            QTest::newRow(name) << QString::fromLatin1(name) << cannot;
        // The one type registered without a reason text; the test checks its message differently.
        QTest::newRow("ConfigurationCommand") << "ConfigurationCommand" << QString();
    }

    // Creating one in a scene fails with the type's reason.
    void uncreatableTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, reason);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Korvan 1.0\n%1 {}").arg(type).toUtf8(), QUrl());
        // The error arises when the component is compiled, so create() is not called at all.
        QVERIFY(component.isError());
        // value(0) gives an empty error instead of asserting if the list has no entries.
        const QString error = component.errors().value(0).description();
        QVERIFY2(error.endsWith(reason), qPrintable(error));
        // Each message ends with an empty text, so the check above proves nothing for this row.
        // Its wording is checked here: either Qt's own phrase or a message that stops after the
        // colon.
        if (reason.isEmpty())
            QVERIFY2(error.contains(QStringLiteral("not creatable")) || error.endsWith(QStringLiteral(": ")),
                     qPrintable(error));
    }

    void creatableModels_data()
    {
        QTest::addColumn<QString>("type");
        for (const char* name : {"ConfigTableAxisModel", "ConfigChannelListModel", "ConfigEnumListModel",
                                 "ConfigFieldListModel", "ConfigTableModel", "ConfigVariantListModel"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // A scene creates each without a root or path.
    void creatableModels()
    {
        QFETCH(QString, type);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Korvan 1.0\n%1 {}").arg(type).toUtf8(), QUrl());
        // Declared after the engine and so destroyed before it, as an object created by an engine
        // should be.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    // The plot configuration types are creatable and editable from a scene;
    // the GPU XY plot is not registered.
    void plotTypes()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The inline objects exercise typed properties, an enum value and an assignment between
        // objects. The axis is assigned in onCompleted, which runs within create(), so its effect
        // can be read right afterwards.
        component.setData(R"(
            import QtQuick
            import Korvan 1.0
            Item {
                property PlotConfig config: PlotConfig { title: "t" }
                property PlotAxisConfig axis: PlotAxisConfig { majorDivisions: 4 }
                property PlotSeriesConfig series: PlotSeriesConfig { seriesId: 7 }
                property int mode: PlotSeriesConfig.PlotDefined
                property int rows: config.ySeries.rowCount()
                PlotXYView { id: view; plotConfig: config }
                property var viewConfig: view.plotConfig
                Component.onCompleted: config.xAxis = axis
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // PlotDefined has to keep the value 2, and a fresh configuration offers 8 series rows.
        QCOMPARE(object->property("mode").toInt(), 2);
        QCOMPARE(object->property("rows").toInt(), 8);
        auto* config = object->property("config").value<PlotConfig*>();
        QVERIFY(config);
        // The 4 was given to the separate axis object and arrives in the configuration through the
        // assignment.
        QCOMPARE(config->xAxis()->majorDivisions(), 4u);
        // The view must hold the very object it was given, not a copy.
        QCOMPARE(object->property("viewConfig").value<QObject*>(), config);

        QQmlComponent gpu(&engine);
        gpu.setData("import QtQuick\nimport Korvan 1.0\nGpuXyPlot {}", QUrl());
        QVERIFY(gpu.isError());

        // Lookup by name finds types registered at run time. The spelling with a space before the
        // asterisk has to work as well as the one without.
        QVERIFY(QMetaType::fromName("PlotSeriesConfigs *").isValid());
        QCOMPARE(QMetaType::fromName("PlotSeriesConfigs*"), QMetaType::fromType<PlotSeriesConfigs*>());
        QCOMPARE(QMetaType::fromName("PlotSeriesConfig::ScalingMode"),
                 QMetaType::fromType<PlotSeriesConfig::ScalingMode>());
    }

    void commandValuesReachQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Korvan 1.0\nQtObject { property int edit: ConfigurationCommand.Edit }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The enum value is reachable although a scene cannot create the type, as the uncreatable
        // rows show.
        QCOMPARE(object->property("edit").toInt(), 3);
    }

    void toastTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // Type 0 goes with a connection coming up and 1 with one going down; the error toast in
        // the test itself uses 2.
        QTest::newRow("telemetry up") << "Telemetry" << true << "Telemetry connected" << 0;
        QTest::newRow("voice down") << "Voice" << false << "Voice disconnected" << 1;
    }

    void toastTexts()
    {
        QFETCH(QString, label);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        QFETCH(int, type);
        // The manager outlives each row, but a new spy counts just the toasts requested from here
        // on.
        QSignalSpy spy(&ToastManager::instance(), &ToastManager::toastRequested);
        wiring::showConnectionToast(label, connected);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), (QVariantList{text, type, 6000}));

        // Prefix and detail are joined as they are, so the caller supplies the colon and the
        // space.
        wiring::showErrorToast(QStringLiteral("Chat login failed: "), QStringLiteral("denied"));
        QCOMPARE(spy.at(1), (QVariantList{QStringLiteral("Chat login failed: denied"), 2, 6000}));
    }

    void quitInAnySceneEndsTheLoop()
    {
        WindowManager windows(WindowContext{});
        windows.setWindowCount(2);
        // Queued, so that the signal is emitted once exec() is running; a quit before that would
        // have no effect. The second window is used, so the first can't be the only one wired up.
        QMetaObject::invokeMethod(windows.windows().at(1)->engine(), "quit", Qt::QueuedConnection);
        // A fallback that must not be needed: the engine's quit ends exec().
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
        fallback.start(20000);
        QCoreApplication::exec();
        // A single-shot timer turns inactive when it fires. Still being active after exec() proves
        // that the engine's quit ended the loop, not the 20 second limit.
        QVERIFY(fallback.isActive());
    }
};

VIRELOOP_TEST_MAIN(TstWindows)
#include "tst_windows.moc"
