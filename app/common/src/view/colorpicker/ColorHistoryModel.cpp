/*
 * Serves a list of colours to QML views and mirrors it to the settings. The constructor fills the
 * list from the stored texts; afterwards each method that changes it brackets the change with the
 * model's notifications, or emits dataChanged, and then calls save. Skipping either step would
 * leave the views or the stored history out of date.
 */
#include "view/colorpicker/ColorHistoryModel.h"

#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("ColorPicker");
const QString kKey = QStringLiteral("history");

// Compares 8-bit channels because QColor's own comparison also looks at the colour model and finer
// components: a red made from HSV would differ from the same red read back from the settings.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue() && a.alpha() == b.alpha();
}

} // namespace

ColorHistoryModel::ColorHistoryModel(QObject* parent) : QAbstractListModel(parent)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    const QStringList stored = settings.value(kKey).toStringList();
    for (const QString& text : stored) {
        const QColor color = QColor::fromString(text);
        if (color.isValid())
            m_colors.append(color);
    }
}

ColorHistoryModel* ColorHistoryModel::instance()
{
    static ColorHistoryModel history;
    return &history;
}

void ColorHistoryModel::setHistorySize(int size)
{
    if (size == m_historySize)
        return;
    m_historySize = size;
    emit historySizeChanged();
}

int ColorHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_colors.size());
}

QVariant ColorHistoryModel::data(const QModelIndex& index, int role) const
{
    if (role != ColorRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_colors.at(index.row());
}

Qt::ItemFlags ColorHistoryModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool ColorHistoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Accepts a QColor or a text such as "#80FF0000", which is red at about half opacity.
    const QColor color =
        value.metaType().id() == QMetaType::QColor ? value.value<QColor>() : QColor::fromString(value.toString());
    // An invalid colour would be stored as opaque black.
    if (!color.isValid() || color == m_colors.at(index.row()))
        return false;
    m_colors[index.row()] = color;
    emit dataChanged(index, index, {ColorRole});
    save();
    return true;
}

bool ColorHistoryModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Subtracting count from the size avoids an overflow in row + count. With 5 colours and a
    // count of 2, row 3 is accepted (3 > 3 is false) and row 4 is refused.
    if (parent.isValid() || count < 1 || row < 0 || row > m_colors.size() - count)
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_colors.remove(row, count);
    endRemoveRows();
    save();
    return true;
}

QHash<int, QByteArray> ColorHistoryModel::roleNames() const
{
    return {{ColorRole, QByteArrayLiteral("colorRole")}};
}

void ColorHistoryModel::append(const QColor& color)
{
    if (!color.isValid())
        return;
    const QColor rgb = color.toRgb();
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_colors.size() && found < 0; ++i) {
        if (sameColor(m_colors.at(i), rgb))
            found = i;
    }
    // Already first, so there is nothing to save; beginMoveRows would also refuse to move a row
    // onto itself.
    if (found == 0)
        return;
    if (found > 0) {
        beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, 0);
        m_colors.move(found, 0);
        endMoveRows();
    } else {
        // With 20 colours and a history size of 20, row 19 goes before the new one enters, so the
        // count stays 20. The check for an empty list keeps removeLast valid when the size is 0 or
        // negative; one colour is then still kept.
        if (!m_colors.isEmpty() && m_colors.size() >= m_historySize) {
            const int last = static_cast<int>(m_colors.size()) - 1;
            beginRemoveRows({}, last, last);
            m_colors.removeLast();
            endRemoveRows();
        }
        beginInsertRows({}, 0, 0);
        m_colors.prepend(rgb);
        endInsertRows();
    }
    save();
}

void ColorHistoryModel::clear()
{
    beginResetModel();
    m_colors.clear();
    endResetModel();
    save();
}

void ColorHistoryModel::save() const
{
    QStringList texts;
    texts.reserve(m_colors.size());
    for (const QColor& color : m_colors)
        texts.append(color.name(QColor::HexArgb));
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(kKey, texts);
    settings.sync();
}
