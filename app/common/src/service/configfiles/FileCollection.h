#pragma once

#include "core/PropertyMacros.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// \brief One folder of asset files in four fixed sub-folders ("images",
// "media", "fonts", "laptiming"), listed for QML and read, written, deleted
// and hashed by relative path ("images/logo.png").
//
// A relative path names exactly one file of one kind directly inside its
// sub-folder; anything else, and anything whose real location is outside the
// root (a symbolic link included), is refused with a log message. GUI thread
// only; the folders are not watched, changes by others show at the next
// refresh.
class FileCollection : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(QStringList, images, {})
    KV_READONLY_PROPERTY(QStringList, media, {})
    KV_READONLY_PROPERTY(QStringList, fonts, {})
    KV_READONLY_PROPERTY(QStringList, laptiming, {})

public:
    enum class Kind { Images, Media, Fonts, Laptiming };

    explicit FileCollection(QString rootFolder);

    void refresh();
    // Every listed file as a relative path: images, media, fonts, lap timings.
    [[nodiscard]] QStringList files() const;
    // Relative path to the SHA-1 of the file (40 lower-case hex digits). A
    // file that cannot be read is left out.
    [[nodiscard]] QHash<QString, QString> hashes() const;
    // The whole file; empty when it cannot be read.
    [[nodiscard]] QByteArray read(const QString& relativePath) const;
    // The whole file, or nothing when it cannot be read, so that an empty
    // file and a failure differ.
    [[nodiscard]] std::optional<QByteArray> tryRead(const QString& relativePath) const;
    // Replaces the file as a whole (nothing is left half-written) and
    // refreshes. The sub-folder must exist.
    bool save(const QString& relativePath, const QByteArray& data);
    void remove(const QString& relativePath);
    // Deletes every listed file, nothing else.
    void clear();

    [[nodiscard]] QString rootPath() const { return m_root; }
    [[nodiscard]] QString imagesPath() const { return m_root + QStringLiteral("/images"); }
    [[nodiscard]] QString mediaPath() const { return m_root + QStringLiteral("/media"); }
    [[nodiscard]] QString fontsPath() const { return m_root + QStringLiteral("/fonts"); }
    [[nodiscard]] QString laptimingPath() const { return m_root + QStringLiteral("/laptiming"); }

    // The kind of a sub-folder name ("images", ...), if it is one.
    [[nodiscard]] static std::optional<Kind> kindOfFolder(const QString& folderName);
    // Whether name is a plain file name: not empty, ".", "..", and without
    // "/", "\" or NUL.
    [[nodiscard]] static bool isPlainName(const QString& name);
    // A plain file name that matches the kind's name filters.
    [[nodiscard]] static bool isValidName(Kind kind, const QString& name);
    // The absolute path of a relative path, or nothing (logged) when it is
    // refused. A missing file is accepted when its folder is inside the root.
    [[nodiscard]] std::optional<QString> resolve(const QString& relativePath) const;

private:
    [[nodiscard]] QStringList list(Kind kind) const;
    [[nodiscard]] QString folderPath(Kind kind) const;
    [[nodiscard]] bool folderInside(Kind kind) const;

    QString m_root;
};
