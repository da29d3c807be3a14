/*
 * Holds the list of device logs as a flat Qt list model and answers each role either from the
 * stored entry or by parsing the file name when asked. The setters find a row by log name or by
 * download id, change the entry in place and announce just the roles they touched. Rows are
 * searched from the top, so a duplicate name or id reaches only the first one. An unknown name or
 * id changes nothing.
 */
#include "presenter/logdownload/LogDownloadListModel.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

const QRegularExpression& logNamePattern()
{
    // Built once and reused by later calls. The first group is greedy, so hyphens inside the
    // prefix stay there: "pump-7-120s-20240305-143000.kvl" gives "pump-7", "120" and
    // "20240305-143000".
    static const QRegularExpression pattern(QStringLiteral("^(.+)-(\\d+)s-(\\d{8}-\\d{6})\\.kvl$"));
    return pattern;
}

// The start stamp of a log name, in local time; invalid when it is none.
// The stamp is UTC: read as local time first, one in the hour a clock
// change skips would be no time at all.
QDateTime startOf(const QRegularExpressionMatch& match)
{
    // For "20240305-143000" the left eight digits are the date, and position 9 skips the hyphen to
    // reach "143000".
    const QString stamp = match.captured(3);
    const QDate date = QLocale::c().toDate(stamp.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QLocale::c().toTime(stamp.mid(9), QStringLiteral("HHmmss"));
    // The pattern only counts digits, so a name can match and still hold no real date, such as
    // month 13 in "20241345".
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}

QString ordinalSuffix(int day)
{
    // 11, 12 and 13 end in 1, 2 and 3 but take "th"; without this test day 11 would become "11st",
    // while 21 rightly falls through to "st".
    if (day % 100 >= 11 && day % 100 <= 13)
        return QStringLiteral("th");
    switch (day % 10) {
    case 1: return QStringLiteral("st");
    case 2: return QStringLiteral("nd");
    case 3: return QStringLiteral("rd");
    default: return QStringLiteral("th");
    }
}

} // namespace

LogDownloadListModel::LogDownloadListModel(QObject* parent) : QAbstractListModel(parent)
{}

int LogDownloadListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_logs.size());
}

QVariant LogDownloadListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_logs.size())
        return {};
    const DeviceLogEntry& log = m_logs.at(index.row());
    // Roles held in the entry return here without running the pattern. The ones read from the name
    // break out to the match below, and an unknown role gives an invalid QVariant.
    switch (role) {
    case NameRole: return log.name;
    case SizeRole: return qlonglong(log.size);
    case SyncStatusRole: return log.syncStatus;
    case DownloadIdRole: return log.downloadId;
    case ProgressRole: return log.progress;
    case ReceivedRole: return qlonglong(log.received);
    case TotalRole: return qlonglong(log.total);
    case ExtraLogInfoAvailableRole:
    case LogPrefixRole:
    case LogTimeRole:
    case LogDateRole:
    case LogDurationRole: break;
    default: return {};
    }

    // Nothing parsed is stored, so each of these roles matches the name again. A name that does
    // not fit gives false, empty strings and a duration of 0.
    const QRegularExpressionMatch match = logNamePattern().match(log.name);
    switch (role) {
    case ExtraLogInfoAvailableRole: return match.hasMatch();
    case LogPrefixRole: return match.hasMatch() ? match.captured(1) : QString();
    case LogDurationRole: {
        bool ok = false;
        // The pattern allows any number of digits; a count too large for int, such as 99999999999,
        // makes toInt fail and gives 0.
        const int seconds = match.hasMatch() ? match.captured(2).toInt(&ok) : 0;
        return ok ? seconds : 0;
    }
    case LogTimeRole: {
        const QDateTime start = match.hasMatch() ? startOf(match) : QDateTime();
        // The C locale keeps the text the same on every system: 14:30 becomes "2:30PM".
        return start.isValid() ? QLocale::c().toString(start, QStringLiteral("h:mmAP")) : QString();
    }
    case LogDateRole: {
        const QDateTime start = match.hasMatch() ? startOf(match) : QDateTime();
        if (!start.isValid())
            return QString();
        // The suffix is quoted so that its letters are not read as format codes, like the d in
        // "rd". 5 March 2024 becomes "Tue 5th March 2024".
        const QString format = QStringLiteral("ddd d'%1' MMMM yyyy").arg(ordinalSuffix(start.date().day()));
        return QLocale::c().toString(start, format);
    }
    default: return {};
    }
}

