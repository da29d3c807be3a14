#pragma once

#include "core/KorvanId.h"

#include "messages.pb.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ChannelManagerCommon;
class QTextStream;

// \brief CAN database (DBC) files of CAN message groups and user enumerations.
//
// Export writes one Rx or Tx message group as DBC text; import reads the
// message, signal and value-table lines of a DBC file and skips every other
// line. A signal named after a channel's variable name is bound to that
// channel; other signals keep their DBC name and unit. The system stores the
// scaling from physical to raw values, so factor and offset are inverted and
// negated on the way in and out. The catalogue may be null. GUI thread only.
class DbcFile
{
public:
    // Writes the group to the local file of `fileUrl`, replacing it only when
    // the whole text was written. False, with a warning, when the file cannot
    // be opened or written.
    static bool exportRxGroup(const api::CanRxMessageGroup& group, const QString& fileUrl,
                              ChannelManagerCommon* catalogue);
    static bool exportTxGroup(const api::CanTxMessageGroup& group, const QString& fileUrl,
                              ChannelManagerCommon* catalogue);

    // Version, new symbols, bit timing and the node list of the names given
    // (sorted, each once, "Vector__XXX" appended unless present).
    static void writeHeader(QTextStream& out, const QStringList& nodeNames);
    // A message line, its signal lines and an empty line.
    static QString rxMessageText(const api::CanRxConfig& message, ChannelManagerCommon* catalogue);
    static QString txMessageText(const api::CanTxConfig& message, ChannelManagerCommon* catalogue, bool extendedId);
    // One signal line without its line end; `messageId` is the identifier of
    // its message line.
    static QString signalText(const api::SignalConfig& signal, quint32 messageId, ChannelManagerCommon* catalogue);
    static QString byteOrderText(api::SignalEndianness endianness);
    static QString channelVariableName(KorvanId::Raw channelId, ChannelManagerCommon* catalogue);

    // The messages of the file with their signals, in file order; empty when
    // the file cannot be read or holds no usable message line. A line that
    // breaks a bound is skipped with a warning naming its line number.
    static QList<api::CanTxConfig> parseMessages(const QString& path, ChannelManagerCommon* catalogue);
    // A new group of the file's messages, named `groupName` or else after the
    // file; null when the file holds no message.
    static std::shared_ptr<api::CanRxMessageGroup> importRxGroup(const QString& path, ChannelManagerCommon* catalogue,
                                                                 const QString& groupName);
    static std::shared_ptr<api::CanTxMessageGroup> importTxGroup(const QString& path, ChannelManagerCommon* catalogue,
                                                                 const QString& groupName);
    // One enumeration per value table, in file order, numbered from firstId;
    // a later table of the same signal name replaces an earlier one.
    static api::UserEnums importEnums(const QString& path, quint32 firstId);
    // The file name up to its first ".".
    static QString groupNameFromPath(const QString& path);
    // The channel whose variable name is `signalName`; 0 when none, or when
    // the catalogue is not a ChannelManager.
    static KorvanId::Raw findChannelId(const QString& signalName, ChannelManagerCommon* catalogue);

    // Limits of what an import reads.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxLineLength = 256 * 1024;
    static constexpr int kMaxSignalLength = 64;
    static constexpr int kMaxMessageLength = 64; // bytes, a CAN FD frame
    // Signals lie within the largest frame whatever their message's length:
    // files commonly hold signals under a message of length 0.
    static constexpr int kMaxFrameBits = kMaxMessageLength * 8;
    static constexpr quint32 kMaxEnumId = 0xFFFFF;
};
