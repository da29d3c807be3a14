/*
 * Turns CAN message groups into DBC text and DBC text into message groups and enumerations. An
 * export runs through exportGroup(), which writes the header, one block per message from
 * messageBlock() and signalText(), and the note. An import runs through forEachLine(), which hands
 * trimmed lines to parseMessages() or importEnums(); the group importers then copy the parsed
 * messages. A stored signal starts at its least significant bit and holds the reciprocal of the
 * DBC factor and the negated DBC offset, so readSignal() and signalText() must stay exact
 * opposites. Nothing is kept between calls.
 */
#include "DbcFile.h"

#include "service/channels/ChannelManager.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>
#include <QUrl>
#include <QtDebug>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// DBC marks an extended identifier by bit 31 of the number: 0x123 as an extended identifier is
// written 2147483939.
constexpr quint32 kExtendedIdBit = 0x80000000u;
// The match must begin at the first character of the line, but text may follow it.
constexpr auto kAnchored = QRegularExpression::AnchorAtOffsetMatchOption;

const QString& noNode()
{
    // The DBC name for "no node": it closes the node list and is the receiver of each exported
    // signal.
    static const QString name = QStringLiteral("Vector__XXX");
    return name;
}

bool isIdentifierLetter(char16_t c)
{
    // ASCII only, since QChar::isLetter() would also let accented letters through.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Characters that [A-Za-z_][A-Za-z0-9_]* does not allow where they stand become "_".
QString identifier(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        const bool digit = c >= '0' && c <= '9';
        // "2nd Gear" becomes "_nd_Gear": a digit is refused in first place only. The length stays
        // the same, and different texts can end up equal.
        if (!isIdentifierLetter(c) && !(digit && i > 0))
            out[i] = QLatin1Char('_');
    }
    return out;
}

// Text between double quotes: without quotes, backslashes and control
// characters it can neither end the string nor start a line.
QString quotedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Besides the ASCII controls this covers the C1 range and the Unicode line and paragraph
        // separators. Such characters are dropped, not replaced by a blank.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        if (!control && u != '"' && u != '\\')
            out += c;
    }
    return out;
}

QString numberText(double value)
{
    // Ten significant digits: 1/3 is written as 0.3333333333, so a factor survives an export and
    // import only to that precision.
    return QString::number(value, 'g', 10);
}

qint64 floorDiv8(qint64 value)
{
    // Rounds down where C++ division rounds towards zero: -1 gives -1, -8 gives -1 and -9 gives
    // -2. signalText() can reach negative positions when a signal is longer than the room before
    // it.
    return value >= 0 ? value / 8 : -((-value + 7) / 8);
}

// Motorola signals count their bits from bit 7 of byte 0 down through each
// byte and on into the next one: in this order a step towards the most
// significant bit is one back. The mapping is its own inverse.
qint64 motorolaOrder(qint64 position)
{
    // Bit 7 maps to 0, bit 0 to 7 and bit 15 to 8, so neighbours in a Motorola signal become
    // consecutive numbers.
    const qint64 byte = floorDiv8(position);
    return byte * 8 + 7 - (position - byte * 8);
}

QString messageName(const std::string& name, quint32 id)
{
    const QString trimmed = QString::fromStdString(name).trimmed();
    // The fallback is in hexadecimal and includes bit 31 where it is set: 0x80000123 gives
    // MSG_80000123.
    if (trimmed.isEmpty())
        return QStringLiteral("MSG_") + QString::number(id, 16);
    return identifier(trimmed);
}

template <typename Signals>
QString messageBlock(quint32 id, const std::string& name, qint64 length, const Signals& signalList,
                     ChannelManagerCommon* catalogue)
{
    // The name is written twice, as message and as sending node. writeHeader() sends the names
    // through the same trimming and identifier(), so that a named sender matches its entry in the
    // node list.
    const QString shownName = messageName(name, id);
    QString text =
        QStringLiteral("BO_ %1 %2: %3 %4\n").arg(QString::number(id), shownName, QString::number(length), shownName);
    for (const api::SignalConfig& signal : signalList)
        text += DbcFile::signalText(signal, id, catalogue) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    return text;
}

