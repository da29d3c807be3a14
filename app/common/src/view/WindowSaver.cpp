/*
 * Mirrors a window's geometry and state into QSettings as they change, each under the window's
 * name plus a suffix. Restoring attaches the saver first and then applies the stored values, so
 * they pass through the same slots. The raw window pointer stays valid there because the saver is
 * the window's child.
 */
#include "WindowSaver.h"

#include <QScreen>
#include <QWindow>

WindowSaver::WindowSaver(QString name, QWindow* window, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_window(window)
{
    connect(window, &QWindow::xChanged, this, &WindowSaver::onXChanged);
    connect(window, &QWindow::yChanged, this, &WindowSaver::onYChanged);
    connect(window, &QWindow::widthChanged, this, &WindowSaver::onWidthChanged);
    connect(window, &QWindow::heightChanged, this, &WindowSaver::onHeightChanged);
    connect(window, &QWindow::windowStateChanged, this, &WindowSaver::onStateChanged);
}

void WindowSaver::restoreWindow(QWindow* window, const QString& name)
{
    new WindowSaver(name, window, window);
    QSettings settings;
    const QRect desktop = window->screen() ? window->screen()->virtualGeometry() : QRect();
    const QPoint position(settings.value(name + QStringLiteral("/x")).toInt(),
                          settings.value(name + QStringLiteral("/y")).toInt());
    // A position outside the whole virtual desktop, for instance on a screen since removed, is
    // ignored. Missing values read as 0.
    if (desktop.contains(position))
        window->setPosition(position);
    bool ok = false;
    const int width = settings.value(name + QStringLiteral("/width")).toInt(&ok);
    // Without a stored number the window keeps its own width; a stored 2560 on a desktop 1920 wide
    // becomes 1920.
    if (ok)
        window->setWidth(qMin(width, desktop.width()));
    const int height = settings.value(name + QStringLiteral("/height")).toInt(&ok);
    if (ok)
        window->setHeight(qMin(height, desktop.height()));
    window->setWindowStates(Qt::WindowStates(settings.value(name + QStringLiteral("/state")).toInt()));
}

void WindowSaver::writeIfNormal(const char* suffix, int value)
{
    // A maximised or full-screen size must not replace the normal one that the window returns to.
    if (m_window->windowState() == Qt::WindowNoState)
        m_settings.setValue(m_name + QLatin1String(suffix), value);
}

void WindowSaver::onXChanged(int x)
{
    writeIfNormal("/x", x);
}

void WindowSaver::onYChanged(int y)
{
    writeIfNormal("/y", y);
}

void WindowSaver::onWidthChanged(int w)
{
    writeIfNormal("/width", w);
}

void WindowSaver::onHeightChanged(int h)
{
    writeIfNormal("/height", h);
}

void WindowSaver::onStateChanged(Qt::WindowState state)
{
    // Saved as the flag's number, for instance 2 for maximised, which restoreWindow turns back
    // into window states.
    m_settings.setValue(m_name + QStringLiteral("/state"), int(state));
}
