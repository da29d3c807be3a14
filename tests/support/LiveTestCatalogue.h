#pragma once

#include <QAbstractItemModel>
#include <QStandardItemModel>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTest>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "service/channels/ChannelManager.h"

namespace vireloop::test {

// A catalogue of a few channels and events for the live value chain tests.
// Raw ids of its channels (version 1):
inline constexpr KorvanId::Raw RpmId = 16777216 + 5; // base 5
inline constexpr KorvanId::Raw CoolantId = 16777216 + 3; // base 3, index 0
inline constexpr KorvanId::Raw CoolantRearId = 16777216 + 65536 + 3; // base 3, index 1
inline constexpr KorvanId::Raw BatteryId = 16777216 + 9; // base 9, never stale
inline constexpr KorvanId::Raw SecretId = 16777216 + 11; // base 11, access level 4
inline constexpr KorvanId::Raw GearEventId = 16777216 + (1u << 29) + 2;
inline constexpr KorvanId::Raw DoorEventId = 16777216 + (1u << 29) + 4;

// Writes the catalogue's tiny channel database into the test home; its path,
// or an empty text when it cannot be written.
inline QString writeLiveTestCatalogue()
{
    QList<TinyChannel> channels{
        {.qualifiedId = RpmId,
         .name = QStringLiteral("Engine Speed"),
         .decPlaces = 0,
         .lowpassHz = 1.0,
         .accessLevel = 0},
        {.qualifiedId = CoolantId,
         .name = QStringLiteral("Coolant Temp"),
         .unitsId = 2,
         .decPlaces = 1,
         .accessLevel = 2},
        {.qualifiedId = CoolantRearId, .name = QStringLiteral("Coolant Temp Rear"), .unitsId = 2, .decPlaces = 1},
        {.qualifiedId = BatteryId, .name = QStringLiteral("Battery"), .decPlaces = 2, .neverStale = true},
        {.qualifiedId = SecretId, .name = QStringLiteral("Calibration"), .accessLevel = 4},
        {.qualifiedId = GearEventId, .name = QStringLiteral("Gear Change"), .isEvent = true},
        {.qualifiedId = DoorEventId, .name = QStringLiteral("Door Open"), .isEvent = true},
    };
    QStringList statements = tinyChannelSchema();
    for (const TinyChannel& c : channels)
        statements << tinyChannelInsert(c);
    const QString folder = testHome() + QStringLiteral("/catalogue");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/channels.db");
    return writeSqliteFile(path, statements) ? path : QString();
}

// Loads a catalogue from that database, with its preferences beside it.
inline bool loadLiveTestCatalogue(ChannelManager& catalogue)
{
    const QString path = writeLiveTestCatalogue();
    if (path.isEmpty())
        return false;
    catalogue.setChannelsDatabaseFilePath(path);
    catalogue.setPreferencesDatabaseFilePath(QFileInfo(path).dir().filePath(QStringLiteral("channels-prefs.db")));
    catalogue.loadFixedChannelsFromDatabaseFile();
    return catalogue.ready();
}

// An index of row `row`, which the model may not have, as a stale view might hold.
inline QModelIndex outOfRange(const QAbstractItemModel&, int row)
{
    static QStandardItemModel rows(100, 1);
    return rows.index(row, 0);
}

} // namespace vireloop::test