template <typename Group, typename MessageText>
bool exportGroup(const Group& group, const QString& fileUrl, MessageText messageText)
{
    // Takes a file URL: a plain path has no "file" scheme, gives an empty name here and is
    // refused. The import functions take a plain path instead.
    const QString fileName = QUrl(fileUrl).toLocalFile();
    QSaveFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "Failed to open file for writing:" << fileUrl;
        return false;
    }
    // The names are gathered in a pass of their own, because the node list stands ahead of the
    // first message.
    QStringList nodes;
    for (const auto& message : group.configs())
        nodes << QString::fromStdString(message.name());
    QTextStream out(&file);
    DbcFile::writeHeader(out, nodes);
    for (const auto& message : group.configs())
        out << messageText(message);
    // A note with nothing left after the cleaning gets no comment line.
    if (const QString note = quotedText(QString::fromStdString(group.note())); !note.isEmpty())
        out << "\nCM_ \"" << note << "\";\n";
    // The stream buffers its text: without the flush the end could be missing at commit, and a
    // write error would not show in status().
    out.flush();
    // Until commit the earlier file stays as it was.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qWarning() << "Failed to write file:" << fileUrl << file.errorString();
        return false;
    }
    return true;
}

// --- reading ------------------------------------------------------------------

void skipLine(const QString& path, int number, const QString& reason)
{
    qWarning().nospace() << "Skipped line " << number << " of DBC file " << path << ": " << qPrintable(reason);
}

bool isReadLine(QStringView line)
{
    // Only lines with a keyword the importers look at are worth a warning when they are too long;
    // a long comment is passed over silently.
    return line.startsWith(u"BO_") || line.startsWith(u"SG_") || line.startsWith(u"VAL_");
}

// Calls visit(line number, trimmed line) for each line of the file, decoded
// as UTF-8 or, where the bytes are no UTF-8, as Latin-1. False, with a
// warning, when the file cannot be read.
template <typename Visit>
bool forEachLine(const QString& path, Visit visit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open DBC file:" << path;
        return false;
    }
    // In pieces, so that neither a small file nor an endless device costs more
    // than the limit.
    QByteArray bytes;
    // At exactly the limit one more read follows, which tells a file that just fits from a longer
    // one. No more than the limit plus one piece is held.
    while (bytes.size() <= DbcFile::kMaxFileBytes) {
        const QByteArray piece = file.read(1024 * 1024);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    // An empty piece means the end of the file or a failed read; only the error state tells which.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "Cannot read DBC file:" << path << file.errorString();
        return false;
    }
    if (bytes.size() > DbcFile::kMaxFileBytes) {
        qWarning() << "DBC file larger than" << DbcFile::kMaxFileBytes << "bytes:" << path;
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 has a character for each byte, so this decoding cannot fail. It redoes the whole
    // text, not just the part that was no UTF-8.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    const QStringView all(text);
    int number = 0;
    for (qsizetype begin = 0; begin < all.size();) {
        qsizetype end = all.indexOf(u'\n', begin);
        // A last line without a line break runs to the end of the text; begin then passes the size
        // and the loop stops.
        if (end < 0)
            end = all.size();
        // Counted before the length check, so that the numbers in warnings match the file even
        // after skipped lines.
        ++number;
        const QStringView line = all.sliced(begin, end - begin).trimmed();
        begin = end + 1;
        // Measured after trimming. The limit bounds the work of the regular expressions in the
        // visitors.
        if (line.size() > DbcFile::kMaxLineLength) {
            if (isReadLine(line))
                skipLine(path, number, QStringLiteral("line longer than %1 characters").arg(DbcFile::kMaxLineLength));
            continue;
        }
        visit(number, line);
    }
    return true;
}

