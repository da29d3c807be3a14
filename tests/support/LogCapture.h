#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace vireloop::test {

// Collects every message of the process, from any thread, while it lives,
// and passes each on to the handler before it (QtTest's, so ignoreMessage
// and failOnWarning keep working). One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QStringList messages() const
    {
        const QMutexLocker lock(&s_mutex);
        return s_messages;
    }

    // How many messages contain text.
    [[nodiscard]] int count(const QString& text) const
    {
        const QMutexLocker lock(&s_mutex);
        return int(std::count_if(s_messages.cbegin(), s_messages.cend(),
                                 [&](const QString& message) { return message.contains(text); }));
    }

    void clear()
    {
        const QMutexLocker lock(&s_mutex);
        s_messages.clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            const QMutexLocker lock(&s_mutex);
            s_messages.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

} // namespace vireloop::test
