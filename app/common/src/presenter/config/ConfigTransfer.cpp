/*
 * Carries single messages out of the program and back, through the clipboard and part files.
 * Outgoing bytes are packaged by ConfigPackage and labelled with the message type; incoming data
 * must carry the label of the prototype's type before it is parsed into a new message that the
 * caller owns. Loading a file takes two steps: readPartFile() needs no type, and parsePart() then
 * checks the header. JSON only goes out, as clipboard text.
 */
#include "ConfigTransfer.h"

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QtDebug>

namespace gp = google::protobuf;

namespace configtransfer {

namespace {

QString clipboardMimeType(const gp::Descriptor* type)
{
    // Copying and pasting both build the type here, so they must agree on application and message
    // name. "My App" and a message Table give application/MyApp/Table.
    QString app = QCoreApplication::applicationName();
    app.remove(QLatin1Char(' '));
    return QStringLiteral("application/%1/%2").arg(app, QString::fromStdString(type->name()));
}

QString partFileHeader(const gp::Descriptor* type)
{
    // parsePart() compares the whole string, so changing it makes files saved with the former
    // header unreadable.
    return QString::fromStdString(type->full_name()) + QStringLiteral(" 1");
}

} // namespace

void copyToClipboard(const gp::Message& message, const std::string& bytes)
{
    const QByteArray package = ConfigPackage::packageString(QByteArray::fromStdString(bytes));
    // Leaves the clipboard's earlier contents in place.
    if (package.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(clipboardMimeType(message.GetDescriptor()), package);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

std::unique_ptr<gp::Message> pasteFromClipboard(const gp::Message& prototype)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime) {
        qInfo() << "No mime data";
        return nullptr;
    }
    const QByteArray data = mime->data(clipboardMimeType(prototype.GetDescriptor()));
    if (data.isEmpty()) {
        qInfo() << "Mime data empty";
        return nullptr;
    }
    QByteArray payload;
    if (!ConfigPackage::unpackString(data, &payload)) {
        qInfo() << "DecodeMime data empty";
        return nullptr;
    }
    // The prototype supplies only the type; none of its values are copied.
    std::unique_ptr<gp::Message> fresh(prototype.New());
    if (!fresh->ParseFromArray(payload.constData(), static_cast<int>(payload.size()))) {
        qInfo() << "Failed to parse clipboard data";
        return nullptr;
    }
    return fresh;
}

void putJsonOnClipboard(const gp::Message* document)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first, so a null document or a failed print leaves no old contents behind.
    clipboard->clear(QClipboard::Clipboard);
    if (!document)
        return;
    gp::util::JsonPrintOptions options;
    options.add_whitespace = true;
    // Keys keep their .proto spelling; by default row_count would become rowCount.
    options.preserve_proto_field_names = true;
    std::string json;
    if (!gp::util::MessageToJsonString(*document, &json, options).ok()) {
        qInfo() << "Failed to print the configuration as JSON";
        return;
    }
    clipboard->setText(QString::fromStdString(json), QClipboard::Clipboard);
}

bool savePartFile(const QString& fileName, const gp::Message& message, const std::string& bytes)
{
    if (ConfigPackage::packageFileWithHeader(fileName, partFileHeader(message.GetDescriptor()),
                                             QByteArray::fromStdString(bytes)))
        return true;
    qInfo() << "Failed to save file" << fileName;
    return false;
}

ConfigPackage::HeaderFileResult readPartFile(const QString& fileName)
{
    ConfigPackage::HeaderFileResult file = ConfigPackage::unpackFileWithHeader(fileName);
    // The result is returned even on failure, and parsePart() does not look at ok, so the caller
    // has to.
    if (!file.ok)
        qInfo() << "Failed to load file";
    return file;
}

std::unique_ptr<gp::Message> parsePart(const ConfigPackage::HeaderFileResult& file, const gp::Message& prototype)
{
    // Checked before parsing because the binary form names no type: the bytes of another message
    // could parse without an error.
    if (file.header != partFileHeader(prototype.GetDescriptor())) {
        qInfo() << "Incorrect message type";
        return nullptr;
    }
    // Parsed into a fresh message: a damaged payload changes nothing.
    std::unique_ptr<gp::Message> fresh(prototype.New());
    if (!fresh->ParseFromArray(file.payload.constData(), static_cast<int>(file.payload.size()))) {
        qInfo() << "Failed to parse load file contents";
        return nullptr;
    }
    return fresh;
}

} // namespace configtransfer
