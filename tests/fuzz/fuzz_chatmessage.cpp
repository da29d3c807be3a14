// libFuzzer target: any text as a chat message from the text service. Every
// message becomes at most one row, whose sender and text are plain strings.
#include "FuzzSupport.h"

#include "links/TextClient.h"

#include <QMetaObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    static TextClient client;
    ChatMessageModel& history = *client.messageHistory();
    const int before = history.rowCount();
    QMetaObject::invokeMethod(&client, "onTextMessageReceived",
                              Q_ARG(QString, QString::fromUtf8(fuzz::bytes(data, size))));
    const int after = history.rowCount();
    fuzz::require(after == before || after == before + 1 || (after <= before && after > 0));
    if (after > 0) {
        const QModelIndex last = history.index(after - 1);
        for (const int role : history.roleNames().keys())
            (void)history.data(last, role);
    }
    return 0;
}
