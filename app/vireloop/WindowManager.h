#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class KvQuickView;
class QLocale;

// The native objects every window's QML context receives, under the names
// of the table in WindowManager.cpp. Null members are not handed over.
struct WindowContext
{
    QObject* helpPresenter = nullptr;
    QObject* realtimeChannelData = nullptr;
    QObject* realtimeChannelValuesModel = nullptr;
    QObject* config = nullptr;
    QObject* liveDataListModel = nullptr;
    QObject* liveEventListModel = nullptr;
    QObject* channelManager = nullptr;
    QObject* processPresenter = nullptr;
    QObject* settingsPresenter = nullptr;
    QObject* savedCredentialsModel = nullptr;
    QObject* voiceClient = nullptr;
    QObject* textClient = nullptr;
    QObject* dataLoggerPresenter = nullptr;
    QObject* access = nullptr;
    QObject* telemetryClient = nullptr;
    QObject* channelPreferencesPresenter = nullptr;
    QObject* dataLoggerDataSource = nullptr;
    QObject* screenMousePosition = nullptr;
};

// \brief The top-level windows, in index order; the position in the list is
// the window index and "window%d" its name.
class WindowManager
{
public:
    explicit WindowManager(WindowContext context, QString source = QStringLiteral("qrc:/qml/Main.qml"));
    ~WindowManager();

    // Creates one window: context properties, scene, title, sizes, flags,
    // restored geometry; shown before it returns.
    std::unique_ptr<KvQuickView> createWindow(const QString& name, int index);

    // Opens or removes windows at the end until there are count of them;
    // a count outside 1 to 8 is ignored. Removed windows are deleted by the
    // event loop.
    void setWindowCount(int count);

    // Retranslates every window's scene in index order.
    void retranslate();

    // Deletes the windows, window 0 first.
    void deleteWindows();

    [[nodiscard]] const std::vector<std::unique_ptr<KvQuickView>>& windows() const { return m_windows; }

private:
    WindowContext m_context;
    QString m_source;
    std::vector<std::unique_ptr<KvQuickView>> m_windows;
};
