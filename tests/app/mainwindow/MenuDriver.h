#pragma once

// Drives a window's scene the way a person does: mouse moves and clicks at
// the middle of items, keys into the focused one.
#include <QCursor>
#include <QDebug>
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

// Opens the menu menuProperty of mainMenu with one click on the menu bar's
// title at index (File 0, Logger 1, View 2); null when it does not open.
inline QObject* openMenu(QQuickWindow* window, QObject* mainMenu, int index, const char* menuProperty)
{
    QObject* menu = child(mainMenu, menuProperty);
    if (!menu)
        return nullptr;
    click(window, itemAt(child(mainMenu, "menuBar"), index));
    if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000)) {
        qWarning() << "one click opened no menu" << menuProperty;
        return nullptr;
    }
    return menu;
}

// Opens the submenu title of that menu by hovering its entry, after the menu
// opened with one click, and clicks the submenu's entry text. True once both
// have closed.
inline bool chooseInSubmenu(QQuickWindow* window, QObject* mainMenu, int index, const char* menuProperty,
                            const QString& title, const QString& text)
{
    QObject* menu = openMenu(window, mainMenu, index, menuProperty);
    QQuickItem* titleEntry = menu ? entry(menu, title) : nullptr;
    QObject* subMenu = child(titleEntry, "subMenu");
    if (!subMenu) {
        qWarning() << "no submenu" << title;
        return false;
    }
    hover(window, titleEntry);
    if (!QTest::qWaitFor([&] { return subMenu->property("opened").toBool(); }, 3000)) {
        qWarning() << "hovering" << title << "opened no submenu";
        return false;
    }
    QQuickItem* item = entry(subMenu, text);
    if (!item) {
        qWarning() << "no entry" << text << "in" << title;
        return false;
    }
    click(window, item);
    return QTest::qWaitFor(
        [&] { return !menu->property("visible").toBool() && !subMenu->property("visible").toBool(); });
}

// An item's bounds in the window's scene.
inline QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace vireloop::test
