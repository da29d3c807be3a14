#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// \brief Replaces an SQLite file by new bytes without ever losing the old one.
//
// prepare() writes the bytes to a file beside the target and checks that it
// opens as SQLite with every required table or view; commit() swaps it in
// with one rename. A candidate that is not committed is removed.
class SqliteFileReplacement
{
public:
    SqliteFileReplacement(QString targetPath, QStringList requiredTables);
    ~SqliteFileReplacement();
    SqliteFileReplacement(const SqliteFileReplacement&) = delete;
    SqliteFileReplacement& operator=(const SqliteFileReplacement&) = delete;

    bool prepare(const QByteArray& data);
    bool commit();
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    bool check();

    QString m_target;
    QString m_candidate;
    QStringList m_requiredTables;
    QString m_error;
    bool m_pending = false;
};
