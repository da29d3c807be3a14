/*
 * Serves a flat list of tab entries to views through named roles. A caller replaces the list as a
 * whole, or changes the right-hand icon of one entry by its index. Every such write sits between
 * the begin and end of a model reset, after which views read the entries again through data().
 */
#include "KvTabBarModel.h"

KvTabBarModel::KvTabBarModel(QObject* parent) : QAbstractListModel(parent)
{}

int KvTabBarModel::rowCount(const QModelIndex&) const
{
    return int(m_tabs.size());
}

QVariant KvTabBarModel::data(const QModelIndex& index, int role) const
{
    // An index kept from a longer list can outlive its row: row 3 yields an invalid value once
    // only two tabs remain.
    if (!index.isValid() || index.row() >= m_tabs.size())
        return {};
    const KvTabBarEntry& tab = m_tabs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return tab.name;
    case LeftIconImageFileRole: return tab.leftIconImageFile;
    case RightIconImageFileRole: return tab.rightIconImageFile;
    case LeftIconMaxSizeRole: return tab.leftIconMaxSize;
    case RightIconMaxSizeRole: return tab.rightIconMaxSize;
    case LeftIconCodePointRole: return tab.leftIconCodePoint;
    case RightIconCodePointRole: return tab.rightIconCodePoint;
    case RightFontIconColorRole: return tab.rightFontIconColor;
    default: return {};
    }
}

QHash<int, QByteArray> KvTabBarModel::roleNames() const
{
    // Built on the first call and shared by all instances; QML delegates bind to these strings, so
    // a renamed one breaks them.
    static const QHash<int, QByteArray> names{
        {LeftIconImageFileRole, "leftIconImageFile"},
        {RightIconImageFileRole, "rightIconImageFile"},
        {NameRole, "name"},
        {LeftIconMaxSizeRole, "leftIconMaxSize"},
        {RightIconMaxSizeRole, "rightIconMaxSize"},
        {LeftIconCodePointRole, "leftIconCodePoint"},
        {RightIconCodePointRole, "rightIconCodePoint"},
        {RightFontIconColorRole, "rightFontIconColor"},
    };
    return names;
}

void KvTabBarModel::setTabs(const QList<KvTabBarEntry>& tabs)
{
    beginResetModel();
    m_tabs = tabs;
    endResetModel();
}

void KvTabBarModel::updateRightIcon(int index, QString iconFilename, double iconMaxSize)
{
    // Checked before the reset starts, so a bad index changes nothing and emits nothing; with
    // three tabs, 0 to 2 pass.
    if (index < 0 || index >= m_tabs.size())
        return;
    beginResetModel();
    m_tabs[index].rightIconImageFile = iconFilename;
    m_tabs[index].rightIconMaxSize = iconMaxSize;
    endResetModel();
}

void KvTabBarModel::updateRightFontIcon(int index, QString iconCodePoint, QString iconColor, double iconMaxSize)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    beginResetModel();
    m_tabs[index].rightIconCodePoint = iconCodePoint;
    m_tabs[index].rightFontIconColor = iconColor;
    // The image and font icon share this size, so the later of the two update calls decides it.
    m_tabs[index].rightIconMaxSize = iconMaxSize;
    endResetModel();
}
