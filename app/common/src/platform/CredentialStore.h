#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// \brief A store for secrets (passwords) kept apart from the plain settings.
//
// Keys are opaque names chosen by the caller. Implementations never write a
// secret to a plain-text file.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The secret filed under key, or nullopt when there is none.
    [[nodiscard]] virtual std::optional<QString> read(const QString& key) = 0;
    // Files the secret under key; true when it was stored durably in the
    // protected store (false: kept for this session only).
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Removes the record; true when no record remains.
    virtual bool remove(const QString& key) = 0;
};

// Keeps secrets in memory only; for tests and as the session fallback.
class MemoryCredentialStore : public CredentialStore
{
public:
    [[nodiscard]] std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

    [[nodiscard]] const QHash<QString, QString>& records() const { return m_records; }

private:
    QHash<QString, QString> m_records;
};

// The platform's protected store (Secret Service on Linux, Credential Manager
// on Windows) under the given service name. When no store is reachable the
// secrets stay in memory for the session and this is logged once; there is no
// plain-text fallback.
std::unique_ptr<CredentialStore> createSystemCredentialStore(const QString& service);

// The process-wide store the application uses, created on first use with the
// application's identity as service name.
CredentialStore& systemCredentialStore();

} // namespace platform
