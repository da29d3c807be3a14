#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace platform {
class CredentialStore;
}

struct SavedCredential
{
    QString name;
    QString password;
};

// \brief The user's saved logins (vehicle name and password), in insertion
// order.
//
// The names are kept as compact JSON under "credentials/saved"; each
// password lives in the protected credential store, one record per row.
class SavedCredentialsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { NameRole = 257, PasswordRole = 258 };
    Q_ENUM(Roles)

    // The store defaults to the platform's protected credential store.
    explicit SavedCredentialsModel(platform::CredentialStore* credentials = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void add(QString name, QString password);
    Q_INVOKABLE void update(int index, QString name, QString password);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE QString nameAt(int index) const;
    Q_INVOKABLE QString passwordAt(int index) const;

    // Key of the credential-store record holding the password of a row.
    [[nodiscard]] static QString recordKey(int row);

private:
    void load();
    void save();

    platform::CredentialStore& m_credentials;
    QList<SavedCredential> m_entries;
    // Per entry: its password came from a plain record of an earlier version
    // and has not yet reached the protected store durably; the plain record is
    // kept until it has, so nothing is lost.
    QList<bool> m_plainLegacy;
    // Passwords as last filed, by record key index, so a save rewrites only
    // what changed.
    QList<QString> m_filed;
};
