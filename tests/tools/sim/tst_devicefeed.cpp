// The simulated device as a person would meet it: vireloop-sim's device
// service and feed, read by the data-stream reader.
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "DeviceFeed.h"
#include "DeviceService.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "core/LiveValueBatch.h"
#include "presenter/canmonitor/CanMessageListModel.h"
#include "service/devicelink/DataStreams.h"

using namespace vireloop::test;

class TstDeviceFeed : public QObject
{
    Q_OBJECT

private slots:
    void streamsTheVehicle()
    {
        sim::DeviceService device;
        QVERIFY(device.listen());
        sim::DeviceFeed feed(device, 20, 50);

        auto* reader = new DataStreams(device.address());
        CanMessageListModel monitor;
        QList<int> batchSizes;
        QByteArray console;
        // The context object makes these handlers run in the test's thread when the reader emits
        // from another one, so the captured variables need no lock. They are delivered while the
        // QTRY macros below run the event loop.
        connect(reader, &DataStreams::liveValuesReceived, this,
                [&](qulonglong, const QList<std::pair<KorvanId, QVariant>>& values) {
                    batchSizes.append(int(values.size()));
                });
        connect(reader, &DataStreams::canMessageReceived, &monitor, &CanMessageListModel::addMessage);
        connect(reader, &DataStreams::serialRxReceived, this, [&](const QByteArray& data) { console += data; });
        QThread* thread = startDataStreamThread(reader);
        // Started last, after the signals are connected, so that the first values are not missed.
        feed.start();

        // Counts the batches of exactly 20 values; batches of another size are not an error here.
        QTRY_VERIFY_WITH_TIMEOUT(batchSizes.count(20) >= 10, EventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.count(), 3, EventuallyMs);
        QCOMPARE(monitor.devices(), (QStringList{"CAN1", "CAN2"}));
        // Serial data can arrive cut at arbitrary places, so the search is in the joined text.
        QTRY_VERIFY_WITH_TIMEOUT(console.contains("sim: 1 s\r\n"), EventuallyMs);
        QVERIFY(reader->running());
        stopDataStreamThread(reader, thread);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstDeviceFeed)
#include "tst_devicefeed.moc"
