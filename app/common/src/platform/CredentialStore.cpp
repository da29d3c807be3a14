#include "CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

namespace platform {

std::optional<QString> MemoryCredentialStore::read(const QString& key)
{
    const auto it = m_records.constFind(key);
    if (it == m_records.constEnd())
        return std::nullopt;
    return *it;
}

bool MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    m_records.insert(key, secret);
    return true;
}

bool MemoryCredentialStore::remove(const QString& key)
{
    m_records.remove(key);
    return true;
}

namespace {

// A job that does not finish in this time counts as an unreachable store
// (for example a keyring that waits for an unlock prompt nobody answers).
constexpr int kJobTimeoutMs = 5000;

class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

    std::optional<QString> read(const QString& key) override
    {
        if (m_unavailable)
            return m_session.read(key);
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        const QKeychain::Error error = run(job);
        if (error == QKeychain::NoError)
            return job.textData();
        if (error == QKeychain::EntryNotFound)
            return std::nullopt;
        markUnavailable(job.errorString());
        return m_session.read(key);
    }

    bool write(const QString& key, const QString& secret) override
    {
        if (m_unavailable) {
            m_session.write(key, secret);
            return false;
        }
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(secret);
        if (run(job) == QKeychain::NoError)
            return true;
        markUnavailable(job.errorString());
        m_session.write(key, secret);
        return false;
    }

    bool remove(const QString& key) override
    {
        m_session.remove(key);
        if (m_unavailable)
            return true;
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        const QKeychain::Error error = run(job);
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
            return true;
        markUnavailable(job.errorString());
        return false;
    }

private:
    static QKeychain::Error run(QKeychain::Job& job)
    {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
        job.start();
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return finished ? job.error() : QKeychain::OtherError;
    }

    void markUnavailable(const QString& reason)
    {
        if (m_unavailable)
            return;
        m_unavailable = true;
        qInfo() << "Protected credential store unavailable, passwords are kept for this session only:"
                << reason;
    }

    QString m_service;
    bool m_unavailable = false;
    MemoryCredentialStore m_session;
};

} // namespace

std::unique_ptr<CredentialStore> createSystemCredentialStore(const QString& service)
{
    return std::make_unique<KeychainCredentialStore>(service);
}

CredentialStore& systemCredentialStore()
{
    static const std::unique_ptr<CredentialStore> store =
        createSystemCredentialStore(QCoreApplication::organizationName() + QLatin1Char('/')
                                    + QCoreApplication::applicationName());
    return *store;
}

} // namespace platform
