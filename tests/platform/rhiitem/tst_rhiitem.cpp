#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

#include <atomic>

#include "TestEnvironment.h"
#include "platform/RhiItem.h"

namespace {

std::atomic<int> g_liveRenderers{0};
std::atomic<int> g_initializeCalls{0};

// Clears its target to the item's colour; counts its life.
class ClearRenderer : public RhiItemRenderer
{
public:
    ClearRenderer() { ++g_liveRenderers; }
    ~ClearRenderer() override { --g_liveRenderers; }

    void initialize(QRhiCommandBuffer*) override
    {
        ++g_initializeCalls;
        m_targetSize = renderTarget()->pixelSize();
    }
    void synchronize(RhiItem* item) override { m_color = item->property("color").value<QColor>(); }
    void render(QRhiCommandBuffer* cb) override
    {
        cb->beginPass(renderTarget(), m_color, {1.0f, 0});
        cb->endPass();
    }

    QSize m_targetSize;
    QColor m_color;
};

class ClearItem : public RhiItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER m_color)

public:
    QColor m_color = Qt::red;

protected:
    RhiItemRenderer* createRenderer() override { return new ClearRenderer; }
};

} // namespace

class TstRhiItem : public QObject
{
    Q_OBJECT

    bool rhiBased(QQuickWindow& window)
    {
        return QSGRendererInterface::isApiRhiBased(window.rendererInterface()->graphicsApi());
    }

private slots:
    void drawsResizesAndReleases()
    {
        auto view = std::make_unique<QQuickView>();
        view->resize(200, 100);
        auto* item = new ClearItem;
        item->setSize({100, 50});
        item->setParent(view.get());
        item->setParentItem(view->contentItem());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        if (!rhiBased(*view)) {
            // Software scene graph: nothing is drawn, nothing crashes.
            QTRY_VERIFY(view->grabWindow().pixelColor(10, 10) != QColor(Qt::red));
            QCOMPARE(g_liveRenderers.load(), 0);
            QSKIP("The scene graph is not RHI-based here (software backend): no GPU pixels to check.");
        }
        QTRY_COMPARE(view->grabWindow().pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(view->grabWindow().pixelColor(150, 80), QColor(Qt::white));
        QCOMPARE(g_liveRenderers.load(), 1);

        const int initsBefore = g_initializeCalls.load();
        item->setSize({180, 90});
        item->m_color = Qt::blue;
        item->update();
        QTRY_COMPARE(view->grabWindow().pixelColor(170, 80), QColor(Qt::blue));
        QVERIFY(g_initializeCalls.load() > initsBefore);

        // A zero-sized item drops its node and renderer.
        item->setSize({0, 0});
        QTRY_COMPARE(g_liveRenderers.load(), 0);
        item->setSize({50, 50});
        QTRY_COMPARE(view->grabWindow().pixelColor(10, 10), QColor(Qt::blue));

        delete item;
        QTRY_COMPARE(g_liveRenderers.load(), 0);
    }

    void movesBetweenWindows()
    {
        auto first = std::make_unique<QQuickView>();
        auto second = std::make_unique<QQuickView>();
        for (QQuickView* v : {first.get(), second.get()}) {
            v->resize(120, 120);
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        if (!rhiBased(*first))
            QSKIP("The scene graph is not RHI-based here (software backend).");
        auto item = std::make_unique<ClearItem>();
        item->setSize({60, 60});
        item->setParentItem(first->contentItem());
        QTRY_COMPARE(first->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        item->setParentItem(second->contentItem());
        QTRY_COMPARE(second->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        first.reset();
        QCOMPARE(second->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        item.reset();
        second.reset();
        QTRY_COMPARE(g_liveRenderers.load(), 0);
    }
};

VIRELOOP_TEST_MAIN(TstRhiItem)
#include "tst_rhiitem.moc"
