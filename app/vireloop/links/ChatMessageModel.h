#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>

// One received chat message.
struct ChatMessage
{
    QString senderName;
    QString text;
    bool isOwn = false;
    // When the message arrived; the chat shows it rather than when it drew the row.
    QDateTime arrivalTime;
};

// \brief The chat history in arrival order, the newest MaxMessages of it:
// rows are appended at the end, and the oldest rows leave from the start.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum MessageRole {
        DisplayRole = Qt::DisplayRole,
        SenderNameRole = Qt::UserRole + 1,
        TextRole,
        IsOwnRole,
        ArrivalTimeRole,
    };
    Q_ENUM(MessageRole)

    static constexpr int MaxMessages = 10000;

    explicit ChatMessageModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void addMessage(const ChatMessage& message);

private:
    QList<ChatMessage> m_messages;
};
