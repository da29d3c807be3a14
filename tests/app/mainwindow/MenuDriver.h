#pragma once

// Drives a window's scene the way a person does: mouse moves and clicks at
// the middle of items, keys into the focused one.
#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace vireloop::test {

// The X server's own pointer goes to the screen's last pixel, off the
// windows about to open: its enter, leave and move events as windows open
// and close would otherwise mix with the test's own, at another place.
inline void parkPointer()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, screen->geometry().bottomRight());
}

inline QObject* child(QObject* object, const char* property)
{
    return object ? object->property(property).value<QObject*>() : nullptr;
}

inline QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline void click(QQuickWindow* window, QQuickItem* item)
{
    QVERIFY(item);
    // The move first, as a real pointer arrives before it presses.
    QTest::mouseMove(window, centreOf(item));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
}

inline void hover(QQuickWindow* window, QQuickItem* item)
{
    QVERIFY(item);
    QTest::mouseMove(window, centreOf(item));
}

// Presses at from, moves the pointer to to in steps and releases there, as
// a person drags: a first short step starts the drag, so what is dragged
// keeps its place under the pointer.
inline void drag(QQuickWindow* window, QPoint from, QPoint to)
{
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint start = from + QPoint(to.x() < from.x() ? -4 : 4, 0);
    QTest::mouseMove(window, start);
    constexpr int Steps = 10;
    for (int i = 1; i <= Steps; ++i)
        QTest::mouseMove(window, start + (to - start) * i / Steps);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// Types Latin-1 text into the window's focused item, one key at a time.
inline void typeText(QQuickWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Clicks a text field and types text into it in place of its text.
inline void typeInto(QQuickWindow* window, QQuickItem* field, const QString& text)
{
    click(window, field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(window, text);
    QCOMPARE(field->property("text").toString(), text);
}

// The item at index of a Container (menu bar, menu).
inline QQuickItem* itemAt(QObject* container, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(container, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

// The entry of a menu whose text is text, or null.
inline QQuickItem* entry(QObject* menu, const QString& text)
{
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = itemAt(menu, i);
        if (item && item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

// An item's bounds in the window's scene.
inline QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace vireloop::test
