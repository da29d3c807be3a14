// libFuzzer target: any bytes as a channel database (the byte slots, a
// workspace file). Refused bytes keep the catalogue it had; accepted ones
// load; either way every query a view makes answers, and no value is shown
// with more decimal places than a double carries.
#include "FuzzSupport.h"

#include "TinyChannelDatabase.h"
#include "service/channels/ChannelDefinition.h"
#include "service/channels/ChannelManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr KorvanId::Raw kIds[] = {(1u << 24) | 101, (1u << 24) | 103, (1u << 24) | (1u << 29) | 2, 0, 7};

struct Setup
{
    QCoreApplication& app = fuzz::application();
    QTemporaryDir dir;
    std::unique_ptr<ChannelManager> catalogue;

    Setup()
    {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        using namespace vireloop::test;
        QStringList db = tinyChannelSchema();
        db << tinyChannelInsert(
            {.qualifiedId = kIds[0], .name = QStringLiteral("Coolant"), .unitsId = 2, .decPlaces = 1})
           << tinyChannelInsert({.qualifiedId = kIds[2], .name = QStringLiteral("Lap"), .isEvent = true});
        fuzz::require(writeSqliteFile(dir.filePath(QStringLiteral("channels.db")), db));
        catalogue = std::make_unique<ChannelManager>();
        catalogue->setChannelsDatabaseFilePath(dir.filePath(QStringLiteral("channels.db")));
        catalogue->setPreferencesDatabaseFilePath(dir.filePath(QStringLiteral("prefs.db")));
        catalogue->loadFixedChannelsFromDatabaseFile();
        fuzz::require(catalogue->ready());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    ChannelManager& m = *setup.catalogue;
    m.loadFixedChannelsFromDatabaseData(fuzz::bytes(data, size));
    for (const KorvanId::Raw id : kIds) {
        (void)m.name(id);
        (void)m.units(id);
        (void)m.availableUnits(id);
        const QString shown = m.displayValue(id, 21.5);
        const int places = m.decPlaces(id);
        fuzz::require(places >= 0 && places <= MaxDecimalPlaces && shown.size() < 4096);
        (void)m.value(id, 3.0);
        (void)m.rawValue(id, 3.0);
        (void)m.lowpassTimeConstant(KorvanId(id));
    }
    (void)m.findChannelIdByVariableName(QStringLiteral("Coolant"));
    return 0;
}
