// libFuzzer target, linked with vireloop_common: any bytes as the device's
// "logs.json". A listing that parses fills the list model, and every role of
// every row answers (the names are the device's and decoded for display);
// one that does not parse gives an error text and no rows.
#include "FuzzSupport.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "presenter/logdownload/LogDownloadListModel.h"
#include "service/logdownload/LogListing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    const QByteArray body = fuzz::bytes(data, size);

    QString error;
    std::optional<LogListing> listing = LogListing::parse(body, error);
    if (!listing) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    LogDownloadListModel model;
    const qsizetype rows = listing->logs.size();
    model.setLogs(std::move(listing->logs));
    if (model.rowCount() != rows)
        std::abort();
    const QList<int> roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (const int role : roles)
            (void)model.data(model.index(row), role);
        const QString name = model.data(model.index(row), LogDownloadListModel::NameRole).toString();
        model.setSyncStatus(name, QStringLiteral("Synced"));
        model.setDownloadId(name, QStringLiteral("id"));
        model.updateProgress(QStringLiteral("id"), 1, 0);
        model.clearDownload(QStringLiteral("id"));
    }
    return 0;
}
