#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include <QString>

#include <memory>
#include <string>

namespace cfgtestsupport {

// A message of type T from protobuf text format.
template <typename T>
std::shared_ptr<T> fromText(const QString& text)
{
    auto message = std::make_shared<T>();
    const bool ok = google::protobuf::TextFormat::ParseFromString(text.toStdString(), message.get());
    Q_ASSERT(ok);
    return message;
}

// Equality that counts NaN as equal to NaN; the difference as text otherwise.
inline QString difference(const google::protobuf::Message& a, const google::protobuf::Message& b)
{
    google::protobuf::util::DefaultFieldComparator comparator;
    comparator.set_treat_nan_as_equal(true);
    google::protobuf::util::MessageDifferencer differencer;
    differencer.set_field_comparator(&comparator);
    std::string report;
    differencer.ReportDifferencesToString(&report);
    if (differencer.Compare(a, b))
        return {};
    return QString::fromStdString(report);
}

} // namespace cfgtestsupport
