#include "PrintPresenter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QQuickItem>
#include <QQuickItemGrabResult>

namespace {

// The item is scaled to this, whatever its size on screen.
constexpr QSize kGrabSize(2500, 1773);
constexpr qreal kMarginMm = 10;

// Centred on the printable area and as large as it allows.
bool paintImageToPrinter(QPrinter& printer, const QImage& image)
{
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const qreal scale = std::min(page.width() / image.width(), page.height() / image.height());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.translate(page.width() / 2, page.height() / 2);
    painter.scale(scale, scale);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    painter.drawImage(0, 0, image);
    return painter.end();
}

// Runs handler with the image once the grab is ready; false when the grab
// cannot start. The connection holds the result until then, and the
// presenter is checked before the handler runs.
template <typename Handler>
bool grabThen(PrintPresenter* presenter, QQuickItem* item, Handler handler)
{
    QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(kGrabSize);
    if (!grab)
        return false;
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(),
                     [self = QPointer<PrintPresenter>(presenter), grab, handler]() mutable {
                         const QImage image = grab->image();
                         grab.reset();
                         if (self)
                             handler(self, image);
                     });
    return true;
}

} // namespace

PrintPresenter::PrintPresenter(QObject* parent) : QObject(parent)
{}

void PrintPresenter::print(QQuickItem* item)
{
    if (!item)
        return;
    const bool started = grabThen(this, item, [](const QPointer<PrintPresenter>& self, const QImage& image) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const bool painted = paintImageToPrinter(printer, image);
        // The dialog's own event loop may have outlived the presenter.
        if (self)
            emit self->printComplete(painted);
    });
    if (!started)
        emit printComplete(false);
}

void PrintPresenter::printToPdf(QQuickItem* item, QUrl filepath)
{
    if (!item)
        return;
    // An empty file name would turn the printer into the system's default
    // printer instead of a PDF.
    const QString path = filepath.isLocalFile() ? filepath.toLocalFile() : QString();
    if (path.isEmpty()) {
        emit printComplete(false);
        return;
    }
    const bool started = grabThen(this, item, [path](const QPointer<PrintPresenter>& self, const QImage& image) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                          QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                          QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
        emit self->printComplete(paintImageToPrinter(printer, image));
    });
    if (!started)
        emit printComplete(false);
}
