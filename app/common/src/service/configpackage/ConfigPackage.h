#pragma once

#include <QByteArray>
#include <QString>

// Configuration packages as byte arrays and files (see ConfigPackageCodec.h).
// Files are written beside the target and renamed into place, so a failure
// never truncates an existing file.
class ConfigPackage
{
public:
    struct FileResult
    {
        bool ok = false;
        QByteArray data;
    };
    struct HeaderFileResult
    {
        QByteArray payload;
        QString header;
        bool ok = false;
    };

    static constexpr int kHeaderBlockSize = 1024;

    [[nodiscard]] static QByteArray packageString(const QByteArray& payload);
    // Empty on failure; an empty payload also comes back empty.
    [[nodiscard]] static QByteArray unpackString(const QByteArray& package);
    // The same, telling an empty payload from a failure.
    [[nodiscard]] static bool unpackString(const QByteArray& package, QByteArray* payload);

    [[nodiscard]] static bool packageFile(const QString& fileName, const QByteArray& payload);
    [[nodiscard]] static FileResult unpackFile(const QString& fileName);

    [[nodiscard]] static bool packageFileWithHeader(const QString& fileName, const QString& header,
                                                    const QByteArray& payload);
    [[nodiscard]] static HeaderFileResult unpackFileWithHeader(const QString& fileName);

private:
    // The unpack steps shared by the string and file forms: false with a log
    // line naming `what` ("string", "file") on failure.
    [[nodiscard]] static bool unpack(const QByteArray& package, QByteArray* payload, const char* what);
};
