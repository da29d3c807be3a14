/*
 * Lists the values of a protobuf enum that is found by name at run time, in the descriptor pool
 * reached through the configuration root. A new name or root runs resolveEnum(), which sets the
 * descriptor that the rows and both text conversions read. While it is null the model is empty and
 * the conversions find nothing.
 */
#include "ConfigEnumListModel.h"

#include <google/protobuf/descriptor.h>

namespace gp = google::protobuf;

ConfigEnumListModel::ConfigEnumListModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(this, &ConfigEnumListModel::nameChanged, this, &ConfigEnumListModel::resolveEnum);
    connect(this, &ConfigEnumListModel::rootChanged, this, [this](ConfigRoot* root) {
        // Stored before resolving, because resolveEnum() takes the root from the guard.
        m_rootGuard = root;
        resolveEnum();
    });
}

void ConfigEnumListModel::resolveEnum()
{
    beginResetModel();
    // Cleared first, so a name or root that does not resolve leaves an empty list and not the
    // previous enum's rows.
    m_enum = nullptr;
    const ConfigRoot* root = m_rootGuard.data();
    if (!m_name.isEmpty() && root && root->enumAnchor() && !root->packageName().isEmpty()) {
        // The pool is searched by full name: package "a.b" and name "Mode" give "a.b.Mode".
        const std::string fullName = (root->packageName() + QLatin1Char('.') + m_name).toStdString();
        // The anchor serves only to reach its file's pool; an unknown name gives null there.
        m_enum = root->enumAnchor()->file()->pool()->FindEnumTypeByName(fullName);
    }
    endResetModel();
}

int ConfigEnumListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_enum ? 0 : m_enum->value_count();
}

QVariant ConfigEnumListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_enum || index.row() >= m_enum->value_count())
        return {};
    const gp::EnumValueDescriptor* value = m_enum->value(index.row());
    if (role == NumberRole)
        return value->number();
    if (role == TextRole)
        return formatEnumName(QString::fromStdString(value->name()));
    return {};
}

QHash<int, QByteArray> ConfigEnumListModel::roleNames() const
{
    return {{NumberRole, "number"}, {TextRole, "text"}};
}

// Takes the enum number, not the row; the two differ once the numbers have gaps or do not start at
// 0. An unknown number gives an empty text.
QString ConfigEnumListModel::numberToText(int number)
{
    const gp::EnumValueDescriptor* value = m_enum ? m_enum->FindValueByNumber(number) : nullptr;
    return value ? formatEnumName(QString::fromStdString(value->name())) : QString();
}

int ConfigEnumListModel::textToNumber(QString text)
{
    // Undoes the spacing of formatEnumName(), so "Mode 2 D" is looked up as "Mode2D". The match is
    // case-sensitive, and text without a match gives -1.
    text.remove(QLatin1Char(' '));
    const gp::EnumValueDescriptor* value =
        m_enum && !text.isEmpty() ? m_enum->FindValueByName(text.toStdString()) : nullptr;
    return value ? value->number() : -1;
}

QString ConfigEnumListModel::formatEnumName(const QString& name)
{
    if (name.size() <= 1)
        return name;
    QString out;
    out.reserve(name.size() * 2);
    out.append(name.front());
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name[i];
        const QChar p = name[i - 1];
        // A space goes before a capital that follows a non-capital, before the first digit of a
        // number and before a letter after a digit. Runs of capitals stay together, so "GPSMode2D"
        // becomes "GPSMode 2 D".
        if ((c.isUpper() && !p.isUpper()) || (c.isNumber() && !p.isNumber()) || (c.isLetter() && p.isNumber()))
            out.append(QLatin1Char(' '));
        out.append(c);
    }
    return out;
}
