/*
 * Hosts the QML scene in a window, black from the start, and adds three behaviours to QQuickView.
 * Each visibility change passes through a two-element history that decides whether a restored
 * window must be maximised again. Keys go to the scene first, and native messages are intercepted
 * on Windows only.
 */
#include "KvQuickView.h"

#include <QKeyEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

KvQuickView::KvQuickView(QWindow* parent) : QQuickView(parent), m_visibilityHistory(2)
{
    // The scene draws its own title bar; on Linux the window is frameless so
    // that bar stands alone.
#ifndef Q_OS_WIN
    setFlag(Qt::FramelessWindowHint, true);
#endif
    setColor(Qt::black);
    m_visibilityHistory.push_back(visibility());
    connect(this, &QWindow::visibilityChanged, this, &KvQuickView::onVisibilityChanged);
}

KvQuickView::~KvQuickView()
{
    // QWindow's destructor hides the window and emits visibilityChanged after
    // this destructor has run; the handler must not see freed members.
    disconnect(this, &QWindow::visibilityChanged, this, &KvQuickView::onVisibilityChanged);
}

void KvQuickView::onVisibilityChanged(QWindow::Visibility visibility)
{
    // With the history at [Maximized, Minimized], an incoming Windowed is recorded first and then
    // overridden. The change that setVisibility causes enters this handler again, finds
    // [Minimized, Windowed] and is simply appended.
    if (visibility == QWindow::Windowed && m_visibilityHistory.size() == 2
        && m_visibilityHistory[0] == QWindow::Maximized && m_visibilityHistory[1] == QWindow::Minimized) {
        m_visibilityHistory.push_back(this->visibility());
        setVisibility(QWindow::Maximized);
        return;
    }
    m_visibilityHistory.push_back(this->visibility());
}

void KvQuickView::keyPressEvent(QKeyEvent* event)
{
    QQuickView::keyPressEvent(event);
    if (!event->isAccepted() && event->key() == Qt::Key_Escape) {
        emit unhandledEscape();
        event->accept();
    }
}

bool KvQuickView::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
#ifdef Q_OS_WIN
    MSG* msg = static_cast<MSG*>(message);
    // Erasing in black here, and reporting it as done with result 1, keeps the system from
    // painting its own background.
    if (msg->message == WM_ERASEBKGND) {
        RECT rect;
        GetClientRect(msg->hwnd, &rect);
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(reinterpret_cast<HDC>(msg->wParam), &rect, brush);
        DeleteObject(brush);
        *result = 1;
        return true;
    }
    if (msg->message == WM_NCCALCSIZE && msg->lParam) {
        RECT* proposed = msg->wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(msg->lParam)->rgrc[0]
                                     : reinterpret_cast<RECT*>(msg->lParam);
        // Returning false lets the normal handling go on with the changed rectangle, whose top now
        // lies 6 pixels higher.
        proposed->top -= 6;
        return false;
    }
#endif
    return QQuickView::nativeEvent(eventType, message, result);
}
