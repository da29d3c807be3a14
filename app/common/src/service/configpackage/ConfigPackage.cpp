/*
 * Turns payloads into packages and back, in memory or in files, with configcodec doing the
 * encoding. package() and unpack() hold the codec steps, and the public methods add file access or
 * a fixed header block around them. Keys are fetched anew for each operation. The header form puts
 * the block in front of the payload before packaging, so header and payload travel in one package
 * and are unpacked together.
 */
#include "ConfigPackage.h"

#include "ConfigPackageCodec.h"
#include "ConfigPackageKeys.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

namespace {

// A view, not a copy: the pointer holds only while the array lives and is not changed.
const std::uint8_t* bytes(const QByteArray& a)
{
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

// Allocates the codec's upper bound, then cuts the array to the length really written. An empty
// result means failure, which is what both callers test for.
QByteArray package(const QByteArray& payload)
{
    const std::int32_t bound = configcodec::packagedBufferBound(static_cast<std::uint32_t>(payload.size()));
    QByteArray out(bound, Qt::Uninitialized);
    const std::int32_t length = configcodec::packageBuffer(
        ConfigPackageKeys::current(), bytes(payload), static_cast<std::uint32_t>(payload.size()),
        reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::uint32_t>(bound));
    if (length <= 0)
        return {};
    out.truncate(length);
    return out;
}

} // namespace

bool ConfigPackage::unpack(const QByteArray& package, QByteArray* payload, const char* what)
{
    // Cleared first, so the caller never sees old data after a failure.
    payload->clear();
    const configcodec::Keys keys = ConfigPackageKeys::current();
    const auto length = static_cast<std::uint32_t>(package.size());
    // Verification comes before the size is read from the package and before anything is allocated
    // or decrypted from it.
    if (!configcodec::verifyPackage(keys, bytes(package), length)) {
        qInfo().noquote() << QStringLiteral("Attemping to open a tampered with %1").arg(QLatin1String(what));
        return false;
    }
    const std::int32_t plainLength = configcodec::unpackedBufferSize(bytes(package), length);
    // Starting from the size lets a negative one skip the block below and reach the failure test
    // as the error code.
    std::int32_t result = plainLength;
    QByteArray out;
    if (plainLength >= 0) {
        QByteArray work = package; // decrypted in place
        out = QByteArray(plainLength, Qt::Initialization::Uninitialized);
        result = configcodec::unpackBuffer(keys, reinterpret_cast<std::uint8_t*>(work.data()), length,
                                           reinterpret_cast<std::uint8_t*>(out.data()),
                                           static_cast<std::uint32_t>(plainLength));
    }
    // An empty payload decompresses to 0 bytes, which is a success.
    if (result < 0 || (result == 0 && plainLength != 0)) {
        qInfo().noquote().nospace() << "Failed to unpack " << what << " " << result;
        return false;
    }
    out.truncate(result);
    *payload = out;
    return true;
}

QByteArray ConfigPackage::packageString(const QByteArray& payload)
{
    QByteArray out = package(payload);
    if (out.isEmpty())
        qInfo() << "Failed to package as string";
    return out;
}

QByteArray ConfigPackage::unpackString(const QByteArray& package)
{
    QByteArray payload;
    if (!unpackString(package, &payload))
        return {};
    return payload;
}

bool ConfigPackage::unpackString(const QByteArray& package, QByteArray* payload)
{
    return unpack(package, payload, "string");
}

bool ConfigPackage::packageFile(const QString& fileName, const QByteArray& payload)
{
    // Packaged before the file is opened, so a codec failure leaves the target untouched.
    const QByteArray bytes = package(payload);
    if (bytes.isEmpty()) {
        qInfo() << "Failed to package config";
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << "Failed to write file" << fileName << file.errorString();
        return false;
    }
    return true;
}

// A file that cannot be opened gives the default result, ok false and no data, without a log line.
ConfigPackage::FileResult ConfigPackage::unpackFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    FileResult result;
    result.ok = unpack(file.readAll(), &result.data, "file");
    return result;
}

bool ConfigPackage::packageFileWithHeader(const QString& fileName, const QString& header, const QByteArray& payload)
{
    // Latin-1 takes one byte per character, so the limit is 1024 characters; those outside Latin-1
    // are lost.
    const QByteArray headerBytes = header.toLatin1();
    if (headerBytes.size() > kHeaderBlockSize) {
        qInfo() << "Header too big";
        return false;
    }
    QByteArray buffer(kHeaderBlockSize, '\0');
    // Replaces as many bytes as it inserts, so the block keeps its size. A 10-byte header and a
    // 300-byte payload make 1324 bytes, with the payload at offset 1024.
    buffer.replace(0, headerBytes.size(), headerBytes);
    buffer.append(payload);
    return packageFile(fileName, buffer);
}

ConfigPackage::HeaderFileResult ConfigPackage::unpackFileWithHeader(const QString& fileName)
{
    const FileResult file = unpackFile(fileName);
    if (!file.ok)
        return {};
    HeaderFileResult result;
    const QByteArray block = file.data.left(kHeaderBlockSize);
    // The header ends at the first NUL. One that fills all 1024 bytes has none, and then the whole
    // block is the header.
    const qsizetype nul = block.indexOf('\0');
    result.header = QString::fromLatin1(nul < 0 ? block : block.left(nul));
    // Data no longer than the block gives an empty payload and still counts as success.
    result.payload = file.data.size() > kHeaderBlockSize ? file.data.mid(kHeaderBlockSize) : QByteArray();
    result.ok = true;
    return result;
}
