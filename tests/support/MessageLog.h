#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

namespace vireloop::test {

// Records every message of the process (from any thread) while it lives, as
// "category: text", and lets nothing through to the test's own output.
class MessageLog
{
public:
    MessageLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&MessageLog::record);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The texts of one category, in the order they came.
    [[nodiscard]] QStringList texts(const QString& category = QStringLiteral("default")) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList texts;
        const QString prefix = category + QStringLiteral(": ");
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix))
                texts.append(line.mid(prefix.size()));
        }
        return texts;
    }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        MessageLog* log = s_log;
        if (!log)
            return;
        QMutexLocker lock(&log->m_mutex);
        log->m_lines.append(QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(": ")
                            + text);
    }

    inline static std::atomic<MessageLog*> s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace vireloop::test
