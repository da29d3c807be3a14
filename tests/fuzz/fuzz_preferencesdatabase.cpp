// libFuzzer target, linked with vireloop_testsupport: a preference database
// given as bytes (a workspace file, a file the user opens) replaces the
// catalogue's preferences. Whatever the bytes, the catalogue stays ready:
// refused bytes keep the old preferences, accepted ones load, and every
// query a view makes answers.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "TinyChannelDatabase.h"
#include "service/channels/ChannelManager.h"

namespace {

constexpr KorvanId::Raw kIds[] = {(1u << 24) | 101, (1u << 24) | (1u << 16) | 101, (1u << 24) | 103,
                                  (1u << 24) | (1u << 29) | 2};

struct Fixture
{
    QCoreApplication& app = fuzz::application();
    QTemporaryDir dir;
    std::unique_ptr<ChannelManager> catalogue;

    Fixture()
    {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        using namespace vireloop::test;
        QStringList db = tinyChannelSchema();
        db << tinyChannelInsert(
            {.qualifiedId = kIds[0], .name = QStringLiteral("Coolant"), .unitsId = 2, .decPlaces = 1, .lowpassHz = 10})
           << tinyChannelInsert({.qualifiedId = kIds[1], .name = QStringLiteral("Coolant Rear"), .unitsId = 2})
           << tinyChannelInsert({.qualifiedId = kIds[2], .name = QStringLiteral("Oil"), .unitsId = 4})
           << tinyChannelInsert({.qualifiedId = kIds[3], .name = QStringLiteral("Lap"), .isEvent = true});
        if (!writeSqliteFile(dir.filePath(QStringLiteral("channels.db")), db))
            __builtin_trap();
        catalogue = std::make_unique<ChannelManager>();
        catalogue->setChannelsDatabaseFilePath(dir.filePath(QStringLiteral("channels.db")));
        catalogue->setPreferencesDatabaseFilePath(dir.filePath(QStringLiteral("prefs.db")));
        catalogue->loadFixedChannelsFromDatabaseFile();
        if (!catalogue->ready())
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    ChannelManager& m = *fixture.catalogue;
    m.setPreferencesDatabaseFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!m.ready())
        __builtin_trap();
    for (KorvanId::Raw id : kIds) {
        (void)m.name(id);
        (void)m.units(id);
        (void)m.displayValue(id, 21.5);
        (void)m.decPlaces(id);
        (void)m.lowpassTimeConstant(KorvanId(id));
        (void)m.exportEnabled(id);
    }
    // The change operations work on whatever was accepted.
    m.overrideDecimalPlaces(101, 3);
    m.resetAllFilters();
    return 0;
}
