/*
 * Forwards file operations to two collections and mirrors their lists in properties. The
 * constructor first settles whether the device collection is emptied, then reads the starting
 * lists, and connects the change signals last. From then on an edit goes to a collection, whose
 * signal brings the new list back here. Font lists take a detour through a handler that copies new
 * fonts into one temporary folder shared by both collections. The static helpers at the end work
 * on plain paths and touch neither collection.
 */
#include "FilesPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// QTemporaryDir replaces the six X characters with random ones, so two running instances get
// separate folders. An application name that is not a plain file name could point the path
// elsewhere, hence the fixed fallback.
QString fontCacheTemplate()
{
    QString name = QCoreApplication::applicationName();
    if (!FileCollection::isPlainName(name))
        name = QStringLiteral("vireloop");
    return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

QString fileUrl(const QString& localPath)
{
    return QUrl::fromLocalFile(localPath).toString();
}

// Folder and name are joined without a separator, so the folder must end in one: "./assets/" and
// "a.png" give "./assets/a.png".
bool removeNamedFile(const QString& folder, const QString& name)
{
    const QString path = folder + name;
    if (!FileCollection::isPlainName(name)) {
        qInfo() << "Unable to delete file: "
                << "not a plain file name" << path;
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        qInfo() << "Unable to delete file: " << file.errorString() << path;
        return false;
    }
    return true;
}

} // namespace

FilesPresenter::FilesPresenter(FileCollection* library, FileCollection* device)
    : m_library(library)
    , m_device(device)
    , m_fontCache(fontCacheTemplate())
{
    set_deviceLapTimingPath(m_device->laptimingPath());
    // Without a usable temporary folder the path property stays empty, and cacheFonts() returns at
    // once.
    if (m_fontCache.isValid())
        set_fontCachePath(fileUrl(m_fontCache.path()));

    // Only the program's own folder is emptied, never one a user picked.
    const QString own = QFileInfo(deviceAssetsFolder()).canonicalFilePath();
    // Canonical paths resolve links and "..", so two spellings of one folder compare equal. A
    // folder that does not exist yields an empty string; without the isEmpty() test two missing
    // folders would count as the same.
    if (!own.isEmpty() && QFileInfo(m_device->rootPath()).canonicalFilePath() == own)
        m_device->clear();
    else
        qWarning() << "Not clearing the device assets: the folder is not the program's own" << m_device->rootPath();

    // Read after the possible clear() above, because no signal is connected yet that could correct
    // an outdated list.
    set_deviceImages(m_device->images());
    set_deviceMedia(m_device->media());
    set_deviceFonts(m_device->fonts());
    set_deviceLapTimings(m_device->laptiming());
    set_libraryImages(m_library->images());
    set_libraryMedia(m_library->media());
    set_libraryFonts(m_library->fonts());
    set_libraryLapTimings(m_library->laptiming());

    set_deviceAssetsPath(fileUrl(m_device->rootPath()));
    set_deviceMediaPath(fileUrl(m_device->mediaPath()));
    set_deviceAssetsAvailable(false);
    set_libraryAssetsPath(fileUrl(m_library->rootPath()));
    set_libraryMediaPath(fileUrl(m_library->mediaPath()));
    set_libraryAssetsAvailable(true);

    connect(m_device, &FileCollection::imagesChanged, this, &FilesPresenter::set_deviceImages);
    connect(m_device, &FileCollection::mediaChanged, this, &FilesPresenter::set_deviceMedia);
    // The font signals go to handlers instead of straight to the setters, so that the files are
    // cached before the new list is announced.
    connect(m_device, &FileCollection::fontsChanged, this, &FilesPresenter::handleDeviceFontsChanged);
    connect(m_device, &FileCollection::laptimingChanged, this, &FilesPresenter::set_deviceLapTimings);
    connect(m_library, &FileCollection::imagesChanged, this, &FilesPresenter::set_libraryImages);
    connect(m_library, &FileCollection::mediaChanged, this, &FilesPresenter::set_libraryMedia);
    connect(m_library, &FileCollection::fontsChanged, this, &FilesPresenter::handleLibraryFontsChanged);
    connect(m_library, &FileCollection::laptimingChanged, this, &FilesPresenter::set_libraryLapTimings);
}

