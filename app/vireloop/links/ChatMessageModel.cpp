/*
 * Serves a flat, bounded list of chat messages to item views: addMessage drops the oldest rows
 * before it appends, and data and roleNames expose each field under its own role.
 */
#include "ChatMessageModel.h"

ChatMessageModel::ChatMessageModel(QObject* parent) : QAbstractListModel(parent)
{}

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_messages.size())
        return {};
    const ChatMessage& message = m_messages.at(index.row());
    switch (role) {
    // The explicit QString matters when the + operator is set to yield a QStringBuilder
    // expression, which is not what QVariant should hold.
    case DisplayRole: return QString(message.senderName + QStringLiteral(": ") + message.text);
    case SenderNameRole: return message.senderName;
    case TextRole: return message.text;
    case IsOwnRole: return message.isOwn;
    case ArrivalTimeRole: return message.arrivalTime;
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {
        {DisplayRole, QByteArrayLiteral("display")},         {SenderNameRole, QByteArrayLiteral("senderName")},
        {TextRole, QByteArrayLiteral("messageText")},        {IsOwnRole, QByteArrayLiteral("isOwn")},
        {ArrivalTimeRole, QByteArrayLiteral("arrivalTime")},
    };
}

void ChatMessageModel::addMessage(const ChatMessage& message)
{
    if (m_messages.size() >= MaxMessages) {
        // With 10000 rows stored, excess is 10000 - 10000 + 1 = 1: row 0 goes and the new message
        // becomes row 9999, so the limit holds after the append.
        const int excess = int(m_messages.size()) - MaxMessages + 1;
        beginRemoveRows(QModelIndex(), 0, excess - 1);
        m_messages.remove(0, excess);
        endRemoveRows();
    }
    const int row = int(m_messages.size());
    beginInsertRows(QModelIndex(), row, row);
    m_messages.append(message);
    endInsertRows();
}
