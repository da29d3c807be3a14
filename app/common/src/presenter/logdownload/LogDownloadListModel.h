#pragma once

#include "service/logdownload/DeviceLogEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// \brief The device's log files for QML, one row per file: the parts of the
// file name decoded for display, the sync status and the running download.
class LogDownloadListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SizeRole,
        SyncStatusRole,
        ExtraLogInfoAvailableRole,
        LogPrefixRole,
        LogTimeRole,
        LogDateRole,
        LogDurationRole,
        DownloadIdRole,
        ProgressRole,
        ReceivedRole,
        TotalRole,
    };

    explicit LogDownloadListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Operations of the presenter; each acts on the first row that matches.
    void setLogs(QList<DeviceLogEntry> logs);
    [[nodiscard]] QString remoteHashFor(const QString& name) const;
    [[nodiscard]] qint64 sizeFor(const QString& name) const;
    void setSyncStatus(const QString& name, const QString& status);
    void setDownloadId(const QString& name, const QString& downloadId);
    void updateProgress(const QString& downloadId, qint64 received, qint64 total);
    void clearDownload(const QString& downloadId);

    [[nodiscard]] const QList<DeviceLogEntry>& logs() const { return m_logs; }

private:
    [[nodiscard]] int rowOfName(const QString& name) const;
    [[nodiscard]] int rowOfDownload(const QString& downloadId) const;

    QList<DeviceLogEntry> m_logs;
};