// Destroying m_fontCache also deletes the temporary folder and the fonts in it.
FilesPresenter::~FilesPresenter() = default;

// The location is built from the organization and application names, so both must be set before
// this is called.
QString FilesPresenter::deviceAssetsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/config/assets");
}

void FilesPresenter::clearLibraryFiles()
{
    m_library->clear();
}

void FilesPresenter::clearDeviceFiles()
{
    m_device->clear();
}

// The file keeps its own name under the chosen folder: "/home/u/a.png" with "images" is saved as
// "images/a.png". A URL that is not a local file gives an empty path, so opening fails and nothing
// is added.
void FilesPresenter::addLocalFile(FileCollection& target, const QUrl& filePath, const QString& folderName)
{
    if (!FileCollection::kindOfFolder(folderName)) {
        qInfo() << "Refused asset folder:" << folderName;
        return;
    }
    QFile file(filePath.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    // readAll() returns whatever it got before a read error, so this check keeps a truncated file
    // out of the collection.
    if (file.error() != QFileDevice::NoError)
        return;
    (void)target.save(folderName + QLatin1Char('/') + QFileInfo(file.fileName()).fileName(), data);
}

void FilesPresenter::addFileToLibrary(QUrl filePath, QString libFolderName)
{
    addLocalFile(*m_library, filePath, libFolderName);
}

void FilesPresenter::addFileToDevice(QUrl filePath, QString devFolderName)
{
    addLocalFile(*m_device, filePath, devFolderName);
}

void FilesPresenter::removeFileFromLibrary(QString filePathWithinLib)
{
    m_library->remove(filePathWithinLib);
}

void FilesPresenter::removeFileFromDevice(QString filePathWithinDev)
{
    m_device->remove(filePathWithinDev);
}

void FilesPresenter::copyFile(const FileCollection& source, FileCollection& target, const QString& relativePath)
{
    // The optional tells an unreadable source from an empty one: an empty file is still copied,
    // under the same relative path.
    const std::optional<QByteArray> data = source.tryRead(relativePath);
    if (!data) {
        qInfo() << "Not copied, the source file could not be read:" << relativePath;
        return;
    }
    (void)target.save(relativePath, *data);
}

void FilesPresenter::addFileToDeviceFromLibrary(QString filePathWithinLib)
{
    copyFile(*m_library, *m_device, filePathWithinLib);
}

void FilesPresenter::addFileToLibraryFromDevice(QString filePathWithinDev)
{
    copyFile(*m_device, *m_library, filePathWithinDev);
}

QByteArray FilesPresenter::readLibraryFile(QString filePathWithinLib) const
{
    return m_library->read(filePathWithinLib);
}

QByteArray FilesPresenter::readDeviceFile(QString filePathWithinDev) const
{
    return m_device->read(filePathWithinDev);
}

// Copies fonts that are not cached yet; a failure is logged and the loop goes on with the next
// name. Fonts removed from a collection stay in the cache.
void FilesPresenter::cacheFonts(const FileCollection& collection, const QStringList& fonts, const char* failureMessage)
{
    if (!m_fontCache.isValid())
        return;
    for (const QString& name : fonts) {
        // A cached font keeps its first copy.
        const QString cached = m_fontCache.filePath(name);
        // Library and device share this folder, so for a name found in both the file cached first
        // is kept. The name check stops a path from leading out of the folder.
        if (!FileCollection::isPlainName(name) || QFileInfo::exists(cached))
            continue;
        const std::optional<QString> source = collection.resolve(QStringLiteral("fonts/") + name);
        if (!source || !QFile::copy(*source, cached))
            qInfo() << failureMessage << name;
    }
}

void FilesPresenter::handleDeviceFontsChanged(QStringList fonts)
{
    // Must come before the setter, whose change signal may make a listener load the font from the
    // cache right away.
    cacheFonts(*m_device, fonts, "Failed to add device font to cache dir: ");
    set_deviceFonts(fonts);
}

void FilesPresenter::handleLibraryFontsChanged(QStringList fonts)
{
    cacheFonts(*m_library, fonts, "Failed to add library font to cache dir: ");
    set_libraryFonts(fonts);
}

QStringList FilesPresenter::deviceFiles() const
{
    return m_device->files();
}

QStringList FilesPresenter::libraryFiles() const
{
    return m_library->files();
}

QHash<QString, QString> FilesPresenter::deviceHashes() const
{
    return m_device->hashes();
}

QHash<QString, QString> FilesPresenter::libraryHashes() const
{
    return m_library->hashes();
}

QSize FilesPresenter::readImageSize(QString fileName) const
{
    if (!FileCollection::isPlainName(fileName))
        return {};
    const std::optional<QString> path = m_device->resolve(QStringLiteral("images/") + fileName);
    if (!path)
        return {};
    // The header only; the image is not decoded.
    QImageReader reader(*path);
    return reader.size();
}

// ---------------------------------------------------------------- plain file helpers

void FilesPresenter::copyDirectoryFiles(const QString& sourceFolder, const QString& targetFolder)
{
    const QDir source(sourceFolder);
    if (!source.exists()) {
        qInfo() << "Source directory does not exist" << source.dirName();
        return;
    }
    QDir target(targetFolder);
    // mkdir() creates a single level, so the parent of the target must exist. If it fails, the
    // loop still runs and logs each copy that fails.
    if (!target.exists() && !QDir().mkdir(targetFolder))
        qInfo() << "Mk dir failed " << targetFolder;
    for (const QString& name : source.entryList(QDir::Files)) {
        // QFile::copy() does not overwrite, so a file already in the target is kept and logged as
        // failed.
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            qInfo() << "Copy failed " << name;
    }
}

QString FilesPresenter::assetsFolder()
{
    return QStringLiteral("./") + QStringLiteral("assets") + QStringLiteral("/");
}

QString FilesPresenter::libraryFolder()
{
    return QStringLiteral("./library") + QStringLiteral("/");
}

QString FilesPresenter::configFilePath()
{
    return QStringLiteral("./config") + QStringLiteral("/") + QStringLiteral("config.json");
}

// Ends without a separator, unlike assetsFolder() and libraryFolder(), so a file name cannot be
// appended directly.
QString FilesPresenter::configAssetsFolder()
{
    return QStringLiteral("./config") + QStringLiteral("/") + QStringLiteral("assets");
}

bool FilesPresenter::removeAssetsFile(const QString& name)
{
    return removeNamedFile(assetsFolder(), name);
}

bool FilesPresenter::removeLibraryFile(const QString& name)
{
    return removeNamedFile(libraryFolder(), name);
}

// Gives bare names without the folder, sorted by name. Hidden files are left out, and a missing
// folder gives an empty list.
QStringList FilesPresenter::listFileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// An empty result can mean an empty file or a failure; only the log tells them apart.
QByteArray FilesPresenter::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo() << "Unable to open file " << file.errorString() << path;
        return {};
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qInfo() << "Unable to open file " << file.errorString() << path;
        return {};
    }
    return data;
}

bool FilesPresenter::saveFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() renames it over the target. If a step
    // fails, the later ones are skipped and the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qInfo() << "Unable to save file: " << file.errorString() << path;
        return false;
    }
    return true;
}

bool FilesPresenter::saveDeviceFile(const QString& relativePath, const QByteArray& data)
{
    return m_device->save(relativePath, data);
}

bool FilesPresenter::saveLibraryFile(const QString& relativePath, const QByteArray& data)
{
    return m_library->save(relativePath, data);
}
