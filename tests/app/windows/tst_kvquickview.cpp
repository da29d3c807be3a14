/*
 * Checks how a window's placement is stored and restored, and how the view handles window states,
 * the Escape key and its own deletion. The placement tests use a bare QWindow with WindowSaver and
 * compare against QSettings; the others build a small scene from a string and drive a shown view.
 * QSettings is the state they share, so the application identity is set once at the start and the
 * store is emptied before each test and data row.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "view/KvQuickView.h"
#include "view/WindowSaver.h"

namespace {

// Creates the scene with the view's own engine and hands it over, so no QML file is needed. Broken
// QML would make create() return null and leave the view without a root item.
std::unique_ptr<KvQuickView> makeView(const QByteArray& qml)
{
    auto view = std::make_unique<KvQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl());
    view->setContent(QUrl(), &component, component.create());
    return view;
}

} // namespace

class TstKvQuickView : public QObject
{
    Q_OBJECT

private slots:
    // A default-constructed QSettings finds its store by these two names, so they must be set
    // before the first init().
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    }

    void init() { QSettings().clear(); }

    void restore_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");

        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // With nothing stored the size stays as the window had it, but the position becomes the
        // desktop's corner.
        QTest::newRow("nothing stored") << QVariantMap() << desktop.topLeft() << QSize(1400, 1000);
        QTest::newRow("stored placement")
            << QVariantMap{{"x", 20}, {"y", 30}, {"width", 700}, {"height", 500}} << QPoint(20, 30) << QSize(700, 500);
        // The size is cut to the desktop: 5000 by 4000 ends as the desktop's own size.
        QTest::newRow("larger than the desktop")
            << QVariantMap{{"width", 5000}, {"height", 4000}} << desktop.topLeft() << desktop.size();
        // A stored point outside the desktop is dropped as a whole, although y = 50 alone would
        // fit, and the window keeps its earlier (-1, -1).
        QTest::newRow("off the desktop") << QVariantMap{{"x", -100}, {"y", 50}} << QPoint(-1, -1) << QSize(1400, 1000);
        // Text that does not convert counts as not stored.
        QTest::newRow("not a number") << QVariantMap{{"width", "wide"}} << desktop.topLeft() << QSize(1400, 1000);
    }

    void restore()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        {
            // The scope ends before restoreWindow, so this QSettings object has handed over its
            // values by then.
            QSettings settings;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                settings.setValue(QStringLiteral("window3/") + it.key(), it.value());
        }
        QWindow window;
        window.resize(1400, 1000);
        // A position that none of the stored rows asks for, which makes an untouched window
        // recognisable.
        const QPoint before(-1, -1);
        window.setPosition(before);
        WindowSaver::restoreWindow(&window, QStringLiteral("window3"));
        QCOMPARE(window.position(), position);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
    }

    void savesOnlyNormalGeometry()
    {
        QWindow window;
        // Besides restoring, this call makes the saver follow the window: nothing else here asks
        // for the changes below to be saved.
        WindowSaver::restoreWindow(&window, QStringLiteral("window1"));
        window.setGeometry(10, 20, 800, 600);
        // QSettings objects for the same store share their values within a process, so this one
        // sees later writes by the saver.
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("window1/x")).toInt(), 10);
        QCOMPARE(settings.value(QStringLiteral("window1/height")).toInt(), 600);

        window.setWindowStates(Qt::WindowMaximized);
        QCOMPARE(settings.value(QStringLiteral("window1/state")).toInt(), int(Qt::WindowMaximized));
        // While maximised, a new geometry must not replace the stored one: x stays 10 and width
        // 800, not 0 and 1900.
        window.setGeometry(0, 0, 1900, 1000);
        QCOMPARE(settings.value(QStringLiteral("window1/x")).toInt(), 10);
        QCOMPARE(settings.value(QStringLiteral("window1/width")).toInt(), 800);

        // A window closed maximised starts maximised over its normal geometry.
        QWindow next;
        WindowSaver::restoreWindow(&next, QStringLiteral("window1"));
        QCOMPARE(next.windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QCOMPARE(next.width(), 800);
    }

    void maximisedMinimisedRestoredEndsMaximised()
    {
        auto view = makeView("import QtQuick\nItem {}");
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setVisibility(QWindow::Maximized);
        view->setVisibility(QWindow::Minimized);
        // Windowed is requested, yet the view must return to the state it had before it was
        // minimised.
        view->setVisibility(QWindow::Windowed);
        QCOMPARE(view->visibility(), QWindow::Maximized);

        // A window that was normal stays normal.
        auto normal = makeView("import QtQuick\nItem {}");
        normal->show();
        QVERIFY(QTest::qWaitForWindowExposed(normal.get()));
        normal->setVisibility(QWindow::Minimized);
        normal->setVisibility(QWindow::Windowed);
        QCOMPARE(normal->visibility(), QWindow::Windowed);
    }

    void escape_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("unhandled");
        QTest::newRow("nothing takes it") << QByteArray("import QtQuick\nItem { focus: true }") << 1;
        QTest::newRow("a text field takes it")
            << QByteArray("import QtQuick\nimport QtQuick.Controls\nTextField { focus: true;"
                          " Keys.onEscapePressed: (event) => event.accepted = true }")
            << 0;
    }

    void escape()
    {
        QFETCH(QByteArray, qml);
        QFETCH(int, unhandled);
        auto view = makeView(qml);
        view->show();
        // Keys reach the focus item only in an active window, so exposure alone would not be
        // enough.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QSignalSpy spy(view.get(), &KvQuickView::unhandledEscape);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Delivered synchronously, so the spy and the accepted flag can be read at once.
        QCoreApplication::sendEvent(view.get(), &press);
        QCOMPARE(spy.count(), unhandled);
        // Holds in both rows: either the text field or the view itself accepts the key.
        QVERIFY(press.isAccepted());

        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &other);
        QCOMPARE(spy.count(), unhandled);
    }

    // Under AddressSanitizer: the base destructor's visibility signal must not
    // reach the freed history.
    void deletingAVisibleView()
    {
        auto view = makeView("import QtQuick\nItem {}");
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setVisibility(QWindow::Maximized);
        // There is nothing to compare; the test passes if the deletion of the still visible view
        // ends without a fault.
        view.reset();
    }
};

VIRELOOP_TEST_MAIN(TstKvQuickView)
#include "tst_kvquickview.moc"
