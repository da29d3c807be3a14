/*
 * Keeps secrets in the platform's protected store through QtKeychain, with a memory store as
 * fallback. A keychain operation runs as a job inside a nested event loop, so callers get a plain
 * synchronous result. An error other than a missing entry marks the store unavailable; from then
 * on reads and writes use the session store of the same object and start no further job.
 */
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
        Pending<QKeychain::ReadPasswordJob> pending(m_service);
        QKeychain::ReadPasswordJob& job = *pending.job;
        job.setKey(key);
        const QKeychain::Error error = pending.run();
        if (error == QKeychain::NoError)
            return job.textData();
        // A missing entry is a normal answer, not a failure, so the keychain stays in use.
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
        Pending<QKeychain::WritePasswordJob> pending(m_service);
        QKeychain::WritePasswordJob& job = *pending.job;
        job.setKey(key);
        job.setTextData(secret);
        if (pending.run() == QKeychain::NoError)
            return true;
        markUnavailable(job.errorString());
        // The secret is kept in memory although the result is false, so a later read in this
        // session still finds it.
        m_session.write(key, secret);
        return false;
    }

    bool remove(const QString& key) override
    {
        m_session.remove(key);
        if (m_unavailable)
            return true;
        Pending<QKeychain::DeletePasswordJob> pending(m_service);
        QKeychain::DeletePasswordJob& job = *pending.job;
        job.setKey(key);
        const QKeychain::Error error = pending.run();
        // An entry that was not there counts as removed.
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
            return true;
        markUnavailable(job.errorString());
        return false;
    }

private:
    // A job waited for at most kJobTimeoutMs. The keyring may answer much later
    // (a prompt nobody answers), and it then calls the job: one still running
    // when the wait ends is left to delete itself once it finishes.
    template <typename Job>
    struct Pending
    {
        explicit Pending(const QString& service) : job(new Job(service)) {}
        ~Pending()
        {
            if (finished)
                delete job;
            else
                job->setAutoDelete(true);
        }
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;

        QKeychain::Error run()
        {
            // Auto-delete is off while waiting, because callers read the error and the text from
            // the job after it has finished; the destructor settles ownership.
            job->setAutoDelete(false);
            job->setInsecureFallback(false);
            QEventLoop loop;
            // The loop is the context object, so a job that answers after the timeout cannot touch
            // the captured references: the connection ends with the loop.
            QObject::connect(job, &QKeychain::Job::finished, &loop, [this, &loop] {
                finished = true;
                loop.quit();
            });
            QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
            job->start();
            // If the job finished within start(), its quit came before the loop ran, and entering
            // the loop now would wait out the whole timeout. User input is held back until the
            // loop ends.
            if (!finished)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            // A timeout is reported as OtherError, which callers treat like an unreachable store.
            return finished ? job->error() : QKeychain::OtherError;
        }

        Job* job;
        bool finished = false;
    };

    void markUnavailable(const QString& reason)
    {
        if (m_unavailable)
            return;
        m_unavailable = true;
        qInfo() << "Protected credential store unavailable, passwords are kept for this session only:" << reason;
    }

    QString m_service;
    // Never reset: later calls skip the keychain instead of waiting for it again.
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
    // The service name is fixed at the first call, so the organization and application names have
    // to be set before it.
    static const std::unique_ptr<CredentialStore> store = createSystemCredentialStore(
        QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName());
    return *store;
}

} // namespace platform
