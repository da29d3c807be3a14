/*
 * Keeps the saved logins in memory and mirrors them to two places: the names to QSettings as a
 * JSON array, the passwords to the credential store by row number. The constructor loads both.
 * Each change edits the list, notifies the views and calls save, which compares the passwords with
 * those last filed and touches only records that differ. m_entries and m_plainLegacy must keep the
 * same length, while m_filed catches up inside save.
 */
#include "SavedCredentialsModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "platform/CredentialStore.h"

namespace {
// Serves both as the settings key of the JSON and as the prefix of the password records: row 2 is
// filed under "credentials/saved/2".
const QString kSavedKey = QStringLiteral("credentials/saved");
}

SavedCredentialsModel::SavedCredentialsModel(platform::CredentialStore* credentials)
    : m_credentials(credentials ? *credentials : platform::systemCredentialStore())
{
    load();
}

QString SavedCredentialsModel::recordKey(int row)
{
    return kSavedKey + QLatin1Char('/') + QString::number(row);
}

int SavedCredentialsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: an entry has no children, so a valid parent reports no rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SavedCredentialsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const SavedCredential& entry = m_entries.at(index.row());
    switch (role) {
    case NameRole: return entry.name;
    case PasswordRole: return entry.password;
    default: return {};
    }
}

QHash<int, QByteArray> SavedCredentialsModel::roleNames() const
{
    return {{NameRole, "name"}, {PasswordRole, "password"}};
}

void SavedCredentialsModel::add(QString name, QString password)
{
    // An existing name, compared exactly, keeps its row and only gets the new password, so add
    // never creates a second entry of the same name.
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].name == name) {
            m_entries[row].password = password;
            const QModelIndex idx = index(row);
            emit dataChanged(idx, idx, {PasswordRole});
            save();
            return;
        }
    }
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append({name, password});
    // Must grow along with m_entries before save runs, since save indexes it for every row.
    m_plainLegacy.append(false);
    endInsertRows();
    save();
}

void SavedCredentialsModel::update(int row, QString name, QString password)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row] = {name, password};
    m_plainLegacy[row] = false;
    const QModelIndex idx = index(row);
    // An empty role list tells the views that every role of the row may have changed.
    emit dataChanged(idx, idx, {});
    save();
}

void SavedCredentialsModel::remove(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    // m_filed is deliberately not shifted: it describes the records, which still stand in the old
    // order. With passwords a, b, c and row 0 removed, save writes b to record 0 and c to record
    // 1, then deletes record 2.
    m_plainLegacy.removeAt(row);
    endRemoveRows();
    save();
}

QString SavedCredentialsModel::nameAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).name : QString();
}

QString SavedCredentialsModel::passwordAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).password : QString();
}

void SavedCredentialsModel::load()
{
    const QByteArray stored = QSettings().value(kSavedKey).toByteArray();
    if (stored.isEmpty())
        return;
    // Text that is not valid JSON gives an empty array, and the list starts empty.
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    m_entries.reserve(array.size());
    bool plainPasswords = false;
    for (qsizetype row = 0; row < array.size(); ++row) {
        const QJsonObject object = array.at(row).toObject();
        SavedCredential entry{object.value(QLatin1String("name")).toString(), {}};
        const std::optional<QString> filed = m_credentials.read(recordKey(int(row)));
        if (object.contains(QLatin1String("password"))) {
            // Written in the clear by an earlier version.
            entry.password = object.value(QLatin1String("password")).toString();
            plainPasswords = true;
        } else {
            entry.password = filed.value_or(QString());
        }
        m_filed.append(filed.value_or(QString()));
        m_plainLegacy.append(object.contains(QLatin1String("password")));
        m_entries.append(entry);
    }
    // Waits until all rows are loaded, because save rewrites the whole array and would otherwise
    // store a shorter one.
    if (plainPasswords)
        save();
}

void SavedCredentialsModel::save()
{
    for (int row = 0; row < m_entries.size(); ++row) {
        const QString& password = m_entries.at(row).password;
        // A flagged row is written even if the password matches, as its plain copy may only go
        // once the store has confirmed the record.
        if (row < m_filed.size() && m_filed.at(row) == password && !m_plainLegacy.at(row))
            continue;
        const bool durable =
            password.isEmpty() ? m_credentials.remove(recordKey(row)) : m_credentials.write(recordKey(row), password);
        if (durable)
            m_plainLegacy[row] = false;
        if (row < m_filed.size())
            m_filed[row] = password;
        else
            m_filed.append(password);
    }
    // Drops the records past the last row from the end, so the index in the key always belongs to
    // the element removed.
    while (m_filed.size() > m_entries.size()) {
        m_credentials.remove(recordKey(int(m_filed.size()) - 1));
        m_filed.removeLast();
    }

    // Built after the loop above has settled the flags: a row still flagged keeps its password
    // field, the others are written with the name alone.
    QJsonArray array;
    for (int row = 0; row < m_entries.size(); ++row) {
        QJsonObject object{{QStringLiteral("name"), m_entries.at(row).name}};
        if (m_plainLegacy.at(row))
            object.insert(QStringLiteral("password"), m_entries.at(row).password);
        array.append(object);
    }
    QSettings().setValue(kSavedKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}
