/*
 * Splits a multipart/form-data body into its parts by walking from one boundary delimiter to the
 * next. parseMultipartForm takes the boundary from the Content-Type value, then for each part
 * hands the header block to readPartHead, which fills in the names and type with the help of
 * parameter, and cuts out the data up to the next delimiter. A structural error gives nullopt for
 * the whole body, so parts read before it are dropped.
 */
#include "MultipartForm.h"

namespace sim {

namespace {

constexpr qsizetype MaxBoundaryBytes = 70;

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The value of a "key=value" parameter of a header value like
// `form-data; name="file"; filename="x.zip"`.
QByteArray parameter(const QByteArray& headerValue, const QByteArray& key)
{
    const QList<QByteArray> parameters = headerValue.split(';');
    // Item 0 is the media type or disposition itself, so the search starts at 1. Only the name
    // found is lower-cased, so key must be passed in lower case.
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray item = parameters.at(i).trimmed();
        const qsizetype equals = item.indexOf('=');
        if (equals > 0 && item.left(equals).trimmed().toLower() == key)
            return unquoted(item.mid(equals + 1));
    }
    return {};
}

bool readPartHead(const QByteArray& head, FormPart& part)
{
    for (const QByteArray& rawLine : head.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            part.name = parameter(value, "name");
            part.fileName = parameter(value, "filename");
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    return true;
}

} // namespace

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > MaxBoundaryBytes)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a later delimiter belongs to the delimiter, so it stays out of the
    // part's data; the first delimiter opens the body and has none.
    const QByteArray separator = "\r\n" + delimiter;
    if (!body.startsWith(delimiter))
        return std::nullopt;

    QList<FormPart> parts;
    qsizetype pos = delimiter.size();
    for (;;) {
        if (body.mid(pos, 2) == "--")
            return parts;
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        // Searched from the line break that ends the delimiter, so a part
        // without header lines is found too.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        FormPart part;
        const qsizetype headStart = pos + 2;
        // Without header lines headEnd equals pos, two less than headStart; the first check keeps
        // that negative length from mid.
        if (headEnd > headStart && !readPartHead(body.mid(headStart, headEnd - headStart), part))
            return std::nullopt;
        const qsizetype dataStart = headEnd + 4;
        const qsizetype next = body.indexOf(separator, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        pos = next + separator.size();
    }
}

} // namespace sim
