#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace vireloop::test {

// Writes bytes to path as the whole file; a failure fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The bytes of the file at path, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace vireloop::test