QHash<int, QByteArray> LogDownloadListModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {SizeRole, "size"},
        {SyncStatusRole, "syncStatus"},
        {ExtraLogInfoAvailableRole, "extraLogInfoAvailable"},
        {LogPrefixRole, "logPrefix"},
        {LogTimeRole, "logTime"},
        {LogDateRole, "logDate"},
        {LogDurationRole, "logDuration"},
        {DownloadIdRole, "downloadId"},
        {ProgressRole, "progress"},
        {ReceivedRole, "received"},
        {TotalRole, "total"},
    };
}

void LogDownloadListModel::setLogs(QList<DeviceLogEntry> logs)
{
    // A reset makes views drop their indexes and read all rows again. Nothing is carried over from
    // the old rows: status, download id and progress are whatever the new entries hold.
    beginResetModel();
    m_logs = std::move(logs);
    endResetModel();
}

int LogDownloadListModel::rowOfName(const QString& name) const
{
    for (qsizetype row = 0; row < m_logs.size(); ++row) {
        if (m_logs.at(row).name == name)
            return int(row);
    }
    return -1;
}

int LogDownloadListModel::rowOfDownload(const QString& downloadId) const
{
    // Rows without a download have an empty id, so searching for an empty one would hit the first
    // idle row.
    if (downloadId.isEmpty())
        return -1;
    for (qsizetype row = 0; row < m_logs.size(); ++row) {
        if (m_logs.at(row).downloadId == downloadId)
            return int(row);
    }
    return -1;
}

QString LogDownloadListModel::remoteHashFor(const QString& name) const
{
    const int row = rowOfName(name);
    return row < 0 ? QString() : m_logs.at(row).deviceHash;
}

qint64 LogDownloadListModel::sizeFor(const QString& name) const
{
    const int row = rowOfName(name);
    // An unknown name gives 0, which a caller cannot tell from an empty log.
    return row < 0 ? 0 : m_logs.at(row).size;
}

void LogDownloadListModel::setSyncStatus(const QString& name, const QString& status)
{
    const int row = rowOfName(name);
    if (row < 0)
        return;
    m_logs[row].syncStatus = status;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {SyncStatusRole});
}

void LogDownloadListModel::setDownloadId(const QString& name, const QString& downloadId)
{
    const int row = rowOfName(name);
    if (row < 0)
        return;
    DeviceLogEntry& log = m_logs[row];
    // The counters restart with the new id, so the row does not show figures of an earlier
    // download. Updates still arriving under the old id no longer find this row.
    log.downloadId = downloadId;
    log.received = 0;
    log.total = 0;
    log.progress = 0.0;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {DownloadIdRole, ProgressRole, ReceivedRole, TotalRole});
}

void LogDownloadListModel::updateProgress(const QString& downloadId, qint64 received, qint64 total)
{
    const int row = rowOfDownload(downloadId);
    if (row < 0)
        return;
    DeviceLogEntry& log = m_logs[row];
    log.received = received;
    log.total = total;
    // A total below 1 gives 0.0 instead of a division by zero or a negative share; 512 of 2048
    // gives 0.25.
    log.progress = total >= 1 ? double(received) / double(total) : 0.0;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {ProgressRole, ReceivedRole, TotalRole});
}

void LogDownloadListModel::clearDownload(const QString& downloadId)
{
    const int row = rowOfDownload(downloadId);
    if (row < 0)
        return;
    // Only the id goes; the last progress figures stay on the row until setDownloadId resets them.
    m_logs[row].downloadId.clear();
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {DownloadIdRole});
}