// A signal line read into `signal`; the reason it was refused otherwise.
std::optional<QString> readSignal(const QRegularExpressionMatch& m, api::SignalConfig* signal)
{
    constexpr int frameBits = DbcFile::kMaxFrameBits;
    bool ok = false;
    // Groups of the signal pattern: 2 start bit, 3 length, 4 byte order, 5 sign, 6 factor, 7
    // offset, 10 unit. The pattern admits digits only for start and length, so a failed conversion
    // means overflow and a start bit cannot be negative.
    const int length = m.capturedView(3).toInt(&ok);
    if (!ok || length < 1 || length > DbcFile::kMaxSignalLength)
        return QStringLiteral("signal length %1 out of range").arg(m.capturedView(3));
    const int start = m.capturedView(2).toInt(&ok);
    if (!ok || start >= frameBits)
        return QStringLiteral("start bit %1 outside the frame").arg(m.capturedView(2));
    const bool motorola = m.capturedView(4) == u"0";
    // Motorola lines give the most significant bit, Intel lines the least.
    const qint64 lastBit = motorola ? motorolaOrder(start) + length - 1 : qint64(start) + length - 1;
    // lastBit is counted in the signal's own bit order, so one comparison serves both byte orders.
    if (lastBit >= frameBits)
        return QStringLiteral("signal runs past the frame");
    // "7|16@0" starts at position 0 in Motorola order and ends at 15, which is bit 8: that is the
    // stored start. An Intel start is stored as it is.
    const qint64 leastSignificant = motorola ? motorolaOrder(lastBit) : start;

    const double dbcFactor = m.capturedView(6).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(dbcFactor))
        return QStringLiteral("factor %1 is not a finite number").arg(m.capturedView(6));
    // A DBC factor of 0.1 is stored as 10. Zero has no reciprocal and is taken as 1.
    const double factor = dbcFactor == 0 ? 1.0 : 1.0 / dbcFactor;
    // A tiny factor such as 1e-310 is finite, yet its reciprocal overflows to infinity.
    if (!std::isfinite(factor) || factor == 0)
        return QStringLiteral("factor %1 out of range").arg(m.capturedView(6));
    const double dbcOffset = m.capturedView(7).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(dbcOffset))
        return QStringLiteral("offset %1 is not a finite number").arg(m.capturedView(7));

    // The first write to the signal comes after the last check, so a refused line leaves it
    // untouched. An offset of -40 in the file is stored as 40.
    signal->set_bitstart(static_cast<int>(leastSignificant));
    signal->set_length(length);
    signal->set_endianness(motorola ? api::BigEndian : api::LittleEndian);
    signal->set_issigned(m.capturedView(5) != u"+");
    signal->set_factor(factor);
    signal->set_offset(0.0 - dbcOffset); // no negative zero
    return std::nullopt;
}

template <typename Group>
std::shared_ptr<Group> newGroup(const QString& path, const QString& groupName)
{
    auto group = std::make_shared<Group>();
    group->set_name((groupName.isEmpty() ? DbcFile::groupNameFromPath(path) : groupName).toStdString());
    return group;
}

} // namespace

// --- export -------------------------------------------------------------------

bool DbcFile::exportRxGroup(const api::CanRxMessageGroup& group, const QString& fileUrl,
                            ChannelManagerCommon* catalogue)
{
    return exportGroup(group, fileUrl,
                       [catalogue](const api::CanRxConfig& message) { return rxMessageText(message, catalogue); });
}

bool DbcFile::exportTxGroup(const api::CanTxMessageGroup& group, const QString& fileUrl,
                            ChannelManagerCommon* catalogue)
{
    return exportGroup(group, fileUrl, [catalogue](const api::CanTxConfig& message) {
        return txMessageText(message, catalogue, message.extendedid());
    });
}

void DbcFile::writeHeader(QTextStream& out, const QStringList& nodeNames)
{
    static const char* const newSymbols[] = {
        "NS_DESC_",     "CM_",
        "BA_DEF_",      "BA_",
        "VAL_",         "CAT_DEF_",
        "CAT_",         "FILTER",
        "BA_DEF_DEF_",  "EV_DATA_",
        "ENVVAR_DATA_", "SGTYPE_",
        "SGTYPE_VAL_",  "BA_DEF_SGTYPE_",
        "BA_SGTYPE_",   "SIG_TYPE_REF_",
        "VAL_TABLE_",   "SIG_GROUP_",
        "SIG_VALTYPE_", "SIGTYPE_VALTYPE_",
    };
    QStringList nodes;
    for (const QString& name : nodeNames) {
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
            nodes << identifier(trimmed);
    }
    // Duplicates are looked for after identifier() has run, since "A B" and "A-B" both become
    // "A_B". The placeholder node is added after sorting and so stands last, unless a message
    // already bears its name.
    nodes.sort(Qt::CaseSensitive);
    nodes.removeDuplicates();
    if (!nodes.contains(noNode()))
        nodes << noNode();

    out << "VERSION \"\"\n\n";
    out << "NS_ :\n";
    for (const char* symbol : newSymbols)
        out << symbol << '\n';
    out << "BS_:\n\n";
    out << "BU_: " << nodes.join(QLatin1Char(' ')) << "\n\n";
}

QString DbcFile::rxMessageText(const api::CanRxConfig& message, ChannelManagerCommon* catalogue)
{
    // The identifier goes out as stored, because importRxGroup() leaves bit 31 in it. The length
    // is always written as 8; that import carries no length over either.
    return messageBlock(static_cast<quint32>(message.canid()), message.name(), 8, message.signalconfigs(), catalogue);
}

