#pragma once

#include <QColor>
#include <QImage>
#include <QQuickWindow>
#include <QRect>
#include <QSGRendererInterface>
#include <QString>

#include <atomic>

class RhiItemRenderer;

namespace vireloop::test {

// Every window made from here on draws with Qt Quick's software scene graph,
// whatever the platform would pick. Call before the first window exists.
inline void useSoftwareSceneGraph()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// What a GPU item logs, once, when it finds no RHI-based scene graph.
inline const QString kNoRhiMessage = QStringLiteral("GPU items need an RHI-based scene graph; nothing is drawn with");

// Every pixel of region has color.
inline bool onlyColor(const QImage& image, const QRect& region, const QColor& color)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) != color)
                return false;
    return true;
}

// A GPU item that counts the renderers it hands out.
template <typename Item>
class CountingRenderers : public Item
{
public:
    using Item::Item;

    static inline std::atomic<int> created{0};

protected:
    RhiItemRenderer* createRenderer() override
    {
        ++created;
        return Item::createRenderer();
    }
};

} // namespace vireloop::test
