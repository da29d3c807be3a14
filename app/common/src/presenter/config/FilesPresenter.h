#pragma once

#include "core/PropertyMacros.h"
#include "service/configfiles/FileCollection.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// A read-only list property whose setter is public but not a slot: the
// presenter's connections to the collections call it.
#define FILES_LIST_PROPERTY(name)                               \
    Q_PROPERTY(QStringList name READ name NOTIFY name##Changed) \
public:                                                         \
    [[nodiscard]] QStringList name() const                      \
    {                                                           \
        return m_##name;                                        \
    }                                                           \
    Q_SIGNAL void name##Changed(QStringList name);              \
    bool set_##name(QStringList name)                           \
    {                                                           \
        if (!kv::assignIfChanged(m_##name, name))               \
            return false;                                       \
        emit name##Changed(m_##name);                           \
        return true;                                            \
    }                                                           \
                                                                \
private:                                                        \
    QStringList m_##name;

// \brief The QML face of the asset files: a library collection (the user's
// own store) and a device collection (the assets that go with the device's
// configuration), their lists mirrored, their folders as file URLs, files
// added, copied between them, deleted, read and hashed, and a private cache
// folder from which QML loads every font.
//
// Construction empties the device collection, so that collection must be the
// program's own folder (deviceAssetsFolder()); any other is left as it is.
// Folder and file names from QML are checked as the collections check
// relative paths. GUI thread only.
class FilesPresenter : public QObject
{
    Q_OBJECT
    FILES_LIST_PROPERTY(deviceImages)
    FILES_LIST_PROPERTY(deviceMedia)
    FILES_LIST_PROPERTY(deviceFonts)
    FILES_LIST_PROPERTY(deviceLapTimings)
    FILES_LIST_PROPERTY(libraryImages)
    FILES_LIST_PROPERTY(libraryMedia)
    FILES_LIST_PROPERTY(libraryFonts)
    FILES_LIST_PROPERTY(libraryLapTimings)
    KV_READONLY_PROPERTY(QString, deviceLapTimingPath, {})
    KV_READONLY_PROPERTY(QString, fontCachePath, {})
    KV_READONLY_PROPERTY(QString, deviceAssetsPath, {})
    KV_READONLY_PROPERTY(QString, deviceMediaPath, {})
    KV_READONLY_PROPERTY(bool, deviceAssetsAvailable, false)
    KV_READONLY_PROPERTY(QString, libraryAssetsPath, {})
    KV_READONLY_PROPERTY(QString, libraryMediaPath, {})
    KV_READONLY_PROPERTY(bool, libraryAssetsAvailable, false)

public:
    // Both collections must outlive the presenter.
    FilesPresenter(FileCollection* library, FileCollection* device);
    ~FilesPresenter() override;

    // The program's own device assets folder, in its data folder.
    [[nodiscard]] static QString deviceAssetsFolder();

    // Plain file helpers relative to the working folder.
    static void copyDirectoryFiles(const QString& sourceFolder, const QString& targetFolder);
    [[nodiscard]] static QString assetsFolder();
    [[nodiscard]] static QString libraryFolder();
    [[nodiscard]] static QString configFilePath();
    [[nodiscard]] static QString configAssetsFolder();
    // name is a plain file name inside that folder.
    static bool removeAssetsFile(const QString& name);
    static bool removeLibraryFile(const QString& name);
    [[nodiscard]] static QStringList listFileNames(const QString& folder);
    [[nodiscard]] static QByteArray readFile(const QString& path);
    static bool saveFile(const QString& path, const QByteArray& data);
    bool saveDeviceFile(const QString& relativePath, const QByteArray& data);
    bool saveLibraryFile(const QString& relativePath, const QByteArray& data);

public slots:
    void clearLibraryFiles();
    void clearDeviceFiles();
    // libFolderName is one of "images", "media", "fonts", "laptiming".
    void addFileToLibrary(QUrl filePath, QString libFolderName);
    void addFileToDevice(QUrl filePath, QString devFolderName);
    void removeFileFromLibrary(QString filePathWithinLib);
    void removeFileFromDevice(QString filePathWithinDev);
    // A source that cannot be read leaves the target as it is.
    void addFileToDeviceFromLibrary(QString filePathWithinLib);
    void addFileToLibraryFromDevice(QString filePathWithinDev);
    QByteArray readLibraryFile(QString filePathWithinLib) const;
    QByteArray readDeviceFile(QString filePathWithinDev) const;
    void handleDeviceFontsChanged(QStringList fonts);
    void handleLibraryFontsChanged(QStringList fonts);
    QStringList deviceFiles() const;
    QStringList libraryFiles() const;
    QHash<QString, QString> deviceHashes() const;
    QHash<QString, QString> libraryHashes() const;
    // The size of a device image, read from its header; invalid when the
    // image cannot be read or fileName is not a plain image name.
    QSize readImageSize(QString fileName) const;

private:
    static void addLocalFile(FileCollection& target, const QUrl& filePath, const QString& folderName);
    static void copyFile(const FileCollection& source, FileCollection& target, const QString& relativePath);
    void cacheFonts(const FileCollection& collection, const QStringList& fonts, const char* failureMessage);

    FileCollection* m_library;
    FileCollection* m_device;
    QTemporaryDir m_fontCache;
};

#undef FILES_LIST_PROPERTY
