/*
 * Tests a store of live channel values that ages channels from active to stale to timed out, and
 * the two objects that show its values, one for a single channel and one as a property map.
 * Batches enter the store through realtimeChannelValuesUpdate, which sends a status signal, if one
 * is due, ahead of the values signal. Tests that follow the aging move a ManualClock and call
 * scan() by hand, because no event loop runs there to fire the store's timer. The catalogue is
 * loaded once in initTestCase and every store here uses it.
 */
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QSignalSpy>
#include <QTest>

#include "LiveTestCatalogue.h"
#include "ManualClock.h"
#include "TestEnvironment.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValueModel.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "core/LiveValueBatch.h"

using namespace vireloop::test;
using Status = RealtimeChannelData::ChannelStatus;

namespace {

LiveValueList batch(std::initializer_list<std::pair<KorvanId::Raw, QVariant>> pairs)
{
    LiveValueList out;
    for (const auto& [raw, value] : pairs)
        out.append({KorvanId(raw), value});
    return out;
}

// Runs the store's status check at once instead of waiting for its timer. The method is reached by
// name through the meta object, and as the caller is in the store's thread, the work is done on
// return. A failed QVERIFY leaves only this helper: the test is marked as failed but runs on.
void scan(RealtimeChannelData& store)
{
    QVERIFY(QMetaObject::invokeMethod(&store, "scanChannelStatus"));
}

} // namespace

class TstRealtimeChannelData : public QObject
{
    Q_OBJECT

    ChannelManager* m_catalogue = nullptr;

private slots:
    void initTestCase()
    {
        m_catalogue = new ChannelManager(QString(), QStringLiteral("en"), this);
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
    }

    void statusSignalsBeforeValues()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        QStringList order;
        connect(&store, &RealtimeChannelData::realtimeChannelStatusChanged, this,
                [&] { order << QStringLiteral("status"); });
        connect(&store, &RealtimeChannelData::realtimeChannelValuesChanged, this,
                [&] { order << QStringLiteral("values"); });

