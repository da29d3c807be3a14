/*
 * Builds the top-level QML windows and keeps up to eight of them in a list whose positions are the
 * window indexes. Each window is a view with its own engine, so the native objects of the one
 * WindowContext are handed to each root context separately, before the scene is loaded.
 * setWindowCount grows or shrinks the list at its end, and the destructor deletes what is left.
 * The context holds plain pointers, so its objects must outlive the windows.
 */
#include "WindowManager.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>

#include "presenter/shell/ColorValue.h"
#include "view/KvQuickView.h"
#include "view/WindowSaver.h"

namespace {

// Pairs a name visible in QML with the WindowContext member behind it; the member pointer is
// resolved against m_context when a window is created.
struct ContextEntry
{
    const char* name;
    QObject* WindowContext::*object;
};

// The order in which each window's context receives them.
constexpr ContextEntry kContextBeforeColorValue[] = {
    {"helpPresenter", &WindowContext::helpPresenter},
    {"realtimeChannelData", &WindowContext::realtimeChannelData},
    {"realtimeChannelValuesModel", &WindowContext::realtimeChannelValuesModel},
    {"config", &WindowContext::config},
    {"liveDataListModel", &WindowContext::liveDataListModel},
    {"liveEventListModel", &WindowContext::liveEventListModel},
    {"channelManager", &WindowContext::channelManager},
    {"processPresenter", &WindowContext::processPresenter},
    {"settingsPresenter", &WindowContext::settingsPresenter},
    {"savedCredentialsModel", &WindowContext::savedCredentialsModel},
    {"voiceClient", &WindowContext::voiceClient},
    {"textClient", &WindowContext::textClient},
    {"dataLoggerPresenter", &WindowContext::dataLoggerPresenter},
    {"access", &WindowContext::access},
    {"telemetryClient", &WindowContext::telemetryClient},
    {"channelPreferencesPresenter", &WindowContext::channelPreferencesPresenter},
    {"dataLoggerDataSource", &WindowContext::dataLoggerDataSource},
};
constexpr ContextEntry kContextAfterColorValue[] = {
    {"screenMousePosition", &WindowContext::screenMousePosition},
};

constexpr int kMaxWindows = 8;

} // namespace

WindowManager::WindowManager(WindowContext context, QString source) : m_context(context), m_source(std::move(source))
{}

WindowManager::~WindowManager()
{
    deleteWindows();
}

std::unique_ptr<KvQuickView> WindowManager::createWindow(const QString& name, int index)
{
    auto view = std::make_unique<KvQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);

    QQmlContext* context = view->rootContext();
    context->setContextProperty(QStringLiteral("windowIndex"), index);
    // Explicit C++ ownership keeps the QML garbage collector from deleting an object that native
    // code owns.
    QJSEngine::setObjectOwnership(view.get(), QJSEngine::CppOwnership);
    context->setContextProperty(QStringLiteral("quickView"), view.get());
    context->setContextProperty(QStringLiteral("isBetaBuild"), false);
    const auto hand = [&](const ContextEntry& entry) {
        QObject* object = m_context.*entry.object;
        if (!object)
            return;
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        context->setContextProperty(QLatin1String(entry.name), object);
    };
    for (const ContextEntry& entry : kContextBeforeColorValue)
        hand(entry);
    // Type, import path and context properties must all be in place before setSource, which loads
    // the scene and resolves them.
    qmlRegisterType<ColorValue>("Korvan", 1, 0, "ColorValue");
    for (const ContextEntry& entry : kContextAfterColorValue)
        hand(entry);

    view->engine()->addImportPath(QStringLiteral("qrc:/modules"));
    view->setSource(QUrl(m_source));
    view->setTitle(QStringLiteral("Vireloop"));
    view->setWidth(1400);
    view->setHeight(1000);
    view->setMinimumHeight(540);
    view->setMinimumWidth(960);
    QObject::connect(view->engine(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit);
    view->setFlag(Qt::CustomizeWindowHint, true);
    WindowSaver::restoreWindow(view.get(), name);

    // Slots can run inside processEvents while the new view is not yet in m_windows.
    QCoreApplication::processEvents();
    view->setVisible(true);
    QCoreApplication::processEvents();
    return view;
}

void WindowManager::setWindowCount(int count)
{
    if (count < 1 || count > kMaxWindows)
        return;
    while (int(m_windows.size()) < count) {
        const int index = int(m_windows.size());
        m_windows.push_back(createWindow(QString::asprintf("window%d", index), index));
    }
    while (int(m_windows.size()) > count) {
        // Deletion waits for the event loop because the count may be changed from QML in the very
        // window that goes; its engine must not vanish in the middle of that call.
        m_windows.back().release()->deleteLater();
        m_windows.pop_back();
    }
}

void WindowManager::retranslate()
{
    for (const auto& window : m_windows)
        window->engine()->retranslate();
}

void WindowManager::deleteWindows()
{
    // Resetting one by one fixes the order of deletion; clear() alone gives no guarantee about it.
    for (auto& window : m_windows)
        window.reset();
    m_windows.clear();
}
