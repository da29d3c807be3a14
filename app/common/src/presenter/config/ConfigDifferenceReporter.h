/*
 * Declares the reporter to hand to a MessageDifferencer; run the comparison first, then read the
 * three path lists.
 */
#pragma once

#include <google/protobuf/util/message_differencer.h>

#include <QStringList>

// \brief Collects what a MessageDifferencer finds as path texts such as
// "columnCount", "columnHeaders[3]" and "rows[2].columns[5]".
//
// A modified sub-message is reported by its changed leaves only.
class ConfigDifferenceReporter : public google::protobuf::util::MessageDifferencer::Reporter
{
public:
    using SpecificField = google::protobuf::util::MessageDifferencer::SpecificField;

    ~ConfigDifferenceReporter() override;

    // The field path alone names the difference, so the implementations of the three callbacks
    // leave both messages unused.
    void ReportAdded(const google::protobuf::Message& message1, const google::protobuf::Message& message2,
                     const std::vector<SpecificField>& fieldPath) override;
    void ReportDeleted(const google::protobuf::Message& message1, const google::protobuf::Message& message2,
                       const std::vector<SpecificField>& fieldPath) override;
    void ReportModified(const google::protobuf::Message& message1, const google::protobuf::Message& message2,
                        const std::vector<SpecificField>& fieldPath) override;

    // The getters return copies, cheap through Qt's implicit sharing, so a list already taken does
    // not change when more is reported.
    [[nodiscard]] QStringList modifiedPaths() const { return m_modified; }
    [[nodiscard]] QStringList addedPaths() const { return m_added; }
    [[nodiscard]] QStringList deletedPaths() const { return m_deleted; }

    // Static because it needs only the path, so a path can be formatted without a reporter.
    [[nodiscard]] static QString pathText(const std::vector<SpecificField>& fieldPath);

private:
    // The lists keep the order of the reports and are not cleared between comparisons, so a reused
    // reporter still holds the earlier paths.
    QStringList m_modified;
    QStringList m_added;
    QStringList m_deleted;
};
