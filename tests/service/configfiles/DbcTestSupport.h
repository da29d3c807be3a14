#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "service/channels/ChannelManager.h"

// The catalogue and file helpers of the DBC file and DBC command tests.
namespace dbctest {

inline constexpr quint32 kCoolant = (1u << 24) | 3; // variable name "CoolantTemp", °C
inline constexpr quint32 kBoost = (1u << 24) | 7; // variable name "Boost", kPa
inline constexpr quint32 kUnnamed = (1u << 24) | 9; // no variable name, no unit

// What every export writes before its messages, up to the node list.
inline QString header(const QString& nodes)
{
    return QStringLiteral("VERSION \"\"\n"
                          "\n"
                          "NS_ :\n"
                          "NS_DESC_\n"
                          "CM_\n"
                          "BA_DEF_\n"
                          "BA_\n"
                          "VAL_\n"
                          "CAT_DEF_\n"
                          "CAT_\n"
                          "FILTER\n"
                          "BA_DEF_DEF_\n"
                          "EV_DATA_\n"
                          "ENVVAR_DATA_\n"
                          "SGTYPE_\n"
                          "SGTYPE_VAL_\n"
                          "BA_DEF_SGTYPE_\n"
                          "BA_SGTYPE_\n"
                          "SIG_TYPE_REF_\n"
                          "VAL_TABLE_\n"
                          "SIG_GROUP_\n"
                          "SIG_VALTYPE_\n"
                          "SIGTYPE_VALTYPE_\n"
                          "BS_:\n"
                          "\n"
                          "BU_: %1\n"
                          "\n")
        .arg(nodes);
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().replace("\r\n", "\n");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A catalogue of the three channels above over a tiny channel database in
// the test home; null when it does not load.
inline std::unique_ptr<ChannelManager> catalogue()
{
    QStringList statements = vireloop::test::tinyChannelSchema();
    statements << vireloop::test::tinyChannelInsert(
        {.qualifiedId = kCoolant, .name = "Coolant", .unitsId = 2, .variableName = "CoolantTemp"})
               << vireloop::test::tinyChannelInsert(
                      {.qualifiedId = kBoost, .name = "Boost", .unitsId = 4, .variableName = "Boost"})
               << vireloop::test::tinyChannelInsert({.qualifiedId = kUnnamed, .name = "Unnamed"});
    const QString folder = vireloop::test::testHome() + QStringLiteral("/catalogue");
    if (!QDir().mkpath(folder) || !vireloop::test::writeSqliteFile(folder + QStringLiteral("/channels.db"), statements))
        return nullptr;
    auto catalogue = std::make_unique<ChannelManager>();
    catalogue->setChannelsDatabaseFilePath(folder + QStringLiteral("/channels.db"));
    catalogue->setPreferencesDatabaseFilePath(folder + QStringLiteral("/channels-prefs.db"));
    catalogue->loadFixedChannelsFromDatabaseFile();
    if (!catalogue->ready())
        return nullptr;
    return catalogue;
}

} // namespace dbctest
