// Two resolvers on a veth pair in a network namespace of this process's own:
// one answers for its name, the other finds it. Nothing leaves the namespace.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <unistd.h>

#include "SignalWait.h"
#include "TestEnvironment.h"
#include "service/devicelink/MdnsResolver.h"

using namespace vireloop::test;

namespace {

QString g_unavailable;

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    return bool(file.flush());
}

// Enters a new network namespace (through a user namespace when not root)
// and makes the pair vl0/vl1 with the addresses fe80::1 and fe80::2 and no
// others. Must run while the process has one thread. Returns why not.
QString enterNamespaceWithVethPair()
{
    if (std::system("ip -V > /dev/null 2>&1") != 0)
        return QStringLiteral("the ip tool is not installed");
    if (std::FILE* inet6 = std::fopen("/proc/net/if_inet6", "r"))
        std::fclose(inet6);
    else
        return QStringLiteral("IPv6 is not available");
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return QStringLiteral("no network namespace can be made here");
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return QStringLiteral("the user namespace cannot map this user");
    }
    const char* commands[] = {
        "ip link set lo up",
        "ip link add vl0 type veth peer name vl1",
        "ip link set vl0 addrgenmode none",
        "ip link set vl1 addrgenmode none",
        "ip -6 addr add fe80::1/64 dev vl0 nodad",
        "ip -6 addr add fe80::2/64 dev vl1 nodad",
        "ip link set vl0 up",
        "ip link set vl1 up",
    };
    for (const char* command : commands) {
        if (std::system((std::string(command) + " > /dev/null 2>&1").c_str()) != 0)
            return QStringLiteral("\"%1\" failed in the namespace").arg(QString::fromLatin1(command));
    }
    return {};
}

} // namespace

class TstMdnsLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_unavailable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs a veth pair in a network namespace: ") + g_unavailable));
    }

    void resolverFindsAnotherOnTheLink()
    {
        MdnsResolver device;
        device.setHostName(QStringLiteral("unit-7"));
        MdnsResolver client;
        QSignalSpy found(&client, &MdnsResolver::hostFound);

        // The links come up asynchronously: ask again until answered.
        QTimer asking;
        connect(&asking, &QTimer::timeout, &client, [&] { client.lookup(QStringLiteral("UNIT-7")); });
        asking.start(200);
        client.lookup(QStringLiteral("UNIT-7"));
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), EventuallyMs);
        asking.stop();

        const auto info = found.at(0).at(0).value<QHostInfo>();
        QCOMPARE(info.error(), QHostInfo::NoError);
        QCOMPARE(info.hostName(), QStringLiteral("unit-7.local"));
        // The answer's last AAAA record: the device's last IPv6 address.
        QCOMPARE(info.addresses().size(), 1);
        QVERIFY2(QStringList({"fe80::1", "fe80::2"}).contains(info.addresses().at(0).toString()),
                 qPrintable(info.addresses().at(0).toString()));
    }
};

int main(int argc, char** argv)
{
    g_unavailable = enterNamespaceWithVethPair();
    vireloop::test::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TstMdnsLink test;
    QTEST_SET_MAIN_SOURCE_PATH
    return vireloop::test::exec(&test, argc, argv);
}

#include "tst_mdnslink.moc"
