#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One tab of a tab view: its text and optional icons on either side.
struct KvTabBarEntry
{
    QString leftIconImageFile; // file name under "qrc:/assets/"
    QString leftIconCodePoint;
    QString rightIconImageFile;
    QString rightIconCodePoint;
    QString rightFontIconColor;
    QString name;
    double leftIconMaxSize = 0;
    double rightIconMaxSize = 0;
};

// \brief The tabs of a tab view, one row per tab.
class KvTabBarModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        LeftIconImageFileRole = Qt::UserRole,
        RightIconImageFileRole,
        NameRole,
        LeftIconMaxSizeRole,
        RightIconMaxSizeRole,
        LeftIconCodePointRole,
        RightIconCodePointRole,
        RightFontIconColorRole,
    };

    explicit KvTabBarModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setTabs(const QList<KvTabBarEntry>& tabs);

public slots:
    // Both reset the whole model, so views rebuild every tab.
    void updateRightIcon(int index, QString iconFilename, double iconMaxSize);
    void updateRightFontIcon(int index, QString iconCodePoint, QString iconColor, double iconMaxSize);

private:
    QList<KvTabBarEntry> m_tabs;
};
