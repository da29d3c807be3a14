/*
 * Stages new database bytes in a file beside the target, tests them over short-lived SQLite
 * connections and renames them over the target. The calls go in order: setPairedWith() where there
 * is a peer, prepare(), then commit() once prepare() has returned true. The checks run from the
 * file alone to the pair, stop at the first failure and leave its reason in m_error. m_pending
 * ties the steps together: while it is set, the candidate belongs to this object and goes away
 * with it.
 */
#include "service/channels/SqliteFileReplacement.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

SqliteFileReplacement::SqliteFileReplacement(QString targetPath, QStringList requiredTables, QStringList probes)
    : m_target(std::move(targetPath))
    , m_candidate(m_target + QStringLiteral(".new"))
    , m_requiredTables(std::move(requiredTables))
    , m_probes(std::move(probes))
{}

SqliteFileReplacement::~SqliteFileReplacement()
{
    if (m_pending)
        QFile::remove(m_candidate);
}

bool SqliteFileReplacement::prepare(const QByteArray& data)
{
    // Set before the file is opened, so that the destructor also removes a candidate that was only
    // partly written.
    m_pending = true;
    QFile file(m_candidate);
    // A short write, as on a full disk, counts as a failure just like an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        m_error = file.errorString();
        return false;
    }
    file.close();
    return check();
}

bool SqliteFileReplacement::check()
{
    // Qt's connection names are global to the process; the object's address keeps two living
    // instances apart.
    const QString connection = QStringLiteral("vireloop-check-%1").arg(quintptr(this));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(m_candidate);
        if (!db.open())
            m_error = db.lastError().text();
        else
            ok = checkIntegrity(db) && checkTables(db) && checkProbes(db);
        db.close();
    }
    // The block above has ended the life of db, and the queries ended with their functions: Qt
    // wants no user of a connection left when it is removed.
    QSqlDatabase::removeDatabase(connection);
    return ok && checkPair();
}

bool SqliteFileReplacement::checkIntegrity(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        m_error = query.lastError().text();
        return false;
    }
    // SQLite answers with the single row "ok" or with rows describing the damage, of which the
    // first is reported. No row at all counts as damage too.
    const QString result = query.next() ? query.value(0).toString() : QString();
    if (result != QLatin1String("ok")) {
        m_error = QStringLiteral("damaged database: ") + result;
        return false;
    }
    return true;
}

bool SqliteFileReplacement::checkTables(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')"))) {
        m_error = query.lastError().text();
        return false;
    }
    // Starts from the full list and strikes out what the file has, so extra tables do no harm and
    // the error names each missing one.
    QStringList missing = m_requiredTables;
    while (query.next())
        missing.removeAll(query.value(0).toString());
    if (!missing.isEmpty()) {
        m_error = QStringLiteral("missing tables: ") + missing.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

bool SqliteFileReplacement::checkProbes(const QSqlDatabase& db)
{
    // A probe passes if it executes; its rows are not looked at.
    for (const QString& probe : std::as_const(m_probes)) {
        QSqlQuery query(db);
        if (!query.exec(probe)) {
            m_error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool SqliteFileReplacement::checkPair()
{
    if (m_peer.isEmpty() || !QFile::exists(m_peer))
        return true;
    // The candidate takes the same side of the ATTACH here as its role says.
    const QString main = m_role == Role::Main ? m_candidate : m_peer;
    const QString attached = m_role == Role::Main ? m_peer : m_candidate;
    const QString connection = QStringLiteral("vireloop-pair-%1").arg(quintptr(this));
    bool ok = false;
    {
        // Read-only: the attached file is opened read-only too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(main);
        if (!db.open()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery attach(db);
            attach.prepare(QStringLiteral("ATTACH DATABASE ? AS pair"));
            attach.addBindValue(attached);
            QSqlQuery schema(db);
            ok = attach.exec() && schema.exec(QStringLiteral("SELECT count(*) FROM pair.sqlite_master"));
            // The schema query runs only after a successful ATTACH, so an ATTACH error is the one
            // to report if there is one.
            if (!ok)
                m_error = (attach.lastError().isValid() ? attach.lastError() : schema.lastError()).text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool SqliteFileReplacement::commit()
{
    // Unlike QFile::rename(), this replaces an existing target.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_candidate.toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), ec);
    if (ec) {
        m_error = QString::fromStdString(ec.message());
        return false;
    }
    m_pending = false;
    return true;
}
