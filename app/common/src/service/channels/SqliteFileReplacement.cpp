#include "service/channels/SqliteFileReplacement.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

SqliteFileReplacement::SqliteFileReplacement(QString targetPath, QStringList requiredTables)
    : m_target(std::move(targetPath))
    , m_candidate(m_target + QStringLiteral(".new"))
    , m_requiredTables(std::move(requiredTables))
{
}

SqliteFileReplacement::~SqliteFileReplacement()
{
    if (m_pending)
        QFile::remove(m_candidate);
}

bool SqliteFileReplacement::prepare(const QByteArray& data)
{
    m_pending = true;
    QFile file(m_candidate);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()
        || !file.flush()) {
        m_error = file.errorString();
        return false;
    }
    file.close();
    return check();
}

bool SqliteFileReplacement::check()
{
    const QString connection = QStringLiteral("vireloop-check-%1").arg(quintptr(this));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(m_candidate);
        QSqlQuery query(db);
        if (!db.open()) {
            m_error = db.lastError().text();
        } else if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')"))) {
            m_error = query.lastError().text();
        } else {
            QStringList missing = m_requiredTables;
            while (query.next())
                missing.removeAll(query.value(0).toString());
            ok = missing.isEmpty();
            if (!ok)
                m_error = QStringLiteral("missing tables: ") + missing.join(QStringLiteral(", "));
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool SqliteFileReplacement::commit()
{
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
