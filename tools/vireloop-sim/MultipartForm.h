#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace sim {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name; // of the Content-Disposition line
    QByteArray fileName; // empty unless the part carries a file
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body, given the request's Content-Type
// value; empty when the type is another or the body is not well formed.
[[nodiscard]] std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);

} // namespace sim