        // Before its first value RPM is timed out, while the battery channel, which does not age,
        // is active. That is why the first RPM value changes a status and the first battery value
        // further down does not.
        QCOMPARE(store.channelStatus(RpmId), Status::TimedOut);
        QCOMPARE(store.channelStatus(BatteryId), Status::Active);
        store.realtimeChannelValuesUpdate(5, batch({{RpmId, 1.0}}));
        QCOMPARE(order, (QStringList{QStringLiteral("status"), QStringLiteral("values")}));
        store.realtimeChannelValuesUpdate(6, batch({{RpmId, 2.0}}));
        store.realtimeChannelValuesUpdate(7, {});
        QCOMPARE(order.size(), 4); // an empty batch is passed on too
        QCOMPARE(order.mid(2), (QStringList{QStringLiteral("values"), QStringLiteral("values")}));
        // A never-stale channel starts Active: its first value changes no status.
        store.realtimeChannelValuesUpdate(8, batch({{BatteryId, 12.5}}));
        QCOMPARE(order.size(), 5);
        QCOMPARE(store.getChannelValue(BatteryId), QVariant(12.5));
        QVERIFY(!store.getChannelValue(CoolantId).isValid());
    }

    // The store finds channels by their place in the previous batch: moved,
    // repeated and new ids still land on their own channels.
    void valuesFollowAChangingBatchLayout()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        QSignalSpy status(&store, &RealtimeChannelData::realtimeChannelStatusChanged);
        store.realtimeChannelValuesUpdate(1, batch({{RpmId, 1.0}, {CoolantId, 2.0}}));
        // Two channels leave TimedOut in one batch and share a single status signal.
        QCOMPARE(status.count(), 1);
        // The two ids swap places. Stored by place alone, RPM would get 3.0 and coolant 4.0.
        store.realtimeChannelValuesUpdate(2, batch({{CoolantId, 3.0}, {RpmId, 4.0}}));
        QCOMPARE(store.getChannelValue(RpmId), QVariant(4.0));
        QCOMPARE(store.getChannelValue(CoolantId), QVariant(3.0));
        QCOMPARE(status.count(), 1);
        // A new channel in a known place: its first value changes a status.
        store.realtimeChannelValuesUpdate(3, batch({{CoolantRearId, 5.0}, {RpmId, 6.0}, {RpmId, 7.0}}));
        QCOMPARE(status.count(), 2);
        // The rear coolant sits where coolant was before. RPM comes twice and the later 7.0 wins;
        // coolant is absent from the batch and keeps 3.0.
        QCOMPARE(store.getChannelValue(CoolantRearId), QVariant(5.0));
        QCOMPARE(store.getChannelValue(RpmId), QVariant(7.0));
        QCOMPARE(store.getChannelValue(CoolantId), QVariant(3.0));
        // A text value replaces a number and a number a text.
        store.realtimeChannelValuesUpdate(4, batch({{CoolantRearId, QStringLiteral("open")}}));
        QCOMPARE(store.getChannelValue(CoolantRearId), QVariant(QStringLiteral("open")));
        store.realtimeChannelValuesUpdate(5, batch({{CoolantRearId, 8.0}}));
        QCOMPARE(store.getChannelValue(CoolantRearId), QVariant(8.0));
        // QVariant can find numbers of different types equal, so the type is checked by itself.
        QCOMPARE(store.getChannelValue(CoolantRearId).metaType(), QMetaType::fromType<double>());
    }

    void agingAndScans()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        auto* timer = store.findChild<QTimer*>();
        // The timer stands still until the first value arrives.
        QVERIFY(timer && !timer->isActive());
        QCOMPARE(timer->interval(), 250);
        store.realtimeChannelValuesUpdate(0, batch({{RpmId, 1.0}, {BatteryId, 1.0}}));
        QVERIFY(timer->isActive());

        QSignalSpy statusChanged(&store, &RealtimeChannelData::realtimeChannelStatusChanged);
        // RPM turns stale at 1500 ms, not at 1499, and times out at 1500 + 3500 = 5000 ms. The
        // second scan at 1500 ms finds nothing new and sends no signal.
        clock.advance(1499);
        scan(store);
        QCOMPARE(statusChanged.count(), 0);
        clock.advance(1);
        scan(store);
        scan(store);
        QCOMPARE(statusChanged.count(), 1);
        QCOMPARE(store.channelStatus(RpmId), Status::Stale);
        clock.advance(3500);
        scan(store);
        QCOMPARE(statusChanged.count(), 2);
        QCOMPARE(store.channelStatus(RpmId), Status::TimedOut);
        QCOMPARE(store.channelStatus(BatteryId), Status::Active);
    }

    void longPauseLeavesEveryChannelActive()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        store.realtimeChannelValuesUpdate(0, batch({{RpmId, 1.0}, {CoolantId, 1.0}}));
        QSignalSpy statusChanged(&store, &RealtimeChannelData::realtimeChannelStatusChanged);

        store.setStatusAgingPaused(true);
        clock.advance(10'000);
        // Neither this scan nor the one after the pause may report a change: the 10 s of pause do
        // not count as age.
        scan(store);
        store.setStatusAgingPaused(false);
        scan(store);
        QCOMPARE(statusChanged.count(), 0);
        QCOMPARE(store.channelStatus(RpmId), Status::Active);
        QCOMPARE(store.channelStatus(CoolantId), Status::Active);
        clock.advance(1500);
        // No scan comes before this check: channelStatus() judges by the clock when asked, here
        // 1500 ms after the pause ended.
        QCOMPARE(store.channelStatus(RpmId), Status::Stale);
    }

    void elementForMissingStaleAndFreshChannels()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        store.realtimeChannelValuesUpdate(0, batch({{CoolantId, 90.0}}));
        // Coolant ends up 2000 ms old, past 1500 and short of 5000, and so is stale. RPM arrives
        // at the very time it is read.
        clock.advance(2000);
        store.realtimeChannelValuesUpdate(0, batch({{RpmId, 3000.0}}));

        struct Expect
        {
            KorvanId::Raw id;
            bool valid;
            QString display;
            QString units;
            bool stale;
            bool timedOut;
        };
        // Units are there without a value. A channel that never had a value counts as timed out,
        // unless it is one that does not age.
        const QList<Expect> cases{
            {RpmId, true, QStringLiteral("3000"), QString(), false, false}, // fresh
            {CoolantId, true, QStringLiteral("90.0"), QStringLiteral("°C"), true, false}, // 2 s old
            {CoolantRearId, false, QString(), QStringLiteral("°C"), false, true}, // never had a value
            {BatteryId, false, QString(), QString(), false, false}, // never stale
        };
        for (const Expect& e : cases) {
            RealtimeChannelValueModel element;
            element.set_realTimeDataSource(&store);
            QVERIFY(element.set_channelId(e.id));
            QCOMPARE(element.valid(), e.valid);
            QCOMPARE(element.value().isValid(), e.valid);
            QCOMPARE(element.displayValue(), e.display);
            QCOMPARE(element.units(), e.units);
            QCOMPARE(element.stale(), e.stale);
            QCOMPARE(element.timedOut(), e.timedOut);
        }
    }

    void elementFollowsItsSource()
    {
        ManualClock clock;
        RealtimeChannelData store(m_catalogue, nullptr, &clock);
        RealtimeChannelValueModel element;
        QVERIFY(element.set_channelId(CoolantId));
        QVERIFY(!element.set_channelId(CoolantId));
        QVERIFY(!element.valid());
        QVERIFY(!element.timedOut()); // no source yet
        QCOMPARE(element.units(), QString());

        QSignalSpy valueChanged(&element, &RealtimeChannelValueModel::valueChanged);
        QSignalSpy staleChanged(&element, &RealtimeChannelValueModel::staleChanged);
        QSignalSpy timedOutChanged(&element, &RealtimeChannelValueModel::timedOutChanged);
        element.set_realTimeDataSource(&store);
        // With the source the element takes over the store's state at once: no value yet, hence
        // timed out.
        QVERIFY(element.timedOut());
        QCOMPARE(element.units(), QStringLiteral("°C"));

        store.realtimeChannelValuesUpdate(0, batch({{CoolantId, 80.0}}));
        store.realtimeChannelValuesUpdate(0, batch({{CoolantId, 80.0}, {RpmId, 1.0}}));
        QCOMPARE(valueChanged.count(), 1); // the same value twice notifies once
        QCOMPARE(element.displayValue(), QStringLiteral("80.0"));
        QVERIFY(!element.timedOut());

        clock.advance(1500);
        scan(store);
        QVERIFY(element.stale());
        clock.advance(3500);
        scan(store);
        QVERIFY(!element.stale());
        QVERIFY(element.timedOut());
        // stale went on at 1500 ms and off at 5000 ms. timedOut went on with the source, off with
        // the first value and on again at 5000 ms.
        QCOMPARE(staleChanged.count(), 2);
        QCOMPARE(timedOutChanged.count(), 3);

        QSignalSpy unitsChanged(&element, &RealtimeChannelValueModel::unitsChanged);
        // A change in the units of another channel must not reach the element.
        emit m_catalogue->channelUnitsChanged(KorvanId(RpmId));
        QCOMPARE(unitsChanged.count(), 0);

        // Channel 0 clears everything; units become those of id 0.
        QVERIFY(element.set_channelId(0));
        QVERIFY(!element.valid());
        QVERIFY(!element.value().isValid());
        QCOMPARE(element.displayValue(), QString());
        QVERIFY(!element.stale());
        QVERIFY(!element.timedOut());
        QCOMPARE(element.units(), m_catalogue->units(0));
    }

    void elementOutlivesItsSource()
    {
        // Declared outside the block so that the store dies first. The element has to drop its
        // pointer and still take a new id without reaching for the old store.
        RealtimeChannelValueModel element;
        {
            RealtimeChannelData store(m_catalogue);
            store.realtimeChannelValuesUpdate(0, batch({{RpmId, 1.0}}));
            element.set_realTimeDataSource(&store);
            element.set_channelId(RpmId);
            QVERIFY(element.valid());
        }
        QCOMPARE(element.realTimeDataSource(), nullptr);
        QVERIFY(!element.valid());
        QVERIFY(element.set_channelId(CoolantId));
    }

    void elementFromQml()
    {
        qmlRegisterType<RealtimeChannelValueModel>("Korvan", 1, 0, "RealtimeChannelValueModel");
        // Store, engine, component and object are destroyed in reverse order, so the store
        // outlives the bindings that read it.
        RealtimeChannelData store(m_catalogue);
        store.realtimeChannelValuesUpdate(0, batch({{CoolantId, 72.25}}));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("realtimeChannelData"), &store);
        QQmlComponent component(&engine);
        // The QML text cannot see the C++ constant, so the id is written out as a number; the last
        // check of this test ties it to CoolantId.
        component.setData(QByteArrayLiteral("import Korvan 1.0\n"
                                            "RealtimeChannelValueModel { realTimeDataSource: realtimeChannelData; "
                                            "channelId: 16777219 }"),
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Coolant shows one decimal, and the tie 72.25 goes up to 72.3; rounding ties to the even
        // digit would give 72.2.
        QCOMPARE(object->property("displayValue").toString(), QStringLiteral("72.3"));
        QCOMPARE(object->property("units").toString(), QStringLiteral("°C"));
        QCOMPARE(object->property("valid").toBool(), true);
        QCOMPARE(object->property("channelId").toUInt(), CoolantId);
    }

    void propertyMapMirrorsValues()
    {
        RealtimeChannelData store(m_catalogue);
        RealtimeChannelValuesModel model(&store);
        connect(&store, &RealtimeChannelData::realtimeChannelValuesChanged, &model,
                &RealtimeChannelValuesModel::updateChannelValues);
        QQmlPropertyMap* map = model.channelValues();
        QVERIFY(map);
        QSignalSpy changed(&model, &RealtimeChannelValuesModel::channelValuesChanged);
        QSignalSpy mapChanged(map, &QQmlPropertyMap::valueChanged);

        // A key is id followed by the channel number. The repeated channel keeps its later value
        // 2.0, and the whole batch sends one signal.
        store.realtimeChannelValuesUpdate(0, batch({{16777316, 1.0}, {16777316, 2.0}, {CoolantId, 3.0}}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QQmlPropertyMap*>(), map);
        QCOMPARE(map->value(QStringLiteral("id16777316")), QVariant(2.0));
        QCOMPARE(map->value(QStringLiteral("id%1").arg(CoolantId)), QVariant(3.0));
        // QQmlPropertyMap sends valueChanged only for writes from QML, so filling it from C++
        // stays silent.
        QCOMPARE(mapChanged.count(), 0);
        store.realtimeChannelValuesUpdate(0, {});
        QCOMPARE(changed.count(), 2);

        // Repeated values, a value of another type, and a value written
        // through the map itself (as QML would) then arriving again.
        store.realtimeChannelValuesUpdate(0, batch({{16777316, 2.0}, {CoolantId, 3.0}}));
        QCOMPARE(map->value(QStringLiteral("id16777316")), QVariant(2.0));
        // 3 and 3.0 are equal as numbers, yet the new type has to reach the map.
        store.realtimeChannelValuesUpdate(0, {{KorvanId(CoolantId), QVariant(3)}});
        QCOMPARE(map->value(QStringLiteral("id%1").arg(CoolantId)).metaType(), QMetaType::fromType<int>());
        // The map now holds 9.0 while the last value from the store was 2.0. When 2.0 comes again
        // it has to be held against the map and not against the previous batch, or 9.0 would stay.
        QVERIFY(map->setProperty("id16777316", 9.0));
        QCOMPARE(map->value(QStringLiteral("id16777316")), QVariant(9.0));
        store.realtimeChannelValuesUpdate(0, batch({{16777316, 2.0}}));
        QCOMPARE(map->value(QStringLiteral("id16777316")), QVariant(2.0));
        QCOMPARE(changed.count(), 5);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstRealtimeChannelData)
#include "tst_realtimechanneldata.moc"
