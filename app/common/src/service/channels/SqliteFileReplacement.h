#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// \brief Replaces an SQLite file by new bytes without ever losing the old one.
//
// prepare() writes the bytes to a file beside the target and checks that it
// opens as SQLite, passes SQLite's quick check (a cut-off or damaged file
// fails it), has every required table or view and runs every probe
// statement, and, where it is paired with another database by ATTACH, attaches
// to it or takes it as SQLite would (SQLite refuses a pair of two text
// encodings); commit() swaps it in with one rename. A candidate that is not
// committed is removed.
class SqliteFileReplacement
{
public:
    SqliteFileReplacement(QString targetPath, QStringList requiredTables, QStringList probes = {});
    ~SqliteFileReplacement();
    SqliteFileReplacement(const SqliteFileReplacement&) = delete;
    SqliteFileReplacement& operator=(const SqliteFileReplacement&) = delete;

    // Whether the file is the main database of its pair or the attached one.
    enum class Role { Main, Attached };
    // The other database of the pair; checked only if it exists.
    void setPairedWith(QString peerPath, Role role)
    {
        m_peer = std::move(peerPath);
        m_role = role;
    }
    bool prepare(const QByteArray& data);
    bool commit();
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    bool check();
    bool checkIntegrity(const QSqlDatabase& db);
    bool checkTables(const QSqlDatabase& db);
    bool checkProbes(const QSqlDatabase& db);
    bool checkPair();

    QString m_target;
    QString m_candidate;
    QStringList m_requiredTables;
    QStringList m_probes;
    QString m_peer;
    Role m_role = Role::Main;
    QString m_error;
    bool m_pending = false;
};
