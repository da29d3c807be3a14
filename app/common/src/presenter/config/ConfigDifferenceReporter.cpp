/*
 * Turns the field paths that a protobuf MessageDifferencer reports into readable texts and sorts
 * them into modified, added and deleted lists. The differencer calls the Report methods while it
 * compares, and pathText() does the formatting for all three.
 */
#include "ConfigDifferenceReporter.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

namespace gp = google::protobuf;

ConfigDifferenceReporter::~ConfigDifferenceReporter() = default;

// Walks from the outermost field inwards. An extension appears by its full name in parentheses and
// an unknown field by its number, so unknown field 12 at index 0 gives "12[0]". A change in the
// value of map entry labels[3] gives just "labels[3]".
QString ConfigDifferenceReporter::pathText(const std::vector<SpecificField>& fieldPath)
{
    QStringList parts;
    for (size_t i = 0; i < fieldPath.size(); ++i) {
        const SpecificField& entry = fieldPath[i];
        // The value of a map entry says nothing its key has not said.
        if (entry.field && i > 0 && entry.field->name() == "value" && fieldPath[i - 1].field
            && fieldPath[i - 1].field->is_map())
            continue;
        QString part;
        if (!entry.field)
            part = QString::number(entry.unknown_field_number);
        else if (entry.field->is_extension())
            part = QLatin1Char('(') + QString::fromStdString(entry.field->full_name()) + QLatin1Char(')');
        else
            part = QString::fromStdString(entry.field->name());
        // An added element exists only on the right side.
        const int index = entry.index >= 0 ? entry.index : entry.new_index;
        // A singular field gets no subscript. An unknown field has no descriptor to ask whether it
        // repeats, so a non-negative index is enough there.
        if (index >= 0 && (!entry.field || entry.field->is_repeated()))
            part += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        parts.append(part);
    }
    return parts.join(QLatin1Char('.'));
}

void ConfigDifferenceReporter::ReportAdded(const gp::Message&, const gp::Message&,
                                           const std::vector<SpecificField>& fieldPath)
{
    m_added.append(pathText(fieldPath));
}

void ConfigDifferenceReporter::ReportDeleted(const gp::Message&, const gp::Message&,
                                             const std::vector<SpecificField>& fieldPath)
{
    m_deleted.append(pathText(fieldPath));
}

void ConfigDifferenceReporter::ReportModified(const gp::Message&, const gp::Message&,
                                              const std::vector<SpecificField>& fieldPath)
{
    // back() below needs at least one entry.
    if (fieldPath.empty())
        return;
    const SpecificField& last = fieldPath.back();
    // The differencer also reports the messages around a changed leaf as modified, and those are
    // dropped here: when rows[2].columns[5] changes, rows[2] is not listed as well. For an unknown
    // field the group type takes the place of the descriptor's message type.
    const bool message = last.field ? last.field->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE
                                    : last.unknown_field_type == gp::UnknownField::TYPE_GROUP;
    if (!message)
        m_modified.append(pathText(fieldPath));
}
