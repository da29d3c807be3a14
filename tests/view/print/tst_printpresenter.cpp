#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "SignalWait.h"
#include "TestEnvironment.h"
#include "view/print/PrintPresenter.h"

using vireloop::test::EventuallyMs;

namespace {

// The printed area of a page rendered at 72 dpi: one pixel per point.
struct Ink
{
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

Ink inkOf(const QImage& page)
{
    Ink ink;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() < 150 || c.green() > 80 || c.blue() > 80)
                continue;
            if (ink.left < 0 || x < ink.left)
                ink.left = x;
            if (ink.top < 0)
                ink.top = y;
            ink.right = std::max(ink.right, x);
            ink.bottom = y;
        }
    }
    return ink;
}

QImage renderPage(const QString& pdf, const QString& prefix)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!pdftoppm.waitForFinished(EventuallyMs) || pdftoppm.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".ppm"));
}

} // namespace

// A real Qt Quick window with a filled item of another shape than the grab,
// so that the page shows how the grab was scaled and placed.
class TstPrintPresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_item = nullptr;
    QTemporaryDir m_dir;

    QUrl target(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString scene = m_dir.filePath(QStringLiteral("scene.qml"));
        QFile file(scene);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\n"
                   "Rectangle { color: \"white\"\n"
                   "  Rectangle { objectName: \"printed\"; width: 200; height: 100; color: \"#c80000\" } }\n");
        file.close();
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(scene));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->resize(300, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_item = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("printed"));
        QVERIFY(m_item);
    }

    void cleanupTestCase() { m_view.reset(); }

    // A4 landscape with 10 mm margins: the grab's aspect ratio makes the
    // printable height the limit, so the image spans it and sits in the
    // middle of the width.
    void printsToPdf()
    {
        PrintPresenter presenter;
        QSignalSpy done(&presenter, &PrintPresenter::printComplete);
        presenter.printToPdf(m_item, target(QStringLiteral("page.pdf")));
        QVERIFY(done.wait(EventuallyMs));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);

        QFile file(m_dir.filePath(QStringLiteral("page.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // "/MediaBox [0 0 842 595]", in points.
        const qsizetype box = pdf.indexOf("/MediaBox [");
        QVERIFY(box >= 0);
        const QByteArray numbers = pdf.mid(box + 11, pdf.indexOf(']', box) - box - 11);
        QList<double> mediaBox;
        for (const QByteArray& number : numbers.simplified().split(' '))
            mediaBox.append(number.toDouble());
        QCOMPARE(mediaBox, (QList<double>{0, 0, 842, 595}));

        const QImage page = renderPage(file.fileName(), m_dir.filePath(QStringLiteral("page")));
        QCOMPARE(page.size(), QSize(842, 595));
        const Ink ink = inkOf(page);
        // 10 mm is 28.35 points; the printable height is 538.6 points, and
        // at 2500 by 1773 that makes the image 759.4 points wide.
        const double margin = 28.35;
        const double width = (595 - 2 * margin) * 2500 / 1773;
        const double left = (842 - width) / 2;
        QVERIFY2(qAbs(ink.top - margin) <= 1.5, qPrintable(QString::number(ink.top)));
        QVERIFY2(qAbs(ink.bottom + 1 - (595 - margin)) <= 1.5, qPrintable(QString::number(ink.bottom)));
        QVERIFY2(qAbs(ink.left - left) <= 1.5, qPrintable(QString::number(ink.left)));
        QVERIFY2(qAbs(ink.right + 1 - (842 - left)) <= 1.5, qPrintable(QString::number(ink.right)));
    }

    // Each of these fails without painting anything: an empty path would
    // send the job to the default printer.
    void unusableTargetsFail_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("missing folder") << QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder/page.pdf"));
        QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/page.pdf"));
        QTest::newRow("empty") << QUrl();
        QTest::newRow("web") << QUrl(QStringLiteral("https://example.com/page.pdf"));
    }

    void unusableTargetsFail()
    {
        QFETCH(QUrl, url);
        PrintPresenter presenter;
        QSignalSpy done(&presenter, &PrintPresenter::printComplete);
        presenter.printToPdf(m_item, url);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, EventuallyMs);
        QCOMPARE(done.at(0).at(0).toBool(), false);
    }

    void nullItemDoesNothing()
    {
        PrintPresenter presenter;
        QSignalSpy done(&presenter, &PrintPresenter::printComplete);
        presenter.printToPdf(nullptr, target(QStringLiteral("null.pdf")));
        presenter.print(nullptr);
        // A second presenter's grab ends after anything the first started.
        PrintPresenter witness;
        QSignalSpy witnessDone(&witness, &PrintPresenter::printComplete);
        witness.printToPdf(m_item, target(QStringLiteral("witness.pdf")));
        QVERIFY(witnessDone.wait(EventuallyMs));
        QCOMPARE(done.count(), 0);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("null.pdf"))));
    }

    // The grab ends after its presenter is gone: nothing is painted and
    // nothing reaches freed memory.
    void presenterDeletedBeforeTheGrab()
    {
        auto presenter = std::make_unique<PrintPresenter>();
        presenter->printToPdf(m_item, target(QStringLiteral("gone.pdf")));
        presenter->print(m_item);
        presenter.reset();

        PrintPresenter witness;
        QSignalSpy witnessDone(&witness, &PrintPresenter::printComplete);
        witness.printToPdf(m_item, target(QStringLiteral("witness2.pdf")));
        QVERIFY(witnessDone.wait(EventuallyMs));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("gone.pdf"))));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The print dialog, cancelled by the user, reports nothing.
    void cancelledDialogReportsNothing()
    {
        PrintPresenter presenter;
        QSignalSpy done(&presenter, &PrintPresenter::printComplete);
        bool cancelled = false;
        QTimer cancel;
        cancel.setInterval(20);
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                QMetaObject::invokeMethod(dialog, "reject");
                cancelled = true;
                cancel.stop();
            }
        });
        cancel.start();
        presenter.print(m_item);
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, EventuallyMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), EventuallyMs);
        QCOMPARE(done.count(), 0);
    }
};

VIRELOOP_TEST_MAIN(TstPrintPresenter)
#include "tst_printpresenter.moc"
