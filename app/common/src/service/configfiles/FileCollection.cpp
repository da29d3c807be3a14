/*
 * Keeps four name lists in step with four sub-folders of one root and maps relative paths to files
 * in them. Reading, hashing, saving and removing by path go through resolve(), which checks the
 * name first and the real location second. clear() takes its names from the lists instead and
 * checks the folder itself. A successful save(), and each remove() or clear(), ends in refresh(),
 * which reads the folders again, so the lists follow the disk and not the request.
 */
#include "FileCollection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <array>

namespace {

using Kind = FileCollection::Kind;

struct KindInfo
{
    Kind kind;
    const char* folder;
    // Each filter must be "*" plus a plain suffix, because isValidName() drops the first character
    // and compares the rest as literal text.
    QStringList filters;
};

// The rows must stand in the order of the Kind enumerators, since infoOf() uses the enumerator as
// an index: Kind::Fonts is 2 and picks the third row. A new kind also needs a case in refresh(), a
// row in files() and a branch in clear().
const std::array<KindInfo, 4>& kinds()
{
    static const std::array<KindInfo, 4> table{{
        {Kind::Images, "images", {QStringLiteral("*.png"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpg")}},
        {Kind::Media, "media", {QStringLiteral("*.wav"), QStringLiteral("*.mp3"), QStringLiteral("*.mp4")}},
        {Kind::Fonts, "fonts", {QStringLiteral("*.ttf")}},
        {Kind::Laptiming, "laptiming", {QStringLiteral("*.trk")}},
    }};
    return table;
}

const KindInfo& infoOf(Kind kind)
{
    return kinds()[static_cast<std::size_t>(kind)];
}

// Whether path lies strictly inside folder; both canonical.
bool isInside(const QString& path, const QString& folder)
{
    // The added "/" keeps a sibling with the same beginning out: "/data/assets2/a.png" is not
    // inside "/data/assets". The size test refuses the folder followed by a bare "/".
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/')) && path.size() > folder.size() + 1;
}

} // namespace

// The root is made absolute once, so a later change of the working directory does not move the
// collection. Failures to create folders are ignored here: refresh() skips a missing sub-folder
// and its list stays empty.
FileCollection::FileCollection(QString rootFolder) : m_root(QDir::cleanPath(QDir(rootFolder).absolutePath()))
{
    QDir dir;
    (void)dir.mkpath(m_root);
    for (const KindInfo& info : kinds())
        (void)dir.mkpath(folderPath(info.kind));
    refresh();
}

QString FileCollection::folderPath(Kind kind) const
{
    return m_root + QLatin1Char('/') + QLatin1String(infoOf(kind).folder);
}

// canonicalFilePath() follows links and gives an empty string for a missing path, so this is false
// both for a sub-folder linked to a place outside the root and for one that does not exist.
bool FileCollection::folderInside(Kind kind) const
{
    const QString root = QFileInfo(m_root).canonicalFilePath();
    return isInside(QFileInfo(folderPath(kind)).canonicalFilePath(), root);
}

QStringList FileCollection::list(Kind kind) const
{
    // Plain files without hidden ones; the filters ignore case, the order
    // does not.
    QStringList names = QDir(folderPath(kind)).entryList(QDir::Files, QDir::Unsorted);
    // Uses the same test as resolve(), so a listed name is also one that resolve() accepts by
    // name.
    names.removeIf([kind](const QString& name) { return !isValidName(kind, name); });
    // Upper case sorts before lower case: "Z.png" comes before "a.png".
    names.sort(Qt::CaseSensitive);
    return names;
}

void FileCollection::refresh()
{
    for (const KindInfo& info : kinds()) {
        // A sub-folder that is missing, or really lies elsewhere, keeps its list.
        if (!QFileInfo(folderPath(info.kind)).isDir() || !folderInside(info.kind))
            continue;
        const QStringList names = list(info.kind);
        switch (info.kind) {
        case Kind::Images: set_images(names); break;
        case Kind::Media: set_media(names); break;
        case Kind::Fonts: set_fonts(names); break;
        case Kind::Laptiming: set_laptiming(names); break;
        }
    }
}

// Puts the folder prefix back before each name, so the entries can be passed straight to
// resolve(), tryRead() or remove().
QStringList FileCollection::files() const
{
    QStringList result;
    const std::array<std::pair<const char*, const QStringList*>, 4> lists{{
        {"images/", &m_images},
        {"media/", &m_media},
        {"fonts/", &m_fonts},
        {"laptiming/", &m_laptiming},
    }};
    for (const auto& [prefix, names] : lists) {
        for (const QString& name : *names)
            result << QLatin1String(prefix) + name;
    }
    return result;
}

// Works from the lists of the last refresh. A file deleted since then still resolves, as missing
// files are accepted, but fails to open and is left out.
QHash<QString, QString> FileCollection::hashes() const
{
    QHash<QString, QString> result;
    for (const QString& relativePath : files()) {
        const std::optional<QString> path = resolve(relativePath);
        if (!path)
            continue;
        QFile file(*path);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Streamed: media files can be large.
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.error() != QFileDevice::NoError) {
            qInfo() << "Unable to hash file:" << file.errorString() << relativePath;
            continue;
        }
        result.insert(relativePath, QString::fromLatin1(hash.result().toHex()));
    }
    return result;
}

// The match is exact, including case: "Images" names no kind.
std::optional<FileCollection::Kind> FileCollection::kindOfFolder(const QString& folderName)
{
    for (const KindInfo& info : kinds()) {
        if (folderName == QLatin1String(info.folder))
            return info.kind;
    }
    return std::nullopt;
}

bool FileCollection::isPlainName(const QString& name)
{
    // The backslash is refused on all platforms because Windows takes it as a separator, and NUL
    // because system calls end a path there.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool FileCollection::isValidName(Kind kind, const QString& name)
{
    if (!isPlainName(name))
        return false;
    // "*.png" becomes ".png", so "photo.PNG" passes and "photo.png.txt" does not.
    for (const QString& filter : infoOf(kind).filters) {
        // Every filter is "*" followed by a suffix.
        if (name.endsWith(QStringView(filter).mid(1), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> FileCollection::resolve(const QString& relativePath) const
{
    // Splits at the first "/": "images/logo.png" gives "images" and "logo.png".
    // "images/sub/logo.png" leaves "sub/logo.png", which isValidName() refuses for its slash, and
    // a path without a slash has no kind.
    const qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    const std::optional<Kind> kind = slash < 0 ? std::nullopt : kindOfFolder(relativePath.left(slash));
    if (!kind || !isValidName(*kind, relativePath.mid(slash + 1))) {
        qInfo() << "Refused asset path:" << relativePath;
        return std::nullopt;
    }
    const QString path = m_root + QLatin1Char('/') + relativePath;
    const QString root = QFileInfo(m_root).canonicalFilePath();
    // exists() follows links, so a dangling link counts as missing and needs the isSymLink() test
    // below to be told from a new file.
    const QFileInfo file(path);
    // An existing file counts where it really is, so a link must point
    // inside the root; a new one where its folder really is. A dangling link
    // is refused: writing through it would create its target.
    bool inside = false;
    if (file.exists())
        inside = isInside(file.canonicalFilePath(), root);
    else if (!file.isSymLink()) {
        // A missing sub-folder is left to the open to report.
        const QFileInfo folder(file.path());
        inside = isInside(folder.canonicalFilePath(), root) || (!folder.exists() && !folder.isSymLink());
    }
    // The root test is needed by itself: with the root gone the sub-folder is missing too, and the
    // branch above would accept the path.
    if (root.isEmpty() || !inside) {
        qInfo() << "Refused asset path outside the collection:" << relativePath;
        return std::nullopt;
    }
    // The path is returned as composed, not in canonical form, so remove() deletes a link and not
    // the file it points to.
    return path;
}

std::optional<QByteArray> FileCollection::tryRead(const QString& relativePath) const
{
    const std::optional<QString> path = resolve(relativePath);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo() << "Unable to load file: " << file.errorString() << relativePath;
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    // readAll() has no failure result and may return only part of the data, so the error state
    // decides.
    if (file.error() != QFileDevice::NoError) {
        qInfo() << "Unable to load file: " << file.errorString() << relativePath;
        return std::nullopt;
    }
    return data;
}

QByteArray FileCollection::read(const QString& relativePath) const
{
    return tryRead(relativePath).value_or(QByteArray());
}

bool FileCollection::save(const QString& relativePath, const QByteArray& data)
{
    const std::optional<QString> path = resolve(relativePath);
    if (!path) {
        qInfo() << "Unable to save file: "
                << "refused path" << relativePath;
        return false;
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        qInfo() << "Unable to save file: " << file.errorString() << relativePath;
        return false;
    }
    // commit() runs only after a full write and is what puts the new content in place of the old
    // file. On a short write the old file stays.
    if (file.write(data) != data.size() || !file.commit()) {
        qInfo() << "Unable to save file: " << file.errorString() << relativePath;
        file.cancelWriting();
        return false;
    }
    // Needed for a newly created file to appear in its list; the failure paths above leave the
    // lists alone.
    refresh();
    return true;
}

void FileCollection::remove(const QString& relativePath)
{
    if (const std::optional<QString> path = resolve(relativePath))
        (void)QFile::remove(*path);
    // Runs even when the path was refused or the deletion failed; a file that is still there stays
    // listed.
    refresh();
}

void FileCollection::clear()
{
    for (const KindInfo& info : kinds()) {
        // A reference to the member list, not a copy. It stays valid through the loop because the
        // lists are set again only by the refresh() after it.
        const QStringList& names = info.kind == Kind::Images ? m_images
            : info.kind == Kind::Media                       ? m_media
            : info.kind == Kind::Fonts                       ? m_fonts
                                                             : m_laptiming;
        // Stands in for the location check of resolve(), which is not called here: when the
        // sub-folder really lies elsewhere, nothing in it is deleted.
        if (!folderInside(info.kind))
            continue;
        // A listed link goes itself; what it points to stays.
        for (const QString& name : names)
            (void)QFile::remove(folderPath(info.kind) + QLatin1Char('/') + name);
    }
    refresh();
}
