/*
 * Keeps one protobuf message per file in raw binary form. save serializes in memory before it
 * touches the disk, and load hands the parsed content to the caller's existing object.
 * loadOrSetAside wraps load, so that a later save does not overwrite a file that could not be
 * read.
 */
#include "MessageFile.h"

#include <google/protobuf/message.h>

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QtDebug>

#include <string>

namespace gp = google::protobuf;

namespace messagefile {

bool load(const QString& fileName, const std::shared_ptr<gp::Message>& message)
{
    if (!message)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // New() gives an empty instance of the same concrete type, which the Swap below requires.
    std::unique_ptr<gp::Message> fresh(message->New());
    if (!fresh->ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        return false;
    // Exchanges the contents in place, so other holders of the shared pointer see the loaded data
    // too.
    message->GetReflection()->Swap(message.get(), fresh.get());
    return true;
}

bool save(const QString& fileName, const std::shared_ptr<gp::Message>& message)
{
    std::string bytes;
    if (!message || !message->SerializeToString(&bytes))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qInfo() << "Failed to open file for writing" << fileName;
        return false;
    }
    // After a short write commit is not reached, and QSaveFile discards its temporary file on
    // destruction.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())
        || !file.commit()) {
        qWarning() << "Failed to write file" << fileName << file.errorString();
        return false;
    }
    return true;
}

bool loadOrSetAside(const QString& fileName, const std::shared_ptr<gp::Message>& message)
{
    if (!QFile::exists(fileName))
        return false;
    if (load(fileName, message))
        return true;
    const QString aside = fileName + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const bool moved = QFile::rename(fileName, aside);
    qWarning() << "Could not read" << fileName << "- starting with an empty document;"
               << (moved ? "the file was kept as" : "could not move the file to") << aside;
    return false;
}

} // namespace messagefile
