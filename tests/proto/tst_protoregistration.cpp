/*
 * Checks that the generated descriptor pool is reachable from one enum descriptor alone. The test
 * takes the anchor, follows it to its file and on to the pool, then looks up enums, messages and a
 * service there by full name.
 */
#include <QtTest>

#include <google/protobuf/descriptor.h>

#include "constants.pb.h"

#include "TestEnvironment.h"

using google::protobuf::DescriptorPool;

// References nothing but constants.pb.h, as the shell does for the anchor.
class TestProtoRegistration : public QObject
{
    Q_OBJECT

private slots:
    void anchorReachesEveryFile()
    {
        const auto* anchor = api::EnumReflectionAnchor_descriptor();
        QVERIFY(anchor);
        QCOMPARE(api::EnumReflectionAnchor_descriptor(), anchor);
        QCOMPARE(anchor->full_name(), "api.EnumReflectionAnchor");
        QCOMPARE(anchor->file()->name(), "constants.proto");

        // The comparison pins the lookups below to the process-wide generated pool, so a private
        // pool could not satisfy them.
        const DescriptorPool* pool = anchor->file()->pool();
        QCOMPARE(pool, DescriptorPool::generated_pool());
        QVERIFY(pool->FindEnumTypeByName("api.GaugeType"));
        QVERIFY(pool->FindEnumTypeByName("api.CanBitRate"));
        QVERIFY(pool->FindMessageTypeByName("api.TpmsConfig"));
        QVERIFY(pool->FindMessageTypeByName("api.VireloopClientConfig"));
        QVERIFY(pool->FindMessageTypeByName("api.TelemetryUpdate"));
        QVERIFY(pool->FindServiceByName("api.BackendServiceCommon"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TestProtoRegistration)
#include "tst_protoregistration.moc"
