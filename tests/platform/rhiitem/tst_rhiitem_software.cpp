/*
 * Shows RHI items in QQuickView windows on Qt Quick's software backend and looks for three things:
 * a window grab in pure white, no scene graph node on the item, and no call of createRenderer. The
 * renderer counter and the log capture both run on through the whole program, so the tests compare
 * totals and not counts of their own. The backend has to be chosen before the first window is
 * shown, because Qt fixes it for the process at that point.
 */
#include <QQuickView>
#include <QTest>

#include <atomic>
#include <memory>

#include <QtQuick/private/qquickitem_p.h>

#include "LogCapture.h"
#include "SoftwareSceneGraph.h"
#include "TestEnvironment.h"
#include "platform/RhiItem.h"

using vireloop::test::kNoRhiMessage;
using vireloop::test::onlyColor;

namespace {

// Never reset, so each test's check for zero also covers whatever ran before it.
std::atomic<int> g_renderersMade{0};

// Would clear its target red, were it ever made.
class ClearRenderer : public RhiItemRenderer
{
public:
    void initialize(QRhiCommandBuffer*) override {}
    void synchronize(RhiItem*) override {}
    void render(QRhiCommandBuffer* cb) override
    {
        cb->beginPass(renderTarget(), Qt::red, {1.0f, 0});
        cb->endPass();
    }
};

class ClearItem : public RhiItem
{
    Q_OBJECT

protected:
    RhiItemRenderer* createRenderer() override
    {
        ++g_renderersMade;
        return new ClearRenderer;
    }
};

const QRect kWindow(0, 0, 200, 100);

std::unique_ptr<QQuickView> showView()
{
    auto view = std::make_unique<QQuickView>();
    view->setColor(Qt::white);
    view->resize(kWindow.size());
    view->show();
    return view;
}

bool hasNode(QQuickItem* item)
{
    // Holds what the last scene graph sync left behind, so ask only after a frame; grabWindow()
    // runs one.
    return QQuickItemPrivate::get(item)->paintNode != nullptr;
}

} // namespace

// Under the software scene graph an RHI item makes neither a node nor a
// renderer, draws nothing, says so once for the whole program, and takes
// what scenes do to items without a crash.
class TstRhiItemSoftware : public QObject
{
    Q_OBJECT

    std::unique_ptr<vireloop::test::LogCapture> m_log;

private slots:
    void initTestCase()
    {
        vireloop::test::useSoftwareSceneGraph();
        // Kept across both tests: the total of one message holds whether a test runs alone or
        // after the other.
        m_log = std::make_unique<vireloop::test::LogCapture>();
    }

    void cleanupTestCase() { m_log.reset(); }

    // Two items in two windows, frame after frame.
    void drawsNothingAndSaysSoOnce()
    {
        std::unique_ptr<QQuickView> views[] = {showView(), showView()};
        ClearItem* items[2] = {};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(QTest::qWaitForWindowExposed(views[i].get()));
            QCOMPARE(views[i]->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
            items[i] = new ClearItem;
            // The QObject parent deletes the item with its view; setParentItem() below only places
            // it and takes no ownership.
            items[i]->setParent(views[i].get());
            items[i]->setSize({100, 50});
            items[i]->setParentItem(views[i]->contentItem());
        }
        for (int frame = 0; frame < 3; ++frame) {
            for (int i = 0; i < 2; ++i) {
                // Off, on, off for frames 0, 1 and 2, so both settings get drawn.
                items[i]->setAlphaBlending(frame % 2 == 1);
                items[i]->update();
                QVERIFY2(onlyColor(views[i]->grabWindow(), kWindow, Qt::white), qPrintable(QString::number(frame)));
                QVERIFY(!hasNode(items[i]));
            }
        }
        QCOMPARE(g_renderersMade.load(), 0);
        QCOMPARE(m_log->count(kNoRhiMessage), 1);
    }

    // Resized, emptied, moved to another window that outlives the first,
    // deleted: still no node, no renderer, nothing drawn.
    void resizesMovesAndGoes()
    {
        auto first = showView();
        auto second = showView();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        // Declared after the windows, so a QVERIFY that returns early deletes the item before
        // them.
        auto item = std::make_unique<ClearItem>();
        item->setSize({60, 60});
        item->setParentItem(first->contentItem());
        // Empty, inside the 200 by 100 window, then past its edges.
        for (const QSizeF size : {QSizeF(0, 0), QSizeF(180, 90), QSizeF(300, 300)}) {
            item->setSize(size);
            QVERIFY(onlyColor(first->grabWindow(), kWindow, Qt::white));
            QVERIFY(!hasNode(item.get()));
        }
        item->setParentItem(second->contentItem());
        QVERIFY(onlyColor(second->grabWindow(), kWindow, Qt::white));
        // The item has already left this window and belongs to the unique_ptr, so it lives on.
        first.reset();
        item->update();
        QVERIFY(onlyColor(second->grabWindow(), kWindow, Qt::white));
        QVERIFY(!hasNode(item.get()));
        item.reset();
        QVERIFY(onlyColor(second->grabWindow(), kWindow, Qt::white));
        QCOMPARE(g_renderersMade.load(), 0);
        QCOMPARE(m_log->count(kNoRhiMessage), 1);
    }
};

VIRELOOP_TEST_MAIN(TstRhiItemSoftware)
#include "tst_rhiitem_software.moc"
