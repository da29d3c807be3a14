// libFuzzer target, linked with vireloop_common: any text as a relative
// asset path (from QML or from a configuration) against a collection whose
// folders hold links that point out of it. An accepted path names one file
// directly inside one of the four sub-folders, and where it really is lies
// inside the collection; a read through it never reaches the file outside.
#include "service/configfiles/FileCollection.h"

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Fixture
{
    QCoreApplication& app = fuzz::application();
    QTemporaryDir dir;
    std::unique_ptr<FileCollection> collection;
    QString root;

    Fixture()
    {
        const QString out = dir.filePath(QStringLiteral("out"));
        root = dir.filePath(QStringLiteral("root"));
        QDir().mkpath(out);
        QDir().mkpath(root + QStringLiteral("/images"));
        QFile secret(out + QStringLiteral("/secret.png"));
        if (!secret.open(QIODevice::WriteOnly) || secret.write("secret") != 6)
            __builtin_trap();
        secret.close();
        QFile::link(out + QStringLiteral("/secret.png"), root + QStringLiteral("/images/link.png"));
        QFile::link(out + QStringLiteral("/new.png"), root + QStringLiteral("/images/dangling.png"));
        QFile::link(out, root + QStringLiteral("/fonts"));
        collection = std::make_unique<FileCollection>(root);
        root = QFileInfo(root).canonicalFilePath();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    const QString relative = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> path = fixture.collection->resolve(relative);
    if (!path)
        return 0;
    const QFileInfo info(*path);
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (!folder.startsWith(fixture.root + QLatin1Char('/')) || folder.mid(fixture.root.size() + 1).contains('/'))
        __builtin_trap();
    if (info.exists() && !info.canonicalFilePath().startsWith(fixture.root + QLatin1Char('/')))
        __builtin_trap();
    if (fixture.collection->read(relative) == "secret")
        __builtin_trap();
    return 0;
}