QString DbcFile::txMessageText(const api::CanTxConfig& message, ChannelManagerCommon* catalogue, bool extendedId)
{
    // The stored identifier of a transmit message leaves the extended mark to a flag, so the bit
    // is put back here; importTxGroup() does the reverse.
    const quint32 id = static_cast<quint32>(message.canid()) | (extendedId ? kExtendedIdBit : 0u);
    return messageBlock(id, message.name(), message.length(), message.signalconfigs(), catalogue);
}

QString DbcFile::signalText(const api::SignalConfig& signal, quint32 messageId, ChannelManagerCommon* catalogue)
{
    const KorvanId::Raw channel = signal.channelid();
    // The catalogue's current name goes first, then the name kept from an import, then one made
    // from message and start bit, such as SIG_291_16. Units fall back on their own, so name and
    // units can come from different sources.
    QString name = channelVariableName(channel, catalogue);
    if (name.isEmpty())
        name = QString::fromStdString(signal.dbcsignalname());
    if (name.isEmpty())
        name = QStringLiteral("SIG_%1_%2").arg(messageId).arg(signal.bitstart());
    QString units = channel && catalogue ? catalogue->units(channel) : QString();
    if (units.isEmpty())
        units = QString::fromStdString(signal.dbcunits());

    qint64 start = signal.bitstart();
    // Goes from the least to the most significant bit: start 8 with length 16 is position 15, 15
    // steps back is 0, and that is bit 7, written "7|16@0". With one bit both ends are the same.
    if (signal.endianness() == api::BigEndian && signal.length() >= 2)
        start = motorolaOrder(motorolaOrder(start) - (qint64(signal.length()) - 1));
    // Mirrors readSignal(): a stored 10 is written as 0.1, and 0 as 1.
    const double dbcFactor = signal.factor() == 0 ? 1.0 : 1.0 / signal.factor();
    const double dbcOffset = 0.0 - signal.offset(); // no negative zero

    // One arg() call with all the strings replaces the markers in a single pass; chained calls
    // would also replace a "%1" that occurs in the units. The value range is fixed text, and
    // readSignal() ignores it.
    return QStringLiteral("  SG_ %1 : %2|%3@%4%5 (%6,%7) [0|65535] \"%8\" Vector__XXX")
        .arg(identifier(name), QString::number(start), QString::number(signal.length()),
             byteOrderText(signal.endianness()), signal.issigned() ? QStringLiteral("-") : QStringLiteral("+"),
             numberText(dbcFactor), numberText(dbcOffset), quotedText(units));
}

QString DbcFile::byteOrderText(api::SignalEndianness endianness)
{
    return endianness == api::BigEndian ? QStringLiteral("0") : QStringLiteral("1");
}

QString DbcFile::channelVariableName(KorvanId::Raw channelId, ChannelManagerCommon* catalogue)
{
    // Channel 0 stands for no channel; the empty result makes signalText() fall back to the stored
    // name.
    return channelId && catalogue ? catalogue->variableName(channelId) : QString();
}

// --- import -------------------------------------------------------------------

QList<api::CanTxConfig> DbcFile::parseMessages(const QString& path, ChannelManagerCommon* catalogue)
{
    static const QRegularExpression messageLine(QStringLiteral(R"(BO_\s+(\d+)\s+(\w+)\s*:\s*(\d+)\s+(.+))"));
    static const QRegularExpression signalLine(QStringLiteral(
        R"re(SG_\s+(\w+)\s*:\s*(\d+)\|(\d+)@([01])([+-])\s*\(([^,]+),([^)]+)\)\s*\[([^\|]+)\|([^\]]+)\]\s*"([^"]*)"\s*(.*))re"));
    // The signal pattern wants the colon right after the name, so "SG_ Gear m0 : ..." fails it.
    // This one recognises such lines so that they can be counted.
    static const QRegularExpression multiplexedLine(QStringLiteral(R"(SG_\s+\w+\s+(?:M|m\d+M?)\s*:)"));

    QList<api::CanTxConfig> messages;
    bool inMessage = false; // whether the signals that follow have a message
    int multiplexed = 0;
    const bool read = forEachLine(path, [&](int number, QStringView line) {
        if (line.startsWith(u"BO_")) {
            // "BO_TX_BU_" and the like are other keywords.
            if (line.size() > 3 && !line.at(3).isSpace())
                return;
            // Cleared before the line is examined: if the message is refused, its signals are
            // dropped instead of landing in the message before it.
            inMessage = false;
            const QRegularExpressionMatch m = messageLine.match(line, 0, QRegularExpression::NormalMatch, kAnchored);
            if (!m.hasMatch())
                return;
            bool ok = false;
            // Read as unsigned, since an identifier with bit 31 set does not fit a signed int.
            const quint32 id = m.capturedView(1).toUInt(&ok);
            if (!ok) {
                skipLine(path, number, QStringLiteral("identifier %1 out of range").arg(m.capturedView(1)));
                return;
            }
            const int length = m.capturedView(3).toInt(&ok);
            if (!ok || length > kMaxMessageLength) {
                skipLine(path, number, QStringLiteral("message length %1 out of range").arg(m.capturedView(3)));
                return;
            }
            // The transmit type serves as the common form for both kinds of import;
            // importRxGroup() picks out the fields it needs.
            api::CanTxConfig message;
            // The cast keeps the 32 bits: 2147483939 is stored as -2147483357. Code that reads it
            // casts back to unsigned before testing bits.
            message.set_canid(static_cast<qint32>(id));
            message.set_name(m.capturedView(2).toUtf8().toStdString());
            message.set_length(length);
            // The message line gives no sending rate, so each message starts with this one.
            message.set_triggertype(api::Periodic50Hz);
            messages.append(std::move(message));
            inMessage = true;
        } else if (line.startsWith(u"SG_")) {
            const QRegularExpressionMatch m = signalLine.match(line, 0, QRegularExpression::NormalMatch, kAnchored);
            if (!m.hasMatch()) {
                if (multiplexedLine.match(line, 0, QRegularExpression::NormalMatch, kAnchored).hasMatch())
                    ++multiplexed;
                return;
            }
            if (!inMessage)
                return;
            api::CanTxConfig& message = messages.last();
            api::SignalConfig signal;
            // A value here means failure: it is the reason for the refusal. Only this signal is
            // lost, the message stays.
            if (const auto refused = readSignal(m, &signal)) {
                skipLine(path, number, *refused);
                return;
            }
            const QString name = m.captured(1);
            // A known channel is stored by its id alone, and an export takes name and units from
            // the catalogue again. For an unknown one the texts of the file are kept as the
            // fallback for signalText().
            if (const KorvanId::Raw channel = findChannelId(name, catalogue)) {
                signal.set_channelid(channel);
            } else {
                signal.set_dbcsignalname(name.toStdString());
                signal.set_dbcunits(m.capturedView(10).toUtf8().toStdString());
            }
            *message.add_signalconfigs() = std::move(signal);
        }
    });
    if (multiplexed > 0)
        qWarning() << "Skipped" << multiplexed << "multiplexed signals of DBC file:" << path;
    if (!read)
        return {};
    return messages;
}

std::shared_ptr<api::CanRxMessageGroup> DbcFile::importRxGroup(const QString& path, ChannelManagerCommon* catalogue,
                                                               const QString& groupName)
{
    auto group = newGroup<api::CanRxMessageGroup>(path, groupName);
    const QList<api::CanTxConfig> messages = parseMessages(path, catalogue);
    // Also reached by a readable file without a usable message line, so callers must expect a null
    // pointer. A message without signals is enough for a group.
    if (messages.isEmpty()) {
        qWarning() << "Failed to parse DBC file:" << path;
        return nullptr;
    }
    for (const api::CanTxConfig& parsed : messages) {
        api::CanRxConfig* message = group->add_configs();
        // Bit 31 stays in the identifier here, unlike in importTxGroup().
        message->set_canid(parsed.canid());
        message->set_name(parsed.name());
        message->set_hasmultiplexor(parsed.hasmultiplexor());
        message->set_groupname_obsolete(parsed.groupname_obsolete());
        *message->mutable_signalconfigs() = parsed.signalconfigs();
    }
    return group;
}

std::shared_ptr<api::CanTxMessageGroup> DbcFile::importTxGroup(const QString& path, ChannelManagerCommon* catalogue,
                                                               const QString& groupName)
{
    auto group = newGroup<api::CanTxMessageGroup>(path, groupName);
    const QList<api::CanTxConfig> messages = parseMessages(path, catalogue);
    if (messages.isEmpty()) {
        qWarning() << "Failed to parse DBC file:" << path;
        return nullptr;
    }
    for (const api::CanTxConfig& parsed : messages) {
        api::CanTxConfig* message = group->add_configs();
        *message = parsed;
        // Bit 31 marks an extended identifier; the device sends it by the flag.
        if (static_cast<quint32>(parsed.canid()) & kExtendedIdBit) {
            // 0x80000123 becomes 0x123 with the flag set.
            message->set_canid(static_cast<qint32>(static_cast<quint32>(parsed.canid()) & ~kExtendedIdBit));
            message->set_extendedid(true);
        }
        qInfo() << "Added TX config:" << QString::fromStdString(message->name()) << "Length:" << message->length();
    }
    return group;
}

api::UserEnums DbcFile::importEnums(const QString& path, quint32 firstId)
{
    // The greedy group runs to the last semicolon, so one inside a quoted text does not cut the
    // table short. The blank required after the keyword keeps VAL_TABLE_ lines out. The message
    // identifier is matched but not used: tables are told apart by signal name alone.
    static const QRegularExpression tableLine(QStringLiteral(R"(VAL_\s+(\d+)\s+(\w+)\s+(.+);)"));
    static const QRegularExpression valueText(QStringLiteral(R"re((-?\d+)\s+"([^"]*)")re"));

    // In file order; a replaced table leaves an empty slot.
    std::vector<std::optional<api::UserEnum>> tables;
    QHash<QString, size_t> slotOfName;
    const bool read = forEachLine(path, [&](int number, QStringView line) {
        if (!line.startsWith(u"VAL_"))
            return;
        const QRegularExpressionMatch m = tableLine.match(line, 0, QRegularExpression::NormalMatch, kAnchored);
        if (!m.hasMatch())
            return;
        const QString name = m.captured(2);
        api::UserEnum table;
        table.set_name(name.toStdString());
        // Picks out number and text pairs wherever they stand and passes over what lies between
        // them.
        QRegularExpressionMatchIterator values = valueText.globalMatch(m.capturedView(3));
        while (values.hasNext()) {
            const QRegularExpressionMatch v = values.next();
            bool ok = false;
            const int value = v.capturedView(1).toInt(&ok);
            if (!ok) {
                skipLine(path, number, QStringLiteral("value %1 out of range, left out").arg(v.capturedView(1)));
                continue;
            }
            api::EnumValue* entry = table.add_values();
            entry->set_value(value);
            entry->set_name(v.capturedView(2).toUtf8().toStdString());
        }
        // Leaves before the replacement below, so a table without usable values does not displace
        // an earlier one of the same name.
        if (table.values().empty())
            return;
        // The slot is emptied rather than erased, as erasing would shift the indexes in
        // slotOfName. Tables A, B, A leave an empty slot, B and the second A, which get firstId
        // and firstId + 1.
        if (const auto earlier = slotOfName.constFind(name); earlier != slotOfName.cend())
            tables[*earlier].reset();
        slotOfName.insert(name, tables.size());
        tables.emplace_back(std::move(table));
    });
    api::UserEnums result;
    if (!read)
        return result;
    // Wider than the stored identifier, so that counting past the 32-bit range cannot wrap to 0
    // and slip under the limit.
    quint64 id = firstId;
    for (std::optional<api::UserEnum>& table : tables) {
        if (!table)
            continue;
        if (id > kMaxEnumId) {
            qWarning() << "Enumeration identifiers run out at" << QString::fromStdString(table->name())
                       << "- it and the later value tables are left out of DBC file:" << path;
            break;
        }
        table->set_id(static_cast<quint32>(id));
        qInfo() << "Extracted enum:" << QString::fromStdString(table->name()) << "with" << table->values_size()
                << "values (ID:" << id << ")";
        *result.add_enums() = std::move(*table);
        ++id;
    }
    return result;
}

QString DbcFile::groupNameFromPath(const QString& path)
{
    // baseName() stops at the first dot: "engine.v2.dbc" gives "engine".
    return QFileInfo(path).baseName();
}

KorvanId::Raw DbcFile::findChannelId(const QString& signalName, ChannelManagerCommon* catalogue)
{
    // The cast gives null for a null catalogue as well as for one of another type. The result 0
    // then makes parseMessages() keep the signal's own name.
    auto* channels = qobject_cast<ChannelManager*>(catalogue);
    return channels ? channels->findChannelIdByVariableName(signalName) : 0;
}
